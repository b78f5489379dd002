#include "graphics/sizeGrip.h"

#include "graphics/graphicsFlexibleFrame.h"

#include <QBrush>
#include <QGraphicsSceneMouseEvent>
#include <QPointer>
#include <QVariant>
#include <QWidget>

SizeGrip::SizeGrip(int code, GraphicsFlexibleFrame *frame)
    : QGraphicsRectItem(-5, -5, 10, 10, frame)
    , code(code)
    , frame(frame)
{
    setFlags(ItemIsMovable | ItemIsSelectable | ItemIgnoresTransformations);
    if (code == Rotate)
        setBrush(QBrush(Qt::yellow));
}

SizeGrip::~SizeGrip() = default;

namespace {

// Asked for every handle at every paint: a property looked up by its name
// each time cost more than the rest of the handle's paint.
bool drawnOnTop(QWidget *widget)
{
    static QPointer<QWidget> lastAsked;
    static bool lastAnswer = false;
    if (!widget)
        return false;
    if (widget != lastAsked) {
        lastAsked = widget;
        lastAnswer = widget->property(SizeGrip::DrawnOnTopProperty).toBool();
    }
    return lastAnswer;
}

} // namespace

void SizeGrip::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    if (drawnOnTop(widget))
        return;
    QGraphicsRectItem::paint(painter, option, widget);
}

void SizeGrip::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    Q_UNUSED(event)
    if (code == Rotate && frame)
        frame->setAnchorCenter();
}

void SizeGrip::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (!frame)
        return;
    const QPointF a = frame->transformItemCoordinate(event->scenePos() - event->lastScenePos());
    const QPointF r = frame->rectPos(code);
    const QPointF q = r + a;
    const double ratio = frame->curRect.width() / frame->curRect.height();
    switch (code) {
    case Rotate: frame->updateAngle(r, q); return;
    case Top: frame->setTop(q.y()); break;
    case Right: frame->setRight(q.x()); break;
    case Bottom: frame->setBottom(q.y()); break;
    case Left: frame->setLeft(q.x()); break;
    case TopLeft: frame->setTopLeft(QPointF(r.x() + a.y() * ratio, q.y())); break;
    case TopRight: frame->setTopRight(QPointF(r.x() - a.y() * ratio, q.y())); break;
    case BottomRight: frame->setBottomRight(QPointF(r.x() + a.y() * ratio, q.y())); break;
    case BottomLeft: frame->setBottomLeft(QPointF(r.x() - a.y() * ratio, q.y())); break;
    default: return;
    }
    frame->updateScale();
}
