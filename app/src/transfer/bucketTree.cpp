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
    std::vector<Item> &items = buildItems;
    items.resize(n);
    for (size_t k = 0; k < n; ++k)
        items[k] = {source[k], int(k)};

    // A range of items with a box that holds them: the box of the whole, cut
    // at the splits on the way down. It only chooses the split; the nodes
    // get their exact boxes from the leaves up.
    struct Range {
        int begin;
        int end;
        int parent;
        bool left;
        double minX;
        double minY;
        double maxX;
        double maxY;
    };
    Range whole{0, int(n), -1, false, source[0].x(), source[0].y(), source[0].x(), source[0].y()};
    for (const QPointF &p : source) {
        whole.minX = std::min(whole.minX, p.x());
        whole.maxX = std::max(whole.maxX, p.x());
        whole.minY = std::min(whole.minY, p.y());
        whole.maxY = std::max(whole.maxY, p.y());
    }
    std::vector<Range> todo;
    todo.push_back(whole);
    while (!todo.empty()) {
        const Range range = todo.back();
        todo.pop_back();
        const int index = int(nodes.size());
        nodes.emplace_back();
        Node &node = nodes.back();
        node.parent = range.parent;
        if (range.parent >= 0)
            (range.left ? nodes[size_t(range.parent)].left : nodes[size_t(range.parent)].right) = index;
        if (range.end - range.begin <= LeafSize) {
            // In rank order, so that the lowest live rank is the first live point.
            std::sort(items.begin() + range.begin, items.begin() + range.end,
                      [](const Item &lhs, const Item &rhs) { return lhs.rank < rhs.rank; });
            node.begin = range.begin;
            node.end = range.end;
            node.minX = node.maxX = items[size_t(range.begin)].point.x();
            node.minY = node.maxY = items[size_t(range.begin)].point.y();
            node.minLiveRank = items[size_t(range.begin)].rank;
            for (int i = range.begin; i < range.end; ++i) {
                const Item &item = items[size_t(i)];
                points[size_t(i)] = item.point;
                ranks[size_t(i)] = item.rank;
                slotOf[size_t(item.rank)] = i;
                leafOf[size_t(i)] = index;
                node.minX = std::min(node.minX, item.point.x());
                node.maxX = std::max(node.maxX, item.point.x());
                node.minY = std::min(node.minY, item.point.y());
                node.maxY = std::max(node.maxY, item.point.y());
            }
            continue;
        }
        // Split across the longer side of the box.
        const bool onX = range.maxX - range.minX >= range.maxY - range.minY;
        const int mid = range.begin + (range.end - range.begin) / 2;
        const auto begin = items.begin() + range.begin;
        const auto end = items.begin() + range.end;
        Range left{range.begin, mid, index, true, range.minX, range.minY, range.maxX, range.maxY};
        Range right{mid, range.end, index, false, range.minX, range.minY, range.maxX, range.maxY};
        if (onX) {
            std::nth_element(begin, items.begin() + mid, end, [](const Item &lhs, const Item &rhs) {
                return lhs.point.x() < rhs.point.x();
            });
            left.maxX = right.minX = items[size_t(mid)].point.x();
        } else {
            std::nth_element(begin, items.begin() + mid, end, [](const Item &lhs, const Item &rhs) {
                return lhs.point.y() < rhs.point.y();
            });
            left.maxY = right.minY = items[size_t(mid)].point.y();
        }
        todo.push_back(right);
        todo.push_back(left);
    }
    // Parents come before their children.
    for (size_t k = nodes.size(); k-- > 0;) {
        Node &node = nodes[k];
        if (node.left < 0)
            continue;
        const Node &left = nodes[size_t(node.left)];
        const Node &right = nodes[size_t(node.right)];
        node.minLiveRank = std::min(left.minLiveRank, right.minLiveRank);
        node.minX = std::min(left.minX, right.minX);
        node.minY = std::min(left.minY, right.minY);
        node.maxX = std::max(left.maxX, right.maxX);
        node.maxY = std::max(left.maxY, right.maxY);
    }
}

void BucketTree::scanLeaf(const Node &leaf, const QPointF &q, Best *best) const
{
    for (int i = leaf.begin; i < leaf.end; ++i) {
        if (!live[size_t(i)])
            continue;
        const double d = distsq(points[size_t(i)], q);
        if (d < best->distsq || (d == best->distsq && ranks[size_t(i)] < best->rank)) {
            best->slot = i;
            best->distsq = d;
            best->rank = ranks[size_t(i)];
        }
    }
}

// Whether every point outside the box lies farther from q than distsq, also
// as distsq() computes it: each step of that computation is monotonic, so a
// point beyond a side is at least that side's gap away.
bool BucketTree::holdsBall(const Node &node, const QPointF &q, double distsq)
{
    const double gaps[4] = {q.x() - node.minX, node.maxX - q.x(), q.y() - node.minY,
                            node.maxY - q.y()};
    for (const double gap : gaps) {
        if (!(gap > 0.0) || !(gap * gap > distsq))
            return false;
    }
    return true;
}

int BucketTree::nearest(const QPointF &q, int near) const
{
    if (nodes.empty())
        return -1;
    Best best;
    if (near < 0) {
        searchBelow(0, q, &best);
        return best.slot < 0 ? -1 : ranks[size_t(best.slot)];
    }
    // From the leaf of the point near on upwards: the subtrees beside the way
    // up are searched until the box of the subtree searched so far holds the
    // ball around q that reaches the best point. A point outside that
    // subtree lies outside its box (the splits are planes), so none can be
    // nearer or as near.
    int index = leafOf[size_t(slotOf[size_t(near)])];
    scanLeaf(nodes[size_t(index)], q, &best);
    for (;;) {
        const Node &node = nodes[size_t(index)];
        if (node.parent < 0 || holdsBall(node, q, best.distsq))
            break;
        const Node &parent = nodes[size_t(node.parent)];
        searchBelow(parent.left == index ? parent.right : parent.left, q, &best);
        index = node.parent;
    }
    return best.slot < 0 ? -1 : ranks[size_t(best.slot)];
}

void BucketTree::searchBelow(int start, const QPointF &q, Best *best) const
{
    stack.clear();
    stack.push_back({start, boxDistsq(nodes[size_t(start)], q)});
    while (!stack.empty()) {
        const Pending top = stack.back();
        stack.pop_back();
        const Node &node = nodes[size_t(top.node)];
        // Searched only while it may hold a better point: a strictly nearer
        // one, or an equally near one of lower rank.
        if (node.minLiveRank == INT_MAX || top.boxDistsq > best->distsq
            || (top.boxDistsq == best->distsq && node.minLiveRank > best->rank))
            continue;
        if (node.left < 0) {
            scanLeaf(node, q, best);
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
