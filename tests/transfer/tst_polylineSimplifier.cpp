/*
 * Checks PolylineSimplifier against a plain scan that works in two passes: first points near the
 * last kept point are dropped, then each stretch is split at its farthest point for as long as
 * that point lies beyond the tolerance. Generated shapes are fed through a data table, and the
 * result must match the scan's, also when the output is written over the input. Tolerances are
 * squared distances throughout.
 */
#include "transfer/polylineSimplifier.h"

#include <QList>
#include <QPointF>
#include <QRandomGenerator>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <vector>

using Points = std::vector<QPointF>;
// Lets the table carry Points columns for QFETCH; the macro has to stand outside namespaces.
Q_DECLARE_METATYPE(Points)

namespace {

// The simplification as a plain scan of every stretch: what the simplifier
// must give on every polyline, point for point.
double distanceSq(const QPointF &a, const QPointF &b)
{
    const double dx = a.x() - b.x();
    const double dy = a.y() - b.y();
    return dx * dx + dy * dy;
}

// Measures to the segment and not to the endless line: for p = (5, 1), a = (0, 0) and b = (2, 0),
// t is 10 / 4 = 2.5, so the distance to b counts and the result is 10, where the line would give
// 1.
double segmentDistanceSq(const QPointF &p, const QPointF &a, const QPointF &b)
{
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    const double lengthSq = dx * dx + dy * dy;
    // The two ends coincide for the whole of a closed outline, and the division below would then
    // be by zero.
    if (lengthSq == 0.0)
        return distanceSq(p, a);
    const double t = ((p.x() - a.x()) * dx + (p.y() - a.y()) * dy) / lengthSq;
    if (t <= 0.0)
        return distanceSq(p, a);
    if (t >= 1.0)
        return distanceSq(p, b);
    return distanceSq(p, QPointF(a.x() + dx * t, a.y() + dy * t));
}

// Leaves the ends from and to unmarked; a caller that wants them kept has to mark them itself.
void markByScan(double tolerance, const Points &points, int from, int to, std::vector<char> &keep)
{
    if (to - from < 2)
        return;
    double farthest = 0.0;
    int index = -1;
    for (int i = from + 1; i < to; ++i) {
        const double d = segmentDistanceSq(points[size_t(i)], points[size_t(from)], points[size_t(to)]);
        // The strict comparison lets the lowest index win among equal distances, and the
        // simplifier has to settle ties the same way.
        if (index < 0 || d > farthest) {
            farthest = d;
            index = i;
        }
    }
    if (farthest > tolerance) {
        keep[size_t(index)] = 1;
        markByScan(tolerance, points, from, index, keep);
        markByScan(tolerance, points, index, to, keep);
    }
}

Points simplifyByScan(const Points &points, double tolerance)
{
    if (points.size() <= 1)
        return points;
    Points radial{points.front()};
    bool lastKept = false;
    for (size_t i = 1; i < points.size(); ++i) {
        // Measured from the last kept point, not from the previous one: with a tolerance of 0.01,
        // points at x = 0, 0.06 and 0.12 give 0.0036, dropped, and 0.0144, kept. The negated
        // comparison also keeps a point whose distance is NaN.
        lastKept = !(distanceSq(points[i], radial.back()) < tolerance);
        if (lastKept)
            radial.push_back(points[i]);
    }
    // The end of the polyline is put back if it was dropped, so the second pass runs from the
    // first to the last given point.
    if (!lastKept)
        radial.push_back(points.back());
    std::vector<char> keep(radial.size(), 0);
    keep.front() = keep.back() = 1;
    markByScan(tolerance, radial, 0, int(radial.size()) - 1, keep);
    Points kept;
    for (size_t i = 0; i < radial.size(); ++i) {
        if (keep[i])
            kept.push_back(radial[i]);
    }
    return kept;
}

// The outline of a comb: teeth from y = 0 to y = height, closed.
Points comb(int teeth, double period, double height, double x0 = 0.0)
{
    // Each tooth adds four points, so the outline has 4 * teeth + 2; a height of 0 folds it into a
    // flat line.
    Points points{QPointF(x0, height)};
    for (int i = 0; i < teeth; ++i) {
        const double left = x0 + i * period;
        points.push_back(QPointF(left, 0));
        points.push_back(QPointF(left + period / 2, 0));
        points.push_back(QPointF(left + period / 2, height));
        points.push_back(QPointF(left + period, height));
    }
    points.push_back(points.front());
    return points;
}

Points transposed(Points points)
{
    for (QPointF &p : points)
        p = QPointF(p.y(), p.x());
    return points;
}

Points randomWalk(quint32 seed, int n, double step)
{
    QRandomGenerator random(seed);
    Points points{QPointF(random.bounded(300.0), random.bounded(300.0))};
    for (int i = 1; i < n; ++i)
        points.push_back(points.back() + QPointF(random.bounded(2 * step) - step, random.bounded(2 * step) - step));
    return points;
}

Points circle(int n, double radius, double turns)
{
    Points points;
    // i runs to n inclusive, so after whole turns the last point returns to the first, up to
    // rounding.
    for (int i = 0; i <= n; ++i) {
        const double angle = turns * 2 * M_PI * i / n;
        points.push_back(QPointF(150 + radius * std::cos(angle), 120 + radius * std::sin(angle)));
    }
    return points;
}

QString describe(const Points &points)
{
    QStringList parts;
    for (size_t i = 0; i < points.size() && i < 8; ++i)
        parts << QString("(%1,%2)").arg(points[i].x(), 0, 'g', 17).arg(points[i].y(), 0, 'g', 17);
    return QString("%1 points: ").arg(points.size()) + parts.join(' ');
}

} // namespace

class TestPolylineSimplifier : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls the _data slot first and then the test once for each row.
    void keepsWhatTheScanKeeps_data();
    void keepsWhatTheScanKeeps();
    void marksOneStretch();
};

void TestPolylineSimplifier::keepsWhatTheScanKeeps_data()
{
    QTest::addColumn<Points>("points");
    QTest::addColumn<double>("tolerance");

    const double tolerance = 0.010000000000000002;
    QTest::newRow("empty") << Points() << tolerance;
    QTest::newRow("one point") << Points{QPointF(1, 2)} << tolerance;
    QTest::newRow("comb, joined teeth") << comb(2000, 0.01, 100) << tolerance;
    QTest::newRow("comb, coarse teeth") << comb(1500, 0.4, 30) << tolerance;
    QTest::newRow("comb standing on its side") << transposed(comb(1500, 0.3, 50)) << tolerance;
    QTest::newRow("comb far from the origin") << comb(1000, 0.25, 7, 12345.678) << tolerance;
    QTest::newRow("comb of tiny teeth") << comb(1000, 1e-7, 3e-6) << 1e-16;
    // The height squares to 1e196 here and to 1e242 in the next row, which a double still holds.
    QTest::newRow("comb beyond any work area") << comb(600, 1e97, 1e98) << tolerance;
    QTest::newRow("comb of huge numbers") << comb(600, 1e120, 1e121) << tolerance;
    QTest::newRow("circle") << circle(5000, 80, 1) << tolerance;
    QTest::newRow("circle three times round") << circle(9000, 80, 3) << 1e-4;
    QTest::newRow("random walk") << randomWalk(1, 20000, 0.5) << tolerance;
    QTest::newRow("random walk, fine tolerance") << randomWalk(2, 20000, 0.05) << 1e-6;
    QTest::newRow("straight row") << Points(comb(3000, 0.01, 0)) << tolerance;

    // A row of hatch points joined into one polyline: collinear, every
    // distance the same.
    Points row;
    // Neighbours are 0.0169 apart squared, above the tolerance, so the first pass keeps the row
    // and the second drops its inner points.
    for (int i = 0; i < 5000; ++i)
        row.push_back(QPointF(i * 0.13, 42.0));
    QTest::newRow("collinear row") << row << tolerance;
    // A staircase: every chord along an axis meets ties.
    Points stairs;
    for (int i = 0; i < 3000; ++i) {
        stairs.push_back(QPointF(i, i));
        stairs.push_back(QPointF(i + 1, i));
    }
    QTest::newRow("staircase") << stairs << tolerance;
}

void TestPolylineSimplifier::keepsWhatTheScanKeeps()
{
    QFETCH(Points, points);
    QFETCH(double, tolerance);
    const Points expected = simplifyByScan(points, tolerance);
    Points actual(points.size());
    // One object serves both calls, so data left from the first must not change the second.
    PolylineSimplifier simplifier;
    const int count = simplifier.simplify(points.data(), int(points.size()), tolerance, actual.data());
    actual.resize(size_t(count));
    QVERIFY2(actual.size() == expected.size(), qPrintable(describe(actual) + " / " + describe(expected)));
    for (size_t i = 0; i < actual.size(); ++i) {
        // Bit for bit: the kept points are the very points given.
        QVERIFY2(std::memcmp(&actual[i], &expected[i], sizeof(QPointF)) == 0, qPrintable(QString::number(i)));
    }

    // In place, as the toolpath simplifies its polylines.
    Points inPlace = points;
    QCOMPARE(simplifier.simplify(inPlace.data(), int(inPlace.size()), tolerance, inPlace.data()), count);
    inPlace.resize(size_t(count));
    QVERIFY(inPlace == expected);
}

void TestPolylineSimplifier::marksOneStretch()
{
    const Points points = comb(500, 0.2, 10);
    std::vector<char> expected(points.size(), 0);
    // The stretch lies inside the polyline; comparing every index afterwards also shows that
    // nothing outside it, and neither end, gets marked.
    const int first = 3;
    const int last = int(points.size()) - 5;
    markByScan(0.01, points, first, last, expected);
    // comb gives 4 * 500 + 2 = 2002 points here, which fit.
    bool marks[2005] = {};
    QVERIFY(points.size() <= std::size(marks));
    PolylineSimplifier().markDouglasPeucker(0.01, points.data(), first, last, marks);
    for (size_t i = 0; i < points.size(); ++i)
        QCOMPARE(marks[i], bool(expected[i]));
}

QTEST_GUILESS_MAIN(TestPolylineSimplifier)
#include "tst_polylineSimplifier.moc"
