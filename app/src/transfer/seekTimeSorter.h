#pragma once

#include "transfer/bucketTree.h"
#include "transfer/flatPolylines.h"

#include <QList>
#include <QPointF>

#include <climits>
#include <limits>
#include <memory>
#include <vector>

// Nearest-end ordering of polylines: a 2-d tree of polyline end points and the
// greedy ordering that keeps the laser-off travel short.
namespace kt {

// The payload of one end point: the polyline's index in the list, and whether
// the point is the polyline's last point (true) or its first point (false).
struct Data {
    int index = 0;
    bool isLast = false;
};

struct Node {
    QPointF point;
    // Null once the node has been consumed; points at payloadStore otherwise.
    Data *data = nullptr;
    Node *left = nullptr;
    Node *right = nullptr;
    Node *parent = nullptr;
    int dims = 2;
    // 0 splits on x, 1 on y.
    int axis = 0;
    int depth = 0;
    // Box of every point of the subtree, the node's own included.
    double minX = 0.0;
    double minY = 0.0;
    double maxX = 0.0;
    double maxY = 0.0;
    // Insertion rank: the earlier point wins a tie in distance, which keeps a
    // closed polyline (first point == last point) from being reversed.
    int order = 0;
    // Smallest rank of an unconsumed node in the subtree, INT_MAX when the
    // whole subtree is consumed; lets a search skip spent regions and ties
    // that cannot win.
    int minLiveOrder = INT_MAX;
    Data payloadStore;
};

// Result of a nearest search: no node goes with an infinite distance.
struct Tuple {
    static constexpr double DistsqUndefined = std::numeric_limits<double>::infinity();
    Node *node = nullptr;
    double distsq = DistsqUndefined;
};

// Squared distance used by every search, so that ties compare exactly.
inline double distsq(const QPointF &a, const QPointF &b)
{
    const double dx = a.x() - b.x();
    const double dy = a.y() - b.y();
    return dx * dx + dy * dy;
}

// A 2-d tree that owns its nodes and their payloads. Consumed nodes stay in the
// tree and are skipped; the tree is never restructured. All walks are
// iterative, so depth never reaches the call stack.
class Tree
{
public:
    Tree() = default;
    Tree(const Tree &) = delete;
    Tree &operator=(const Tree &) = delete;
    ~Tree() = default;

    // Inserts one point below the existing ones, taking ownership of data.
    Node *insert(const QPointF &point, Data *data);
    // Replaces the content by a balanced tree of the points; point k gets the
    // payload data[k] and the rank k, as if inserted in list order.
    void build(const std::vector<QPointF> &points, const std::vector<Data> &data);

    // Nearest node to point, ties to the lowest rank; with skipConsumed,
    // consumed nodes are no candidates.
    Tuple nearest(const QPointF &point, bool skipConsumed) const;
    // Releases the node's payload and returns it.
    Data consume(Node *node);

    // The node of the given insertion rank.
    Node *nodeAt(int order) const { return byOrder[size_t(order)]; }
    int size() const { return int(byOrder.size()); }
    bool isEmpty() const { return root == nullptr; }

private:
    Node *_insert(Node *node, const QPointF &point, Data *data);
    Tuple _nearest(Node *node, const QPointF &point, bool skipConsumed, int depth) const;
    Node *newNode(const QPointF &point, const Data &data);
    void clear();

    struct Pending {
        Node *node;
        double boxDist;
    };

    Node *root = nullptr;
    std::vector<Node *> byOrder;
    // Reused by every search, so a query allocates nothing.
    mutable std::vector<Pending> searchStack;
    std::vector<std::unique_ptr<Node[]>> chunks;
    size_t chunkCapacity = 0;
    size_t chunkUsed = 0;
};

// Which polyline goes where in an ordered list, and whether it is reversed.
struct Placement {
    int index = 0;
    bool reversed = false;
};

// Working storage of the ordering, kept from one colour's run to the next so
// that the runs of one drawing allocate little.
struct SeekOrderBuffers {
    BucketTree tree;
    std::vector<QPointF> points;
    std::vector<Data> data;
    std::vector<int> rankOf;
    std::vector<bool> placed;
    std::vector<Placement> order;
    std::vector<QPointF> orderedPoints;
    std::vector<int> orderedStarts;
};

// Puts the polylines in nearest-end order from the origin (0, 0): each next
// polyline is the one with the unplaced end nearest to where the previous one
// ended, reversed when that end is its last point. Ties go to the earlier
// polyline, and to its first point before its last point.
void sortBySeekTime(QList<QList<QPointF>> &lines);
// The same on polylines in one buffer, none of them empty.
void sortBySeekTime(FlatPolylines &lines, SeekOrderBuffers *buffers);

} // namespace kt
