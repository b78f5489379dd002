#include "transfer/bucketTree.h"

#include "transfer/seekTimeSorter.h"

#include <algorithm>
#include <limits>

namespace kt {

namespace {

// Never more than the squared distance of any point in the box, also in
// floating point: every step (subtract, square, add) is monotonic.
template<typename Box>
double boxDistsq(const Box &box, const QPointF &q)
{
    double dx = 0.0;
    if (q.x() < box.minX)
        dx = box.minX - q.x();
    else if (q.x() > box.maxX)
        dx = q.x() - box.maxX;
    double dy = 0.0;
    if (q.y() < box.minY)
        dy = box.minY - q.y();
    else if (q.y() > box.maxY)
        dy = q.y() - box.maxY;
    return dx * dx + dy * dy;
}

struct Item {
    QPointF point;
    int rank;
};

} // namespace

void BucketTree::build(const std::vector<QPointF> &source)
{
    const size_t n = source.size();
    nodes.clear();
    points.resize(n);
    ranks.resize(n);
    live.assign(n, 1);
    slotOf.resize(n);
    leafOf.resize(n);
    if (n == 0)
        return;
    std::vector<Item> items(n);
    for (size_t k = 0; k < n; ++k)
        items[k] = {source[k], int(k)};

    struct Range {
        int begin;
        int end;
        int parent;
        bool left;
    };
    std::vector<Range> todo;
    todo.push_back({0, int(n), -1, false});
    while (!todo.empty()) {
        const Range range = todo.back();
        todo.pop_back();
        const int index = int(nodes.size());
        nodes.emplace_back();
        Node node;
        node.parent = range.parent;
        node.minX = node.maxX = items[size_t(range.begin)].point.x();
        node.minY = node.maxY = items[size_t(range.begin)].point.y();
        for (int i = range.begin + 1; i < range.end; ++i) {
            const QPointF &p = items[size_t(i)].point;
            node.minX = std::min(node.minX, p.x());
            node.maxX = std::max(node.maxX, p.x());
            node.minY = std::min(node.minY, p.y());
            node.maxY = std::max(node.maxY, p.y());
        }
        if (range.parent >= 0)
            (range.left ? nodes[size_t(range.parent)].left : nodes[size_t(range.parent)].right) = index;
        if (range.end - range.begin <= LeafSize) {
            // In rank order, so that the lowest live rank is the first live point.
            std::sort(items.begin() + range.begin, items.begin() + range.end,
                      [](const Item &lhs, const Item &rhs) { return lhs.rank < rhs.rank; });
            node.begin = range.begin;
            node.end = range.end;
            for (int i = range.begin; i < range.end; ++i) {
                const Item &item = items[size_t(i)];
                points[size_t(i)] = item.point;
                ranks[size_t(i)] = item.rank;
                slotOf[size_t(item.rank)] = i;
                leafOf[size_t(i)] = index;
                node.minLiveRank = std::min(node.minLiveRank, item.rank);
            }
            nodes[size_t(index)] = node;
            continue;
        }
        // Split across the longer side of the box.
        const bool onX = node.maxX - node.minX >= node.maxY - node.minY;
        const int mid = range.begin + (range.end - range.begin) / 2;
        std::nth_element(items.begin() + range.begin, items.begin() + mid,
                         items.begin() + range.end, [onX](const Item &lhs, const Item &rhs) {
                             return onX ? lhs.point.x() < rhs.point.x()
                                        : lhs.point.y() < rhs.point.y();
                         });
        nodes[size_t(index)] = node;
        todo.push_back({mid, range.end, index, false});
        todo.push_back({range.begin, mid, index, true});
    }
    // Parents come before their children.
    for (size_t k = nodes.size(); k-- > 0;) {
        Node &node = nodes[k];
        if (node.left >= 0)
            node.minLiveRank = std::min(nodes[size_t(node.left)].minLiveRank,
                                        nodes[size_t(node.right)].minLiveRank);
    }
}

void BucketTree::scanLeaf(const Node &leaf, const QPointF &q, int *best, double *bestDistsq,
                          int *bestRank) const
{
    for (int i = leaf.begin; i < leaf.end; ++i) {
        if (!live[size_t(i)])
            continue;
        const double d = distsq(points[size_t(i)], q);
        if (d < *bestDistsq || (d == *bestDistsq && ranks[size_t(i)] < *bestRank)) {
            *best = i;
            *bestDistsq = d;
            *bestRank = ranks[size_t(i)];
        }
    }
}

int BucketTree::nearest(const QPointF &q, int near) const
{
    if (nodes.empty())
        return -1;
    int best = -1;
    double bestDistsq = std::numeric_limits<double>::infinity();
    int bestRank = INT_MAX;
    const int nearLeaf = near >= 0 ? leafOf[size_t(slotOf[size_t(near)])] : -1;
    if (nearLeaf >= 0)
        scanLeaf(nodes[size_t(nearLeaf)], q, &best, &bestDistsq, &bestRank);
    stack.clear();
    stack.push_back({0, boxDistsq(nodes.front(), q)});
    while (!stack.empty()) {
        const Pending top = stack.back();
        stack.pop_back();
        const Node &node = nodes[size_t(top.node)];
        // Searched only while it may hold a better point: a strictly nearer
        // one, or an equally near one of lower rank.
        if (node.minLiveRank == INT_MAX || top.boxDistsq > bestDistsq
            || (top.boxDistsq == bestDistsq && node.minLiveRank > bestRank))
            continue;
        if (node.left < 0) {
            if (top.node != nearLeaf)
                scanLeaf(node, q, &best, &bestDistsq, &bestRank);
            continue;
        }
        Pending nearer{node.left, boxDistsq(nodes[size_t(node.left)], q)};
        Pending farther{node.right, boxDistsq(nodes[size_t(node.right)], q)};
        if (farther.boxDistsq < nearer.boxDistsq
            || (farther.boxDistsq == nearer.boxDistsq
                && nodes[size_t(farther.node)].minLiveRank < nodes[size_t(nearer.node)].minLiveRank))
            std::swap(nearer, farther);
        // The nearer child is searched first, so it goes on the stack last.
        stack.push_back(farther);
        stack.push_back(nearer);
    }
    return best < 0 ? -1 : ranks[size_t(best)];
}

void BucketTree::consume(int rank)
{
    const int slot = slotOf[size_t(rank)];
    if (!live[size_t(slot)])
        return;
    live[size_t(slot)] = 0;
    for (int index = leafOf[size_t(slot)]; index >= 0; index = nodes[size_t(index)].parent) {
        const int before = nodes[size_t(index)].minLiveRank;
        updateLiveRank(index);
        if (nodes[size_t(index)].minLiveRank == before)
            break;
    }
}

void BucketTree::updateLiveRank(int index)
{
    Node &node = nodes[size_t(index)];
    int lowest = INT_MAX;
    if (node.left >= 0) {
        lowest = std::min(nodes[size_t(node.left)].minLiveRank,
                          nodes[size_t(node.right)].minLiveRank);
    } else {
        for (int i = node.begin; i < node.end; ++i) {
            if (live[size_t(i)]) {
                lowest = ranks[size_t(i)];
                break;
            }
        }
    }
    node.minLiveRank = lowest;
}

} // namespace kt
