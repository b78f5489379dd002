/*
 * Makes the copies while the command is being constructed, so the caller can look at items and
 * drop the command if nothing was copied. Group frames are copied through the scene's current
 * group, other frames through their own item. Undo and redo then only pass the finished copies to
 * ItemsOnScene.
 */
#include "ui/command/pasteCommand.h"

#include "common/dataManager.h"
#include "graphics/graphicsFlexibleFrame.h"
#include "graphics/groupInfo.h"
#include "graphics/itemInfo.h"
#include "ui/command/itemsOnScene.h"
#include "ui/graphicArea/mainScene.h"

#include <QGraphicsItemGroup>

namespace {

const QPointF DefaultOffset(-1, -1);

} // namespace

PasteCommand::PasteCommand(MainScene *scene, QUndoCommand *parent)
    : QUndoCommand(parent)
    , dataManager(DataManager::getInstance())
    , scene(scene)
{
    for (GraphicsFlexibleFrame *frame : scene->copyList()) {
        if (isGroupFrame(frame)) {
            if (GroupInfo *group = scene->currentGroup) {
                // Raised before the load, so the copies are made with the new count.
                ++group->pasteCount;
                items += dataManager->loadImage(group, DefaultOffset);
            }
            continue;
        }
        if (ItemInfo *copy = copyOf(frame))
            items.append(copy);
    }
}

PasteCommand::PasteCommand(MainScene *scene, QPointF pos, QUndoCommand *parent)
    : QUndoCommand(parent)
    , dataManager(DataManager::getInstance())
    , scene(scene)
{
    const QPointF origin = scene->copyOrigin;
    for (GraphicsFlexibleFrame *frame : scene->copyList()) {
        if (isGroupFrame(frame)) {
            // The whole group shifts by one offset: with the origin at (10, 10) and pos at (100,
            // 50), that is (90, 40).
            if (GroupInfo *group = scene->currentGroup)
                items += dataManager->loadImage(group, pos - origin);
            continue;
        }
        ItemInfo *copy = copyOf(frame);
        if (!copy)
            continue;
        // Keeps each frame's distance from the copy origin: with origin (10, 10), pos (100, 50)
        // and a frame at (30, 15), the copy goes to (120, 55).
        const QPointF topLeft = pos + (frame->curRect.topLeft() - origin);
        copy->setPosX(topLeft.x());
        copy->setPosY(topLeft.y());
        items.append(copy);
    }
}

PasteCommand::~PasteCommand() = default;

bool PasteCommand::isGroupFrame(GraphicsFlexibleFrame *frame)
{
    return frame->centredItem && frame->centredItem->type() == QGraphicsItemGroup::Type;
}

ItemInfo *PasteCommand::copyOf(GraphicsFlexibleFrame *frame)
{
    if (!frame->itemInfo)
        return nullptr;
    EN_LOAD_STATE state = LOAD_STATE_NONE;
    ItemInfo *copy = dataManager->loadImage(frame->itemInfo, &state);
    // A failed load yields null, and both constructors leave that frame out while the others are
    // still pasted.
    if (state != LOAD_STATE_SUCCESS)
        return nullptr;
    return copy;
}

void PasteCommand::undo()
{
    ItemsOnScene::remove(scene, items);
}

void PasteCommand::redo()
{
    ItemsOnScene::placeOrRestore(scene, items, &placed);
}
