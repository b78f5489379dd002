/*
 * Checks a single path element: its bounding box, its flattening into points, the conversion of
 * arcs into cubic segments, the view box shift and copying. Small helpers build elements of each
 * kind through the setters, and the tests read the stored data back. Arcs are measured against an
 * ellipse worked out independently, so a mistake in the conversion is not repeated in the expected
 * value. The flattening tests mostly use identity matrices and 25.4 dpi, where a pixel is a
 * millimetre and the output can be compared with the input coordinates directly.
 */
#include "transfer/svgPathEle.h"

#include <QtTest>

#include <cmath>

namespace {

SvgPathEle pointEle(EN_SVG_PATH_ELE type, const QPointF &p)
{
    SvgPathEle ele;
    ele.setPoint(type, p);
    return ele;
}

SvgPathEle quadEle(const QPointF &s, const QPointF &c, const QPointF &e)
{
    SvgPathEle ele;
    ele.setQuadratic(SVG_PATH_ELE_Q, s, c, e);
    return ele;
}

SvgPathEle cubicEle(const QPointF &s, const QPointF &c1, const QPointF &c2, const QPointF &e)
{
    SvgPathEle ele;
    ele.setBezier(SVG_PATH_ELE_C, s, c1, c2, e);
    return ele;
}

// The conversion into cubic segments happens inside setArc, so the returned element already
// carries its segment list. That list is empty when both end points coincide.
SvgPathEle arcEle(const QPointF &s, const QPointF &e, const QPointF &r, double rotation,
                  bool largeArc, bool sweep)
{
    SvgPathEle ele;
    ele.setArc(SVG_PATH_ELE_A, s, e, r, rotation, largeArc, sweep);
    return ele;
}

// Compares each axis by absolute difference, which also works for an expected 0, where a relative
// comparison would not.
bool near(const QPointF &a, const QPointF &b, double tolerance = 1e-9)
{
    return std::abs(a.x() - b.x()) <= tolerance && std::abs(a.y() - b.y()) <= tolerance;
}

// Seventeen digits make deviations visible in a failure message that would vanish at the default
// six.
QString text(const QPointF &p)
{
    return QString("(%1, %2)").arg(p.x(), 0, 'g', 17).arg(p.y(), 0, 'g', 17);
}

// The cubic in Bernstein form. At t = 0.5 the four points weigh 1/8, 3/8, 3/8 and 1/8.
QPointF bezierAt(const ST_SVG_PATH_BEZIER &b, double t)
{
    const double u = 1 - t;
    return u * u * u * b.start + 3 * u * u * t * b.control1 + 3 * u * t * t * b.control2
        + t * t * t * b.end;
}

// The centre of an SVG arc by the textbook formula, worked out apart from the
// code under test: the ellipse every arc point must lie on.
struct Ellipse {
    QPointF centre;
    double rx;
    double ry;
    // Kept in radians, unlike the rotation passed to setArc, which is in degrees.
    double phi;

    // Turns the point into the ellipse's own axes and returns 1 on the outline, less inside and
    // more outside. For radius 10, a point 10.01 from the centre gives about 1.002, twice the
    // relative error.
    double level(const QPointF &p) const
    {
        const QPointF d = p - centre;
        const double x = std::cos(phi) * d.x() + std::sin(phi) * d.y();
        const double y = -std::sin(phi) * d.x() + std::cos(phi) * d.y();
        return (x / rx) * (x / rx) + (y / ry) * (y / ry);
    }
};

// Needs two distinct end points and radii other than zero, since it divides by both the radii and
// the offset between the points.
Ellipse arcEllipse(const QPointF &s, const QPointF &e, double rx, double ry, double degrees,
                   bool largeArc, bool sweep)
{
    const double phi = degrees * M_PI / 180;
    // Half the chord, turned into the axes of the ellipse. The rest of the calculation can then
    // ignore the rotation until the centre is turned back.
    const double x1 = std::cos(phi) * (s.x() - e.x()) / 2 + std::sin(phi) * (s.y() - e.y()) / 2;
    const double y1 = -std::sin(phi) * (s.x() - e.x()) / 2 + std::cos(phi) * (s.y() - e.y()) / 2;
    // Above 1 the ellipse is too small to reach both points. For a chord of 20 and radii of 5 this
    // is 100 / 25 = 4, so both radii grow by the root of it, 2, and keep their ratio.
    const double lambda = x1 * x1 / (rx * rx) + y1 * y1 / (ry * ry);
    if (lambda > 1) {
        rx *= std::sqrt(lambda);
        ry *= std::sqrt(lambda);
    }
    const double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
    const double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
    // When the radii only just reach, the quotient is 0 in theory but may come out slightly
    // negative. The lower limit keeps the root from becoming NaN.
    double root = std::sqrt(std::max(0.0, num / den));
    // Two ellipses of this size pass through both points, and the sign picks one of the two
    // centres. Equal flags take the negative root.
    if (largeArc == sweep)
        root = -root;
    const double cxp = root * rx * y1 / ry;
    const double cyp = -root * ry * x1 / rx;
    // Turns the centre back and moves it by the middle of the chord. For a half circle the root is
    // 0, so the centre is that middle itself.
    const QPointF centre(std::cos(phi) * cxp - std::sin(phi) * cyp + (s.x() + e.x()) / 2,
                         std::sin(phi) * cxp + std::cos(phi) * cyp + (s.y() + e.y()) / 2);
    return {centre, rx, ry, phi};
}

} // namespace

// Lets the element be a column type in the test tables. The declaration has to stand outside the
// anonymous namespace and before the first addColumn or QFETCH that uses the type.
Q_DECLARE_METATYPE(SvgPathEle)

class TstSvgPathEle : public QObject
{
    Q_OBJECT

private slots:
    void elementBox_data();
    void elementBox();
    void noBox_data();
    void noBox();
    void cubicBoxRoots();
    void flattenStraightCubic();
    void flattenCoincidentPieces();
    void flattenMapsEveryPoint();
    void flattenCurveStaysOnCurve();
    void flattenZeroToleranceStopsAtDepth();
    void flattenWrongKindAddsNothing();
    void halfCircle();
    void radiiGrowToReach();
    void segmentCount_data();
    void segmentCount();
    void rotatedArcReachesEnd_data();
    void rotatedArcReachesEnd();
    void rotatedHalfEllipse();
    void coincidentArcHasNoSegments();
    void flattenArcListsJointTwice();
    void shift_data();
    void shift();
    void copiesAreDeep();
    void pointOfOtherKinds();
};

void TstSvgPathEle::elementBox_data()
{
    QTest::addColumn<SvgPathEle>("ele");
    QTest::addColumn<QRectF>("box");

    // Elements of the point kinds cover only their own end point, so the box has no size. The
    // start of a line belongs to the element before it.
    QTest::newRow("L") << pointEle(SVG_PATH_ELE_L, {10, 20}) << QRectF(QPointF(10, 20), QPointF(10, 20));
    QTest::newRow("M") << pointEle(SVG_PATH_ELE_M, {10, 20}) << QRectF(QPointF(10, 20), QPointF(10, 20));
    QTest::newRow("H") << pointEle(SVG_PATH_ELE_H, {-3, 4}) << QRectF(QPointF(-3, 4), QPointF(-3, 4));
    QTest::newRow("Z") << pointEle(SVG_PATH_ELE_Z, {1, 2}) << QRectF(QPointF(1, 2), QPointF(1, 2));
    // The height follows 30t(1 - t) and peaks at 7.5 for t = 0.5. The control points at y = 10 lie
    // outside the box, so a box around the control points would be too large.
    QTest::newRow("cubic") << cubicEle({0, 0}, {0, 10}, {10, 10}, {10, 0})
                           << QRectF(QPointF(0, 0), QPointF(10, 7.5));
    // Here the height is 20t(1 - t), which peaks at 5, half the height of the control point.
    QTest::newRow("quadratic") << quadEle({0, 0}, {5, 10}, {10, 0})
                               << QRectF(QPointF(0, 0), QPointF(10, 5));
    SvgPathEle smooth;
    // Set directly, because the helper tags its elements as Q, and this row has to show that the T
    // kind gets a curve box too.
    smooth.setQuadratic(SVG_PATH_ELE_T, {0, 0}, {5, -10}, {10, 0});
    QTest::newRow("smooth quadratic") << smooth << QRectF(QPointF(0, -5), QPointF(10, 0));
    // With sweep set the arc passes over the top at (10, -10), so the box reaches far beyond the
    // two end points.
    QTest::newRow("half circle arc") << arcEle({0, 0}, {20, 0}, {10, 10}, 0, false, true)
                                     << QRectF(QPointF(0, -10), QPointF(20, 0));
    // The cubic from above moved by 20000. The result must move with it, which a box started from
    // fixed limits nearer the origin would not do.
    QTest::newRow("beyond 9999") << cubicEle({20000, 20000}, {20000, 20010}, {20010, 20010}, {20010, 20000})
                                 << QRectF(QPointF(20000, 20000), QPointF(20010, 20007.5));
}

void TstSvgPathEle::elementBox()
{
    QFETCH(SvgPathEle, ele);
    QFETCH(QRectF, box);

    ST_SVG_BBOX got;
    QVERIFY(ele.getBBox(&got));
    const double tolerance = 1e-9;
    QVERIFY2(std::abs(got.x1 - box.left()) < tolerance && std::abs(got.y1 - box.top()) < tolerance
                 && std::abs(got.x2 - box.right()) < tolerance
                 && std::abs(got.y2 - box.bottom()) < tolerance,
             qPrintable(QString("%1 %2 %3 %4").arg(got.x1).arg(got.y1).arg(got.x2).arg(got.y2)));
}

void TstSvgPathEle::noBox_data()
{
    QTest::addColumn<SvgPathEle>("ele");

    QTest::newRow("kind none") << SvgPathEle();
    // This element does hold point data, but its kind lies outside the known range, and the kind
    // alone decides that there is no box.
    QTest::newRow("kind above 10") << pointEle(static_cast<EN_SVG_PATH_ELE>(11), {1, 1});
    // Equal end points give an arc without segments, so there is nothing to measure.
    QTest::newRow("arc without segments") << arcEle({5, 5}, {5, 5}, {3, 3}, 0, false, true);
}

void TstSvgPathEle::noBox()
{
    QFETCH(SvgPathEle, ele);
    ST_SVG_BBOX box;
    // Four different values reveal any field that is written or swapped before the call reports
    // failure.
    box.x1 = 1;
    box.y1 = 2;
    box.x2 = 3;
    box.y2 = 4;
    QVERIFY(!ele.getBBox(&box));
    QCOMPARE(box.x1, 1.0);
    QCOMPARE(box.y1, 2.0);
    QCOMPARE(box.x2, 3.0);
    QCOMPARE(box.y2, 4.0);
}

void TstSvgPathEle::cubicBoxRoots()
{
    // alpha = 0 on x (a quadratic in disguise), two roots on y (an S shape).
    ST_SVG_BBOX box;
    // On x the third-degree term is 30 - 60 + 30 = 0, so a solver that divided by it would break
    // down. On y the curve is 30t(1 - t)(1 - 2t), with extrema near t = 0.211 and 0.789.
    SvgPathEle::getBBoxBezierCurve(&box, {0, 0}, {10, 10}, {20, -10}, {30, 0});
    QCOMPARE(box.x1, 0.0);
    QCOMPARE(box.x2, 30.0);
    // The extreme value is 5 divided by the root of 3, and the curve is symmetric, so the lower
    // limit is the same number with a minus sign.
    QVERIFY(std::abs(box.y2 - 2.886751345948129) < 1e-9);
    QVERIFY(std::abs(box.y1 + 2.886751345948129) < 1e-9);

    // Extrema at t = 0 or 1 exactly do not count; the end points hold them.
    SvgPathEle::getBBoxBezierCurve(&box, {0, 0}, {0, 0}, {10, 0}, {10, 0});
    QCOMPARE(box.x1, 0.0);
    QCOMPARE(box.x2, 10.0);
    // The box still held about -2.89 and 2.89 from the first call. Both becoming 0 shows that the
    // function sets the box afresh and does not extend it.
    QCOMPARE(box.y1, 0.0);
    QCOMPARE(box.y2, 0.0);
}

void TstSvgPathEle::flattenStraightCubic()
{
    const SvgPathEle ele = cubicEle({0, 0}, {1, 0}, {2, 0}, {3, 0});
    SvgTransform identity;
    QList<QPointF> out;
    // At 25.4 dpi one pixel is one millimetre, so with identity matrices and no offset the points
    // come out unchanged.
    ele.getCubicBezier(&out, &identity, &identity, 25.4, 0.01, QPointF(0, 0));
    // Even a perfectly straight curve is halved once, so its midpoint stands between the two end
    // points.
    QCOMPARE(out, (QList<QPointF>{{0, 0}, {1.5, 0}, {3, 0}}));
}

void TstSvgPathEle::flattenCoincidentPieces()
{
    SvgTransform identity;
    QList<QPointF> out;
    // A cubic whose points all coincide gives only its start and end, without a midpoint.
    cubicEle({4, 4}, {4, 4}, {4, 4}, {4, 4})
        .getCubicBezier(&out, &identity, &identity, 25.4, 0.01, QPointF(0, 0));
    QCOMPARE(out, (QList<QPointF>{{4, 4}, {4, 4}}));

    // Flattening appends to the list, so it has to be emptied between the two curves.
    out.clear();
    quadEle({4, 4}, {4, 4}, {4, 4})
        .getQuadraticBezier(&out, &identity, &identity, 25.4, 0.01, QPointF(0, 0));
    // The quadratic keeps its midpoint even here and so gives three equal points. Users of the
    // output must cope with repeated points.
    QCOMPARE(out, (QList<QPointF>{{4, 4}, {4, 4}, {4, 4}}));
}

void TstSvgPathEle::flattenMapsEveryPoint()
{
    // Path matrix in pixels, then the offset, then millimetres, then the
    // placement in millimetres.
    SvgTransform pathMatrix;
    pathMatrix.setTranslate(10, 0);
    SvgTransform placement;
    placement.setMatrix(2, 0, 0, 2, 1, 1);
    QList<QPointF> out;
    // The offset is subtracted. For the start, 0 + 10 - 5 = 5 pixels, at 50.8 dpi that is 2.5 mm,
    // and the placement makes it 2 * 2.5 + 1 = 6. The end follows the same way: 13 - 5 = 8, then
    // 4, then 9.
    cubicEle({0, 0}, {1, 0}, {2, 0}, {3, 0})
        .getCubicBezier(&out, &pathMatrix, &placement, 50.8, 0.01, QPointF(5, 0));
    QCOMPARE(out, (QList<QPointF>{{6, 1}, {7.5, 1}, {9, 1}}));
}

void TstSvgPathEle::flattenCurveStaysOnCurve()
{
    SvgTransform identity;
    const SvgPathEle ele = cubicEle({0, 0}, {0, 100}, {100, 100}, {100, 0});
    QList<QPointF> out;
    ele.getCubicBezier(&out, &identity, &identity, 25.4, 0.01, QPointF(0, 0));
    // Only a lower limit is checked, so the subdivision may change as long as it stays clearly
    // finer than a few chords.
    QVERIFY(out.size() > 8);
    QCOMPARE(out.first(), QPointF(0, 0));
    QCOMPARE(out.last(), QPointF(100, 0));
    // In curve order: x rises monotonically along this curve.
    for (int i = 1; i < out.size(); ++i)
        QVERIFY(out.at(i).x() > out.at(i - 1).x());

    QList<QPointF> quad;
    quadEle({0, 0}, {50, 100}, {100, 0})
        .getQuadraticBezier(&quad, &identity, &identity, 25.4, 0.01, QPointF(0, 0));
    QVERIFY(quad.size() > 8);
    for (const QPointF &p : quad) {
        // Every point of this parabola satisfies y = 2x - x^2 / 50.
        QVERIFY2(std::abs(p.y() - (2 * p.x() - p.x() * p.x() / 50)) < 1e-9, qPrintable(text(p)));
    }
}

void TstSvgPathEle::flattenZeroToleranceStopsAtDepth()
{
    SvgTransform identity;
    QList<QPointF> out;
    cubicEle({0, 0}, {0, 10}, {10, 10}, {10, 0})
        .getCubicBezier(&out, &identity, &identity, 25.4, 0.0, QPointF(0, 0));
    // A tolerance of 0 does not give the finest result. No inner point comes out at all, and the
    // curve collapses to the chord between its ends.
    QCOMPARE(out, (QList<QPointF>{{0, 0}, {10, 0}}));
}

void TstSvgPathEle::flattenWrongKindAddsNothing()
{
    SvgTransform identity;
    QList<QPointF> out;
    // Each flattening method looks at the kind of the element first. A line passed to all three,
    // or a cubic passed to the arc method, leaves the list untouched.
    const SvgPathEle line = pointEle(SVG_PATH_ELE_L, {1, 1});
    line.getCubicBezier(&out, &identity, &identity, 25.4, 0.01, QPointF());
    line.getQuadraticBezier(&out, &identity, &identity, 25.4, 0.01, QPointF());
    line.getArc(&out, &identity, &identity, 25.4, 0.01, QPointF());
    cubicEle({0, 0}, {1, 0}, {2, 0}, {3, 0})
        .getArc(&out, &identity, &identity, 25.4, 0.01, QPointF());
    QVERIFY(out.isEmpty());
}

void TstSvgPathEle::halfCircle()
{
    SvgPathEle ele;
    QVERIFY(ele.setArc(SVG_PATH_ELE_A, {0, 0}, {20, 0}, {10, 10}, 0, false, true));
    QCOMPARE(ele.getPathEle(), SVG_PATH_ELE_A);
    const QList<ST_SVG_PATH_BEZIER> segments = ele.getArcData()->segments;
    // The half turn is split into two quarter turns, which meet at the top of the circle.
    QCOMPARE(segments.size(), 2);
    QCOMPARE(segments.at(0).start, QPointF(0, 0));
    // For a quarter turn the handle length is 4/3 * tan(22.5 degrees), about 0.5523 of the radius.
    // The first control point is therefore 5.523 above the start, and the second has x = 10 -
    // 5.523 = 4.477.
    QCOMPARE(segments.at(0).control1.x(), 0.0);
    QCOMPARE(segments.at(0).control1.y(), -5.522847498307932);
    QCOMPARE(segments.at(0).control2.x(), 4.477152501692064);
    QCOMPARE(segments.at(0).control2.y(), -10.0);
    // The joint comes from trigonometry and may carry rounding errors, whereas the outer ends are
    // expected to be the points passed in.
    QVERIFY(near(segments.at(0).end, {10, -10}));
    QCOMPARE(segments.at(1).start, segments.at(0).end);
    QCOMPARE(segments.at(1).end, QPointF(20, 0));
}

void TstSvgPathEle::radiiGrowToReach()
{
    // Lambda = 4: the radii double and the half circle comes out again.
    const SvgPathEle small = arcEle({0, 0}, {20, 0}, {5, 5}, 0, false, true);
    const SvgPathEle exact = arcEle({0, 0}, {20, 0}, {10, 10}, 0, false, true);
    const QList<ST_SVG_PATH_BEZIER> a = small.getArcData()->segments;
    const QList<ST_SVG_PATH_BEZIER> b = exact.getArcData()->segments;
    QCOMPARE(a.size(), 2);
    // The two arcs are compared with a tolerance, because the grown radii come out of a square
    // root.
    for (int i = 0; i < 2; ++i) {
        QVERIFY(near(a.at(i).control1, b.at(i).control1));
        QVERIFY(near(a.at(i).control2, b.at(i).control2));
        QVERIFY(near(a.at(i).end, b.at(i).end));
    }
}

void TstSvgPathEle::segmentCount_data()
{
    QTest::addColumn<double>("degrees");
    QTest::addColumn<bool>("largeArc");
    QTest::addColumn<int>("segments");

    // One segment covers at most a quarter turn, so 91 degrees already need two. Exactly 90 must
    // stay at one, even though the end point is computed and the angle may come out a hair larger.
    QTest::newRow("quarter turn") << 90.0 << false << 1;
    QTest::newRow("91 degrees") << 91.0 << false << 2;
    QTest::newRow("45 degrees") << 45.0 << false << 1;
    QTest::newRow("three quarters") << 270.0 << true << 3;
    // 350 / 90 is about 3.9, rounded up to 4.
    QTest::newRow("nearly full") << 350.0 << true << 4;
}

void TstSvgPathEle::segmentCount()
{
    QFETCH(double, degrees);
    QFETCH(bool, largeArc);
    QFETCH(int, segments);

    // From the top of a circle of radius 10 about the origin, clockwise on
    // screen (positive angles, y down).
    const double r = 10;
    // With y pointing down, the top of the circle lies at -90 degrees. A quarter turn from there
    // ends at (10, 0).
    const double end = -M_PI / 2 + degrees * M_PI / 180;
    const QPointF e(r * std::cos(end), r * std::sin(end));
    // The large arc flag in the row must agree with the angle: set above 180 degrees, clear below.
    // Otherwise the arc would lie on another circle through the same points.
    const SvgPathEle ele = arcEle({0, -r}, e, {r, r}, 0, largeArc, true);
    QCOMPARE(ele.getArcData()->segments.size(), segments);
    QCOMPARE(ele.getArcData()->segments.last().end, e);
}

void TstSvgPathEle::rotatedArcReachesEnd_data()
{
    QTest::addColumn<QPointF>("start");
    QTest::addColumn<QPointF>("end");
    QTest::addColumn<QPointF>("radii");
    QTest::addColumn<double>("rotation");
    QTest::addColumn<bool>("largeArc");
    QTest::addColumn<bool>("sweep");

    // Turned by 90 degrees, the short radius 5 lies along the chord of 20. Half the chord is 10,
    // so both radii have to double.
    QTest::newRow("rotated 90, radii grow") << QPointF(0, 0) << QPointF(20, 0) << QPointF(10, 5)
                                            << 90.0 << false << true;
    // The two low bits of the counter go through all four combinations of the flags, for one
    // positive and one negative rotation.
    for (int flags = 0; flags < 4; ++flags) {
        const bool largeArc = flags & 1;
        const bool sweep = flags & 2;
        QTest::addRow("rotated 30, large %d sweep %d", largeArc, sweep)
            << QPointF(0, 0) << QPointF(10, 5) << QPointF(10, 6) << 30.0 << largeArc << sweep;
        QTest::addRow("rotated -70, large %d sweep %d", largeArc, sweep)
            << QPointF(3, -2) << QPointF(-8, 9) << QPointF(12, 5) << -70.0 << largeArc << sweep;
    }
    // Turning a circle must not change its shape, so this has to give the same outline as the
    // plain half circle.
    QTest::newRow("rotated 45 circle") << QPointF(0, 0) << QPointF(20, 0) << QPointF(10, 10)
                                       << 45.0 << false << true;
    QTest::newRow("unrotated ellipse") << QPointF(0, 0) << QPointF(10, 10) << QPointF(20, 8)
                                       << 0.0 << true << false;
}

void TstSvgPathEle::rotatedArcReachesEnd()
{
    QFETCH(QPointF, start);
    QFETCH(QPointF, end);
    QFETCH(QPointF, radii);
    QFETCH(double, rotation);
    QFETCH(bool, largeArc);
    QFETCH(bool, sweep);

    SvgPathEle ele;
    QVERIFY(ele.setArc(SVG_PATH_ELE_A, start, end, radii, rotation, largeArc, sweep));
    const QList<ST_SVG_PATH_BEZIER> segments = ele.getArcData()->segments;
    QVERIFY(!segments.isEmpty());
    QCOMPARE(segments.first().start, start);
    QCOMPARE(segments.last().end, end);

    // The reference gets the radii as passed in and enlarges them itself, so the growth is checked
    // along with the position.
    const Ellipse ellipse =
        arcEllipse(start, end, radii.x(), radii.y(), rotation, largeArc, sweep);
    for (int i = 0; i < segments.size(); ++i) {
        const ST_SVG_PATH_BEZIER &segment = segments.at(i);
        if (i > 0)
            QCOMPARE(segment.start, segments.at(i - 1).end);
        // The reference centre of a just-reachable arc takes a square root
        // of a difference near 0, which costs it half of the digits.
        QVERIFY2(std::abs(ellipse.level(segment.end) - 1) < 1e-7, qPrintable(text(segment.end)));
        // Cubic segments of at most a quarter turn stay within 0.03 % of the
        // ellipse; the level is about twice the relative radial error.
        const QPointF middle = bezierAt(segment, 0.5);
        QVERIFY2(std::abs(ellipse.level(middle) - 1) < 1e-3, qPrintable(text(middle)));
    }
}

void TstSvgPathEle::rotatedHalfEllipse()
{
    // Radii (10, 5) turned by 90 degrees grow to (20, 10): the long axis runs
    // along y, and the half ellipse from (0, 0) to (20, 0) passes (10, -20).
    const SvgPathEle ele = arcEle({0, 0}, {20, 0}, {10, 5}, 90, false, true);
    const QList<ST_SVG_PATH_BEZIER> segments = ele.getArcData()->segments;
    QCOMPARE(segments.size(), 2);
    QVERIFY2(near(segments.at(0).end, {10, -20}), qPrintable(text(segments.at(0).end)));
    QCOMPARE(segments.at(1).end, QPointF(20, 0));
}

void TstSvgPathEle::coincidentArcHasNoSegments()
{
    SvgPathEle ele;
    QVERIFY(ele.setArc(SVG_PATH_ELE_A, {5, 5}, {5, 5}, {3, 3}, 0, false, true));
    // The arc data exists even though its list is empty, so code that takes the first or last
    // segment must look at the list first.
    QVERIFY(ele.getArcData());
    QVERIFY(ele.getArcData()->segments.isEmpty());

    // A second call empties the list it made before.
    QVERIFY(ele.setArc(SVG_PATH_ELE_A, {0, 0}, {20, 0}, {10, 10}, 0, false, true));
    QCOMPARE(ele.getArcData()->segments.size(), 2);
    // The chord equals the radius, which makes a turn of 60 degrees and a single segment. A count
    // of 3 would mean that the two segments of the call before were still there.
    QVERIFY(ele.setArc(SVG_PATH_ELE_A, {0, 0}, {0, 10}, {10, 10}, 0, false, true));
    QCOMPARE(ele.getArcData()->segments.size(), 1);
}

void TstSvgPathEle::flattenArcListsJointTwice()
{
    SvgTransform identity;
    QList<QPointF> out;
    const SvgPathEle ele = arcEle({0, 0}, {20, 0}, {10, 10}, 0, false, true);
    ele.getArc(&out, &identity, &identity, 25.4, 0.01, QPointF(0, 0));
    const QPointF joint = ele.getArcData()->segments.at(0).end;
    const int first = out.indexOf(joint);
    QVERIFY(first > 0);
    // Every segment is flattened with both of its ends, so the point where two segments meet
    // appears twice in a row.
    QCOMPARE(out.at(first + 1), joint);
    QCOMPARE(out.first(), QPointF(0, 0));
    QCOMPARE(out.last(), QPointF(20, 0));
    for (const QPointF &p : out) {
        const double radius = std::hypot(p.x() - 10, p.y());
        // The chords and the cubic approximation together must keep every point within 0.01 of the
        // true radius.
        QVERIFY2(std::abs(radius - 10) < 0.01, qPrintable(text(p)));
    }
}

void TstSvgPathEle::shift_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<QPointF>("moved");

    // The point is scaled about the origin and then moved by the unscaled offset. For scale 1 that
    // is (10 - 5) * 1 + 5 + 2 = 12, for scale 2 it is 5 * 2 + 7 = 17.
    QTest::newRow("scale 1") << 1.0 << QPointF(12, 13);
    QTest::newRow("scale 2") << 2.0 << QPointF(17, 18);
}

void TstSvgPathEle::shift()
{
    QFETCH(double, scale);
    QFETCH(QPointF, moved);

    const QPointF origin(5, 5);
    const QPointF offset(2, 3);
    SvgPathEle line = pointEle(SVG_PATH_ELE_L, {10, 10});
    line.applyViewBox(origin, offset, scale, scale);
    QCOMPARE(line.getPoint(), moved);

    SvgPathEle quad = quadEle({10, 10}, {10, 10}, {5, 5});
    quad.applyViewBox(origin, offset, scale, scale);
    QCOMPARE(quad.getQuadraticData()->start, moved);
    QCOMPARE(quad.getQuadraticData()->control, moved);
    // The end lies on the origin of the scaling, so the scale has no effect on it and only the
    // offset remains, in both rows.
    QCOMPARE(quad.getQuadraticData()->end, QPointF(7, 8));

    SvgPathEle cubic = cubicEle({10, 10}, {10, 10}, {10, 10}, {5, 5});
    cubic.applyViewBox(origin, offset, scale, scale);
    QCOMPARE(cubic.getBezierData()->control2, moved);
    QCOMPARE(cubic.getBezierData()->end, QPointF(7, 8));

    SvgPathEle arc = arcEle({10, 10}, {30, 10}, {10, 10}, 0, false, true);
    arc.applyViewBox(origin, offset, scale, scale);
    // The shift works on the stored cubic segments, so they are read back after it.
    const QList<ST_SVG_PATH_BEZIER> segments = arc.getArcData()->segments;
    QCOMPARE(segments.first().start, moved);
    QCOMPARE(segments.last().end, QPointF((30 - 5) * scale + 7, (10 - 5) * scale + 8));

    SvgPathEle none;
    // An element without a kind has no data to move, and the call must leave it that way.
    none.applyViewBox(origin, offset, scale, scale);
    QCOMPARE(none.getPathEle(), SVG_PATH_ELE_NONE);
    QVERIFY(!none.getPointData());
}

void TstSvgPathEle::copiesAreDeep()
{
    const SvgPathEle arc = arcEle({0, 0}, {20, 0}, {10, 10}, 0, false, true);
    SvgPathEle copy(arc);
    // Moves only the copy. If both shared their arc data, the original would start at (100, 100)
    // as well.
    copy.applyViewBox({0, 0}, {100, 100}, 1, 1);
    QCOMPARE(arc.getArcData()->segments.first().start, QPointF(0, 0));
    QCOMPARE(copy.getArcData()->segments.first().start, QPointF(100, 100));

    SvgPathEle assigned = pointEle(SVG_PATH_ELE_L, {1, 1});
    assigned = arc;
    QCOMPARE(assigned.getPathEle(), SVG_PATH_ELE_A);
    // Taking over an element of another kind has to drop the old data, or the arc would still
    // carry the point of the line.
    QVERIFY(!assigned.getPointData());
    SvgPathEle &self = assigned;
    assigned = self;
    // Assigning an element to itself must not free the data it is about to copy, so both segments
    // have to be there afterwards.
    QCOMPARE(assigned.getArcData()->segments.size(), 2);

    const SvgPathEle fresh;
    QCOMPARE(fresh.getPathEle(), SVG_PATH_ELE_NONE);
    QVERIFY(!fresh.getPointData() && !fresh.getQuadraticData() && !fresh.getBezierData()
            && !fresh.getArcData());
}

void TstSvgPathEle::pointOfOtherKinds()
{
    QCOMPARE(pointEle(SVG_PATH_ELE_V, {3, 4}).getPoint(), QPointF(3, 4));
    // For curves and arcs getPoint returns (0, 0), although this curve ends at (3, 3). The result
    // cannot be told from a real point at the origin, so callers have to check the kind first.
    QCOMPARE(quadEle({1, 1}, {2, 2}, {3, 3}).getPoint(), QPointF(0, 0));
    QCOMPARE(arcEle({0, 0}, {20, 0}, {10, 10}, 0, false, true).getPoint(), QPointF(0, 0));
}

QTEST_GUILESS_MAIN(TstSvgPathEle)
#include "tst_svgPathEle.moc"
