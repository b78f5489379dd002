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
