/*
 * Checks a four-arrow jog pad by clicking and holding its real buttons and counting the signals
 * that come out. Each test builds its own pad without a parent and finds buttons by object name,
 * so no state passes from one test to the next. The layout test reads properties of a pad that is
 * never shown; the others show the pad first and attach signal spies before the mouse event, since
 * a spy counts only what is emitted after it exists.
 */
#include "ui/widgets/maintenanceWidget.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

// The jog pad driven through real mouse events on its buttons.
class TstMaintenanceWidget : public QObject
{
    Q_OBJECT

private:
    // Searches the pad's whole child tree, so the nesting of the buttons does not matter; a name
    // that matches nothing gives null.
    static QPushButton *button(MaintenanceWidget &pad, const QString &name)
    {
        return pad.findChild<QPushButton *>(name);
    }

private slots:
    void form_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("icon");
        // The 50-pixel buttons form a cross with 5-pixel gaps: columns and rows start at 0, 55 and
        // 110.
        QTest::newRow("left") << "MoveLeftButton" << QRect(0, 55, 50, 50) << "ic_arrow_back_white_24dp.png";
        QTest::newRow("up") << "MoveUpButton" << QRect(55, 0, 50, 50) << "ic_arrow_upward_white_24dp.png";
        QTest::newRow("right") << "MoveRightButton" << QRect(110, 55, 50, 50) << "ic_arrow_forward_white_24dp.png";
        QTest::newRow("down") << "MoveDownButton" << QRect(55, 110, 50, 50) << "ic_arrow_downward_white_24dp.png";
    }

    void form()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QString, icon);
        MaintenanceWidget pad(nullptr);
        QCOMPARE(pad.objectName(), QStringLiteral("MaintenanceWidget"));
        QPushButton *arrow = button(pad, name);
        QVERIFY(arrow);
        // Geometry is relative to the parent, so the rectangles below hold only inside this frame.
        QCOMPARE(arrow->parentWidget()->objectName(), QStringLiteral("frame_4"));
        QCOMPARE(arrow->geometry(), geometry);
        QVERIFY(arrow->autoRepeat());
        QCOMPARE(arrow->autoRepeatDelay(), 300);
        QCOMPARE(arrow->autoRepeatInterval(), 100);
        QVERIFY(arrow->text().isEmpty());
        QCOMPARE(arrow->iconSize(), QSize(24, 24));
        QCOMPARE(arrow->cursor().shape(), Qt::PointingHandCursor);
        const QString path = QStringLiteral(":/uiIcon/src/ui/resource/icon/") + icon;
        // A missing resource would give two empty images that compare equal, so its existence is
        // checked first.
        QVERIFY2(QFile::exists(path), qPrintable(icon));
        QCOMPARE(arrow->icon().pixmap(24, 24).toImage(), QIcon(path).pixmap(24, 24).toImage());

        QPushButton *close = button(pad, "CloseButton");
        QCOMPARE(close->text(), QStringLiteral("close"));
        QCOMPARE(close->geometry(), QRect(10, 10, 90, 31));
        QVERIFY(close->isFlat());
        QVERIFY(pad.minimumSizeHint().height() >= 220);
    }

    // One click, one move, on the signal of that button only.
    void clickMovesOnce_data()
    {
        QTest::addColumn<QString>("name");
        // Index into the up, right, down, left order of the counts list in the test.
        QTest::addColumn<int>("signal");
        QTest::newRow("up") << "MoveUpButton" << 0;
        QTest::newRow("right") << "MoveRightButton" << 1;
        QTest::newRow("down") << "MoveDownButton" << 2;
        QTest::newRow("left") << "MoveLeftButton" << 3;
    }

    void clickMovesOnce()
    {
        QFETCH(QString, name);
        QFETCH(int, signal);
        MaintenanceWidget pad(nullptr);
        pad.show();
        QSignalSpy up(&pad, SIGNAL(MoveUp()));
        QSignalSpy right(&pad, SIGNAL(MoveRight()));
        QSignalSpy down(&pad, SIGNAL(MoveDown()));
        QSignalSpy left(&pad, SIGNAL(MoveLeft()));
        QSignalSpy close(&pad, SIGNAL(close()));
        QTest::mouseClick(button(pad, name), Qt::LeftButton);
        // Waits past the 300 ms repeat delay, so a button still repeating after its release would
        // add a move.
        QTest::qWait(450);
        const QList<int> counts {up.count(), right.count(), down.count(), left.count()};
        QList<int> expected {0, 0, 0, 0};
        expected[signal] = 1;
        QCOMPARE(counts, expected);
        QCOMPARE(close.count(), 0);
    }

    void holdRepeats()
    {
        MaintenanceWidget pad(nullptr);
        pad.show();
        QSignalSpy up(&pad, SIGNAL(MoveUp()));
        QPushButton *arrow = button(pad, "MoveUpButton");
        QElapsedTimer clock;
        QTest::mousePress(arrow, Qt::LeftButton);
        clock.start();
        // The first move comes with the press itself, before any event loop runs.
        QCOMPARE(up.count(), 1);
        QTest::qWait(150);
        // The wait can overrun on a busy machine; the count is checked only while the first repeat
        // at 300 ms cannot be due.
        if (clock.elapsed() < 280)
            QCOMPARE(up.count(), 1);
        // Held until the repeats have come, however slowly a loaded machine
        // runs the button's timer.
        QTRY_VERIFY_WITH_TIMEOUT(up.count() >= 4 && clock.elapsed() >= 1000, 30000);
        QTest::mouseRelease(arrow, Qt::LeftButton);
        // Read after the release so that the upper bound covers the whole hold: 1000 ms allows 2 +
        // 7 + 1 = 10 moves.
        const qint64 held = clock.elapsed();
        const int afterRelease = up.count();
        // One at once, one at 300 ms, then one per 100 ms; the bounds allow a
        // loaded machine to lose some repeats.
        QVERIFY2(afterRelease >= 4 && afterRelease <= 2 + int((held - 300) / 100) + 1,
                 qPrintable(QStringLiteral("%1 moves in %2 ms").arg(afterRelease).arg(held)));
        // Longer than both the delay and the interval, so a timer left running would show.
        QTest::qWait(350);
        QCOMPARE(up.count(), afterRelease);
    }

    void closeButtonOnlySignals()
    {
        MaintenanceWidget pad(nullptr);
        pad.show();
        QSignalSpy close(&pad, SIGNAL(close()));
        QTest::mouseClick(button(pad, "CloseButton"), Qt::LeftButton);
        QCOMPARE(close.count(), 1);
        // The click only emits the signal; hiding the pad is left to whoever receives it.
        QVERIFY(pad.isVisible());
    }
};

QTEST_MAIN(TstMaintenanceWidget)
#include "tst_maintenanceWidget.moc"
