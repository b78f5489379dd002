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
    const double width = clone->boundingRect().width();
    clone->setScale(width > 0.0 ? frame->baseRect.width() / width : 1.0);
    clone->setTransform(frame->transform());
    return clone;
}

QList<ItemInfo *> DataManager::loadImage(GroupInfo *group, QPointF offset)
{
    Q_UNUSED(group)
    Q_UNUSED(offset)
    return {};
}
