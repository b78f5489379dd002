#pragma once

#include "graphics/itemShape.h"

#include <QList>
#include <QPointF>
#include <QUndoCommand>

class DataManager;
class GraphicsFlexibleFrame;
class ItemInfo;
class MainScene;

// Copies of the copied frames' items, made once by the constructor from the
// items as they are then; redo and undo add and take out these same copies.
class PasteCommand : public QUndoCommand
{
public:
    // Each copy offset by its name index (a group: by its paste count).
    explicit PasteCommand(MainScene *scene, QUndoCommand *parent = nullptr);
    // The copied arrangement with its copy-time top-left on pos.
    PasteCommand(MainScene *scene, QPointF pos, QUndoCommand *parent = nullptr);
    ~PasteCommand() override;

    void undo() override;
    void redo() override;
    int id() const override { return 3; }

    DataManager *dataManager = nullptr;
    QList<ItemInfo *> items;
    MainScene *scene = nullptr;
    // Where the first redo placed the frames; later redos put them back there.
    QList<ItemShape> placed;

private:
    ItemInfo *copyOf(GraphicsFlexibleFrame *frame);
    static bool isGroupFrame(GraphicsFlexibleFrame *frame);
};
