/*
 * Checks how SvgParser turns SVG text into G-code strings. Most tests wrap a snippet in a small
 * SVG file, load it, call toGcode with a 2x2 matrix, an offset and a list of parameter rows, and
 * compare the strings; others call the static collecting, joining, simplifying and ordering steps
 * directly. At 25.4 dpi one SVG unit comes out as one millimetre, so path coordinates can be read
 * straight off the expected moves. The fill switch and hatch pitch live in the SysParam singleton,
 * so a value set by one test carries into the next unless it is put back. The later tests compare
 * long toolpaths by length and digest, or compare two parsers with each other.
 */
#include "common/sysParam.h"
#include "transfer/paramData.h"
#include "transfer/svgParser.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>

using Lines = QList<QList<QPointF>>;
// Lets Lines serve as a column type in the _data functions and be fetched again with QFETCH.
Q_DECLARE_METATYPE(Lines)

namespace {

// A drawing made in a temporary folder; the CorelDraw marker makes it 96 dpi.
// With another dpi it goes through its project data with that resolution, as
// a stored item would come back.
std::unique_ptr<SvgParser> drawing(const QString &body, double dpi = 96.0)
{
    // The folder and its file are deleted when this function returns, so whatever the parser needs
    // later must have been taken in during loadFile.
    QTemporaryDir dir;
    const QString path = dir.filePath("drawing.svg");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return nullptr;
    file.write("<?xml version=\"1.0\"?>\n<!-- CorelDraw -->\n"
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"500\" height=\"500\">"
               + body.toUtf8() + "</svg>");
    // Closing flushes the buffered text to disk; loadFile opens the path by itself and could
    // otherwise find a file cut short.
    file.close();
    auto parser = std::make_unique<SvgParser>();
    if (!parser->loadFile(path))
        return nullptr;
    // An exact comparison is fine here because callers pass literals. For another value the data
    // written by the first parser gets its "Dpi" entry overwritten and a second parser reads it,
    // so the first one is dropped and only the stored form is tested. readData reports success
    // with 0.
    if (dpi != 96.0) {
        QJsonObject data;
        parser->writeDown(data);
        data.insert("Dpi", dpi);
        auto stored = std::make_unique<SvgParser>();
        if (stored->readData(data) != 0)
            return nullptr;
        return stored;
    }
    return parser;
}

// Owns the parameter rows, while toGcode takes them as pointers. The pointers lead into the values
// list itself, so they hold only as long as this object lives and values is neither changed nor
// copied over; fetch them right at the call.
struct Rows {
    QList<ParamData> values;
    QList<ParamData *> pointers()
    {
        QList<ParamData *> list;
        for (ParamData &row : values)
            list.append(&row);
        return list;
    }
};

// A closed 10 by 10 outline without a fill, so its toolpath is the same whatever the hatch
// settings are.
const char *square = "<path d=\"M0,0 L10,0 L10,10 L0,10 Z\" stroke=\"black\" fill=\"none\"/>";

// One pass of the square when placed at offset 20,30: a G0 to the first corner, four G1 moves that
// end back on that corner because of the Z, and the "\n~\n" string that ends a pass. Corner 10,10
// becomes X30.00Y40.00, so y is shifted but not flipped.
QStringList squarePass()
{
    return {"G0X20.00Y30.00\n", "G1X30.00Y30.00\n", "G1X30.00Y40.00\n", "G1X20.00Y40.00\n",
            "G1X20.00Y30.00\n", "\n~\n"};
}

} // namespace

// For a slot with a partner named with _data, Qt Test runs the partner first and then the slot
// once for each row it added. Slots run in the order declared here, which matters because SysParam
// settings outlive a test. A new test needs its slot declared here, and the moc include at the end
// is required because this Q_OBJECT class sits in a source file.
class TestSvgGcode : public QObject
{
    Q_OBJECT

private slots:
    void workedExample();
    void rowsWithoutPasses_data();
    void rowsWithoutPasses();
    void powerValue_data();
    void powerValue();
    void rowBlocks();
    void strokeAndFillShareARow();
    void dashedOutline();
    void joinWhileCollecting_data();
    void joinWhileCollecting();
    void nonFinitePointsNeverMove_data();
    void nonFinitePointsNeverMove();
    void drawingWithoutResolution();
    void connectSegments_data();
    void connectSegments();
    void simplify_data();
    void simplify();
    void colourKeysAreOrderedApart();
    void drawingWideCaps_data();
    void drawingWideCaps();
    void fullWorkAreaHatches();
    void optimizeAllMatchesItsSteps();
    void toolpathsStayAsRecorded_data();
    void toolpathsStayAsRecorded();
    void laterPlacementsMatchAFreshBuild_data();
    void laterPlacementsMatchAFreshBuild();
    void anotherDrawingInTheSameParser();
};

void TestSvgGcode::workedExample()
{
    const auto parser = drawing(square, 25.4);
    QVERIFY(parser);
    // The values after the colour are speed, power in percent, mode and number of passes. The
    // speed and power line is written once per row and the geometry once per pass, so 2 passes
    // give one "G1F3000\nS127\n" followed by the square twice.
    Rows rows{{ParamData(Qt::black, 3000, 50, PARAM_USE_ENGRAVE, 2)}};
    const QStringList gcode = parser->toGcode(1, 0, 0, 1, 20, 30, rows.pointers());
    QCOMPARE(gcode, QStringList{"G1F3000\nS127\n"} + squarePass() + squarePass());
}

void TestSvgGcode::rowsWithoutPasses_data()
{
    QTest::addColumn<QList<int>>("passes");
    QTest::newRow("no rows") << QList<int>();
    QTest::newRow("every row 0 passes") << QList<int>{0, 0};
}

void TestSvgGcode::rowsWithoutPasses()
{
    QFETCH(QList<int>, passes);
    const auto parser = drawing(square, 25.4);
    QVERIFY(parser);
    Rows list;
    // With 0 passes even the speed and power line is left out, so the whole result is an empty
    // list. A negative count behaves differently, as rowBlocks shows.
    for (const int count : passes)
        list.values.append(ParamData(Qt::black, 3000, 50, PARAM_USE_ENGRAVE, short(count)));
    QCOMPARE(parser->toGcode(1, 0, 0, 1, 20, 30, list.pointers()), QStringList());
}

// Power is percent * 255 / 100 with the fraction cut off: 50 gives 127.5 and is written as 127, 1
// gives 2.55 and is written as 2. Values outside 0 to 100 are brought to the nearest bound, so 150
// writes 255 and -20 writes 0.
void TestSvgGcode::powerValue_data()
{
    QTest::addColumn<int>("percent");
    QTest::addColumn<QString>("power");
    QTest::newRow("100") << 100 << "255";
    QTest::newRow("50") << 50 << "127";
    QTest::newRow("1") << 1 << "2";
    QTest::newRow("0") << 0 << "0";
    QTest::newRow("150 clamped") << 150 << "255";
    QTest::newRow("negative clamped") << -20 << "0";
}

void TestSvgGcode::powerValue()
{
    QFETCH(int, percent);
    QFETCH(QString, power);
    Rows rows{{ParamData(Qt::black, 1200, short(percent), PARAM_USE_CUT, 1)}};
    QStringList out;
    // No geometry is handed over, so what remains is the speed and power line and the end mark of
    // the single pass.
    SvgParser::makeGCodeStr(out, {}, rows.pointers());
    QCOMPARE(out, (QStringList{"G1F1200\nS" + power + "\n", "\n~\n"}));
}

void TestSvgGcode::rowBlocks()
{
    const auto parser = drawing(square, 25.4);
    QVERIFY(parser);
    // Several rows may name the same colour; each one writes the black square again with its own
    // speed and power, in list order. The row with speed 900 has 0 passes and therefore leaves no
    // trace in the expected output.
    Rows rows{{ParamData(Qt::black, 3000, 50, PARAM_USE_ENGRAVE, 1),
               ParamData(Qt::black, 500, 10, PARAM_USE_CUT, 3),
               ParamData(Qt::black, 700, 10, PARAM_USE_CUT, -2),
               ParamData(Qt::blue, 800, 100, PARAM_USE_CUT, 1),
               ParamData(Qt::black, 900, 10, PARAM_USE_CUT, 0),
               ParamData(QColor(), 600, 10, PARAM_USE_CUT, 1)}};
    const QStringList gcode = parser->toGcode(1, 0, 0, 1, 20, 30, rows.pointers());
    QStringList expected{"G1F3000\nS127\n"};
    // 10 percent is 25.5 and is cut to S25; the three passes follow one another without repeating
    // the speed line.
    expected << squarePass() << "G1F500\nS25\n" << squarePass() << squarePass() << squarePass();
    // A negative pass count writes its speed and power and no pass; a colour
    // without geometry writes its passes without moves.
    expected << "G1F700\nS25\n" << "G1F800\nS255\n" << "\n~\n";
    // A row whose colour did not read names no geometry, not black.
    expected << "G1F600\nS25\n" << "\n~\n";
    QCOMPARE(gcode, expected);
}

void TestSvgGcode::strokeAndFillShareARow()
{
    SysParam::getInstance()->setEffectiveFill(true);
    // A 10 mm square at a pitch of 3 gets rows at 3, 6 and 9, since 12 lies outside. Each row
    // starts at whichever end is closer to where the tool stopped: the row at 3 ends at x = 10, so
    // the row at 6 runs from right to left and the row at 9 from left to right again.
    SysParam::getInstance()->setFillPitch(3.0);
    const auto parser = drawing("<path d=\"M0,0 L10,0 L10,10 L0,10 Z\" stroke=\"#ff0000\" fill=\"red\"/>"
                                "<path d=\"M50,50 L60,50\" stroke=\"black\" fill=\"none\"/>",
                                25.4);
    QVERIFY(parser);
    // The row's colour has to match both the stroke written as "#ff0000" and the fill written as
    // "red", so the two spellings must end up under one colour key.
    Rows rows{{ParamData(QColor("#ff0000"), 3000, 100, PARAM_USE_ENGRAVE, 1)}};
    const QStringList gcode = parser->toGcode(1, 0, 0, 1, 0, 0, rows.pointers());
    // Outline and the hatch rows y = 3, 6, 9 in nearest-end order from the
    // origin; the black line belongs to no row and is not written.
    const QStringList expected{"G1F3000\nS255\n",
                               "G0X0.00Y0.00\n", "G1X10.00Y0.00\n", "G1X10.00Y10.00\n",
                               "G1X0.00Y10.00\n", "G1X0.00Y0.00\n",
                               "G0X0.00Y3.00\n", "G1X10.00Y3.00\n",
                               "G0X10.00Y6.00\n", "G1X0.00Y6.00\n",
                               "G0X0.00Y9.00\n", "G1X10.00Y9.00\n",
                               "\n~\n"};
    QCOMPARE(gcode, expected);
    // Later tests that do not choose a pitch run with this value; the fill switch stays on.
    SysParam::getInstance()->setFillPitch(0.4);
}

void TestSvgGcode::dashedOutline()
{
    // The pattern 3,2 over 10 mm gives a dash from 0 to 3, a gap to 5, a dash from 5 to 8 and a
    // gap to the end. Each dash is a polyline of its own, hence the G0 between them.
    const auto parser
        = drawing("<path d=\"M0,0 L10,0\" stroke=\"black\" fill=\"none\" stroke-dasharray=\"3,2\"/>", 25.4);
    QVERIFY(parser);
    Rows rows{{ParamData(Qt::black, 3000, 100, PARAM_USE_ENGRAVE, 1)}};
    const QStringList gcode = parser->toGcode(1, 0, 0, 1, 0, 0, rows.pointers());
    QCOMPARE(gcode, (QStringList{"G1F3000\nS255\n", "G0X0.00Y0.00\n", "G1X3.00Y0.00\n",
                                 "G0X5.00Y0.00\n", "G1X8.00Y0.00\n", "\n~\n"}));
}

// Both gaps lie close to the limit of about 0.0265 mm, so the pair pins it from either side. When
// lines join, the first point of the second line is dropped: 1.02 does not appear in the expected
// result.
void TestSvgGcode::joinWhileCollecting_data()
{
    QTest::addColumn<double>("gap");
    QTest::addColumn<Lines>("expected");
    QTest::newRow("0.02 mm joins")
        << 0.02 << Lines{{QPointF(0, 0), QPointF(1, 0), QPointF(2, 0)}};
    QTest::newRow("0.03 mm stays apart")
        << 0.03 << Lines{{QPointF(0, 0), QPointF(1, 0)}, {QPointF(1.03, 0), QPointF(2, 0)}};
}

void TestSvgGcode::joinWhileCollecting()
{
    QFETCH(double, gap);
    QFETCH(Lines, expected);
    // A tenth of a pixel at 96 dpi in millimetres: 0.1 * 25.4 / 96 is about 0.0265. The collecting
    // step takes the limit squared, which is why pixel * pixel is passed, so that it can be
    // compared with a squared distance.
    const double pixel = UnitTransfer::SvgPixelto(0.1, SVG_UNIT_MM, 96);
    SvgParser::ColorSubpointMap map;
    // An empty polyline must not even create the colour key, otherwise the map would list a colour
    // that has nothing to draw.
    SvgParser::setColorSubpointMap(&map, {}, "#000000", pixel * pixel);
    QVERIFY(map.isEmpty());
    SvgParser::setColorSubpointMap(&map, {QPointF(0, 0), QPointF(1, 0)}, "#000000", pixel * pixel);
    SvgParser::setColorSubpointMap(&map, {QPointF(1 + gap, 0), QPointF(2, 0)}, "#000000",
                                   pixel * pixel);
    QCOMPARE(map.value("#000000"), expected);
}

// A point counts as unusable as soon as one coordinate is infinite or not a number. The line is
// cut there instead of being bridged, because a bridge from 1,0 to 2,2 would burn a stroke that
// the drawing does not have.
void TestSvgGcode::nonFinitePointsNeverMove_data()
{
    QTest::addColumn<QList<QPointF>>("line");
    QTest::addColumn<Lines>("expected");
    const double nan = qQNaN();
    const double inf = qInf();
    QTest::newRow("cut where a point is not a number")
        << QList<QPointF>{QPointF(0, 0), QPointF(1, 0), QPointF(nan, nan), QPointF(2, 2), QPointF(3, 3)}
        << Lines{{QPointF(0, 0), QPointF(1, 0)}, {QPointF(2, 2), QPointF(3, 3)}};
    QTest::newRow("infinite first point")
        << QList<QPointF>{QPointF(inf, 0), QPointF(1, 1), QPointF(2, 2)}
        << Lines{{QPointF(1, 1), QPointF(2, 2)}};
    QTest::newRow("nothing finite") << QList<QPointF>{QPointF(nan, 0), QPointF(inf, -inf)} << Lines();
}

void TestSvgGcode::nonFinitePointsNeverMove()
{
    QFETCH(QList<QPointF>, line);
    QFETCH(Lines, expected);
    SvgParser::ColorSubpointMap map;
    // The limit 1e-4 is a squared distance, thus 0.01. The pieces on both sides of the cut lie
    // much further apart than that, so they are not joined again.
    SvgParser::setColorSubpointMap(&map, line, "#000000", 1e-4);
    // value() gives an empty list for a missing key as well, so the row with nothing finite passes
    // whether or not the colour was entered.
    QCOMPARE(map.value("#000000"), expected);
}

void TestSvgGcode::drawingWithoutResolution()
{
    // Stored data without a resolution maps every point to no number: the
    // machine must get no move at all rather than "nan" coordinates.
    SysParam::getInstance()->setEffectiveFill(true);
    // The shape has both a stroke and a fill, so the outline and the hatch each have to cope with
    // a resolution of 0.
    const auto parser = drawing("<path d=\"M0,0 L10,0 L10,10 Z\" stroke=\"black\" fill=\"black\"/>", 0.0);
    QVERIFY(parser);
    Rows rows{{ParamData(Qt::black, 3000, 50, PARAM_USE_ENGRAVE, 1)}};
    // The row still asks for one pass, so its speed line and its end mark are written with no
    // moves between them.
    QCOMPARE(parser->toGcode(1, 0, 0, 1, 20, 30, rows.pointers()),
             (QStringList{"G1F3000\nS127\n", "\n~\n"}));
}

// The limit for joining lies between 0.005 and 0.02. Only the end of one line meeting the start of
// another counts; the joined line keeps the end point of the first and drops the start point of
// the second, so 1.005,0 disappears.
void TestSvgGcode::connectSegments_data()
{
    QTest::addColumn<Lines>("lines");
    QTest::addColumn<Lines>("expected");
    QTest::newRow("near ends join")
        << Lines{{QPointF(0, 0), QPointF(1, 0)}, {QPointF(1.005, 0), QPointF(2, 0)}}
        << Lines{{QPointF(0, 0), QPointF(1, 0), QPointF(2, 0)}};
    QTest::newRow("0.02 apart stays")
        << Lines{{QPointF(0, 0), QPointF(1, 0)}, {QPointF(1.02, 0), QPointF(2, 0)}}
        << Lines{{QPointF(0, 0), QPointF(1, 0)}, {QPointF(1.02, 0), QPointF(2, 0)}};
    QTest::newRow("last meets last: never reversed")
        << Lines{{QPointF(0, 0), QPointF(1, 0)}, {QPointF(2, 0), QPointF(1, 0)}}
        << Lines{{QPointF(0, 0), QPointF(1, 0)}, {QPointF(2, 0), QPointF(1, 0)}};
    QTest::newRow("three, the third elsewhere")
        << Lines{{QPointF(0, 0), QPointF(1, 0)}, {QPointF(1, 0), QPointF(1, 1)}, {QPointF(5, 5), QPointF(6, 6)}}
        << Lines{{QPointF(0, 0), QPointF(1, 0), QPointF(1, 1)}, {QPointF(5, 5), QPointF(6, 6)}};
    // The joined line has to be tested again with its new end: after the first join it ends at
    // 2,0, and that is what lets the third line attach.
    QTest::newRow("chain of three")
        << Lines{{QPointF(0, 0), QPointF(1, 0)}, {QPointF(1, 0), QPointF(2, 0)}, {QPointF(2, 0), QPointF(3, 0)}}
        << Lines{{QPointF(0, 0), QPointF(1, 0), QPointF(2, 0), QPointF(3, 0)}};
    QTest::newRow("single") << Lines{{QPointF(1, 1)}} << Lines{{QPointF(1, 1)}};
}

void TestSvgGcode::connectSegments()
{
    QFETCH(Lines, lines);
    QFETCH(Lines, expected);
    // Works in place on the list. QFETCH made a local copy, so the test data stays as it was.
    SvgParser::connect_segments(lines);
    QCOMPARE(lines, expected);
}

void TestSvgGcode::simplify_data()
{
    QTest::addColumn<QList<QPointF>>("points");
    QTest::addColumn<QList<QPointF>>("expected");
    QTest::newRow("radial then Douglas-Peucker")
        << QList<QPointF>{QPointF(0, 0), QPointF(0.05, 0), QPointF(1, 0), QPointF(2, 0.05), QPointF(3, 0)}
        << QList<QPointF>{QPointF(0, 0), QPointF(3, 0)};
    QTest::newRow("one point") << QList<QPointF>{QPointF(2, 2)} << QList<QPointF>{QPointF(2, 2)};
    QTest::newRow("last point kept though near")
        << QList<QPointF>{QPointF(0, 0), QPointF(0.05, 0)} << QList<QPointF>{QPointF(0, 0), QPointF(0.05, 0)};
    QTest::newRow("corner kept")
        << QList<QPointF>{QPointF(0, 0), QPointF(5, 0), QPointF(5, 5)}
        << QList<QPointF>{QPointF(0, 0), QPointF(5, 0), QPointF(5, 5)};
    // First and last point are the same, so the chord has no length and gives no direction to
    // measure from. The corners are 1 or more away from that point and must stay.
    QTest::newRow("closed square keeps its corners")
        << QList<QPointF>{QPointF(0, 0), QPointF(1, 0), QPointF(1, 1), QPointF(0, 1), QPointF(0, 0)}
        << QList<QPointF>{QPointF(0, 0), QPointF(1, 0), QPointF(1, 1), QPointF(0, 1), QPointF(0, 0)};
    // The middle point is only 0.01 off the endless line through 0,0 and 3,0 but about 1 away from
    // the segment's end. Measuring to the endless line would drop it and lose the overshoot to x =
    // 4.
    QTest::newRow("beyond the end measures to the end")
        << QList<QPointF>{QPointF(0, 0), QPointF(4, 0.01), QPointF(3, 0)}
        << QList<QPointF>{QPointF(0, 0), QPointF(4, 0.01), QPointF(3, 0)};
}

void TestSvgGcode::simplify()
{
    QFETCH(QList<QPointF>, points);
    QFETCH(QList<QPointF>, expected);
    // The tolerance is a squared distance, the exact double that 0.1 * 0.1 gives. A point 0.05
    // away has the square 0.0025 and goes; one 1 away stays.
    QCOMPARE(SvgParser::simplify(points, 0.010000000000000002), expected);
}

void TestSvgGcode::colourKeysAreOrderedApart()
{
    // Each colour starts again from the origin.
    SvgParser::ColorSubpointMap map;
    // From the origin 1,1 is the nearest end, so the second line comes first; from its end at 2,2
    // the tool goes on to 10,10.
    map.insert("#000000", {{QPointF(10, 10), QPointF(20, 20)}, {QPointF(1, 1), QPointF(2, 2)}});
    // Ordering may reverse a line, and this one shows where the search begins. From the origin 3,3
    // is nearer, so the line is turned round; going on from black's last point at 20,20 would find
    // 30,30 nearer and leave it as it is.
    map.insert("#ff0000", {{QPointF(30, 30), QPointF(3, 3)}});
    SvgParser::optimizeAll(map);
    QCOMPARE(map.value("#000000"),
             (Lines{{QPointF(1, 1), QPointF(2, 2)}, {QPointF(10, 10), QPointF(20, 20)}}));
    QCOMPARE(map.value("#ff0000"), (Lines{{QPointF(3, 3), QPointF(30, 30)}}));
}

namespace {

// A message handler is a plain function without a context pointer, so the messages have to be
// gathered in a global list. It is cleared before each measurement.
QStringList criticalMessages;

// Critical messages are stored and other kinds are dropped while this handler is installed, so it
// should be in place only around the call being measured.
void keepCritical(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtCriticalMsg)
        criticalMessages << message;
}

// A use element for each offset, all referencing the definition with id "d".
QString copies(const QString &definition, const QString &axis, int count)
{
    // The copies are 10 apart along the axis. The rectangle is 5 wide and the line's copies are
    // stacked in y, so neighbours do not touch and no joining can lower the number of polylines
    // counted.
    QString body = "<defs>" + definition + "</defs>";
    for (int i = 0; i < count; ++i)
        body += QStringLiteral("<use href=\"#d\" %1=\"%2\"/>").arg(axis).arg(10 * i);
    return body;
}

} // namespace

void TestSvgGcode::drawingWideCaps_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<double>("maxRows");
    QTest::addColumn<double>("maxPieces");
    QTest::addColumn<qint64>("maxPoints");
    QTest::addColumn<int>("polylines");
    QTest::addColumn<QString>("message");

    // Each copy of the 10 mm rectangle is 10 rows at a 1 mm pitch (9 of them
    // inside it); each copy of the 10 mm line is 10 dash pieces (5 dashes).
    const QString rect = copies("<rect id=\"d\" width=\"5\" height=\"10\" fill=\"#ff0000\"/>", "x", 10);
    const QString line = copies(
        "<path id=\"d\" d=\"M0,0 L10,0\" stroke=\"black\" fill=\"none\" stroke-dasharray=\"1,1\"/>", "y", 10);
    // Three copies use up 30 of the 35 rows and a fourth would need 40, so three are hatched with
    // 9 visible rows each. The dashes work out the same way: three copies use 30 pieces and leave
    // 3 * 5 dashes.
    QTest::newRow("hatch of use copies") << rect << 35.0 << 1e9 << qint64(1e9) << 3 * 9
                                         << "Fill skipped: the drawing has more than 35 hatch rows.";
    QTest::newRow("hatch within the bound") << rect << 100.0 << 1e9 << qint64(1e9) << 10 * 9 << QString();
    QTest::newRow("dashes of use copies") << line << 1e9 << 35.0 << qint64(1e9) << 3 * 5
                                          << "Dashed outlines skipped: the drawing has more than 35 dash pieces.";
    QTest::newRow("dashes within the bound") << line << 1e9 << 100.0 << qint64(1e9) << 10 * 5 << QString();
    // A curve a hundred metres long flattens into hundreds of points; the
    // outlines after it are left out once the drawing's points are spent.
    const QString curve = copies(
        "<path id=\"d\" d=\"M0,0 C0,100000 100000,100000 100000,0\" stroke=\"black\" fill=\"none\"/>", "y", 3);
    // The first curve alone uses up the 100 points, so one polyline remains of the three copies.
    QTest::newRow("flattening of use copies") << curve << 1e9 << 1e9 << qint64(100) << 1
                                              << "Outlines cut short: the drawing has more than 100 points.";
}

// Use copies repeat an outline's hatch and dashes: the bound holds for the
// whole drawing, not for one outline.
void TestSvgGcode::drawingWideCaps()
{
    QFETCH(QString, body);
    QFETCH(double, maxRows);
    QFETCH(double, maxPieces);
    QFETCH(qint64, maxPoints);
    QFETCH(int, polylines);
    QFETCH(QString, message);

    // The settings are shared by the whole process, so the old values are kept here and put back
    // after the measurement.
    SysParam *settings = SysParam::getInstance();
    const double pitch = settings->getFillPitch();
    const bool fill = settings->getEffectiveFill();
    settings->setFillPitch(1.0);
    settings->setEffectiveFill(true);
    const auto parser = drawing(body, 25.4);
    QVERIFY(parser);
    criticalMessages.clear();
    // Installed only now, so that messages from loading the drawing are not counted with those of
    // getSubPoints.
    const QtMessageHandler previous = qInstallMessageHandler(keepCritical);
    SvgParser::ColorSubpointMap map;
    parser->getSubPoints(&map, SvgTransform(), maxRows, maxPieces, maxPoints);
    // The handler and the settings are put back before the comparisons, because a failing QCOMPARE
    // returns from the function at once and would leave them changed for the tests that follow.
    qInstallMessageHandler(previous);
    settings->setFillPitch(pitch);
    settings->setEffectiveFill(fill);

    // The fill is red, the outlines black: only the capped work is counted.
    const QString key = body.contains("fill=\"#ff0000\"") ? QStringLiteral("#ff0000") : QStringLiteral("#000000");
    QCOMPARE(map.value(key).size(), polylines);
    // Comparing with a list of one entry also checks that the message comes once for the drawing,
    // not once for each of the seven copies left out.
    QCOMPARE(criticalMessages, message.isEmpty() ? QStringList() : QStringList{message});
}

void TestSvgGcode::fullWorkAreaHatches()
{
    // The largest work area at the finest pitch the settings offer.
    SysParam *settings = SysParam::getInstance();
    const double pitch = settings->getFillPitch();
    const bool fill = settings->getEffectiveFill();
    settings->setFillPitch(0.2);
    settings->setEffectiveFill(true);
    // 3000 mm at a pitch of 0.2 is 15000 rows, which is the load the default limits must let
    // through.
    const auto parser = drawing("<rect width=\"3000\" height=\"3000\" fill=\"black\"/>", 25.4);
    QVERIFY(parser);
    criticalMessages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepCritical);
    SvgParser::ColorSubpointMap map;
    // Called without limits on purpose: the defaults are under test, and lowering them below this
    // drawing's need makes the test fail.
    parser->getSubPoints(&map, SvgTransform());
    qInstallMessageHandler(previous);
    settings->setFillPitch(pitch);
    settings->setEffectiveFill(fill);

    QVERIFY(criticalMessages.isEmpty());
    // Slightly fewer than 15000 are accepted, since rows that fall on the top or bottom edge need
    // not give a line. A failure prints the count that was found.
    QVERIFY2(map.value("#000000").size() >= 14990, qPrintable(QString::number(map.value("#000000").size())));
}

// Optimising a colour moves its polylines within one point buffer as points
// are joined and dropped; the result must be what the steps give one
// polyline at a time.
void TestSvgGcode::optimizeAllMatchesItsSteps()
{
    Lines lines;
    for (int k = 0; k < 12; ++k) {
        QList<QPointF> line;
        const double y = 40.0 - 3.0 * k;
        // Points 0.05 mm apart (dropped by the radial pass) and a kink that
        // stays; every third polyline starts where the one before it ends.
        const double x0 = k % 3 == 1 ? lines.last().last().x() : 5.0 * (k % 4);
        const double y0 = k % 3 == 1 ? lines.last().last().y() : y;
        line << QPointF(x0, y0);
        for (int i = 1; i <= 8; ++i)
            line << QPointF(x0 + 0.05 * i, y0);
        line << QPointF(x0 + 4.0, y0 + (k % 2 ? 2.0 : 0.01)) << QPointF(x0 + 8.0, y0);
        lines << line;
    }
    SvgParser::ColorSubpointMap map{{"#000000", lines}};
    SvgParser::optimizeAll(map);

    // The order of the steps matters. Joining comes before simplifying, so that points near a
    // former joint are judged on the whole line, and ordering comes last, because it may reverse
    // lines while joining relies on their direction.
    Lines expected = lines;
    SvgParser::connect_segments(expected);
    for (QList<QPointF> &line : expected)
        line = SvgParser::simplify(line, 0.010000000000000002);
    SvgParser::sort_by_seektime(expected);
    // Makes sure that the input really led to joins; otherwise the comparison could pass without
    // testing that step.
    QVERIFY(expected.size() < lines.size());
    QCOMPARE(map.value("#000000"), expected);
}

namespace {

// A filled comb of 60 x 30 mm whose teeth reach from its top to its bottom.
QString comb(int teeth)
{
    // With 40 teeth a period is 1.5 mm and a tooth 0.75 mm wide. With 3000 teeth the period is
    // 0.02 mm, far finer than either pitch and below the simplification tolerance of 0.1 mm.
    const double period = 60.0 / teeth;
    QString points = "0,30 ";
    for (int i = 0; i < teeth; ++i) {
        const double left = i * period;
        // QString::arg writes a double with six significant digits, so the drawing holds rounded
        // coordinates. The recorded digests depend on that text; another number format would
        // change them.
        points += QString("%1,0 %2,0 %2,30 %3,30 ").arg(left).arg(left + period / 2).arg(left + period);
    }
    return QString("<polygon points=\"%1\" fill=\"black\"/>").arg(points);
}

// Sharp teeth: every chord of the outline meets many points at almost the
// same distance.
QString saw(int teeth)
{
    QString points = "0,40 ";
    for (int i = 0; i < teeth; ++i)
        points += QString("%1,0 %2,40 ").arg(i * 2.0 + 1.0).arg(i * 2.0 + 2.0);
    // Stroke and fill have different colours, so the outline is written under the black row and
    // the hatch under the red one.
    return QString("<polygon points=\"%1\" fill=\"#ff0000\" stroke=\"black\"/>").arg(points);
}

// A closed scribble whose strokes cross each other on every row.
QString scribble()
{
    QString points;
    for (int i = 0; i < 400; ++i) {
        // Each point turns about 137.5 degrees further than the one before, with a radius from 5
        // up to just under 40, so the strokes keep crossing around the centre and the shape stays
        // within 10 to 90. Nothing is random, which keeps the digests repeatable.
        const double angle = i * 2.399963;
        const double radius = 5.0 + std::fmod(i * 7.3, 35.0);
        points += QString("%1,%2 ").arg(50 + radius * std::cos(angle)).arg(50 + radius * std::sin(angle));
    }
    return QString("<polygon points=\"%1\" fill=\"black\" fill-rule=\"evenodd\"/>").arg(points);
}

QString rings()
{
    // Twelve filled discs around one centre with radii from 3.7 to 44.4. They are not hollow, so
    // fills of the same colour from different shapes lie on top of each other.
    QString body;
    for (int i = 1; i <= 12; ++i)
        body += QString("<circle cx=\"50\" cy=\"50\" r=\"%1\" fill=\"#0000ff\" stroke=\"none\"/>").arg(i * 3.7);
    return body;
}

} // namespace

// Drawings the hatch, the joining and the simplification find hard, at two
// pitches and two placements: their G-code as recorded before those steps
// were made faster, byte for byte.
void TestSvgGcode::toolpathsStayAsRecorded_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<double>("pitch");
    QTest::addColumn<bool>("turned");
    QTest::addColumn<int>("length");
    QTest::addColumn<QByteArray>("md5");

    // Drawings and records are matched by index only. A new drawing needs its three records at the
    // same position in the second table, because the loop below runs over the drawings and reads
    // the records with that index.
    const struct {
        const char *name;
        QString body;
    } drawings[] = {{"comb of 40 teeth", comb(40)},
                    {"comb of 3000 teeth", comb(3000)},
                    {"saw of 200 teeth", saw(200)},
                    {"scribble", scribble()},
                    {"rings", rings()}};
    const struct {
        double pitch;
        bool turned;
        int length;
        const char *md5;
    } records[][3] = {
        // comb of 40 teeth
        {{0.1, false, 373318, "0d5439b9fcbf84d37d40b566c242e76c"},
         {0.4, false, 95558, "7ccaef98f423d6681f8d098ffd2aca0c"},
         {0.4, true, 84612, "e90bf982580c69c2dc9a1f284578f0d3"}},
        // comb of 3000 teeth
        {{0.1, false, 102216, "f2895a4695a876748fdb7a32f46eb9b1"},
         {0.4, false, 95272, "042b52b124d626c36b77667795a66124"},
         {0.4, true, 33287, "f90a0c7986ea01bb9dedeb0cd5651f27"}},
        // saw of 200 teeth
        {{0.1, false, 2424824, "175136a694aff62155f154cca106327e"},
         {0.4, false, 610911, "cdcc4bc36d472cbd84f054731169ecde"},
         {0.4, true, 568882, "2fa7d076b12697887e3decc3188c380c"}},
        // scribble
        {{0.1, false, 965644, "c9c95b7844291bd9ec38d512675424aa"},
         {0.4, false, 245531, "fcbf672e6adfefe0918b392d6ceaa2f7"},
         {0.4, true, 236291, "410d9bf37ca72cbc9f6b0a96cc8bdaeb"}},
        // rings
        {{0.1, false, 189712, "7306eab465880850399d0b590288c92a"},
         {0.4, false, 54355, "cda9340f6a4aaa34c9a5923d8731e036"},
         {0.4, true, 53821, "a482b26ab0b0285bdd3e0fc9034a11be"}},
    };
    for (size_t d = 0; d < std::size(drawings); ++d) {
        for (const auto &record : records[d]) {
            QTest::addRow("%s, pitch %g%s", drawings[d].name, record.pitch, record.turned ? ", turned" : "")
                << drawings[d].body << record.pitch << record.turned << record.length
                << QByteArray(record.md5);
        }
    }
}

void TestSvgGcode::toolpathsStayAsRecorded()
{
    QFETCH(QString, body);
    QFETCH(double, pitch);
    QFETCH(bool, turned);
    QFETCH(int, length);
    QFETCH(QByteArray, md5);
    SysParam *settings = SysParam::getInstance();
    const double previousPitch = settings->getFillPitch();
    const bool previousFill = settings->getEffectiveFill();
    settings->setFillPitch(pitch);
    settings->setEffectiveFill(true);
    const auto parser = drawing(body, 25.4);
    QVERIFY(parser);
    // One row for each colour the drawings use. A colour that a drawing lacks still writes its
    // speed line and end mark, and these count towards the recorded length and digest.
    Rows rows{{ParamData(Qt::black, 3000, 50, PARAM_USE_ENGRAVE, 1),
               ParamData(Qt::red, 2000, 80, PARAM_USE_ENGRAVE, 1),
               ParamData(Qt::blue, 1000, 20, PARAM_USE_ENGRAVE, 1)}};
    // The matrix c, s, -s, c turns the drawing by 0.5 radians about its own origin before the
    // offset is added. The hatch rows then meet slanted edges, which is why the turned records
    // differ from the upright ones.
    const double c = turned ? std::cos(0.5) : 1.0;
    const double s = turned ? std::sin(0.5) : 0.0;
    const QStringList gcode = parser->toGcode(c, s, -s, c, 70.3, 10.7, rows.pointers());
    settings->setFillPitch(previousPitch);
    settings->setEffectiveFill(previousFill);

    // The strings carry their own line breaks, so they are joined without a separator. The text is
    // plain ASCII, so its size in bytes is the number of characters.
    const QByteArray text = gcode.join(QString()).toLatin1();
    const QByteArray digest = QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex();
    // The length is compared first because it gives a hint of how far a toolpath is off, while a
    // digest only tells that it differs.
    QCOMPARE(text.size(), length);
    QCOMPARE(digest, md5);
}

namespace {

// Curves that flatten differently at every scale: filled rings, a stroked
// cubic and a dashed arc.
QString curves()
{
    // The rings bring the blue fills, the cubic the black stroke and the arc the red dashes, so
    // each of the three rows in gcodeAt has geometry.
    return rings()
        + "<path d=\"M5,80 C20,60 40,100 95,70\" stroke=\"black\" fill=\"none\"/>"
          "<path d=\"M10,10 A30,20 15 0 1 90,30\" stroke=\"#ff0000\" fill=\"none\" "
          "stroke-dasharray=\"3,1.5\"/>";
}

using Placement = QList<double>;

// The placement holds the four matrix values and then the x and y offset, in the order toGcode
// takes them; all six must be there, as they are read by index. Pitch and fill are set around the
// call only, so two calls can be compared even when they use different pitches.
QStringList gcodeAt(SvgParser *parser, const Placement &at, double pitch)
{
    SysParam *settings = SysParam::getInstance();
    const double previousPitch = settings->getFillPitch();
    const bool previousFill = settings->getEffectiveFill();
    settings->setFillPitch(pitch);
    settings->setEffectiveFill(true);
    Rows rows{{ParamData(Qt::black, 3000, 50, PARAM_USE_ENGRAVE, 1),
               ParamData(Qt::red, 2000, 80, PARAM_USE_ENGRAVE, 1),
               ParamData(Qt::blue, 1000, 20, PARAM_USE_ENGRAVE, 1)}};
    const QStringList gcode =
        parser->toGcode(at[0], at[1], at[2], at[3], at[4], at[5], rows.pointers());
    settings->setFillPitch(previousPitch);
    settings->setEffectiveFill(previousFill);
    return gcode;
}

} // namespace

// A drawing keeps its flattened outlines from one toolpath to the next; any
// later placement writes what a parser that never built one writes there.
void TestSvgGcode::laterPlacementsMatchAFreshBuild_data()
{
    QTest::addColumn<Placement>("next");
    QTest::addColumn<double>("pitch");
    const double c = std::cos(0.5);
    const double s = std::sin(0.5);
    QTest::newRow("same place") << Placement{1, 0, 0, 1, 70.3, 10.7} << 0.4;
    QTest::newRow("moved") << Placement{1, 0, 0, 1, 73.3, 12.1} << 0.4;
    // The shift is far below the two decimals written, yet the kept outlines must still lead to
    // the same rounding as a fresh build.
    QTest::newRow("moved by a hair") << Placement{1, 0, 0, 1, 70.3 + 1e-9, 10.7} << 0.4;
    // Outlines may be kept, but the hatch depends on the pitch and has to be worked out anew.
    QTest::newRow("moved, other pitch") << Placement{1, 0, 0, 1, 73.3, 12.1} << 0.1;
    QTest::newRow("turned") << Placement{c, s, -s, c, 70.3, 10.7} << 0.4;
    // x becomes 170.3 - x, so a drawing from 0 to 100 lands between 70.3 and 170.3.
    QTest::newRow("mirrored") << Placement{-1, 0, 0, 1, 170.3, 10.7} << 0.4;
    // Outlines flattened for scale 1 would be too coarse at 2.5 times the size, so they cannot
    // simply be scaled up.
    QTest::newRow("larger") << Placement{2.5, 0, 0, 2.5, 70.3, 10.7} << 0.4;
    QTest::newRow("smaller, moved") << Placement{0.3, 0, 0, 0.3, 20.0, 5.0} << 0.4;
    // x and y have different scales here, so a single scale factor does not describe the
    // placement.
    QTest::newRow("stretched") << Placement{1, 0, 0, 1.7, 70.3, 10.7} << 0.4;
}

void TestSvgGcode::laterPlacementsMatchAFreshBuild()
{
    QFETCH(Placement, next);
    QFETCH(double, pitch);
    const Placement first{1, 0, 0, 1, 70.3, 10.7};
    // Three parsers are needed because building a toolpath leaves outlines behind in the parser.
    // Only the first is used more than once; the other two each supply one result from a parser
    // that has built nothing before.
    const auto kept = drawing(curves(), 25.4);
    const auto fresh = drawing(curves(), 25.4);
    const auto freshFirst = drawing(curves(), 25.4);
    QVERIFY(kept && fresh && freshFirst);

    const QStringList before = gcodeAt(kept.get(), first, 0.4);
    // Two empty toolpaths would also compare equal, so this makes sure that there is something to
    // compare.
    QVERIFY(before.size() > 100);
    QCOMPARE(gcodeAt(kept.get(), next, pitch), gcodeAt(fresh.get(), next, pitch));
    // And back again, as a drag that ends where it began.
    QCOMPARE(gcodeAt(kept.get(), first, 0.4), gcodeAt(freshFirst.get(), first, 0.4));
}

// Loading other data into a parser that has built a toolpath writes the new
// drawing's toolpath, not the old drawing's outlines.
void TestSvgGcode::anotherDrawingInTheSameParser()
{
    const Placement at{1, 0, 0, 1, 70.3, 10.7};
    const auto parser = drawing(curves(), 25.4);
    // The square adds a black outline to the black fill of the scribble, so both kinds of work
    // have to come from the new data.
    const auto other = drawing(scribble() + square, 25.4);
    QVERIFY(parser && other);
    // Building this first is essential: it fills the parser with the old drawing's outlines, which
    // readData must then make invalid.
    const QStringList own = gcodeAt(parser.get(), at, 0.4);
    QJsonObject data;
    other->writeDown(data);
    QCOMPARE(parser->readData(data), 0);
    const QStringList replaced = gcodeAt(parser.get(), at, 0.4);
    // If the two drawings gave the same G-code, the comparison below could not tell old outlines
    // from new ones.
    QVERIFY(replaced != own);
    // The other parser has only written its data so far, so this is its first toolpath and a fresh
    // reference.
    QCOMPARE(replaced, gcodeAt(other.get(), at, 0.4));
}

// Runs the tests with a QCoreApplication instead of a GUI application, so no display is needed.
QTEST_GUILESS_MAIN(TestSvgGcode)
#include "tst_svgGcode.moc"
