#include "ui/graphicArea/mainView.h"

#include "graphics/graphicsFlexibleFrame.h"
#include "graphics/sizeGrip.h"
#include "ui/graphicArea/mainScene.h"

#include <QGraphicsRectItem>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QWheelEvent>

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

void MainView::resizeEvent(QResizeEvent *event)
{
    QGraphicsView::resizeEvent(event);
    fitInViewRect();
}

// A selected frame's handles lie above the other frames, as they do for the
// press (the scene gives it to them there): a neighbour stacked above the frame
// would otherwise cover them. They are drawn once more over everything, each
// by its own paint at its own place in view pixels.
void MainView::drawForeground(QPainter *painter, const QRectF &rect)
{
    QGraphicsView::drawForeground(painter, rect);
    auto *canvas = qobject_cast<MainScene *>(scene());
    if (!canvas)
        return;
    const QTransform toViewport = viewportTransform();
    QStyleOptionGraphicsItem option;
    for (GraphicsFlexibleFrame *frame : canvas->selectedFlexFrame()) {
        for (QGraphicsItem *child : frame->childItems()) {
            if (child->type() != SizeGrip::Type || !child->isVisible())
                continue;
            auto *grip = static_cast<SizeGrip *>(child);
            option.rect = grip->boundingRect().toAlignedRect();
            option.exposedRect = grip->boundingRect();
            painter->save();
            painter->setWorldTransform(grip->deviceTransform(toViewport));
            grip->paint(painter, &option, viewport());
            painter->restore();
        }
    }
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
