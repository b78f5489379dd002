#include "ui/command/importCommand.h"

#include "common/dataManager.h"
#include "ui/command/itemsOnScene.h"
#include "ui/graphicArea/mainScene.h"

ImportCommand::ImportCommand(MainScene *scene, QList<ItemInfo *> items, QUndoCommand *parent)
    : QUndoCommand(parent)
    , dataManager(DataManager::getInstance())
    , items(items)
    , scene(scene)
{
}

ImportCommand::~ImportCommand() = default;

void ImportCommand::undo()
{
    ItemsOnScene::remove(scene, items);
}

void ImportCommand::redo()
{
    // Only the first placement fits the frames into the work area; a redo
    // brings back what the records above this one start from.
    if (placed.isEmpty()) {
        ItemsOnScene::add(scene, items);
        placed = ItemsOnScene::shapesOf(items);
        return;
    }
    scene->unselect();
    ItemsOnScene::restore(scene, items, placed);
}
