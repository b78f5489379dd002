#pragma once

#include <QRectF>
#include <QVector>

class QPainter;

// Draws the outlines of the rectangles with the painter's pen, as
// QPainter::drawRects does without a brush. Thin opaque outlines on the
// raster engine are filled as four edges each: the same pixels for a small
// part of the stroker's time, which counts with the handles of thousands of
// selected items.
void drawOutlineRects(QPainter *painter, const QVector<QRectF> &rects);
