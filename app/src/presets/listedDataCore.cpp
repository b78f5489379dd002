/*
 * Supplies the common part of an entry; the base reads nothing from JSON, and its icon starts
 * null.
 */
#include "presets/listedDataCore.h"

ListedDataCore::ListedDataCore(const QString &name, const QString &tag)
    : name(name), tag(tag)
{
}

ListedDataCore::~ListedDataCore() = default;

void ListedDataCore::setData(const QJsonObject &)
{
}

int ListedDataCore::dataType() const
{
    return 0;
}

QPixmap ListedDataCore::icon() const
{
    return iconPixmap;
}
