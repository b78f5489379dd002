#pragma once

#include <QGraphicsView>
#include <QPointF>
#include <QPointer>
#include <QRectF>

class QGraphicsEllipseItem;
class QGraphicsScene;

// The position-confirm view: the whole work area with a head marker. A click
// becomes an absolute move target, clamped into the work area; it never
// selects or drags items.
class MaintenanceView : public QGraphicsView
{
    Q_OBJECT

public:
    explicit MaintenanceView(QGraphicsScene *scene, QWidget *parent = nullptr);

    void setSceneAndRange(QGraphicsScene *scene);
    void fitInViewRect();
    QPointF laserPos() const;

    // The current marker, or null once its scene is gone.
    QGraphicsEllipseItem *headMarker() const;

    QRectF rangeRect;
    QGraphicsEllipseItem *marker = nullptr;

signals:
    void sendPos(QPointF pos);

public slots:
    bool movelaser(QPointF diff);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QPointF clamped(QPointF point) const;

    // The marker belongs to the scene and dies with it.
    QPointer<QGraphicsScene> markerScene;
};
