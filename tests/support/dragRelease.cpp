/*
 * Plays one drag gesture on a shown window and times it with two clocks: a stall watch over the
 * whole gesture and a timer over the release alone.
 */
#include "support/dragRelease.h"

#include "support/shownWindow.h"
#include "support/stallWatch.h"

#include <QElapsedTimer>

DragRelease dragAndRelease(ShownWindow *window, ItemInfo *item, double dx)
{
    const int estimateTimeout = 10 * 60 * 1000;
    window->waitForEstimate(estimateTimeout);
    const QPointF from = ShownWindow::grip(item);
    const QPointF to = from + QPointF(dx, 0);
    StallWatch gui;
    gui.start();
    window->press(from);
    window->untilPainted(50);
    for (int step = 1; step <= 4; ++step) {
        window->move(from + (to - from) * step / 4.0);
        window->untilPainted(200);
    }
    QElapsedTimer clock;
    clock.start();
    window->release(to);
    window->untilPainted();
    DragRelease result;
    // Read before waiting for the estimate, so the release time leaves that wait out, while the
    // stall watch runs on until the estimate is there.
    result.releaseSeconds = clock.nsecsElapsed() / 1e9;
    window->waitForEstimate(estimateTimeout);
    gui.stop();
    result.longestStallMsecs = gui.longestGapMsecs();
    result.longestBusyMsecs = gui.longestBusyMsecs();
    result.moved = ShownWindow::grip(item) != from;
    return result;
}
