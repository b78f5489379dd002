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
    double positionX() const;
    double positionY() const;
    double shapeWidth() const;
    double shapeHeight() const;
    double rotation() const;

    Ui_ItemShapeWidget *ui = nullptr;
    GraphicsFlexibleFrame *current = nullptr;

    // What the boxes showed when they were last filled from the frame. A box
    // still showing it was not changed by the user, and an edit of another
    // box leaves the frame's exact value behind it (the boxes round).
    struct Shown
    {
        double x = 0.0;
        double y = 0.0;
        double width = 0.0;
        double height = 0.0;
        int rotation = 0;
    };
    Shown shown;
};
