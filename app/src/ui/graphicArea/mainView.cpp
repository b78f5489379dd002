#include "ui/graphicArea/mainView.h"

#include "graphics/graphicsFlexibleFrame.h"
#include "graphics/sizeGrip.h"
#include "graphics/vectorImageItem.h"
#include "ui/graphicArea/handleMarks.h"
#include "ui/graphicArea/mainScene.h"

#include <QGraphicsRectItem>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QWheelEvent>

#include <algorithm>

namespace {

constexpr double SmallestSide = 30.0;
constexpr double ZoomInFactor = 0.8;
constexpr double ZoomOutFactor = 1.2;
// One degree of wheel turn changes the visible size by 1/225.
constexpr double WheelDegreesPerUnit = 225.0;

} // namespace

MainView::MainView(QWidget *parent)
    : QGraphicsView(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setDragMode(QGraphicsView::RubberBandDrag);
    setViewportUpdateMode(QGraphicsView::SmartViewportUpdate);
    setBackgroundBrush(QBrush(Qt::lightGray, Qt::SolidPattern));
    viewport()->setProperty(SizeGrip::DrawnOnTopProperty, true);
    viewport()->setProperty(VectorImageItem::SharpensLaterProperty, true);
}

void MainView::setSceneAndRange(MainScene *scene)
{
    if (!scene)
        return;
    setScene(scene);
    viewRect = scene->workArea->rect();
    rangeRect = viewRect;
    setSceneRect(rangeRect);
}

void MainView::showSize(double width, double height)
{
    viewRect = QRectF(0, 0, width, height);
    fitInView(viewRect, Qt::KeepAspectRatio);
}

void MainView::zoomIn()
{
    const double w = viewRect.width() * ZoomInFactor;
    const double h = viewRect.height() * ZoomInFactor;
    showSize(w < SmallestSide ? viewRect.width() : w, h < SmallestSide ? viewRect.height() : h);
}

void MainView::zoomOut()
{
    const double w = viewRect.width() * ZoomOutFactor;
    const double h = viewRect.height() * ZoomOutFactor;
    showSize(w > rangeRect.width() ? viewRect.width() : w,
             h > rangeRect.height() ? viewRect.height() : h);
}

void MainView::actualSize()
{
    fitInView(rangeRect, Qt::KeepAspectRatio);
    viewRect = QRectF(0, 0, rangeRect.width(), rangeRect.height());
}

void MainView::fitInViewRect()
{
    fitInView(viewRect, Qt::KeepAspectRatio);
}

// Only a new size of the view itself refits. The viewport also changes size
// when a scroll bar comes or goes, and a refit then can take the bar away or
// bring it back again: near the full work area, one wheel notch set the bars
// flipping without end, the GUI thread never free.
void MainView::resizeEvent(QResizeEvent *event)
{
    QGraphicsView::resizeEvent(event);
    if (size() == fittedViewSize)
        return;
    fittedViewSize = size();
    fitInViewRect();
}

// Pictures under opaque ones are drawn only as far as they show (see
// CoveredPictures); a paint whose plan did not hold is painted again whole.
void MainView::paintEvent(QPaintEvent *event)
{
    if (dragLayers.part() != DragLayers::Part::Everything) {
        QGraphicsView::paintEvent(event);
        return;
    }
    if (dragLayers.paint(this))
        return;
    coveredPictures.beginPaint(viewport(), scene(), viewportTransform(), event->region(), true);
    QGraphicsView::paintEvent(event);
    if (coveredPictures.endPaint())
        return;
    coveredPictures.beginPaint(viewport(), scene(), viewportTransform(), event->region(), false);
    QGraphicsView::paintEvent(event);
    coveredPictures.endPaint();
}

// A selected frame's handles lie above the other frames, as they do for the
// press (the scene gives it to them there): a neighbour stacked above the frame
// would otherwise cover them. They are drawn once more over everything, at
// their places in view pixels, in the order the scene has them; the handles'
// own paint in the stacking order is left out in this view (SizeGrip::paint),
// since it would only be drawn over. A handle keeps its size in view pixels:
// only its place follows the frame's transform, and one outside the part
// repainted adds nothing. With many frames selected, their handle items are
// lifted out of Qt's walk, as long as no other view shown draws them.
void MainView::drawForeground(QPainter *painter, const QRectF &rect)
{
    QGraphicsView::drawForeground(painter, rect);
    // A drag's layers hold no handles: they are drawn over them.
    if (dragLayers.part() == DragLayers::Part::Everything)
        drawHandles(painter, viewportTransform().mapRect(rect).adjusted(-1, -1, 1, 1));
    GraphicsFlexibleFrame::endPaintRound();
}

// The handles of the selected frames that reach into exposed (in viewport
// pixels).
void MainView::drawHandles(QPainter *painter, const QRectF &exposed)
{
    auto *canvas = qobject_cast<MainScene *>(scene());
    if (!canvas)
        return;
    const QList<GraphicsFlexibleFrame *> selected = canvas->selectedFlexFrame();
    if (selected.size() >= MainScene::ManyFrames && onlyViewDrawingHandles()) {
        for (GraphicsFlexibleFrame *frame : selected)
            frame->liftHandles(true);
    }
    const QTransform toViewport = viewportTransform();
    painter->save();
    painter->setWorldTransform(QTransform());
    {
        HandleMarks marks(painter);
        const QRectF handle = SizeGrip::bounds();
        // Only the rotating handle is filled.
        const HandleMarks::Look turning(SizeGrip::outline(), SizeGrip::fill(SizeGrip::Rotate));
        const HandleMarks::Look sizing(SizeGrip::outline(), SizeGrip::fill(SizeGrip::Top));
        for (GraphicsFlexibleFrame *frame : selected) {
            const QTransform *painted = frame->transformPaintedOn(painter->device());
            const QTransform toDevice = painted ? *painted : frame->sceneTransform() * toViewport;
            // A frame whose handles all lie outside the part repainted (a
            // scroll repaints a strip) is passed by, its places mapped once
            // as the rectangle holding them.
            if (!frame->handlesReach(toDevice).intersects(exposed))
                continue;
            for (const GraphicsFlexibleFrame::HandlePlace &place : frame->handlePlaces()) {
                const QRectF placed = handle.translated(toDevice.map(place.at));
                if (placed.intersects(exposed))
                    marks.add(placed, place.code == SizeGrip::Rotate ? turning : sizing);
            }
        }
    }
    painter->restore();
}

// The view's ground is the still layer's alone.
void MainView::drawBackground(QPainter *painter, const QRectF &rect)
{
    if (dragLayers.part() != DragLayers::Part::Moving)
        QGraphicsView::drawBackground(painter, rect);
}

// Reached only while a drag's layers are painted, the one time the view
// paints indirectly: each layer draws the items of its own part.
void MainView::drawItems(QPainter *painter, int numItems, QGraphicsItem *items[],
                         const QStyleOptionGraphicsItem options[])
{
    QVector<QGraphicsItem *> kept;
    QVector<QStyleOptionGraphicsItem> keptOptions;
    kept.reserve(numItems);
    keptOptions.reserve(numItems);
    for (int i = 0; i < numItems; ++i) {
        if (dragLayers.keeps(items[i]->topLevelItem())) {
            kept.append(items[i]);
            keptOptions.append(options[i]);
        }
    }
    QGraphicsView::drawItems(painter, kept.size(), kept.data(), keptOptions.data());
}

void MainView::mousePressEvent(QMouseEvent *event)
{
    dragLayers.end(this);
    QGraphicsView::mousePressEvent(event);
}

// Once a move has taken many selected frames along, the rest of the drag is
// painted from layers (DragLayers).
void MainView::mouseMoveEvent(QMouseEvent *event)
{
    QGraphicsView::mouseMoveEvent(event);
    auto *canvas = qobject_cast<MainScene *>(scene());
    if (!canvas || dragLayers.isHeld() || dragLayers.isRefused() || !(event->buttons() & Qt::LeftButton)
        || !SelectionDrag::takes(canvas->mouseGrabberItem()))
        return;
    const QList<GraphicsFlexibleFrame *> selected = canvas->selectedFlexFrame();
    if (selected.size() >= MainScene::ManyFrames) {
        dragLayers.begin(this, selected,
                         [this](QPainter *painter, const QRectF &exposed) { drawHandles(painter, exposed); });
    }
}

void MainView::mouseReleaseEvent(QMouseEvent *event)
{
    dragLayers.end(this);
    QGraphicsView::mouseReleaseEvent(event);
}

// Another view shown that leaves the handles to Qt (the position-confirm
// view) would not show lifted handles.
bool MainView::onlyViewDrawingHandles() const
{
    for (QGraphicsView *other : scene()->views()) {
        if (other != this && other->isVisible()
            && !other->viewport()->property(SizeGrip::DrawnOnTopProperty).toBool())
            return false;
    }
    return true;
}

void MainView::wheelEvent(QWheelEvent *event)
{
    const int degrees = event->angleDelta().y() / 8;
    const double factor = 1.0 - degrees / WheelDegreesPerUnit;
    const double w = viewRect.width() * factor;
    const double h = viewRect.height() * factor;
    const bool fits = w >= SmallestSide && w <= rangeRect.width() && h >= SmallestSide
                      && h <= rangeRect.height();
    if (fits)
        showSize(w, h);
    else
        showSize(viewRect.width(), viewRect.height());
    event->accept();
}
