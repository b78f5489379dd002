// Items made from image-library drawings.
#include "graphics/itemInfo.h"

#include "presets/libraryListedData.h"
#include "transfer/svgParser.h"

EN_LOAD_STATE ItemInfo::setup(const LibraryListedData &entry, const ParamData &defaultRow)
{
    name = entry.name;
    suffix = QStringLiteral("Library");
    copyIndex = -1;
    filePath.clear();
    const EN_LOAD_STATE result = createFrame(static_cast<ParserCore *>(entry.parser));
    if (result != LOAD_STATE_SUCCESS)
        return result;
    createParam(defaultRow);
    return LOAD_STATE_SUCCESS;
}
