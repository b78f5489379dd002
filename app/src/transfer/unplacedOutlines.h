#pragma once

#include "transfer/flatPolylines.h"

#include <QtGlobal>

#include <vector>

// The outlines of a drawing's paths flattened into its own millimetres, kept
// from one toolpath build to the next. They depend on the drawing and on the
// scale of its placement (the scale sets how finely curves are flattened),
// not on where the drawing lies or how it is turned: a move or a turn places
// the kept points anew, a new size or any change of the drawing (its content
// stamp) flattens it again.
class UnplacedOutlines
{
public:
    // Whether the outlines were flattened from the drawing of this stamp at
    // this scale and flattening tolerance.
    bool holds(quint64 stamp, double scale, double tolerance) const
    {
        return kept && stamp == keptStamp && scale == keptScale && tolerance == keptTolerance;
    }

    // Starts over for the drawing of this stamp at this scale and tolerance;
    // the paths then follow in order through add().
    void start(quint64 stamp, double scale, double tolerance);
    void add(const FlatPolylines &path);
    // Keeps what was added when every path came complete; else drops it.
    void finish(bool complete);
    void clear();

    int pathCount() const { return int(pathStarts.size()); }
    // Path k's polylines placed by map, into out (cleared first).
    template<typename Map>
    void place(int k, const Map &map, FlatPolylines *out) const
    {
        out->clear();
        const int firstLine = pathStarts[size_t(k)];
        const int endLine = size_t(k) + 1 < pathStarts.size() ? pathStarts[size_t(k) + 1]
                                                               : lines.count();
        if (firstLine == endLine)
            return;
        const int from = lines.begin(firstLine);
        const int to = lines.end(endLine - 1);
        out->points.resize(size_t(to - from));
        for (int i = from; i < to; ++i)
            out->points[size_t(i - from)] = map(lines.points[size_t(i)]);
        out->starts.resize(size_t(endLine - firstLine));
        for (int line = firstLine; line < endLine; ++line)
            out->starts[size_t(line - firstLine)] = lines.begin(line) - from;
    }

private:
    FlatPolylines lines;
    // Index in lines of each path's first polyline.
    std::vector<int> pathStarts;
    bool kept = false;
    quint64 keptStamp = 0;
    double keptScale = 0.0;
    double keptTolerance = 0.0;
};
