#pragma once

#include "graphics/itemShape.h"

#include <QList>
#include <QUndoCommand>

class DataManager;
class ItemInfo;
class MainScene;

// Items loaded from files: redo puts them on the canvas and into the project,
// undo takes them out again. The items outlive the command.
class ImportCommand : public QUndoCommand
{
public:
    ImportCommand(MainScene *scene, QList<ItemInfo *> items, QUndoCommand *parent = nullptr);
    ~ImportCommand() override;

    void undo() override;
    void redo() override;
    int id() const override { return 1; }

    DataManager *dataManager = nullptr;
    QList<ItemInfo *> items;
    MainScene *scene = nullptr;
    // Where the first redo placed the frames; later redos put them back there.
    QList<ItemShape> placed;
};
