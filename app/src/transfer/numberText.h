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
    // As toDouble for a Latin-1 text of length characters, without building a
    // QString for the plain decimals that drawings are made of.
    static double toDoubleLatin1(const char *text, int length, bool *ok = nullptr);
    // Whether toDouble would convert the text.
    static bool isNumber(const QString &text);
};
