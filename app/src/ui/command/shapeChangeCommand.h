#pragma once

#include "graphics/itemShape.h"

#include <QMap>
#include <QUndoCommand>

class GraphicsFlexibleFrame;
class MainScene;

// The geometry of the selected frames before and after one edit. A head starts
// a drag or an editor-bar edit; the records that continue it merge into it.
class ShapeChangeCommand : public QUndoCommand
{
public:
    ShapeChangeCommand(MainScene *scene, bool isHead, QUndoCommand *parent = nullptr);
    ~ShapeChangeCommand() override;

    void undo() override;
    void redo() override;
    int id() const override { return 4; }
    bool mergeWith(const QUndoCommand *other) override;

    QMap<GraphicsFlexibleFrame *, ItemShape> oldShapes;
    QMap<GraphicsFlexibleFrame *, ItemShape> newShapes;
    bool isHead = false;

private:
    // Set by the first redo, the one the push runs while the gesture may
    // still be going on.
    bool replayed = false;

    static void place(GraphicsFlexibleFrame *frame, const ItemShape &shape, bool anchorToCentre);
};
