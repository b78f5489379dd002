/*
 * Hands a fixed list of already loaded items to ItemsOnScene; the placed list, empty until the
 * first redo, tells that redo from later ones.
 */
#include "ui/command/importCommand.h"

#include "common/dataManager.h"
#include "ui/command/itemsOnScene.h"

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
    ItemsOnScene::placeOrRestore(scene, items, &placed);
}
