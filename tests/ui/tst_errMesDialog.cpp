#include "ui/dialogs/errMesDialog.h"

#include "support/modalDriver.h"

#include <QCoreApplication>
#include <QDir>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

// The "Notification" list of failed files and items.
class TstErrMesDialog : public QObject
{
    Q_OBJECT

private:
    static QStringList column(const QTableWidget *table, int column)
    {
        QStringList texts;
        for (int row = 0; row < table->rowCount(); ++row)
            texts << table->item(row, column)->text();
        return texts;
    }

private slots:
    void form()
    {
        ErrMesDialog dialog("ignored title", nullptr);
        QCOMPARE(dialog.objectName(), QStringLiteral("ErrMesDialog"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Notification"));
        auto *table = dialog.findChild<QTableWidget *>("tableWidget");
        QVERIFY(table);
        QCOMPARE(table->columnCount(), 2);
        QCOMPARE(table->rowCount(), 0);
        QCOMPARE(table->horizontalHeaderItem(0)->text(), QStringLiteral("image"));
        QCOMPARE(table->horizontalHeaderItem(1)->text(), QStringLiteral("reason"));
        QVERIFY(!table->showGrid());
        QVERIFY(!table->verticalHeader()->isVisible() || table->verticalHeader()->isHidden());
        QVERIFY(table->horizontalHeader()->stretchLastSection());
        QCOMPARE(dialog.findChild<QPushButton *>("OkButton")->text(), QStringLiteral("OK"));
    }

    void rowsInNameOrderAndAppended()
    {
        ErrMesDialog dialog("Notification", nullptr);
        dialog.setStrings({{"b.svg", "load failed"}, {"a.png", "too small"}});
        auto *table = dialog.findChild<QTableWidget *>("tableWidget");
        QCOMPARE(column(table, 0), (QStringList{"a.png", "b.svg"}));
        QCOMPARE(column(table, 1), (QStringList{"too small", "load failed"}));

        // Upper case sorts before lower case, as the names' code units order them.
        dialog.setStrings({{"logo.dxf", "unsupported file"}, {"Z.png", "load failed"}});
        QCOMPARE(column(table, 0), (QStringList{"a.png", "b.svg", "Z.png", "logo.dxf"}));
        QCOMPARE(table->item(3, 1)->text(), QStringLiteral("unsupported file"));
        QCOMPARE(table->item(0, 0)->flags(), QTableWidgetItem().flags());
    }

    void okAccepts()
    {
        ErrMesDialog dialog("Notification", nullptr);
        dialog.setStrings({{"frame.svg", "load failed"}, {"workshop_sign_final.dxf", "unsupported file"},
                           {"photo.png", "too small"},
                           {"plan.dxf", "unsupported file"}});
        bool pressed = false;
        bool shotSaved = false;
        whenModalShown([&](QWidget *modal) {
            if (modal != &dialog)
                return false;
            const QString folder = QCoreApplication::applicationDirPath() + "/screenshots";
            QDir().mkpath(folder);
            shotSaved = dialog.grab().save(folder + "/errMesDialog.png");
            QTest::mouseClick(dialog.findChild<QPushButton *>("OkButton"), Qt::LeftButton);
            pressed = true;
            return true;
        });
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        QVERIFY(pressed);
        QVERIFY(shotSaved);
    }
};

QTEST_MAIN(TstErrMesDialog)
#include "tst_errMesDialog.moc"
