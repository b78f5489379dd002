#pragma once

#include <QGraphicsRectItem>

class GraphicsFlexibleFrame;

// One of a frame's handles: eight resize it, the one with code 0 rotates it.
// Codes are edge bits: 1 top, 2 right, 4 bottom, 8 left.
class SizeGrip : public QGraphicsRectItem
{
public:
    enum { Type = QGraphicsItem::UserType + 11 };
    enum Code {
        Rotate = 0,
        Top = 1,
        Right = 2,
        TopRight = 3,
        Bottom = 4,
        BottomRight = 6,
        Left = 8,
        TopLeft = 9,
        BottomLeft = 12,
    };

    // Hung from holder, an item under frame that shows or hides its handles.
    SizeGrip(int code, GraphicsFlexibleFrame *frame, QGraphicsItem *holder);

    // How a handle looks, whichever draws it: its rectangle in view pixels
    // about its place, its outline and its fill (only the rotate handle has
    // one).
    static QRectF bounds() { return QRectF(-5, -5, 10, 10); }
    static const QPen &outline();
    static const QBrush &fill(int code);
    ~SizeGrip() override;

    int type() const override { return Type; }

    // A view that draws the handles of selected frames over everything itself
    // marks its viewport with this property; there the handle's paint in the
    // stacking order would only be drawn over, so it draws nothing.
    static constexpr const char *DrawnOnTopProperty = "handlesDrawnOnTop";
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option,
               QWidget *widget = nullptr) override;

    int code = 0;
    GraphicsFlexibleFrame *frame = nullptr;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
};
