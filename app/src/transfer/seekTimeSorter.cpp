/*
 * Orders polylines greedily by nearest end and implements the 2-d tree of the header. Both
 * sortBySeekTime overloads give seekOrder access to the end points; it searches them through
 * buffers->tree and leaves one Placement per polyline in buffers->order. The overloads then
 * rearrange their polylines by that list, one by moving whole lists, the other by copying points
 * into spare buffers and swapping. Tree answers nearest queries by bounding boxes and live ranks:
 * build or insert fills it, and consume only marks nodes as spent, so ranks and node pointers hold
 * until the next build.
 */
#include "transfer/seekTimeSorter.h"

#include "transfer/finitePoint.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kt {

namespace {

double coordinate(const QPointF &p, int axis)
{
    return axis == 0 ? p.x() : p.y();
}

// The box must already hold a real point: newNode and build set it to the node's own, as the zero
// defaults would pull the origin in.
void growBox(Node *node, const QPointF &p)
{
    node->minX = std::min(node->minX, p.x());
    node->minY = std::min(node->minY, p.y());
    node->maxX = std::max(node->maxX, p.x());
    node->maxY = std::max(node->maxY, p.y());
}

void growBox(Node *node, const Node *child)
{
    node->minX = std::min(node->minX, child->minX);
    node->minY = std::min(node->minY, child->minY);
    node->maxX = std::max(node->maxX, child->maxX);
    node->maxY = std::max(node->maxY, child->maxY);
}

// Never more than the squared distance of any point in the box, also in
// floating point: every step (subtract, square, add) is monotonic.
double boxDistsq(const Node *node, const QPointF &q)
{
    // For a box of x 2..5 and y 1..3, the point (7, 0) gives dx 2 and dy 1, so 5; a point inside
    // gives 0.
    double dx = 0.0;
    if (q.x() < node->minX)
        dx = node->minX - q.x();
    else if (q.x() > node->maxX)
        dx = q.x() - node->maxX;
    double dy = 0.0;
    if (q.y() < node->minY)
        dy = node->minY - q.y();
    else if (q.y() > node->maxY)
        dy = q.y() - node->maxY;
    return dx * dx + dy * dy;
}

int ownLiveOrder(const Node *node)
{
    return node->data ? node->order : INT_MAX;
}

// Reads the children's stored values, so they must be up to date first: callers work from the
// bottom up.
void updateLiveOrder(Node *node)
{
    int live = ownLiveOrder(node);
    if (node->left)
        live = std::min(live, node->left->minLiveOrder);
    if (node->right)
        live = std::min(live, node->right->minLiveOrder);
    node->minLiveOrder = live;
}

} // namespace

Node *Tree::newNode(const QPointF &point, const Data &data)
{
    // Full chunks are kept and a new one is added, so node pointers stay valid. The first holds
    // 1024 nodes; with 3072 nodes in place the next holds 1536.
    if (chunkUsed == chunkCapacity) {
        chunkCapacity = std::max<size_t>(1024, byOrder.size() / 2);
        chunks.emplace_back(new Node[chunkCapacity]);
        chunkUsed = 0;
    }
    Node *node = &chunks.back()[chunkUsed++];
    node->point = point;
    node->payloadStore = data;
    // Points into the node itself, so a node must never be copied or moved to another address.
    node->data = &node->payloadStore;
    node->minX = node->maxX = point.x();
    node->minY = node->maxY = point.y();
    node->order = int(byOrder.size());
    node->minLiveOrder = node->order;
    byOrder.push_back(node);
    return node;
}

void Tree::clear()
{
    // Node pointers handed out earlier dangle after this. Equal counters make the next newNode
    // call allocate a chunk.
    root = nullptr;
    byOrder.clear();
    chunks.clear();
    chunkCapacity = 0;
    chunkUsed = 0;
}

Node *Tree::insert(const QPointF &point, Data *data)
{
    if (!root) {
        const std::unique_ptr<Data> owned(data);
        root = newNode(point, owned ? *owned : Data());
        return root;
    }
    return _insert(root, point, data);
}

Node *Tree::_insert(Node *node, const QPointF &point, Data *data)
{
    // Owned before newNode allocates, so the payload is freed even if that throws. A null data
    // gives a default payload.
    const std::unique_ptr<Data> owned(data);
    const Data payload = owned ? *owned : Data();
    Node *leaf = newNode(point, payload);
    for (;;) {
        // The new point ends up below every node passed, so boxes and live ranks are updated on
        // the way down. Its rank is the highest so far and lowers minLiveOrder only where the
        // whole subtree was consumed.
        growBox(node, point);
        node->minLiveOrder = std::min(node->minLiveOrder, leaf->order);
        // Equal coordinates go right.
        Node **child = coordinate(node->point, node->axis) > coordinate(point, node->axis)
            ? &node->left
            : &node->right;
        if (!*child) {
            *child = leaf;
            leaf->parent = node;
            leaf->axis = (node->axis + 1) % 2;
            leaf->depth = node->depth + 1;
            return leaf;
        }
        node = *child;
    }
}

void Tree::build(const std::vector<QPointF> &points, const std::vector<Data> &data)
{
    clear();
    // The shorter list decides; surplus entries of the other are ignored.
    const size_t n = std::min(points.size(), data.size());
    if (n == 0)
        return;
    chunks.emplace_back(new Node[n]);
    chunkCapacity = n;
    chunkUsed = 0;
    // Sized up front because nodes are made in split order, while byOrder is indexed by rank.
    byOrder.resize(n, nullptr);

    // The points travel with their ranks, so that the median splits move
    // contiguous data instead of chasing indices.
    struct Item {
        QPointF point;
        int rank;
    };
    std::vector<Item> items(n);
    for (size_t k = 0; k < n; ++k)
        items[k] = {points[k], int(k)};

    struct Range {
        size_t lo;
        size_t hi;
        int depth;
        Node *parent;
        bool left;
    };
    std::vector<Range> todo;
    todo.reserve(64);
    todo.push_back({0, n, 0, nullptr, false});
    // Nodes are laid out in the order they are made, parents before children,
    // so one backward sweep can fill the boxes bottom-up.
    Node *const made = chunks.back().get();
    while (!todo.empty()) {
        const Range range = todo.back();
        todo.pop_back();
        const int axis = range.depth % 2;
        // Ranges are half open: 0..7 splits at 3 into 0..3 and 4..7. A range of two has its median
        // at 1 and gets a left child only.
        const size_t mid = range.lo + (range.hi - range.lo) / 2;
        // The rank breaks ties, so equal coordinates still give one definite tree. They may land
        // on either side of the median, which is harmless because searches go by boxes, not by
        // split lines. Not-a-number coordinates would break this ordering.
        std::nth_element(items.begin() + long(range.lo), items.begin() + long(mid),
                         items.begin() + long(range.hi), [axis](const Item &lhs, const Item &rhs) {
                             const double l = coordinate(lhs.point, axis);
                             const double r = coordinate(rhs.point, axis);
                             return l < r || (l == r && lhs.rank < rhs.rank);
                         });
        const int rank = items[mid].rank;
        Node *node = &chunks.back()[chunkUsed++];
        node->point = items[mid].point;
        node->payloadStore = data[size_t(rank)];
        node->data = &node->payloadStore;
        node->minX = node->maxX = node->point.x();
        node->minY = node->maxY = node->point.y();
        node->order = rank;
        node->minLiveOrder = rank;
        node->axis = axis;
        node->depth = range.depth;
        node->parent = range.parent;
        if (!range.parent)
            root = node;
        else if (range.left)
            range.parent->left = node;
        else
            range.parent->right = node;
        byOrder[size_t(rank)] = node;
        if (mid + 1 < range.hi)
            todo.push_back({mid + 1, range.hi, range.depth + 1, node, false});
        if (range.lo < mid)
            todo.push_back({range.lo, mid, range.depth + 1, node, true});
    }
    // The test comes before the decrement, so the unsigned counter ends after node 0 without
    // wrapping into the body.
    for (size_t k = n; k-- > 0;) {
        Node *node = made + k;
        if (node->left)
            growBox(node, node->left);
        if (node->right)
            growBox(node, node->right);
        updateLiveOrder(node);
    }
}

Tuple Tree::nearest(const QPointF &point, bool skipConsumed) const
{
    if (!root)
        return Tuple();
    return _nearest(root, point, skipConsumed, root->depth);
}

Tuple Tree::_nearest(Node *node, const QPointF &point, bool skipConsumed, int depth) const
{
    Q_UNUSED(depth)
    Tuple best;
    int bestOrder = INT_MAX;
    // The stack is shared by all searches of this tree, so only one may run at a time although the
    // method is const.
    std::vector<Pending> &stack = searchStack;
    stack.clear();
    stack.push_back({node, boxDistsq(node, point)});

    // A subtree is searched only while it may hold a better candidate: one
    // strictly nearer, or equally near with a lower rank.
    const auto mayImprove = [&](const Node *n, double boxDist) {
        if (skipConsumed && n->minLiveOrder == INT_MAX)
            return false;
        if (boxDist > best.distsq)
            return false;
        // Equal distance is decided by rank: with the best at rank 6, a box whose lowest live rank
        // is 9 is skipped, one with 2 is opened. Without skipConsumed this cut would be wrong, as
        // consumed nodes of lower rank count too.
        if (boxDist == best.distsq && skipConsumed && n->minLiveOrder > bestOrder)
            return false;
        return true;
    };

    while (!stack.empty()) {
        const Pending top = stack.back();
        stack.pop_back();
        Node *n = top.node;
        // Tested when popped, not when pushed, because the best may have improved in between.
        if (!mayImprove(n, top.boxDist))
            continue;
        if (!skipConsumed || n->data) {
            const double d = distsq(n->point, point);
            // Nodes come up by box distance, not by rank, so ties are compared here. Starting from
            // infinity and INT_MAX, even a point whose squared distance overflows can be taken.
            if (d < best.distsq || (d == best.distsq && n->order < bestOrder)) {
                best.node = n;
                best.distsq = d;
                bestOrder = n->order;
            }
        }
        Pending first{n->left, 0.0};
        Pending second{n->right, 0.0};
        if (first.node)
            first.boxDist = boxDistsq(first.node, point);
        if (second.node)
            second.boxDist = boxDistsq(second.node, point);
        if (!first.node) {
            std::swap(first, second);
        } else if (second.node) {
            // The choice affects only how soon the search narrows, not its result. At equal
            // distance the lower rank goes first, so that the other side can be cut.
            const int firstLive = skipConsumed ? first.node->minLiveOrder : first.node->order;
            const int secondLive = skipConsumed ? second.node->minLiveOrder : second.node->order;
            if (second.boxDist < first.boxDist
                || (second.boxDist == first.boxDist && secondLive < firstLive))
                std::swap(first, second);
        }
        // The nearer child is searched first, so it goes on the stack last.
        if (second.node)
            stack.push_back(second);
        if (first.node)
            stack.push_back(first);
    }
    return best;
}

Data Tree::consume(Node *node)
{
    // Consuming a node again returns the same payload and changes nothing; a null node gives a
    // default payload.
    if (!node || !node->data)
        return node ? node->payloadStore : Data();
    const Data payload = *node->data;
    node->data = nullptr;
    // The walk ends at the first ancestor whose minimum stays the same, since everything above
    // depends on that value. Consuming rank 3 below a live rank 1 stops at that parent.
    for (Node *n = node; n; n = n->parent) {
        const int before = n->minLiveOrder;
        updateLiveOrder(n);
        if (n != node && n->minLiveOrder == before)
            break;
    }
    return payload;
}

namespace {

// The nearest-end order of n polylines given their end points: which
// polyline goes d-th, and whether it is reversed. Polylines with an end that
// no distance can rank (not-a-number or infinite coordinates) stay out of the
// tree and follow the others in list order rather than being lost.
template<typename FirstAt, typename LastAt>
void seekOrder(int n, FirstAt firstAt, LastAt lastAt, SeekOrderBuffers *buffers)
{
    std::vector<QPointF> &points = buffers->points;
    std::vector<Data> &data = buffers->data;
    std::vector<int> &rankOf = buffers->rankOf;
    std::vector<bool> &placed = buffers->placed;
    std::vector<Placement> &order = buffers->order;
    points.clear();
    data.clear();
    order.clear();
    points.reserve(size_t(n) * 2);
    data.reserve(size_t(n) * 2);
    order.reserve(size_t(n));
    rankOf.assign(size_t(n), -1);
    placed.assign(size_t(n), false);
    for (int i = 0; i < n; ++i) {
        const QPointF *first = firstAt(i);
        // The null test must come first: it marks an empty polyline, which has no last point to
        // read.
        if (!first || !isFinitePoint(*first) || !isFinitePoint(*lastAt(i)))
            continue;
        // The two ends take neighbouring ranks, first point before last, which decides ties and
        // lets the loop below reach the other end by adding 1. If polyline 1 of three is left out,
        // rankOf becomes 0, -1, 2.
        rankOf[size_t(i)] = int(points.size());
        points.push_back(*first);
        data.push_back({i, false});
        points.push_back(*lastAt(i));
        data.push_back({i, true});
    }
    BucketTree &tree = buffers->tree;
    tree.build(points);

    QPointF current(0.0, 0.0);
    // The end the head stands on, whose neighbours are looked at first.
    int standing = -1;
    // Once a polyline is placed its other end can never place anything, so
    // both ends are consumed at once: the order is the same as consuming the
    // other end later, when it comes up as nearest.
    while (int(order.size()) < n) {
        const int found = tree.nearest(current, standing);
        if (found < 0)
            break;
        const Data end = data[size_t(found)];
        const int index = end.index;
        tree.consume(rankOf[size_t(index)]);
        tree.consume(rankOf[size_t(index)] + 1);
        if (placed[size_t(index)])
            continue;
        placed[size_t(index)] = true;
        order.push_back({index, end.isLast});
        // The head leaves at the end opposite to the one found. From the origin, a polyline from
        // (9, 0) to (1, 0) is found by its last point, goes reversed and leaves the head at (9,
        // 0).
        current = end.isLast ? *firstAt(index) : *lastAt(index);
        standing = rankOf[size_t(index)] + (end.isLast ? 0 : 1);
    }
    // Fills the order up to exactly n entries, as the callers index it by position.
    for (int i = 0; i < n && int(order.size()) < n; ++i) {
        if (!placed[size_t(i)])
            order.push_back({i, false});
    }
}

} // namespace

void sortBySeekTime(QList<QList<QPointF>> &lines)
{
    SeekOrderBuffers buffers;
    const int n = lines.size();
    // The pointers lead into the lists, so nothing may be moved until seekOrder has returned.
    seekOrder(
        n, [&](int i) { return lines.at(i).isEmpty() ? nullptr : &lines.at(i).first(); },
        [&](int i) { return &lines.at(i).last(); }, &buffers);
    // The polylines are moved out, not copied, so that reversing one does not
    // copy its points.
    std::vector<QList<QPointF>> source;
    source.reserve(size_t(n));
    for (QList<QPointF> &line : lines)
        source.push_back(std::move(line));
    // Each index occurs once in the order, so no source entry is moved from twice.
    for (int d = 0; d < n; ++d) {
        const Placement &placement = buffers.order[size_t(d)];
        QList<QPointF> line = std::move(source[size_t(placement.index)]);
        if (placement.reversed)
            std::reverse(line.begin(), line.end());
        lines[d] = std::move(line);
    }
}

void sortBySeekTime(FlatPolylines &lines, SeekOrderBuffers *buffers)
{
    const int n = lines.count();
    // These accessors never return null, so the test for empty polylines has no effect here and
    // the caller must keep them out.
    seekOrder(
        n, [&](int i) { return &lines.first(i); }, [&](int i) { return &lines.last(i); },
        buffers);
    std::vector<QPointF> &points = buffers->orderedPoints;
    std::vector<int> &starts = buffers->orderedStarts;
    points.clear();
    starts.clear();
    points.reserve(lines.points.size());
    starts.reserve(size_t(n));
    for (const Placement &placement : buffers->order) {
        // Polylines of 3 and 2 points in the order 1, 0 get the starts 0 and 2.
        starts.push_back(int(points.size()));
        const QPointF *line = lines.line(placement.index);
        const int size = lines.size(placement.index);
        if (placement.reversed) {
            for (int i = size - 1; i >= 0; --i)
                points.push_back(line[i]);
        } else {
            for (int i = 0; i < size; ++i)
                points.push_back(line[i]);
        }
    }
    // Swapping leaves the old storage in the buffers, where the next run reuses its capacity.
    lines.points.swap(points);
    lines.starts.swap(starts);
}

} // namespace kt
