/*
 * Gathers the polylines of many paths into shared arrays: start once, add per path, then finish,
 * which keeps or discards the whole set.
 */
#include "transfer/unplacedOutlines.h"

void UnplacedOutlines::start(quint64 stamp, double scale, double tolerance)
{
    clear();
    keptStamp = stamp;
    keptScale = scale;
    keptTolerance = tolerance;
}

void UnplacedOutlines::add(const FlatPolylines &path)
{
    // Taken before the path's own lines go in, so it marks where they begin.
    pathStarts.push_back(lines.count());
    // Starts index into points, so they shift by the points already held: after 5 points, start 0
    // becomes 5.
    const int offset = int(lines.points.size());
    lines.points.insert(lines.points.end(), path.points.cbegin(), path.points.cend());
    for (const int start : path.starts)
        lines.starts.push_back(start + offset);
}

void UnplacedOutlines::finish(bool complete)
{
    if (!complete) {
        clear();
        return;
    }
    kept = true;
    lines.points.shrink_to_fit();
    lines.starts.shrink_to_fit();
    pathStarts.shrink_to_fit();
}

void UnplacedOutlines::clear()
{
    // Swapped out rather than cleared, so that the memory goes back.
    std::vector<QPointF>().swap(lines.points);
    std::vector<int>().swap(lines.starts);
    std::vector<int>().swap(pathStarts);
    kept = false;
}
