#pragma once

#include "graphics/devicePixels.h"

#include <QBrush>
#include <QColor>
#include <QPen>
#include <QRect>
#include <QRectF>
#include <QVector>

class QPainter;

// Draws handles in view pixels (the painter's world transform the identity),
// each as the painter draws a rectangle with the handle's pen and brush, one
// over the other in the order they are added.
//
// Qt's raster engine strokes a one-pixel outline pixel by pixel, some
// microseconds a handle, and a selected canvas shows nine handles a frame.
// Without antialiasing, that outline of a rectangle placed at (x, y, w, h)
// covers exactly the rows floor(y) and floor(y + h) and the columns floor(x)
// and floor(x + w) between them, and its brush shows on the pixels inside:
// so an outline goes to the painter as four filled pixel rectangles and its
// inside as one, many handles in one call for the outlines and one for the
// insides, as long as no outline must cover an inside before it (the
// painter's changes of brush between handles cost more than the pixels).
// Where the painter's pixels can be written to as it writes them
// (DevicePixels), each handle's rectangles are filled there at once, in
// order, without the painter's calls. Handles that do not fit that rule
// (antialiasing, scaled device pixels, a wide or patterned pen or brush) are
// drawn as rectangles.
class HandleMarks
{
public:
    explicit HandleMarks(QPainter *painter);
    ~HandleMarks();
    HandleMarks(const HandleMarks &) = delete;
    HandleMarks &operator=(const HandleMarks &) = delete;

    // A handle's pen and brush, looked into once for the many handles
    // drawn with them.
    class Look
    {
    public:
        Look(const QPen &pen, const QBrush &brush);

    private:
        friend class HandleMarks;
        QPen pen;
        QBrush brush;
        // A solid, opaque pen of a pixel and a brush that is none or solid
        // and opaque.
        bool plain = false;
        bool filled = false;
        QColor outline;
        QColor inside;
        QRgb outlineStored = 0;
        QRgb insideStored = 0;
    };

    void add(const QRectF &placed, const Look &look);
    void add(const QRectF &placed, const QPen &pen, const QBrush &brush) { add(placed, Look(pen, brush)); }

private:
    bool fillsExactly(const QRectF &placed, const Look &look) const;
    bool overWaitingFill(const QRect &covered) const;
    void flush();

    // Each handle is checked against every inside that waits.
    static constexpr int MostWaitingFills = 32;

    QPainter *painter = nullptr;
    bool aliasedPixels = false;
    DevicePixels pixels;
    QColor outlineColor;
    QVector<QRect> outlines;
    QColor fillColor;
    QVector<QRect> fills;
};
