#include "transfer/numberText.h"

#include <cmath>
#include <cstdint>

namespace {

// Every power of ten that a double holds exactly.
constexpr double exactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                       1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A decimal "-?digits[.digits][(e|E)[+-]digits]" whose significant digits
// form an integer of at most 2^53 and whose power of ten is at most 22 either
// way: both are then exact doubles and one IEEE multiplication or division
// rounds correctly, which is the one result any correct conversion (so also
// QString::toDouble) gives. Everything else is left to QString::toDouble.
bool exactDecimal(const char *text, int length, double *value)
{
    const char *p = text;
    const char *const end = text + length;
    const bool negative = p != end && *p == '-';
    if (negative)
        ++p;

    std::uint64_t mantissa = 0;
    int significantDigits = 0;
    int exponent = 0;
    bool anyDigit = false;
    const auto addDigit = [&](char c, bool fraction) {
        anyDigit = true;
        if (mantissa == 0 && c == '0') {
            if (fraction)
                --exponent;
            return true;
        }
        if (significantDigits == 19)
            return false;
        mantissa = mantissa * 10 + std::uint64_t(c - '0');
        ++significantDigits;
        if (fraction)
            --exponent;
        return true;
    };
    for (; p != end && isDigit(*p); ++p) {
        if (!addDigit(*p, false))
            return false;
    }
    if (p != end && *p == '.') {
        for (++p; p != end && isDigit(*p); ++p) {
            if (!addDigit(*p, true))
                return false;
        }
    }
    if (!anyDigit)
        return false;
    if (p != end && (*p == 'e' || *p == 'E')) {
        ++p;
        const bool negativeExponent = p != end && *p == '-';
        if (p != end && (*p == '-' || *p == '+'))
            ++p;
        if (p == end)
            return false;
        int written = 0;
        for (; p != end && isDigit(*p); ++p) {
            written = written * 10 + (*p - '0');
            if (written > 1000)
                return false;
        }
        exponent += negativeExponent ? -written : written;
    }
    if (p != end)
        return false;

    if (mantissa > (std::uint64_t(1) << 53))
        return false;
    double result = 0.0;
    if (mantissa != 0) {
        if (exponent < -22 || exponent > 22)
            return false;
        result = double(mantissa);
        if (exponent < 0)
            result /= exactPowersOfTen[-exponent];
        else
            result *= exactPowersOfTen[exponent];
    }
    *value = negative ? -result : result;
    return true;
}

double finiteOrZero(double value, bool converted, bool *ok)
{
    if (converted && !std::isfinite(value))
        converted = false;
    if (!converted)
        value = 0.0;
    if (ok)
        *ok = converted;
    return value;
}

} // namespace

double NumberText::toDouble(const QString &text, bool *ok)
{
    // Attribute values are mostly short plain decimals; anything else (blanks,
    // a "+", "nan", non-ASCII) goes to QString::toDouble.
    char buffer[32];
    const int length = text.size();
    if (length <= int(sizeof(buffer))) {
        const QChar *data = text.constData();
        bool ascii = true;
        for (int i = 0; i < length && ascii; ++i) {
            const ushort c = data[i].unicode();
            ascii = c < 0x80;
            buffer[i] = char(c);
        }
        double value = 0.0;
        if (ascii && exactDecimal(buffer, length, &value)) {
            if (ok)
                *ok = true;
            return value;
        }
    }
    bool converted = false;
    const double value = text.toDouble(&converted);
    return finiteOrZero(value, converted, ok);
}

double NumberText::toDoubleLatin1(const char *text, int length, bool *ok)
{
    double value = 0.0;
    if (exactDecimal(text, length, &value)) {
        if (ok)
            *ok = true;
        return value;
    }
    bool converted = false;
    value = QString::fromLatin1(text, length).toDouble(&converted);
    return finiteOrZero(value, converted, ok);
}

bool NumberText::isNumber(const QString &text)
{
    bool ok = false;
    toDouble(text, &ok);
    return ok;
}
