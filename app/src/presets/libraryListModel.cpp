/*
 * Turns the "Image" array into drawing entries through the base class's fill(), which also reads
 * each element into its entry. A missing array gives no entries.
 */
#include "presets/libraryListModel.h"

#include "presets/libraryListedData.h"

LibraryListModel::LibraryListModel(QObject *parent)
    : ListModelCore(parent)
{
}

void LibraryListModel::setData(const QJsonObject &document)
{
    fill(document.value(QStringLiteral("Image")).toArray(), QStringLiteral("ImageName"),
         [](const QString &name, const QString &tag, const QJsonObject &) -> ListedDataCore * {
             return new LibraryListedData(name, tag);
         });
}

int LibraryListModel::listType() const
{
    return 1;
}
