#pragma once

#include <cmath>

// What a stored item frame may hold. Far beyond the largest work area
// (3000 mm), and small enough for every conversion of the editor bar and the
// canvas (the angle is shown as an int).
namespace FrameGeometryLimits {

constexpr double LargestMagnitude = 1.0e6; // mm, and degrees for angles

inline bool isPosition(double value)
{
    return std::isfinite(value) && std::abs(value) <= LargestMagnitude;
}

inline bool isSize(double value)
{
    return std::isfinite(value) && value > 0.0 && value <= LargestMagnitude;
}

inline bool isAngle(double value)
{
    return isPosition(value);
}

} // namespace FrameGeometryLimits
