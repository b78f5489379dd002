/*
 * Converts lengths to pixels and back through one shared factor per unit, so both directions
 * agree; units without a factor, pixels included, pass through unchanged.
 */
#include "transfer/unitTransfer.h"

bool UnitTransfer::pixelsPerUnit(EN_SVG_UNIT unit, double dpi, double *k)
{
    // An inch holds 72 points, 6 picas or 2.54 cm: at 96 dpi a pica is 16 pixels.
    switch (unit) {
    case SVG_UNIT_PT:
        *k = dpi * 0.013888888888888888;
        return true;
    case SVG_UNIT_PC:
        *k = dpi * 0.16666666666666666;
        return true;
    case SVG_UNIT_CM:
        *k = dpi / 2.54;
        return true;
    case SVG_UNIT_MM:
        *k = dpi / 25.4;
        return true;
    case SVG_UNIT_IN:
        *k = dpi;
        return true;
    default:
        // *k stays untouched here, so callers must check the result.
        return false;
    }
}

double UnitTransfer::toSvgPixel(double value, EN_SVG_UNIT unit, double dpi)
{
    double k = 1.0;
    return pixelsPerUnit(unit, dpi, &k) ? value * k : value;
}

// Divides rather than multiplies by the inverse, so that 90 px at 90 dpi is
// exactly 25.4 mm.
double UnitTransfer::SvgPixelto(double value, EN_SVG_UNIT unit, double dpi)
{
    double k = 1.0;
    return pixelsPerUnit(unit, dpi, &k) ? value / k : value;
}

QPointF UnitTransfer::SvgPixelPointto(const QPointF &point, EN_SVG_UNIT unit, double dpi)
{
    double k = 1.0;
    if (!pixelsPerUnit(unit, dpi, &k))
        return point;
    return QPointF(point.x() / k, point.y() / k);
}
