#pragma once

class ItemInfo;
class ShownWindow;

// One drag of a canvas item and its release, as a user moves a drawing.
struct DragRelease {
    // From the release event to the paint with everything it queued.
    double releaseSeconds = 0;
    // Over the whole gesture until its estimate is shown: the longest the GUI
    // thread went without serving a 1 ms timer, and the longest CPU time it
    // spent in one go.
    double longestStallMsecs = 0;
    double longestBusyMsecs = 0;
    // False when the item stayed where it was.
    bool moved = false;
};

// Waits for the estimate of the previous change, then presses the item,
// drags it by dx millimetres in four moves and releases it.
DragRelease dragAndRelease(ShownWindow *window, ItemInfo *item, double dx);
