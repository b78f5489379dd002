/*
 * Screens the numbers of stored items before use. usableNumbers walks a JSON value recursively and
 * stops at the first number out of range, usableDrawing tests what the parser reports, and
 * usableDrawingData demands both.
 */
#include "graphics/storedItemLimits.h"

#include "transfer/parserCore.h"
#include "transfer/unitTransfer.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

namespace {

// Beyond this a stored coordinate, coefficient or resolution is no number the
// program works with; a double no longer holds every whole number there.
constexpr double LargestStoredNumber = 1.0e15;

bool usableMagnitude(double value)
{
    // NaN and the infinities fail here, whatever the limit.
    return std::isfinite(value) && std::abs(value) <= LargestStoredNumber;
}

} // namespace

// Strings, booleans and null hold no number and pass, as do empty arrays and objects.
bool StoredItemLimits::usableNumbers(const QJsonValue &value)
{
    if (value.isDouble())
        return usableMagnitude(value.toDouble());
    if (value.isArray()) {
        for (const QJsonValue &entry : value.toArray()) {
            if (!usableNumbers(entry))
                return false;
        }
    } else if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            if (!usableNumbers(it.value()))
                return false;
        }
    }
    return true;
}

bool StoredItemLimits::usableDrawing(ParserCore *parser)
{
    const double resolution = parser->dpi();
    // The negated comparison also refuses a NaN resolution, and does so before the conversions
    // below take it.
    if (!(resolution > 0.0) || !usableMagnitude(resolution))
        return false;
    const QSizeF size = parser->outerSize();
    return usableMagnitude(UnitTransfer::SvgPixelto(size.width(), SVG_UNIT_MM, resolution))
        && usableMagnitude(UnitTransfer::SvgPixelto(size.height(), SVG_UNIT_MM, resolution));
}

bool StoredItemLimits::usableDrawingData(const QJsonValue &data, ParserCore *parser)
{
    return usableNumbers(data) && usableDrawing(parser);
}
