#include "transfer/gcodeNumber.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// The slow exact form, for values within a hair of halfway between two
// hundredths.
int writeNearHalfway(double value, char *out, int room)
{
    // A value exactly halfway is an odd number of eighths. QString::number
    // rounds it away from zero; std::to_chars, like printf, would round it to
    // even. Every other value is rounded the same by both, to the nearest
    // hundredth of its exact binary value.
    const double eighths = value * 8.0;
    if (eighths == std::floor(eighths) && std::fmod(eighths, 2.0) != 0.0) {
        // Exact: a hundred times an odd number of eighths is a whole number and a half.
        const long long hundredths = static_cast<long long>(std::fabs(value) * 100.0 + 0.5);
        char *p = out;
        if (value < 0)
            *p++ = '-';
        p = std::to_chars(p, out + room, hundredths / 100).ptr;
        const int cents = static_cast<int>(hundredths % 100);
        *p++ = '.';
        *p++ = static_cast<char>('0' + cents / 10);
        *p++ = static_cast<char>('0' + cents % 10);
        return static_cast<int>(p - out);
    }
    const std::to_chars_result result =
        std::to_chars(out, out + room, value, std::chars_format::fixed, 2);
    return result.ec == std::errc() ? static_cast<int>(result.ptr - out) : 0;
}

} // namespace

int GcodeNumber::writeFixed2(double value, char *out)
{
    if (!(std::fabs(value) < 1e9))
        return 0;
    // QString::number drops the sign of a negative zero, not that of a value
    // that rounds to zero.
    if (value == 0.0) {
        std::memcpy(out, "0.00", 4);
        return 4;
    }
    // The nearest whole number of hundredths, checked against the exact
    // remainder (fma rounds once): the product alone may round across a half.
    const double hundredths = std::nearbyint(value * 100.0);
    const double remainder = std::fma(value, 100.0, -hundredths);
    if (!(std::fabs(remainder) < 0.4999))
        return writeNearHalfway(value, out, MaxLength);
    long long magnitude = static_cast<long long>(std::fabs(hundredths));
    char *p = out;
    if (value < 0)
        *p++ = '-';
    const int cents = static_cast<int>(magnitude % 100);
    magnitude /= 100;
    char digits[12];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    while (count > 0)
        *p++ = digits[--count];
    *p++ = '.';
    *p++ = static_cast<char>('0' + cents / 10);
    *p++ = static_cast<char>('0' + cents % 10);
    return static_cast<int>(p - out);
}

QString GcodeNumber::moveLine(const char *prefix, double x, double y)
{
    const int prefixLength = static_cast<int>(std::strlen(prefix));
    char line[8 + MaxLength + 1 + MaxLength + 1];
    if (prefixLength > 8)
        return QLatin1String(prefix) + QString::number(x, 'f', 2) + QLatin1Char('Y')
            + QString::number(y, 'f', 2) + QLatin1Char('\n');
    std::memcpy(line, prefix, size_t(prefixLength));
    char *p = line + prefixLength;
    const int xLength = writeFixed2(x, p);
    if (xLength > 0) {
        p += xLength;
        *p++ = 'Y';
        const int yLength = writeFixed2(y, p);
        if (yLength > 0) {
            p += yLength;
            *p++ = '\n';
            return QString::fromLatin1(line, static_cast<int>(p - line));
        }
    }
    return QLatin1String(prefix) + QString::number(x, 'f', 2) + QLatin1Char('Y')
        + QString::number(y, 'f', 2) + QLatin1Char('\n');
}
