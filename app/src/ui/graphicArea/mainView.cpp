#include "ui/graphicArea/mainView.h"

#include "graphics/graphicsFlexibleFrame.h"
#include "graphics/sizeGrip.h"
#include "graphics/vectorImageItem.h"
#include "ui/graphicArea/handleMarks.h"
#include "ui/graphicArea/mainScene.h"

#include <QGraphicsRectItem>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>

namespace {

constexpr double SmallestSide = 30.0;
constexpr double ZoomInFactor = 0.8;
constexpr double ZoomOutFactor = 1.2;
// One degree of wheel turn changes the visible size by 1/225.
constexpr double WheelDegreesPerUnit = 225.0;

// Whether any of the frame's handles, placed through toDevice, can reach
// into exposed (in device pixels).
bool placesReach(const GraphicsFlexibleFrame &frame, const QTransform &toDevice, const QRectF &exposed)
{
    const auto &places = frame.handlePlaces();
    if (places.isEmpty())
        return false;
    double left = places.first().at.x();
    double right = left;
    double top = places.first().at.y();
    double bottom = top;
    for (const GraphicsFlexibleFrame::HandlePlace &place : places) {
        left = std::min(left, place.at.x());
        right = std::max(right, place.at.x());
        top = std::min(top, place.at.y());
        bottom = std::max(bottom, place.at.y());
    }
    const QRectF handle = SizeGrip::bounds();
    const QRectF held = toDevice.mapRect(QRectF(QPointF(left, top), QPointF(right, bottom)));
    return held.adjusted(handle.left() - 1, handle.top() - 1, handle.right() + 1, handle.bottom() + 1)
        .intersects(exposed);
}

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
    auto *canvas = qobject_cast<MainScene *>(scene());
    if (!canvas)
        return;
    const QList<GraphicsFlexibleFrame *> selected = canvas->selectedFlexFrame();
    if (selected.size() >= MainScene::ManyFrames && onlyViewDrawingHandles()) {
        for (GraphicsFlexibleFrame *frame : selected)
            frame->liftHandles(true);
    }
    const QTransform toViewport = viewportTransform();
    const QRectF exposed = toViewport.mapRect(rect).adjusted(-1, -1, 1, 1);
    painter->save();
    painter->setWorldTransform(QTransform());
    {
        HandleMarks marks(painter);
        const QRectF handle = SizeGrip::bounds();
        for (GraphicsFlexibleFrame *frame : selected) {
            const QTransform *painted = frame->transformPaintedOn(painter->device());
            const QTransform toDevice = painted ? *painted : frame->sceneTransform() * toViewport;
            // A frame whose handles all lie outside the part repainted (a
            // scroll repaints a strip) is passed by, its places mapped once
            // as the rectangle holding them.
            if (!placesReach(*frame, toDevice, exposed))
                continue;
            for (const GraphicsFlexibleFrame::HandlePlace &place : frame->handlePlaces()) {
                const QRectF placed = handle.translated(toDevice.map(place.at));
                if (placed.intersects(exposed))
                    marks.add(placed, SizeGrip::outline(), SizeGrip::fill(place.code));
            }
        }
    }
    painter->restore();
    GraphicsFlexibleFrame::endPaintRound();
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
