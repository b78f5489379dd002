/*
 * Moves one parameter row to and from a JSON object and clamps it to the panel's limits. Reading
 * only narrows numbers to short, so a row can still lie outside the panel ranges until
 * keepInPanelRanges is called after readData. Writing uses the same keys, so a written row can be
 * read back.
 */
#include "transfer/paramData.h"

#include "transfer/jsonNumbers.h"

#include <QJsonValue>
#include <QString>

#include <algorithm>
#include <cmath>

namespace {

using JsonNumbers::clampToShort;
using JsonNumbers::wholeShort;

// The fraction is dropped toward zero, so 99.9 reads as 99 where wholeShort would give 0.
short truncatedShort(const QJsonValue &value)
{
    const double number = value.toDouble(0);
    if (!std::isfinite(number))
        return 0;
    return clampToShort(std::trunc(number));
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

void ParamData::keepInPanelRanges()
{
    speed = std::clamp(speed, minSpeed, maxSpeed);
    laserPower = std::clamp(laserPower, short(0), maxLaserPower);
    processTimes = std::clamp(processTimes, short(0), maxProcessTimes);
}

void ParamData::writeDown(QJsonObject &obj) const
{
    obj.insert(QStringLiteral("Speed"), int(speed));
    obj.insert(QStringLiteral("LaserPower"), int(laserPower));
    obj.insert(QStringLiteral("ProccessTimes"), int(processTimes));
    // QColor::name() gives #rrggbb, so alpha is not stored.
    obj.insert(QStringLiteral("Color"), color.name());
    obj.insert(QStringLiteral("UseType"), int(useType));
}
