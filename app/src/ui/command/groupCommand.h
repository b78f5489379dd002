#pragma once

#include <QUndoCommand>

class GroupInfo;
class MainScene;

// Groups the selected frames; redo makes the group current, undo dissolves it.
class GroupCommand : public QUndoCommand
{
public:
    explicit GroupCommand(MainScene *scene, QUndoCommand *parent = nullptr);
    ~GroupCommand() override;

    void undo() override;
    void redo() override;
    int id() const override { return 5; }

    MainScene *scene = nullptr;
    GroupInfo *group = nullptr;
};
