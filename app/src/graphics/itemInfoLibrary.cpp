// Items made from image-library drawings.
#include "graphics/itemInfo.h"

#include "graphics/storedItemLimits.h"
#include "presets/libraryListedData.h"
#include "transfer/svgParser.h"

#include <QtDebug>

#include <algorithm>

EN_LOAD_STATE ItemInfo::setup(const LibraryListedData &entry, const ParamData &defaultRow)
{
    name = entry.name;
    suffix = QStringLiteral("Library");
    copyIndex = -1;
    filePath.clear();
    // An entry whose drawing did not read, holds nothing to draw or no usable
    // resolution would place an empty or misplaced item. What the project
    // file will store of it is checked as a project load checks it.
    const QList<SvgPath> &paths = entry.parser->getPaths();
    const bool drawable = std::any_of(paths.cbegin(), paths.cend(),
                                      [](const SvgPath &path) { return !path.getElements().isEmpty(); });
    QJsonObject stored;
    if (entry.drawingRead)
        entry.parser->writeDown(stored);
    if (!entry.drawingRead || !drawable || !StoredItemLimits::usableDrawingData(stored, entry.parser)) {
        qWarning() << QStringLiteral("The library drawing cannot be placed.") << entry.name;
        return LOAD_STATE_READ_FAILED;
    }
    const EN_LOAD_STATE result = createFrame(static_cast<ParserCore *>(entry.parser));
    if (result != LOAD_STATE_SUCCESS)
        return result;
    if (!createParam(defaultRow)) {
        qWarning() << QStringLiteral("The library drawing cannot be placed.") << entry.name;
        return LOAD_STATE_READ_FAILED;
    }
    return LOAD_STATE_SUCCESS;
}
