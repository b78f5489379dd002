#pragma once

#include <QPointF>

#include <cmath>

// Qt reads "inf" and "nan" as numbers and huge transforms overflow: such a
// point has no place on the work area and must never reach G-code.
inline bool isFinitePoint(const QPointF &p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}
