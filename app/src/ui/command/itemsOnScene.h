#pragma once

#include <QList>

class ItemInfo;
class MainScene;

// What adding and taking out whole items means for the canvas and the
// project; shared by the commands that do it.
namespace ItemsOnScene {

// Puts the items' frames on the canvas, selected and alone in the selection,
// and appends the items to the project.
void add(MainScene *scene, const QList<ItemInfo *> &items);
// Takes the items' frames off the canvas and the items out of the project,
// without deleting anything.
void remove(MainScene *scene, const QList<ItemInfo *> &items);

} // namespace ItemsOnScene
