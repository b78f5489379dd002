/*
 * Lets several frames be moved, scaled and turned through one group frame. The constructor records
 * each member's rectangle, angle and centre; set() puts members back to that record, and apply()
 * carries the group frame's scale and angle over to them. As apply() starts from a member's
 * current size and angle but its recorded centre, set() has to come before a repeated apply().
 */
#include "graphics/groupInfo.h"

#include "common/dataManager.h"
#include "graphics/graphicsFlexibleFrame.h"

#include <QGraphicsItemGroup>
#include <QGraphicsSvgItem>

GroupInfo::GroupInfo(QList<GraphicsFlexibleFrame *> frames)
    : groupFrame(new GraphicsFlexibleFrame(nullptr))
{
    for (GraphicsFlexibleFrame *frame : frames) {
        // A frame listed twice would be placed twice by apply() and pasted twice.
        if (!frame || members.contains(frame))
            continue;
        saved.insert(frame, ItemShape{frame->curRect, frame->angle});
        members.append(frame);
        centres.insert(frame, frame->curRect.center());
    }
}

void GroupInfo::set()
{
    // The picture is built on the first call only; later calls just restore the members and keep
    // the same clones.
    const bool first = group == nullptr;
    if (first)
        group = new QGraphicsItemGroup();

    for (GraphicsFlexibleFrame *frame : qAsConst(members)) {
        const ItemShape shape = saved.value(frame);
        frame->curRect = shape.rect;
        frame->updateScale();
        frame->angle = shape.angle;
        frame->setAnchorCenter();
        frame->updateMatrix();
        frame->passCurRect();
        frame->passCurAngle();
        if (first) {
            // Cloned after the restore above, so the picture starts from the recorded shape; a
            // null clone is left out.
            if (QGraphicsSvgItem *clone = DataManager::getInstance()->cloneCenterGraphics(frame))
                group->addToGroup(clone);
        }
    }

    if (first)
        groupFrame->setCenteredItem(group);
}

void GroupInfo::apply()
{
    for (GraphicsFlexibleFrame *member : qAsConst(members)) {
        placeAsMember(member, member);
        member->passCurRect();
        member->passCurAngle();
    }
}

// Places a copy without passCurRect() or passCurAngle(), unlike apply() above. A null argument
// changes nothing.
void GroupInfo::apply(GraphicsFlexibleFrame *member, GraphicsFlexibleFrame *target)
{
    if (!member || !target)
        return;
    placeAsMember(member, target);
}

void GroupInfo::placeAsMember(GraphicsFlexibleFrame *member, GraphicsFlexibleFrame *target)
{
    // A frame outside the group has no recorded centre, so its present one stands in.
    const QPointF centre = groupFrame->calcNewCenter(centres.value(member, member->curRect.center()));
    if (target != member) {
        // The copy starts from the member's own size and angle, as the member
        // itself would before applyGroupModify scales and turns it.
        target->curRect = member->curRect;
        target->angle = member->angle;
    }
    target->applyGroupModify(centre, groupFrame->scaleX, groupFrame->scaleY, groupFrame->angle);
    target->updateMatrix();
}

void GroupInfo::show()
{
    for (GraphicsFlexibleFrame *frame : qAsConst(members))
        frame->hide();
    // Shown before it is selected, since Qt ignores selection of a hidden item.
    groupFrame->show();
    groupFrame->setSelected(true);
}

void GroupInfo::hide()
{
    // Hiding cleared the members' selection, so each is selected again once visible.
    for (GraphicsFlexibleFrame *frame : qAsConst(members)) {
        frame->show();
        frame->setSelected(true);
    }
    groupFrame->hide();
}
