#pragma once

#include "graphics/itemInfo.h"
#include "ui/widgets/customTableWidget.h"
#include "ui/widgets/paramWidget.h"

#include <QString>

#include <memory>

class QTemporaryDir;
class QWidget;

// Items for parameter-panel tests and the cells of their panels. The folder
// holds "colours.svg" (red, green and blue outlines side by side, 60 x 20 mm)
// and "photo.png" (a small white picture).
namespace ParamPanelFixture {

enum Column { ColorColumn, UseColumn, SpeedColumn, PowerColumn, TimesColumn };

// Writes both files; false when one could not be written.
bool writeFiles(const QTemporaryDir &dir);
// An item made from one of the folder's files with the given default row;
// null when its set-up fails.
std::unique_ptr<ItemInfo> loadItem(const QTemporaryDir &dir, const QString &fileName,
                                   const ParamData &row = {Qt::black, 3000, 100, PARAM_USE_ENGRAVE, 1});

CustomTableWidget *table(ParamWidget &panel);
template <typename T> T *cell(ParamWidget &panel, int row, Column column)
{
    return qobject_cast<T *>(table(panel)->cellWidget(row, column));
}
// The colour a row's swatch shows, as "#rrggbb".
QString swatchColor(ParamWidget &panel, int row);
// Empties a text cell as a user does: select all, then Backspace.
void clearCell(QWidget *edit);

} // namespace ParamPanelFixture
