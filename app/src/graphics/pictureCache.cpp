#include "graphics/pictureCache.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPaintDevice>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <cmath>

namespace {

constexpr qint64 Budget = qint64(256) * 1024 * 1024;
// A picture wider or taller than this on the screen is drawn from its vectors
// each time: little of it is in view, and its pixels would crowd out the
// pixels of every other picture.
constexpr int LargestSide = 4096;

// A band is worth a thread of its own from this many rows on; fewer rows
// cost more to hand over than they save.
constexpr int RowsPerBand = 64;
constexpr int MostBands = 4;

// Asked once: Qt reads the count from the system on every call, which a
// project of ten thousand pictures would pay ten thousand times.
int processorCount()
{
    static const int count = QThread::idealThreadCount();
    return count;
}

// The pixel rectangle that the bounds cover under transform, with one pixel
// of margin for the antialiased edges, and its size in device pixels; false
// when such a picture is not kept.
bool pixelArea(const QTransform &transform, const QRectF &bounds, qreal ratio, QRect *area, QSize *size)
{
    if (transform.type() == QTransform::TxProject)
        return false;
    *area = transform.mapRect(bounds).toAlignedRect().adjusted(-1, -1, 1, 1);
    *size = QSize(int(std::ceil(area->width() * ratio)), int(std::ceil(area->height() * ratio)));
    return !area->isEmpty() && size->width() <= LargestSide && size->height() <= LargestSide;
}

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

// The bands of one picture being rendered ahead. The threads own what they
// work on; pixels nobody waits for any more are dropped when they finish.
struct PictureCache::Prepared
{
    // Bands not yet begun when nobody holds this any more are skipped.
    std::shared_ptr<const bool> wanted = std::make_shared<const bool>(true);
    QTransform shape;
    QRectF bounds;
    qreal pixelRatio = 1.0;
    QPointF phase;
    QSize size;
    std::vector<std::shared_future<QImage>> bands;
};

PictureCache::PictureCache() = default;

PictureCache::~PictureCache()
{
    release();
}

void PictureCache::prepare(const QTransform &transform, const QRectF &bounds, qreal ratio,
                           QPainter::RenderHints hints, const Render &threadRender)
{
    // Pixels kept or under way for this scale and turn are not made again.
    const bool pending = prepared && ratio == prepared->pixelRatio && bounds == prepared->bounds
        && sameShape(transform, prepared->shape);
    if (pending || serves(transform, bounds, ratio))
        return;
    prepared.reset();
    QRect area;
    QSize size;
    if (!pixelArea(transform, bounds, ratio, &area, &size))
        return;
    auto ahead = std::make_unique<Prepared>();
    ahead->shape = withoutTranslation(transform);
    ahead->bounds = bounds;
    ahead->pixelRatio = ratio;
    ahead->phase = transform.map(bounds.topLeft()) - QPointF(area.topLeft());
    ahead->size = size;

    // The renderers draw with the application's font and palette in reach,
    // so the last bands must be done before the application takes them down.
    static const bool waitsAtExit = [] {
        qAddPostRoutine([] { QThreadPool::globalInstance()->waitForDone(); });
        return true;
    }();
    Q_UNUSED(waitsAtExit);

    // One core stays with the GUI thread, which goes on with the import.
    const int bandCount = std::max(1, std::min({processorCount() - 1, MostBands,
                                                size.height() / RowsPerBand}));
    const QTransform toImage = transform * QTransform::fromTranslate(-area.left(), -area.top());
    for (int band = 0; band < bandCount; ++band) {
        const int top = size.height() * band / bandCount;
        const int rows = size.height() * (band + 1) / bandCount - top;
        auto result = std::make_shared<std::promise<QImage>>();
        ahead->bands.push_back(result->get_future().share());
        const std::weak_ptr<const bool> stillWanted = ahead->wanted;
        QThreadPool::globalInstance()->start([=]() {
            QImage image;
            if (!stillWanted.expired())
                image = QImage(size.width(), rows, QImage::Format_ARGB32_Premultiplied);
            if (!image.isNull()) {
                image.setDevicePixelRatio(ratio);
                image.fill(Qt::transparent);
                QPainter target(&image);
                target.setRenderHints(hints);
                // Whole device rows, so that every band's pixels are those
                // of one picture.
                target.setWorldTransform(toImage * QTransform::fromTranslate(0, -top / ratio));
                threadRender(&target);
            }
            result->set_value(image);
        });
    }
    prepared = std::move(ahead);
}

bool PictureCache::adoptPrepared(const QTransform &transform, const QRectF &bounds, qreal ratio)
{
    if (!prepared)
        return false;
    const std::unique_ptr<Prepared> ahead = std::move(prepared);
    if (ratio != ahead->pixelRatio || bounds != ahead->bounds || !sameShape(transform, ahead->shape))
        return false;

    QImage image(ahead->size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return false;
    int row = 0;
    for (const std::shared_future<QImage> &band : ahead->bands) {
        const QImage pixelsOfBand = band.get();
        if (pixelsOfBand.isNull() || pixelsOfBand.width() != image.width()
            || row + pixelsOfBand.height() > image.height())
            return false;
        for (int y = 0; y < pixelsOfBand.height(); ++y, ++row)
            std::copy_n(pixelsOfBand.constScanLine(y), image.bytesPerLine(), image.scanLine(row));
    }
    if (row != image.height())
        return false;
    image.setDevicePixelRatio(ratio);

    release();
    pixels = image;
    shape = ahead->shape;
    renderedBounds = bounds;
    pixelRatio = ratio;
    phase = ahead->phase;
    account();
    return true;
}

void PictureCache::draw(QPainter *painter, const QRectF &bounds, const Render &render)
{
    const QTransform transform = painter->worldTransform();
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    if (!serves(transform, bounds, ratio) && !adoptPrepared(transform, bounds, ratio)
        && !fill(painter, transform, bounds, ratio, render)) {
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
    prepared.reset();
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
    QRect area;
    QSize size;
    if (!pixelArea(transform, bounds, ratio, &area, &size))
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
    account();
    return true;
}

void PictureCache::account()
{
    bytes = qint64(pixels.width()) * pixels.height() * 4;
    Registry &shared = registry();
    shared.bytes += bytes;
    markUsed();
    while (shared.bytes > Budget && shared.used.back() != this)
        shared.used.back()->release();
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
