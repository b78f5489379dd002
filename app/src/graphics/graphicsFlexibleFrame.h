#pragma once

#include "graphics/outlineCache.h"

#include <QGraphicsRectItem>
#include <QPointF>
#include <QRectF>
#include <QTransform>
#include <QVarLengthArray>
#include <QVector>

class ItemInfo;
class QGraphicsScene;
class SizeGrip;

// Places one item (or one group) on the canvas. The geometry lives in
// work-area millimetres (curRect before rotation, angle about anchor) and is
// turned into the item transform by updateMatrix(); that transform is also the
// placement handed to the parsers' G-code generators.
class GraphicsFlexibleFrame : public QGraphicsRectItem
{
public:
    enum { Type = QGraphicsItem::UserType + 10 };

    explicit GraphicsFlexibleFrame(QGraphicsItem *centred = nullptr);
    ~GraphicsFlexibleFrame() override;

    void setCenteredItem(QGraphicsItem *item);

    void setTop(double y);
    void setRight(double x);
    void setBottom(double y);
    void setLeft(double x);
    void setTopLeft(const QPointF &point);
    void setTopRight(const QPointF &point);
    void setBottomRight(const QPointF &point);
    void setBottomLeft(const QPointF &point);

    void setAnchorCenter();
    void updateAngle(QPointF from, QPointF to);
    void updateScale();
    void updateMatrix();
    void updateHandleItemPositions();

    void setToScene(QGraphicsScene *scene);
    void removeFromScene(QGraphicsScene *scene);
    void updateRectFit();

    QPointF transformItemCoordinate(QPointF v) const;
    QPointF rectPos(int code) const;
    void actualFit();
    void applyGroupModify(QPointF centre, double sx, double sy, double dAngle);
    QPointF calcNewCenter(QPointF p) const;

    void passCurRect();
    void passCurAngle();

    double transformParam0() const;
    double transformParam1() const;
    double transformParam2() const;
    double transformParam3() const;
    double transformParam4() const;
    double transformParam5() const;

    void hideRotateGrip();
    // Where the frame's handles stand in its own coordinates, each with its
    // code, in the order the handles were made: the places of its handle
    // items, kept with the frame for the views that draw the handles
    // themselves (a walk over the items costs a look into each).
    struct HandlePlace
    {
        int code;
        QPointF at;
    };
    const QVarLengthArray<HandlePlace, 9> &handlePlaces() const { return places; }
    // The rectangle, in device pixels, that holds the marks of all the
    // frame's handles once its places are mapped through toDevice (the
    // handles keep their size in device pixels); empty without handles.
    QRectF handlesReach(const QTransform &toDevice) const;

    // With many frames selected, the editing view draws their handles over
    // everything itself (see MainView::drawForeground); Qt would still
    // place each handle item at every paint, save and restore the painter
    // around its paint and, while the frames move, add each handle's old
    // and new place to its dirty region, for nothing. Lifted handles count
    // as having no contents, so Qt passes them by and no longer repaints
    // where they were: while they are lifted, a new transform or a change
    // of the frame's visibility, scene or selection repaints the views
    // whole (the moves of a drag are repainted by the scene). A change of
    // selection sets them down.
    void liftHandles(bool lifted);
    bool handlesAreLifted() const { return handlesLifted; }
    // The handle items, in the order of handlePlaces().
    const QVector<SizeGrip *> &handleItems() const { return handles; }

    // The transform to the device that the frame was painted with while
    // selected, when that was in the paint now under way on this device;
    // else null. The editing view draws the handles of the frames it has
    // just painted from there: their scene transforms, looked up again once
    // a thousand pictures have been drawn, cost a cache miss or two each.
    const QTransform *transformPaintedOn(const QPaintDevice *device) const
    {
        return paintedDevice == device && paintedRound == paintRound ? &paintedTransform : nullptr;
    }
    // Ends the paint under way: what the frames noted of it is forgotten.
    static void endPaintRound() { ++paintRound; }

    // The outline-free shape the frame covers in the work area once its
    // transform is rebuilt from curRect and angle (rotation about the centre
    // of curRect). Placement, the work-area check and the processing range
    // use it: the outline's pen would otherwise make every frame reach beyond
    // its item.
    QRectF placedShape() const;

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option,
               QWidget *widget = nullptr) override;
    int type() const override { return Type; }

    QGraphicsItem *centredItem = nullptr;
    QRectF baseRect;
    QRectF curRect;
    QRectF prevRect;
    double scaleX = 1.0;
    double scaleY = 1.0;
    double angle = 0.0;
    double prevAngle = 0.0;
    QPointF anchor;
    QTransform scaleMatrix;
    QTransform rotateMatrix;
    ItemInfo *itemInfo = nullptr;
    QPointF groupOffset;
    bool rotateGripHidden = false;

    // Asks every view of the scene to repaint where the frame, its picture
    // and its handles are drawn now (see the definition for why Qt's own
    // bookkeeping does not always do it).
    void repaintWhereShown() const;

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;

private:
    void showHandles(bool shown);
    void keepMinimumSize();
    void repaintViewsWholeIfLifted() const;
    bool outlineReach(const QTransform &toPixels, QRect *reach) const;

    OutlineCache outline;
    // The handle items hang from this one child, hidden while the frame is
    // not selected: Qt's paint walk looks into every child of each frame it
    // passes, even of one outside the part repainted, and nine hidden
    // handles under every frame made a canvas of a thousand look at ten
    // thousand items at each paint. A hidden holder is passed by whole.
    QGraphicsItem *handleHolder = nullptr;
    QVector<SizeGrip *> handles;
    QVarLengthArray<HandlePlace, 9> places;
    bool handlesLifted = false;
    const QPaintDevice *paintedDevice = nullptr;
    quint64 paintedRound = 0;
    QTransform paintedTransform;
    static quint64 paintRound;
};
