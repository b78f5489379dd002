#include "presets/materialListedData.h"

#include <QJsonValue>

#include <cmath>
#include <limits>

namespace {

// A whole number as QJsonValue::toInt(0) reads it, clamped to the 16-bit
// field instead of wrapping around.
short wholeShort(const QJsonValue &value)
{
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
    if (!std::isfinite(number) || std::trunc(number) != number)
        return 0;
    if (number < std::numeric_limits<short>::min())
        return std::numeric_limits<short>::min();
    if (number > std::numeric_limits<short>::max())
        return std::numeric_limits<short>::max();
    return static_cast<short>(number);
}

void readRow(const QJsonObject &values, ParamData *row)
{
    row->speed = wholeShort(values.value(QStringLiteral("Speed")));
    row->laserPower = wholeShort(values.value(QStringLiteral("LaserPower")));
    row->processTimes = wholeShort(values.value(QStringLiteral("ProccessTimes")));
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
