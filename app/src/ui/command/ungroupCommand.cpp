/*
 * Takes hold of the current group at construction, so that undo can set the same object again
 * after redo has dissolved it.
 */
#include "ui/command/ungroupCommand.h"

#include "ui/graphicArea/mainScene.h"

UngroupCommand::UngroupCommand(MainScene *scene, QUndoCommand *parent)
    : QUndoCommand(parent)
    , scene(scene)
    , group(scene->currentGroup)
{
}

UngroupCommand::~UngroupCommand() = default;

void UngroupCommand::undo()
{
    scene->setGroup(group);
    scene->toggleActionGroup(false);
}

void UngroupCommand::redo()
{
    scene->unsetGroup();
    scene->toggleActionGroup(false);
}
