/*
 * Tests the time estimate for G-code against a second, plainer version of it. A text is read into
 * elements, lists of label, G number, x, y and speed with the origin at both ends; neighbouring
 * elements become ProcessLine objects, and their times add up to the seconds. The references do
 * the same with regular expressions and a sum over the whole list, and tables pin down selected
 * results. Speeds, position, pitch and row data carry over from line to line, so the order of
 * lines in a text matters.
 */
#include "common/jobGroups.h"
#include "transfer/processLine.h"
#include "transfer/processTime.h"

#include <QRandomGenerator>
#include <QRegExp>
#include <QtTest>

#include <cmath>

namespace {

// The five strings are compared as text, so "10.00" and "10" are different coordinates.
QStringList element(const QString &label, const QString &gNumber, const QString &x, const QString &y,
                    const QString &speed)
{
    return QStringList{label, gNumber, x, y, speed};
}

QStringList origin()
{
    return element("origin", "0", "0", "0", "10000");
}

// The reader as written with the regular expressions that define the line
// forms; the estimator's own matcher must give exactly the same elements.
QList<QStringList> referenceElements(const QString &gcode, int seekSpeed)
{
    // The groups are greedy, so "G1FF5" splits into "1F" and "5". The first is no integer and
    // converts to 0, and 5 becomes the seek speed.
    QRegExp speedLine("[G](.+)[F](.+)");
    QRegExp move("[G](.+)[X](.+)[Y](.+)");
    QRegExp pitchLine("[G](.+)[P](.+)");
    // Takes zeros directly after the G and is searched anywhere in the line, so "G1G00X3Y4"
    // matches from its second G, while move matches the same line from the first.
    QRegExp rapid("[G][0]+[X](.+)[Y](.+)");
    // \s takes a single white space character, a tab included. Nothing anchors the pattern, so "G8
    // R01" matches too.
    QRegExp rowStart0("[G][8]\\s[R][0]");
    QRegExp rowStart1("[G][8]\\s[R][1]");
    QRegExp rowData("[G][8]\\s[D](.+)");

    int feed = 6000;
    int seek = seekSpeed;
    double x = 0;
    double y = 0;
    // The y of the latest rapid move; comparing y with it tells the first row from those that
    // follow.
    double rowStartY = 0;
    double pitch = 0;
    QString data;
    const auto number = [](double v) { return QString::number(v, 'g', 6); };

    QList<QStringList> elements{origin()};
    for (const QString &line : gcode.split('\n')) {
        if (speedLine.indexIn(line) >= 0) {
            // A G number other than 1, unreadable ones included, sets the seek speed, and an
            // unreadable speed sets 0.
            if (speedLine.cap(1).toInt() == 1)
                feed = speedLine.cap(2).toInt();
            else
                seek = speedLine.cap(2).toInt();
            // A speed line ends here even when it holds more: "G1F500 G8 R0" converts "500 G8 R0"
            // to a feed of 0, and its row start is ignored.
            continue;
        }
        // From here on a line can match several patterns, and each match takes effect in this
        // order. "G00X1Y2G8 R0" is a move, then a rapid, then a row start, and the row start uses
        // the y just set, which is 0 because "2G8 R0" does not convert.
        if (move.indexIn(line) >= 0) {
            const int speed = move.cap(1).toInt() == 1 ? feed : seek;
            elements << element(move.cap(0), move.cap(1), move.cap(2), move.cap(3), QString::number(speed));
        }
        if (pitchLine.indexIn(line) >= 0)
            pitch = pitchLine.cap(2).toDouble();
        if (rapid.indexIn(line) >= 0) {
            x = rapid.cap(1).toDouble();
            y = rapid.cap(2).toDouble();
            rowStartY = y;
        }
        if (rowStart0.indexIn(line) >= 0) {
            elements << element(rowStart0.cap(0), "1", number(x - 5.0), number(y), QString::number(feed));
            // On the first row y still equals rowStartY, so there is no step to a new row and the
            // data collected so far stay.
            if (y != rowStartY) {
                y += pitch;
                elements << element("G8 R0", "1", number(x - 5.0), number(y), QString::number(feed));
                data.clear();
            }
        }
        if (rowStart1.indexIn(line) >= 0) {
            // Each data character is one pitch wide: with x = 10, pitch 0.1 and ten characters the
            // row ends at 10 + 1 + 5 = 16. The second element, one pitch further in y, is the step
            // to the next row.
            const double endX = x + data.size() * pitch + 5.0;
            elements << element(rowStart1.cap(0), "1", number(endX), number(y), QString::number(feed));
            y += pitch;
            elements << element("G8 R1", "1", number(endX), number(y), QString::number(feed));
            data.clear();
        }
        // Data lines add up until a row change clears them; their length alone is used.
        if (rowData.indexIn(line) >= 0)
            data += rowData.cap(1);
    }
    elements << origin();
    return elements;
}

QString describe(const QList<QStringList> &elements)
{
    QStringList lines;
    for (const QStringList &e : elements)
        lines << e.join(" | ");
    return lines.join("\n");
}

// The time model over the whole list of lines, as it is defined.
int referenceSeconds(const ProcessTime &estimate)
{
    const QList<ProcessLine> lines = estimate.createProcessLineList(estimate.createElementOfPointList());
    double total = 0.0;
    // The last line, the move home, is left out of the total; it only gives its speed and
    // direction to the turn before it.
    for (int i = 0; i + 1 < lines.size(); ++i) {
        const ProcessLine &line = lines.at(i);
        const ProcessLine &next = lines.at(i + 1);
        if (line.getSpeed() <= 0)
            continue;
        double time = line.calcProcessTime();
        const double length = line.calcLength();
        const double nextSpeed = next.getSpeed() / 60.0;
        // The time to reach the next speed at 500 per second squared: 10000 per minute is 166.7
        // per second and takes 1/3 s.
        double corner = nextSpeed / 500.0;
        // If the line is too short for that, the line with its turn takes sqrt(4 * length / 500)
        // in all, which is why time is subtracted. A length of 10 at 50 per second gives 0.283 -
        // 0.2 = 0.083 s for the turn.
        if (length != 0.0 && nextSpeed * corner > length)
            corner = std::sqrt(4.0 * length / 500.0) - time;
        // A bend that keeps both direction codes costs nothing.
        if (line.calcAngleTo(next) != 0.0
            && (line.xDirection() != next.xDirection() || line.yDirection() != next.yDirection()))
            time += corner;
        if (std::isfinite(time))
            total += time;
    }
    return int(total);
}

// A job of count zigzag moves, each a second long and each turn costing two
// seconds, with a raster row and a change of speed every 1,000 moves, as
// pieces of a few lines each.
QList<QStringList> zigzagJob(int count)
{
    // Newlines at both ends of a piece, pieces without one, an empty group and an empty piece all
    // occur in the job, because reading by pieces has to end lines where the joined text does.
    QList<QStringList> groups {{QStringLiteral("\nM96X400Y800\n"), QStringLiteral("\nG0F3000\n")}};
    QStringList pieces;
    for (int i = 0; i < count; ++i) {
        if (i % 1000 == 0) {
            pieces << QStringLiteral("G1F%1\nS255").arg(60000 + i);
            pieces << QStringLiteral("G08P0.1\nG00X10Y%1\nG8 R0\nG8 D0123456789\nG8 R1").arg(i);
        }
        pieces << QStringLiteral("G1X%1Y%2").arg(i % 2 == 0 ? 1000 : 0).arg(i * 0.5);
        // Tested with >= because each thousandth move adds three pieces at once, which can step
        // over seven.
        if (pieces.size() >= 7) {
            groups << pieces;
            pieces.clear();
        }
    }
    groups << pieces << QStringList() << QStringList {QString(), QStringLiteral("~\n")};
    return groups;
}

int estimate(const QString &text)
{
    return ProcessTime(text).calc();
}

// The vector G-code of a 10 mm square drawn at 25.4 dpi, placed at (20, 30)
// with one row of speed 3000, power 50 and two passes.
const char *const SquareTwoPasses =
    "G1F3000\nS127\n"
    "G0X20.00Y30.00\nG1X30.00Y30.00\nG1X30.00Y40.00\nG1X20.00Y40.00\nG1X20.00Y30.00\n"
    "\n~\n"
    "G0X20.00Y30.00\nG1X30.00Y30.00\nG1X30.00Y40.00\nG1X20.00Y40.00\nG1X20.00Y30.00\n"
    "\n~\n";

} // namespace

class TstProcessTime : public QObject
{
    Q_OBJECT

private slots:
    void matcherAgreesWithPatterns_data();
    void matcherAgreesWithPatterns();
    void matcherAgreesOnRandomLines();
    void rasterPoints_data();
    void rasterPoints();
    void estimates_data();
    void estimates();
    void emptyText();
    void directionCodes_data();
    void directionCodes();
    void lineTypes_data();
    void lineTypes();
    void longJobIsEstimatedWhole_data();
    void longJobIsEstimatedWhole();
};

void TstProcessTime::matcherAgreesWithPatterns_data()
{
    QTest::addColumn<QString>("text");
    // Each pattern alone, the greedy groups, and lines that several patterns match.
    QTest::newRow("feed speed") << "G1F600\nG1X1Y1";
    QTest::newRow("seek speed") << "G0F3000\nG0X1Y1";
    QTest::newRow("speed with non-integer G") << "GxF12\nG0X1Y1\nG1X2Y2";
    QTest::newRow("speed greedy to last F") << "G1FF5\nG0X1Y1";
    QTest::newRow("F without value") << "G1F\nG1X1Y1";
    QTest::newRow("speed line hides move") << "G0F3000X10Y10\nG0X1Y1";
    QTest::newRow("speed line hides rows") << "G1F500 G8 R0\nG8 R0";
    QTest::newRow("moves") << "G1X10Y20\nG0X1Y2\nG01X5Y5\nG2X3Y4";
    QTest::newRow("move greedy groups") << "G1X1XY2Y3\nG1X1Y2X3Y4";
    QTest::newRow("move needs a text after Y") << "G1X5Y\nG1XY5\nG1X5Y5";
    QTest::newRow("move with spaces") << "G1 X5 Y6\n  G1X7Y8  ";
    QTest::newRow("rapid and move") << "G00X10.00Y20.00\nG0X3Y4\nG000X1Y2";
    QTest::newRow("rapid at a later G") << "G1G00X3Y4\nG8 R0\nG7 G0X1Y1\nG8 R0";
    QTest::newRow("rapid X too close to Y") << "G0XY1\nG00X1Y2G00XY\nG8 R0";
    QTest::newRow("pitch") << "G08P0.1000\nG00X0Y0\nG8 D111\nG8 R1\nG8 R0";
    QTest::newRow("pitch greedy") << "G08P0.1P0.2\nG00X0Y0\nG8 D1\nG8 R1";
    QTest::newRow("pitch without value") << "G08P\nG8P0.5\nG00X0Y0\nG8 D1\nG8 R1";
    QTest::newRow("row starts") << "G00X10.00Y20.00\nG08P0.1000\nG8 R0\nG8 D0000011111\nG8 R1\nG8 R0";
    QTest::newRow("row start with tab and no-break space") << "G00X1Y1\nG8\tR0\nG8 D1\nG8\u00a0R1";
    QTest::newRow("row start needs one space") << "G00X1Y1\nG8  R0\nG8R1\nxxG8 R1yy";
    // R0 is handled before R1 on both lines, whichever stands first in the text.
    QTest::newRow("both row starts on one line") << "G08P0.5\nG00X1Y1\nG8 D11\nG8 R0G8 R1\nG8 R1G8 R0";
    QTest::newRow("row start then digit") << "G08P0.5\nG00X1Y1\nG8 R10\nG8 R01";
    QTest::newRow("row data") << "G08P0.5\nG00X1Y1\nG8 D1010\nG8 D\nG8 DG8 D11\nG8\tD11\nG8 R1";
    QTest::newRow("data kept after rapid") << "G08P0.5\nG00X1Y1\nG8 D11111\nG00X2Y2\nG8 R0\nG8 R1";
    QTest::newRow("no pitch") << "G00X1Y1\nG8 R0\nG8 D11\nG8 R1\nG8 R0\nG8 R0";
    QTest::newRow("rapid, move and row start together") << "G08P0.5\nG00X1Y2G8 R0\nG8 R1";
    QTest::newRow("move and pitch together") << "G0X1Y2P5\nG00X0Y0\nG8 D1\nG8 R1";
    QTest::newRow("ignored lines")
        << "M96X400Y255\nS255\nG30\n~\n\nG90\nM80\nG08X5.00Z0\nG08N0\nG8 N0\nM81\nS0\ng1x1y1";
    // Unreadable numbers count as 0 in the calculation, but the move element keeps its text, here
    // "q." and "w".
    QTest::newRow("numbers that do not convert") << "G1Fabc\nG1Xq.Yw\nG00Xa1Yb2\nG08Pzz\nG8 R0\nG8 R1";
}

void TstProcessTime::matcherAgreesWithPatterns()
{
    QFETCH(QString, text);
    ProcessTime estimate(text);
    // Differs from the 6000 that applies without this call, so a setting that is ignored shows up.
    estimate.setSeekSpeed(4000);
    const QList<QStringList> actual = estimate.createElementOfPointList();
    const QList<QStringList> expected = referenceElements(text, 4000);
    QVERIFY2(actual == expected, qPrintable(describe(actual) + "\n--- expected\n" + describe(expected)));
}

void TstProcessTime::matcherAgreesOnRandomLines()
{
    const QString alphabet = QStringLiteral("GGG00018XXYYFPRD .\t\r5");
    QRandomGenerator random(20240611);
    for (int text = 0; text < 400; ++text) {
        QStringList lines;
        // Twelve lines share one text, so speeds, position, pitch and row data left by one line
        // are tested on the next.
        for (int l = 0; l < 12; ++l) {
            QString line;
            const int length = int(random.bounded(14));
            for (int i = 0; i < length; ++i)
                line += alphabet.at(int(random.bounded(alphabet.size())));
            lines << line;
        }
        const QString gcode = lines.join('\n');
        const QList<QStringList> actual = ProcessTime(gcode).createElementOfPointList();
        const QList<QStringList> expected = referenceElements(gcode, 6000);
        QVERIFY2(actual == expected, qPrintable("text:\n" + gcode + "\n--- got\n" + describe(actual)
                                                + "\n--- expected\n" + describe(expected)));
    }
}

void TstProcessTime::rasterPoints_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<QStringList>>("points");

    const QString rapidAndPitch = "G00X10.00Y20.00\nG08P0.1000\n";
    QTest::newRow("first row after a rapid position")
        << rapidAndPitch + "G8 R0"
        << QList<QStringList>{element("G00X10.00Y20.00", "00", "10.00", "20.00", "6000"),
                              element("G8 R0", "1", "5", "20", "6000")};
    // The first R0 stays at y = 20. R1 moves on to 20.1, and the second R0, now off the starting
    // y, moves on to 20.2, so two elements stand for each of these row changes.
    QTest::newRow("row back and next row")
        << "G1F3000\n" + rapidAndPitch + "G8 R0\nG8 D0011100000\nG8 N0\nG8 R1\nG8 R0"
        << QList<QStringList>{element("G00X10.00Y20.00", "00", "10.00", "20.00", "6000"),
                              element("G8 R0", "1", "5", "20", "3000"),
                              element("G8 R1", "1", "16", "20", "3000"),
                              element("G8 R1", "1", "16", "20.1", "3000"),
                              element("G8 R0", "1", "5", "20.1", "3000"),
                              element("G8 R0", "1", "5", "20.2", "3000")};
    QTest::newRow("without pitch rows do not advance")
        << "G00X10Y20\nG8 R0\nG8 D11\nG8 R1\nG8 R0"
        << QList<QStringList>{element("G00X10Y20", "00", "10", "20", "6000"),
                              element("G8 R0", "1", "5", "20", "6000"),
                              element("G8 R1", "1", "15", "20", "6000"),
                              element("G8 R1", "1", "15", "20", "6000"),
                              element("G8 R0", "1", "5", "20", "6000")};
    // Three characters from before the rapid and one after it make 10 + 4 * 1 + 5 = 19.
    QTest::newRow("row data survive a rapid position")
        << "G08P1\nG00X0Y0\nG8 D111\nG00X10Y5\nG8 R0\nG8 D1\nG8 R1"
        << QList<QStringList>{element("G00X0Y0", "00", "0", "0", "6000"),
                              element("G00X10Y5", "00", "10", "5", "6000"),
                              element("G8 R0", "1", "5", "5", "6000"),
                              element("G8 R1", "1", "19", "5", "6000"),
                              element("G8 R1", "1", "19", "6", "6000")};
    QTest::newRow("seek and feed speeds")
        << "G0F3000\nG0X1Y1\nG1F700\nG01X5Y5\nG00X2Y2"
        << QList<QStringList>{element("G0X1Y1", "0", "1", "1", "3000"),
                              element("G01X5Y5", "01", "5", "5", "700"),
                              element("G00X2Y2", "00", "2", "2", "3000")};
}

void TstProcessTime::rasterPoints()
{
    QFETCH(QString, text);
    QFETCH(QList<QStringList>, points);
    const QList<QStringList> expected = QList<QStringList>{origin()} + points + QList<QStringList>{origin()};
    const QList<QStringList> actual = ProcessTime(text).createElementOfPointList();
    QVERIFY2(actual == expected, qPrintable(describe(actual)));
}

void TstProcessTime::estimates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("seconds");

    // 6 s + 6 s of moves, 0.02 s for the turn, 1/3 s for the turn home.
    QTest::newRow("two feed moves") << "G1F600\nG1X60Y0\nG1X60Y60" << 12;
    // 100 at 10 per second, plus 1/3 s for the turn home, cut to 10.
    QTest::newRow("one feed move") << "G1F600\nG1X100Y0" << 10;
    // Five moves of about 1 s that keep both direction codes turn at no cost.
    QTest::newRow("turns without direction change")
        << "G1F6000\nG1X100Y1\nG1X200Y3\nG1X300Y6\nG1X400Y10\nG1X500Y15" << 5;
    // Square: the last side is too short to reach the return speed, so its
    // corner term is the accelerate-and-brake profile (sqrt(0.08) - 0.2 s).
    QTest::newRow("square, two passes") << QString(SquareTwoPasses) << 2;
    QTest::newRow("square after the parameter lines")
        << "\nM96X400Y255\n\nG0F3000\n~\nG30\nG90\nM80\n" + QString(SquareTwoPasses) + "M81\nS0\nG0X0Y0\n" << 3;
    QTest::newRow("speed 0 contributes nothing") << "G1F0\nG1X100Y0" << 0;
    // The line at speed 0 costs no time but still moves the start to x = 100, so the next one is
    // 60 long and takes 6 s, plus the turn.
    QTest::newRow("speed 0 between moves") << "G1F0\nG1X100Y0\nG1F600\nG1X100Y60" << 6;
    // "3000X1Y1" is no integer, so the seek speed becomes 0 and the G0 move adds nothing.
    QTest::newRow("garbled seek speed") << "G0F3000X1Y1\nG0X100Y0\nG1F600\nG1X100Y60" << 6;
    // Qt reads "inf" and "nan" as numbers; such moves are left out.
    QTest::newRow("non-finite coordinates") << "G1F600\nG1XinfY0\nG1X60Y0\nG1XnanY1\nG1X60Y0\nG1X60Y60" << 6;
    QTest::newRow("no moves") << "M96X400Y255\nS255\nG30\n~" << 0;
}

void TstProcessTime::estimates()
{
    QFETCH(QString, text);
    QFETCH(int, seconds);
    QCOMPARE(estimate(text), seconds);
}

void TstProcessTime::emptyText()
{
    const ProcessTime empty(QString{});
    const QList<QStringList> elements = empty.createElementOfPointList();
    QCOMPARE(elements, (QList<QStringList>{origin(), origin()}));
    const QList<ProcessLine> lines = empty.createProcessLineList(elements);
    // Two origins make one line, and as the last line it is not counted, hence the 0 seconds
    // below.
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.first().getLine(), QLineF(0, 0, 0, 0));
    QCOMPARE(lines.first().getType(), ProcessLine::Seek);
    QCOMPARE(lines.first().getSpeed(), 10000);
    QCOMPARE(empty.calc(), 0);
}

void TstProcessTime::directionCodes_data()
{
    QTest::addColumn<QPointF>("start");
    QTest::addColumn<QPointF>("end");
    QTest::addColumn<int>("xDir");
    QTest::addColumn<int>("yDir");

    QTest::newRow("still") << QPointF(1, 1) << QPointF(1, 1) << 0 << 0;
    // The codes are 4 for right and 1 for left, 3 for growing y and 2 for falling y, with 0 for no
    // movement.
    QTest::newRow("right and down") << QPointF(0, 0) << QPointF(1, 1) << 4 << 3;
    QTest::newRow("left and up") << QPointF(1, 1) << QPointF(0, 0) << 1 << 2;
    // Comparisons with NaN are false, and the codes expected are those of left and up.
    QTest::newRow("not a number") << QPointF(qQNaN(), qQNaN()) << QPointF(0, 0) << 1 << 2;
}

void TstProcessTime::directionCodes()
{
    QFETCH(QPointF, start);
    QFETCH(QPointF, end);
    QFETCH(int, xDir);
    QFETCH(int, yDir);
    const ProcessLine line(start, end, ProcessLine::Feed, 600);
    QCOMPARE(line.xDirection(), xDir);
    QCOMPARE(line.yDirection(), yDir);
}

void TstProcessTime::lineTypes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("type");

    QTest::newRow("seek") << "G0X1Y1" << 0;
    QTest::newRow("feed") << "G1X1Y1" << 1;
    QTest::newRow("raster jump") << "G00X1Y1" << 0;
    QTest::newRow("feed with leading zero") << "G01X1Y1" << 1;
    // Any G number that carries X and Y is a move; its number is kept as it is.
    QTest::newRow("arc command") << "G2X1Y1" << 2;
    QTest::newRow("set position") << "G92X1Y1" << 92;
}

void TstProcessTime::lineTypes()
{
    QFETCH(QString, text);
    QFETCH(int, type);
    const ProcessTime estimate(text);
    const QList<ProcessLine> lines = estimate.createProcessLineList(estimate.createElementOfPointList());
    // One line leads to the move and one home; a line takes type and speed from the element it
    // ends at.
    QCOMPARE(lines.size(), 2);
    QCOMPARE(int(lines.first().getType()), type);
    QCOMPARE(int(lines.last().getType()), 0);
}

// The estimate reads a long job a stretch at a time and its groups piece by
// piece: the same points and the same seconds as the whole joined text.
void TstProcessTime::longJobIsEstimatedWhole_data()
{
    QTest::addColumn<int>("moves");
    QTest::newRow("one stretch") << 100;
    QTest::newRow("just over one stretch") << 4094;
    QTest::newRow("several stretches") << 12345;
}

void TstProcessTime::longJobIsEstimatedWhole()
{
    QFETCH(int, moves);
    const QList<QStringList> groups = zigzagJob(moves);
    const QString text = JobGroups::joined(groups);
    const ProcessTime fromText(text);
    const ProcessTime fromGroups(groups);
    QCOMPARE(fromGroups.createElementOfPointList(), fromText.createElementOfPointList());
    const int seconds = referenceSeconds(fromText);
    // Keeps the comparison from passing on an estimate near 0: a zigzag of about 1000 at 1000 per
    // second takes 2.83 s with its turn, so the total lies well above one second for each move.
    QVERIFY(seconds >= moves);
    QCOMPARE(fromText.calc(), seconds);
    QCOMPARE(fromGroups.calc(), seconds);
}

QTEST_GUILESS_MAIN(TstProcessTime)
#include "tst_processTime.moc"
