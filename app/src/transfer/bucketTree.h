#pragma once

#include <QPointF>

#include <climits>
#include <limits>
#include <vector>

namespace kt {

// A 2-d tree of points built once, holding up to LeafSize points per leaf:
// the nearest-end ordering of a filled drawing asks it tens of thousands of
// times, and a leaf scanned in one sweep costs less than a descent through
// one node per point. Answers what kt::Tree answers: the unconsumed point
// nearest to a query, ties to the lowest rank (the point's index in the
// built list).
class BucketTree
{
public:
    static constexpr int LeafSize = 16;

    // Replaces the content by the points, point k getting the rank k.
    void build(const std::vector<QPointF> &points);
    // The rank of the unconsumed point nearest to point, -1 when none is left.
    // The search starts at the leaf of the point of rank near (when not -1),
    // which should lie close to the query.
    int nearest(const QPointF &point, int near = -1) const;
    void consume(int rank);

private:
    struct Node {
        // Box of every point below the node.
        double minX = 0.0;
        double minY = 0.0;
        double maxX = 0.0;
        double maxY = 0.0;
        // Lowest rank of an unconsumed point below, INT_MAX when none.
        int minLiveRank = INT_MAX;
        int parent = -1;
        // Children of an inner node; a leaf has none and its points are
        // [begin, end) in the leaf order.
        int left = -1;
        int right = -1;
        int begin = 0;
        int end = 0;
    };
    struct Pending {
        int node;
        double boxDistsq;
    };

    void updateLiveRank(int node);
    struct Best {
        int slot = -1;
        double distsq = std::numeric_limits<double>::infinity();
        int rank = INT_MAX;
    };

    static bool holdsBall(const Node &node, const QPointF &q, double distsq);
    void scanLeaf(const Node &leaf, const QPointF &q, Best *best) const;
    // The search of the subtree below start, bettering best.
    void searchBelow(int start, const QPointF &q, Best *best) const;

    std::vector<Node> nodes;
    // The points in leaf order (within a leaf by rank), with their ranks and whether they are still
    // there; leafOf and slotOf find a rank's place.
    std::vector<QPointF> points;
    std::vector<int> ranks;
    std::vector<char> live;
    std::vector<int> slotOf;
    std::vector<int> leafOf;
    mutable std::vector<Pending> stack;
    struct Item {
        QPointF point;
        int rank;
    };
    std::vector<Item> buildItems;
};

} // namespace kt
