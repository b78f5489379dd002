/*
 * Serves a flat list of preset entries to Qt views and owns them. A derived model passes fill() a
 * JSON array and a maker function; fill() creates each entry, lets it read its own element and
 * collects the distinct tags. Views then get the name, icon or entry pointer through data().
 */
#include "presets/listModelCore.h"

#include "presets/presetLanguage.h"

#include <QIcon>

ListModelCore::ListModelCore(QObject *parent)
    : QAbstractListModel(parent)
{
}

ListModelCore::~ListModelCore()
{
    qDeleteAll(dataList);
    dataList.clear();
    tagList.clear();
}

int ListModelCore::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a row of this flat list and has no children.
    return parent.isValid() ? 0 : dataList.size();
}

QVariant ListModelCore::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= dataList.size())
        return QVariant();
    ListedDataCore *entry = dataList.at(index.row());
    if (!entry)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return entry->name;
    case Qt::DecorationRole:
        return QIcon(entry->icon());
    case Qt::UserRole: {
        // The static makes the registration run once, on the first request for a pointer.
        static const int entryType = qRegisterMetaType<ListedDataCore *>("ListedDataCore*");
        Q_UNUSED(entryType)
        return QVariant::fromValue(entry);
    }
    default:
        return QVariant();
    }
}

int ListModelCore::listType() const
{
    return 0;
}

void ListModelCore::fill(const QJsonArray &entries, const QString &nameKey,
                         const EntryMaker &make)
{
    // Read once per fill, so later language changes do not reach existing entries. With "_en",
    // "ImageName" becomes "ImageName_en".
    const QString suffix = PresetLanguage::suffix();
    const QString fullNameKey = nameKey + suffix;
    const QString tagKey = QStringLiteral("AttributionTag") + suffix;

    beginResetModel();
    for (const QJsonValue &value : entries) {
        const QJsonObject element = value.toObject();
        const QString name = element.value(fullNameKey).toString();
        const QString tag = element.value(tagKey).toString();
        ListedDataCore *entry = make(name, tag, element);
        // Virtual: the derived entry reads its own fields here, before any view sees the row.
        entry->setData(element);
        dataList.append(entry);
        if (!tagList.contains(tag))
            tagList.append(tag);
    }
    endResetModel();
}
