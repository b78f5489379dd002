// Group pictures and group paste.
#include "common/dataManager.h"

#include "graphics/graphicsFlexibleFrame.h"
#include "graphics/groupInfo.h"
#include "graphics/vectorImageItem.h"

#include <QGraphicsSvgItem>

QGraphicsSvgItem *DataManager::cloneCenterGraphics(GraphicsFlexibleFrame *frame)
{
    // The type check is what makes the static_cast below valid; other pictures give null.
    if (!frame || !frame->centredItem || frame->centredItem->type() != VectorImageItem::Type)
        return nullptr;
    auto *picture = static_cast<VectorImageItem *>(frame->centredItem);
    auto *clone = new QGraphicsSvgItem();
    // The clone does not own a shared renderer, so the picture's renderer must outlive it.
    clone->setSharedRenderer(picture->renderer);
    // Drawn as the picture is drawn inside its frame.
    clone->setScale(picture->scale());
    // Qt applies the left factor first: the picture's transform, then the frame's.
    clone->setTransform(picture->transform() * frame->transform());
    return clone;
}

QList<ItemInfo *> DataManager::loadImage(GroupInfo *group, QPointF offset)
{
    QList<ItemInfo *> copies;
    if (!group)
        return copies;
    // An offset of (-1, -1) stands for no given offset; the copy is then placed by the group's
    // paste count.
    const bool defaultOffset = qAbs(offset.x() + 1) < 1e-12 && qAbs(offset.y() + 1) < 1e-12;
    for (GraphicsFlexibleFrame *member : qAsConst(group->members)) {
        if (!member->itemInfo)
            continue;
        EN_LOAD_STATE state = LOAD_STATE_NONE;
        ItemInfo *copy = loadImage(member->itemInfo, &state);
        if (state != LOAD_STATE_SUCCESS || !copy)
            continue;
        // Must precede the placing, as the offset is added to the rectangle read afterwards: x 40
        // with offset 10 gives 50.
        group->apply(member, copy->frame);
        if (defaultOffset) {
            copy->setCopiedPos(group->pasteCount);
        } else {
            copy->setPosX(copy->frame->curRect.x() + offset.x());
            copy->setPosY(copy->frame->curRect.y() + offset.y());
        }
        copies.append(copy);
    }
    return copies;
}
