#pragma once

#include "transfer/svgPathEle.h"
#include "transfer/unitTransfer.h"

#include <QString>

// The tokens of an SVG path-data text, read in place from the front: each one
// is an ASCII letter or a number text. It yields the tokens that
// SvgPath::pathSplit lists, and its take operations behave as the token-list
// helpers of SvgPath on that list (same results, same debug messages), but it
// scans lazily and converts every number text once.
class PathTokenReader
{
public:
    // The text must outlive the reader and stay unchanged while it reads.
    explicit PathTokenReader(const QString &text);

    bool atEnd() const { return !hasToken; }
    // The current token as pathSplit lists it; empty at the end.
    QString token() const;
    // Consumes the current token.
    void skip();

    // As SvgPath::pathGetNextCmd.
    bool takeCommand(EN_SVG_PATH_ELE *type, EN_SVG_PATH_VALUE *valueType);
    // As SvgPath::pathGetNextNum.
    bool takeNumber(qreal *value, EN_SVG_UNIT unit, qreal dpi, bool convert);
    // Whether a current token exists and converts; consumes nothing.
    bool nextIsNumber();
    // An arc flag. Flags are single characters in the SVG grammar and may be
    // written without separators ("a5 5 0 11 10 10"): a current token that
    // starts with "0" or "1" gives that character, and the rest of it stays as
    // the next token (a leading dot completed to "0."). Any other token is
    // read as a number; the flag is set when it is not 0.
    bool takeFlag(bool *flag);

    // How many tokens the text holds, counting no further than limit.
    static int countTokens(const QString &text, int limit);

private:
    // What pathSplit puts in front of the characters of a number that starts
    // with a dot: "0" for ".5", "-0" for "-.5" (whose "-" is then not part of
    // the characters).
    enum class Lead : unsigned char { None, Zero, MinusZero };

    // Finds the token at or after *position and moves *position past it;
    // false when only separators remain.
    static bool scan(const QChar *data, int size, int *position, int *start, int *length,
                     Lead *lead);
    void advance();
    void convert();

    const QChar *data = nullptr;
    int size = 0;
    int position = 0;

    bool hasToken = false;
    int tokenStart = 0;
    int tokenLength = 0;
    Lead lead = Lead::None;

    bool converted = false;
    bool convertible = false;
    double value = 0.0;
};
