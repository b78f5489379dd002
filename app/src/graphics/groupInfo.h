#pragma once

#include "graphics/itemShape.h"

#include <QList>
#include <QMap>
#include <QPointF>

class GraphicsFlexibleFrame;
class QGraphicsItemGroup;

// Several item frames moved, scaled and rotated as one. While the group is
// shown, its own frame carries a picture made of clones of the members; when it
// is hidden again, the group frame's change since grouping is carried over to
// every member. The group refers to its members and owns neither them nor the
// commands that hold it.
class GroupInfo
{
public:
    explicit GroupInfo(QList<GraphicsFlexibleFrame *> frames);

    void set();
    void apply();
    void apply(GraphicsFlexibleFrame *member, GraphicsFlexibleFrame *target);
    void show();
    void hide();

    GraphicsFlexibleFrame *groupFrame = nullptr;
    QGraphicsItemGroup *group = nullptr;
    QList<GraphicsFlexibleFrame *> members;
    QMap<GraphicsFlexibleFrame *, QPointF> centres;
    QMap<GraphicsFlexibleFrame *, ItemShape> saved;
    int pasteCount = 0;

private:
    void placeAsMember(GraphicsFlexibleFrame *member, GraphicsFlexibleFrame *target);
};
