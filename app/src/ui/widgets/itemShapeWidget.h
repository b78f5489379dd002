#pragma once

#include <QWidget>

class GraphicsFlexibleFrame;
class QGraphicsItem;
class Ui_ItemShapeWidget;

// The editor bar: shows the position, size and rotation of the item frame
// selected on the canvas and writes edits into that frame, announcing each edit
// with shapeChanged(true) so that it becomes one undo record.
class ItemShapeWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ItemShapeWidget(QWidget *parent = nullptr);
    ~ItemShapeWidget() override;

    void connectOn();
    void connectOff();

signals:
    void shapeChanged(bool isHead);

public slots:
    void selectChange(QGraphicsItem *newItem);
    void updateEdit();
    void updateShape();
    void updateShapeWidth();
    void updateShapeHeight();
    void actualSize();

private:
    void fillFromCurrent();
    void fitRangesToWorkArea();
    void resizeCurrent(double width, double height);
    void recordPreviousGeometry();

    Ui_ItemShapeWidget *ui = nullptr;
    GraphicsFlexibleFrame *current = nullptr;
};
