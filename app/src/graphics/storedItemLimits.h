#pragma once

#include <cmath>

class ParserCore;
class QJsonValue;

// What an item read from a file (a project, a browser-edition project, the
// image library) may hold before it becomes a canvas item. Hand-edited or
// damaged files can carry numbers that the canvas, the editor bar and the
// job cannot use; such an item is refused like unreadable data.
namespace StoredItemLimits {

// Far beyond the largest work area (3000 mm), and small enough for every
// conversion of the editor bar and the canvas (the angle is shown as an int).
constexpr double LargestFrameValue = 1.0e6; // mm, and degrees for angles

inline bool isPosition(double value)
{
    return std::isfinite(value) && std::abs(value) <= LargestFrameValue;
}

inline bool isSize(double value)
{
    return std::isfinite(value) && value > 0.0 && value <= LargestFrameValue;
}

inline bool isAngle(double value)
{
    return isPosition(value);
}

// A crafted file could ask for millions of rows, whose job text outgrows any
// memory; no item needs more.
constexpr int MaxParamRows = 65536;

// Every number in the value, at any depth, is finite and of a magnitude at
// which a few products of such numbers stay finite.
bool usableNumbers(const QJsonValue &value);

// The drawing has a positive resolution and a size in millimetres that is a
// usable number: every coordinate of the canvas and the job is converted at
// that resolution.
bool usableDrawing(ParserCore *parser);

// Both of the above: the stored data of a drawing and the parser that read
// it. An item placed from anywhere must pass what a project load checks, or
// its saved project would not open again.
bool usableDrawingData(const QJsonValue &data, ParserCore *parser);

} // namespace StoredItemLimits
