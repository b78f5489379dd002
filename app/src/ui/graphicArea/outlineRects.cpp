/*
 * Draws rectangle outlines, filling them as one-pixel edges where the painter's state makes that
 * match the stroke. The painter is checked once for the whole list; then each rectangle goes to
 * the fill or, if too thin or too far out, to the ordinary stroke.
 */
#include "ui/graphicArea/outlineRects.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>

#include <cmath>

namespace {

// Far beyond any screen, yet well inside int.
constexpr double FarthestCoordinate = 1 << 24;

// Whether the raster engine's one-pixel stroke of an outline is the pixel
// rows and columns at the floor of its edges, as the fill below draws it.
bool fillsLikeTheStroke(const QPainter *painter)
{
    const QPen pen = painter->pen();
    const QPaintEngine *engine = painter->paintEngine();
    return engine && engine->type() == QPaintEngine::Raster && painter->device()
        && painter->device()->devicePixelRatioF() == 1.0 && painter->transform().type() == QTransform::TxNone
        && !painter->testRenderHint(QPainter::Antialiasing) && painter->opacity() == 1.0
        && painter->compositionMode() == QPainter::CompositionMode_SourceOver
        && painter->brush().style() == Qt::NoBrush && pen.style() == Qt::SolidLine
        && pen.brush().style() == Qt::SolidPattern && pen.color().alpha() == 255
        && (pen.widthF() == 0.0 || pen.widthF() == 1.0);
}

bool fillable(const QRectF &rect)
{
    // A negative width or a NaN fails these comparisons and goes to the stroker; the limit keeps
    // the floors in appendEdges within int.
    return rect.width() >= 1.0 && rect.height() >= 1.0 && std::abs(rect.left()) < FarthestCoordinate
        && std::abs(rect.top()) < FarthestCoordinate && std::abs(rect.right()) < FarthestCoordinate
        && std::abs(rect.bottom()) < FarthestCoordinate;
}

void appendEdges(const QRectF &rect, QVector<QRect> *edges)
{
    // A rectangle at (10.3, 20.7), 8 wide and 5 high, floors to 10, 20, 18 and 25: two rows of 9
    // pixels and two columns of 4 between them.
    const int left = int(std::floor(rect.left()));
    const int top = int(std::floor(rect.top()));
    const int right = int(std::floor(rect.right()));
    const int bottom = int(std::floor(rect.bottom()));
    edges->append(QRect(left, top, right - left + 1, 1));
    edges->append(QRect(left, bottom, right - left + 1, 1));
    // Rows that lie next to each other leave no pixels for the columns.
    if (bottom - top > 1) {
        edges->append(QRect(left, top + 1, 1, bottom - top - 1));
        edges->append(QRect(right, top + 1, 1, bottom - top - 1));
    }
}

} // namespace

void drawOutlineRects(QPainter *painter, const QVector<QRectF> &rects)
{
    if (rects.isEmpty())
        return;
    if (!fillsLikeTheStroke(painter)) {
        painter->drawRects(rects);
        return;
    }
    QVector<QRect> edges;
    edges.reserve(rects.size() * 4);
    QVector<QRectF> stroked;
    for (const QRectF &rect : rects) {
        if (fillable(rect))
            appendEdges(rect, &edges);
        else
            stroked.append(rect);
    }
    // Must come while the pen is still set. Both ways paint the same opaque colour, so their order
    // changes no pixel.
    if (!stroked.isEmpty())
        painter->drawRects(stroked);
    const QPen pen = painter->pen();
    painter->setPen(Qt::NoPen);
    painter->setBrush(pen.color());
    painter->drawRects(edges);
    // The check lets in only painters without a brush, so this restores what the caller had.
    painter->setBrush(Qt::NoBrush);
    painter->setPen(pen);
}
