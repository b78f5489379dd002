/*
 * Checks the G-code that ImgParser writes for a picture against expected lists of strings. Small
 * pictures drawn as text rows are encoded as PNG, loaded into a parser and turned into G-code,
 * which is then compared whole or cut down to its opening lines or its row data. The final test
 * joins the strings and feeds them to ProcessTime, so the writer and the reader of this format are
 * held together. Many expected values assume the default placement of gcodeOf, with its origin at
 * (10, 20), and must change along with it.
 */
#include "transfer/imgParser.h"
#include "transfer/paramData.h"
#include "transfer/processTime.h"

#include <QBuffer>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Rows of 'X' (burn) and '.' (leave).
QImage pictureOf(const QStringList &rows)
{
    // The first row sets the width, so the list must not be empty and the rows must be equally
    // long. QImage starts with uninitialised pixels, and a shorter row would leave some of them
    // unset.
    QImage image(rows.first().size(), rows.size(), QImage::Format_ARGB32);
    for (int y = 0; y < rows.size(); ++y) {
        for (int x = 0; x < rows.at(y).size(); ++x)
            image.setPixel(x, y, rows.at(y).at(x) == 'X' ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    }
    return image;
}

// A parser holding exactly the given burn and leave values, as a project
// item would.
std::unique_ptr<ImgParser> parserOf(const QStringList &rows)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    pictureOf(rows).save(&buffer, "PNG");
    auto parser = std::make_unique<ImgParser>(0);
    // QVERIFY cannot be used here because it returns without a value. A failed load therefore only
    // warns, and the parser is still returned to the test.
    if (parser->readData(QJsonObject{{"ImageData", QString::fromLatin1(png.toBase64())}}) != 0)
        qWarning("fixture picture did not load");
    return parser;
}

// The first four placement values are the matrix and the last two the origin, which comes back as
// G00X10.00Y20.00. Defaults cover one pass at speed 3000 and power 50, so a test names only what
// it varies.
QStringList gcodeOf(ImgParser &parser, short speed = 3000, short power = 50, short passes = 1,
                    QList<double> placement = {1, 0, 0, 1, 10, 20})
{
    ParamData row(Qt::black, speed, power, PARAM_USE_ENGRAVE, passes);
    return parser.toGcode(placement.at(0), placement.at(1), placement.at(2), placement.at(3),
                          placement.at(4), placement.at(5), {&row});
}

// The pieces between the five opening lines and the pass end.
QStringList bodyRows(const QStringList &gcode)
{
    // Seven strings come before the rows: S0, the G1F speed, and the five opening lines from G00
    // to the S power. The eighth one dropped is the closing "\n~\n". This only fits output of a
    // single pass.
    return gcode.mid(7, gcode.size() - 8);
}

// X is fixed at the default origin, so this suits only tests that keep the default placement.
QString move(double y)
{
    return "G00X10.00Y" + QString::number(y, 'f', 2) + "\n";
}

// Distance between rows at scale 1, about 0.28222. It stays unrounded here because Y is rounded
// only when printed: row 3 gives 20 + 3 * 0.28222 = 20.85.
const double Pitch = 25.4 / 90.0;

} // namespace

class TstImgParserGcode : public QObject
{
    Q_OBJECT

private slots:
    void workedExample();
    void openingLines_data();
    void openingLines();
    void dataLines_data();
    void dataLines();
    void rowDirections();
    void blankRowRuns();
    void allBlankPicture();
    void passes_data();
    void passes();
    void nothingToWrite();
    void laterPlacementsAndPictures_data();
    void laterPlacementsAndPictures();
    void estimateReadsTheRows();
};

void TstImgParserGcode::workedExample()
{
    // Through the whole chain: a picture file, dithering, G-code.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("example.png");
    QVERIFY(pictureOf({"X.X", "..."}).save(path));
    ImgParser parser(0);
    QVERIFY(parser.loadFile(path));

    // The burnt row becomes R0, its pixels 101, and N0. The blank second row becomes a bare move
    // to its own Y, 20 + 0.2822, printed as 20.28.
    const QStringList expected{"S0\n",   "G1F3000\n", "G00X10.00Y20.00\n", "G08P0.2822\n",
                               "G08X5.00Z0\n", "G08N0\n", "S127\n", "G8 R0\n", "G8 D101\n",
                               "G8 N0\n", "G00X10.00Y20.28\n", "\n~\n"};
    QCOMPARE(gcodeOf(parser, 3000, 50, 1, {1, 0, 0, 1, 10, 20}), expected);
}

void TstImgParserGcode::openingLines_data()
{
    QTest::addColumn<short>("speed");
    QTest::addColumn<short>("power");
    QTest::addColumn<QList<double>>("placement");
    QTest::addColumn<QStringList>("opening");

    const QList<double> plain{1, 0, 0, 1, 10, 20};
    // Power is scaled to 0..255 and the fraction is cut off: 100 % gives 255, 50 % gives 127 from
    // 127.5, and 1 % gives 2 from 2.55.
    QTest::newRow("speed 3000, power 100")
        << short(3000) << short(100) << plain
        << QStringList{"G00X10.00Y20.00\n", "G08P0.2822\n", "G08X5.00Z0\n", "G08N0\n", "S255\n"};
    QTest::newRow("speed 8529 just above the floor")
        << short(8529) << short(1) << plain
        << QStringList{"G00X10.00Y20.00\n", "G08P0.2822\n", "G08X5.00Z0\n", "G08N0\n", "S2\n"};
    // Above the floor of 5.00 the G08X value grows with the square of the speed: from 9000 to
    // 10000 it rises by (10/9)², from 5.57 to 6.88. The same curve gives about 5.00 at 8529, which
    // is why that speed sits at the edge.
    QTest::newRow("speed 9000")
        << short(9000) << short(50) << plain
        << QStringList{"G00X10.00Y20.00\n", "G08P0.2822\n", "G08X5.57Z0\n", "G08N0\n", "S127\n"};
    QTest::newRow("speed 10000, power 0")
        << short(10000) << short(0) << plain
        << QStringList{"G00X10.00Y20.00\n", "G08P0.2822\n", "G08X6.88Z0\n", "G08N0\n", "S0\n"};
    // Powers beyond 0..100 % (a hand-edited project) never leave the laser's range.
    QTest::newRow("power 150 % clamped")
        << short(3000) << short(150) << plain
        << QStringList{"G00X10.00Y20.00\n", "G08P0.2822\n", "G08X5.00Z0\n", "G08N0\n", "S255\n"};
    QTest::newRow("negative power clamped")
        << short(3000) << short(-20) << plain
        << QStringList{"G00X10.00Y20.00\n", "G08P0.2822\n", "G08X5.00Z0\n", "G08N0\n", "S0\n"};
    QTest::newRow("scaled twice as wide")
        << short(3000) << short(50) << QList<double>{2, 0, 0, 1, 10.5, -3.456}
        << QStringList{"G00X10.50Y-3.46\n", "G08P0.5644\n", "G08X5.00Z0\n", "G08N0\n", "S127\n"};
    // The pitch is the row's length in x over its pixels: with the picture
    // turned, the height (2 pixels) comes in through c.
    QTest::newRow("turned a quarter")
        << short(3000) << short(50) << QList<double>{0, 1, -1, 0, 30, 5}
        << QStringList{"G00X30.00Y5.00\n", "G08P-0.1881\n", "G08X5.00Z0\n", "G08N0\n", "S127\n"};
}

void TstImgParserGcode::openingLines()
{
    QFETCH(short, speed);
    QFETCH(short, power);
    QFETCH(QList<double>, placement);
    QFETCH(QStringList, opening);
    auto parser = parserOf({"X.X", "..."});
    const QStringList gcode = gcodeOf(*parser, speed, power, 1, placement);
    QCOMPARE(gcode.at(1), "G1F" + QString::number(speed) + "\n");
    QCOMPARE(gcode.mid(2, 5), opening);
}

void TstImgParserGcode::dataLines_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QList<int>>("lengths");
    QTest::newRow("1") << 1 << QList<int>{1};
    QTest::newRow("58") << 58 << QList<int>{58};
    // A line takes up to 59 pixels, and the row ends with the first line that is not full. An
    // exact multiple of 59 therefore needs a closing line with no pixels, giving width / 59 + 1
    // lines in whole numbers.
    QTest::newRow("59 ends with an empty line") << 59 << QList<int>{59, 0};
    QTest::newRow("60") << 60 << QList<int>{59, 1};
    QTest::newRow("118") << 118 << QList<int>{59, 59, 0};
    QList<int> widest;
    for (int i = 0; i < 17; ++i)
        widest << 59;
    widest << 20;
    QTest::newRow("1023 in 18 lines") << 1023 << widest;
}

void TstImgParserGcode::dataLines()
{
    QFETCH(int, width);
    QFETCH(QList<int>, lengths);
    // The first pixel burns, so a reversed row would show it at the end.
    auto parser = parserOf({"X" + QString(width - 1, '.')});
    const QStringList rows = bodyRows(gcodeOf(*parser));
    QCOMPARE(rows.first(), QString("G8 R0\n"));
    QCOMPARE(rows.last(), QString("G8 N0\n"));
    const QStringList data = rows.mid(1, rows.size() - 2);
    QCOMPARE(data.size(), lengths.size());
    QString pixels;
    for (int i = 0; i < data.size(); ++i) {
        QVERIFY(data.at(i).startsWith("G8 D"));
        QVERIFY(data.at(i).endsWith("\n"));
        QCOMPARE(data.at(i).size() - 5, lengths.at(i));
        pixels += data.at(i).mid(4, lengths.at(i));
    }
    QCOMPARE(pixels, "1" + QString(width - 1, '0'));
}

void TstImgParserGcode::rowDirections()
{
    auto parser = parserOf({"XX.", "X..", "..X", "...", "X.."});
    // Directions alternate from one burnt row to the next. Row 1, "X..", runs as R1 and so is
    // written 001, while row 2, "..X", runs as R0 and gives the same 001 unreversed.
    const QStringList expected{"G8 R0\n", "G8 D110\n", "G8 N0\n",
                               // right to left: the data read from the right
                               "G8 R1\n", "G8 D001\n", "G8 N0\n",
                               "G8 R0\n", "G8 D001\n", "G8 N0\n",
                               move(20 + 3 * Pitch),
                               // a blank row turns the next row left to right again
                               "G8 R0\n", "G8 D100\n", "G8 N0\n"};
    QCOMPARE(bodyRows(gcodeOf(*parser)), expected);
}

void TstImgParserGcode::blankRowRuns()
{
    auto parser = parserOf({"...", "...", ".X.", "...", "...", "...", "X.."});
    // A run of blank rows shrinks to one move, to the Y of the last blank row in the run. Rows 0
    // and 1 give a move to row 1, and rows 3 to 5 a move to row 5. The burnt row after each run
    // starts with R0.
    const QStringList expected{move(20 + 1 * Pitch),
                               "G8 R0\n", "G8 D010\n", "G8 N0\n",
                               move(20 + 5 * Pitch),
                               "G8 R0\n", "G8 D100\n", "G8 N0\n"};
    QCOMPARE(bodyRows(gcodeOf(*parser)), expected);
}

void TstImgParserGcode::allBlankPicture()
{
    auto parser = parserOf({"....", "....", "...."});
    // Even with nothing to burn, the opening lines and the pass end are written, and the three
    // blank rows become one move to row 2, at Y 20.56.
    const QStringList expected{"S0\n", "G1F3000\n", "G00X10.00Y20.00\n", "G08P0.2822\n", "G08X5.00Z0\n",
                               "G08N0\n", "S127\n", move(20 + 2 * Pitch), "\n~\n"};
    QCOMPARE(gcodeOf(*parser), expected);
}

void TstImgParserGcode::passes_data()
{
    QTest::addColumn<short>("passes");
    QTest::addColumn<int>("bodies");
    QTest::newRow("none") << short(0) << 0;
    QTest::newRow("negative") << short(-1) << 0;
    QTest::newRow("one") << short(1) << 1;
    QTest::newRow("two") << short(2) << 2;
}

void TstImgParserGcode::passes()
{
    QFETCH(short, passes);
    QFETCH(int, bodies);
    auto parser = parserOf({"X.X", "..."});
    const QStringList one = gcodeOf(*parser, 3000, 50, 1);
    // Everything after S0 and G1F belongs to the pass, including the opening move and the power,
    // and is repeated in full for each one. Zero or negative passes leave just those two strings.
    const QStringList body = one.mid(2);

    QStringList expected{"S0\n", "G1F3000\n"};
    for (int i = 0; i < bodies; ++i)
        expected << body;
    QCOMPARE(gcodeOf(*parser, 3000, 50, passes), expected);
}

void TstImgParserGcode::nothingToWrite()
{
    auto parser = parserOf({"X.X", "..."});
    QCOMPARE(parser->toGcode(1, 0, 0, 1, 0, 0, {}), QStringList());

    // Only the first row drives the G-code.
    ParamData first(Qt::black, 1200, 100, PARAM_USE_ENGRAVE, 1);
    ParamData second(Qt::red, 500, 10, PARAM_USE_CUT, 3);
    const QStringList gcode = parser->toGcode(1, 0, 0, 1, 0, 0, {&first, &second});
    QCOMPARE(gcode.at(1), QString("G1F1200\n"));
    // The second row asks for 3 passes, so a count of 1 shows that its passes are not added.
    QCOMPARE(gcode.count("\n~\n"), 1);

    // Without a picture there is no pitch to write.
    ImgParser empty(0);
    QCOMPARE(gcodeOf(empty), QStringList());
    // Has to be registered before the call that logs it. The test also fails if the message never
    // appears.
    QTest::ignoreMessage(QtCriticalMsg, "Failed to load Img");
    ImgParser failed(0);
    QCOMPARE(failed.readData(QJsonObject{}), 603);
    QCOMPARE(gcodeOf(failed), QStringList());
}

// A parser writes the rows once for its pixels and shares them with every
// later placement: what it writes after a move, a new scale or new pixels is
// what a parser that never wrote before writes.
void TstImgParserGcode::laterPlacementsAndPictures_data()
{
    QTest::addColumn<QList<double>>("placement");
    QTest::addColumn<bool>("newPixels");
    QTest::newRow("moved") << QList<double>{1, 0, 0, 1, 133.37, 0.01} << false;
    QTest::newRow("moved to the origin") << QList<double>{1, 0, 0, 1, 0, 0} << false;
    QTest::newRow("scaled") << QList<double>{0.4, 0, 0, 0.7, 10, 20} << false;
    QTest::newRow("same place, new pixels") << QList<double>{1, 0, 0, 1, 10, 20} << true;
    QTest::newRow("moved, new pixels") << QList<double>{1, 0, 0, 1, 57.5, 3.25} << true;
}

void TstImgParserGcode::laterPlacementsAndPictures()
{
    QFETCH(QList<double>, placement);
    QFETCH(bool, newPixels);
    const QStringList first{"...", "X.X", "...", "...", ".XX", "X..", "..."};
    const QStringList second{"XXX", "...", ".X.", "X.X", "...", "...", "..."};
    auto parser = parserOf(first);
    // Makes the parser write its rows once before anything changes, so that the later calls can
    // show whether stale rows or an old placement leak through.
    const QStringList before = gcodeOf(*parser);
    if (newPixels) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        pictureOf(second).save(&buffer, "PNG");
        QCOMPARE(parser->readData(QJsonObject{{"ImageData", QString::fromLatin1(png.toBase64())}}), 0);
    }
    // The reference parser gets the same pixels but has written nothing yet. Two passes are
    // compared, so the repeated body is covered as well.
    auto fresh = parserOf(newPixels ? second : first);
    QCOMPARE(gcodeOf(*parser, 3000, 50, 2, placement), gcodeOf(*fresh, 3000, 50, 2, placement));
    // Back where it was, it writes what it wrote there.
    if (!newPixels)
        QCOMPARE(gcodeOf(*parser), before);
}

void TstImgParserGcode::estimateReadsTheRows()
{
    auto parser = parserOf({"X.X", "XXX", "..."});
    const QString text = gcodeOf(*parser).join(QString());
    const QList<QStringList> elements = ProcessTime(text).createElementOfPointList();
    // The reader sees only the printed text, so the expected positions build on the rounded 0.2822
    // rather than on Pitch.
    const QString pitch = QString::number(20 + 0.2822, 'g', 6);
    // The row ends lie beyond the picture by the 5.00 from G08X: 10 - 5 = 5 on the left and 10 + 3
    // * 0.2822 + 5 = 15.8466 on the right. R1 appears twice at the right-hand X, first at the Y of
    // row 0 and then one pitch further, before the blank row's move to 20.56.
    const QList<QStringList> expected{
        {"origin", "0", "0", "0", "10000"},
        {"G00X10.00Y20.00", "00", "10.00", "20.00", "6000"},
        {"G8 R0", "1", "5", "20", "3000"},
        {"G8 R1", "1", QString::number(10 + 3 * 0.2822 + 5, 'g', 6), "20", "3000"},
        {"G8 R1", "1", QString::number(10 + 3 * 0.2822 + 5, 'g', 6), pitch, "3000"},
        {"G00X10.00Y20.56", "00", "10.00", "20.56", "6000"},
        {"origin", "0", "0", "0", "10000"}};
    QCOMPARE(elements, expected);
}

// QImage needs no GUI application, so the tests run without a display. The moc file is included
// below because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TstImgParserGcode)
#include "tst_imgParserGcode.moc"
