#pragma once

#include <QImage>
#include <QList>
#include <QPointF>
#include <QSize>
#include <QTransform>
#include <QVector>

#include <functional>

class GraphicsFlexibleFrame;
class QGraphicsItem;
class QGraphicsView;
class QPainter;

// A drag of many selected frames changes nothing on the canvas but where they
// stand, and moves them all by the same way. The editing view then paints
// what stays and what moves once, as two pictures of its viewport, and each
// move puts the moving one at the drag's offset over the other instead of
// drawing a thousand items anew. The handles are drawn over both at every
// paint, from the frames' places then, as a paint of every item draws them.
//
// The layers show the canvas only while the moving frames are stacked above
// everything else in view and lay wholly inside the viewport when they were
// painted; the view keeps its transform and size; nothing on the canvas
// changes but the frames' places (CanvasRevision); and the way is a whole
// number of pixels. Once a paint finds one of these broken, the view paints
// itself whole again until the drag ends.
class DragLayers
{
public:
    // Which part of the canvas a paint of the view under way draws.
    enum class Part { Everything, Still, Moving };

    // Draws the handles of the selected frames that reach into exposed (in
    // viewport pixels).
    using HandlesPaint = std::function<void(QPainter *painter, const QRectF &exposed)>;

    // Paints both layers of view, whose frames (the selected ones) a drag
    // moves. False when the drag cannot be shown from layers; no layers are
    // tried again until end().
    bool begin(QGraphicsView *view, const QList<GraphicsFlexibleFrame *> &frames,
               const HandlesPaint &paintHandles);
    bool isHeld() const { return held; }
    bool isRefused() const { return refused; }

    Part part() const { return painting; }
    // While a layer is painted, whether an item under the top-level item
    // belongs to it; asked in the stacking order of the items drawn.
    bool keeps(const QGraphicsItem *topLevel);

    // Paints the view's viewport from the layers. False when they no longer
    // show the canvas: they are dropped, and the view is to paint itself.
    bool paint(QGraphicsView *view);

    // The drag ended (a press or a release): the layers go, and a view they
    // painted is painted whole.
    void end(QGraphicsView *view);

    // The paints made from layers so far.
    int layeredPaints() const { return layeredCount; }

private:
    struct Moved
    {
        QGraphicsItem *frame;
        QPointF start;
    };

    bool fitsInView(const QGraphicsView *view, const QList<GraphicsFlexibleFrame *> &frames);
    void paintLayers(QGraphicsView *view);
    bool offsetNow(const QGraphicsView *view, QPoint *offset) const;
    void drop(QGraphicsView *view);

    HandlesPaint paintHandles;
    QImage still;
    // The moving frames from movingOrigin on, in viewport pixels.
    QImage moving;
    QPoint movingOrigin;
    QVector<Moved> moved;
    QTransform paintedTransform;
    QSize paintedSize;
    quint64 paintedRevision = 0;
    Part painting = Part::Everything;
    bool movingSeen = false;
    bool stackingHolds = true;
    bool held = false;
    bool refused = false;
    bool served = false;
    int layeredCount = 0;
};
