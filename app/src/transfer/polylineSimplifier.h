#pragma once

#include <QPointF>

#include <utility>
#include <vector>

// Radial-distance reduction followed by Douglas-Peucker, both on squared
// distances. One simplifier is reused from polyline to polyline: it keeps its
// working storage.
//
// Douglas-Peucker looks for the point farthest from the chord of every
// stretch it splits. Scanning the stretch is quadratic on outlines that split
// one point at a time (a comb of thousands of teeth); on long polylines the
// search descends a tree of bounding boxes instead and skips every box that
// cannot hold a point farther than the best one found. It returns the point
// the scan returns: the first of the farthest, by the same distance values.
class PolylineSimplifier
{
public:
    // Writes the kept points of points[0..n) to out and returns their count.
    // out may be points itself or lie before it: the kept points are written
    // in order, never over a point still to be read.
    int simplify(const QPointF *points, int n, double tolerance, QPointF *out);

    // Sets marks[i] for every point of the stretch first..last (ends
    // excluded) that Douglas-Peucker keeps.
    void markDouglasPeucker(double tolerance, const QPointF *points, int first, int last, bool *marks);

private:
    struct Box {
        double minX;
        double minY;
        double maxX;
        double maxY;
    };
    struct Best {
        int index = -1;
        double distance = 0.0;
    };

    // Marks keep[i - first] for the points first..last keeps.
    void mark(double tolerance, const QPointF *points, int first, int last, std::vector<char> &keep);
    Best farthest(const QPointF *points, int from, int to) const;
    Best scan(const QPointF *points, int from, int to, const QPointF &a, const QPointF &b) const;

    void buildTree(const QPointF *points, int first, int last);
    void search(int node, int lo, int hi, int from, int to, const QPointF *points, const QPointF &a,
                const QPointF &b, Best *best) const;
    double bound(const Box &box, const QPointF &a, const QPointF &b) const;

    std::vector<int> radial;
    std::vector<QPointF> kept;
    std::vector<char> keep;
    std::vector<std::pair<int, int>> stretches;

    // The tree over points treeFirst..treeLast: node 1 is the root, node k
    // has the children 2k and 2k + 1, and leaf k - leafCount holds the points
    // from treeFirst + (k - leafCount) * LeafSize on.
    std::vector<Box> boxes;
    int leafCount = 0;
    int treeFirst = 0;
    int treeLast = -1;
    // Distances computed in double carry rounding errors of this size; a
    // box is skipped only when it is farther behind than that.
    double slack = 0.0;
    double extentSq = 0.0; // the largest coordinate squared
};
