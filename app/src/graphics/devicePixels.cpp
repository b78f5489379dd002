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
    if (!painter->hasClipping() && system.rectCount() <= 1) {
        drawableBounds = system.isEmpty() ? image->rect() : image->rect() & system.boundingRect();
        drawable.assign(1, drawableBounds);
    } else {
        QRegion allowed(image->rect());
        if (!system.isEmpty())
            allowed &= system;
        if (painter->hasClipping())
            allowed &= painter->clipRegion().translated(offset);
        drawable.assign(allowed.begin(), allowed.end());
        drawableBounds = allowed.boundingRect();
    }
    // The engine's own pixels: the image is not detached from a copy that
    // shares them, as the engine goes on drawing on these.
    pixels = const_cast<uchar *>(image->constBits());
    bytesPerLine = image->bytesPerLine();
}

template<typename Pixel>
void DevicePixels::forEachRow(const QRect &rect, Pixel pixel)
{
    const QRect placed = rect.translated(offset) & drawableBounds;
    if (placed.isEmpty())
        return;
    for (const QRect &part : drawable) {
        const QRect covered = placed & part;
        for (int y = covered.top(); y <= covered.bottom(); ++y) {
            auto *row = reinterpret_cast<QRgb *>(pixels + qptrdiff(y) * bytesPerLine);
            pixel(row + covered.left(), row + covered.left() + covered.width());
        }
    }
}

void DevicePixels::fill(const QRect &rect, const QColor &opaque)
{
    const QRgb stored = opaque.rgba64().toArgb32();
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
