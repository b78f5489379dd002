#include "ui/graphicArea/workAreaFrame.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <QStyleOptionGraphicsItem>

#include <algorithm>
#include <cmath>

namespace {

// Up to this width on the device Qt's raster engine dashes a pen pixel by
// pixel, its pattern counted in device pixels; wider pens go through its
// path dasher, which counts the pattern along the whole line wherever the
// line is cut.
constexpr double WidestPixelPen = 1.0;

// Dots are laid out this far beyond the part painted, so that the engine cuts
// the dots that stick out only where nothing is painted.
constexpr double Margin = 1.0;

// A dot's ends fall on the device at its corner's place plus whole pixels.
// Where that place is a whole or half pixel, a rounding error of the mapping
// could move a dot's end to the neighbouring pixel in one paint and not in
// another; a small shift keeps such ends clear of the engine's rounding.
constexpr double Shift = 1.0 / 256.0;

// The scale the engine measures a pen's width with: the larger axis scale.
double penScale(const QTransform &transform)
{
    return std::max(std::abs(transform.m11()), std::abs(transform.m22()));
}

} // namespace

WorkAreaFrame::WorkAreaFrame()
    : QGraphicsRectItem(0, 0, 0, 0)
{
    // Only the dots of the part repainted are drawn.
    setFlag(ItemUsesExtendedStyleOption, true);
}

void WorkAreaFrame::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    const QPen outline = pen();
    QPaintDevice *device = painter->device();
    const qreal ratio = device ? device->devicePixelRatioF() : 1.0;
    const QTransform toDevice = painter->worldTransform() * QTransform::fromScale(ratio, ratio);
    const bool patterned = outline.style() != Qt::NoPen && outline.style() != Qt::SolidLine;
    const bool dashedByPixel = device && patterned && !outline.isCosmetic()
                               && toDevice.type() <= QTransform::TxScale
                               && outline.widthF() * penScale(toDevice) <= WidestPixelPen;
    if (!dashedByPixel) {
        QGraphicsRectItem::paint(painter, option, widget);
        return;
    }
    painter->setPen(Qt::NoPen);
    painter->setBrush(brush());
    painter->drawRect(rect());

    const QRectF deviceRect(0, 0, device->width() * ratio, device->height() * ratio);
    const QRectF painted = toDevice.mapRect(option->exposedRect) & deviceRect;
    if (painted.isEmpty())
        return;
    QPen dot = outline;
    dot.setStyle(Qt::SolidLine);
    dot.setCapStyle(Qt::FlatCap);
    painter->setPen(dot);
    painter->setBrush(Qt::NoBrush);
    painter->drawLines(dots(outline, toDevice, painted.adjusted(-Margin, -Margin, Margin, Margin)));
}

// The dots of the pen's pattern over the outline, counted in device pixels
// from its top-left corner clockwise, as the engine strokes a rectangle; only
// those that reach into painted, in item coordinates.
QVector<QLineF> WorkAreaFrame::dots(const QPen &outline, const QTransform &toDevice, const QRectF &painted) const
{
    QVector<qreal> pattern = outline.dashPattern();
    double period = 0.0;
    for (qreal &length : pattern) {
        length = std::max<qreal>(length, 1.0 / 64.0);
        period += length;
    }
    QVector<QLineF> lines;
    if (pattern.size() < 2 || !std::isfinite(period))
        return lines;

    const QRectF r = rect();
    const QPointF corners[] = {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft(), r.topLeft()};
    const QTransform toItem = toDevice.inverted();
    double along = outline.dashOffset();
    for (int side = 0; side < 4; ++side) {
        // The view only scales, so every edge is level or upright on the device.
        const QPointF from = toDevice.map(corners[side]);
        const QPointF to = toDevice.map(corners[side + 1]);
        const bool horizontal = from.y() == to.y();
        const double origin = horizontal ? from.x() : from.y();
        const double signedLength = (horizontal ? to.x() : to.y()) - origin;
        const double length = std::abs(signedLength);
        const double edgeStart = along;
        along += length;
        const double across = horizontal ? from.y() : from.x();
        if (!(length > 0.0) || !std::isfinite(length)
            || across < (horizontal ? painted.top() : painted.left())
            || across > (horizontal ? painted.bottom() : painted.right()))
            continue;
        // The stretch of the edge over painted, in pixels from the edge's start.
        const double step = signedLength > 0 ? 1.0 : -1.0;
        const double a = ((horizontal ? painted.left() : painted.top()) - origin) * step;
        const double b = ((horizontal ? painted.right() : painted.bottom()) - origin) * step;
        const double first = std::max(0.0, std::min(a, b));
        const double last = std::min(length, std::max(a, b));
        const auto place = [&](double s) {
            const double v = origin + step * s + Shift;
            return toItem.map(horizontal ? QPointF(v, across) : QPointF(across, v));
        };
        // From the last whole period of the outline's pattern before the stretch.
        double s = std::floor((edgeStart + first) / period) * period - edgeStart;
        while (s <= last) {
            for (int i = 0; i < pattern.size() && s <= last; ++i) {
                const double end = s + pattern.at(i);
                const double dotStart = std::max(s, 0.0);
                const double dotEnd = std::min(end, length);
                if (i % 2 == 0 && end > first && dotEnd > dotStart)
                    lines.append(QLineF(place(dotStart), place(dotEnd)));
                s = end;
            }
        }
    }
    return lines;
}
