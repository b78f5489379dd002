#include "graphics/pictureCache.h"

#include <QPainter>
#include <QPaintDevice>

#include <algorithm>
#include <cmath>

namespace {

constexpr qint64 Budget = qint64(256) * 1024 * 1024;
// A picture wider or taller than this on the screen is drawn from its vectors
// each time: little of it is in view, and its pixels would crowd out the
// pixels of every other picture.
constexpr int LargestSide = 4096;

// Most recently drawn first.
struct Registry
{
    std::list<PictureCache *> used;
    qint64 bytes = 0;
};

// Never destroyed: the project store frees its items while statics are
// destroyed, in an order nothing here controls.
Registry &registry()
{
    static Registry *shared = new Registry;
    return *shared;
}

QTransform withoutTranslation(const QTransform &t)
{
    return QTransform(t.m11(), t.m12(), t.m21(), t.m22(), 0.0, 0.0);
}

// Transforms built the same way from the same geometry may differ in their
// last bits; that is no change of scale or turn.
bool sameShape(const QTransform &a, const QTransform &b)
{
    const auto close = [](double x, double y) {
        return std::abs(x - y) <= 1e-9 * std::max({1.0, std::abs(x), std::abs(y)});
    };
    return close(a.m11(), b.m11()) && close(a.m12(), b.m12()) && close(a.m21(), b.m21())
           && close(a.m22(), b.m22());
}

} // namespace

PictureCache::PictureCache() = default;

PictureCache::~PictureCache()
{
    release();
}

void PictureCache::draw(QPainter *painter, const QRectF &bounds, const Render &render)
{
    const QTransform transform = painter->worldTransform();
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    if (!serves(transform, bounds, ratio) && !fill(painter, transform, bounds, ratio, render)) {
        render(painter);
        return;
    }
    markUsed();
    const QPointF at = transform.map(bounds.topLeft()) - phase;
    painter->save();
    painter->setWorldTransform(QTransform());
    painter->drawImage(QPointF(std::round(at.x()), std::round(at.y())), pixels);
    painter->restore();
}

void PictureCache::clear()
{
    release();
}

bool PictureCache::serves(const QTransform &transform, const QRectF &bounds, qreal ratio) const
{
    return !pixels.isNull() && ratio == pixelRatio && bounds == renderedBounds
           && sameShape(transform, shape);
}

bool PictureCache::fill(QPainter *painter, const QTransform &transform, const QRectF &bounds,
                        qreal ratio, const Render &render)
{
    release();
    if (transform.type() == QTransform::TxProject)
        return false;
    // One pixel of margin keeps the antialiased edges.
    const QRect area = transform.mapRect(bounds).toAlignedRect().adjusted(-1, -1, 1, 1);
    const QSize size(int(std::ceil(area.width() * ratio)), int(std::ceil(area.height() * ratio)));
    if (area.isEmpty() || size.width() > LargestSide || size.height() > LargestSide)
        return false;

    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return false;
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    {
        QPainter target(&image);
        target.setRenderHints(painter->renderHints());
        target.setWorldTransform(transform * QTransform::fromTranslate(-area.left(), -area.top()));
        render(&target);
    }
    pixels = image;
    shape = withoutTranslation(transform);
    renderedBounds = bounds;
    pixelRatio = ratio;
    phase = transform.map(bounds.topLeft()) - QPointF(area.topLeft());
    bytes = qint64(size.width()) * size.height() * 4;

    Registry &shared = registry();
    shared.bytes += bytes;
    markUsed();
    while (shared.bytes > Budget && shared.used.back() != this)
        shared.used.back()->release();
    return true;
}

void PictureCache::release()
{
    Registry &shared = registry();
    if (listed) {
        shared.used.erase(place);
        listed = false;
    }
    shared.bytes -= bytes;
    bytes = 0;
    pixels = QImage();
}

void PictureCache::markUsed()
{
    Registry &shared = registry();
    if (listed) {
        shared.used.splice(shared.used.begin(), shared.used, place);
    } else {
        shared.used.push_front(this);
        place = shared.used.begin();
        listed = true;
    }
}
