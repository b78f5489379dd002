/*
 * Runs the path-data reader and the number conversion beside plain reference versions and fails at
 * the first difference. referenceSplit turns a text into a token list, and the reader's operations
 * are then done in step on that list and on a PathTokenReader over the same text. Debug messages
 * count as results: the handler collect gathers them in the shared list logged, which has to be
 * emptied between the two sides. Doubles are compared through bits, so that 0.0 and -0.0 differ.
 */
#include "transfer/numberText.h"
#include "transfer/pathTokenReader.h"
#include "transfer/svgPath.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtTest>

#include <cmath>
#include <cstring>

// The path-data reader scans by hand and converts plain decimals itself. These
// tests hold it against the straightforward forms it replaces: a regular
// expression over the whole text, a QStringList consumed from the front and
// QString::toDouble, on seeded random input.

namespace {

// Each part of the number alternative is optional, so the expression also matches nothing, which
// is how separators drop out: ".5-.2e3,M" gives "0.5", "-0.2e3" and "M", with an empty match at
// the comma.
void referenceSplit(QStringList *tokens, const QString &text)
{
    tokens->clear();
    // The letter alternative comes first, so an exponent needs some part of a number before it:
    // "e5" splits into "e" and "5", "1e5" stays whole, and "1e+" leaves "1" and "e" with the plus
    // sign lost. A second dot starts a new token: "1.2.3" gives "1.2" and "0.3".
    static const QRegularExpression token(
        QStringLiteral("([A-Za-z]|-?[0-9]*\\.?[0-9]*(?:[eE][-+]?[0-9]+)?)"));
    QRegularExpressionMatchIterator it = token.globalMatch(text);
    while (it.hasNext()) {
        QString piece = it.next().captured(1);
        if (piece.isEmpty())
            continue;
        if (piece.startsWith(QLatin1String("-.")))
            piece.replace(0, 2, QStringLiteral("-0."));
        if (piece.startsWith(QLatin1Char('.')))
            piece.prepend(QLatin1Char('0'));
        tokens->append(piece);
    }
}

double referenceNumber(const QString &text, bool *ok)
{
    double value = text.toDouble(ok);
    if (*ok && !std::isfinite(value))
        *ok = false;
    return *ok ? value : 0.0;
}

// Models taking a number off the front: an empty list leaves *value untouched, while a token that
// does not convert sets it to 0.0 and is consumed all the same.
bool referenceNextNum(QStringList *tokens, qreal *value, EN_SVG_UNIT unit, qreal dpi,
                      bool convert)
{
    if (tokens->isEmpty()) {
        // Streaming nothing still sends an empty message, which the handler records, so the reader
        // has to send one here too.
        qDebug();
        return false;
    }
    bool ok = false;
    double number = referenceNumber(tokens->first(), &ok);
    if (ok && convert) {
        number = UnitTransfer::toSvgPixel(number, unit, dpi);
        if (!std::isfinite(number)) {
            number = 0.0;
            ok = false;
        }
    }
    *value = number;
    if (!ok)
        qDebug() << tokens->first();
    tokens->removeFirst();
    return ok;
}

bool referenceNextIsNumber(const QStringList &tokens)
{
    bool ok = false;
    return !tokens.isEmpty() && (referenceNumber(tokens.first(), &ok), ok);
}

// A flag takes one character when the token starts with 0 or 1: "10" gives true and leaves "0",
// and "0.5" gives false and leaves ".5", stored as "0.5". Other tokens are read as whole numbers,
// so "7" is true and "-0" is false.
bool referenceNextFlag(QStringList *tokens, bool *flag)
{
    if (tokens->isEmpty()) {
        qDebug();
        return false;
    }
    QString &first = (*tokens)[0];
    if (first.startsWith(QLatin1Char('0')) || first.startsWith(QLatin1Char('1'))) {
        *flag = first.at(0) == QLatin1Char('1');
        QString rest = first.mid(1);
        if (rest.isEmpty()) {
            tokens->removeFirst();
        } else {
            if (rest.startsWith(QLatin1Char('.')))
                rest.prepend(QLatin1Char('0'));
            first = rest;
        }
        return true;
    }
    qreal value = 0.0;
    if (!referenceNextNum(tokens, &value, SVG_UNIT_NONE, 0.0, false))
        return false;
    *flag = value != 0.0;
    return true;
}

// A message handler is a plain function and carries no state of its own, so the messages go into
// this list.
QStringList logged;

QStringList takeLogged()
{
    const QStringList messages = logged;
    logged.clear();
    return messages;
}

void collect(QtMsgType, const QMessageLogContext &, const QString &message)
{
    logged << message;
}

// Texts made of the pieces path data is made of, glued at random, plus
// characters that only separate (among them non-ASCII and a surrogate pair).
QString randomPathText(QRandomGenerator &random)
{
    // Neighbours join into new tokens: "1" and "e5" make "1e5", "-" and ".5" make "-.5". The space
    // stands twice to come up more often.
    static const char *const pieces[] = {
        "0", "1", "7", "00", "10", "0.5", "12.25", ".5", "-", "-.", ".", "-0", "e", "E",
        "e5", "E-2", "e+", "1e", "-1e-3", "+", " ", " ", ",", "\t", "\n", "M", "m", "L",
        "a", "A", "z", "Z", "c", "X", "q", "nan", "inf", "123456789012345678901",
        "0.30000000000000004", "1e308", "1e-400", "9007199254740993"};
    const int count = int(sizeof(pieces) / sizeof(pieces[0]));
    QString text;
    const int length = random.bounded(0, 30);
    for (int i = 0; i < length; ++i) {
        switch (random.bounded(20)) {
        case 0:
            text += QChar(0x00e9);
            break;
        case 1:
            text += QString::fromUtf8("\xF0\x9F\x98\x80");
            break;
        default:
            text += QLatin1String(pieces[random.bounded(count)]);
            break;
        }
    }
    return text;
}

// Hex digits of the representation: 0.0 gives "0" and -0.0 gives "8000000000000000", though ==
// calls them equal. memcpy reads the bytes without breaking the aliasing rules.
QString bits(double value)
{
    quint64 raw = 0;
    std::memcpy(&raw, &value, sizeof(raw));
    return QString::number(raw, 16);
}

} // namespace

class TstPathTokenReader : public QObject
{
    Q_OBJECT

private slots:
    void splitMatchesRegularExpression();
    void readerMatchesTokenList();
    void numbersMatchToDouble();
    void countStopsAtLimit();
};

void TstPathTokenReader::splitMatchesRegularExpression()
{
    QRandomGenerator random(20261215);
    for (int round = 0; round < 5000; ++round) {
        const QString text = randomPathText(random);
        QStringList expected;
        referenceSplit(&expected, text);
        // The old entry shows whether pathSplit empties the list instead of appending to it.
        QStringList got{"stale"};
        SvgPath::pathSplit(&got, text);
        if (got != expected) {
            QFAIL(qPrintable("text '" + text + "'\n got  " + got.join(' ') + "\n want "
                             + expected.join(' ')));
        }
    }
}

// Random sequences of the reader's operations, the same ones done on the
// token list: results, values and debug messages must agree at every step.
void TstPathTokenReader::readerMatchesTokenList()
{
    QRandomGenerator random(1215);
    const QtMessageHandler previous = qInstallMessageHandler(collect);
    // A difference is noted here and reported after the loops, because QFAIL returns at once and
    // would leave collect installed as the handler.
    QString failure;
    for (int round = 0; round < 5000 && failure.isEmpty(); ++round) {
        const QString text = randomPathText(random);
        QStringList list;
        referenceSplit(&list, text);
        PathTokenReader reader(text);
        QString steps;
        for (int step = 0; step < 40 && failure.isEmpty(); ++step) {
            const int op = random.bounded(4);
            // These are drawn in each step but used by the number case alone.
            const EN_SVG_UNIT unit = random.bounded(2) ? SVG_UNIT_IN : SVG_UNIT_NONE;
            const double dpi = random.bounded(2) ? 300.0 : 1e300;
            const bool convert = random.bounded(2);
            QString want;
            QString got;
            QStringList referenceLog;
            logged.clear();
            switch (op) {
            case 0: {
                EN_SVG_PATH_ELE type = SVG_PATH_ELE_NONE;
                EN_SVG_PATH_VALUE value = SVG_PATH_VALUE_ABSOLUTE;
                const bool ok = SvgPath::pathGetNextCmd(&list, &type, &value);
                want = QStringLiteral("cmd %1 %2 %3").arg(ok).arg(type).arg(value);
                referenceLog = takeLogged();
                // Reset, or a reader that left its outputs untouched would show the list side's
                // results and pass.
                type = SVG_PATH_ELE_NONE;
                value = SVG_PATH_VALUE_ABSOLUTE;
                const bool readerOk = reader.takeCommand(&type, &value);
                got = QStringLiteral("cmd %1 %2 %3").arg(readerOk).arg(type).arg(value);
                break;
            }
            case 1: {
                // On an empty list the reference leaves the -1 in place, which tells an untouched
                // output from one set to 0.0.
                qreal value = -1;
                const bool ok = referenceNextNum(&list, &value, unit, dpi, convert);
                want = QStringLiteral("num %1 %2").arg(ok).arg(bits(value));
                referenceLog = takeLogged();
                value = -1;
                const bool readerOk = reader.takeNumber(&value, unit, dpi, convert);
                got = QStringLiteral("num %1 %2").arg(readerOk).arg(bits(value));
                break;
            }
            case 2: {
                want = QStringLiteral("next %1").arg(referenceNextIsNumber(list));
                referenceLog = takeLogged();
                got = QStringLiteral("next %1").arg(reader.nextIsNumber());
                break;
            }
            default: {
                bool flag = false;
                const bool ok = referenceNextFlag(&list, &flag);
                want = QStringLiteral("flag %1 %2").arg(ok).arg(flag);
                referenceLog = takeLogged();
                flag = false;
                const bool readerOk = reader.takeFlag(&flag);
                got = QStringLiteral("flag %1 %2").arg(readerOk).arg(flag);
                break;
            }
            }
            want += " [" + referenceLog.join('|') + "]";
            got += " [" + takeLogged().join('|') + "]";
            // Compares the state left behind as well as the result. value(0) gives an empty string
            // for an empty list, so the reader's token has to be empty at the end.
            want += QStringLiteral(" front '%1' end %2").arg(list.value(0)).arg(list.isEmpty());
            got += QStringLiteral(" front '%1' end %2").arg(reader.token()).arg(reader.atEnd());
            steps += got + "\n";
            if (got != want)
                failure = "text '" + text + "'\n" + steps + " want " + want;
        }
    }
    qInstallMessageHandler(previous);
    if (!failure.isEmpty())
        QFAIL(qPrintable(failure));
}

// The plain decimals are converted without QString::toDouble, from a QString
// and from Latin-1 text; the result must be the same double, sign of zero
// included, and the same refusals.
void TstPathTokenReader::numbersMatchToDouble()
{
    QRandomGenerator random(4242);
    const auto digits = [&random](int count) {
        QString text;
        for (int i = 0; i < count; ++i)
            text += QChar('0' + (random.bounded(4) == 0 ? 0 : random.bounded(10)));
        return text;
    };
    // Borders of exact conversion: 9007199254740993 is 2^53 + 1, which no double holds, and 1e22
    // is the largest power of ten that a double holds exactly. 1e-320 is subnormal, 1e-400
    // underflows and 1e999 overflows.
    QStringList texts{"0",  "-0", "-0.", "0.e5", "5.", "00012", "1e05", "-", "1E+5", "1e-400",
                      "1e-320", "1e22", "1e23", "9007199254740992", "9007199254740993",
                      "-9007199254740993e-3", "4.35", "0.1e-22", "1e999", "-e5", ".e1", "1e+",
                      "0e99999", "1234567890123456789", "12345678901234567890", " 5", "5 ",
                      "+5", "1e5 ", "nan", "inf", "-inf", "", "1,5", "0x1A", "\t-2.5\n"};
    // Characters beyond Latin-1 whose low byte reads as a digit or a dot.
    texts << QString(QChar(0x0135)) << QStringLiteral("1") + QChar(0x012e) + QStringLiteral("5");
    for (int i = 0; i < 50000; ++i) {
        QString text;
        if (random.bounded(3) == 0)
            text += '-';
        // 0 to 21 digits: the number may have none at all, or more than a 64-bit integer can hold.
        text += digits(random.bounded(0, 22));
        if (random.bounded(2)) {
            text += '.';
            text += digits(random.bounded(0, 22));
        }
        if (random.bounded(3) == 0) {
            text += random.bounded(2) ? 'e' : 'E';
            const int sign = random.bounded(3);
            if (sign == 1)
                text += '-';
            else if (sign == 2)
                text += '+';
            text += QString::number(random.bounded(0, 40));
        }
        texts << text;
    }
    for (const QString &text : qAsConst(texts)) {
        bool wantOk = false;
        const double want = referenceNumber(text, &wantOk);
        // The Latin-1 form only for texts that have one.
        bool gotOk = wantOk;
        // Both start at the wanted result, so a text with characters beyond Latin-1 passes this
        // half unchecked.
        double got = want;
        const QByteArray latin1 = text.toLatin1();
        if (QString::fromLatin1(latin1) == text) {
            // The opposite of the wanted answer, so a function that does not write its flag is
            // caught.
            gotOk = !wantOk;
            got = NumberText::toDoubleLatin1(latin1.constData(), latin1.size(), &gotOk);
        }
        bool stringOk = !wantOk;
        const double fromString = NumberText::toDouble(text, &stringOk);
        if (gotOk != wantOk || bits(got) != bits(want) || stringOk != wantOk
            || bits(fromString) != bits(want)) {
            QFAIL(qPrintable(QStringLiteral("'%1' Latin-1 %2 %3, QString %4 %5, want %6 %7")
                                 .arg(text)
                                 .arg(gotOk)
                                 .arg(got, 0, 'g', 17)
                                 .arg(stringOk)
                                 .arg(fromString, 0, 'g', 17)
                                 .arg(wantOk)
                                 .arg(want, 0, 'g', 17)));
        }
    }
}

void TstPathTokenReader::countStopsAtLimit()
{
    // Three tokens are exactly the limit here; the next text has six and stops at three. In the
    // third the plus sign and the comma are separators, which leaves "M" and "10".
    QCOMPARE(PathTokenReader::countTokens(QStringLiteral(" M10,20"), 3), 3);
    QCOMPARE(PathTokenReader::countTokens(QStringLiteral("M1 2 3 4 5"), 3), 3);
    QCOMPARE(PathTokenReader::countTokens(QStringLiteral("M10 +, "), 3), 2);
    QCOMPARE(PathTokenReader::countTokens(QString(), 3), 0);
}

QTEST_GUILESS_MAIN(TstPathTokenReader)
#include "tst_pathTokenReader.moc"
