#include "graphics/vectorImageItem.h"

#include "transfer/parserCore.h"
#include "transfer/unitTransfer.h"

#include <QSvgRenderer>

#include <cmath>

namespace {

double millimetres(double pixels, double dpi)
{
    const double mm = UnitTransfer::SvgPixelto(pixels, SVG_UNIT_MM, dpi);
    return std::isfinite(mm) && mm > 0.0 ? mm : 0.0;
}

} // namespace

VectorImageItem::VectorImageItem(ParserCore *parser)
{
    setFlags(flags() | ItemIsMovable | ItemIsSelectable);
    renderer = new QSvgRenderer(parser->toByte(), this);
    setSharedRenderer(renderer);

    const QSizeF pixels = parser->outerSize();
    const double dpi = parser->dpi();
    widthMM = millimetres(pixels.width(), dpi);
    heightMM = millimetres(pixels.height(), dpi);

    // A drawing without width is scaled by its height instead, and one without
    // either is drawn at one millimetre per pixel.
    double factor = 1.0;
    if (pixels.width() > 0.0 && widthMM > 0.0)
        factor = widthMM / pixels.width();
    else if (pixels.height() > 0.0 && heightMM > 0.0)
        factor = heightMM / pixels.height();
    setScale(factor);
}

VectorImageItem::~VectorImageItem() = default;

QSizeF VectorImageItem::getSizeInMM() const
{
    return QSizeF(widthMM, heightMM);
}
