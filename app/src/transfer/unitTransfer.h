#pragma once

#include <QPointF>

// Length units of SVG documents. Stored as int; values outside the list occur
// in stored data and convert like SVG_UNIT_NONE.
enum EN_SVG_UNIT : int {
    SVG_UNIT_NONE = 0,
    SVG_UNIT_PX = 1,
    SVG_UNIT_PT = 2,
    SVG_UNIT_PC = 3,
    SVG_UNIT_CM = 4,
    SVG_UNIT_MM = 5,
    SVG_UNIT_IN = 6,
};

// Conversions between SVG units and pixels at a given resolution (pixels per
// inch). A unit it does not know leaves the value unchanged.
class UnitTransfer
{
public:
    UnitTransfer() = delete;

    static double toSvgPixel(double value, EN_SVG_UNIT unit, double dpi);
    static double SvgPixelto(double value, EN_SVG_UNIT unit, double dpi);
    static QPointF SvgPixelPointto(const QPointF &point, EN_SVG_UNIT unit, double dpi);

private:
    // Pixels per unit; false when the unit needs no conversion.
    static bool pixelsPerUnit(EN_SVG_UNIT unit, double dpi, double *k);
};
