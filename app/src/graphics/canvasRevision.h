#pragma once

#include <QtGlobal>

// Counts the changes to what the canvas shows other than where its frames
// stand: a frame placed anew by its transform, added, removed, hidden, shown,
// stacked anew, selected or deselected, a picture rendered anew, the grid or
// the work area changed. A view that keeps a picture of the canvas while
// frames move (the editing view during a drag of many) compares the count
// with the one it was painted at to know that the picture still holds.
class CanvasRevision
{
public:
    static quint64 current() { return count; }
    static void bump() { ++count; }

private:
    static quint64 count;
};
