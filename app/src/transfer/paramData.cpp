#include "transfer/paramData.h"

#include <QJsonValue>
#include <QString>

#include <cmath>
#include <limits>

namespace {

// Project files are hand-editable: a number beyond the 16-bit field is clamped
// instead of wrapping around on narrowing.
short clampToShort(double value)
{
    const double low = std::numeric_limits<short>::min();
    const double high = std::numeric_limits<short>::max();
    if (!(value >= low))
        return std::numeric_limits<short>::min();
    if (value > high)
        return std::numeric_limits<short>::max();
    return static_cast<short>(value);
}

short truncatedShort(const QJsonValue &value)
{
    const double number = value.toDouble(0);
    if (!std::isfinite(number))
        return 0;
    return clampToShort(std::trunc(number));
}

// Like QJsonValue::toInt(0): a number that is not whole reads as 0.
short wholeShort(const QJsonValue &value)
{
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
    if (!std::isfinite(number) || std::trunc(number) != number)
        return 0;
    return clampToShort(number);
}

} // namespace

ParamData::ParamData(QColor color, short speed, short laserPower, PARAM_USE_TYPE useType,
                     short processTimes)
    : speed(speed), laserPower(laserPower), color(color), useType(useType),
      processTimes(processTimes)
{
}

ParamData::ParamData(ParamData *other)
    : ParamData(*other)
{
}

void ParamData::readData(const QJsonObject &obj)
{
    speed = truncatedShort(obj.value(QStringLiteral("Speed")));
    laserPower = truncatedShort(obj.value(QStringLiteral("LaserPower")));
    processTimes = wholeShort(obj.value(QStringLiteral("ProccessTimes")));
    color = QColor(obj.value(QStringLiteral("Color")).toString());
    useType = static_cast<PARAM_USE_TYPE>(obj.value(QStringLiteral("UseType")).toInt(0));
}

void ParamData::writeDown(QJsonObject &obj) const
{
    obj.insert(QStringLiteral("Speed"), int(speed));
    obj.insert(QStringLiteral("LaserPower"), int(laserPower));
    obj.insert(QStringLiteral("ProccessTimes"), int(processTimes));
    obj.insert(QStringLiteral("Color"), color.name());
    obj.insert(QStringLiteral("UseType"), int(useType));
}
