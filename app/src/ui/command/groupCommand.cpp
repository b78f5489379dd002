/*
 * Builds the group once, from the frames selected at construction, and sets that same object at
 * each redo, so later selection changes don't alter the record.
 */
#include "ui/command/groupCommand.h"

#include "graphics/groupInfo.h"
#include "ui/graphicArea/mainScene.h"

GroupCommand::GroupCommand(MainScene *scene, QUndoCommand *parent)
    : QUndoCommand(parent)
    , scene(scene)
    , group(new GroupInfo(scene->selectedFlexFrame()))
{
}

GroupCommand::~GroupCommand() = default;

void GroupCommand::undo()
{
    scene->unsetGroup();
    scene->toggleActionGroup(false);
}

void GroupCommand::redo()
{
    scene->setGroup(group);
    scene->toggleActionGroup(false);
}
