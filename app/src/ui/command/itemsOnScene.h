#pragma once

#include "graphics/itemShape.h"

#include <QList>

class ItemInfo;
class MainScene;

// What adding and taking out whole items means for the canvas and the
// project; shared by the commands that do it.
namespace ItemsOnScene {

// Puts the items' frames on the canvas for the first time, fitted into the
// work area, selected and alone in the selection, and appends the items to
// the project.
void add(MainScene *scene, const QList<ItemInfo *> &items);
// Puts the items' frames back on the canvas exactly in the recorded shapes
// (one per item, in order), selected, and appends the items to the project.
// Nothing is fitted: the history must find every frame where it left it.
void restore(MainScene *scene, const QList<ItemInfo *> &items, const QList<ItemShape> &shapes);
// A redo of a command that brings items in: the first one places them as
// add() does and records where they went in placed; every later one restores
// that record, so the records above it find the frames where they left them.
void placeOrRestore(MainScene *scene, const QList<ItemInfo *> &items, QList<ItemShape> *placed);
// Takes the items' frames off the canvas and the items out of the project,
// without deleting anything.
void remove(MainScene *scene, const QList<ItemInfo *> &items);
// The geometry of the items' frames, one per item, in order.
QList<ItemShape> shapesOf(const QList<ItemInfo *> &items);

} // namespace ItemsOnScene
