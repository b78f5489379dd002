/*
 * Holds a point as plain x and y with a comparison by x alone, so points with equal x count as
 * equivalent when sorted.
 */
#pragma once

#include <QPointF>

// A point that hatch rows sort by x.
class SortablePointF
{
public:
    SortablePointF() = default;
    explicit SortablePointF(const QPointF &point) : x(point.x()), y(point.y()) {}
    SortablePointF(double px, double py) : x(px), y(py) {}

    static bool compareX(const SortablePointF &lhs, const SortablePointF &rhs) { return lhs.x < rhs.x; }
    QPointF pointF() const { return QPointF(x, y); }

    double x = 0.0;
    double y = 0.0;
};
