#include "ui/command/shapeChangeCommand.h"

#include "graphics/graphicsFlexibleFrame.h"
#include "ui/graphicArea/mainScene.h"

ShapeChangeCommand::ShapeChangeCommand(MainScene *scene, bool isHead, QUndoCommand *parent)
    : QUndoCommand(parent)
    , isHead(isHead)
{
    for (GraphicsFlexibleFrame *frame : scene->selectedFlexFrame()) {
        oldShapes.insert(frame, ItemShape{frame->prevRect, frame->prevAngle});
        newShapes.insert(frame, ItemShape{frame->curRect, frame->angle});
    }
}

ShapeChangeCommand::~ShapeChangeCommand() = default;

namespace {

// Exactly: QRectF's own comparison is fuzzy.
bool same(const QRectF &a, const QRectF &b)
{
    return a.x() == b.x() && a.y() == b.y() && a.width() == b.width() && a.height() == b.height();
}

} // namespace

bool ShapeChangeCommand::holdsAsTheyAre(const QList<GraphicsFlexibleFrame *> &frames) const
{
    for (GraphicsFlexibleFrame *frame : frames) {
        const auto known = newShapes.constFind(frame);
        if (known == newShapes.constEnd() || !oldShapes.contains(frame) || !same(known->rect, frame->curRect)
            || known->angle != frame->angle)
            return false;
    }
    return true;
}

void ShapeChangeCommand::placeAsTheyAre(const QList<GraphicsFlexibleFrame *> &frames)
{
    for (GraphicsFlexibleFrame *frame : frames)
        place(frame, ItemShape{frame->curRect, frame->angle}, false);
}

void ShapeChangeCommand::place(GraphicsFlexibleFrame *frame, const ItemShape &shape,
                               bool anchorToCentre)
{
    frame->curRect = shape.rect;
    frame->updateScale();
    frame->angle = shape.angle;
    if (anchorToCentre)
        frame->setAnchorCenter();
    frame->updateMatrix();
    // Keeps the previous geometry in step, so that the next record never
    // starts a frame from a place it has left.
    frame->passCurRect();
    frame->passCurAngle();
}

void ShapeChangeCommand::redo()
{
    // At push a continuation keeps the anchor its gesture turns about. A
    // replay comes after the gesture ended, and a nudge since may have moved
    // the anchor with the frame: the stored rectangle then turns about its
    // own centre, as the job and the project file place it.
    const bool anchorToCentre = isHead || replayed;
    for (auto it = newShapes.constBegin(); it != newShapes.constEnd(); ++it)
        place(it.key(), it.value(), anchorToCentre);
    replayed = true;
}

void ShapeChangeCommand::undo()
{
    for (auto it = oldShapes.constBegin(); it != oldShapes.constEnd(); ++it)
        place(it.key(), it.value(), true);
}

bool ShapeChangeCommand::mergeWith(const QUndoCommand *other)
{
    if (other->id() != id())
        return false;
    const auto *next = static_cast<const ShapeChangeCommand *>(other);
    if (next->isHead)
        return false;
    // Frame by frame: a frame this record does not know yet enters with the
    // geometry the continuation found it in, and the frames it does know keep
    // their place in the redo.
    for (auto it = next->newShapes.constBegin(); it != next->newShapes.constEnd(); ++it) {
        if (!oldShapes.contains(it.key()))
            oldShapes.insert(it.key(), next->oldShapes.value(it.key(), it.value()));
        newShapes.insert(it.key(), it.value());
    }
    return true;
}
