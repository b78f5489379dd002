/*
 * Reads a material's engrave and cut rows from JSON and hands out a copy of either. Each row's
 * three numbers are converted first and then brought into the panel's ranges.
 */
#include "presets/materialListedData.h"

#include "transfer/jsonNumbers.h"

#include <QJsonValue>

namespace {

using JsonNumbers::wholeShort;

// Assigns all three values even when their keys are missing, so the constructor's numbers are not
// kept as defaults.
void readRow(const QJsonObject &values, ParamData *row)
{
    row->speed = wholeShort(values.value(QStringLiteral("Speed")));
    row->laserPower = wholeShort(values.value(QStringLiteral("LaserPower")));
    // The lookup is exact: the library must spell this key with the double "c" too.
    row->processTimes = wholeShort(values.value(QStringLiteral("ProccessTimes")));
    row->keepInPanelRanges();
}

} // namespace

MaterialListedData::MaterialListedData(const QString &name, const QString &tag, double thick)
    : ListedDataCore(name, tag), thick(thick),
      engraveParam(Qt::black, 3000, 100, PARAM_USE_ENGRAVE, 1),
      cutParam(Qt::black, 3000, 100, PARAM_USE_ENGRAVE, 1)
{
}

void MaterialListedData::setData(const QJsonObject &element)
{
    const QJsonObject parameter = element.value(QStringLiteral("Parameter")).toObject();
    readRow(parameter.value(QStringLiteral("Engrave")).toObject(), &engraveParam);
    readRow(parameter.value(QStringLiteral("Cut")).toObject(), &cutParam);
}

int MaterialListedData::dataType() const
{
    return 2;
}

ParamData MaterialListedData::param(PARAM_USE_TYPE type) const
{
    return type != PARAM_USE_ENGRAVE ? cutParam : engraveParam;
}
