#include "ui/graphicArea/mainView.h"

#include "ui/graphicArea/mainScene.h"

#include <QGraphicsRectItem>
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
