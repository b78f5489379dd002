/*
 * Splits SVG path text into letters and numbers and hands them out one at a time. The constructor
 * scans the first token; the take methods read the current token and move on, while nextIsNumber
 * looks without moving. A number is converted on first need and its value kept until the token
 * changes. A zero omitted before a dot is not in the text, so lead records it, and token and
 * convert put it back.
 */
#include "transfer/pathTokenReader.h"

#include "transfer/numberText.h"

#include <QDebug>

#include <cmath>

namespace {

bool isDigit(ushort c)
{
    return c >= '0' && c <= '9';
}

bool isAsciiLetter(ushort c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// An unknown letter returns false and leaves both outputs unchanged.
bool commandOf(ushort letter, EN_SVG_PATH_ELE *type, EN_SVG_PATH_VALUE *valueType)
{
    const bool relative = letter >= 'a';
    switch (relative ? letter - ('a' - 'A') : letter) {
    case 'M': *type = SVG_PATH_ELE_M; break;
    case 'Z': *type = SVG_PATH_ELE_Z; break;
    case 'L': *type = SVG_PATH_ELE_L; break;
    case 'H': *type = SVG_PATH_ELE_H; break;
    case 'V': *type = SVG_PATH_ELE_V; break;
    case 'C': *type = SVG_PATH_ELE_C; break;
    case 'S': *type = SVG_PATH_ELE_S; break;
    case 'Q': *type = SVG_PATH_ELE_Q; break;
    case 'T': *type = SVG_PATH_ELE_T; break;
    case 'A': *type = SVG_PATH_ELE_A; break;
    default: return false;
    }
    *valueType = relative ? SVG_PATH_VALUE_RELATIVE : SVG_PATH_VALUE_ABSOLUTE;
    return true;
}

} // namespace

// The reader keeps a pointer into text, so the string must outlive it unmodified.
PathTokenReader::PathTokenReader(const QString &text)
    : data(text.constData()), size(text.size())
{
    advance();
}

// The grammar of a token: one ASCII letter, or else the longest
// "-?[0-9]*\.?[0-9]*([eE][-+]?[0-9]+)?" that is not empty. A letter always
// stands alone, so the "e" of "1e5" belongs to the number but a leading "e"
// is a letter. Characters that start neither only separate.
bool PathTokenReader::scan(const QChar *data, int size, int *position, int *start, int *length,
                           Lead *lead)
{
    int i = *position;
    while (i < size) {
        const ushort c = data[i].unicode();
        if (isAsciiLetter(c)) {
            *start = i;
            *length = 1;
            *lead = Lead::None;
            *position = i + 1;
            return true;
        }
        int j = i;
        // A minus can only open a number or follow an exponent's e, so "10-5" splits into 10 and
        // -5 without a separator.
        if (c == '-')
            ++j;
        while (j < size && isDigit(data[j].unicode()))
            ++j;
        // A number takes one dot at most: "1.2.3" gives 1.2 and then .3.
        if (j < size && data[j] == QLatin1Char('.'))
            ++j;
        while (j < size && isDigit(data[j].unicode()))
            ++j;
        // The exponent is taken only when a digit follows; in "2em" the number ends at 2.
        if (j < size && (data[j] == QLatin1Char('e') || data[j] == QLatin1Char('E'))) {
            int k = j + 1;
            if (k < size && (data[k] == QLatin1Char('-') || data[k] == QLatin1Char('+')))
                ++k;
            if (k < size && isDigit(data[k].unicode())) {
                while (k < size && isDigit(data[k].unicode()))
                    ++k;
                j = k;
            }
        }
        // Nothing matched, so this is a separator such as a space, comma or plus, and the scan
        // steps over it.
        if (j == i) {
            ++i;
            continue;
        }
        *position = j;
        // For "-.5" the token starts at the dot and MinusZero stands for "-0", so it reads as
        // -0.5. A lone "-" stays a token that converts to no number.
        if (c == '-' && j - i > 1 && data[i + 1] == QLatin1Char('.')) {
            *lead = Lead::MinusZero;
            ++i;
        } else {
            *lead = c == '.' ? Lead::Zero : Lead::None;
        }
        *start = i;
        *length = j - i;
        return true;
    }
    *position = size;
    return false;
}

// Uses the reader's own scan, so a token that takeFlag would split counts once. Counting stops at
// limit without reading the rest.
int PathTokenReader::countTokens(const QString &text, int limit)
{
    int position = 0;
    int start = 0;
    int length = 0;
    Lead lead = Lead::None;
    int count = 0;
    while (count < limit && scan(text.constData(), text.size(), &position, &start, &length, &lead))
        ++count;
    return count;
}

void PathTokenReader::advance()
{
    hasToken = scan(data, size, &position, &tokenStart, &tokenLength, &lead);
    converted = false;
}

QString PathTokenReader::token() const
{
    if (!hasToken)
        return QString();
    QString text;
    text.reserve(tokenLength + 2);
    if (lead == Lead::Zero)
        text += QLatin1Char('0');
    else if (lead == Lead::MinusZero)
        text += QLatin1String("-0");
    text.append(data + tokenStart, tokenLength);
    return text;
}

void PathTokenReader::skip()
{
    advance();
}

void PathTokenReader::convert()
{
    if (converted)
        return;
    converted = true;
    // Token characters are ASCII; longer ones than this are no plain decimal.
    char buffer[64];
    int length = 0;
    if (lead == Lead::Zero)
        buffer[length++] = '0';
    else if (lead == Lead::MinusZero) {
        buffer[length++] = '-';
        buffer[length++] = '0';
    }
    // A restored zero has already used one or two of the 64 places, so the room left is what
    // counts.
    if (tokenLength > int(sizeof(buffer)) - length) {
        value = NumberText::toDouble(token(), &convertible);
        return;
    }
    for (int i = 0; i < tokenLength; ++i)
        buffer[length++] = char(data[tokenStart + i].unicode());
    value = NumberText::toDoubleLatin1(buffer, length, &convertible);
}

bool PathTokenReader::nextIsNumber()
{
    if (!hasToken)
        return false;
    convert();
    return convertible;
}

bool PathTokenReader::takeCommand(EN_SVG_PATH_ELE *type, EN_SVG_PATH_VALUE *valueType)
{
    if (!hasToken) {
        qDebug();
        return false;
    }
    // A lone digit passes this test too, but commandOf rejects it.
    const bool letter = tokenLength == 1 && lead == Lead::None;
    const ushort c = data[tokenStart].unicode();
    // The token is consumed even when it is no command, so its character is read first.
    advance();
    if (letter && commandOf(c, type, valueType))
        return true;
    qDebug();
    return false;
}

bool PathTokenReader::takeNumber(qreal *out, EN_SVG_UNIT unit, qreal dpi, bool convertUnit)
{
    if (!hasToken) {
        qDebug();
        return false;
    }
    convert();
    bool ok = convertible;
    double number = value;
    if (ok && convertUnit) {
        number = UnitTransfer::toSvgPixel(number, unit, dpi);
        // A huge number times a resolution can still overflow.
        if (!std::isfinite(number)) {
            number = 0.0;
            ok = false;
        }
    }
    *out = number;
    // Printed before advance replaces the token.
    if (!ok)
        qDebug() << token();
    // A token that failed is consumed too, with 0 left in out.
    advance();
    return ok;
}

bool PathTokenReader::takeFlag(bool *flag)
{
    if (!hasToken) {
        qDebug();
        return false;
    }
    // The "0" pathSplit put in front of ".5" is such a flag, and what remains
    // of "0.5" is again "0.5": the token stays as it is.
    if (lead == Lead::Zero) {
        *flag = false;
        return true;
    }
    const QChar first = data[tokenStart];
    // Flags may be written without separators: "10" gives true and leaves "0", and "1.5" gives
    // true and leaves ".5", which reads as 0.5.
    if (lead == Lead::None && (first == QLatin1Char('0') || first == QLatin1Char('1'))) {
        *flag = first == QLatin1Char('1');
        if (tokenLength == 1) {
            advance();
        } else {
            ++tokenStart;
            --tokenLength;
            if (data[tokenStart] == QLatin1Char('.'))
                lead = Lead::Zero;
            // A value cached for the longer token no longer applies.
            converted = false;
        }
        return true;
    }
    qreal number = 0.0;
    // Other spellings count by value, so 2 and -1 are true.
    if (!takeNumber(&number, SVG_UNIT_NONE, 0.0, false))
        return false;
    *flag = number != 0.0;
    return true;
}
