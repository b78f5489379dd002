/*
 * Checks how SvgPath turns the text of an SVG path into elements with absolute coordinates. The
 * small tests cover the steps on their own: splitting the text into tokens, taking a command
 * letter and taking a number. The table behind load runs whole texts through loadPath and fixes
 * the result, the elements kept and the debug messages. The round trip writes random paths while
 * tracking the current point, the last control point and the subpath start, then expects the same
 * geometry back. Elements are compared through describe, with expected ones built by the helpers
 * below.
 */
#include "support/pathElementText.h"
#include "transfer/svgPath.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cmath>

namespace {

// Builds an element that holds one point. It serves M, L, H, V and Z, since H and V also carry a
// full end point and Z carries the start of its subpath.
SvgPathEle pt(EN_SVG_PATH_ELE type, double x, double y)
{
    SvgPathEle ele;
    ele.setPoint(type, QPointF(x, y));
    return ele;
}

// Takes start, control and end point, all absolute, also for a T whose control point isn't in the
// text.
SvgPathEle quad(EN_SVG_PATH_ELE type, QPointF s, QPointF c, QPointF e)
{
    SvgPathEle ele;
    ele.setQuadratic(type, s, c, e);
    return ele;
}

// Takes start, both control points and end point, all absolute. For an S the first control point
// is the derived one.
SvgPathEle cubic(EN_SVG_PATH_ELE type, QPointF s, QPointF c1, QPointF c2, QPointF e)
{
    SvgPathEle ele;
    ele.setBezier(type, s, c1, c2, e);
    return ele;
}

// The point r holds the two radii, x first, and rotation is in degrees.
SvgPathEle arc(QPointF s, QPointF e, QPointF r, double rotation, bool largeArc, bool sweep)
{
    SvgPathEle ele;
    ele.setArc(SVG_PATH_ELE_A, s, e, r, rotation, largeArc, sweep);
    return ele;
}

using Elements = QList<SvgPathEle>;

} // namespace

// The macro has to stand at global scope and before the first use of the type in a test column. Qt
// then handles QList<SvgPathEle>, the type of the elements column, without a declaration of its
// own.
Q_DECLARE_METATYPE(SvgPathEle)

class TstPathData : public QObject
{
    Q_OBJECT

private slots:
    void split_data();
    void split();
    void nextCommand();
    void nextNumber();
    void load_data();
    void load();
    void emptyTextKeepsElements();
    void roundTrip();
};

void TstPathData::split_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("tokens");

    QTest::newRow("letters and commas") << "M10,20" << QStringList{"M", "10", "20"};
    QTest::newRow("minus separates") << "10-20" << QStringList{"10", "-20"};
    // A number holds one dot at most, so the second dot starts the next number. The tokens also
    // gain the leading zero: -.5.5 gives -0.5 and 0.5.
    QTest::newRow("second dot separates") << "-.5.5" << QStringList{"-0.5", "0.5"};
    QTest::newRow("dot after digits") << "1.5.5" << QStringList{"1.5", "0.5"};
    QTest::newRow("negative exponent") << "1e-5" << QStringList{"1e-5"};
    QTest::newRow("upper-case exponent") << "1E5" << QStringList{"1E5"};
    QTest::newRow("signed exponent") << "1e+5" << QStringList{"1e+5"};
    QTest::newRow("writer's large number") << "1.23457e+06" << QStringList{"1.23457e+06"};
    // A plus sign outside an exponent is dropped, while the one in 1e+5 stays part of the number.
    QTest::newRow("plus only separates") << "+5" << QStringList{"5"};
    // An e belongs to the number only if digits follow; otherwise it becomes a letter token of its
    // own.
    QTest::newRow("exponent without digits") << "1e" << QStringList{"1", "e"};
    QTest::newRow("blanks tabs lines") << " M\t1\n2 \r\nz" << QStringList{"M", "1", "2", "z"};
    QTest::newRow("every letter alone") << "Mm5X" << QStringList{"M", "m", "5", "X"};
}

void TstPathData::split()
{
    QFETCH(QString, text);
    QFETCH(QStringList, tokens);
    // The leftover entry shows that pathSplit replaces the content of the list and doesn't append
    // to it.
    QStringList out{"stale"};
    SvgPath::pathSplit(&out, text);
    QCOMPARE(out, tokens);
}

void TstPathData::nextCommand()
{
    // Lower case means relative. E is a letter but no path command, so the second call fails.
    QStringList tokens{"q", "E", "Z"};
    EN_SVG_PATH_ELE type = SVG_PATH_ELE_NONE;
    EN_SVG_PATH_VALUE value = SVG_PATH_VALUE_ABSOLUTE;
    QVERIFY(SvgPath::pathGetNextCmd(&tokens, &type, &value));
    QCOMPARE(type, SVG_PATH_ELE_Q);
    QCOMPARE(value, SVG_PATH_VALUE_RELATIVE);

    // The expected message has to be announced before the call that prints it, and the test fails
    // if it never comes.
    QTest::ignoreMessage(QtDebugMsg, "");
    QVERIFY(!SvgPath::pathGetNextCmd(&tokens, &type, &value));
    // The rejected letter has been taken off the list all the same, so the next call goes on with
    // Z.
    QCOMPARE(tokens, QStringList{"Z"});

    QVERIFY(SvgPath::pathGetNextCmd(&tokens, &type, &value));
    QCOMPARE(type, SVG_PATH_ELE_Z);
    QCOMPARE(value, SVG_PATH_VALUE_ABSOLUTE);

    // The list is empty by now, which also counts as a failure.
    QTest::ignoreMessage(QtDebugMsg, "");
    QVERIFY(!SvgPath::pathGetNextCmd(&tokens, &type, &value));
}

void TstPathData::nextNumber()
{
    QStringList tokens{"25.4", "25.4", "abc", "inf"};
    qreal value = -1;
    // The last argument switches unit conversion on. At 90 pixels per inch, 25.4 mm is one inch
    // and so 90 pixels; with the switch off the number stays 25.4.
    QVERIFY(SvgPath::pathGetNextNum(&tokens, &value, SVG_UNIT_MM, 90, true));
    QCOMPARE(value, 25.4 * (90 / 25.4));
    QVERIFY(SvgPath::pathGetNextNum(&tokens, &value, SVG_UNIT_MM, 90, false));
    QCOMPARE(value, 25.4);

    QTest::ignoreMessage(QtDebugMsg, "\"abc\"");
    // A token that isn't a finite number is consumed and sets the value to 0.
    QVERIFY(!SvgPath::pathGetNextNum(&tokens, &value, SVG_UNIT_NONE, 90, true));
    QCOMPARE(value, 0.0);
    QTest::ignoreMessage(QtDebugMsg, "\"inf\"");
    QVERIFY(!SvgPath::pathGetNextNum(&tokens, &value, SVG_UNIT_NONE, 90, true));
    QCOMPARE(value, 0.0);
    QVERIFY(tokens.isEmpty());

    // With no token left the call fails as well, but the value keeps what it held before.
    value = 7;
    QTest::ignoreMessage(QtDebugMsg, "");
    QVERIFY(!SvgPath::pathGetNextNum(&tokens, &value, SVG_UNIT_NONE, 90, true));
    QCOMPARE(value, 7.0);

    // A number that overflows on its way into pixels does not convert.
    tokens = QStringList{"1e308"};
    // 1e308 is a valid double, but 1e308 inches at 300 pixels per inch would be 3e310, above the
    // double limit of about 1.8e308.
    QTest::ignoreMessage(QtDebugMsg, "\"1e308\"");
    QVERIFY(!SvgPath::pathGetNextNum(&tokens, &value, SVG_UNIT_IN, 300, true));
}

void TstPathData::load_data()
{
    // The unit column is an int and is cast back in load. The messages column lists the debug
    // output that the text has to cause.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("unit");
    QTest::addColumn<bool>("result");
    QTest::addColumn<Elements>("elements");
    QTest::addColumn<QStringList>("messages");

    const int none = SVG_UNIT_NONE;
    const QStringList quiet;
    const auto M = SVG_PATH_ELE_M;
    const auto L = SVG_PATH_ELE_L;

    QTest::newRow("moveto") << "M 10 20" << none << true << Elements{pt(M, 10, 20)} << quiet;
    QTest::newRow("too short") << "M10" << none << false << Elements{}
                               << QStringList{"Path string is short."};
    // A leading m has no point to be relative to, so 10 20 is taken as absolute. The next pair is
    // a relative line: 10+5 and 20+5 give 15,25.
    QTest::newRow("first m absolute, pairs relative")
        << "m 10 20 5 5" << none << true << Elements{pt(M, 10, 20), pt(L, 15, 25)} << quiet;
    QTest::newRow("second m relative") << "M 1 1 m 10 20" << none << true
                                       << Elements{pt(M, 1, 1), pt(M, 11, 21)} << quiet;
    QTest::newRow("M pairs absolute") << "M 1 1 2 2 3 3" << none << true
                                      << Elements{pt(M, 1, 1), pt(L, 2, 2), pt(L, 3, 3)} << quiet;
    // H and V fill in the missing coordinate from the current point: from 10,5 the step h -2 gives
    // 8,5, and v -1 then gives 8,4.
    QTest::newRow("horizontal and vertical")
        << "M0 0 H 10 V 5 h -2 v -1" << none << true
        << Elements{pt(M, 0, 0), pt(SVG_PATH_ELE_H, 10, 0), pt(SVG_PATH_ELE_V, 10, 5),
                    pt(SVG_PATH_ELE_H, 8, 5), pt(SVG_PATH_ELE_V, 8, 4)}
        << quiet;
    // T mirrors the last control point at the current point: 2*(20,0) - (10,10) = (30,-10).
    QTest::newRow("smooth quadratic reflects")
        << "M0 0 Q 10 10 20 0 T 40 0" << none << true
        << Elements{pt(M, 0, 0), quad(SVG_PATH_ELE_Q, {0, 0}, {10, 10}, {20, 0}),
                    quad(SVG_PATH_ELE_T, {20, 0}, {30, -10}, {40, 0})}
        << quiet;
    // With no quadratic before it, T has nothing to mirror and uses the current point as control
    // point.
    QTest::newRow("smooth quadratic after line")
        << "M0 0 L 10 0 T 20 0" << none << true
        << Elements{pt(M, 0, 0), pt(L, 10, 0), quad(SVG_PATH_ELE_T, {10, 0}, {10, 0}, {20, 0})}
        << quiet;
    // A T can mirror the derived control point of the T before it: 2*(4,1) - (2,3) = (6,-1), then
    // 2*(7,1) - (6,-1) = (8,3).
    QTest::newRow("relative quadratic and chained smooth")
        << "M1 1 q 1 2 3 0 t 3 0 t 3 0" << none << true
        << Elements{pt(M, 1, 1), quad(SVG_PATH_ELE_Q, {1, 1}, {2, 3}, {4, 1}),
                    quad(SVG_PATH_ELE_T, {4, 1}, {6, -1}, {7, 1}),
                    quad(SVG_PATH_ELE_T, {7, 1}, {8, 3}, {10, 1})}
        << quiet;
    // S mirrors the second control point of the cubic before it: 2*(10,0) - (10,10) = (10,-10).
    // The text supplies only its second control point and its end.
    QTest::newRow("smooth cubic reflects")
        << "M0 0 C 0 10 10 10 10 0 S 20 -10 20 0" << none << true
        << Elements{pt(M, 0, 0), cubic(SVG_PATH_ELE_C, {0, 0}, {0, 10}, {10, 10}, {10, 0}),
                    cubic(SVG_PATH_ELE_S, {10, 0}, {10, -10}, {20, -10}, {20, 0})}
        << quiet;
    // Relative control points count from the start of the curve, not from each other: with start
    // 1,1 the pair 1 1 gives 2,2. The line in between makes the s start with its control point at
    // 5,5.
    QTest::newRow("relative cubic, smooth without cubic before")
        << "M1 1 c 0 1 1 1 1 0 L 5 5 s 1 1 2 0" << none << true
        << Elements{pt(M, 1, 1), cubic(SVG_PATH_ELE_C, {1, 1}, {1, 2}, {2, 2}, {2, 1}),
                    pt(L, 5, 5), cubic(SVG_PATH_ELE_S, {5, 5}, {5, 5}, {6, 6}, {7, 5})}
        << quiet;
    // Z moves the current point back to the start of the subpath, so l 5 5 ends at 5,5 and not at
    // 15,15.
    QTest::newRow("close returns to start")
        << "M0 0 L 10 10 Z l 5 5" << none << true
        << Elements{pt(M, 0, 0), pt(L, 10, 10), pt(SVG_PATH_ELE_Z, 0, 0), pt(L, 5, 5)} << quiet;
    QTest::newRow("close to last moveto")
        << "M0 0 L 5 5 M 20 20 L 30 30 z" << none << true
        << Elements{pt(M, 0, 0), pt(L, 5, 5), pt(M, 20, 20), pt(L, 30, 30),
                    pt(SVG_PATH_ELE_Z, 20, 20)}
        << quiet;
    QTest::newRow("arc with zero radius is a line")
        << "M0 0 A 0 5 0 0 1 10 0" << none << true << Elements{pt(M, 0, 0), pt(L, 10, 0)} << quiet;
    // An arc that ends where it starts draws nothing and leaves no element, yet the text still
    // counts as read.
    QTest::newRow("arc to the current point skipped")
        << "M5 5 A 3 3 0 0 1 5 5" << none << true << Elements{pt(M, 5, 5)} << quiet;
    QTest::newRow("negative radii made positive")
        << "M0 0 A -5 -5 0 0 1 10 0" << none << true
        << Elements{pt(M, 0, 0), arc({0, 0}, {10, 0}, {5, 5}, 0, false, true)} << quiet;
    // Each arc flag is a single digit, so the token 11 has to be read as two flags. As one number
    // it would shift all the values after it.
    QTest::newRow("arc flags without separators")
        << "M0 0 a5 5 0 11 10 10" << none << true
        << Elements{pt(M, 0, 0), arc({0, 0}, {10, 10}, {5, 5}, 0, true, true)} << quiet;
    // 0110 holds flag 0, flag 1 and the x coordinate 10.
    QTest::newRow("arc flags run into the end point")
        << "M0 0 A5 5 30 0110 10" << none << true
        << Elements{pt(M, 0, 0), arc({0, 0}, {10, 10}, {5, 5}, 30, false, true)} << quiet;
    // 01.5 holds flag 0, flag 1 and the fraction .5, so the end point is 0.5,1.5.
    QTest::newRow("minified arc, fraction after the flags")
        << "M0 0 a1 1 0 01.5 1.5" << none << true
        << Elements{pt(M, 0, 0), arc({0, 0}, {0.5, 1.5}, {1, 1}, 0, false, true)} << quiet;
    // One letter can carry several arcs, and the second one starts at 10,0, where the first ended.
    QTest::newRow("arc flags as separate numbers")
        << "M0 0 A 5 5 0 1 0 10 0 5 5 0 0 0 20 0" << none << true
        << Elements{pt(M, 0, 0), arc({0, 0}, {10, 0}, {5, 5}, 0, true, false),
                    arc({10, 0}, {20, 0}, {5, 5}, 0, false, false)}
        << quiet;
    QTest::newRow("letter without numbers") << "M0 0 L" << none << true << Elements{pt(M, 0, 0)}
                                            << quiet;
    // A failed text still leaves the elements read before the failure, here the moveto.
    QTest::newRow("incomplete pair") << "M0 0 L 10" << none << false << Elements{pt(M, 0, 0)}
                                     << QStringList{"", ""};
    QTest::newRow("no command letter") << "M 0 0 X 5 5" << none << false << Elements{pt(M, 0, 0)}
                                       << QStringList{"", "Cannot get next path."};
    // Z takes no numbers, so the 5 is read where a command letter is due.
    QTest::newRow("number after close") << "M0 0 Z 5 5" << none << false
                                        << Elements{pt(M, 0, 0), pt(SVG_PATH_ELE_Z, 0, 0)}
                                        << QStringList{"", "Cannot get next path."};
    QTest::newRow("moveto without pair") << "M a b" << none << false << Elements{}
                                         << QStringList{"\"a\"", "Cannot get next path element M value A."};
    QTest::newRow("moveto next pair incomplete")
        << "M 1 2 3" << none << false << Elements{pt(M, 1, 2)}
        << QStringList{"", "Cannot get next path element M value A next."};
    // The second m sits where the y coordinate is due, so the pair fails before any element is
    // stored.
    QTest::newRow("relative moveto first")
        << "m 1 m 2 3" << none << false << Elements{}
        << QStringList{"\"m\"", "Cannot get next path element M prevElement NONE."};
    QTest::newRow("relative moveto later")
        << "M 1 1 m x" << none << false << Elements{pt(M, 1, 1)}
        << QStringList{"\"x\"", "Cannot get next path element M prevElement Other NONE."};
    // The third number opens another pair that has no y, so only the complete pair 1,2 is kept.
    QTest::newRow("relative moveto next pair incomplete")
        << "m 1 2 3" << none << false << Elements{pt(M, 1, 2)}
        << QStringList{"", "Cannot get next path element M prevElement Other NONE next."};
    QTest::newRow("millimetres to pixels") << "M 25.4 0" << int(SVG_UNIT_MM) << true
                                           << Elements{pt(M, 25.4 * (90 / 25.4), 0)} << quiet;
    // Only lengths are converted: the radii 2.54 mm become 9 pixels and the end 5.08 mm becomes
    // 18. The rotation stays 90 degrees, and a scaled flag would no longer be 0 or 1.
    QTest::newRow("arc rotation and flags not converted")
        << "M 0 0 A 2.54 2.54 90 0 1 5.08 0" << int(SVG_UNIT_MM) << true
        << Elements{pt(M, 0, 0),
                    arc({0, 0}, {5.08 * (90 / 25.4), 0}, {2.54 * (90 / 25.4), 2.54 * (90 / 25.4)},
                        90, false, true)}
        << quiet;
    QTest::newRow("exponents in every form")
        << "M 1E2 1e+2 L 1e-1 -1.5E+1 2.5e+06 1e-05" << none << true
        << Elements{pt(M, 100, 100), pt(L, 0.1, -15), pt(L, 2.5e6, 1e-5)} << quiet;
    QTest::newRow("leading dots") << "M-.5.5 L1.5.5" << none << true
                                  << Elements{pt(M, -0.5, 0.5), pt(L, 1.5, 0.5)} << quiet;
    // Letters are split one by one, so L finds no number and ends without an element; n then fails
    // as a command letter.
    QTest::newRow("not a number spelt out") << "M 0 0 L nan 0" << none << false
                                            << Elements{pt(M, 0, 0)}
                                            << QStringList{"", "Cannot get next path."};
    QTest::newRow("overflowing number") << "M 0 0 L 1e999 0" << none << false
                                        << Elements{pt(M, 0, 0)} << QStringList{"", "Cannot get next path."};
    // Both numbers are finite, but their sum 2e308 isn't, so the check has to cover the computed
    // point as well as the numbers read.
    QTest::newRow("relative sum overflows") << "M 1e308 0 l 1e308 0" << none << false
                                            << Elements{pt(M, 1e308, 0)} << QStringList{""};
}

void TstPathData::load()
{
    QFETCH(QString, text);
    QFETCH(int, unit);
    QFETCH(bool, result);
    QFETCH(Elements, elements);
    QFETCH(QStringList, messages);

    // The messages are registered before loadPath runs, because Qt Test only matches output that
    // comes after the call.
    for (const QString &message : messages)
        QTest::ignoreMessage(QtDebugMsg, message.toUtf8().constData());
    SvgPath path;
    QCOMPARE(path.loadPath(text, static_cast<EN_SVG_UNIT>(unit), 90), result);
    // Comparing descriptions instead of elements makes a failure show readable text.
    QCOMPARE(describe(path.getElements()), describe(elements));
}

void TstPathData::emptyTextKeepsElements()
{
    SvgPath path;
    QVERIFY(path.loadPath("M 1 1 L 2 2", SVG_UNIT_NONE, 90));
    // An empty text is refused before the old elements are cleared, so the two from the first call
    // survive.
    QTest::ignoreMessage(QtDebugMsg, "Path string is empty.");
    QVERIFY(!path.loadPath("", SVG_UNIT_NONE, 90));
    QCOMPARE(path.getElements().size(), 2);
    // A later text replaces the elements.
    QVERIFY(path.loadPath("M 5 5", SVG_UNIT_NONE, 90));
    QCOMPARE(path.getElements().size(), 1);
}

// Random path texts of every command, absolute and relative, with numbers in
// the forms the grammar allows; the elements read back must be exactly the
// geometry that was written. Coordinates are quarters, so relative sums are
// exact.
void TstPathData::roundTrip()
{
    // The fixed seed makes each run build the same texts, so a failure can be repeated.
    QRandomGenerator random(20261215);
    // Gives -100 to 100 in steps of 0.25. Such values are exact in binary, so adding relative
    // steps brings no rounding error.
    const auto quarter = [&random]() { return random.bounded(-400, 401) / 4.0; };
    // Writes the same value in one of several forms; 0.25 may come out as 25e-2, 25E-02, .25 or
    // with a full exponent. Seventeen significant digits are enough to get the same double back.
    const auto numberText = [&random](double v) {
        switch (random.bounded(5)) {
        case 0:
            return QString::number(v * 100, 'g', 17) + "e-2";
        case 1:
            return QString::number(v * 100, 'g', 17) + "E-02";
        case 2:
            // Drops the zero before the dot, so -0.25 becomes -.25. Zero itself is left out,
            // because cutting its only digit would leave no number.
            if (std::abs(v) < 1 && v != 0)
                return QString(v < 0 ? "-" : "") + QString::number(std::abs(v), 'g', 17).mid(1);
            return QString::number(v, 'g', 17);
        case 3:
            return QString::number(v, 'e', 17).replace("e", "E");
        default:
            return QString::number(v, 'g', 17);
        }
    };

    for (int round = 0; round < 300; ++round) {
        QString text;
        Elements expected;
        QPointF current;
        QPointF lastControl;
        QPointF subpathStart;
        EN_SVG_PATH_ELE previous = SVG_PATH_ELE_NONE;

        // A minus sign can separate numbers by itself, so about half of the negative numbers
        // follow the previous one directly. The others get a blank, comma or tab.
        const auto write = [&](double v) {
            const QString piece = numberText(v);
            static const char *const separators[] = {" ", ",", " , ", "\t"};
            if (piece.startsWith('-') && random.bounded(2))
                text += piece;
            else
                text += separators[random.bounded(4)] + piece;
        };
        // Relative points are written as the difference from current, so this has to run before
        // current moves to the new end point.
        const auto writePoint = [&](const QPointF &p, bool relative) {
            const QPointF shown = relative ? p - current : p;
            write(shown.x());
            write(shown.y());
        };
        // Besides storing the expected element it records its type, which the next T or S needs to
        // decide whether to mirror.
        const auto add = [&](const SvgPathEle &ele) {
            expected << ele;
            previous = ele.getPathEle();
        };

        const int commands = random.bounded(1, 12);
        for (int c = 0; c < commands; ++c) {
            // A path has to open with a moveto, so the first command is fixed to M and later ones
            // are free.
            const int kind = c == 0 ? 0 : random.bounded(9);
            const bool relative = random.bounded(2);
            // One or two sets of values per letter, so the implied repetition of a command is
            // covered too.
            const int repeats = random.bounded(1, 3);
            const auto letter = [&](char upper) {
                text += ' ';
                text += relative ? QChar(upper).toLower() : QChar(upper);
            };
            switch (kind) {
            case 0:
                letter('M');
                for (int r = 0; r < repeats; ++r) {
                    const QPointF p(quarter(), quarter());
                    // The first pair of the whole path is written as absolute even after a
                    // lower-case m, matching how the reader takes it. Each later pair follows the
                    // case of the letter.
                    writePoint(p, relative && (r > 0 || previous != SVG_PATH_ELE_NONE));
                    // Further pairs after a moveto are lines, and only the first pair sets the
                    // point that Z returns to.
                    add(pt(r == 0 ? SVG_PATH_ELE_M : SVG_PATH_ELE_L, p.x(), p.y()));
                    if (r == 0)
                        subpathStart = p;
                    current = p;
                }
                break;
            case 1:
                letter('L');
                for (int r = 0; r < repeats; ++r) {
                    const QPointF p(quarter(), quarter());
                    writePoint(p, relative);
                    add(pt(SVG_PATH_ELE_L, p.x(), p.y()));
                    current = p;
                }
                break;
            case 2:
            case 3: {
                const bool horizontal = kind == 2;
                letter(horizontal ? 'H' : 'V');
                for (int r = 0; r < repeats; ++r) {
                    const double v = quarter();
                    // Just one coordinate is written, and a relative one is measured on its own
                    // axis; the other comes from current.
                    write(relative ? v - (horizontal ? current.x() : current.y()) : v);
                    const QPointF p = horizontal ? QPointF(v, current.y()) : QPointF(current.x(), v);
                    add(pt(horizontal ? SVG_PATH_ELE_H : SVG_PATH_ELE_V, p.x(), p.y()));
                    current = p;
                }
                break;
            }
            case 4: {
                const bool smooth = random.bounded(2);
                letter(smooth ? 'T' : 'Q');
                for (int r = 0; r < repeats; ++r) {
                    QPointF control;
                    if (smooth) {
                        // This has to be decided before add changes previous. In a repeated T the
                        // second one sees the first and mirrors its derived control point.
                        const bool reflect =
                            previous == SVG_PATH_ELE_Q || previous == SVG_PATH_ELE_T;
                        control = reflect ? 2 * current - lastControl : current;
                    } else {
                        control = QPointF(quarter(), quarter());
                        writePoint(control, relative);
                    }
                    const QPointF end(quarter(), quarter());
                    writePoint(end, relative);
                    add(quad(smooth ? SVG_PATH_ELE_T : SVG_PATH_ELE_Q, current, control, end));
                    current = end;
                    // Quadratic and cubic curves share lastControl, so the check of previous is
                    // what keeps a T from mirroring a cubic's control point.
                    lastControl = control;
                }
                break;
            }
            case 5: {
                const bool smooth = random.bounded(2);
                letter(smooth ? 'S' : 'C');
                for (int r = 0; r < repeats; ++r) {
                    QPointF control1;
                    if (smooth) {
                        const bool reflect =
                            previous == SVG_PATH_ELE_C || previous == SVG_PATH_ELE_S;
                        control1 = reflect ? 2 * current - lastControl : current;
                    } else {
                        control1 = QPointF(quarter(), quarter());
                        // Both control points and the end are written against the same start,
                        // because current only moves once the curve is complete.
                        writePoint(control1, relative);
                    }
                    const QPointF control2(quarter(), quarter());
                    const QPointF end(quarter(), quarter());
                    writePoint(control2, relative);
                    writePoint(end, relative);
                    add(cubic(smooth ? SVG_PATH_ELE_S : SVG_PATH_ELE_C, current, control1,
                              control2, end));
                    current = end;
                    lastControl = control2;
                }
                break;
            }
            case 6:
            case 7: {
                letter('A');
                for (int r = 0; r < repeats; ++r) {
                    QPointF end(quarter(), quarter());
                    // The reader drops an arc that ends at its start, but an element is expected
                    // here for each arc, so such an end point is drawn again.
                    while (end.x() == current.x() && end.y() == current.y())
                        end = QPointF(quarter(), quarter());
                    // Radii run from 0.25 to 50 and are never zero, since a zero radius would be
                    // read back as a line.
                    const double rx = random.bounded(1, 201) / 4.0;
                    const double ry = random.bounded(1, 201) / 4.0;
                    const double rotation = random.bounded(-180, 181);
                    const bool largeArc = random.bounded(2);
                    const bool sweep = random.bounded(2);
                    // A quarter of the arcs get a negative x radius in the text, while the
                    // expected element keeps the positive one.
                    write(random.bounded(4) == 0 ? -rx : rx);
                    write(ry);
                    write(rotation);
                    text += ' ';
                    text += largeArc ? '1' : '0';
                    // The two flags may touch, which gives the reader tokens such as 01 or 11 to
                    // take apart.
                    if (random.bounded(2))
                        text += ' ';
                    text += sweep ? '1' : '0';
                    // The end point may follow the flags without a separator.
                    const QPointF shown = relative ? end - current : end;
                    const QString x = numberText(shown.x());
                    // The space is left out only if the number starts with a digit: flags 01 and x
                    // 10 give 0110. Numbers that start with a minus or a dot keep the space.
                    text += (random.bounded(2) && x.at(0).isDigit() ? "" : " ") + x;
                    write(shown.y());
                    add(arc(current, end, {rx, ry}, rotation, largeArc, sweep));
                    current = end;
                }
                break;
            }
            default:
                letter('Z');
                add(pt(SVG_PATH_ELE_Z, subpathStart.x(), subpathStart.y()));
                // The next command may be something other than a moveto, and then it continues
                // from the start of the closed subpath.
                current = subpathStart;
                break;
            }
        }

        SvgPath path;
        // The whole text goes into the failure message, so a failing path can be copied into the
        // table above as a row of its own.
        if (!path.loadPath(text, SVG_UNIT_NONE, 90))
            QFAIL(qPrintable("not read: " + text));
        const QStringList got = describe(path.getElements());
        const QStringList want = describe(expected);
        if (got != want)
            QFAIL(qPrintable(text + "\n got  " + got.join(" | ") + "\n want " + want.join(" | ")));
    }
}

QTEST_GUILESS_MAIN(TstPathData)
#include "tst_pathData.moc"
