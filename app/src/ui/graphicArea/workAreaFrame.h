#pragma once

#include <QGraphicsRectItem>
#include <QLineF>
#include <QVector>

class QPen;
class QTransform;

// The work area's white ground and dotted outline.
//
// Qt's raster engine draws a patterned pen thinner than a device pixel one
// pixel at a time, and where a line reaches beyond the device it cuts the
// line there and starts the pattern anew from the cut. Zoomed in, the outline
// reaches beyond the view, so its dots fell where the edges of the device
// painted on happened to lie: a scroll moved the dots with the pixels, a
// repaint put them back, and the moved part of the line stayed one or two
// pixels off. Such an outline is drawn here dot by dot instead, each dot a
// short solid line at its place counted from the outline's start, so the
// dots keep their places on the work area whatever part of it is painted.
class WorkAreaFrame : public QGraphicsRectItem
{
public:
    WorkAreaFrame();

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option,
               QWidget *widget = nullptr) override;

private:
    QVector<QLineF> dots(const QPen &outline, const QTransform &toDevice, const QRectF &painted) const;
};
