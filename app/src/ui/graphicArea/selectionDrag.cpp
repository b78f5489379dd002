/*
 * Moves items with the mouse by setting each to its remembered start plus the whole way since
 * then, so rounding does not add up from move to move. A start is noted when an item is first met,
 * and dropped after a selection change or at the end of the drag.
 */
#include "ui/graphicArea/selectionDrag.h"

#include "graphics/graphicsFlexibleFrame.h"
#include "graphics/vectorImageItem.h"

#include <QGraphicsSceneMouseEvent>

namespace {

bool movableAncestorIsSelected(const QGraphicsItem *item)
{
    // Such an item is carried by its ancestor; moving it as well would take it along twice.
    for (const QGraphicsItem *parent = item->parentItem(); parent; parent = parent->parentItem()) {
        if ((parent->flags() & QGraphicsItem::ItemIsMovable) && parent->isSelected())
            return true;
    }
    return false;
}

} // namespace

bool SelectionDrag::takes(const QGraphicsItem *grabber)
{
    return grabber
        && (grabber->type() == GraphicsFlexibleFrame::Type || grabber->type() == VectorImageItem::Type);
}

void SelectionDrag::move(QGraphicsItem *grabber, const QList<QGraphicsItem *> &selected,
                         const QGraphicsSceneMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton) || !(grabber->flags() & QGraphicsItem::ItemIsMovable))
        return;
    if (!started) {
        from = event->buttonDownScenePos(Qt::LeftButton);
        started = true;
        restartPending = false;
    } else if (restartPending) {
        // Everything moved so far stands where the last move put it.
        starts.clear();
        // Pressed at x = 10, moved to 30, then restarted: a next move to 35 shifts the items by 5
        // from where they stand.
        from = last;
        restartPending = false;
    }
    const QPointF to = event->scenePos();
    bool grabberMoved = false;
    for (QGraphicsItem *item : selected) {
        moveOne(item, to);
        grabberMoved = grabberMoved || item == grabber;
    }
    // A grabbed item missing from the list still moves, and one in the list moves only once.
    if (!grabberMoved)
        moveOne(grabber, to);
    last = to;
}

void SelectionDrag::moveOne(QGraphicsItem *item, QPointF to)
{
    if (!(item->flags() & QGraphicsItem::ItemIsMovable) || movableAncestorIsSelected(item))
        return;
    auto start = starts.constFind(item);
    if (start == starts.constEnd())
        start = starts.insert(item, item->pos());
    const QGraphicsItem *parent = item->parentItem();
    // Subtracting two mapped points drops the parent's offset but keeps its rotation and scale.
    const QPointF way = parent ? parent->mapFromScene(to) - parent->mapFromScene(from) : to - from;
    item->setPos(start.value() + way);
    // As Qt does: a grabbed item that was not selected is once it moves.
    if (item->flags() & QGraphicsItem::ItemIsSelectable)
        item->setSelected(true);
}

void SelectionDrag::end()
{
    starts.clear();
    started = false;
    restartPending = false;
}
