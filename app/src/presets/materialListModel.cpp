/*
 * Turns one machine model's "ProcessParameter" array into material entries through the base
 * class's fill(). The thickness goes in at construction; the engrave and cut values follow when
 * fill() calls the entry's setData().
 */
#include "presets/materialListModel.h"

#include "presets/materialListedData.h"

MaterialListModel::MaterialListModel(QObject *parent)
    : ListModelCore(parent)
{
}

void MaterialListModel::setData(const QJsonObject &machineModel)
{
    fill(machineModel.value(QStringLiteral("ProcessParameter")).toArray(),
         QStringLiteral("MaterialName"),
         [](const QString &name, const QString &tag,
            const QJsonObject &element) -> ListedDataCore * {
             return new MaterialListedData(name, tag,
                                           element.value(QStringLiteral("Thick")).toDouble(0));
         });
}

int MaterialListModel::listType() const
{
    return 2;
}
