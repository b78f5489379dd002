/*
 * Puts the button into a real window and checks when and where its tooltip appears. Moving the
 * pointer over the button shows the tooltip text followed by the shortcut, without waiting for
 * Qt's usual hover delay. The event that Qt sends after that delay must then have no effect,
 * neither on the button nor on its parent. The tooltip is shared by the whole application, so it
 * is hidden after each test.
 */
#include "ui/widgets/customPushButton.h"

#include <QHelpEvent>
#include <QToolTip>
#include <QtTest>

namespace {

// Counts the tooltip events that reach a widget.
class ToolTipCounter : public QObject
{
public:
    int count = 0;

protected:
    // Passes the event on to the base class, which does not stop it, so counting leaves the
    // window's behaviour unchanged.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ToolTip)
            ++count;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

// The tooltip button inside a real window, driven by window-system mouse moves.
class TstCustomPushButton : public QObject
{
    Q_OBJECT

private slots:
    // A tooltip left over from one row would satisfy the next row's wait for a visible one.
    void cleanup() { QToolTip::hideText(); }

    void showsTooltipAndShortcutOnMove_data()
    {
        QTest::addColumn<QString>("toolTip");
        QTest::addColumn<QKeySequence>("shortcut");
        QTest::addColumn<QString>("shown");
        // The shortcut is expected in the platform's native notation, as its text differs between
        // systems.
        QTest::newRow("with shortcut")
            << "Copy" << QKeySequence(QStringLiteral("Ctrl+C"))
            << "Copy " + QKeySequence(QStringLiteral("Ctrl+C")).toString(QKeySequence::NativeText);
        QTest::newRow("two-key shortcut")
            << "Redo" << QKeySequence(QStringLiteral("Ctrl+Shift+Z"))
            << "Redo " + QKeySequence(QStringLiteral("Ctrl+Shift+Z")).toString(QKeySequence::NativeText);
        // The blank between text and shortcut is added even if there is no shortcut. A text that
        // already ends in a blank therefore ends in two.
        QTest::newRow("without shortcut") << "Delete" << QKeySequence() << "Delete ";
        QTest::newRow("trailing blank kept") << "Switch Grid " << QKeySequence() << "Switch Grid  ";
    }
    void showsTooltipAndShortcutOnMove()
    {
        QFETCH(QString, toolTip);
        QFETCH(QKeySequence, shortcut);
        QFETCH(QString, shown);

        QWidget window;
        window.resize(200, 120);
        CustomPushButton button(&window);
        button.setGeometry(30, 20, 60, 50);
        button.setToolTip(toolTip);
        button.setShortcut(shortcut);
        window.show();
        // The moves go through the window system's handle, so the window has to be on screen
        // first.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(button.hasMouseTracking());

        // No button is held: only mouse tracking brings these moves to the button.
        // Two of them, as a move to where the pointer already is counts for nothing.
        QTest::mouseMove(window.windowHandle(), QPoint(45, 35));
        QTest::mouseMove(window.windowHandle(), QPoint(50, 40));
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), shown);
    }

    void tooltipSitsNearTheLowerLeftCorner()
    {
        QWidget window;
        window.resize(300, 200);
        CustomPushButton button(&window);
        button.setGeometry(100, 60, 60, 60);
        button.setToolTip(QStringLiteral("Undo"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QTest::mouseMove(window.windowHandle(), QPoint(135, 95));
        QTest::mouseMove(window.windowHandle(), QPoint(140, 100));
        QTRY_VERIFY(QToolTip::isVisible());
        QWidget *tip = nullptr;
        // The tooltip's class is private to Qt and can be recognised only by its class name among
        // the top-level widgets.
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (widget->inherits("QTipLabel") && widget->isVisible())
                tip = widget;
        QVERIFY(tip);
        // Qt places a tooltip a little below and right of the point it is given;
        // the point is the button's left edge, 11 pixels above its bottom edge.
        const QPoint anchor = button.mapToGlobal(QPoint(0, button.height() - 11));
        // The limits leave room for Qt's own offset from the given point.
        QVERIFY2(qAbs(tip->x() - anchor.x()) <= 20, qPrintable(QString::number(tip->x())));
        QVERIFY2(qAbs(tip->y() - anchor.y()) <= 30, qPrintable(QString::number(tip->y())));
    }

    void delayedTooltipGoesNowhere()
    {
        QWidget window;
        // The parent has a tooltip of its own, which would appear if the event travelled up to it.
        window.setToolTip(QStringLiteral("window tip"));
        window.resize(200, 120);
        CustomPushButton button(&window);
        button.setGeometry(30, 20, 60, 50);
        button.setToolTip(QStringLiteral("Paste"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        ToolTipCounter parentCounter;
        // Installed on the window alone, so the event sent to the button itself is not counted.
        window.installEventFilter(&parentCounter);

        const QPoint inside(10, 10);
        QHelpEvent help(QEvent::ToolTip, inside, button.mapToGlobal(inside));
        QApplication::sendEvent(&button, &help);

        // An accepted help event is not handed on to the parent, and the counter at 0 confirms it.
        QVERIFY(help.isAccepted());
        QCOMPARE(parentCounter.count, 0);
        QVERIFY(!QToolTip::isVisible());
    }
};

// Tooltips and windows need a QApplication, so the GUI main is used.
QTEST_MAIN(TstCustomPushButton)
#include "tst_customPushButton.moc"
