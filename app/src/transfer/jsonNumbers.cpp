/*
 * Narrows JSON numbers to short by saturating at both ends, so 40000 gives 32767 and -40000 gives
 * -32768.
 */
#include "transfer/jsonNumbers.h"

#include <QJsonValue>

#include <cmath>
#include <limits>

namespace JsonNumbers {

short clampToShort(double value)
{
    // The negated test is also true for NaN, which must not reach the cast.
    if (!(value >= std::numeric_limits<short>::min()))
        return std::numeric_limits<short>::min();
    if (value > std::numeric_limits<short>::max())
        return std::numeric_limits<short>::max();
    return static_cast<short>(value);
}

short wholeShort(const QJsonValue &value)
{
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
    if (!std::isfinite(number) || std::trunc(number) != number)
        return 0;
    return clampToShort(number);
}

} // namespace JsonNumbers
