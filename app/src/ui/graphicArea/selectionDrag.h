#pragma once

#include <QHash>
#include <QList>
#include <QPointF>

class QGraphicsItem;
class QGraphicsSceneMouseEvent;

// A body drag, moved as Qt moves movable items: every selected movable item
// whose movable ancestors are not selected, and the grabbed item, each by the
// mouse's way since the drag began, in its parent's coordinates. Qt's own
// handling asks the scene for its selected items at every move, and the scene
// builds that list anew each time: a millisecond with a thousand selected.
// This one is handed the list the scene keeps.
class SelectionDrag
{
public:
    // Whether a move of the grabbed item is a body drag: frames and their
    // pictures keep Qt's handling of a move.
    static bool takes(const QGraphicsItem *grabber);

    void move(QGraphicsItem *grabber, const QList<QGraphicsItem *> &selected,
              const QGraphicsSceneMouseEvent *event);
    // The selection changed: the next move takes the items from where they
    // stand then (a selected item deleted meanwhile is never looked up).
    void restart() { restartPending = true; }
    // A press or a release: the next move begins a drag.
    void end();

private:
    void moveOne(QGraphicsItem *item, QPointF to);

    // Where each item stood when the drag, or its restart, began at from.
    QHash<QGraphicsItem *, QPointF> starts;
    QPointF from;
    QPointF last;
    bool started = false;
    bool restartPending = false;
};
