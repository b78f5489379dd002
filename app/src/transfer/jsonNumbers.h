#pragma once

class QJsonValue;

// Numbers read from hand-editable JSON files (projects, presets, browser
// projects) into the 16-bit fields of parameter rows.
namespace JsonNumbers {

// Clamped to the range of short instead of wrapping around on narrowing; NaN
// reads as the lowest value.
short clampToShort(double value);
// Like QJsonValue::toInt(0), clamped: a number that is not whole, or no
// number at all, reads as 0.
short wholeShort(const QJsonValue &value);

} // namespace JsonNumbers
