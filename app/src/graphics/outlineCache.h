#pragma once

#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QTransform>
#include <QVector>

#include <functional>

// A rectangle's outline kept as the pixel rectangles the painter covers when
// it strokes the outline at the scale and turn it is shown at.
//
// A frame's outline is drawn with a pen that scales with the frame, which
// takes Qt's raster engine through its general stroker and a filled
// polygon, some ten microseconds a frame, at every paint. A drag or a scroll
// moves the outline by whole pixels, which covers the same pixels moved: so
// once an outline has been stroked twice at the same scale and turn, the
// pixels it covers are taken from one stroke of it, and later paints fill
// them. A new scale or turn strokes it again; a single paint at a scale, as
// each step of a zoom gives, is stroked as before.
//
// An outline shown square to the pixels with a pen wider than a pixel is
// not stroked at all: it is the pen's band around the rectangle,
// square-cornered, each edge on the pixel edge nearest to it, and its four
// sides are filled from the first paint on. The stroke, some twenty
// microseconds a frame, would cost a zoom of a thousand selected frames
// twenty milliseconds. With a pen no wider than a pixel, the pixels the
// stroke covers are worked out from the corners (HairlineSteps), and filled
// from the first paint on too.
class OutlineCache
{
public:
    // Pixels (in the painter's pixels) that are drawn over later in the
    // paint, which the outline need not cover.
    using Hidden = std::function<bool(const QRect &)>;

    // Draws the outline of rect (no fill) with pen through the painter's
    // transform, as painter->drawRect would, leaving out the runs of its
    // pixels that hidden holds hidden; false, with nothing drawn, where the
    // painter must do it itself.
    bool draw(QPainter *painter, const QRectF &rect, const QPen &pen, const Hidden &hidden = {});

private:
    struct Shown
    {
        QTransform transform;
        QRectF rect;
        QPen pen;
        QPainter::RenderHints hints;
        QPointF origin;   // where rect's top-left fell, in pixels
    };

    // Pixels the pen covers by the same share (255 wholly), in pixels at
    // the place last shown.
    struct Level
    {
        uchar coverage = 0;
        QVector<QRect> pixels;
        // Where the columns of a faint level begin.
        int columnsFrom = 0;
        void placeColumnsLast();
    };

    bool takeSquareHairline(const QPainter *painter);
    static const QImage &inkColumn(int coverage);
    bool matches(const Shown &shown, QPoint *shift) const;
    bool take();
    bool takeSquareBand();

    Shown last;
    bool lastValid = false;
    QVector<Level> levels;
    bool spansValid = false;
    // The outline last shown cannot be kept; it is stroked until it changes.
    bool strokedOnly = false;
};
