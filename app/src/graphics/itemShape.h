#pragma once

#include <QRectF>

// A frame's geometry as it was at one moment: what a group keeps of its members
// and what a shape-change record keeps before and after an edit.
struct ItemShape
{
    QRectF rect;
    double angle = 0.0;
};
