#include "graphics/coveredPictures.h"

#include "graphics/pictureCache.h"

#include <QGraphicsItem>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace {

constexpr int TileSide = 16;
// Pictures drawn farther out than this are drawn whole: the plan counts in
// ints.
constexpr double FarthestPlanned = 1e6;
// With fewer pictures last drawn there is next to nothing to leave out.
constexpr int FewestPlanned = 2;
// Plans that keep failing (a cover that is never drawn as it was before)
// are given up for a while, so that no view paints everything twice.
constexpr int MostPaintsUnplanned = 63;
// How many expected pictures on from the last one drawn the next one is
// looked for.
constexpr size_t LookedAhead = 16;
// A part drawn on its own (the painter's draw of a part of an image) costs
// about as much as drawing this many more pixels with another; a part drawn
// scaled costs as much as fewer, each of its pixels being dearer.
constexpr qint64 PixelsPerDraw = 8192;
constexpr qint64 ScaledPixelsPerDraw = 1024;

std::vector<CoveredPictures *> &everyPlan()
{
    static auto *plans = new std::vector<CoveredPictures *>;
    return *plans;
}

CoveredPictures *underWay = nullptr;

// Whether what a painter draws opaque stays opaque, and where it is drawn.
bool plainly(const QPainter *painter)
{
    return !painter->hasClipping() && painter->opacity() == 1.0
           && painter->compositionMode() == QPainter::CompositionMode_SourceOver;
}

// Rounded towards minus infinity, for pixels left or above the viewport.
int floorDivide(int value, int by)
{
    return value >= 0 ? value / by : -((-value + by - 1) / by);
}

} // namespace

CoveredPictures::CoveredPictures()
{
    everyPlan().push_back(this);
}

CoveredPictures::~CoveredPictures()
{
    auto &plans = everyPlan();
    plans.erase(std::remove(plans.begin(), plans.end(), this), plans.end());
    if (underWay == this)
        underWay = nullptr;
}

CoveredPictures *CoveredPictures::painting(const QWidget *widget)
{
    return underWay && widget && underWay->viewport == widget ? underWay : nullptr;
}

// A cleared project takes thousands of pictures at once: every list is
// dropped at the first of them, and the next paint notes the order anew.
void CoveredPictures::forget(const PictureCache *cache)
{
    if (!cache->coverNoted)
        return;
    for (CoveredPictures *plan : everyPlan()) {
        plan->last.clear();
        plan->drawing.clear();
    }
}

void CoveredPictures::beginPaint(QWidget *painted, const QGraphicsScene *scene,
                                 const QTransform &toViewport, const QRegion &exposed, bool wanted)
{
    underWay = this;
    // A view given another viewport starts over.
    if (painted != viewport)
        last.clear();
    viewport = painted;
    drawnCount = 0;
    next = 0;
    marksLeftOut = 0;
    drawing.clear();
    relied.clear();
    hiddenUnder.clear();
    parts.clear();
    const bool planning = wanted && unplannedLeft == 0 && int(last.size()) >= FewestPlanned
                          && viewport->devicePixelRatioF() == 1.0;
    if (wanted && unplannedLeft > 0)
        --unplannedLeft;
    plannedPaint = planning && plan(scene, toViewport, exposed);
    // A paint of part of the view (a picture that turned sharp) draws only
    // the pictures there: the others stay where the last paint noted them.
    partOnly = !plannedPaint && wanted && !QRegion(viewport->rect()).subtracted(exposed).isEmpty();
    // Without a plan, every picture draws whole; the pictures noted stay, to
    // be followed by what this paint draws.
    if (!plannedPaint) {
        for (Entry &entry : last)
            entry = entry.asNoted();
    }
}

bool CoveredPictures::plan(const QGraphicsScene *scene, const QTransform &toViewport, const QRegion &exposed)
{
    // A paint of a part of the view (a scroll's strip, one item's place)
    // has little to leave out.
    const QRect whole = viewport->rect();
    const QRect reached = exposed.boundingRect().intersected(whole);
    if (qint64(reached.width()) * reached.height() * 2 < qint64(whole.width()) * whole.height())
        return false;
    // How the topmost picture still shown moved since it was drawn stands
    // for all.
    const auto shown = std::find_if(last.rbegin(), last.rend(), [scene](const Entry &entry) {
        return !entry.carried && entry.item->scene() == scene && entry.item->isVisible();
    });
    if (shown == last.rend())
        return false;
    const Entry &probe = *shown;
    QTransform toDevice = probe.item->sceneTransform();
    toDevice *= toViewport;
    QPointF now;
    const bool moving = !probe.scaled && probe.cache->keptCornerFor(toDevice, probe.bounds, 1.0, &now);
    if (!moving && !probe.cache->scales(toDevice, probe.bounds, 1.0))
        return false;
    const QPointF moved = now - probe.corner;

    grid = QSize((whole.width() + TileSide - 1) / TileSide, (whole.height() + TileSide - 1) / TileSide);
    owner.assign(size_t(grid.width()) * size_t(grid.height()), -1);
    for (int index = int(last.size()) - 1; index >= 0; --index) {
        Entry &entry = last[size_t(index)];
        entry.reliedFrom = entry.reliedTo = int(relied.size());
        QRect drawn;
        QRect covers;
        bool scaled = false;
        const bool placed = moving ? movedPlace(entry, moved, &drawn, &covers)
                                   : placeNow(entry, scene, toViewport, &drawn, &covers, &scaled);
        if (placed)
            planOne(entry, index, drawn, covers, exposed, scaled ? ScaledPixelsPerDraw : PixelsPerDraw);
    }
    return true;
}

bool CoveredPictures::movedPlace(const Entry &entry, QPointF moved, QRect *drawn, QRect *covers) const
{
    // Pixels drawn scaled are drawn again as they were only at a zoom; a
    // picture the last paint did not draw may have been moved otherwise.
    if (entry.scaled || entry.carried)
        return false;
    const QPointF corner = entry.corner + moved;
    const QPointF at(std::round(corner.x()), std::round(corner.y()));
    if (!(std::abs(at.x()) < FarthestPlanned && std::abs(at.y()) < FarthestPlanned))
        return false;
    *drawn = QRect(at.toPoint(), entry.size);
    *covers = entry.opaque.isEmpty() ? QRect() : entry.opaque.translated(drawn->topLeft());
    return true;
}

// As PictureCache::drawHeld and drawScaled will place the pixels now held.
bool CoveredPictures::placeNow(const Entry &entry, const QGraphicsScene *scene, const QTransform &toViewport,
                               QRect *drawn, QRect *covers, bool *scaled) const
{
    if (entry.item->scene() != scene || !entry.item->isVisible())
        return false;
    QTransform toDevice = entry.item->sceneTransform();
    toDevice *= toViewport;
    const PictureCache *cache = entry.cache;
    QPointF corner;
    if (cache->keptCornerFor(toDevice, entry.bounds, 1.0, &corner)) {
        const QPointF at(std::round(corner.x()), std::round(corner.y()));
        if (!(std::abs(at.x()) < FarthestPlanned && std::abs(at.y()) < FarthestPlanned))
            return false;
        *drawn = QRect(at.toPoint(), cache->pixels.size());
        const QRect opaque = cache->opaquePixels();
        *covers = opaque.isEmpty() ? QRect() : opaque.translated(drawn->topLeft());
        return true;
    }
    if (!cache->scales(toDevice, entry.bounds, 1.0))
        return false;
    const QRectF reached = toDevice.mapRect(entry.bounds);
    if (!(std::abs(reached.left()) < FarthestPlanned && std::abs(reached.top()) < FarthestPlanned
          && std::abs(reached.right()) < FarthestPlanned && std::abs(reached.bottom()) < FarthestPlanned))
        return false;
    *drawn = PictureCache::scaledMargin(toDevice, entry.bounds);
    *covers = cache->scaledOpaque(toDevice, entry.bounds);
    *scaled = true;
    return true;
}

void CoveredPictures::planOne(Entry &entry, int index, const QRect &drawn, const QRect &covers,
                              const QRegion &exposed, qint64 pixelsPerDraw)
{
    if (!exposed.intersects(drawn))
        return;
    entry.expected = true;
    entry.drawn = drawn;

    // What no cover above reaches, as runs of tiles row by row, a run of the
    // same columns as one in the row above joining it.
    const QRect reached = tilesReached(drawn);
    const size_t partsFrom = parts.size();
    bool covered = false;
    for (int row = reached.top(); row <= reached.bottom(); ++row) {
        for (int column = reached.left(); column <= reached.right();) {
            const int cover = ownerOf(column, row);
            if (cover >= 0) {
                covered = true;
                if (int(relied.size()) == entry.reliedFrom || relied.back() != cover)
                    relied.push_back(cover);
                ++column;
                continue;
            }
            const int start = column;
            while (column <= reached.right() && ownerOf(column, row) < 0)
                ++column;
            const QRect run(start * TileSide, row * TileSide, (column - start) * TileSide, TileSide);
            const auto above = std::find_if(parts.begin() + long(partsFrom), parts.end(), [&](const QRect &part) {
                return part.left() == run.left() && part.width() == run.width() && part.bottom() + 1 == run.top();
            });
            if (above != parts.end())
                above->setBottom(run.bottom());
            else
                parts.push_back(run);
        }
    }
    if (covered) {
        const auto from = relied.begin() + entry.reliedFrom;
        std::sort(from, relied.end());
        relied.erase(std::unique(from, relied.end()), relied.end());
        keepParts(entry, partsFrom, pixelsPerDraw);
    } else {
        parts.resize(partsFrom);
    }
    entry.reliedTo = int(relied.size());

    if (covers.isEmpty() || !entry.plain)
        return;
    const QRect claimed = tilesCovered(covers);
    for (int row = claimed.top(); row <= claimed.bottom(); ++row) {
        for (int column = claimed.left(); column <= claimed.right(); ++column) {
            int &cover = ownerOf(column, row);
            if (cover < 0)
                cover = index;
        }
    }
}

// The runs left to draw, cut to the picture's pixels; one rectangle holding
// them all where drawing each on its own would save too little.
void CoveredPictures::keepParts(Entry &entry, size_t partsFrom, qint64 pixelsPerDraw)
{
    QRect holding;
    qint64 area = 0;
    size_t kept = partsFrom;
    for (size_t k = partsFrom; k < parts.size(); ++k) {
        const QRect part = parts[k].intersected(entry.drawn);
        if (part.isEmpty())
            continue;
        parts[kept++] = part;
        holding |= part;
        area += qint64(part.width()) * part.height();
    }
    parts.resize(kept);
    const qint64 extraDraws = qint64(kept - partsFrom) - 1;
    if (extraDraws > 0 && qint64(holding.width()) * holding.height() - area < extraDraws * pixelsPerDraw) {
        parts.resize(partsFrom);
        parts.push_back(holding);
    }
    entry.whole = holding == entry.drawn && parts.size() == partsFrom + 1;
    entry.partsFrom = int(partsFrom);
    entry.partsTo = int(parts.size());
}

int &CoveredPictures::ownerOf(int column, int row)
{
    return owner[size_t(row) * size_t(grid.width()) + size_t(column)];
}

QRect CoveredPictures::tilesReached(const QRect &pixels) const
{
    const QRect tiles(QPoint(floorDivide(pixels.left(), TileSide), floorDivide(pixels.top(), TileSide)),
                      QPoint(floorDivide(pixels.right(), TileSide), floorDivide(pixels.bottom(), TileSide)));
    return tiles.intersected(QRect(QPoint(), grid));
}

QRect CoveredPictures::tilesCovered(const QRect &pixels) const
{
    const QRect tiles(QPoint(floorDivide(pixels.left() + TileSide - 1, TileSide),
                             floorDivide(pixels.top() + TileSide - 1, TileSide)),
                      QPoint(floorDivide(pixels.right() + 1, TileSide) - 1,
                             floorDivide(pixels.bottom() + 1, TileSide) - 1));
    return tiles.intersected(QRect(QPoint(), grid));
}

// The pictures draw in the order planned, passing by those that are not
// repainted: each is looked for among the next few expected from the last
// one drawn (the pictures themselves are not written to, which would cost as
// much as looking them up). One not found draws whole.
int CoveredPictures::plannedIndex(const PictureCache *cache)
{
    while (next < last.size() && !last[next].expected)
        ++next;
    size_t looked = 0;
    for (size_t index = next; index < last.size() && looked < LookedAhead; ++index) {
        if (!last[index].expected)
            continue;
        if (last[index].cache == cache)
            return int(index);
        ++looked;
    }
    return -1;
}

bool CoveredPictures::hides(const QRect &pixels)
{
    if (!plannedPaint)
        return false;
    const QRect shown = pixels.intersected(viewport->rect());
    if (shown.isEmpty())
        return false;
    // The topmost cover of each tile: one already drawn has nothing left
    // to cover it later.
    while (next < last.size() && !last[next].expected)
        ++next;
    const QRect tiles = tilesReached(shown);
    const size_t from = hiddenUnder.size();
    for (int row = tiles.top(); row <= tiles.bottom(); ++row) {
        for (int column = tiles.left(); column <= tiles.right(); ++column) {
            const int cover = ownerOf(column, row);
            if (cover < int(next)) {
                hiddenUnder.resize(from);
                return false;
            }
            if (hiddenUnder.size() == from || hiddenUnder.back().cover != cover)
                hiddenUnder.push_back({cover, drawnCount});
        }
    }
    ++marksLeftOut;
    return true;
}

CoveredPictures::Parts CoveredPictures::partsToDraw(const PictureCache *cache, const QRect &drawn)
{
    const int index = plannedIndex(cache);
    if (index < 0 || last[size_t(index)].drawn != drawn || last[size_t(index)].whole)
        return Parts{};
    const Entry &entry = last[size_t(index)];
    return Parts{false, parts.data() + entry.partsFrom, parts.data() + entry.partsTo};
}

void CoveredPictures::drewKept(const QGraphicsItem *item, PictureCache *cache, const QRectF &bounds,
                               QPointF corner, const QRect &drawn, const QRect &opaque,
                               const QPainter *painter)
{
    Entry noted;
    noted.item = item;
    noted.cache = cache;
    noted.bounds = bounds;
    noted.corner = corner;
    noted.size = drawn.size();
    noted.opaque = opaque;
    noted.plain = plainly(painter);
    noteDrawn(noted, drawn);
}

void CoveredPictures::drewScaled(const QGraphicsItem *item, PictureCache *cache, const QRectF &bounds,
                                 const QRect &drawn, const QPainter *painter)
{
    Entry noted;
    noted.item = item;
    noted.cache = cache;
    noted.bounds = bounds;
    noted.size = drawn.size();
    noted.plain = plainly(painter);
    noted.scaled = true;
    noteDrawn(noted, drawn);
}

void CoveredPictures::noteDrawn(const Entry &noted, const QRect &drawn)
{
    drawing.push_back(noted);
    noted.cache->coverNoted = true;
    const int paintedAt = drawnCount++;
    const PictureCache *cache = noted.cache;
    const int index = plannedIndex(cache);
    if (index < 0)
        return;
    next = size_t(index) + 1;
    Entry *entry = &last[size_t(index)];
    const bool inPlace = entry->drawn == drawn;
    entry->paintedAt = paintedAt;
    entry->leftOut = inPlace && !entry->whole;
    entry->asPlanned = inPlace && noted.plain;
}

bool CoveredPictures::endPaint()
{
    if (underWay == this)
        underWay = nullptr;
    bool held = true;
    leftOutCount = 0;
    for (const Entry &entry : last) {
        if (!entry.leftOut)
            continue;
        ++leftOutCount;
        for (int k = entry.reliedFrom; k < entry.reliedTo && held; ++k) {
            const Entry &cover = last[size_t(relied[size_t(k)])];
            held = cover.asPlanned && cover.paintedAt > entry.paintedAt;
        }
        if (!held)
            break;
    }
    for (auto hidden = hiddenUnder.begin(); held && hidden != hiddenUnder.end(); ++hidden) {
        const Entry &cover = last[size_t(hidden->cover)];
        held = cover.asPlanned && cover.paintedAt >= hidden->drawnFrom;
    }
    if (!held)
        ++failedCount;
    if (plannedPaint && held) {
        backOff = 0;
    } else if (plannedPaint) {
        unplannedLeft = backOff;
        backOff = std::min(backOff * 2 + 1, MostPaintsUnplanned);
    }
    if (!partOnly || !noteAmongLast())
        carryOver();
    drawing.clear();
    return held;
}

// What this paint drew, in its order, with the pictures noted before that it
// did not draw (out of view, or outside the part painted) kept among them
// where they were: a zoom out plans those that come into view again too.
void CoveredPictures::carryOver()
{
    std::unordered_map<const PictureCache *, size_t> drawnAt;
    drawnAt.reserve(drawing.size());
    for (size_t k = 0; k < drawing.size(); ++k)
        drawnAt.emplace(drawing[k].cache, k);
    std::vector<Entry> noted;
    noted.reserve(last.size() + drawing.size());
    size_t taken = 0;
    for (const Entry &before : last) {
        const auto drawn = drawnAt.find(before.cache);
        if (drawn == drawnAt.end()) {
            noted.push_back(before.asNoted());
            noted.back().carried = true;
            continue;
        }
        while (taken <= drawn->second)
            noted.push_back(drawing[taken++]);
    }
    noted.insert(noted.end(), drawing.begin() + long(taken), drawing.end());
    last.swap(noted);
}

// The pictures a paint of part of the view drew take their places among those
// the last paint noted, in the same order; false when they do not follow it.
bool CoveredPictures::noteAmongLast()
{
    size_t at = 0;
    std::vector<size_t> places;
    places.reserve(drawing.size());
    for (const Entry &drawn : drawing) {
        while (at < last.size() && last[at].cache != drawn.cache)
            ++at;
        if (at == last.size())
            return false;
        places.push_back(at++);
    }
    for (size_t k = 0; k < drawing.size(); ++k)
        last[places[k]] = drawing[k];
    return true;
}
