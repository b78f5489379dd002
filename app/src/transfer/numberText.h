#pragma once

#include <QString>

// Reading numbers out of drawings. QString::toDouble accepts "nan" and "inf";
// such values count as not converting, so that no non-finite coordinate can
// reach the geometry or the G-code.
class NumberText
{
public:
    NumberText() = delete;

    // QString::toDouble of the text as it is; a non-finite result gives 0 and
    // *ok false. ok may be nullptr.
    static double toDouble(const QString &text, bool *ok = nullptr);
    // Whether toDouble would convert the text.
    static bool isNumber(const QString &text);
};
