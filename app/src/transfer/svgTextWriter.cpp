#include "transfer/svgTextWriter.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace {

// Whether a positive finite value lies exactly halfway between two numbers
// of six significant digits: its seventh and last digit is 5. Such a decimal
// is a binary fraction only when the powers of five of its denominator
// cancel, which needs a multiple of 2^-10; *decided is false for the large
// ones that this does not work out.
bool isSixDigitTie(double magnitude, bool *decided)
{
    *decided = true;
    const double scaled = std::ldexp(magnitude, 10);
    if (scaled != std::floor(scaled))
        return false;
    // A whole number below a million has at most six digits.
    if (magnitude < 1e6 && magnitude == std::floor(magnitude))
        return false;
    if (magnitude >= 1e9) {
        *decided = false;
        return false;
    }
    // magnitude = scaled / 2^10 = scaled * 5^10 / 10^10: these are its digits.
    std::uint64_t digits = static_cast<std::uint64_t>(scaled) * 9765625u;
    while (digits % 10 == 0)
        digits /= 10;
    return digits >= 1000000 && digits <= 9999999 && digits % 10 == 5;
}

const double exactPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};

// The number as %.6g writes it, for the magnitudes between 1e-4 and 1e6
// that drawings are made of and that are not within reach of a tie between
// two six-digit numbers; false leaves it to the exact conversion below. The
// six digits are the magnitude times an exact power of ten, which is off by
// one rounding, far less than the distance to a tie that is required here.
bool appendPlainNumber(QByteArray *out, double value)
{
    const double magnitude = std::fabs(value);
    if (!(magnitude >= 1e-4 && magnitude < 1e6))
        return false;
    // 10^exponent <= magnitude < 10^(exponent + 1), exponent from -4 to 5.
    int exponent = magnitude >= 1.0 ? 0 : -1;
    if (magnitude >= 1.0) {
        while (exponent < 5 && magnitude >= exactPowersOfTen[exponent + 1])
            ++exponent;
    } else {
        while (exponent > -4 && magnitude * exactPowersOfTen[-exponent] < 1.0)
            --exponent;
    }
    const double scaled = magnitude * exactPowersOfTen[5 - exponent];
    if (scaled < 1e5 || scaled >= 1e6)
        return false;
    const double whole = std::floor(scaled);
    const double fraction = scaled - whole;
    if (std::fabs(fraction - 0.5) < 1e-6)
        return false;
    std::uint32_t digits = static_cast<std::uint32_t>(whole) + (fraction > 0.5 ? 1 : 0);
    if (digits == 1000000) {
        digits = 100000;
        if (++exponent > 5)
            return false;
    }
    char six[6];
    for (int i = 5; i >= 0; --i) {
        six[i] = static_cast<char>('0' + digits % 10);
        digits /= 10;
    }
    int significant = 6;
    while (significant > 1 && six[significant - 1] == '0')
        --significant;

    char buffer[16];
    int length = 0;
    if (value < 0)
        buffer[length++] = '-';
    if (exponent >= 0) {
        for (int i = 0; i <= exponent; ++i)
            buffer[length++] = six[i];
        if (significant > exponent + 1) {
            buffer[length++] = '.';
            for (int i = exponent + 1; i < significant; ++i)
                buffer[length++] = six[i];
        }
    } else {
        buffer[length++] = '0';
        buffer[length++] = '.';
        for (int i = 1; i < -exponent; ++i)
            buffer[length++] = '0';
        for (int i = 0; i < significant; ++i)
            buffer[length++] = six[i];
    }
    out->append(buffer, length);
    return true;
}

} // namespace

void SvgTextWriter::appendNumber(QByteArray *out, double value)
{
    if (!std::isfinite(value)) {
        out->append(QString::number(value, 'g', 6).toLatin1());
        return;
    }
    // Qt writes a negative zero without its sign.
    if (value == 0) {
        out->append('0');
        return;
    }
    if (appendPlainNumber(out, value))
        return;
    // General format with six significant digits is printf's %.6g, which is
    // what QString::number(value, 'g', 6) writes too, except that a value
    // exactly halfway between two six-digit numbers goes to the even one
    // there and away from zero in Qt. The next double away from zero rounds
    // as Qt does.
    bool decided = true;
    if (isSixDigitTie(std::fabs(value), &decided))
        value = std::nextafter(value, value > 0 ? HUGE_VAL : -HUGE_VAL);
    if (!decided) {
        out->append(QString::number(value, 'g', 6).toLatin1());
        return;
    }
    char buffer[32];
    const std::to_chars_result result =
        std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::general, 6);
    out->append(buffer, static_cast<int>(result.ptr - buffer));
}

void SvgTextWriter::appendPoint(QByteArray *out, const QPointF &p)
{
    appendNumber(out, p.x());
    out->append(',');
    appendNumber(out, p.y());
}

void SvgTextWriter::appendAttribute(QByteArray *out, const char *name, const QByteArray &value)
{
    out->append(' ');
    out->append(name);
    out->append("=\"");
    for (const char c : value) {
        switch (c) {
        case '&':
            out->append("&amp;");
            break;
        case '<':
            out->append("&lt;");
            break;
        case '>':
            out->append("&gt;");
            break;
        case '"':
            out->append("&quot;");
            break;
        case '\n':
            out->append("&#xa;");
            break;
        case '\r':
            out->append("&#xd;");
            break;
        case '\t':
            out->append("&#x9;");
            break;
        default:
            out->append(c);
            break;
        }
    }
    out->append('"');
}

void SvgTextWriter::appendAttribute(QByteArray *out, const char *name, const QString &value)
{
    appendAttribute(out, name, value.toUtf8());
}
