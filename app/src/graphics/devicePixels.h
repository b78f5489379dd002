#pragma once

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QVarLengthArray>

class QPainter;

// The pixels a raster painter draws on, for the small rectangles of handles
// and outlines: the painter's own fill costs a call through its engine per
// rectangle and a blend call per row, most of their cost. Taken only where
// the painter would write exactly these pixels: Qt's raster engine on an
// image of premultiplied 32-bit pixels, a device pixel per painter pixel,
// moved by whole pixels only, no antialiasing, opacity or other composition.
// Writes stay within what the painter may draw on (the image, its system
// clip, its own clip) and go to the pixels its engine writes, shared or not.
class DevicePixels
{
public:
    explicit DevicePixels(QPainter *painter);

    bool isValid() const { return pixels != nullptr; }

    // How the painter stores an opaque colour in these pixels.
    static QRgb stored(const QColor &opaque) { return opaque.rgba64().toArgb32(); }

    // Fills rect, in the painter's pixels, with a colour as stored().
    void fill(const QRect &rect, QRgb stored);
    // Blends a premultiplied colour over rect, as the painter blends a
    // fill of it drawn over what is there.
    void blend(const QRect &rect, QRgb premultiplied);

private:
    // Pixels from left and top up to right and bottom, not included.
    struct Box
    {
        int left;
        int top;
        int right;
        int bottom;
    };

    template<typename Pixel>
    void forEachRow(const QRect &rect, Pixel pixel);

    uchar *pixels = nullptr;
    int bytesPerLine = 0;
    // From the painter's pixels to the image's.
    QPoint offset;
    // Where the painter may draw, in the image's pixels.
    QVarLengthArray<Box, 4> drawable;
};
