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
    static constexpr int Id = 4;
    int id() const override { return Id; }
    bool mergeWith(const QUndoCommand *other) override;

    // Whether a continuation built now from these frames would leave this
    // record as it is once merged in: it knows every one of them, at exactly
    // the geometry each has now. So it is between the moves of a body drag,
    // which move the frames by their position and set their geometry at the
    // release only.
    bool holdsAsTheyAre(const QList<GraphicsFlexibleFrame *> &frames) const;
    // What pushing such a continuation does to the frames: its redo.
    static void placeAsTheyAre(const QList<GraphicsFlexibleFrame *> &frames);

    QMap<GraphicsFlexibleFrame *, ItemShape> oldShapes;
    QMap<GraphicsFlexibleFrame *, ItemShape> newShapes;
    bool isHead = false;

private:
    // Set by the first redo, the one the push runs while the gesture may
    // still be going on.
    bool replayed = false;

    static void place(GraphicsFlexibleFrame *frame, const ItemShape &shape, bool anchorToCentre);
};
