/*
 * Plays a left-button drag into a widget's window, with positions converted to window coordinates
 * first. The widget's window must already have a native handle.
 */
#include "support/mouseDrag.h"

#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

QPoint inWindow(QWidget *widget, QPoint pos)
{
    return widget->mapTo(widget->window(), pos);
}

}

void dragWithMouse(QWidget *widget, QPoint from, QPoint to)
{
    QWindow *window = widget->window()->windowHandle();
    const QPoint start = inWindow(widget, from);
    const QPoint end = inWindow(widget, to);
    // Queued before the press, because the press may not return until the drag ends. From (0,0) to
    // (40,20) the moves go to (10,5), (20,10), (30,15) and (40,20).
    QTimer::singleShot(0, [window, start, end] {
        const int steps = 4;
        for (int i = 1; i <= steps; ++i)
            QTest::mouseMove(window, start + (end - start) * i / steps);
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, end);
    });
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, start);
    // When the press started no drag, the moves and the release are still due.
    QTest::qWait(20);
}

void useDragCapablePlatform()
{
    qputenv("QT_QPA_PLATFORM", "minimal:enable_fonts");
}
