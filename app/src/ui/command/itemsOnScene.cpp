#include "ui/command/itemsOnScene.h"

#include "common/dataManager.h"
#include "graphics/graphicsFlexibleFrame.h"
#include "graphics/itemInfo.h"
#include "ui/graphicArea/mainScene.h"

namespace ItemsOnScene {

void add(MainScene *scene, const QList<ItemInfo *> &items)
{
    scene->unselect();
    for (ItemInfo *item : items) {
        item->setItemToScene(scene);
        // Placing may shrink and clamp the frame; a later shape record must
        // start from where it stands now.
        if (item->frame) {
            item->frame->passCurRect();
            item->frame->passCurAngle();
        }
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

} // namespace ItemsOnScene
