#pragma once

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QTransform>

#include <functional>
#include <list>

class QPainter;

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

    PictureCache();
    ~PictureCache();
    PictureCache(const PictureCache &) = delete;
    PictureCache &operator=(const PictureCache &) = delete;

    // Draws the picture whose item-coordinate bounds are given through the
    // painter's current transform; render draws it in item coordinates.
    void draw(QPainter *painter, const QRectF &bounds, const Render &render);
    // The picture changed: the next draw renders it again.
    void clear();

private:
    bool serves(const QTransform &transform, const QRectF &bounds, qreal pixelRatio) const;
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
};
