#pragma once

#include <QRectF>

namespace WorkAreaCheck {

// What the check before a job or a save accepts for a work area of the given
// size: 5 mm beyond its left and top edges, nothing beyond the right and
// bottom ones.
inline QRectF acceptedArea(const QRectF &workArea)
{
    return QRectF(-5, -5, workArea.width() + 5, workArea.height() + 5);
}

} // namespace WorkAreaCheck
