#pragma once

#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QRegion>
#include <QSize>
#include <QTransform>

#include <vector>

class PictureCache;
class QGraphicsItem;
class QGraphicsScene;
class QPainter;
class QWidget;

// What of the pictures a paint of one view need not draw: the pixels that
// opaque pictures drawn after them in the same paint cover whole.
//
// Photographs piled up on the canvas (a drop of many places them over one
// another) are drawn one over the other at every paint, each of them whole,
// although only the top ones show: a drag of a thousand overlapping items
// drew eighteen times the view's pixels. A paint of the whole view is
// planned from the last one: its pictures in the order it drew them, each
// where it was then, moved as one of them moved since (a drag of the whole
// selection or a scroll moves them all alike; the pictures themselves are
// not looked at again, which would cost as much as drawing them). Pictures
// noted by earlier paints that the last one did not reach keep their places
// among them. From the top down, the view's tiles that an opaque picture
// covers whole are noted as its, and a picture below draws only the part of
// it that reaches tiles nobody above covers. A zoom draws the pictures held
// at the last scale scaled: each is then planned where its item now puts
// it, drawn scaled or as it is held, those a zoom out brings back into view
// too.
//
// Whether the plan held is known once the paint is done: every cover relied
// upon must have been drawn after what it covers, where it was expected,
// opaque and unclipped. If one was not (the stacking changed, a picture was
// hidden, moved otherwise or rendered anew), the view paints again without a
// plan, so what it shows is always what a paint of every picture whole
// shows; plans that keep failing are left off for a while.
class CoveredPictures
{
public:
    CoveredPictures();
    ~CoveredPictures();
    CoveredPictures(const CoveredPictures &) = delete;
    CoveredPictures &operator=(const CoveredPictures &) = delete;

    // A paint of viewport begins; toViewport is its scene-to-viewport
    // transform, exposed the part repainted. Without planned, every picture
    // is drawn whole and only their order is noted.
    void beginPaint(QWidget *viewport, const QGraphicsScene *scene, const QTransform &toViewport,
                    const QRegion &exposed, bool planned);
    // The paint is done: false when a cover relied upon was not drawn as
    // planned, and the viewport must be painted again without a plan.
    bool endPaint();

    // Pictures the last paint drew in part or not at all, the other marks
    // it left out (hides), and the plans so far that did not hold.
    int leftOutLastPaint() const { return leftOutCount; }
    int marksLeftOutLastPaint() const { return marksLeftOut; }
    int plansFailed() const { return failedCount; }

    // The one planning the paint of widget under way, or null.
    static CoveredPictures *painting(const QWidget *widget);
    // A picture is gone: no plan names it again.
    static void forget(const PictureCache *cache);

    // Whether opaque pictures still to be drawn in this paint are planned to
    // cover pixels (in viewport pixels) whole: a mark drawn there now, such
    // as a selected frame's outline, would only be drawn over. Relied upon
    // as a picture left out relies on its covers.
    bool hides(const QRect &pixels);

    // The parts of its kept pixels that a picture about to draw them at
    // drawn (in viewport pixels) is to draw; none when it draws nothing.
    struct Parts
    {
        bool whole = true;
        const QRect *begin = nullptr;
        const QRect *end = nullptr;
    };
    Parts partsToDraw(const PictureCache *cache, const QRect &drawn);
    // It drew them: bounds the picture's, corner where drawn's corner fell
    // before it was rounded, opaque the part of the pixels that is opaque
    // (in their own coordinates), painter as it was for the draw.
    void drewKept(const QGraphicsItem *item, PictureCache *cache, const QRectF &bounds, QPointF corner,
                  const QRect &drawn, const QRect &opaque, const QPainter *painter);
    // It drew them scaled, within drawn.
    void drewScaled(const QGraphicsItem *item, PictureCache *cache, const QRectF &bounds, const QRect &drawn,
                    const QPainter *painter);

private:
    struct Entry
    {
        Entry() = default;
        // As drawn, nothing planned for it yet.
        Entry(const QGraphicsItem *item, PictureCache *cache, QRectF bounds, QPointF corner, QSize size,
              QRect opaque, bool plain, bool scaled)
            : item(item), cache(cache), bounds(bounds), corner(corner), size(size), opaque(opaque),
              plain(plain), scaled(scaled)
        {
        }
        // The same, its plan and paint forgotten.
        Entry asNoted() const
        {
            Entry noted(item, cache, bounds, corner, size, opaque, plain, scaled);
            noted.carried = carried;
            return noted;
        }

        // As the picture was last drawn.
        const QGraphicsItem *item = nullptr;
        PictureCache *cache = nullptr;
        QRectF bounds;
        QPointF corner;
        QSize size;
        QRect opaque;
        bool plain = false; // opaque and unclipped, so that it may cover others
        bool scaled = false;
        // Not drawn by the last paint, which did not reach it: noted by an
        // earlier one, where its item may have been moved since.
        bool carried = false;
        // The plan: where the pixels are expected and what of them to draw
        // (in parts), and the covers relied upon for what is left out (in
        // relied).
        bool expected = false;
        QRect drawn;
        bool whole = true;
        int partsFrom = 0;
        int partsTo = 0;
        int reliedFrom = 0;
        int reliedTo = 0;
        // The paint: when the pixels were drawn (-1: not), whether what was
        // left out of them relied on the plan, and whether they were drawn
        // where planned and plain.
        int paintedAt = -1;
        bool leftOut = false;
        bool asPlanned = false;
    };

    bool plan(const QGraphicsScene *scene, const QTransform &toViewport, const QRegion &exposed);
    // Where a picture is expected and what of the view it covers whole:
    // moved by the same way as the topmost one, or placed by its item.
    bool movedPlace(const Entry &entry, QPointF moved, QRect *drawn, QRect *covers) const;
    bool placeNow(const Entry &entry, const QGraphicsScene *scene, const QTransform &toViewport,
                  QRect *drawn, QRect *covers, bool *scaled) const;
    // Parts that save fewer than pixelsPerDraw pixels each are drawn as one.
    void planOne(Entry &entry, int index, const QRect &drawn, const QRect &covers, const QRegion &exposed,
                 qint64 pixelsPerDraw);
    void noteDrawn(const Entry &noted, const QRect &drawn);
    bool noteAmongLast();
    void carryOver();
    void keepParts(Entry &entry, size_t partsFrom, qint64 pixelsPerDraw);
    // The tiles (as columns and rows) that pixels reach, or that they
    // cover whole, within the viewport.
    QRect tilesReached(const QRect &pixels) const;
    QRect tilesCovered(const QRect &pixels) const;
    int &ownerOf(int column, int row);
    int plannedIndex(const PictureCache *cache);

    QWidget *viewport = nullptr;
    // What the last paint drew, in its order, and what this one draws.
    std::vector<Entry> last;
    std::vector<Entry> drawing;
    std::vector<int> relied;
    // Covers a mark left out relies on, each to be drawn at or after the
    // paint's count of pictures drawn when the mark was left out.
    struct HiddenUnder
    {
        int cover = -1;
        int drawnFrom = 0;
    };
    std::vector<HiddenUnder> hiddenUnder;
    std::vector<QRect> parts;
    // For each tile of the viewport, the index of the topmost picture
    // covering it whole (-1: none).
    QSize grid;
    std::vector<int> owner;
    bool plannedPaint = false;
    bool partOnly = false;
    size_t next = 0;
    int drawnCount = 0;
    // Paints left without a plan after plans that did not hold, and how
    // many the next such plan leaves.
    int unplannedLeft = 0;
    int backOff = 0;
    int leftOutCount = 0;
    int marksLeftOut = 0;
    int failedCount = 0;
};
