#include "graphics/pictureCache.h"

#include "graphics/coveredPictures.h"
#include "graphics/smoothScaler.h"

#include <QCoreApplication>
#include <QPointer>
#include <QPainter>
#include <QPaintDevice>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <utility>

namespace {

constexpr qint64 DefaultBudget = qint64(256) * 1024 * 1024;
// A picture wider or taller than this on the screen is drawn from its vectors
// each time: little of it is in view, and its pixels would crowd out the
// pixels of every other picture.
constexpr int LargestSide = 4096;
// Pixels drawn farther out than this are left out of a paint's plan of
// covered pictures, which counts in ints.
constexpr double FarthestPlanned = 1e6;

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

// Renders for a new scale are handed over together, once all of them are
// done, and every so often while they go on: a repaint of the view for all
// the pictures that landed rather than one for each, and no event for the
// GUI thread while a render is done.
constexpr int LandingMsecs = 100;

// Renders for a new scale not yet done, counted on the threads.
std::atomic<int> sharpeningTasks{0};

// Most recently drawn first. Renders for a new scale hold their size
// against the budget until they land.
struct Registry
{
    std::list<PictureCache *> used;
    qint64 bytes = 0;
    qint64 reserved = 0;
    qint64 budget = DefaultBudget;
    // Pictures with a render for a new scale under way, oldest first.
    std::list<PictureCache *> sharpening;
    std::vector<std::function<void()>> afterPaint;
    QPointer<QTimer> landing;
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
// work on and see this only to learn whether it is still wanted; bands not
// yet begun when nobody holds it any more are skipped. It lives and dies on
// the GUI thread, with its owner.
struct PictureCache::Prepared
{
    ~Prepared()
    {
        Registry &shared = registry();
        shared.reserved -= reserved;
        if (landed)
            shared.sharpening.erase(listedAt);
    }

    bool done() const
    {
        return std::all_of(bands.begin(), bands.end(), [](const std::shared_future<QImage> &band) {
            return band.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        });
    }

    bool matches(const QTransform &transform, const QRectF &rect, qreal ratio) const
    {
        return ratio == pixelRatio && rect == bounds && sameShape(transform, shape);
    }

    PictureCache *owner = nullptr;
    QTransform shape;
    QRectF bounds;
    qreal pixelRatio = 1.0;
    QPointF phase;
    QSize size;
    std::vector<std::shared_future<QImage>> bands;
    // Set for a render to a new scale.
    std::function<void()> landed;
    qint64 reserved = 0;
    std::list<PictureCache *>::iterator listedAt;
};

PictureCache::PictureCache() = default;

PictureCache::~PictureCache()
{
    CoveredPictures::forget(this);
    release();
}

qint64 PictureCache::setBudget(qint64 bytes)
{
    return std::exchange(registry().budget, bytes);
}

int PictureCache::sharpeningsUnderWay()
{
    return int(registry().sharpening.size());
}

void PictureCache::prepare(const QTransform &transform, const QRectF &bounds, qreal ratio,
                           QPainter::RenderHints hints, const Render &threadRender)
{
    // Pixels kept or under way for this scale and turn are not made again.
    if ((prepared && prepared->matches(transform, bounds, ratio)) || serves(transform, bounds, ratio))
        return;
    startBands(transform, bounds, ratio, hints, threadRender, {});
}

bool PictureCache::startBands(const QTransform &transform, const QRectF &bounds, qreal ratio,
                              QPainter::RenderHints hints, const Render &threadRender,
                              const std::function<void()> &landed)
{
    prepared.reset();
    QRect area;
    QSize size;
    if (!pixelArea(transform, bounds, ratio, &area, &size))
        return false;
    Registry &shared = registry();
    // A new scale is rendered beside the pixels still shown, so both fit.
    const qint64 reserved = landed ? qint64(size.width()) * size.height() * 4 : 0;
    if (shared.reserved + reserved + bytes > shared.budget)
        return false;

    auto ahead = std::make_shared<Prepared>();
    ahead->owner = this;
    ahead->shape = withoutTranslation(transform);
    ahead->bounds = bounds;
    ahead->pixelRatio = ratio;
    ahead->phase = transform.map(bounds.topLeft()) - QPointF(area.topLeft());
    ahead->size = size;
    ahead->landed = landed;
    ahead->reserved = reserved;
    shared.reserved += reserved;
    if (landed)
        ahead->listedAt = shared.sharpening.insert(shared.sharpening.end(), this);
    makeRoom();

    // The renderers draw with the application's font and palette in reach,
    // so the last bands must be done before the application takes them down.
    static const bool waitsAtExit = [] {
        qAddPostRoutine([] { QThreadPool::globalInstance()->waitForDone(); });
        return true;
    }();
    Q_UNUSED(waitsAtExit);

    // One core stays with the GUI thread, which goes on with the import. A
    // new scale is rendered whole: a zoom renders every picture in view, work
    // enough for the threads, and a picture in bands may differ from one
    // rendered at the paint by a shade where a photograph's pixels are
    // filtered across a band's edge.
    const int bandCount = landed ? 1
                                 : std::max(1, std::min({processorCount() - 1, MostBands,
                                                         size.height() / RowsPerBand}));
    const QTransform toImage = transform * QTransform::fromTranslate(-area.left(), -area.top());
    const std::weak_ptr<Prepared> stillWanted = ahead;
    const bool tellsOwner = bool(landed);
    ahead->bands.reserve(std::size_t(bandCount));
    for (int band = 0; band < bandCount; ++band) {
        const int top = size.height() * band / bandCount;
        const int rows = size.height() * (band + 1) / bandCount - top;
        auto result = std::make_shared<std::promise<QImage>>();
        ahead->bands.push_back(result->get_future().share());
        std::function<void()> task = [=]() {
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
            // The last render done has the pixels handed over on the GUI
            // thread, where their owners, if they still want them, live.
            if (!tellsOwner || sharpeningTasks.fetch_sub(1, std::memory_order_acq_rel) != 1)
                return;
            if (QCoreApplication *application = QCoreApplication::instance())
                QMetaObject::invokeMethod(application, [] { landDone(); }, Qt::QueuedConnection);
        };
        if (tellsOwner) {
            sharpeningTasks.fetch_add(1, std::memory_order_relaxed);
            startAfterPaint(std::move(task));
        }
        else
            QThreadPool::globalInstance()->start(std::move(task));
    }
    prepared = std::move(ahead);
    return true;
}

// A zoom starts a render for every picture in view while the view paints;
// the threads start on them once that paint is done instead of taking the
// cores from it.
void PictureCache::startAfterPaint(std::function<void()> task)
{
    Registry &shared = registry();
    QCoreApplication *application = QCoreApplication::instance();
    if (!application) {
        QThreadPool::globalInstance()->start(std::move(task));
        return;
    }
    shared.afterPaint.push_back(std::move(task));
    if (shared.afterPaint.size() > 1)
        return;
    QMetaObject::invokeMethod(
        application,
        [] {
            std::vector<std::function<void()>> tasks;
            tasks.swap(registry().afterPaint);
            startTogether(std::move(tasks));
            landEverySoOften();
        },
        Qt::QueuedConnection);
}

// Each start takes the pool's lock, which its threads share as they take
// their work: the renders of a zoom, one per picture in view, go to it as
// one run per thread instead, each run taking the next render left.
void PictureCache::startTogether(std::vector<std::function<void()>> tasks)
{
    QThreadPool *pool = QThreadPool::globalInstance();
    const auto batch = std::make_shared<std::vector<std::function<void()>>>(std::move(tasks));
    const auto next = std::make_shared<std::atomic<std::size_t>>(0);
    const int runs = std::min(int(batch->size()), std::max(1, pool->maxThreadCount()));
    for (int run = 0; run < runs; ++run) {
        pool->start([batch, next] {
            for (std::size_t i; (i = next->fetch_add(1, std::memory_order_relaxed)) < batch->size();)
                std::exchange((*batch)[i], nullptr)();
        });
    }
}

void PictureCache::landEverySoOften()
{
    Registry &shared = registry();
    QCoreApplication *application = QCoreApplication::instance();
    if (!application)
        return;
    if (!shared.landing) {
        shared.landing = new QTimer(application);
        shared.landing->setInterval(LandingMsecs);
        QObject::connect(shared.landing, &QTimer::timeout, [] { landDone(); });
    }
    // The first hand-over comes that long after the threads began.
    shared.landing->start();
}

// The pixels of every render done are taken by their pictures, which are
// then repainted together.
void PictureCache::landDone()
{
    Registry &shared = registry();
    std::vector<std::function<void()>> repaints;
    for (auto next = shared.sharpening.begin(); next != shared.sharpening.end();) {
        // Taking the pixels ends the render and its place in the list.
        PictureCache *owner = *next++;
        if (!owner->prepared->done())
            continue;
        const std::shared_ptr<Prepared> done = std::move(owner->prepared);
        if (owner->takeBands(*done))
            repaints.push_back(done->landed);
    }
    if (shared.sharpening.empty() && shared.landing)
        shared.landing->stop();
    for (const std::function<void()> &repaint : repaints)
        repaint();
}

bool PictureCache::adoptPrepared(const QTransform &transform, const QRectF &bounds, qreal ratio)
{
    if (!prepared)
        return false;
    const std::shared_ptr<Prepared> ahead = std::move(prepared);
    // A render for a new scale is neither waited for (it may not have
    // started) nor taken here (see drawPicture).
    return ahead->matches(transform, bounds, ratio) && !ahead->landed && takeBands(*ahead);
}

bool PictureCache::takeBands(Prepared &ahead)
{
    QImage image(ahead.size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return false;
    int row = 0;
    for (const std::shared_future<QImage> &band : ahead.bands) {
        const QImage pixelsOfBand = band.get();
        if (pixelsOfBand.isNull() || pixelsOfBand.width() != image.width()
            || row + pixelsOfBand.height() > image.height())
            return false;
        for (int y = 0; y < pixelsOfBand.height(); ++y, ++row)
            std::copy_n(pixelsOfBand.constScanLine(y), image.bytesPerLine(), image.scanLine(row));
    }
    if (row != image.height())
        return false;
    image.setDevicePixelRatio(ahead.pixelRatio);

    // The pixels held for the render now count as the picture's own.
    registry().reserved -= std::exchange(ahead.reserved, 0);
    release();
    pixels = image;
    opaqueKnown = false;
    rowInk.clear();
    shape = ahead.shape;
    renderedBounds = ahead.bounds;
    pixelRatio = ahead.pixelRatio;
    phase = ahead.phase;
    account();
    return true;
}

void PictureCache::draw(QPainter *painter, const QRectF &bounds, const Render &render)
{
    drawPicture(painter, bounds, render, nullptr, nullptr, nullptr);
}

void PictureCache::draw(QPainter *painter, const QRectF &bounds, const Render &render,
                        const Sharpening &sharpening, CoveredPictures *cover, const QGraphicsItem *item)
{
    drawPicture(painter, bounds, render, &sharpening, cover, item);
}

bool PictureCache::drawHeld(QPainter *painter, const QRectF &bounds, CoveredPictures *cover,
                            const QGraphicsItem *item)
{
    const QTransform &transform = painter->worldTransform();
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    if (!serves(transform, bounds, ratio))
        return false;
    // Back at the scale held: a render for another one is of no use.
    prepared.reset();
    drawKept(painter, transform, cover, item);
    return true;
}

bool PictureCache::keptCornerFor(const QTransform &transform, const QRectF &bounds, qreal ratio,
                                 QPointF *corner) const
{
    if (!serves(transform, bounds, ratio))
        return false;
    *corner = unroundedCorner(transform);
    return true;
}

// The pixels inside the rendered bounds, a pixel in from their edges, when
// every one of them is opaque: the inside of a photograph shown square to
// the view. A turned picture, or one with transparent pixels in it, has none.
QRect PictureCache::opaquePixels() const
{
    if (opaqueKnown)
        return opaque;
    opaqueKnown = true;
    opaque = QRect();
    if (pixels.isNull() || shape.type() > QTransform::TxScale || shape.m11() <= 0.0 || shape.m22() <= 0.0
        || pixels.format() != QImage::Format_ARGB32_Premultiplied)
        return opaque;
    const QRectF covered = QRectF(phase, shape.mapRect(renderedBounds).size());
    const QRect inside = QRect(QPoint(int(std::ceil(covered.left())) + 1, int(std::ceil(covered.top())) + 1),
                               QPoint(int(std::floor(covered.right())) - 2,
                                      int(std::floor(covered.bottom())) - 2))
                             .intersected(pixels.rect());
    if (inside.isEmpty())
        return opaque;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(pixels.constScanLine(y));
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (qAlpha(row[x]) != 0xff)
                return opaque;
        }
    }
    opaque = inside;
    return opaque;
}

void PictureCache::drawPicture(QPainter *painter, const QRectF &bounds, const Render &render,
                               const Sharpening *sharpening, CoveredPictures *cover,
                               const QGraphicsItem *item)
{
    const QTransform transform = painter->worldTransform();
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    if (serves(transform, bounds, ratio)) {
        // Back at the scale held: a render for another one is of no use.
        if (sharpening)
            prepared.reset();
        drawKept(painter, transform);
        return;
    }
    if (sharpening && scales(transform, bounds, ratio)) {
        // A render for this scale made ahead for the first paint is waited
        // for as that paint would. One for a new scale is taken only where
        // its picture is repainted whole (landDone): a paint of part of the
        // picture, or one into another device, would leave the rest of it
        // on the screen as it was.
        const bool pending = prepared && prepared->matches(transform, bounds, ratio);
        if (pending ? bool(prepared->landed)
                    : startBands(transform, bounds, ratio, painter->renderHints(),
                                 sharpening->threadRender, sharpening->landed)) {
            drawScaled(painter, transform, bounds, cover, item);
            return;
        }
    }
    if (!adoptPrepared(transform, bounds, ratio) && !fill(painter, transform, bounds, ratio, render)) {
        render(painter);
        return;
    }
    drawKept(painter, transform);
}

void PictureCache::drawKept(QPainter *painter, const QTransform &transform, CoveredPictures *cover,
                            const QGraphicsItem *item)
{
    markUsed();
    const QPointF corner = unroundedCorner(transform);
    const QPointF at(std::round(corner.x()), std::round(corner.y()));
    // Set back by hand: the painter's whole state saved and restored cost
    // more than drawing a small picture.
    const QTransform placed = transform;
    painter->setWorldTransform(QTransform());
    const bool planned = cover && std::abs(at.x()) < FarthestPlanned && std::abs(at.y()) < FarthestPlanned
                         && pixelRatio == 1.0;
    if (!planned) {
        painter->drawImage(at, pixels);
    } else {
        const QRect drawn(at.toPoint(), pixels.size());
        const CoveredPictures::Parts parts = cover->partsToDraw(this, drawn);
        if (parts.whole)
            painter->drawImage(at, pixels);
        for (const QRect *part = parts.begin; part != parts.end; ++part)
            painter->drawImage(part->topLeft(), pixels, part->translated(-drawn.topLeft()));
        cover->drewKept(item, this, renderedBounds, corner, drawn, opaquePixels(), painter);
    }
    painter->setWorldTransform(placed);
}

QPointF PictureCache::unroundedCorner(const QTransform &transform) const
{
    return transform.map(renderedBounds.topLeft()) - phase;
}

// The pixels' own coordinates go back to item coordinates through the shape
// they were rendered with and on to the device through the painter's. The
// margin of the pixels grows with them; it is cut at the margin the picture
// has at this scale, where a repaint of the item reaches, so that nothing of
// it stays behind once the picture is sharp.
QTransform PictureCache::scaledToDevice(const QTransform &transform, const QRectF &bounds) const
{
    return QTransform::fromTranslate(-phase.x(), -phase.y()) * shape.inverted()
           * QTransform::fromTranslate(bounds.left(), bounds.top()) * transform;
}

QRect PictureCache::scaledMargin(const QTransform &transform, const QRectF &bounds)
{
    return transform.mapRect(bounds).toAlignedRect().adjusted(-1, -1, 1, 1);
}

// The smooth scaling blends the held pixels around the place a device pixel's
// centre falls on: a device pixel takes only opaque pixels when its centre
// lies half a held pixel inside the opaque ones; one more device pixel is
// given up for rounding.
QRect PictureCache::scaledOpaque(const QTransform &transform, const QRectF &bounds) const
{
    const QRect inside = opaquePixels();
    if (inside.isEmpty())
        return QRect();
    const QTransform toDevice = scaledToDevice(transform, bounds);
    const QRectF covered = toDevice.mapRect(QRectF(inside));
    const double reachX = std::abs(toDevice.m11()) / 2;
    const double reachY = std::abs(toDevice.m22()) / 2;
    const QRect whole(QPoint(int(std::ceil(covered.left() + reachX - 0.5)) + 1,
                             int(std::ceil(covered.top() + reachY - 0.5)) + 1),
                      QPoint(int(std::floor(covered.right() - reachX - 0.5)) - 1,
                             int(std::floor(covered.bottom() - reachY - 0.5)) - 1));
    return whole.intersected(scaledMargin(transform, bounds));
}

void PictureCache::drawScaled(QPainter *painter, const QTransform &transform, const QRectF &bounds,
                              CoveredPictures *cover, const QGraphicsItem *item)
{
    markUsed();
    const QTransform toDevice = scaledToDevice(transform, bounds);
    const QRect margin = scaledMargin(transform, bounds);
    const bool planned = cover && pixelRatio == 1.0 && std::abs(margin.left()) < FarthestPlanned
                         && std::abs(margin.top()) < FarthestPlanned;
    const CoveredPictures::Parts parts = planned ? cover->partsToDraw(this, margin) : CoveredPictures::Parts{};
    // A zoom draws every picture in view so; the painter's whole state saved
    // and restored for each cost more than its clip and hint set back by
    // hand, which a painter that clips nothing yet allows.
    const bool clipped = painter->hasClipping();
    const bool smooth = painter->testRenderHint(QPainter::SmoothPixmapTransform);
    if (clipped)
        painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    const auto drawWithin = [&](const QRect &part) {
        if (clipped)
            painter->save();
        painter->setWorldTransform(QTransform());
        if (!SmoothScaler::draw(painter, pixels, toDevice, part, &rowInk)) {
            painter->setClipRect(part, clipped ? Qt::IntersectClip : Qt::ReplaceClip);
            painter->setWorldTransform(toDevice);
            painter->drawImage(QPointF(), pixels);
        }
        if (clipped)
            painter->restore();
    };
    if (parts.whole)
        drawWithin(margin);
    for (const QRect *part = parts.begin; part != parts.end; ++part)
        drawWithin(*part);
    if (clipped) {
        painter->restore();
    } else {
        painter->setClipRect(QRect(), Qt::NoClip);
        painter->setRenderHint(QPainter::SmoothPixmapTransform, smooth);
        painter->setWorldTransform(transform);
    }
    if (planned)
        cover->drewScaled(item, this, renderedBounds, margin, painter);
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

// The pixels held show the picture at the same turn and proportions, only
// larger or smaller.
bool PictureCache::scales(const QTransform &transform, const QRectF &bounds, qreal ratio) const
{
    if (pixels.isNull() || ratio != pixelRatio || bounds != renderedBounds
        || transform.type() == QTransform::TxProject)
        return false;
    const double held = shape.determinant();
    const double now = withoutTranslation(transform).determinant();
    if (!(held * now > 0.0))
        return false;
    const double factor = std::sqrt(now / held);
    return std::isfinite(factor) && sameShape(transform, shape * factor);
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
    opaqueKnown = false;
    rowInk.clear();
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
    makeRoom();
}

void PictureCache::makeRoom()
{
    Registry &shared = registry();
    while (shared.bytes + shared.reserved > shared.budget && !shared.used.empty() && shared.used.back() != this)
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
    opaqueKnown = false;
    rowInk.clear();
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
