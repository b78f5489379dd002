#pragma once

#include <QRect>
#include <QRectF>
#include <QTransform>
#include <QVector>

#include <climits>

// The pixels Qt's raster engine covers when it strokes the outline of a
// rectangle square to the device pixels with a pen no wider than a pixel,
// aliased. Its cosmetic stroker steps along each side in 26.6 fixed point,
// leaving out or adding a pixel at the corners, and blends the pixels one
// span each; a zoom of a thousand selected frames strokes them all so. The
// same steps taken here give each side as one run of pixels, which the
// painter fills at once.
class HairlineSteps
{
public:
    // The runs of device pixels covered by the sides of rect under the
    // painter's device transform, in the stroker's order, a pixel it covers
    // twice in two runs; false where the outline is not one these steps
    // follow: not square to the pixels, or a side shorter than a pixel. The
    // caller sees that the corners lie within the device, where the
    // stroker clips nothing.
    static bool rectangle(const QTransform &device, const QRectF &rect, QVector<QRect> *runs);

private:
    enum Direction {
        NoDirection = 0,
        TopToBottom = 0x1,
        BottomToTop = 0x2,
        LeftToRight = 0x4,
        RightToLeft = 0x8,
        VerticalMask = 0x3,
        HorizontalMask = 0xc
    };
    enum Caps { NoCaps = 0, CapBegin = 0x1, CapEnd = 0x2 };
    struct Point
    {
        int x = INT_MIN;
        int y = INT_MIN;
    };

    // A side in 26.6 fixed point: where it starts and ends along its
    // axis, lower first, where it lies across it, and whether it runs the
    // other way.
    struct Span
    {
        int from = 0;
        int to = 0;
        int across = 0;
        bool swapped = false;
    };
    // Which way a side runs, and the stroker's names for its directions.
    struct Axis
    {
        bool vertical = false;
        int forward = NoDirection;
        int backward = NoDirection;
        int mask = 0;
        Point at(int along, int across) const;
        Span span(int x1, int y1, int x2, int y2) const;
    };

    explicit HairlineSteps(QVector<QRect> *runs) : runs(runs) {}
    static Axis axisOf(int x1, int y1, int x2, int y2);
    // Where the side before the first one ended, for a closed outline.
    void lastSide(int x1, int y1, int x2, int y2);
    void side(int x1, int y1, int x2, int y2);
    // Whether a side starting at first, after the last pixel, would leave
    // a gap at the corner (Qt's dropout control).
    bool missesCorner(int dir, const Point &first) const;

    QVector<QRect> *runs;
    Point lastPixel;
    int lastDir = NoDirection;
    bool lastAxisAligned = false;
};
