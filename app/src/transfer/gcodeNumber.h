#pragma once

#include <QString>

// Millimetres as the G-code writers print them, QString::number(value, 'f', 2)
// to the character, without the temporary strings that cost more than the
// moves themselves in a long job.
class GcodeNumber
{
public:
    GcodeNumber() = delete;

    // Room a written number may take.
    static const int MaxLength = 16;
    // Writes the value with two decimals to out and returns the character
    // count; returns 0 (nothing written) for a value the fast form does not
    // cover (not finite or 1e9 and beyond), which QString::number must write.
    static int writeFixed2(double value, char *out);
    // The move line prefix + x + "Y" + y + "\n", prefix being "G0X" or "G1X".
    static QString moveLine(const char *prefix, double x, double y);
};
