// Image-library items and materials.
#include "common/dataManager.h"

ItemInfo *DataManager::loadImage(LibraryListedData *entry, EN_LOAD_STATE *state)
{
    Q_UNUSED(entry)
    if (state)
        *state = LOAD_STATE_UNSUPPORTED;
    return nullptr;
}

void DataManager::setMaterialData(MaterialListedData *material)
{
    Q_UNUSED(material)
}
