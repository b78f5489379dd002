/*
 * Checks that kt::sortBySeekTime reorders polylines in place so that travel between them is
 * greedy: starting at the origin, the nearest free end is taken next, and a polyline entered at
 * its last point is reversed. Small tables spell out the expected order, while larger generated
 * inputs are compared with a quadratic reference that follows the same rule. The remaining tests
 * drive kt::Tree directly, then cover deep chains, large inputs and ends that are not numbers.
 */
#include "transfer/seekTimeSorter.h"

#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>

using Lines = QList<QList<QPointF>>;
// QTest columns and QFETCH carry their values in a QVariant, so the alias has to be known as a
// meta-type.
Q_DECLARE_METATYPE(Lines)

namespace {

// The greedy rule written out plainly: from the current point take the nearest
// end of a polyline not yet placed, ties to the earlier polyline and to its
// first point before its last point.
Lines bruteForceOrder(const Lines &lines)
{
    Lines out;
    QVector<bool> placed(lines.size(), false);
    QPointF current(0, 0);
    for (int step = 0; step < lines.size(); ++step) {
        // Minus one lets the first unplaced polyline win whatever its distance. Each step finds at
        // least one unplaced polyline, so the index is valid after the loops.
        int bestIndex = -1;
        bool bestLast = false;
        double bestDist = 0;
        for (int i = 0; i < lines.size(); ++i) {
            if (placed[i])
                continue;
            for (int flag = 0; flag < 2; ++flag) {
                const QPointF end = flag ? lines[i].last() : lines[i].first();
                const double d = kt::distsq(end, current);
                // The strict comparison settles ties: an equal distance found later never replaces
                // the earlier choice.
                if (bestIndex < 0 || d < bestDist) {
                    bestIndex = i;
                    bestLast = flag;
                    bestDist = d;
                }
            }
        }
        placed[bestIndex] = true;
        QList<QPointF> line = lines[bestIndex];
        if (bestLast)
            std::reverse(line.begin(), line.end());
        // Taken after the reversal, so it is the end opposite the entry. Entering (4,0)-(0,0) from
        // the origin places (0,0)-(4,0) and continues from (4,0).
        current = line.last();
        out.append(line);
    }
    return out;
}

Lines hatchLike(QRandomGenerator &rng, int rows)
{
    Lines lines;
    for (int r = 0; r < rows; ++r) {
        const double y = r * 0.1;
        double x = rng.bounded(5.0);
        const int pieces = 1 + rng.bounded(4);
        for (int k = 0; k < pieces; ++k) {
            const double x2 = x + 0.5 + rng.bounded(20.0);
            lines.append({QPointF(x, y), QPointF(x2, y)});
            x = x2 + 0.5 + rng.bounded(5.0);
        }
    }
    return lines;
}

// Small integer coordinates make exact distance ties common.
Lines gridLines(QRandomGenerator &rng, int count)
{
    Lines lines;
    for (int i = 0; i < count; ++i) {
        QList<QPointF> line;
        const int points = 1 + rng.bounded(4);
        for (int k = 0; k < points; ++k)
            line.append(QPointF(rng.bounded(6), rng.bounded(6)));
        // About one line in four gets equal ends; a line of one point becomes two equal points.
        if (rng.bounded(4) == 0)
            line.append(line.first()); // closed
        lines.append(line);
    }
    return lines;
}

// The midpoint gives every line an inner point, so the comparison also covers what a reversal does
// between the ends.
Lines randomLines(QRandomGenerator &rng, int count)
{
    Lines lines;
    for (int i = 0; i < count; ++i) {
        const QPointF a(rng.bounded(300.0), rng.bounded(230.0));
        const QPointF b = a + QPointF(rng.bounded(10.0) - 5, rng.bounded(10.0) - 5);
        lines.append({a, (a + b) / 2, b});
    }
    return lines;
}

} // namespace

class TestSeekTime : public QObject
{
    Q_OBJECT

private slots:
    void smallCases_data();
    void smallCases();
    void matchesBruteForce_data();
    void matchesBruteForce();
    void treeNearestSkipsConsumed();
    void sortedInsertionBuildsNoRecursion();
    void nonFiniteEndsAreKept();
};

void TestSeekTime::smallCases_data()
{
    QTest::addColumn<Lines>("input");
    QTest::addColumn<Lines>("expected");

    QTest::newRow("empty") << Lines() << Lines();
    QTest::newRow("one polyline kept")
        << Lines{{QPointF(1, 1), QPointF(5, 5)}} << Lines{{QPointF(1, 1), QPointF(5, 5)}};
    QTest::newRow("one polyline reversed")
        << Lines{{QPointF(5, 5), QPointF(1, 1)}} << Lines{{QPointF(1, 1), QPointF(5, 5)}};
    QTest::newRow("nearest end first, reversed")
        << Lines{{QPointF(5, 5), QPointF(10, 5)}, {QPointF(4, 0), QPointF(0, 0)}}
        << Lines{{QPointF(0, 0), QPointF(4, 0)}, {QPointF(5, 5), QPointF(10, 5)}};
    // Both ends are the same point, so their distances tie and the first point wins.
    QTest::newRow("closed polyline never reversed")
        << Lines{{QPointF(2, 2), QPointF(4, 2), QPointF(4, 4), QPointF(2, 2)}}
        << Lines{{QPointF(2, 2), QPointF(4, 2), QPointF(4, 4), QPointF(2, 2)}};
    QTest::newRow("one point placed once")
        << Lines{{QPointF(3, 0)}, {QPointF(1, 0), QPointF(2, 0)}}
        << Lines{{QPointF(1, 0), QPointF(2, 0)}, {QPointF(3, 0)}};
    // After the first polyline the position is (2,0), whose own end lies at distance 0 but is used
    // up. The next nearest is (2.2,0), a last point, so that polyline is reversed and placed
    // before (3,0).
    QTest::newRow("own end consumed, next nearest")
        << Lines{{QPointF(1, 0), QPointF(2, 0)},
                 {QPointF(3, 0), QPointF(4, 0)},
                 {QPointF(2.5, 0), QPointF(2.2, 0)}}
        << Lines{{QPointF(1, 0), QPointF(2, 0)},
                 {QPointF(2.2, 0), QPointF(2.5, 0)},
                 {QPointF(3, 0), QPointF(4, 0)}};
    QTest::newRow("tie goes to the earlier polyline")
        << Lines{{QPointF(0, 1), QPointF(0, 5)}, {QPointF(1, 0), QPointF(5, 0)}}
        << Lines{{QPointF(0, 1), QPointF(0, 5)}, {QPointF(1, 0), QPointF(5, 0)}};
    QTest::newRow("tie goes to the first point")
        << Lines{{QPointF(0, 1), QPointF(4, 4), QPointF(1, 0)}}
        << Lines{{QPointF(0, 1), QPointF(4, 4), QPointF(1, 0)}};
}

void TestSeekTime::smallCases()
{
    QFETCH(Lines, input);
    QFETCH(Lines, expected);
    kt::sortBySeekTime(input);
    QCOMPARE(input, expected);
}

void TestSeekTime::matchesBruteForce_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("count");
    // The number only makes the row's name unique; the name itself seeds the generator. For
    // hatches the count is rows, so 150 gives 150 to 600 polylines.
    for (quint32 seed = 1; seed <= 6; ++seed) {
        QTest::newRow(qPrintable(QStringLiteral("hatch rows seed %1").arg(seed))) << 0 << 150;
        QTest::newRow(qPrintable(QStringLiteral("grid ties seed %1").arg(seed))) << 1 << 300;
        QTest::newRow(qPrintable(QStringLiteral("scattered seed %1").arg(seed))) << 2 << 800;
    }
}

void TestSeekTime::matchesBruteForce()
{
    QFETCH(int, kind);
    QFETCH(int, count);
    // Seeding from the row's name gives every row its own repeatable input. Renaming a row changes
    // what it tests.
    QRandomGenerator rng(quint32(qHash(QString::fromLatin1(QTest::currentDataTag()))));
    const Lines lines = kind == 0 ? hatchLike(rng, count)
        : kind == 1               ? gridLines(rng, count)
                                  : randomLines(rng, count);
    // The sort changes its argument, and the reference needs the original order to settle ties.
    Lines sorted = lines;
    kt::sortBySeekTime(sorted);
    const Lines expected = bruteForceOrder(lines);
    QCOMPARE(sorted.size(), lines.size());
    for (int i = 0; i < expected.size(); ++i) {
        if (sorted[i] != expected[i])
            QFAIL(qPrintable(QStringLiteral("first difference at position %1").arg(i)));
    }
}

void TestSeekTime::treeNearestSkipsConsumed()
{
    kt::Tree tree;
    QVERIFY(tree.isEmpty());
    kt::Tuple none = tree.nearest(QPointF(0, 0), true);
    QVERIFY(!none.node);
    QCOMPARE(none.distsq, kt::Tuple::DistsqUndefined);

    kt::Node *a = tree.insert(QPointF(1, 0), new kt::Data{0, false});
    kt::Node *b = tree.insert(QPointF(3, 0), new kt::Data{0, true});
    tree.insert(QPointF(0, 7), new kt::Data{1, false});
    QCOMPARE(tree.nearest(QPointF(0, 0), true).node, a);
    QCOMPARE(tree.nearest(QPointF(0, 0), true).distsq, 1.0);
    // Consuming hands back the data and clears the node's pointer, but the node stays in the tree.
    // With a gone, b at squared distance 9 beats (0,7) at 49.
    const kt::Data taken = tree.consume(a);
    QCOMPARE(taken.index, 0);
    QCOMPARE(taken.isLast, false);
    QVERIFY(!a->data);
    QCOMPARE(tree.nearest(QPointF(0, 0), true).node, b);
    // Consumed nodes are still candidates when not skipped.
    QCOMPARE(tree.nearest(QPointF(0, 0), false).node, a);
}

void TestSeekTime::sortedInsertionBuildsNoRecursion()
{
    // Points inserted in sorted order make a chain as deep as the tree is
    // large; searches and destruction must not recurse along it.
    kt::Tree tree;
    const int chain = 10000;
    for (int i = 0; i < chain; ++i)
        tree.insert(QPointF(i, i), new kt::Data{i, false});
    QCOMPARE(tree.nearest(QPointF(chain + 5, chain + 5), true).node->point,
             QPointF(chain - 1, chain - 1));
    QCOMPARE(tree.nearest(QPointF(-3, 0), true).node->point, QPointF(0, 0));

    // The ordering builds its tree balanced: a large sorted hatch.
    const int n = 200000;
    Lines rows;
    for (int r = 0; r < n; ++r)
        rows.append({QPointF(0, r * 0.1), QPointF(10, r * 0.1)});
    kt::sortBySeekTime(rows);
    QCOMPARE(rows.size(), n);
    QCOMPARE(rows[0].first(), QPointF(0, 0));
    // From (10,0) the right end of the next row is 0.1 away and its left end more than 10, so
    // every second row is run backwards.
    QCOMPARE(rows[1].first(), QPointF(10, 0.1)); // boustrophedon
    QCOMPARE(rows[2].first(), QPointF(0, 0.2));
}

// The end (1,1) is nearer the origin than (2,2), yet its polyline comes last and keeps its
// direction because its other end is not a number. The expected order is written by hand: in
// bruteForceOrder a NaN distance taken first would never be beaten. Only the last point is
// compared, as NaN equals nothing, itself included.
void TestSeekTime::nonFiniteEndsAreKept()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Lines lines{{QPointF(nan, 0), QPointF(1, 1)}, {QPointF(5, 5), QPointF(2, 2)}};
    kt::sortBySeekTime(lines);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0], (QList<QPointF>{QPointF(2, 2), QPointF(5, 5)}));
    QCOMPARE(lines[1].last(), QPointF(1, 1));
}

QTEST_APPLESS_MAIN(TestSeekTime)
#include "tst_seekTime.moc"
