/*
 * Settles at construction which items the deletion covers, so later changes of the selection don't
 * affect it. Each redo records the geometry the frames have at that moment before taking them
 * away, and undo puts the same item objects back from that record, so undo relies on a redo having
 * run first.
 */
#include "ui/command/deleteCommand.h"

#include "common/dataManager.h"
#include "graphics/graphicsFlexibleFrame.h"
#include "graphics/groupInfo.h"
#include "graphics/itemInfo.h"
#include "ui/command/itemsOnScene.h"
#include "ui/graphicArea/mainScene.h"

#include <QGraphicsItemGroup>

DeleteCommand::DeleteCommand(MainScene *scene, QUndoCommand *parent)
    : QUndoCommand(parent)
    , dataManager(DataManager::getInstance())
    , scene(scene)
{
    QList<GraphicsFlexibleFrame *> frames;
    for (GraphicsFlexibleFrame *frame : scene->selectedFlexFrame()) {
        const bool groupFrame = frame->centredItem
                                && frame->centredItem->type() == QGraphicsItemGroup::Type;
        if (!groupFrame) {
            frames.append(frame);
        } else if (scene->currentGroup) {
            group = scene->currentGroup;
            frames += group->members;
        }
    }
    // An item enters once even if its frame was gathered twice, say through the group and by its
    // own selection; frames without an item are passed over.
    for (GraphicsFlexibleFrame *frame : qAsConst(frames)) {
        if (frame->itemInfo && !items.contains(frame->itemInfo))
            items.append(frame->itemInfo);
    }
}

DeleteCommand::~DeleteCommand() = default;

void DeleteCommand::undo()
{
    // Exactly where they were taken from: fitting them into the work area
    // would part them from the records below this one.
    ItemsOnScene::restore(scene, items, removed);
    if (group) {
        scene->setGroup(group);
        scene->toggleActionGroup(false);
    }
}

void DeleteCommand::redo()
{
    if (group) {
        scene->unsetGroup();
        scene->toggleActionGroup(false);
    }
    // Read after the group is dissolved and before the frames leave; undo mirrors this by
    // restoring the members first and setting the group last.
    removed = ItemsOnScene::shapesOf(items);
    for (ItemInfo *item : qAsConst(items))
        item->removeItemFromScene(scene);
    dataManager->removeItems(items);
}
