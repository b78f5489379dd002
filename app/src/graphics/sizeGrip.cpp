#include "graphics/sizeGrip.h"

#include "graphics/graphicsFlexibleFrame.h"
#include "graphics/viewportFlag.h"

#include <QBrush>
#include <QPen>
#include <QGraphicsSceneMouseEvent>

SizeGrip::SizeGrip(int code, GraphicsFlexibleFrame *frame, QGraphicsItem *holder)
    : QGraphicsRectItem(bounds(), holder)
    , code(code)
    , frame(frame)
{
    setFlags(ItemIsMovable | ItemIsSelectable | ItemIgnoresTransformations);
    setPen(outline());
    setBrush(fill(code));
}

const QPen &SizeGrip::outline()
{
    static const QPen pen;
    return pen;
}

const QBrush &SizeGrip::fill(int code)
{
    static const QBrush rotate(Qt::yellow);
    static const QBrush resize;
    return code == Rotate ? rotate : resize;
}

SizeGrip::~SizeGrip() = default;

void SizeGrip::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    static ViewportFlag drawnOnTop(DrawnOnTopProperty);
    if (drawnOnTop.isSetOn(widget))
        return;
    QGraphicsRectItem::paint(painter, option, widget);
}

void SizeGrip::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    Q_UNUSED(event)
    if (code == Rotate && frame)
        frame->setAnchorCenter();
}

// Qt's release of an item that did not move selects that item alone. A handle
// is no selection of its own: the frame it belongs to would be deselected, and
// would hide the handle, which then takes no selection either; the selection
// would be emptied with no change announced.
void SizeGrip::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    event->accept();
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
