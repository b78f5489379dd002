#include "graphics/devicePixels.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <cmath>

namespace {

// The image the painter's raster engine writes to, if it is one.
QImage *rasterImage(QPainter *painter)
{
    QPaintEngine *engine = painter->paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster || !engine->paintDevice()
        || engine->paintDevice()->devType() != QInternal::Image)
        return nullptr;
    auto *image = static_cast<QImage *>(engine->paintDevice());
    const bool premultiplied = image->format() == QImage::Format_RGB32
                               || image->format() == QImage::Format_ARGB32_Premultiplied;
    return premultiplied && !image->isNull() && image->devicePixelRatio() == 1.0 ? image : nullptr;
}

// The raster engine's product of a pixel's channels and a share in 255ths.
inline uint byteMul(uint x, uint share)
{
    uint t = (x & 0xff00ff) * share;
    t = (t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8;
    t &= 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * share;
    x = x + ((x >> 8) & 0xff00ff) + 0x800080;
    x &= 0xff00ff00;
    return x | t;
}

} // namespace

DevicePixels::DevicePixels(QPainter *painter)
{
    QImage *image = painter->isActive() ? rasterImage(painter) : nullptr;
    if (!image || painter->testRenderHint(QPainter::Antialiasing) || painter->opacity() != 1.0
        || painter->compositionMode() != QPainter::CompositionMode_SourceOver
        || painter->device()->devicePixelRatioF() != 1.0)
        return;
    // A widget's painter is moved to where the widget lies in its window's
    // pixels, and the world may be moved by whole pixels too.
    const QTransform &toDevice = painter->deviceTransform();
    if (toDevice.type() > QTransform::TxTranslate || toDevice.dx() != std::round(toDevice.dx())
        || toDevice.dy() != std::round(toDevice.dy()) || std::abs(toDevice.dx()) > 1e6
        || std::abs(toDevice.dy()) > 1e6)
        return;
    offset = QPoint(int(toDevice.dx()), int(toDevice.dy()));

    const QRegion system = painter->paintEngine()->systemClip();
    const auto drawOn = [&](const QRect &part) {
        drawable.append({part.left(), part.top(), part.left() + part.width(), part.top() + part.height()});
    };
    if (!painter->hasClipping() && system.rectCount() <= 1) {
        drawOn(system.isEmpty() ? image->rect() : image->rect() & system.boundingRect());
    } else {
        QRegion allowed(image->rect());
        if (!system.isEmpty())
            allowed &= system;
        if (painter->hasClipping())
            allowed &= painter->clipRegion().translated(offset);
        for (const QRect &part : allowed)
            drawOn(part);
    }
    // The engine's own pixels: the image is not detached from a copy that
    // shares them, as the engine goes on drawing on these.
    pixels = const_cast<uchar *>(image->constBits());
    bytesPerLine = image->bytesPerLine();
}

// Handles and outlines are many small rectangles: each is cut to what may
// be drawn on in plain integers.
template<typename Pixel>
void DevicePixels::forEachRow(const QRect &rect, Pixel pixel)
{
    const int left = rect.left() + offset.x();
    const int top = rect.top() + offset.y();
    const int right = left + rect.width();
    const int bottom = top + rect.height();
    for (const Box &part : drawable) {
        const int from = std::max(left, part.left);
        const int to = std::min(right, part.right);
        const int below = std::min(bottom, part.bottom);
        if (from >= to)
            continue;
        for (int y = std::max(top, part.top); y < below; ++y) {
            auto *row = reinterpret_cast<QRgb *>(pixels + qptrdiff(y) * bytesPerLine);
            pixel(row + from, row + to);
        }
    }
}

void DevicePixels::fill(const QRect &rect, QRgb stored)
{
    forEachRow(rect, [stored](QRgb *from, QRgb *to) { std::fill(from, to, stored); });
}

void DevicePixels::blend(const QRect &rect, QRgb premultiplied)
{
    const uint uncovered = 255 - qAlpha(premultiplied);
    forEachRow(rect, [=](QRgb *from, QRgb *to) {
        for (QRgb *at = from; at != to; ++at)
            *at = premultiplied + byteMul(*at, uncovered);
    });
}
