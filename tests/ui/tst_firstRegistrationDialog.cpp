/*
 * Drives the first-run dialog as a user would: widgets are found by object name, clicked with
 * synthetic mouse events, and the message, result and visibility are compared. The cases that end
 * the dialog run it with exec(), so their clicks are queued beforehand on a zero timer. The
 * accepted case then hands the chosen machine to the SysParam singleton and checks the work area
 * that results.
 */
#include "common/sysParam.h"
#include "ui/dialogs/firstRegistrationDialog.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

// The first-run dialog driven through its real widgets.
class TstFirstRegistrationDialog : public QObject
{
    Q_OBJECT

private:
    // findChild matches type and object name together and gives null if either differs, so
    // renaming a widget in the dialog breaks these lookups.
    static QComboBox *machineSelect(FirstRegistrationDialog &dialog)
    {
        return dialog.findChild<QComboBox *>(QStringLiteral("MachineSelect"));
    }
    static QLabel *messageLabel(FirstRegistrationDialog &dialog)
    {
        return dialog.findChild<QLabel *>(QStringLiteral("MessageLabel"));
    }
    static QPushButton *button(FirstRegistrationDialog &dialog, const char *name)
    {
        return dialog.findChild<QPushButton *>(QLatin1String(name));
    }

private slots:
    void entries()
    {
        FirstRegistrationDialog dialog(nullptr);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("First Registration"));
        QComboBox *select = machineSelect(dialog);
        QVERIFY(select);
        QStringList texts;
        for (int i = 0; i < select->count(); ++i)
            texts << select->itemText(i);
        // The order matters because the list index is also the laser type: "Vandro Torch" at index
        // 3 must give type 3, and the prompt at index 0 stands for no choice.
        QCOMPARE(texts, QStringList({"Select your machine", "Vandro Lito A", "Vandro Lito B", "Vandro Torch",
                                     "Vandro Slate"}));
        QCOMPARE(select->currentIndex(), 0);
        QCOMPARE(dialog.laserType(), quint16(0));
        QCOMPARE(messageLabel(dialog)->text(), QString());
        QCOMPARE(button(dialog, "StartButton")->text(), QStringLiteral("Start"));
        QCOMPARE(button(dialog, "CancelButton")->text(), QStringLiteral("Cancel"));
        QVERIFY(dialog.windowFlags().testFlag(Qt::CustomizeWindowHint));
        QVERIFY(!dialog.isModal());
    }

    void logoResource()
    {
        const QImage logo(QStringLiteral(":/splash/src/ui/resource/splash/VndroDesktop_logo.png"));
        // An image that fails to load has size 0 x 0, so this also catches a resource that was not
        // built in.
        QCOMPARE(logo.size(), QSize(400, 54));
    }

    void startWithoutMachineIsRefused()
    {
        FirstRegistrationDialog dialog(nullptr);
        QSignalSpy accepted(&dialog, &QDialog::accepted);
        dialog.show();
        QTest::mouseClick(button(dialog, "StartButton"), Qt::LeftButton);
        QCOMPARE(messageLabel(dialog)->text(), QStringLiteral("Please select your machine."));
        QTest::mouseClick(button(dialog, "StartButton"), Qt::LeftButton);
        QCOMPARE(messageLabel(dialog)->text(), QStringLiteral("Please select your machine."));

        // Choosing a machine and going back to the prompt must count as no choice again.
        machineSelect(dialog)->setCurrentIndex(3);
        machineSelect(dialog)->setCurrentIndex(0);
        QTest::mouseClick(button(dialog, "StartButton"), Qt::LeftButton);
        QCOMPARE(messageLabel(dialog)->text(), QStringLiteral("Please select your machine."));
        QVERIFY(dialog.isVisible());
        QCOMPARE(accepted.count(), 0);
    }

    void startWithMachine_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QSize>("workArea");
        QTest::newRow("Lito A") << 1 << QSize(300, 230);
        QTest::newRow("Lito B") << 2 << QSize(300, 230);
        QTest::newRow("Torch") << 3 << QSize(600, 440);
        QTest::newRow("Slate") << 4 << QSize(1050, 630);
    }

    void startWithMachine()
    {
        QFETCH(int, index);
        QFETCH(QSize, workArea);
        FirstRegistrationDialog dialog(nullptr);
        // exec() blocks in its own event loop, so the clicks must be queued first and run once
        // that loop starts.
        QTimer::singleShot(0, &dialog, [&dialog, index] {
            machineSelect(dialog)->setCurrentIndex(index);
            QTest::mouseClick(button(dialog, "StartButton"), Qt::LeftButton);
        });
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        QCOMPARE(dialog.laserType(), quint16(index));
        QCOMPARE(messageLabel(dialog)->text(), QString());

        SysParam *param = SysParam::getInstance();
        // The type must be set before the area is read: type 3 has to give 600 x 440.
        param->setLaserType(dialog.laserType());
        QCOMPARE(param->getWorkArea(), workArea);
    }

    void cancel()
    {
        FirstRegistrationDialog dialog(nullptr);
        QTimer::singleShot(0, &dialog, [&dialog] {
            // A machine is chosen first, so the rejection comes from the button and not from a
            // missing choice.
            machineSelect(dialog)->setCurrentIndex(2);
            QTest::mouseClick(button(dialog, "CancelButton"), Qt::LeftButton);
        });
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    }
};

QTEST_MAIN(TstFirstRegistrationDialog)
#include "tst_firstRegistrationDialog.moc"
