#pragma once

#include <QUndoCommand>

class GroupInfo;
class MainScene;

// Dissolves the current group, its members keeping the group's placement;
// undo makes the group current again.
class UngroupCommand : public QUndoCommand
{
public:
    explicit UngroupCommand(MainScene *scene, QUndoCommand *parent = nullptr);
    ~UngroupCommand() override;

    void undo() override;
    void redo() override;
    int id() const override { return 6; }

    MainScene *scene = nullptr;
    GroupInfo *group = nullptr;
};
