#pragma once

#include "graphics/smoothScaler.h"

#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QTransform>

#include <functional>
#include <future>
#include <list>
#include <memory>
#include <vector>

class CoveredPictures;
class QGraphicsItem;

// An item's picture kept as pixels at the resolution and turn it is shown
// at. A repaint, a drag or a scroll moves the picture by whole pixels, so it
// is drawn from the pixels; a new scale or angle renders it again, so it
// stays as sharp as drawing it from its vectors.
//
// Qt's own device cache is not used for this: it keeps its pixmaps in the
// application-wide pixmap cache, whose ten megabytes a canvas of a hundred
// pictures outgrows, so every paint evicted the pixmaps the next items
// needed; it also renders turned items again at every paint and a moving
// item whenever its rounded size changes by a pixel. These caches share a
// budget of their own and give up the least recently drawn pictures first.
class PictureCache
{
public:
    using Render = std::function<void(QPainter *)>;

    // How a picture may be brought to a new scale without the paint waiting
    // for it: threadRender as for prepare; landed runs on the GUI thread once
    // the picture holds the new pixels, for the owner to repaint it whole.
    struct Sharpening
    {
        Render threadRender;
        std::function<void()> landed;
    };

    PictureCache();
    ~PictureCache();
    PictureCache(const PictureCache &) = delete;
    PictureCache &operator=(const PictureCache &) = delete;

    // Draws the picture whose item-coordinate bounds are given through the
    // painter's current transform; render draws it in item coordinates.
    void draw(QPainter *painter, const QRectF &bounds, const Render &render);
    // As draw, but when only the scale changed since the pixels were made (a
    // zoom of the view), they are drawn scaled by the painter at once and the
    // new scale is rendered on the global thread pool once the paint is
    // done; renders that are done are handed over together (landed). A
    // render for a scale left again before it landed is dropped, and does
    // not start if it has not yet. With cover, pixels drawn scaled are drawn
    // as far as the paint's plan asks and their draw is told.
    void draw(QPainter *painter, const QRectF &bounds, const Render &render,
              const Sharpening &sharpening, CoveredPictures *cover = nullptr,
              const QGraphicsItem *item = nullptr);
    // What the draw with a sharpening does when the pixels held serve this
    // painter as they are: true when it drew them. Otherwise nothing is
    // drawn, and the paint goes on to that draw. With cover, item's pixels
    // are drawn as far as the paint's plan asks and their draw is told.
    bool drawHeld(QPainter *painter, const QRectF &bounds, CoveredPictures *cover = nullptr,
                  const QGraphicsItem *item = nullptr);
    // Where drawHeld would place the corner of the pixels held through
    // transform, before it is rounded to a whole device pixel; false when
    // it would not draw them.
    bool keptCornerFor(const QTransform &transform, const QRectF &bounds, qreal pixelRatio,
                       QPointF *corner) const;
    // Starts rendering the picture for the transform its next draw is
    // expected to have, in horizontal bands on the global thread pool, so
    // that the first paint of a new item waits only for what is left of it
    // instead of rendering it from the start. Each band calls threadRender
    // once on its thread, with a painter of its own; it must draw the whole
    // picture in item coordinates and touch nothing that another thread
    // uses; hints are those of the painter that will draw. A draw with
    // another scale, turn, bounds or pixel ratio drops the prepared pixels
    // and renders as usual.
    void prepare(const QTransform &transform, const QRectF &bounds, qreal pixelRatio,
                 QPainter::RenderHints hints, const Render &threadRender);
    // The picture changed: the next draw renders it again.
    void clear();

    // Renders for a new scale not yet handed to their pictures, over all
    // pictures; their repaints are asked for when they are.
    static int sharpeningsUnderWay();
    // The bytes all pictures' pixels may take together; returns the budget
    // it replaces.
    static qint64 setBudget(qint64 bytes);

private:
    struct Prepared;

    void drawPicture(QPainter *painter, const QRectF &bounds, const Render &render,
                     const Sharpening *sharpening, CoveredPictures *cover, const QGraphicsItem *item);
    bool startBands(const QTransform &transform, const QRectF &bounds, qreal ratio,
                    QPainter::RenderHints hints, const Render &threadRender,
                    const std::function<void()> &landed);
    static void startAfterPaint(std::function<void()> task);
    static void startTogether(std::vector<std::function<void()>> tasks);
    static void landEverySoOften();
    static void landDone();
    bool adoptPrepared(const QTransform &transform, const QRectF &bounds, qreal ratio);
    bool takeBands(Prepared &ahead);
    void account();
    void makeRoom();
    bool serves(const QTransform &transform, const QRectF &bounds, qreal pixelRatio) const;
    bool scales(const QTransform &transform, const QRectF &bounds, qreal pixelRatio) const;
    void drawKept(QPainter *painter, const QTransform &transform, CoveredPictures *cover = nullptr,
                  const QGraphicsItem *item = nullptr);
    QPointF unroundedCorner(const QTransform &transform) const;
    QRect opaquePixels() const;
    void drawScaled(QPainter *painter, const QTransform &transform, const QRectF &bounds,
                    CoveredPictures *cover, const QGraphicsItem *item);
    // Drawn scaled through transform: where the pixels go, the device
    // pixels the draw may touch, and those it covers whole when the pixels'
    // opaque part is.
    QTransform scaledToDevice(const QTransform &transform, const QRectF &bounds) const;
    static QRect scaledMargin(const QTransform &transform, const QRectF &bounds);
    QRect scaledOpaque(const QTransform &transform, const QRectF &bounds) const;
    bool fill(QPainter *painter, const QTransform &transform, const QRectF &bounds, qreal ratio,
              const Render &render);
    void release();
    void markUsed();

    QImage pixels;
    QTransform shape;      // the transform rendered, its translation removed
    QRectF renderedBounds;
    qreal pixelRatio = 1.0;
    QPointF phase;         // where bounds' top-left fell, from the pixels' corner
    qint64 bytes = 0;
    std::list<PictureCache *>::iterator place;
    bool listed = false;
    std::shared_ptr<Prepared> prepared;
    // The opaque part of pixels, once asked for.
    mutable QRect opaque;
    mutable bool opaqueKnown = false;
    SmoothScaler::RowInk rowInk;
    // Whether a paint's plan of covered pictures lists the picture.
    friend class CoveredPictures;
    bool coverNoted = false;
};
