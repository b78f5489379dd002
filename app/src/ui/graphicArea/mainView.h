#pragma once

#include "graphics/coveredPictures.h"
#include "ui/graphicArea/dragLayers.h"

#include <QGraphicsView>
#include <QRectF>
#include <QSize>

class MainScene;

// The editing view. It always shows one rectangle of the work area that starts
// at the work area's origin, fitted into the view keeping its aspect ratio;
// zooming changes only that rectangle's size.
class MainView : public QGraphicsView
{
    Q_OBJECT

public:
    explicit MainView(QWidget *parent = nullptr);

    void setSceneAndRange(MainScene *scene);
    const CoveredPictures &coveredPicturesPlan() const { return coveredPictures; }
    const DragLayers &dragLayersShown() const { return dragLayers; }

    QRectF viewRect;
    QRectF rangeRect;

public slots:
    void zoomIn();
    void zoomOut();
    void actualSize();
    void fitInViewRect();

protected:
    void wheelEvent(QWheelEvent *event) override;
    // A resized view still shows what it showed, at the scale that now fits.
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void drawBackground(QPainter *painter, const QRectF &rect) override;
    void drawItems(QPainter *painter, int numItems, QGraphicsItem *items[],
                   const QStyleOptionGraphicsItem options[]) override;
    void drawForeground(QPainter *painter, const QRectF &rect) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void showSize(double width, double height);
    bool onlyViewDrawingHandles() const;
    void drawHandles(QPainter *painter, const QRectF &exposed);

    QSize fittedViewSize;
    CoveredPictures coveredPictures;
    DragLayers dragLayers;
};
