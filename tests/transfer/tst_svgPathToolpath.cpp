/*
 * Checks how SVG path text becomes tool movement, in three stages: curves are flattened into
 * polylines, polylines are cut into dashes, and closed outlines are hatched with parallel rows.
 * Path text goes through makePath and getSubPoint, while the dash walk and most hatch tests feed
 * hand-written polylines straight to the static SvgPath functions. Most tests are table driven: a
 * _data slot declares typed columns and rows, and the matching slot fetches them by column name,
 * so names and types must agree on both sides. The hatch pitch is shared state in the SysParam
 * singleton, so it must be set before each fill.
 */
#include "common/sysParam.h"
#include "transfer/svgPath.h"

#include <QDomDocument>
#include <QPainterPath>
#include <QtMath>
#include <QtTest>

using Lines = QList<QList<QPointF>>;
using Pattern = QList<double>;
// QTest::addColumn and QFETCH carry values as metatypes, so the types used as table columns are
// declared here, at global scope.
Q_DECLARE_METATYPE(Lines)
Q_DECLARE_METATYPE(Pattern)
Q_DECLARE_METATYPE(SvgTransform)

namespace {

// Stroke, fill, dash text and transform are handed over in the common-attribute struct, so the XML
// holds only the geometry. The string d is pasted into the attribute unescaped and must not
// contain quotes, ampersands or angle brackets.
SvgPath makePath(const QString &d, const QString &dashArray = QString(),
                 const SvgTransform &pathTransform = SvgTransform())
{
    QDomDocument doc;
    const QString text = "<svg xmlns=\"http://www.w3.org/2000/svg\"><path d=\"" + d + "\"/></svg>";
    // The second argument turns on namespace processing, so the xmlns declaration is resolved
    // instead of being kept as a plain attribute.
    doc.setContent(text, true);
    ST_SVG_ELE_COM comm;
    comm.fill.setColor("none");
    comm.stroke.setColor("black");
    comm.strokeWidth = 1.0;
    comm.dashArray = dashArray;
    comm.transform = pathTransform;
    SvgPath path;
    // The call stands outside Q_ASSERT because the macro drops its argument in builds without
    // assertions, and the path would then never be filled. Q_UNUSED keeps such builds free of a
    // warning.
    const bool ok = path.setNode(doc.documentElement().firstChildElement(), comm, SVG_UNIT_PX, 25.4);
    Q_ASSERT(ok);
    Q_UNUSED(ok)
    return path;
}

// Takes the six numbers in the order of SVG's matrix(): a and d scale x and y, e and f shift. For
// example (2, 0, 0, 1, 20, 30) takes (12.7, 0) to (45.4, 30).
SvgTransform matrix(double a, double b, double c, double d, double e, double f)
{
    SvgTransform t;
    t.setMatrix(a, b, c, d, e, f);
    return t;
}

// Polylines and points must agree in number and order; only the coordinates have slack. A repeated
// point therefore counts as a difference, which is why some expected lists below hold the same
// point twice.
bool fuzzyEqual(const Lines &actual, const Lines &expected)
{
    if (actual.size() != expected.size())
        return false;
    for (int i = 0; i < actual.size(); ++i) {
        // Sizes are compared before the points so that the indexing into expected stays in range.
        if (actual[i].size() != expected[i].size())
            return false;
        for (int k = 0; k < actual[i].size(); ++k) {
            const QPointF delta = actual[i][k] - expected[i][k];
            if (qAbs(delta.x()) > 1e-9 || qAbs(delta.y()) > 1e-9)
                return false;
        }
    }
    return true;
}

// Gives failure messages such as "(0,0) (5,0) | (8,8)", with a bar between polylines.
QString describe(const Lines &lines)
{
    QStringList parts;
    for (const QList<QPointF> &line : lines) {
        QStringList points;
        for (const QPointF &p : line)
            points << QString("(%1,%2)").arg(p.x()).arg(p.y());
        parts << points.join(' ');
    }
    return parts.join(" | ");
}

// A macro, because QFAIL returns from the function it stands in and reports that line; inside a
// helper function the test itself would carry on. On a mismatch the actual argument is evaluated a
// second time for the message, so it must give the same result when repeated.
#define COMPARE_LINES(actual, expected)                                                        \
    do {                                                                                   \
        if (!fuzzyEqual(actual, expected))                                                 \
            QFAIL(qPrintable("got " + describe(actual) + "\nexpected " + describe(expected))); \
    } while (false)

Lines hatch(const Lines &lines, double pitch)
{
    // getFillLines has no pitch parameter, so the value travels through the singleton. It stays
    // set after the return.
    SysParam::getInstance()->setFillPitch(pitch);
    // The dummy polyline shows that getFillLines replaces the old content of its output: if it
    // appended, the point (99, 99) would turn up in the comparison.
    Lines out{{QPointF(99, 99)}};
    SvgPath::getFillLines(&out, lines);
    return out;
}

// Gives a braced list a definite type inside nested initialisers. It does not close the outline;
// callers repeat the first point where they want that.
QList<QPointF> polygon(std::initializer_list<QPointF> points)
{
    return QList<QPointF>(points);
}

} // namespace

// QTest finds the private slots through the meta-object and runs each test slot once per row of
// its _data slot, or once if it has none.
class TestSvgPathToolpath : public QObject
{
    Q_OBJECT

private slots:
    void flattening_data();
    void flattening();
    void toleranceFollowsItemScale();
    void dashList_data();
    void dashList();
    void dashWalk_data();
    void dashWalk();
    void hatchRows_data();
    void hatchRows();
    void diamondRowsHaveTrueWidths();
    void crossPointCountsVertexOnce();
    void workIsBoundedForHugeShapes();
    void hatchStaysInsidePlacedShapes_data();
    void hatchStaysInsidePlacedShapes();
};

// Except in the 96 dpi row, 25.4 dpi makes one pixel one millimetre, so path coordinates appear
// unchanged in the expected lists.
void TestSvgPathToolpath::flattening_data()
{
    QTest::addColumn<QString>("d");
    QTest::addColumn<SvgTransform>("pathTransform");
    QTest::addColumn<SvgTransform>("item");
    QTest::addColumn<double>("dpi");
    QTest::addColumn<QPointF>("offset");
    QTest::addColumn<Lines>("expected");

    const SvgTransform id;
    QTest::newRow("closed triangle")
        << "M0,0 L10,0 L10,10 Z" << id << id << 25.4 << QPointF()
        << Lines{{QPointF(0, 0), QPointF(10, 0), QPointF(10, 10), QPointF(0, 0)}};
    // A move with nothing drawn after it still yields a polyline, with a single point.
    QTest::newRow("two subpaths")
        << "M0,0 L5,0 M8,8" << id << id << 25.4 << QPointF()
        << Lines{{QPointF(0, 0), QPointF(5, 0)}, {QPointF(8, 8)}};
    QTest::newRow("H and V keep their full end points")
        << "M1,1 H5 V7" << id << id << 25.4 << QPointF()
        << Lines{{QPointF(1, 1), QPointF(5, 1), QPointF(5, 7)}};
    QTest::newRow("line after Z starts at the subpath start")
        << "M2,2 L10,2 L10,10 Z L5,5" << id << id << 25.4 << QPointF()
        << Lines{{QPointF(2, 2), QPointF(10, 2), QPointF(10, 10), QPointF(2, 2)},
                 {QPointF(2, 2), QPointF(5, 5)}};
    QTest::newRow("second Z adds nothing")
        << "M0,0 L4,0 L4,4 Z Z" << id << id << 25.4 << QPointF()
        << Lines{{QPointF(0, 0), QPointF(4, 0), QPointF(4, 4), QPointF(0, 0)}};
    // Pins the order of the steps. The path transform moves x from 0..96 to 96..192, the offset of
    // 48 is subtracted to give 48..144, and 25.4/96 converts that to 12.7..38.1 mm. Only then does
    // the item matrix double x and add 20, giving 45.4 and 96.2. Its shift is thus in millimetres,
    // not pixels.
    QTest::newRow("path transform, offset, 96 dpi, placement")
        << "M0,0 L96,0" << matrix(1, 0, 0, 1, 96, 0) << matrix(2, 0, 0, 1, 20, 30) << 96.0
        << QPointF(48, 0)
        << Lines{{QPointF(2 * 12.7 + 20, 30), QPointF(2 * 38.1 + 20, 30)}};
    // The curve is split at its middle even though it is straight: (0 + 3*1 + 3*2 + 3) / 8 = 1.5.
    // The start point appears twice, once for the move and once as the first point of the curve.
    QTest::newRow("straight cubic through its middle")
        << "M0,0 C1,0 2,0 3,0" << id << id << 25.4 << QPointF()
        << Lines{{QPointF(0, 0), QPointF(0, 0), QPointF(1.5, 0), QPointF(3, 0)}};
}

void TestSvgPathToolpath::flattening()
{
    QFETCH(QString, d);
    QFETCH(SvgTransform, pathTransform);
    QFETCH(SvgTransform, item);
    QFETCH(double, dpi);
    QFETCH(QPointF, offset);
    QFETCH(Lines, expected);
    const SvgPath path = makePath(d, QString(), pathTransform);
    // The dummy content must be gone afterwards, so getSubPoint has to replace the list as well.
    Lines out{{QPointF(99, 99)}};
    path.getSubPoint(&out, item, dpi, 0.01, offset);
    COMPARE_LINES(out, expected);
}

void TestSvgPathToolpath::toleranceFollowsItemScale()
{
    // Scaled by 3 (the larger column), the flatteners must see the tolerance
    // divided by 9: the scaled drawing then has as many points as the
    // unscaled one at that tolerance.
    const SvgPath path = makePath("M0,0 C0,40 40,40 40,0");
    Lines unscaled;
    path.getSubPoint(&unscaled, SvgTransform(), 25.4, 0.001, QPointF());
    Lines scaled;
    // The column lengths are 2 and 3, so 0.009 / 9 gives the 0.001 used for the unscaled drawing.
    path.getSubPoint(&scaled, matrix(2, 0, 0, 3, 0, 0), 25.4, 0.009, QPointF());
    QCOMPARE(scaled.size(), 1);
    QCOMPARE(scaled[0].size(), unscaled[0].size());
    QCOMPARE(scaled[0][1], QPointF(unscaled[0][1].x() * 2, unscaled[0][1].y() * 3));

    Lines zero;
    // A zero matrix offers no scale to divide by. The equal point count shows that the tolerance
    // is then used as given.
    path.getSubPoint(&zero, matrix(0, 0, 0, 0, 0, 0), 25.4, 0.001, QPointF());
    QCOMPARE(zero[0].size(), unscaled[0].size());
}

// An empty expected list means the text gives no dash pattern. Only commas separate lengths, so "5
// 3" is one piece that is not a number, and one bad or negative piece discards the whole list.
void TestSvgPathToolpath::dashList_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("dpi");
    QTest::addColumn<Pattern>("expected");

    QTest::newRow("single length") << "5" << 25.4 << Pattern();
    QTest::newRow("none") << "none" << 25.4 << Pattern();
    QTest::newRow("blanks only") << "5 3" << 25.4 << Pattern();
    QTest::newRow("not a number") << "5,x" << 25.4 << Pattern();
    QTest::newRow("unit") << "5px,3" << 25.4 << Pattern();
    QTest::newRow("empty piece skipped") << "5,,3" << 25.4 << Pattern{5, 3};
    QTest::newRow("millimetres at 25.4") << "5,3" << 25.4 << Pattern{5, 3};
    // 96 px at 96 dpi is one inch, 25.4 mm, and 48 px is half of that.
    QTest::newRow("pixels at 96") << "96,48" << 96.0 << Pattern{25.4, 12.7};
    QTest::newRow("all zero") << "0,0" << 25.4 << Pattern();
    QTest::newRow("negative") << "5,-1" << 25.4 << Pattern();
    // A zero length is kept as long as another length is positive; it makes dots.
    QTest::newRow("zero beside positive") << "0,2" << 25.4 << Pattern{0, 2};
}

void TestSvgPathToolpath::dashList()
{
    QFETCH(QString, text);
    QFETCH(double, dpi);
    QFETCH(Pattern, expected);
    const SvgPath path = makePath("M0,0 L1,0", text);
    const Pattern pattern = path.createDashList(SVG_UNIT_MM, dpi);
    // QCOMPARE leaves the test on a mismatch, so the loop can index both lists with one counter.
    QCOMPARE(pattern.size(), expected.size());
    for (int i = 0; i < pattern.size(); ++i)
        QVERIFY(qAbs(pattern[i] - expected[i]) < 1e-12);
}

// Pattern entries alternate between dash and gap, beginning with a dash, and lengths are measured
// along the polyline.
void TestSvgPathToolpath::dashWalk_data()
{
    QTest::addColumn<Lines>("lines");
    QTest::addColumn<Pattern>("pattern");
    QTest::addColumn<Lines>("expected");

    // The period is 3, so dashes start at 0, 3, 6 and 9. The last is cut off after 1 of its 2
    // units, and the end point is then listed twice.
    QTest::newRow("straight line 2,1")
        << Lines{{QPointF(0, 0), QPointF(10, 0)}} << Pattern{2, 1}
        << Lines{{QPointF(0, 0), QPointF(2, 0)},
                 {QPointF(3, 0), QPointF(5, 0)},
                 {QPointF(6, 0), QPointF(8, 0)},
                 {QPointF(9, 0), QPointF(10, 0), QPointF(10, 0)}};
    // The segment is 5 long, so the dash ends at 3.5 / 5 = 0.7 of the way: (2.1, 2.8).
    QTest::newRow("diagonal measured as Euclidean length")
        << Lines{{QPointF(0, 0), QPointF(3, 4)}} << Pattern{3.5, 10}
        << Lines{{QPointF(0, 0), QPointF(2.1, 2.8)}};
    // The gap ends exactly on the vertex at x = 2, which is listed both as the start of the new
    // dash and as a vertex passed on the way.
    QTest::newRow("boundary on a vertex")
        << Lines{{QPointF(0, 0), QPointF(2, 0), QPointF(3, 0)}} << Pattern{1, 1}
        << Lines{{QPointF(0, 0), QPointF(1, 0)}, {QPointF(2, 0), QPointF(2, 0), QPointF(3, 0)}};
    // With three entries, dash and gap swap roles on the second round: dash 4, gap 2, dash 1, then
    // gap 4, dash 2, gap 1. The third round starts at 14 with a dash again.
    QTest::newRow("odd pattern runs across its end")
        << Lines{{QPointF(0, 0), QPointF(20, 0)}} << Pattern{4, 2, 1}
        << Lines{{QPointF(0, 0), QPointF(4, 0)},
                 {QPointF(6, 0), QPointF(7, 0)},
                 {QPointF(11, 0), QPointF(13, 0)},
                 {QPointF(14, 0), QPointF(18, 0)}};
    QTest::newRow("gap ending on the end point leaves no dot")
        << Lines{{QPointF(0, 0), QPointF(5, 0)}, {QPointF(0, 1), QPointF(3, 1), QPointF(3, 3)}}
        << Pattern{3, 2}
        << Lines{{QPointF(0, 0), QPointF(3, 0)}, {QPointF(0, 1), QPointF(3, 1)}};
    // Had the walk carried over, the second line would begin with the remaining 1 unit of gap
    // instead of a dash.
    QTest::newRow("pattern starts afresh per polyline")
        << Lines{{QPointF(0, 0), QPointF(3, 0)}, {QPointF(0, 1), QPointF(3, 1)}} << Pattern{2, 2}
        << Lines{{QPointF(0, 0), QPointF(2, 0)}, {QPointF(0, 1), QPointF(2, 1)}};
    QTest::newRow("one point") << Lines{{QPointF(4, 4)}} << Pattern{2, 1}
                               << Lines{{QPointF(4, 4), QPointF(4, 4)}};
    // Without a positive length the walk could never advance, so the polyline comes back whole.
    QTest::newRow("zero lengths only: solid")
        << Lines{{QPointF(0, 0), QPointF(10, 0)}} << Pattern{0, 0}
        << Lines{{QPointF(0, 0), QPointF(10, 0)}};
    QTest::newRow("not finite: solid")
        << Lines{{QPointF(0, 0), QPointF(10, 0)}} << Pattern{qInf(), 1}
        << Lines{{QPointF(0, 0), QPointF(10, 0)}};
    // Near 1e9 neighbouring doubles lie about 1e-7 apart, so adding 1e-12 would not move the
    // position at all.
    QTest::newRow("vanishing period: solid")
        << Lines{{QPointF(0, 0), QPointF(1e9, 0)}} << Pattern{1e-12, 1e-12}
        << Lines{{QPointF(0, 0), QPointF(1e9, 0)}};
    // The first segment has length zero and gives no fraction to interpolate with. Dots fall at 0
    // and 2; the next would be at 4, past the end.
    QTest::newRow("repeated point does not divide by zero")
        << Lines{{QPointF(0, 0), QPointF(0, 0), QPointF(3, 0)}} << Pattern{0, 2}
        << Lines{{QPointF(0, 0), QPointF(0, 0), QPointF(0, 0)}, {QPointF(2, 0), QPointF(2, 0)}};
}

void TestSvgPathToolpath::dashWalk()
{
    QFETCH(Lines, lines);
    QFETCH(Pattern, pattern);
    QFETCH(Lines, expected);
    Lines out;
    SvgPath::getDashLines(&out, lines, pattern);
    COMPARE_LINES(out, expected);
}

// The shapes start at y = 0, with the first row one pitch further on. A row lying on the far edge
// yields nothing.
void TestSvgPathToolpath::hatchRows_data()
{
    QTest::addColumn<Lines>("lines");
    QTest::addColumn<double>("pitch");
    QTest::addColumn<Lines>("expected");

    const QList<QPointF> square
        = polygon({QPointF(0, 0), QPointF(10, 0), QPointF(10, 10), QPointF(0, 10), QPointF(0, 0)});
    QTest::newRow("square") << Lines{square} << 3.0
                            << Lines{{QPointF(0, 3), QPointF(10, 3)},
                                     {QPointF(0, 6), QPointF(10, 6)},
                                     {QPointF(0, 9), QPointF(10, 9)}};
    // The missing edge from (20, 5) back to (0, 0) is supplied by the fill: at y = 3 it crosses at
    // x = 12, and the first edge at x = 3.
    QTest::newRow("open polyline filled as its triangle")
        << Lines{polygon({QPointF(0, 0), QPointF(10, 10), QPointF(20, 5)})} << 3.0
        << Lines{{QPointF(3, 3), QPointF(12, 3)},
                 {QPointF(6, 6), QPointF(18, 6)},
                 {QPointF(9, 9), QPointF(12, 9)}};
    // Each side vertex belongs to two edges but must give one crossing. Counted twice, the
    // crossings 0, 0, 10, 10 would pair into two empty segments.
    QTest::newRow("diamond with side vertices on the row")
        << Lines{polygon({QPointF(5, 0), QPointF(10, 3), QPointF(5, 6), QPointF(0, 3), QPointF(5, 0)})}
        << 3.0 << Lines{{QPointF(0, 3), QPointF(10, 3)}};
    // Crossings are paired in order of x: at y = 4 they are 0, 3, 7 and 10, which leaves the hole
    // between 3 and 7 unfilled.
    QTest::newRow("square with a hole")
        << Lines{square,
                 polygon({QPointF(3, 3), QPointF(7, 3), QPointF(7, 7), QPointF(3, 7), QPointF(3, 3)})}
        << 2.0
        << Lines{{QPointF(0, 2), QPointF(10, 2)},
                 {QPointF(0, 4), QPointF(3, 4)},
                 {QPointF(7, 4), QPointF(10, 4)},
                 {QPointF(0, 6), QPointF(3, 6)},
                 {QPointF(7, 6), QPointF(10, 6)},
                 {QPointF(0, 8), QPointF(10, 8)}};
    QTest::newRow("polylines with a point that is not finite take no part")
        << Lines{square, polygon({QPointF(20, 0), QPointF(30, 10), QPointF(qQNaN(), qQNaN())}),
                 polygon({QPointF(40, 0), QPointF(50, 10), QPointF(qQNaN(), qQNaN())})}
        << 3.0
        << Lines{{QPointF(0, 3), QPointF(10, 3)},
                 {QPointF(0, 6), QPointF(10, 6)},
                 {QPointF(0, 9), QPointF(10, 9)}};
    QTest::newRow("short polylines take no part")
        << Lines{{QPointF(0, 0), QPointF(10, 10)}, {QPointF(3, 3)}} << 1.0 << Lines();
    // Only a positive, finite pitch can step from row to row through the shape; the others give no
    // rows.
    QTest::newRow("zero pitch") << Lines{square} << 0.0 << Lines();
    QTest::newRow("negative pitch") << Lines{square} << -1.0 << Lines();
    QTest::newRow("pitch not a number") << Lines{square} << qQNaN() << Lines();
    QTest::newRow("infinite pitch") << Lines{square} << qInf() << Lines();
    QTest::newRow("no polylines") << Lines() << 1.0 << Lines();
}

void TestSvgPathToolpath::hatchRows()
{
    QFETCH(Lines, lines);
    QFETCH(double, pitch);
    QFETCH(Lines, expected);
    COMPARE_LINES(hatch(lines, pitch), expected);
}

void TestSvgPathToolpath::diamondRowsHaveTrueWidths()
{
    const Lines diamond{
        polygon({QPointF(5, 0), QPointF(10, 3), QPointF(5, 6), QPointF(0, 3), QPointF(5, 0)})};
    const Lines rows = hatch(diamond, 0.5);
    QCOMPARE(rows.size(), 11); // y = 0.5 .. 5.5
    for (int i = 0; i < rows.size(); ++i) {
        const double y = 0.5 * (i + 1);
        // The half width falls evenly from 5 at y = 3 to 0 at both tips. At y = 1.5 it is 2.5, so
        // the row runs from 2.5 to 7.5.
        const double half = 5.0 * (1.0 - qAbs(y - 3.0) / 3.0);
        QCOMPARE(rows[i].size(), 2);
        QVERIFY(qAbs(rows[i][0].y() - y) < 1e-9);
        QVERIFY2(qAbs(rows[i][0].x() - (5 - half)) < 1e-9, qPrintable(describe({rows[i]})));
        QVERIFY2(qAbs(rows[i][1].x() - (5 + half)) < 1e-9, qPrintable(describe({rows[i]})));
    }
}

void TestSvgPathToolpath::crossPointCountsVertexOnce()
{
    // Two edges meeting at (10, 3) on the row, continuing on either side: one
    // crossing. A local maximum touching the row from below counts on neither edge.
    QList<QLineF> edges{QLineF(5, 0, 10, 3), QLineF(10, 3, 5, 6), QLineF(0, 5, 2, 3),
                        QLineF(2, 3, 4, 5), QLineF(0, 3, 9, 3)};
    // The results fit a half-open rule: an edge counts if its smaller y is at most 3 and its
    // larger y is above 3. Both edges at (2, 3) run on to y = 5, so that point comes twice; the
    // horizontal edge gives nothing. Crossings come back sorted by x. Finished edges are erased
    // from the caller's list, so rows must be asked for in rising y.
    const QList<QPointF> crossings = SvgPath::crossPoint(QLineF(-1, 3, 11, 3), &edges);
    QCOMPARE(crossings, (QList<QPointF>{QPointF(2, 3), QPointF(2, 3), QPointF(10, 3)}));
    // Edges that end on the row are done for later rows; nothing is moved.
    QCOMPARE(edges, (QList<QLineF>{QLineF(10, 3, 5, 6), QLineF(0, 5, 2, 3), QLineF(2, 3, 4, 5)}));
}

// A crafted drawing kilometres across must neither hang nor exhaust memory:
// its fill and dashes are refused, while a full-size work area still hatches.
void TestSvgPathToolpath::workIsBoundedForHugeShapes()
{
    const Lines huge{polygon({QPointF(0, 0), QPointF(1e9, 0), QPointF(1e9, 1e9), QPointF(0, 1e9)})};
    // Has to be registered before the call. It also makes the message mandatory, since QTest fails
    // a test whose expected message never arrives. Here 1e9 / 0.1 would mean 1e10 rows.
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^Fill skipped"));
    QVERIFY(hatch(huge, 0.1).isEmpty());

    const Lines workArea{polygon({QPointF(0, 0), QPointF(3000, 0), QPointF(3000, 3000), QPointF(0, 3000)})};
    // 3000 / 0.01 is 300000 steps, but the last lies on the far edge and gives no row.
    QCOMPARE(hatch(workArea, 0.01).size(), 299999);

    Lines dashes;
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^Dashed outline skipped"));
    // A period of 2 over 1e12 would make 5e11 dashes. The output is left empty here, unlike the
    // vanishing period above, which falls back to a solid line.
    SvgPath::getDashLines(&dashes, Lines{{QPointF(0, 0), QPointF(1e12, 0)}}, Pattern{1, 1});
    QVERIFY(dashes.isEmpty());
}

// The area column holds the area after placement, worked out apart from the hatching. Rotation
// leaves it unchanged; the circle's is multiplied by the determinant 1.5 * 0.8 = 1.2.
void TestSvgPathToolpath::hatchStaysInsidePlacedShapes_data()
{
    QTest::addColumn<QString>("d");
    QTest::addColumn<SvgTransform>("item");
    QTest::addColumn<double>("pitch");
    QTest::addColumn<double>("area");

    const double c = qCos(qDegreesToRadians(30.0));
    const double s = qSin(qDegreesToRadians(30.0));
    const SvgTransform rotated = matrix(c, s, -s, c, 40, 25);
    QTest::newRow("diamond, vertices on rows") << "M5,0 L10,3 L5,6 L0,3 Z" << SvgTransform() << 1.0 << 30.0;
    QTest::newRow("W, valleys on rows") << "M0,0 L2,4 L4,1 L6,4 L8,1 L10,4 L12,0 L12,8 L0,8 Z"
                                        << SvgTransform() << 1.0 << 68.0;
    QTest::newRow("star rotated")
        << "M10,0 L12.9,6 L19.5,6.9 L14.7,11.5 L15.9,18 L10,15 L4.1,18 L5.3,11.5 L0.5,6.9 L7.1,6 Z"
        << rotated << 0.1 << 145.08;
    QTest::newRow("step with a row on its inner edge")
        << "M0,0 L10,0 L10,5 L5,5 L5,10 L0,10 Z" << SvgTransform() << 0.5 << 75.0;
    QTest::newRow("ring rotated")
        << "M0,0 L20,0 L20,20 L0,20 Z M5,5 L15,5 L15,15 L5,15 Z" << rotated << 0.25 << 300.0;
    QTest::newRow("circle placed and scaled")
        << "M0,10 A10,10 0 1 0 20,10 A10,10 0 1 0 0,10 Z" << matrix(1.5, 0, 0.3, 0.8, 100, 50) << 0.2
        << M_PI * 100 * 1.2;
    // The closing edge crosses the middle stroke at (6, 3), leaving two triangles of area 12 each.
    QTest::newRow("open zigzag placed")
        << "M0,0 L4,6 L8,0 L12,6" << matrix(0, 1, -1, 0, 30, 0) << 0.5 << 24.0;
}

void TestSvgPathToolpath::hatchStaysInsidePlacedShapes()
{
    QFETCH(QString, d);
    QFETCH(SvgTransform, item);
    QFETCH(double, pitch);
    const SvgPath path = makePath(d);
    Lines lines;
    // The fine tolerance keeps the flattened circle close to the exact area it is compared with.
    path.getSubPoint(&lines, item, 25.4, 1e-4, QPointF());

    QFETCH(double, area);

    // The shape as the fill sees it: every polyline closed, even-odd.
    QPainterPath shape;
    shape.setFillRule(Qt::OddEvenFill);
    for (const QList<QPointF> &line : lines) {
        QPolygonF p(line.toVector());
        if (p.last() != p.first())
            p.append(p.first());
        shape.addPolygon(p);
    }

    const Lines rows = hatch(lines, pitch);
    // An empty result would otherwise pass through the loop below without one check.
    QVERIFY(!rows.isEmpty());
    double covered = 0;
    for (const QList<QPointF> &segment : rows) {
        QCOMPARE(segment.size(), 2);
        // Strictly less, so empty pairs from vertices touching a row must already have been
        // dropped.
        QVERIFY(segment[0].x() < segment[1].x());
        // Crossings paired wrongly would span a gap or the outside, and the midpoint would then
        // usually fall outside the shape.
        const QPointF middle = (segment[0] + segment[1]) / 2;
        QVERIFY2(shape.contains(middle), qPrintable(describe({segment})));
        covered += (segment[1].x() - segment[0].x()) * pitch;
    }
    // Rows at the pitch cover the area up to a strip of one pitch (the top
    // row lies one pitch below the top edge).
    const double strip = pitch * shape.boundingRect().width();
    // The coverage check catches missing rows or segments, which the midpoint test cannot see. The
    // limit of one and a half strips allows for the stepwise sum.
    QVERIFY2(qAbs(covered - area) < strip * 1.5, qPrintable(QString("%1 vs %2").arg(covered).arg(area)));
}

// Creates a QCoreApplication only, so the tests run without a display. The moc include below is
// needed because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestSvgPathToolpath)
#include "tst_svgPathToolpath.moc"
