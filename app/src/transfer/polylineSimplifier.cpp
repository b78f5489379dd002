#include "transfer/polylineSimplifier.h"

#include <algorithm>
#include <cmath>

namespace {

// Points per leaf of the search tree, and the shortest polyline worth one:
// below it the stretches are scanned.
constexpr int LeafSize = 16;
constexpr int TreeFrom = 256;
// Beyond this magnitude squared distances may overflow; such polylines are
// scanned.
constexpr double LargestTreeCoordinate = 1e100;
// A chord shorter than this (but not zero) gives projections whose rounding
// the slack does not cover.
constexpr double ShortestTreeChordSq = 1e-280;

double distanceSq(const QPointF &a, const QPointF &b)
{
    const double dx = a.x() - b.x();
    const double dy = a.y() - b.y();
    return dx * dx + dy * dy;
}

double segmentDistanceSq(const QPointF &p, const QPointF &a, const QPointF &b)
{
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    const double lengthSq = dx * dx + dy * dy;
    if (lengthSq == 0.0)
        return distanceSq(p, a);
    const double t = ((p.x() - a.x()) * dx + (p.y() - a.y()) * dy) / lengthSq;
    if (t <= 0.0)
        return distanceSq(p, a);
    if (t >= 1.0)
        return distanceSq(p, b);
    return distanceSq(p, QPointF(a.x() + dx * t, a.y() + dy * t));
}


// The t of the chord a-b at which the scan projects p, computed as it does.
double projection(const QPointF &p, const QPointF &a, const QPointF &b)
{
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    const double lengthSq = dx * dx + dy * dy;
    return ((p.x() - a.x()) * dx + (p.y() - a.y()) * dy) / lengthSq;
}

// The largest distance of a box corner to the end point: rounding is
// monotonic, so the distance computed for any point of the box is at most
// that of the corner farthest from the end along both axes.
double endBound(const QPointF corners[4], const QPointF &end)
{
    return std::max({distanceSq(corners[0], end), distanceSq(corners[1], end),
                     distanceSq(corners[2], end), distanceSq(corners[3], end)});
}

} // namespace

int PolylineSimplifier::simplify(const QPointF *points, int n, double tolerance, QPointF *out)
{
    // Two points always stay: the radial pass keeps the last point, and
    // Douglas-Peucker has no interior point to drop. Most hatch segments are
    // such polylines.
    if (n <= 2) {
        std::copy(points, points + n, out);
        return n;
    }
    radial.clear();
    radial.push_back(0);
    bool lastKept = false;
    for (int i = 1; i < n; ++i) {
        lastKept = !(distanceSq(points[i], points[radial.back()]) < tolerance);
        if (lastKept)
            radial.push_back(i);
    }
    if (!lastKept)
        radial.push_back(n - 1);

    kept.resize(radial.size());
    for (size_t i = 0; i < radial.size(); ++i)
        kept[i] = points[radial[i]];
    const int count = int(kept.size());
    keep.assign(size_t(count), 0);
    keep[0] = 1;
    keep[size_t(count) - 1] = 1;
    mark(tolerance, kept.data(), 0, count - 1, keep);

    int written = 0;
    for (int i = 0; i < count; ++i) {
        if (keep[size_t(i)])
            out[written++] = kept[size_t(i)];
    }
    return written;
}

void PolylineSimplifier::markDouglasPeucker(double tolerance, const QPointF *points, int first, int last,
                                            bool *marks)
{
    if (last - first < 2)
        return;
    std::vector<char> stretchMarks(size_t(last - first + 1), 0);
    mark(tolerance, points, first, last, stretchMarks);
    for (int i = first + 1; i < last; ++i) {
        if (stretchMarks[size_t(i - first)])
            marks[i] = true;
    }
}

// Iterative: a long polyline that splits one point at a time must not
// exhaust the call stack.
void PolylineSimplifier::mark(double tolerance, const QPointF *points, int first, int last,
                              std::vector<char> &marks)
{
    treeLast = -1;
    if (last - first + 1 >= TreeFrom)
        buildTree(points, first, last);
    stretches.clear();
    stretches.emplace_back(first, last);
    while (!stretches.empty()) {
        const auto [from, to] = stretches.back();
        stretches.pop_back();
        if (to - from < 2)
            continue;
        const Best best = farthest(points, from, to);
        if (best.distance > tolerance) {
            marks[size_t(best.index - first)] = 1;
            stretches.emplace_back(best.index, to);
            stretches.emplace_back(from, best.index);
        }
    }
}

PolylineSimplifier::Best PolylineSimplifier::scan(const QPointF *points, int from, int to,
                                                  const QPointF &a, const QPointF &b) const
{
    Best best;
    for (int i = from; i < to; ++i) {
        const double d = segmentDistanceSq(points[i], a, b);
        if (best.index < 0 || d > best.distance) {
            best.distance = d;
            best.index = i;
        }
    }
    return best;
}

// The first interior point of the stretch from..to with the greatest
// distance to its chord.
PolylineSimplifier::Best PolylineSimplifier::farthest(const QPointF *points, int from, int to) const
{
    const QPointF &a = points[from];
    const QPointF &b = points[to];
    const double chordSq = distanceSq(a, b);
    if (treeLast < 0 || to - from <= TreeFrom / 4 || (chordSq != 0.0 && chordSq < ShortestTreeChordSq))
        return scan(points, from + 1, to, a, b);
    Best best;
    search(1, treeFirst, treeFirst + leafCount * LeafSize, from + 1, to, points, a, b, &best);
    return best;
}

void PolylineSimplifier::buildTree(const QPointF *points, int first, int last)
{
    double largest = 1.0;
    for (int i = first; i <= last; ++i)
        largest = std::max({largest, std::abs(points[i].x()), std::abs(points[i].y())});
    if (!(largest <= LargestTreeCoordinate))
        return;
    // Rounding in a squared distance stays far below 1e-13 of the squared
    // extent of the coordinates.
    extentSq = largest * largest;
    slack = 1e-12 * extentSq;

    const int count = last - first + 1;
    leafCount = 1;
    while (leafCount * LeafSize < count)
        leafCount *= 2;
    const Box empty{HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    boxes.assign(size_t(2 * leafCount), empty);
    for (int leaf = 0; leaf < leafCount; ++leaf) {
        Box &box = boxes[size_t(leafCount + leaf)];
        const int begin = first + leaf * LeafSize;
        const int end = std::min(begin + LeafSize, last + 1);
        for (int i = begin; i < end; ++i) {
            box.minX = std::min(box.minX, points[i].x());
            box.minY = std::min(box.minY, points[i].y());
            box.maxX = std::max(box.maxX, points[i].x());
            box.maxY = std::max(box.maxY, points[i].y());
        }
    }
    for (int node = leafCount - 1; node >= 1; --node) {
        const Box &left = boxes[size_t(2 * node)];
        const Box &right = boxes[size_t(2 * node + 1)];
        boxes[size_t(node)] = Box{std::min(left.minX, right.minX), std::min(left.minY, right.minY),
                                  std::max(left.maxX, right.maxX), std::max(left.maxY, right.maxY)};
    }
    treeFirst = first;
    treeLast = last;
}


// An upper bound of the distance the scan computes to the chord for every
// point in the box. A chord that is a point, or parallel to an axis, has
// bounds that hold exactly: many points at the very same distance (the
// teeth of a comb seen from a chord along their tips) tie with the best
// one found and are skipped. Any other chord takes the largest corner
// distance (the squared distance to a segment is convex) with room for
// rounding.
double PolylineSimplifier::bound(const Box &box, const QPointF &a, const QPointF &b) const
{
    const QPointF corners[4] = {QPointF(box.minX, box.minY), QPointF(box.maxX, box.minY),
                                QPointF(box.minX, box.maxY), QPointF(box.maxX, box.maxY)};
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    const double lengthSq = dx * dx + dy * dy;
    if (lengthSq == 0.0)
        return endBound(corners, a);
    const double convexBound
        = std::max({segmentDistanceSq(corners[0], a, b), segmentDistanceSq(corners[1], a, b),
                    segmentDistanceSq(corners[2], a, b), segmentDistanceSq(corners[3], a, b)})
            * (1.0 + 1e-12)
        + 2.0 * slack;
    if (dx != 0.0 && dy != 0.0)
        return convexBound;

    // Along an axis the projection moves with one coordinate only, and
    // monotonically: its extremes over the box tell which branches occur.
    const double t1 = projection(corners[0], a, b);
    const double t2 = projection(corners[3], a, b);
    const double tLow = std::min(t1, t2);
    const double tHigh = std::max(t1, t2);
    double limit = 0.0;
    if (tLow <= 0.0)
        limit = std::max(limit, endBound(corners, a));
    if (tHigh >= 1.0)
        limit = std::max(limit, endBound(corners, b));
    if (tHigh > 0.0 && tLow < 1.0) {
        // The projection differs from the point along the chord by a few
        // roundings of the coordinates only; across it the difference is
        // computed as for the box's sides. Its square is exact when the
        // along-chord part stays below half a unit in its last place.
        const bool alongX = dy == 0.0;
        const double across1 = alongX ? box.minY - a.y() : box.minX - a.x();
        const double across2 = alongX ? box.maxY - a.y() : box.maxX - a.x();
        const double acrossSq = std::max(across1 * across1, across2 * across2);
        limit = std::max(limit, acrossSq > 1e-12 * extentSq ? acrossSq : convexBound);
    }
    return limit;
}

// Visits the nodes that may hold a point farther than the best so far, the
// more promising child first; a box after the best point must beat it, a
// box before it may tie, since the first of equal points wins.
void PolylineSimplifier::search(int node, int lo, int hi, int from, int to, const QPointF *points,
                                const QPointF &a, const QPointF &b, Best *best) const
{
    const int begin = std::max(lo, from);
    const int end = std::min(hi, to);
    if (begin >= end)
        return;
    if (node >= leafCount) {
        const Best found = scan(points, begin, end, a, b);
        if (best->index < 0 || found.distance > best->distance
            || (found.distance == best->distance && found.index < best->index))
            *best = found;
        return;
    }
    const int middle = lo + (hi - lo) / 2;
    const int left = 2 * node;
    const int right = left + 1;
    const double leftBound = bound(boxes[size_t(left)], a, b);
    const double rightBound = bound(boxes[size_t(right)], a, b);
    const auto promising = [best](double limit, int firstIndex) {
        if (best->index < 0)
            return true;
        return firstIndex < best->index ? limit >= best->distance : limit > best->distance;
    };
    const auto visit = [&](int child, int childLo, int childHi, double limit) {
        if (promising(limit, std::max(childLo, from)))
            search(child, childLo, childHi, from, to, points, a, b, best);
    };
    if (rightBound > leftBound) {
        visit(right, middle, hi, rightBound);
        visit(left, lo, middle, leftBound);
    } else {
        visit(left, lo, middle, leftBound);
        visit(right, middle, hi, rightBound);
    }
}
