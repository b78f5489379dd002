/*
 * Shows the scene's whole rectangle with one marker on it, and turns a press into a clamped point
 * that the marker moves to and that is emitted. Setting a scene replaces the marker; steps then
 * move it from where it stands. Presses, moves and releases end here and are not handed on to the
 * scene.
 */
#include "ui/graphicArea/maintenanceView.h"

#include <QGraphicsEllipseItem>
#include <QGraphicsScene>
#include <QMouseEvent>
#include <QPen>

#include <algorithm>

namespace {

constexpr double MarkerSize = 4.0;
constexpr double MarkerZ = 10.0;

} // namespace

MaintenanceView::MaintenanceView(QGraphicsScene *scene, QWidget *parent)
    : QGraphicsView(parent)
{
    setSceneAndRange(scene);
}

void MaintenanceView::setSceneAndRange(QGraphicsScene *scene)
{
    setScene(scene);
    rangeRect = scene ? scene->sceneRect() : QRectF();
    setSceneRect(rangeRect);
    setBackgroundBrush(QBrush(Qt::lightGray, Qt::SolidPattern));

    // Only the newest marker is ever shown; the one before it goes.
    if (QGraphicsEllipseItem *previous = headMarker())
        delete previous;
    // The old marker is looked up through the old markerScene, so both fields change only after
    // the delete. If that scene is gone, the marker went with it and is not deleted again.
    marker = nullptr;
    markerScene = scene;
    if (!scene)
        return;
    marker = new QGraphicsEllipseItem(0, 0, MarkerSize, MarkerSize);
    marker->setPen(QPen(Qt::blue));
    marker->setBrush(QBrush(Qt::blue, Qt::SolidPattern));
    marker->setZValue(MarkerZ);
    marker->hide();
    scene->addItem(marker);
}

QGraphicsEllipseItem *MaintenanceView::headMarker() const
{
    return markerScene ? marker : nullptr;
}

void MaintenanceView::fitInViewRect()
{
    fitInView(rangeRect, Qt::KeepAspectRatio);
}

void MaintenanceView::resizeEvent(QResizeEvent *event)
{
    QGraphicsView::resizeEvent(event);
    fitInViewRect();
}

QPointF MaintenanceView::laserPos() const
{
    const QGraphicsEllipseItem *current = headMarker();
    return current ? current->mapToScene(current->rect().center()) : QPointF();
}

QPointF MaintenanceView::clamped(QPointF point) const
{
    if (rangeRect.contains(point))
        return point;
    // The clamp counts from 0, so the range is taken to start at the origin: with a width of 200,
    // x = 215 becomes 200.
    return QPointF(std::clamp(point.x(), 0.0, rangeRect.width()),
                   std::clamp(point.y(), 0.0, rangeRect.height()));
}

bool MaintenanceView::movelaser(QPointF diff)
{
    QGraphicsEllipseItem *current = headMarker();
    if (!current || !current->isVisible())
        return false;
    const QPointF centre = laserPos();
    const QPointF target = clamped(centre + diff);
    // Only the clamped part of a step is taken: at x = 195 of 200, a step of 10 moves the marker
    // by 5 and still returns true.
    current->moveBy(target.x() - centre.x(), target.y() - centre.y());
    return true;
}

void MaintenanceView::mousePressEvent(QMouseEvent *event)
{
    const QPointF point = clamped(mapToScene(event->pos()));
    if (QGraphicsEllipseItem *current = headMarker()) {
        if (!current->isVisible())
            current->show();
        // The position is the marker's top-left corner: a press at (100, 50) puts it at (98, 48),
        // and laserPos() answers (100, 50).
        current->setPos(point - QPointF(MarkerSize / 2, MarkerSize / 2));
    }
    emit sendPos(point);
}

void MaintenanceView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Handed to the scene, a double-click would press the item under it, and
    // with no release following here that item would stay grabbed for the
    // editing view.
    mousePressEvent(event);
}

void MaintenanceView::mouseReleaseEvent(QMouseEvent *)
{
}

void MaintenanceView::mouseMoveEvent(QMouseEvent *)
{
}
