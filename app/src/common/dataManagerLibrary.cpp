// Image-library items and materials.
#include "common/dataManager.h"

#include "presets/libraryListedData.h"
#include "presets/materialListedData.h"

ItemInfo *DataManager::loadImage(LibraryListedData *entry, EN_LOAD_STATE *state)
{
    if (!entry) {
        if (state)
            *state = LOAD_STATE_LOAD_FAILED;
        return nullptr;
    }
    auto *item = new ItemInfo();
    const EN_LOAD_STATE result = item->setup(*entry, engraveParam);
    if (state)
        *state = result;
    if (result != LOAD_STATE_SUCCESS) {
        destroy(item);
        return nullptr;
    }
    checkName(item);
    // Unlike the loads from a path, this also puts the item in the project, so a caller that
    // appended it again would list it twice. The name must be final by now, since it is counted
    // here.
    appendItems({item});
    return item;
}

void DataManager::setMaterialData(MaterialListedData *material)
{
    if (!material)
        return;
    engraveParam = material->param(PARAM_USE_ENGRAVE);
    cutParam = material->param(PARAM_USE_CUT);
    for (ItemInfo *item : qAsConst(itemList)) {
        for (ParamData *row : qAsConst(item->params)) {
            // Rows of any use other than cutting take the engraving values. Only speed, power and
            // passes are copied; the row's other settings stay.
            const ParamData &source = row->useType == PARAM_USE_CUT ? cutParam : engraveParam;
            row->speed = source.speed;
            row->laserPower = source.laserPower;
            row->processTimes = source.processTimes;
        }
    }
}
