// Group pictures and group paste.
#include "common/dataManager.h"

#include "graphics/graphicsFlexibleFrame.h"
#include "graphics/vectorImageItem.h"

#include <QGraphicsSvgItem>

QGraphicsSvgItem *DataManager::cloneCenterGraphics(GraphicsFlexibleFrame *frame)
{
    if (!frame || !frame->centredItem || frame->centredItem->type() != VectorImageItem::Type)
        return nullptr;
    auto *picture = static_cast<VectorImageItem *>(frame->centredItem);
    auto *clone = new QGraphicsSvgItem();
    clone->setSharedRenderer(picture->renderer);
    // Drawn as the picture is drawn inside its frame.
    clone->setScale(picture->scale());
    clone->setTransform(picture->transform() * frame->transform());
    return clone;
}

QList<ItemInfo *> DataManager::loadImage(GroupInfo *group, QPointF offset)
{
    Q_UNUSED(group)
    Q_UNUSED(offset)
    return {};
}
