#pragma once

#include <QList>
#include <QPointF>

#include <vector>

// Polylines kept in one point buffer: polyline k runs from starts[k] up to
// the next start (the last one up to the end of the buffer). A QList<QPointF>
// allocates every point on its own; a toolpath of a filled drawing holds
// hundreds of thousands of them and is rebuilt at every change of the item.
class FlatPolylines
{
public:
    int count() const { return int(starts.size()); }
    bool isEmpty() const { return starts.empty(); }
    int begin(int k) const { return starts[size_t(k)]; }
    int end(int k) const
    {
        return size_t(k) + 1 < starts.size() ? starts[size_t(k) + 1] : int(points.size());
    }
    int size(int k) const { return end(k) - begin(k); }
    const QPointF *line(int k) const { return points.data() + begin(k); }
    const QPointF &first(int k) const { return points[size_t(begin(k))]; }
    const QPointF &last(int k) const { return points[size_t(end(k)) - 1]; }

    // Opens a new polyline at the end of the buffer.
    void startLine() { starts.push_back(int(points.size())); }
    // Appends to the last polyline.
    void append(const QPointF &p) { points.push_back(p); }
    // Appends n points to the last polyline. Point by point: most polylines
    // are hatch segments of two points, too short for a block copy to pay.
    void append(const QPointF *from, int n)
    {
        for (int i = 0; i < n; ++i)
            points.push_back(from[i]);
    }
    void addLine(const QPointF *line, int n)
    {
        startLine();
        append(line, n);
    }
    void clear()
    {
        points.clear();
        starts.clear();
    }

    static FlatPolylines fromLists(const QList<QList<QPointF>> &lines)
    {
        FlatPolylines flat;
        for (const QList<QPointF> &line : lines) {
            flat.startLine();
            for (const QPointF &p : line)
                flat.append(p);
        }
        return flat;
    }
    QList<QList<QPointF>> toLists() const
    {
        QList<QList<QPointF>> lines;
        lines.reserve(count());
        for (int k = 0; k < count(); ++k) {
            QList<QPointF> line;
            line.reserve(size(k));
            for (int i = begin(k); i < end(k); ++i)
                line.append(points[size_t(i)]);
            lines.append(line);
        }
        return lines;
    }

    std::vector<QPointF> points;
    std::vector<int> starts;
};

// The polyline that grows at the end of a point buffer, from start on.
struct PolylineTail {
    int size() const { return int(points->size() - start); }
    bool isEmpty() const { return points->size() == start; }
    void append(const QPointF &p) { points->push_back(p); }

    std::vector<QPointF> *points = nullptr;
    size_t start = 0;
};
