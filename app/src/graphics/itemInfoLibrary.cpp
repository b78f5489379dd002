// Items made from image-library drawings.
#include "graphics/itemInfo.h"

EN_LOAD_STATE ItemInfo::setup(const LibraryListedData &entry, const ParamData &defaultRow)
{
    Q_UNUSED(entry)
    Q_UNUSED(defaultRow)
    return LOAD_STATE_UNSUPPORTED;
}
