#pragma once

#include "graphics/itemShape.h"

#include <QList>
#include <QUndoCommand>

class DataManager;
class GroupInfo;
class ItemInfo;
class MainScene;

// The selected items taken off the canvas and out of the project; a selected
// group frame stands for every member of the current group, and undo makes
// that group current again.
class DeleteCommand : public QUndoCommand
{
public:
    explicit DeleteCommand(MainScene *scene, QUndoCommand *parent = nullptr);
    ~DeleteCommand() override;

    void undo() override;
    void redo() override;
    int id() const override { return 2; }

    DataManager *dataManager = nullptr;
    QList<ItemInfo *> items;
    MainScene *scene = nullptr;
    GroupInfo *group = nullptr;
    // The items' geometry as they were taken off the canvas.
    QList<ItemShape> removed;
};
