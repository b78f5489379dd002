/*
 * Checks a progress dialog's look, window flags, accepted values and signals by clicking its
 * buttons and reading its child widgets. The helpers find those children by object name and turn
 * icons into images that can be compared. Every test builds its own dialog, so no pause state or
 * bar value passes from one to the next. The state that matters inside a dialog is the checked
 * state of the process button, which a click reports and a new showing clears.
 */
#include "ui/dialogs/progressDialog.h"
#include "ui/widgets/customPushButton.h"

#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

// The progress window driven through its real buttons.
class TstProgressDialog : public QObject
{
    Q_OBJECT

private:
    // Gives null when no child bears the name; most callers use the result at once, so the object
    // names are part of what is tested.
    static QPushButton *button(ProgressDialog &dialog, const char *name)
    {
        return dialog.findChild<QPushButton *>(QLatin1String(name));
    }
    static QProgressBar *bar(ProgressDialog &dialog)
    {
        return dialog.findChild<QProgressBar *>(QStringLiteral("progressBar"));
    }
    // QImage treats images of different formats as unequal, so both sides are brought to one
    // format and one size first.
    static QImage iconImage(const QIcon &icon, QIcon::State state)
    {
        return icon.pixmap(QSize(24, 24), QIcon::Normal, state).toImage().convertToFormat(QImage::Format_ARGB32);
    }
    static QImage resourceImage(const char *file)
    {
        const QString path = QStringLiteral(":/uiIcon/src/ui/resource/icon/") + QLatin1String(file);
        // A missing file gives a null image, which form() checks for, instead of an icon that
        // merely draws nothing.
        if (!QFile::exists(path))
            return QImage();
        return iconImage(QIcon(path), QIcon::Off);
    }

private slots:
    void form()
    {
        QMainWindow window;
        ProgressDialog dialog(&window);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Progress"));
        QCOMPARE(dialog.minimumSize(), QSize(400, 145));
        QCOMPARE(bar(dialog)->minimum(), 0);
        QCOMPARE(bar(dialog)->maximum(), 100);
        QVERIFY(bar(dialog)->isTextVisible());

        // Comes before the comparisons because two null images are equal: a missing resource
        // together with an unset icon would otherwise pass.
        for (const char *icon : {"ic_pause_white_24dp.png", "ic_play_arrow_white_24dp.png", "ic_stop_white_24dp.png"})
            QVERIFY2(!resourceImage(icon).isNull(), icon);
        QPushButton *process = button(dialog, "ProcessButton");
        QVERIFY(dynamic_cast<CustomPushButton *>(process));
        QVERIFY(process->isCheckable());
        QVERIFY(!process->isChecked());
        QCOMPARE(process->toolTip(), QStringLiteral("Pause/Restart"));
        // One icon carries both pictures: the unchecked button offers pause, the checked one
        // offers play.
        QCOMPARE(iconImage(process->icon(), QIcon::Off), resourceImage("ic_pause_white_24dp.png"));
        QCOMPARE(iconImage(process->icon(), QIcon::On), resourceImage("ic_play_arrow_white_24dp.png"));

        QPushButton *reset = button(dialog, "ResetButton");
        QVERIFY(dynamic_cast<CustomPushButton *>(reset));
        QVERIFY(!reset->isCheckable());
        QCOMPARE(reset->toolTip(), QStringLiteral("Reset"));
        QCOMPARE(iconImage(reset->icon(), QIcon::Off), resourceImage("ic_stop_white_24dp.png"));
        for (QPushButton *b : {process, reset}) {
            QVERIFY(b->text().isEmpty());
            QCOMPARE(b->iconSize(), QSize(24, 24));
            QVERIFY(b->minimumWidth() >= 50 && b->minimumHeight() >= 50);
        }
    }

    void windowFlags_data()
    {
        QTest::addColumn<bool>("withParent");
        QTest::newRow("main window parent") << true;
        QTest::newRow("no parent") << false;
    }

    void windowFlags()
    {
        QFETCH(bool, withParent);
        QMainWindow window;
        // Gives the owner the very buttons the dialog must lack, so flags taken over from it would
        // be noticed.
        window.setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                              | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
        ProgressDialog dialog(withParent ? &window : nullptr);
        const Qt::WindowFlags flags = dialog.windowFlags();
        QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(flags.testFlag(Qt::WindowTitleHint));
        // A dialog whatever its owner is: the main window's own kind would
        // leave it a free-standing window that a window manager minimises
        // on its own.
        QCOMPARE(dialog.windowType(), Qt::Dialog);
        QCOMPARE(dialog.parentWidget(), withParent ? &window : nullptr);
    }

    void progressValues_data()
    {
        QTest::addColumn<QList<int>>("values");
        QTest::addColumn<int>("shown");
        QTest::newRow("one value") << QList<int> {42} << 42;
        QTest::newRow("rising") << QList<int> {0, 10, 100} << 100;
        // A value outside 0 to 100 is ignored, not clamped: after 42, a 101 leaves 42 and not 100.
        QTest::newRow("above range kept") << QList<int> {42, 101} << 42;
        QTest::newRow("below range kept") << QList<int> {42, -1} << 42;
    }

    void progressValues()
    {
        QFETCH(QList<int>, values);
        QFETCH(int, shown);
        QMainWindow window;
        ProgressDialog dialog(&window);
        dialog.show();
        for (int value : values)
            dialog.updateProgress(value);
        QCOMPARE(bar(dialog)->value(), shown);
        // Only %1 is replaced; the last percent sign has no digit after it and stays, so 42 reads
        // "42%".
        QCOMPARE(bar(dialog)->text(), QStringLiteral("%1%").arg(shown));
    }

    void toggleAndReset()
    {
        QMainWindow window;
        ProgressDialog dialog(&window);
        // Both spies are in place before the first showing, which must send nothing because the
        // process button is not checked yet.
        QSignalSpy process(&dialog, SIGNAL(onProcess(bool)));
        QSignalSpy reset(&dialog, SIGNAL(onReset()));
        dialog.show();
        QCOMPARE(process.count(), 0);

        QTest::mouseClick(button(dialog, "ProcessButton"), Qt::LeftButton);
        QCOMPARE(process.count(), 1);
        // The signal carries the new checked state: true asks for a pause, false for going on.
        QCOMPARE(process.last().at(0).toBool(), true);
        QVERIFY(button(dialog, "ProcessButton")->isChecked());
        QTest::mouseClick(button(dialog, "ProcessButton"), Qt::LeftButton);
        QCOMPARE(process.count(), 2);
        QCOMPARE(process.last().at(0).toBool(), false);

        QTest::mouseClick(button(dialog, "ResetButton"), Qt::LeftButton);
        QCOMPARE(reset.count(), 1);
        // Reset leaves the process button alone, so no third onProcess comes.
        QCOMPARE(process.count(), 2);
    }

    // A job left paused: the next showing starts unpaused, with an empty bar
    // and both buttons back, and says so through onProcess(false).
    void showStartsAfresh()
    {
        QMainWindow window;
        ProgressDialog dialog(&window);
        dialog.show();
        dialog.updateProgress(60);
        QTest::mouseClick(button(dialog, "ProcessButton"), Qt::LeftButton);
        dialog.hide();
        // isHidden tells whether the widget itself was hidden. A child whose parent alone is
        // hidden answers false, so this proves that the dialog hides its buttons too.
        QVERIFY(button(dialog, "ProcessButton")->isHidden());
        QVERIFY(button(dialog, "ResetButton")->isHidden());

        // Attached after the pause click and the hiding, so it counts just what the next showing
        // sends.
        QSignalSpy process(&dialog, SIGNAL(onProcess(bool)));
        dialog.show();
        QCOMPARE(process.count(), 1);
        QCOMPARE(process.last().at(0).toBool(), false);
        QVERIFY(!button(dialog, "ProcessButton")->isChecked());
        QVERIFY(button(dialog, "ProcessButton")->isVisible());
        QVERIFY(button(dialog, "ResetButton")->isVisible());
        // One below the minimum, here -1, is the value at which a QProgressBar has no progress to
        // show; 0 would already count as a started job.
        QCOMPARE(bar(dialog)->value(), bar(dialog)->minimum() - 1);

        dialog.hide();
        dialog.show();
        // This time nothing was paused, so the showing has no state to undo and the count stays at
        // 1.
        QCOMPARE(process.count(), 1);
    }
};

// Creates the application and runs the private slots. The moc include has to follow because the
// Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TstProgressDialog)
#include "tst_progressDialog.moc"
