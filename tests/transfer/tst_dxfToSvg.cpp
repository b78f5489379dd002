// From DXF drawings to SVG text: INSERT expansion, entity geometry and the
// written document. Documents are parsed and compared, never their bytes.
#include "support/dxfBuilder.h"
#include "transfer/dxfParser.h"

#include <QDomDocument>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace {

// Attributes are held as the text found in the document, so tests can check spelling such as
// "#ff0000" as well as value. The points are the path data read back into numbers, for geometry
// checks that need a tolerance.
struct SvgPathInfo {
    QString stroke;
    QString fill;
    QString strokeWidth;
    QString d;
    QList<QPointF> points;
};

// The parsed flag stays false when the bytes are not well-formed XML, and every other field then
// keeps its empty default. A test that reads only paths or viewBox therefore sees malformed output
// as an empty drawing.
struct SvgInfo {
    bool parsed = false;
    QString firstComment;
    QDomElement root;
    QString viewBox;
    QList<SvgPathInfo> paths;
};

// Turns path text back into coordinates. Both command letters become spaces, so "M0,5L10,0" splits
// into "0,5" and "10,0" and gives (0, 5) and (10, 0). Empty path data gives an empty list. Other
// path commands are not understood, and a missing y reads as 0.
QList<QPointF> pointsOf(const QString &d)
{
    QList<QPointF> points;
    const QStringList parts = QString(d).replace('M', ' ').replace('L', ' ').split(' ', Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        const QStringList xy = part.split(',');
        points << QPointF(xy.value(0).toDouble(), xy.value(1).toDouble());
    }
    return points;
}

SvgInfo parseSvg(const QByteArray &bytes)
{
    SvgInfo info;
    QDomDocument document;
    if (!document.setContent(bytes))
        return info;
    info.parsed = true;
    // Only a comment that comes before everything else counts. With an XML declaration in front,
    // the first node would be that declaration and firstComment would stay empty.
    if (document.firstChild().isComment())
        info.firstComment = document.firstChild().toComment().data();
    info.root = document.documentElement();
    info.viewBox = info.root.attribute("viewBox");
    // The search covers all descendants in document order, so the index of a path in the list
    // follows the order in which the paths were written.
    const QDomNodeList paths = info.root.elementsByTagName("path");
    for (int i = 0; i < paths.size(); ++i) {
        const QDomElement element = paths.at(i).toElement();
        SvgPathInfo path;
        path.stroke = element.attribute("stroke");
        path.fill = element.attribute("fill");
        path.strokeWidth = element.attribute("stroke-width");
        path.d = element.attribute("d");
        path.points = pointsOf(path.d);
        info.paths << path;
    }
    return info;
}

// Collects the messages logged while it lives.
class MessageLog
{
public:
    // Qt takes a plain function pointer as message handler, with no object attached, which is why
    // the messages are static. Clearing them here lets each test start from zero. Only one log may
    // live at a time: a second one would wipe the first one's messages and replace the remembered
    // handler.
    MessageLog() { s_messages.clear(); s_previous = qInstallMessageHandler(&MessageLog::handle); }
    // Putting the previous handler back also on an early return matters, because the QVERIFY and
    // QCOMPARE macros leave the test function as soon as a check fails.
    ~MessageLog() { qInstallMessageHandler(s_previous); }
    // Counts messages equal to the whole text. A message that merely contains it does not count,
    // so tests that look for a fragment go through messages() instead.
    int count(const QString &text) const { return s_messages.count(text); }
    const QStringList &messages() const { return s_messages; }

private:
    // Messages are stored and not passed on to the previous handler, so warnings provoked on
    // purpose stay out of the test output.
    static void handle(QtMsgType, const QMessageLogContext &, const QString &message) { s_messages << message; }
    static QStringList s_messages;
    static QtMessageHandler s_previous;
};
QStringList MessageLog::s_messages;
QtMessageHandler MessageLog::s_previous = nullptr;

// Each axis is compared on its own. A NaN coordinate makes the comparison false, so a non-finite
// point never passes as near. The default tolerance of 1e-3 suits sampled arcs; tests of exact
// transforms pass 1e-9.
bool near(const QPointF &a, const QPointF &b, double tolerance = 1e-3)
{
    return std::fabs(a.x() - b.x()) <= tolerance && std::fabs(a.y() - b.y()) <= tolerance;
}

// Takes an angle in degrees and returns radians: degrees(90) is about 1.5708.
double degrees(double value)
{
    return value / 180.0 * M_PI;
}

} // namespace

class TstDxfToSvg : public QObject
{
    Q_OBJECT

private slots:
    void lineDocument();
    void emptyDrawing();
    void numberText();
    void numberTextMatchesQt();
    void layerColours_data();
    void layerColours();
    void circleAndArcSampling();
    void ellipseStart();
    void bulgeArcs();
    void bulgeBetweenEqualVertices();
    void closedPolylines_data();
    void closedPolylines();
    void splines();
    void unusableSplines_data();
    void unusableSplines();
    void nonFiniteSamplesDropped();
    void insertTransforms();
    void nestedInserts();
    void selfInsertingBlocksTerminate();
    void insertDepthLimit_data();
    void insertDepthLimit();
    void expansionCap();
    void pointCap();
    void splineWorkCap();
    void referencesToNothingTerminate();
    void truncatedFiles();
    void hugeValues();
    void hugeAnglesStayBounded_data();
    void hugeAnglesStayBounded();

private:
    // Runs the complete path through a file on disk, as opposed to read() and polylines(), which
    // stop before any SVG is written. The flag is false when either saving the drawing or
    // converting it failed.
    QByteArray convert(const DxfBuilder &dxf, bool *ok = nullptr);
    ST_DXF_SECTIONS read(const DxfBuilder &dxf);
    QList<QList<QPointF>> polylines(const DxfBuilder &dxf);

    // One parser serves all test functions, so every conversion also runs on an instance that has
    // handled other drawings before.
    DxfParser m_parser;
    QTemporaryDir m_dir;
    // Numbers the drawing files. The count goes up before each save, so no conversion reads a file
    // left by an earlier one.
    int m_files = 0;
};

QByteArray TstDxfToSvg::convert(const DxfBuilder &dxf, bool *ok)
{
    const QString path = m_dir.filePath(QStringLiteral("drawing%1.dxf").arg(++m_files));
    QByteArray svg;
    const bool converted = dxf.save(path) && m_parser.dxfToSvg(path, svg);
    if (ok)
        *ok = converted;
    return svg;
}

// Repeats the reading stages of the parser on text in memory: lines to code and value records,
// records to sections, sections to a drawing. The stages must run in this order, since each one
// consumes the result of the one before. Tests use it to reach the drawing before INSERTs are
// expanded or limits are applied.
ST_DXF_SECTIONS TstDxfToSvg::read(const DxfBuilder &dxf)
{
    QStringList lines;
    for (const QString &line : dxf.text().split('\n'))
        lines << line.trimmed();
    QList<ST_DXF_TYPE_A_VALUE> records;
    m_parser.convertToTypesAndValues(lines, &records);
    QList<QList<ST_DXF_TYPE_A_VALUE>> sections;
    m_parser.separateSections(records, &sections);
    ST_DXF_SECTIONS drawing;
    m_parser.reduceSection(sections, &drawing);
    return drawing;
}

// Polylines before the y flip, INSERTs expanded.
QList<QList<QPointF>> TstDxfToSvg::polylines(const DxfBuilder &dxf)
{
    // The empty list passed to denormalise means that no INSERT surrounds the top level yet. Each
    // entity left after expansion adds one polyline, even an empty one, so indexes in the result
    // follow drawing order. Coordinates stay doubles here and are not cut to six digits as in the
    // SVG text.
    const ST_DXF_SECTIONS drawing = read(dxf);
    QList<QList<QPointF>> result;
    for (const ST_DXF_ENTITIE &entity : m_parser.denormalise(drawing.entities, {}, drawing.blocks))
        result << m_parser.entityToPolyline(entity);
    return result;
}

// Fixes the whole document for one line from (0, 0) to (10, 5): header comment, root attributes,
// view box, and a single path as the only child of the root.
void TstDxfToSvg::lineDocument()
{
    bool ok = false;
    const QByteArray svg =
        convert(DxfBuilder().layerTables({{"Cut", 1}}).beginSection("ENTITIES").line(0, 0, 10, 5, "Cut")
                    .endSection().endOfFile(), &ok);
    QVERIFY(ok);
    // A declaration at the front would also displace the generator comment from being the first
    // node, which is checked again after parsing.
    QVERIFY(!svg.startsWith("<?xml"));
    QVERIFY(svg.left(400).contains("Generator: VandroDxfToSvg"));

    const SvgInfo info = parseSvg(svg);
    QVERIFY(info.parsed);
    QCOMPARE(info.firstComment, QStringLiteral("Generator: VandroDxfToSvg"));
    QCOMPARE(info.root.tagName(), QStringLiteral("svg"));
    QCOMPARE(info.root.attribute("xmlns"), QStringLiteral("http://www.w3.org/2000/svg"));
    QCOMPARE(info.root.attribute("xmlns:xlink"), QStringLiteral("http://www.w3.org/1999/xlink"));
    QCOMPARE(info.root.attribute("version"), QStringLiteral("1.1"));
    QCOMPARE(info.root.attribute("preserveAspectRatio"), QStringLiteral("xMinYMin meet"));
    QCOMPARE(info.root.attribute("width"), QStringLiteral("100%"));
    QCOMPARE(info.root.attribute("height"), QStringLiteral("100%"));
    // The bounds are 0 to 10 in x and 0 to 5 in y, with a margin of 1 on every side: origin -1 -1,
    // width 10 + 2, height 5 + 2.
    QCOMPARE(info.viewBox, QStringLiteral("-1 -1 12 7"));
    QCOMPARE(info.paths.size(), 1);
    QCOMPARE(info.root.childNodes().size(), 1);
    QCOMPARE(info.root.firstChildElement().tagName(), QStringLiteral("path"));
    // DXF has y pointing up and SVG has it pointing down, so y becomes the drawing's highest y
    // minus y. With a maximum of 5, (0, 0) is written as 0,5 and (10, 5) as 10,0.
    QCOMPARE(info.paths.first().d, QStringLiteral("M0,5L10,0"));
    QCOMPARE(info.paths.first().stroke, QStringLiteral("#ff0000"));
    QCOMPARE(info.paths.first().fill, QStringLiteral("none"));
    QCOMPARE(info.paths.first().strokeWidth, QStringLiteral("1"));
}

// A drawing without any section is still a success and yields a well-formed document with no
// paths.
void TstDxfToSvg::emptyDrawing()
{
    bool ok = false;
    SvgInfo info = parseSvg(convert(DxfBuilder(), &ok));
    QVERIFY(ok);
    QVERIFY(info.parsed);
    QCOMPARE(info.firstComment, QStringLiteral("Generator: VandroDxfToSvg"));
    QVERIFY(info.paths.isEmpty());
    // These are the bounds of a drawing that no point has widened: a minimum of infinity less the
    // margin is still infinity, and minus infinity less infinity gives the width and height. The y
    // origin is -1 regardless, because the flip puts the top of the drawing at 0.
    QCOMPARE(info.viewBox, QStringLiteral("inf -1 -inf -inf"));

    // Entities without points still get their (empty) path.
    info = parseSvg(convert(DxfBuilder().beginSection("ENTITIES").entity("POINT").add(10, 1.0).add(20, 1.0)
                                .endSection(), &ok));
    QVERIFY(ok);
    QCOMPARE(info.paths.size(), 1);
    QVERIFY(info.paths.first().d.isEmpty());
    // The POINT at (1, 1) has a path but adds nothing to the bounds, so the view box equals that
    // of a drawing without entities.
    QCOMPARE(info.viewBox, QStringLiteral("inf -1 -inf -inf"));
}

// Numbers are written with six significant digits and switch to exponent form for very small
// values: 12345.678 becomes 12345.7 and 0.00001 becomes 1e-05.
void TstDxfToSvg::numberText()
{
    const SvgInfo info =
        parseSvg(convert(DxfBuilder().beginSection("ENTITIES").line(0.00001, 0, 12345.678, 0).endSection()));
    QCOMPARE(info.paths.first().d, QStringLiteral("M1e-05,0L12345.7,0"));
    // The view box is computed from the full values and rounded only when written: 0.00001 - 1
    // gives -0.99999, and 12345.678 - 0.00001 + 2 gives 12347.7.
    QCOMPARE(info.viewBox, QStringLiteral("-0.99999 -1 12347.7 2"));
    // The same text the rest of the system writes numbers with.
    QCOMPARE(QString::number(12345.678, 'g', 6), QStringLiteral("%1").arg(12345.678));
    // QString::arg without a precision falls back to the same six digits, so both spellings of the
    // call must agree for small and for large numbers too.
    QCOMPARE(QString::number(0.00001, 'g', 6), QStringLiteral("%1").arg(0.00001));
    QCOMPARE(QString::number(-2.5e7, 'g', 6), QStringLiteral("%1").arg(-2.5e7));
}

void TstDxfToSvg::numberTextMatchesQt()
{
    // Ties at the seventh digit, both zeros, the ends of the plain form and
    // everyday coordinates: every number is written as Qt writes it.
    QList<double> values = {0.0,       -0.0,     123456.5,  -123456.5, 12345.25,  1234.125, 0.0001,
                            0.00009999, 1e-5,    999999.4,  999999.5,  1e6,       1234567,  -2.5e7,
                            0.1,        1.0 / 3, 99999.95,  0.1234565, 5.0000005, 1e300,    -1e-300};
    // The fixed seed gives the same 2000 numbers on each run, so a failing value can be
    // reproduced.
    QRandomGenerator random(7);
    for (int i = 0; i < 2000; ++i) {
        // bounded(14) yields 0 to 13, so the exponents run from -6 to 7 and the values cover both
        // the plain and the exponent form.
        const double magnitude = std::pow(10.0, random.bounded(14) - 6);
        double value = (random.generateDouble() * 2 - 1) * magnitude;
        // Every third value is rounded to thousandths, the look of a typical drawing coordinate.
        if (i % 3 == 0)
            value = std::round(value * 1000) / 1000;
        // Sixteenths are exact in binary, so they can form true ties: 1234.125 lies exactly
        // between 1234.12 and 1234.13. Values whose index divides by 15 get both roundings,
        // thousandths first.
        if (i % 5 == 0)
            value = std::round(value * 16) / 16;
        values << value;
    }
    // All values become x coordinates of one polyline with y at 0. The conversion does not shift
    // x, so each number reaches the path text unchanged, and its place in the path equals its
    // index in the list.
    DxfBuilder dxf;
    dxf.beginSection("ENTITIES").entity("LWPOLYLINE");
    for (double value : values)
        dxf.add(10, value).add(20, 0.0);
    dxf.endSection();

    const SvgInfo info = parseSvg(convert(dxf));
    QCOMPARE(info.paths.size(), 1);
    // The path is split by hand because pointsOf() would convert the numbers to doubles and lose
    // the very spelling under test.
    const QStringList points = QString(info.paths.first().d).replace('M', ' ').replace('L', ' ')
                                   .split(' ', Qt::SkipEmptyParts);
    // Vertices are neither merged nor dropped, so the two lists can be compared index by index.
    QCOMPARE(points.size(), values.size());
    for (int i = 0; i < values.size(); ++i)
        QCOMPARE(points.at(i), QString::number(values.at(i), 'g', 6) + QStringLiteral(",0"));
}

void TstDxfToSvg::layerColours_data()
{
    QTest::addColumn<QString>("layer");
    QTest::addColumn<QString>("stroke");

    // A layer name that has no entry in the layer table falls back to black; the next row shows
    // the same for an entity whose layer is empty.
    QTest::newRow("missing layer") << "Nowhere" << "#000000";
    QTest::newRow("no layer") << "" << "#000000";
    // Colour numbers 7 and 255 both come out black instead of a colour near white.
    QTest::newRow("white draws black") << "White" << "#000000";
    QTest::newRow("grey 255 draws black") << "Grey255" << "#000000";
    QTest::newRow("red") << "Red" << "#ff0000";
    QTest::newRow("colour 30") << "Orange" << "#ff7f00";
    // DXF marks a layer as switched off by making its colour number negative. The table holds -5,
    // and its absolute value 5 gives blue; the entity is still drawn.
    QTest::newRow("layer off keeps its colour") << "Off" << "#0000ff";
    // The table holds 300, past the last colour number 255, so the lookup must fall back to black
    // instead of reading beyond the palette.
    QTest::newRow("beyond the palette") << "Beyond" << "#000000";
    QTest::newRow("names are case-sensitive") << "red" << "#000000";
}

// All rows share one layer table and one line; only the layer named on the line changes. The
// stroke therefore shows how that name was resolved.
void TstDxfToSvg::layerColours()
{
    QFETCH(QString, layer);
    const DxfBuilder dxf = DxfBuilder()
                               .layerTables({{"White", 7}, {"Grey255", 255}, {"Red", 1}, {"Orange", 30},
                                             {"Off", -5}, {"Beyond", 300}})
                               .beginSection("ENTITIES")
                               .line(0, 0, 1, 1, layer)
                               .add(62, 3) // the entity's own colour is not used
                               .endSection();
    const SvgInfo info = parseSvg(convert(dxf));
    QCOMPARE(info.paths.size(), 1);
    QTEST(info.paths.first().stroke, "stroke");
}

// Curves are sampled in steps of 5 degrees and keep both end points. The first part checks raw
// geometry with y up, the last part the same circle in the written document.
void TstDxfToSvg::circleAndArcSampling()
{
    const QList<QList<QPointF>> shapes =
        polylines(DxfBuilder()
                      .beginSection("ENTITIES")
                      .entity("CIRCLE").add(10, 0.0).add(20, 0.0).add(40, 10.0)
                      .entity("ARC").add(10, 0.0).add(20, 0.0).add(40, 10.0).add(50, 350.0).add(51, 10.0)
                      .entity("ARC").add(10, 5.0).add(20, 5.0).add(40, 2.0).add(50, 0.0).add(51, 90.0)
                      .endSection());
    QCOMPARE(shapes.size(), 3);

    const QList<QPointF> &circle = shapes.at(0);
    // 360 / 5 gives 72 steps, and the closing point repeats the first one, which makes 73.
    QCOMPARE(circle.size(), 73);
    QVERIFY(near(circle.first(), QPointF(10, 0)));
    QVERIFY(near(circle.last(), QPointF(10, 0)));
    // Index 18 is 18 * 5 = 90 degrees, the top of the circle. This also shows that sampling runs
    // counter-clockwise.
    QVERIFY(near(circle.at(18), QPointF(0, 10)));

    // 350 to 10 degrees passes through 0: 350, 355, 360, 365 and the end.
    const QList<QPointF> &wrap = shapes.at(1);
    // An end angle below the start angle gets a full turn added, so 350 to 10 is sampled as 350 to
    // 370 and not as 340 degrees backwards.
    QCOMPARE(wrap.size(), 5);
    const QList<double> angles = {350, 355, 360, 365, 370};
    for (int i = 0; i < angles.size(); ++i)
        QVERIFY2(near(wrap.at(i), QPointF(10 * std::cos(degrees(angles.at(i))), 10 * std::sin(degrees(angles.at(i))))),
                 qPrintable(QString::number(i)));

    const QList<QPointF> &quarter = shapes.at(2);
    // A quarter turn has 90 / 5 = 18 steps and thus 19 points, from (5 + 2, 5) to (5, 5 + 2).
    QCOMPARE(quarter.size(), 19);
    QVERIFY(near(quarter.first(), QPointF(7, 5)));
    QVERIFY(near(quarter.last(), QPointF(5, 7)));

    // In the document the circle starts and ends at angle 0, y flipped.
    const SvgInfo info = parseSvg(convert(DxfBuilder().beginSection("ENTITIES").entity("CIRCLE")
                                              .add(10, 0.0).add(20, 0.0).add(40, 10.0).endSection()));
    QCOMPARE(info.paths.first().points.size(), 73);
    // The highest y is 10, so the point (10, 0) is written at y = 10 - 0 = 10.
    QVERIFY(near(info.paths.first().points.first(), QPointF(10, 10)));
    QVERIFY(near(info.paths.first().points.last(), QPointF(10, 10)));
    // x runs from -10 to 10 and the flipped y from 0 to 20; the margin of 1 on each side gives the
    // origin -11 -1 and a size of 22 by 22.
    QCOMPARE(info.viewBox, QStringLiteral("-11 -1 22 22"));
}

// Codes 11 and 21 give the end of the major axis relative to the centre, here (0, 5), and code 40
// the ratio of the minor axis to it. Parameter 0 therefore lies at (3, 4) + (0, 5) = (3, 9), not
// to the right of the centre.
void TstDxfToSvg::ellipseStart()
{
    const QList<QList<QPointF>> shapes =
        polylines(DxfBuilder()
                      .beginSection("ENTITIES")
                      .entity("ELLIPSE").add(10, 3.0).add(20, 4.0).add(11, 0.0).add(21, 5.0).add(40, 0.5)
                      .add(41, 0.0).add(42, 2 * M_PI)
                      .endSection());
    const QList<QPointF> &ellipse = shapes.first();
    QCOMPARE(ellipse.size(), 73);
    QVERIFY(near(ellipse.first(), QPointF(3, 9)));
    QVERIFY(near(ellipse.last(), QPointF(3, 9)));
    // Semi-axes 5 along y and 2.5 along x.
    for (const QPointF &p : ellipse) {
        // Dividing each offset by its semi-axis maps the ellipse to the unit circle, where every
        // sample must satisfy x² + y² = 1. The tight 1e-9 tolerance would expose swapped axes or a
        // wrong ratio.
        const double dx = (p.x() - 3) / 2.5;
        const double dy = (p.y() - 4) / 5;
        QVERIFY(std::fabs(dx * dx + dy * dy - 1) < 1e-9);
    }
    // Index 18 is a quarter turn, the end of the minor axis. Turning (0, 5) left by 90 degrees and
    // halving it gives (-2.5, 0), and adding the centre gives (0.5, 4).
    QVERIFY(near(ellipse.at(18), QPointF(0.5, 4)));
}

void TstDxfToSvg::bulgeArcs()
{
    // Vertices at 12 and 98 degrees on a circle of radius 10 round (0, 0).
    const QPointF from(10 * std::cos(degrees(12)), 10 * std::sin(degrees(12)));
    const QPointF to(10 * std::cos(degrees(98)), 10 * std::sin(degrees(98)));
    // A bulge is the tangent of a quarter of the arc's angle. The arc from 12 to 98 degrees spans
    // 86, so the bulge is tan(21.5 degrees), about 0.394.
    const double bulge = std::tan(degrees(86) / 4);
    // The bulge belongs to the first vertex and shapes the segment that leaves it, so code 42
    // stands before the second vertex's coordinates.
    const auto polyline = [&](double b) {
        return DxfBuilder()
            .beginSection("ENTITIES")
            .entity("LWPOLYLINE").add(10, from.x()).add(20, from.y()).add(42, b).add(10, to.x()).add(20, to.y())
            .endSection();
    };

    const QList<QPointF> ccw = polylines(polyline(bulge)).first();
    // The arc is sampled at multiples of 5 degrees about its centre, not at 5-degree steps from
    // its start. Between 12 and 98 lie 15, 20, ... 95, which are 17 points; the two vertices make
    // 19.
    QCOMPARE(ccw.size(), 19);
    QVERIFY(near(ccw.first(), from));
    QVERIFY(near(ccw.last(), to));
    for (int i = 1; i <= 17; ++i) {
        // Index 1 is 15 degrees and index 17 is 95 degrees, following the multiples of 5 inside
        // the arc.
        const double angle = degrees(10 + 5 * i);
        QVERIFY2(near(ccw.at(i), QPointF(10 * std::cos(angle), 10 * std::sin(angle))), qPrintable(QString::number(i)));
    }

    // The other sign bends the arc to the other side of the chord, still
    // running from the first vertex to the second.
    const QList<QPointF> cw = polylines(polyline(-bulge)).first();
    QVERIFY(cw.size() > 2);
    QVERIFY(near(cw.first(), from));
    QVERIFY(near(cw.last(), to));
    // Both vertices are equally far from the origin, so the chord's midpoint is (from + to) / 2
    // and the origin mirrored across the chord is twice that, from + to.
    const QPointF mirroredCentre = from + to; // the centre reflected across the chord
    // The vertices themselves are left out: they lie on both circles, so their distance from the
    // origin is 10 and the check for being inside would not hold for them.
    for (int i = 1; i + 1 < cw.size(); ++i) {
        const QPointF d = cw.at(i) - mirroredCentre;
        QVERIFY(std::fabs(std::hypot(d.x(), d.y()) - 10) < 1e-3);
        QVERIFY(std::hypot(cw.at(i).x(), cw.at(i).y()) < 10); // inside the first circle
    }
    // The first sample must be closer to the start vertex. A curve emitted in reverse would pass
    // the radius checks above but fail here.
    QVERIFY(std::hypot(cw.at(1).x() - from.x(), cw.at(1).y() - from.y())
            < std::hypot(cw.at(1).x() - to.x(), cw.at(1).y() - to.y()));
}

// With both vertices in one place the chord has length zero and defines neither centre nor radius.
// No arc points may come out, whichever sign the bulge has.
void TstDxfToSvg::bulgeBetweenEqualVertices()
{
    ST_DXF_POINT p;
    p.x = 3;
    p.y = 4;
    QVERIFY(m_parser.createArcForLWPolyine(p, p, 1.0).isEmpty());
    QVERIFY(m_parser.createArcForLWPolyine(p, p, -0.5).isEmpty());
    const QList<QPointF> shape = polylines(DxfBuilder().beginSection("ENTITIES").entity("LWPOLYLINE")
                                               .add(10, 3.0).add(20, 4.0).add(42, 1.0).add(10, 3.0).add(20, 4.0)
                                               .endSection()).first();
    // Only the arc between the vertices is left out. The two equal vertices are both kept.
    QCOMPARE(shape, (QList<QPointF>{{3, 4}, {3, 4}}));
}

void TstDxfToSvg::closedPolylines_data()
{
    QTest::addColumn<QList<QPointF>>("vertices");
    QTest::addColumn<QList<double>>("bulges");
    QTest::addColumn<int>("closed");
    QTest::addColumn<int>("pointCount");
    // Index of the last vertex in the sampled outline. It exceeds the vertex count minus one when
    // arc points come before that vertex.
    QTest::addColumn<int>("lastVertexAt");
    QTest::addColumn<double>("radius"); // > 0: every point on the circle round the chord's middle

    const QList<QPointF> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    // The first two rows differ only in the closed flag: closing appends the first vertex once
    // more, so four points become five.
    QTest::newRow("open square") << square << QList<double>{0, 0, 0, 0} << 0 << 4 << 3 << 0.0;
    QTest::newRow("closed square") << square << QList<double>{0, 0, 0, 0} << 1 << 5 << 3 << 0.0;
    // The last vertex's bulge belongs to the closing segment, which an open polyline does not
    // have, so it adds no points.
    QTest::newRow("open square ignores last bulge") << square << QList<double>{0, 0, 0, 1} << 0 << 4 << 3 << 0.0;
    // A half circle out of the left side: interior points at 95 to 265 degrees.
    QTest::newRow("closing bulge drawn") << square << QList<double>{0, 0, 0, 1} << 1 << 5 + 35 << 3 << 0.0;
    // Two half circles; the chord is turned so no vertex lies on a 5-degree step.
    const QPointF end(10 * std::cos(degrees(12)), 10 * std::sin(degrees(12)));
    // Bulge 1 is a half circle, since tan(180 / 4) is 1. Each half passes 36 multiples of 5
    // degrees, for example 15 to 190 between 12 and 192. Three vertices, counting the repeated
    // first one, plus 72 samples make 75, and the second vertex follows the first half at index 1
    // + 36 = 37.
    QTest::newRow("two-vertex circle") << QList<QPointF>{{0, 0}, end} << QList<double>{1, 1} << 1 << 3 + 2 * 36
                                       << 37 << 5.0;
    // Even closed and with a bulge, one vertex has no segment to draw, and the result is empty
    // rather than a single point.
    QTest::newRow("single vertex draws nothing") << QList<QPointF>{{1, 1}} << QList<double>{1} << 1 << 0 << 0 << 0.0;
}

void TstDxfToSvg::closedPolylines()
{
    QFETCH(QList<QPointF>, vertices);
    QFETCH(QList<double>, bulges);
    QFETCH(int, closed);
    QFETCH(int, pointCount);
    QFETCH(int, lastVertexAt);
    QFETCH(double, radius);

    // The same outline as LWPOLYLINE and as POLYLINE with VERTEX records.
    DxfBuilder dxf;
    dxf.beginSection("ENTITIES").entity("LWPOLYLINE").add(70, closed);
    for (int i = 0; i < vertices.size(); ++i)
        dxf.add(10, vertices.at(i).x()).add(20, vertices.at(i).y()).add(42, bulges.at(i));
    dxf.entity("POLYLINE").add(70, closed);
    for (int i = 0; i < vertices.size(); ++i)
        dxf.entity("VERTEX").add(10, vertices.at(i).x()).add(20, vertices.at(i).y()).add(42, bulges.at(i));
    dxf.entity("SEQEND").endSection();

    const QList<QList<QPointF>> shapes = polylines(dxf);
    QCOMPARE(shapes.size(), 2);
    // Both spellings of a polyline must give the same points, which is why the checks that follow
    // look only at the first shape.
    QCOMPARE(shapes.at(0), shapes.at(1));
    const QList<QPointF> &shape = shapes.first();
    QCOMPARE(shape.size(), pointCount);
    // An empty outline has no first or last point, and asking for one would break the test, so the
    // row ends here.
    if (pointCount == 0)
        return;
    QCOMPARE(shape.first(), vertices.first());
    QCOMPARE(shape.at(lastVertexAt), vertices.last());
    if (closed)
        QCOMPARE(shape.last(), shape.first());
    // The first vertex of such rows is (0, 0), so half of the last vertex is the middle of the
    // chord, which is also the centre of both half circles.
    if (radius > 0) {
        for (const QPointF &p : shape)
            QVERIFY(std::fabs(std::hypot(p.x() - vertices.last().x() / 2, p.y() - vertices.last().y() / 2) - radius)
                    < 1e-3);
    }
    if (QByteArray(QTest::currentDataTag()) == "closing bulge drawn") {
        // Covers the samples of the closing arc only, leaving out the last vertex before it and
        // the repeated first vertex after it, which both have x = 0.
        for (int i = lastVertexAt + 1; i < shape.size() - 1; ++i)
            QVERIFY(shape.at(i).x() < 0);
        // The vertices take indexes 0 to 3 and the arc starts at index 4 with 95 degrees. Index 21
        // is 17 steps later, at 180 degrees about (0, 5) with radius 5, the leftmost point (-5,
        // 5).
        QVERIFY(near(shape.at(21), QPointF(-5, 5)));
    }
}

void TstDxfToSvg::splines()
{
    // Builds a bare cubic SPLINE without a section around it, so that several can be pasted into
    // one drawing as raw text. Four control points at degree 3 need 4 + 3 + 1 = 8 knots; an empty
    // list writes none at all.
    const auto spline = [](const QList<double> &knots) {
        DxfBuilder dxf;
        dxf.entity("SPLINE").add(71, 3);
        for (double knot : knots)
            dxf.add(40, knot);
        dxf.add(10, 0.0).add(20, 0.0).add(10, 1.0).add(20, 2.0).add(10, 3.0).add(20, 2.0).add(10, 4.0).add(20, 0.0);
        return dxf;
    };
    DxfBuilder dxf;
    dxf.beginSection("ENTITIES");
    dxf.raw(spline({0, 0, 0, 0, 1, 1, 1, 1}).text().trimmed());
    dxf.raw(spline({0, 0, 0, 0, 0.5, 0.5, 0.5, 0.5}).text().trimmed());
    dxf.raw(spline({}).text().trimmed());
    dxf.endSection();

    MessageLog log;
    const QList<QList<QPointF>> shapes = polylines(dxf);
    // All three splines are usable, the one without knots included, so nothing may be logged.
    QVERIFY2(log.messages().isEmpty(), qPrintable(log.messages().join('\n')));
    QCOMPARE(shapes.size(), 3);
    const QList<QPointF> &bezier = shapes.at(0);
    // A spline has 101 samples, a hundred steps and both ends, so index 50 is the middle of the
    // parameter range. Four equal knots at each end turn the curve into a Bezier curve through its
    // first and last control points.
    QCOMPARE(bezier.size(), 101);
    QVERIFY(near(bezier.first(), QPointF(0, 0), 1e-9));
    QVERIFY(near(bezier.last(), QPointF(4, 0), 1e-9));
    // At the middle the four points weigh 1, 3, 3 and 1 eighths: x = (0 + 3 + 9 + 4) / 8 = 2 and y
    // = (0 + 6 + 6 + 0) / 8 = 1.5.
    QVERIFY(near(bezier.at(50), QPointF(2, 1.5), 1e-9)); // the Bezier midpoint

    // Scaled knots describe the same curve.
    QCOMPARE(shapes.at(1).size(), 101);
    for (int i = 0; i < 101; ++i)
        QVERIFY(near(shapes.at(1).at(i), bezier.at(i), 1e-9));

    // Without knots the uniform vector is used: the curve stays inside the
    // control polygon's hull, away from the end points.
    QCOMPARE(shapes.at(2).size(), 101);
    // With uniform knots the ends are weighted 1, 4, 1 sixths: the curve starts at x = (0 + 4 + 3)
    // / 6, about 1.17, and ends at (1 + 12 + 4) / 6, about 2.83.
    QVERIFY(shapes.at(2).first().x() > 0.5 && shapes.at(2).last().x() < 3.5);
}

void TstDxfToSvg::unusableSplines_data()
{
    QTest::addColumn<int>("degree");
    QTest::addColumn<QList<double>>("knots");
    QTest::addColumn<int>("pointCount");
    QTest::addColumn<QString>("message");

    // The order is the degree plus one, so degree 0 means order 1 and falls below the minimum of
    // 2. The negative degree in the next row ends in the same message.
    QTest::newRow("degree 0") << 0 << QList<double>{} << 4 << "order must be at least 2 (linear)";
    QTest::newRow("negative degree") << -3 << QList<double>{} << 4 << "order must be at least 2 (linear)";
    // Degree 3 means order 4, one more than the three control points. Equal numbers are accepted:
    // the cubic with four points in splines() is drawn.
    QTest::newRow("too few points") << 3 << QList<double>{} << 3 << "order must be less than point count";
    // Adding one to this degree would overflow an int and make the order negative. The expected
    // message about the point count shows that the order must be computed without wrapping.
    QTest::newRow("huge degree") << 2147483647 << QList<double>{} << 4 << "order must be less than point count";
    // Four points at degree 3 need 8 knots and only 6 are given.
    QTest::newRow("knot vector too short") << 3 << QList<double>{0, 0, 0, 1, 1, 1} << 4 << "bad knot vector length";
    // The order equals the number of points here, so the point count check passes and the degree
    // limit is what refuses the spline.
    QTest::newRow("degree beyond any CAD program") << DxfParser::MaxSplineDegree + 1 << QList<double>{}
                                                   << DxfParser::MaxSplineDegree + 2
                                                   << QString("DXF spline of degree %1 not drawn")
                                                          .arg(DxfParser::MaxSplineDegree + 1);
    // With degree 1 and three points the curve's domain runs from knot 1 to knot 3, here from 2
    // down to 1, so no parameter lies inside it.
    QTest::newRow("knots out of order") << 1 << QList<double>{0, 2, 0, 1, 1} << 3 << "out of bounds";
    // The length is right, 3 + 1 + 1 = 5 knots, but the domain runs from minus infinity to
    // infinity and cannot be divided into steps. The following row has only the upper end
    // infinite.
    QTest::newRow("infinite domain") << 1 << QList<double>{-qInf(), -qInf(), 0, qInf(), qInf()} << 3
                                     << "out of bounds";
    QTest::newRow("infinite domain end") << 1 << QList<double>{0, 0, 0.5, qInf(), qInf()} << 3 << "out of bounds";
}

void TstDxfToSvg::unusableSplines()
{
    QFETCH(int, degree);
    QFETCH(QList<double>, knots);
    QFETCH(int, pointCount);
    QFETCH(QString, message);

    DxfBuilder dxf;
    // The line supplies known bounds for the view box, and the spline's control points are placed
    // outside them, at x from 5 and y = 7. A point leaking from the refused spline would show up
    // as a wider box.
    dxf.beginSection("ENTITIES").line(0, 0, 2, 1).entity("SPLINE").add(71, degree);
    for (double knot : knots)
        dxf.add(40, knot);
    for (int i = 0; i < pointCount; ++i)
        dxf.add(10, 5.0 + i).add(20, 7.0);
    dxf.endSection();

    MessageLog log;
    const SvgInfo info = parseSvg(convert(dxf));
    // The reason is reported once for the spline, not once for each of its samples.
    QCOMPARE(log.count(message), 1);
    QCOMPARE(info.paths.size(), 2);
    // The refused spline keeps its place as an empty path, so the number and order of paths still
    // match the entities.
    QVERIFY(info.paths.at(1).d.isEmpty());
    // Nothing at (0, 0) or elsewhere widens the drawing.
    QCOMPARE(info.viewBox, QStringLiteral("-1 -1 4 3"));
}

void TstDxfToSvg::nonFiniteSamplesDropped()
{
    // A degenerate parameter domain divides zero by zero at every sample.
    MessageLog log;
    // Two points at degree 1 need 4 knots, and the list 0, 0, 0, 1 has them, so the spline passes
    // the length check. Its domain runs from knot 1 to knot 2, both 0, and has no width.
    const SvgInfo info = parseSvg(convert(DxfBuilder()
                                              .beginSection("ENTITIES")
                                              .line(0, 0, 2, 1)
                                              .entity("SPLINE").add(71, 1).add(40, 0.0).add(40, 0.0).add(40, 0.0)
                                              .add(40, 1.0).add(10, 9.0).add(20, 9.0).add(10, 8.0).add(20, 8.0)
                                              .endSection()));
    QCOMPARE(info.paths.size(), 2);
    QVERIFY(!info.paths.at(1).d.contains("nan"));
    // Only the line from (0, 0) to (2, 1) counts. The spline's control points at 8 and 9 do not
    // widen the box, and neither does a NaN.
    QCOMPARE(info.viewBox, QStringLiteral("-1 -1 4 3"));

    // bspline() takes the order, not the degree, as its second argument. It hands back a
    // non-finite point as it is, so its callers have to drop such samples.
    ST_DXF_POINT p = m_parser.bspline(0.5, 2, {{0, 0}, {1, 1}}, {0, 0, 0, 1});
    QVERIFY(!std::isfinite(p.x));
    // An unusable order gives a message and a point at 0. Drawn as a sample, that point would pull
    // the outline to the origin, so splines have to be refused before sampling.
    p = m_parser.bspline(0.5, 1, {{0, 0}, {1, 1}}, {});
    QCOMPARE(log.count("order must be at least 2 (linear)"), 1);
    QCOMPARE(p.x, 0.0);
}

// Within one INSERT the order is: subtract the block's base point, scale, rotate, then move to the
// insertion point. Scaling after the rotation or moving before it would put the points elsewhere.
void TstDxfToSvg::insertTransforms()
{
    const QList<QList<QPointF>> shapes =
        polylines(DxfBuilder()
                      .beginSection("BLOCKS")
                      .add(0, "BLOCK").add(2, "Bar").add(10, 0.0).add(20, 0.0).line(0, 0, 10, 0).add(0, "ENDBLK")
                      .add(0, "BLOCK").add(2, "Based").add(10, 5.0).add(20, 5.0)
                      .entity("LWPOLYLINE").add(10, 5.0).add(20, 5.0).add(10, 6.0).add(20, 5.0)
                      .add(0, "ENDBLK")
                      .endSection()
                      .beginSection("ENTITIES")
                      .entity("INSERT").add(2, "Bar").add(10, 100.0).add(20, 0.0).add(41, 2.0).add(42, 2.0)
                      .add(50, 90.0)
                      .entity("INSERT").add(2, "Based").add(10, 0.0).add(20, 0.0)
                      .entity("INSERT").add(2, "Missing")
                      .entity("INSERT").add(2, "bar") // names are case-sensitive
                      .entity("INSERT").add(2, "Based").add(10, 1.0).add(20, 1.0).add(41, -1.0).add(50, 180.0)
                      .endSection());
    // Five INSERTs give three shapes. The unknown block and the name in the wrong case draw
    // nothing and leave no empty shape, which keeps the indexes below consecutive.
    QCOMPARE(shapes.size(), 3);
    QVERIFY(near(shapes.at(0).at(0), QPointF(100, 0), 1e-9));
    // (10, 0) scales by 2 to (20, 0), turns by 90 degrees to (0, 20) and moves by 100 in x to
    // (100, 20).
    QVERIFY(near(shapes.at(0).at(1), QPointF(100, 20), 1e-9));
    // The base point lands on the insertion point.
    QVERIFY(near(shapes.at(1).at(0), QPointF(0, 0), 1e-9));
    // (6, 5) less the base point (5, 5) is (1, 0), and this INSERT neither scales, turns nor moves
    // it.
    QVERIFY(near(shapes.at(1).at(1), QPointF(1, 0), 1e-9));
    // Mirrored in x, then turned half round: (6, 5) -> (-1, 0) -> (1, 0), moved to (1, 1).
    QVERIFY(near(shapes.at(2).at(0), QPointF(1, 1), 1e-9));
    QVERIFY(near(shapes.at(2).at(1), QPointF(2, 1), 1e-9));
}

void TstDxfToSvg::nestedInserts()
{
    const DxfBuilder dxf =
        DxfBuilder()
            .layerTables({{"Top", 1}, {"Inner", 3}, {"Middle", 5}})
            .beginSection("BLOCKS")
            .add(0, "BLOCK").add(2, "Inner").add(10, 0.0).add(20, 0.0).line(0, 0, 1, 0, "Inner").add(0, "ENDBLK")
            .add(0, "BLOCK").add(2, "Outer").add(10, 0.0).add(20, 0.0)
            .entity("INSERT", "Middle").add(2, "Inner").add(10, 10.0).add(20, 0.0).add(41, 2.0).add(42, 2.0)
            .entity("CIRCLE", "Inner").add(10, 0.0).add(20, 0.0).add(40, 1.0)
            .add(0, "ENDBLK")
            .endSection()
            .beginSection("ENTITIES")
            .entity("INSERT", "Top").add(2, "Outer").add(10, 0.0).add(20, 0.0).add(50, 90.0)
            .endSection();

    // The inner level applies first: (0..1, 0) -> (10..12, 0) -> (0, 10..12).
    const QList<QList<QPointF>> shapes = polylines(dxf);
    // The line arrives through two INSERTs and the circle through one. The output keeps the order
    // of the block's content, so the nested line comes first.
    QCOMPARE(shapes.size(), 2);
    QVERIFY(near(shapes.at(0).at(0), QPointF(0, 10), 1e-9));
    QVERIFY(near(shapes.at(0).at(1), QPointF(0, 12), 1e-9));
    QCOMPARE(shapes.at(1).size(), 73);

    const ST_DXF_SECTIONS drawing = read(dxf);
    const QList<ST_DXF_ENTITIE> expanded = m_parser.denormalise(drawing.entities, {}, drawing.blocks);
    QCOMPARE(expanded.size(), 2);
    // Transforms are listed from the outermost INSERT inwards: the rotation by 90 belongs to
    // Outer, the scale of 2 to Inner. Points must be run through the list from its end to its
    // start.
    QCOMPARE(expanded.at(0).transforms.size(), 2);
    QCOMPARE(expanded.at(0).transforms.at(0).rotation, 90.0);
    QCOMPARE(expanded.at(0).transforms.at(1).scaleX, 2.0);
    QCOMPARE(expanded.at(1).transforms.size(), 1);

    // Everything a block contributes takes the outermost INSERT's layer.
    const SvgInfo info = parseSvg(convert(dxf));
    QCOMPARE(info.paths.size(), 2);
    // Red is colour 1 of layer Top. Neither the line's and circle's own layer Inner nor the layer
    // Middle of the nested INSERT shows through.
    QCOMPARE(info.paths.at(0).stroke, QStringLiteral("#ff0000"));
    QCOMPARE(info.paths.at(1).stroke, QStringLiteral("#ff0000"));
}

// One block inserts itself and two insert each other. Expansion must skip a block that is already
// open further up the same chain, and still draw what else the block holds.
void TstDxfToSvg::selfInsertingBlocksTerminate()
{
    const DxfBuilder dxf = DxfBuilder()
                               .beginSection("BLOCKS")
                               .add(0, "BLOCK").add(2, "Self").line(0, 0, 1, 0)
                               .entity("INSERT").add(2, "Self").add(10, 1.0).add(20, 0.0)
                               .add(0, "ENDBLK")
                               .add(0, "BLOCK").add(2, "Ping").line(0, 0, 0, 1)
                               .entity("INSERT").add(2, "Pong")
                               .add(0, "ENDBLK")
                               .add(0, "BLOCK").add(2, "Pong").line(0, 0, 0, 2)
                               .entity("INSERT").add(2, "Ping")
                               .add(0, "ENDBLK")
                               .endSection()
                               .beginSection("ENTITIES")
                               .entity("INSERT").add(2, "Self")
                               .entity("INSERT").add(2, "Ping")
                               .entity("INSERT").add(2, "Self").add(10, 5.0).add(20, 0.0)
                               .endSection();
    const QList<QList<QPointF>> shapes = polylines(dxf);
    // Self gives its line, Ping gives its own and Pong's line, and the second INSERT of Self gives
    // one more: 1 + 2 + 1 = 4.
    QCOMPARE(shapes.size(), 4);
    QCOMPARE(shapes.at(0), (QList<QPointF>{{0, 0}, {1, 0}}));
    QCOMPARE(shapes.at(1), (QList<QPointF>{{0, 0}, {0, 1}}));
    QCOMPARE(shapes.at(2), (QList<QPointF>{{0, 0}, {0, 2}}));
    // The block was already used by the first INSERT. The guard must cover only the current chain,
    // otherwise this second, unrelated use would be lost.
    QCOMPARE(shapes.at(3), (QList<QPointF>{{5, 0}, {6, 0}}));

    bool ok = false;
    QCOMPARE(parseSvg(convert(dxf, &ok)).paths.size(), 4);
    QVERIFY(ok);
}

void TstDxfToSvg::insertDepthLimit_data()
{
    QTest::addColumn<int>("levels");
    QTest::addColumn<bool>("drawn");

    // The INSERT in ENTITIES counts as a level: with n blocks in the chain there are n nested
    // INSERTs around the line.
    QTest::newRow("at the limit") << DxfParser::MaxInsertDepth << true;
    QTest::newRow("one deeper") << DxfParser::MaxInsertDepth + 1 << false;
    QTest::newRow("far deeper") << 200 << false;
}

void TstDxfToSvg::insertDepthLimit()
{
    QFETCH(int, levels);
    QFETCH(bool, drawn);

    // Block i inserts block i + 1; the last one holds a line.
    DxfBuilder dxf;
    dxf.beginSection("BLOCKS");
    for (int i = 0; i < levels; ++i) {
        dxf.add(0, "BLOCK").add(2, QString("B%1").arg(i));
        if (i + 1 < levels)
            dxf.entity("INSERT").add(2, QString("B%1").arg(i + 1)).add(10, 1.0).add(20, 0.0);
        else
            dxf.line(0, 0, 1, 0);
        dxf.add(0, "ENDBLK");
    }
    // The plain line beside the INSERT shows that exceeding the depth drops only the branch that
    // is too deep, not the rest of the drawing.
    dxf.endSection().beginSection("ENTITIES").line(0, 0, 0, 1).entity("INSERT").add(2, "B0").endSection();

    MessageLog log;
    const QList<QList<QPointF>> shapes = polylines(dxf);
    QCOMPARE(shapes.size(), drawn ? 2 : 1);
    // The outermost INSERT moves nothing and each of the levels - 1 nested ones moves by 1 in x,
    // so the line starts at x = levels - 1.
    if (drawn)
        QVERIFY(near(shapes.at(1).at(0), QPointF(levels - 1, 0), 1e-9));
    int critical = 0;
    for (const QString &message : log.messages())
        critical += message.contains("nested deeper") ? 1 : 0;
    // The limit is reported once, even for a chain of 200 blocks.
    QCOMPARE(critical, drawn ? 0 : 1);
}

void TstDxfToSvg::expansionCap()
{
    // Each block inserts the one below it ten times: 10^9 lines in full.
    DxfBuilder dxf;
    dxf.beginSection("BLOCKS").add(0, "BLOCK").add(2, "L0").line(0, 0, 1, 0).add(0, "ENDBLK");
    for (int level = 1; level <= 9; ++level) {
        dxf.add(0, "BLOCK").add(2, QString("L%1").arg(level));
        for (int i = 0; i < 10; ++i)
            dxf.entity("INSERT").add(2, QString("L%1").arg(level - 1)).add(10, double(i)).add(20, 0.0);
        dxf.add(0, "ENDBLK");
    }
    dxf.endSection().beginSection("ENTITIES").entity("INSERT").add(2, "L9").endSection();
    const ST_DXF_SECTIONS drawing = read(dxf);

    MessageLog log;
    // The last argument lowers the limit on expanded entities for this call, so the test need not
    // build a result as large as the default would allow.
    const QList<ST_DXF_ENTITIE> expanded = m_parser.denormalise(drawing.entities, {}, drawing.blocks, 5000);
    QVERIFY(!expanded.isEmpty());
    QVERIFY(expanded.size() <= 5000);
    // Reaching the limit keeps what was expanded so far. The first line lies below the INSERT of
    // L9 and the nine nested ones, so it carries 10 transforms.
    QCOMPARE(expanded.first().transforms.size(), 10);
    QCOMPARE(log.messages().size(), 1);
    // The single message names the limit that was applied.
    QVERIFY(log.messages().first().contains("5000"));
}

void TstDxfToSvg::pointCap()
{
    // Inserted blocks multiply their points: the drawing stops at the cap.
    DxfBuilder dxf;
    dxf.beginSection("BLOCKS").add(0, "BLOCK").add(2, "C")
        .entity("CIRCLE").add(10, 0.0).add(20, 0.0).add(40, 1.0).add(0, "ENDBLK").endSection();
    dxf.beginSection("ENTITIES").line(0, 0, 1, 1);
    for (int i = 0; i < 4; ++i)
        dxf.entity("INSERT").add(2, "C").add(10, 10.0 * i).add(20, 0.0);
    dxf.endSection();
    const ST_DXF_SECTIONS drawing = read(dxf);

    MessageLog log;
    QByteArray svg;
    // Room for 2 + 146 = 148 points: the line and two circles of 73 fit exactly. An entity that
    // just reaches the cap must still be drawn.
    m_parser.toSVG(drawing, svg, 2 + 2 * 73, DxfParser::MaxSplineWork);
    SvgInfo info = parseSvg(svg);
    // Entities beyond the cap keep their empty paths, so the count is unchanged.
    QCOMPARE(info.paths.size(), 5);
    QCOMPARE(info.paths.at(0).points.size(), 2);
    QCOMPARE(info.paths.at(2).points.size(), 73);
    QVERIFY(info.paths.at(3).d.isEmpty());
    QVERIFY(info.paths.at(4).d.isEmpty());
    // The circles drawn are those at x = 0 and 10, so x runs from -1 to 11 and y from -1 to 1:
    // origin -2 -1, size 14 by 4 with the margin. The two left out, at 20 and 30, do not count.
    QCOMPARE(info.viewBox, QStringLiteral("-2 -1 14 4"));
    QCOMPARE(log.messages().size(), 1);
    QVERIFY(log.messages().first().contains("148"));

    // The same drawing fits within the default limits, so all circles appear and the message count
    // does not rise.
    info = parseSvg(convert(dxf));
    QCOMPARE(info.paths.size(), 5);
    QCOMPARE(info.paths.at(4).points.size(), 73);
    QCOMPARE(log.messages().size(), 1);

    // Outlines whose points all overflow are drawn as nothing, yet walking
    // their vertices costs as much as drawing them.
    DxfBuilder overflowing;
    overflowing.beginSection("BLOCKS").add(0, "BLOCK").add(2, "P").entity("LWPOLYLINE")
        .add(10, 1.0).add(20, 1.0).add(10, 2.0).add(20, 1.0).add(10, 3.0).add(20, 2.0).add(0, "ENDBLK").endSection();
    overflowing.beginSection("ENTITIES").line(0, 0, 1, 1);
    for (int i = 0; i < 3; ++i)
        overflowing.entity("INSERT").add(2, "P").add(41, 1e308).add(42, 1e308).add(10, 1e308).add(20, 1e308);
    overflowing.entity("INSERT").add(2, "P").endSection();
    // The cap is 8: two for the line and three for each of two overflowing outlines. 1e308 * 1 +
    // 1e308 exceeds the largest double, so those outlines draw nothing but still use up their
    // share.
    m_parser.toSVG(read(overflowing), svg, 2 + 2 * 3, DxfParser::MaxSplineWork);
    info = parseSvg(svg);
    QCOMPARE(info.paths.size(), 5);
    QVERIFY(info.paths.at(1).d.isEmpty());
    // This last outline has ordinary coordinates. It is empty because the vertices walked before
    // it have spent the cap.
    QVERIFY(info.paths.at(4).d.isEmpty());
    // The log covers the whole test: one message from the first capped drawing and one from this
    // one.
    QCOMPARE(log.messages().size(), 2);
}

void TstDxfToSvg::splineWorkCap()
{
    // Every sample of a spline walks all its control points and knots: an
    // inserted long spline costs far more than its 101 points.
    DxfBuilder dxf;
    dxf.beginSection("BLOCKS").add(0, "BLOCK").add(2, "S").entity("SPLINE").add(71, 1);
    for (int i = 0; i < 3; ++i)
        dxf.add(10, double(i)).add(20, double(i % 2));
    dxf.add(0, "ENDBLK").endSection();
    dxf.beginSection("ENTITIES").line(0, 0, 1, 1);
    for (int i = 0; i < 4; ++i)
        dxf.entity("INSERT").add(2, "S").add(10, 10.0 * i).add(20, 0.0);
    dxf.endSection();
    const ST_DXF_SECTIONS drawing = read(dxf);

    // Cost of one: 101 samples of 3 control points, no knots, order 2 squared.
    const qint64 oneSpline = 101 * (3 + 0 + 4);
    MessageLog log;
    QByteArray svg;
    // The point limit stays at its default, so the budget for spline work is what stops the third
    // spline.
    m_parser.toSVG(drawing, svg, DxfParser::MaxDrawingPoints, 2 * oneSpline);
    const SvgInfo info = parseSvg(svg);
    QCOMPARE(info.paths.size(), 5);
    QCOMPARE(info.paths.at(2).points.size(), 101);
    QVERIFY(info.paths.at(3).d.isEmpty());
    QVERIFY(info.paths.at(4).d.isEmpty());
    QCOMPARE(log.messages().size(), 1);

    // With the default limits all four splines are drawn, and no second message is logged.
    QCOMPARE(parseSvg(convert(dxf)).paths.at(4).points.size(), 101);
    QCOMPARE(log.messages().size(), 1);
}

void TstDxfToSvg::referencesToNothingTerminate()
{
    // Fan-outs that end in missing blocks draw nothing, yet walking them in
    // full would visit 10^20 references.
    DxfBuilder dxf;
    dxf.beginSection("BLOCKS").add(0, "BLOCK").add(2, "R0").entity("INSERT").add(2, "Missing").add(0, "ENDBLK");
    // Each of the 20 levels inserts the one below it ten times. As no entity ever comes out, a
    // limit on produced entities would not be reached; the references followed have to be limited
    // as well.
    for (int level = 1; level <= 20; ++level) {
        dxf.add(0, "BLOCK").add(2, QString("R%1").arg(level));
        for (int i = 0; i < 10; ++i)
            dxf.entity("INSERT").add(2, QString("R%1").arg(level - 1));
        dxf.add(0, "ENDBLK");
    }
    dxf.endSection().beginSection("ENTITIES").line(0, 0, 1, 1).entity("INSERT").add(2, "R20").endSection();

    MessageLog log;
    bool ok = false;
    const SvgInfo info = parseSvg(convert(dxf, &ok));
    QVERIFY(ok);
    // The line stands before the INSERT and is still drawn, and running into the limit does not
    // fail the conversion.
    QCOMPARE(info.paths.size(), 1);
    QCOMPARE(log.messages().size(), 1);
}

void TstDxfToSvg::truncatedFiles()
{
    const DxfBuilder dxf = DxfBuilder()
                               .layerTables({{"Cut", 1}})
                               .beginSection("BLOCKS")
                               .add(0, "BLOCK").add(2, "B").add(10, 1.0).add(20, 1.0)
                               .entity("ARC").add(10, 0.0).add(20, 0.0).add(40, 3.0).add(50, 10.0).add(51, 80.0)
                               .add(0, "ENDBLK")
                               .endSection()
                               .beginSection("ENTITIES")
                               .entity("INSERT", "Cut").add(2, "B").add(10, 5.0).add(20, 5.0)
                               .entity("LWPOLYLINE").add(70, 1).add(10, 0.0).add(20, 0.0).add(42, 1.0)
                               .add(10, 4.0).add(20, 0.0).add(42, 1.0)
                               .entity("SPLINE").add(71, 2).add(40, 0.0).add(40, 0.0).add(40, 0.0).add(40, 1.0)
                               .add(40, 1.0).add(40, 1.0).add(10, 0.0).add(20, 0.0).add(10, 1.0).add(20, 1.0)
                               .add(10, 2.0).add(20, 0.0)
                               .entity("POLYLINE").add(70, 1).entity("VERTEX").add(10, 1.0).add(20, 1.0)
                               .entity("VERTEX").add(10, 2.0).add(20, 3.0).add(42, -0.3).entity("SEQEND")
                               .line(0, 0, 1, 1)
                               .endSection()
                               .endOfFile();
    const QString text = dxf.text();
    const QString path = m_dir.filePath("truncated.dxf");
    // Cutting at every third character puts the end inside numbers, inside names and between a
    // group code and its value. Length 0 tests the empty file.
    for (int length = 0; length <= text.size(); length += 3) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.left(length).toUtf8());
        file.close();
        // Success and failure are both accepted for a cut file. On success the result must be
        // well-formed XML; on failure the caller's bytes must be left as they were.
        QByteArray svg("before");
        MessageLog log;
        if (m_parser.dxfToSvg(path, svg))
            QVERIFY2(parseSvg(svg).parsed, qPrintable(QString::number(length)));
        else
            QCOMPARE(svg, QByteArray("before"));
    }

    // Garbage in group code lines fails the file; garbage in text values is
    // only text.
    bool ok = true;
    // A group code must be a plain decimal number, so "0x0" is refused although it could be read
    // as hexadecimal zero.
    convert(DxfBuilder().beginSection("ENTITIES").raw("0x0").raw("LINE").endSection(), &ok);
    QVERIFY(!ok);
    // The layer name holds markup characters, which must not break the document. A comment record,
    // a negative code and an extended data code sit beside the coordinates and must be passed
    // over.
    const SvgInfo info = parseSvg(convert(DxfBuilder().beginSection("ENTITIES").entity("LINE", "\x01\x7f<&>\"")
                                              .add(10, 1.0).add(20, 1.0).add(999, "comment").add(-5, "x")
                                              .add(1071, "17").endSection(), &ok));
    QVERIFY(ok);
    QCOMPARE(info.paths.size(), 1);
}

void TstDxfToSvg::hugeValues()
{
    const int big = 2147483647;
    const DxfBuilder dxf =
        DxfBuilder()
            .beginSection("ENTITIES")
            .entity("SPLINE").add(71, big).add(72, big).add(73, big).add(74, big).add(10, 0.0).add(20, 0.0)
            .add(10, 1.0).add(20, 1.0)
            .entity("LWPOLYLINE").add(90, big).add(10, 0.0).add(20, 0.0).add(10, 1.0).add(20, 0.0)
            .entity("INSERT").add(2, "Nothing").add(70, big).add(71, big).add(44, 1e300).add(45, 1e300)
            .entity("ARC").add(10, 0.0).add(20, 0.0).add(40, 1.0).add(50, 0.0).add(51, 1e300)
            .entity("ARC").add(10, 0.0).add(20, 0.0).add(40, 1.0).add(50, 1e20).add(51, 1e20 + 1e5)
            .entity("ELLIPSE").add(10, 0.0).add(20, 0.0).add(11, 1.0).add(21, 0.0).add(40, 1.0).add(41, -1e15)
            .add(42, 1e15)
            .entity("CIRCLE").add(10, 1e308).add(20, 1e308).add(40, 1e308)
            .entity("LWPOLYLINE").add(10, 0.0).add(20, 0.0).add(42, 1e-300).add(10, 1e300).add(20, -1e300)
            .add(42, 1e300)
            // Numbers that are no coordinates at all
            .entity("LINE").add(10, "nan").add(20, "0").add(11, "3").add(21, "4")
            .entity("ARC").add(10, 0.0).add(20, 0.0).add(40, 1.0).add(50, "inf").add(51, "-inf")
            .entity("LWPOLYLINE").add(70, 1).add(10, "nan").add(20, 0.0).add(42, 0.5).add(10, 1.0).add(20, 1.0)
            .add(42, "nan").add(10, 2.0).add(20, "inf")
            .entity("SPLINE").add(71, 1).add(40, 0.0).add(40, "nan").add(40, 1.0).add(40, 1.0).add(10, 0.0)
            .add(20, 0.0).add(10, 1.0).add(20, 1.0)
            .endSection()
            .beginSection("BLOCKS").add(0, "BLOCK").add(2, "B").line(0, 0, 1, 1).add(0, "ENDBLK").endSection()
            .beginSection("ENTITIES")
            .entity("INSERT").add(2, "B").add(41, "nan")
            .entity("INSERT").add(2, "B").add(50, "inf")
            .endSection();
    MessageLog log;
    bool ok = false;
    const SvgInfo info = parseSvg(convert(dxf, &ok));
    QVERIFY(ok);
    // The INSERT of the unknown block draws nothing and the 13 others get one path each. The last
    // two come from the second ENTITIES section, so repeated sections add up and a block may be
    // defined after the first of them.
    QCOMPARE(info.paths.size(), 13);
    for (const SvgPathInfo &path : info.paths) {
        QVERIFY(!path.d.contains("nan"));
        QVERIFY(!path.d.contains("inf"));
        // The huge counts and angles in the input must not turn into point counts: 101 samples for
        // a spline or little more than one turn for an arc is the most expected.
        QVERIFY(path.points.size() <= 200);
    }
    QVERIFY(info.paths.at(2).points.size() >= 73); // an arc turns at most once
    QCOMPARE(info.paths.at(7).points.size(), 1); // the LINE's end point only
    QCOMPARE(info.paths.at(7).points.first().x(), 3.0);
    // With infinite start and end angles no sample is finite, so nothing remains of the arc.
    QVERIFY(info.paths.at(8).points.isEmpty());
    QCOMPARE(info.paths.at(9).points.size(), 1); // of three vertices only (1, 1) is a point
    QCOMPARE(info.paths.at(9).points.first().x(), 1.0);
    // A NaN scale spoils even the point (0, 0), since 0 times NaN is NaN. The infinite rotation of
    // the next INSERT does the same through its sine and cosine.
    QVERIFY(info.paths.at(11).points.isEmpty());
    QVERIFY(info.paths.at(12).points.isEmpty());
}

void TstDxfToSvg::hugeAnglesStayBounded_data()
{
    QTest::addColumn<QString>("kind");
    // Code of the start angle: 50 for an arc, 41 for an ellipse. The end angle has the next code
    // in both cases, which the test relies on.
    QTest::addColumn<int>("startCode");
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("end");
    // The difference of these two angles is -2e308, which overflows to minus infinity. In the next
    // row the difference is finite but still far too large to count steps from.
    QTest::newRow("arc") << "ARC" << 50 << 1e308 << -1e308;
    QTest::newRow("arc, end only") << "ARC" << 50 << 0.0 << -1e308;
    QTest::newRow("ellipse") << "ELLIPSE" << 41 << 1e308 << -1e308;
    QTest::newRow("ellipse, start only") << "ELLIPSE" << 41 << -1e300 << 1.0;
}

// Angles far beyond double precision of a turn, whose difference may not
// even be finite: the curve is sampled within one turn, never counted from
// the raw difference.
void TstDxfToSvg::hugeAnglesStayBounded()
{
    QFETCH(QString, kind);
    QFETCH(int, startCode);
    QFETCH(double, start);
    QFETCH(double, end);
    DxfBuilder dxf;
    dxf.beginSection("ENTITIES");
    if (kind == QLatin1String("ARC"))
        dxf.entity("ARC").add(10, 0.0).add(20, 0.0).add(40, 1.0).add(startCode, start).add(startCode + 1, end);
    else
        dxf.entity("ELLIPSE").add(10, 0.0).add(20, 0.0).add(11, 2.0).add(21, 0.0).add(40, 0.5)
            .add(startCode, start).add(startCode + 1, end);
    dxf.endSection();
    bool ok = false;
    const SvgInfo info = parseSvg(convert(dxf, &ok));
    QVERIFY(ok);
    QCOMPARE(info.paths.size(), 1);
    const QList<QPointF> &points = info.paths.first().points;
    QVERIFY(!points.isEmpty());
    // A full turn that starts off the 5-degree grid passes 72 multiples of 5, and its two end
    // points bring the total to 74.
    QVERIFY(points.size() <= 74);
    // The ellipse's semi-axes are 2 and 1 and the arc's radius is 1, so x cannot exceed 2 apart
    // from rounding.
    for (const QPointF &p : points)
        QVERIFY(std::isfinite(p.x()) && std::isfinite(p.y()) && std::fabs(p.x()) <= 2.0 + 1e-9);
}

// The tests need no window system, so the program starts without a GUI application. The include
// below it is needed because a class with Q_OBJECT declared in a source file gets its meta-object
// code there.
QTEST_GUILESS_MAIN(TstDxfToSvg)
#include "tst_dxfToSvg.moc"
