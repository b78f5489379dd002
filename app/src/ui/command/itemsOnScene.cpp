/*
 * Keeps canvas and project in step when whole items come or go: each function that adds or removes
 * handles the frames first and then tells the DataManager about the same list. Geometry travels as
 * a list of shapes matched to the items by index, which shapesOf writes and restore reads.
 */
#include "ui/command/itemsOnScene.h"

#include "common/dataManager.h"
#include "graphics/graphicsFlexibleFrame.h"
#include "graphics/itemInfo.h"
#include "ui/graphicArea/mainScene.h"

namespace ItemsOnScene {

namespace {

// A later shape record must start from where the frame stands now.
void settle(GraphicsFlexibleFrame *frame)
{
    frame->passCurRect();
    frame->passCurAngle();
}

} // namespace

void add(MainScene *scene, const QList<ItemInfo *> &items)
{
    scene->unselect();
    for (ItemInfo *item : items) {
        item->setItemToScene(scene);
        if (item->frame)
            settle(item->frame);
    }
    DataManager::getInstance()->appendItems(items);
}

void restore(MainScene *scene, const QList<ItemInfo *> &items, const QList<ItemShape> &shapes)
{
    for (int i = 0; i < items.size(); ++i) {
        GraphicsFlexibleFrame *frame = items.at(i)->frame;
        if (!frame)
            continue;
        // With fewer shapes than items, the frames left over go back with the geometry they
        // already have.
        if (i < shapes.size()) {
            frame->curRect = shapes.at(i).rect;
            frame->angle = shapes.at(i).angle;
        }
        frame->setToScene(scene);
        settle(frame);
    }
    DataManager::getInstance()->appendItems(items);
}

void remove(MainScene *scene, const QList<ItemInfo *> &items)
{
    scene->unselect();
    for (ItemInfo *item : items)
        item->removeItemFromScene(scene);
    DataManager::getInstance()->removeItems(items);
}

QList<ItemShape> shapesOf(const QList<ItemInfo *> &items)
{
    QList<ItemShape> shapes;
    for (const ItemInfo *item : items) {
        const GraphicsFlexibleFrame *frame = item->frame;
        // An item without a frame still gets an empty shape; skipping it would shift every later
        // shape onto the wrong item in restore.
        shapes.append(frame ? ItemShape{frame->curRect, frame->angle} : ItemShape{});
    }
    return shapes;
}

void placeOrRestore(MainScene *scene, const QList<ItemInfo *> &items, QList<ItemShape> *placed)
{
    if (placed->isEmpty()) {
        // The shapes are taken only after add, since fitting into the work area may change them.
        add(scene, items);
        *placed = shapesOf(items);
        return;
    }
    // restore leaves the old selection alone, so it is cleared here, as add does for the first
    // placing.
    scene->unselect();
    restore(scene, items, *placed);
}

} // namespace ItemsOnScene
