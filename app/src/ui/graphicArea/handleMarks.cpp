/*
 * Draws each handle as pixel rectangles where that matches the painter's own result, and through
 * drawRect otherwise. Each add() first tests its rectangle and Look; a fitting handle is written
 * straight into the pixels if they are open to it, or else joins two waiting lists, one of
 * outlines and one of insides. flush() empties those lists ahead of whatever could not be drawn in
 * the right order with them, and once more at destruction, so the painter must outlive this
 * object.
 */
#include "ui/graphicArea/handleMarks.h"

#include <QBrush>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>

#include <cmath>

namespace {

// Beyond this, a place in view pixels is left to the painter: its floor may
// not fit an int.
constexpr double FarthestPixel = 1e6;

// Opacity matters because the four sides of an outline share their corner pixels: a translucent
// colour would be blended there twice.
bool opaqueSolid(const QBrush &brush)
{
    return brush.style() == Qt::SolidPattern && brush.color().alpha() == 255;
}

} // namespace

HandleMarks::Look::Look(const QPen &pen, const QBrush &brush)
    : pen(pen)
    , brush(brush)
    , plain(pen.style() == Qt::SolidLine && (pen.widthF() == 0.0 || pen.widthF() == 1.0)
            && opaqueSolid(pen.brush()) && (brush.style() == Qt::NoBrush || opaqueSolid(brush)))
    , filled(brush.style() != Qt::NoBrush)
    , outline(pen.color())
    , inside(brush.color())
    , outlineStored(DevicePixels::stored(outline))
    , insideStored(DevicePixels::stored(inside))
{
}

HandleMarks::HandleMarks(QPainter *painter)
    : painter(painter)
    , pixels(painter)
{
    // Read once, so the painter's transform, hints, opacity and composition mode must stay as they
    // are while handles are added.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    aliasedPixels = !painter->testRenderHint(QPainter::Antialiasing) && ratio == 1.0
                    && painter->opacity() == 1.0 && painter->worldTransform().isIdentity()
                    && painter->compositionMode() == QPainter::CompositionMode_SourceOver;
}

HandleMarks::~HandleMarks()
{
    flush();
}

void HandleMarks::add(const QRectF &placed, const Look &look)
{
    if (!fillsExactly(placed, look)) {
        // Handles added earlier must be on the canvas before this one is drawn over them.
        flush();
        painter->setPen(look.pen);
        painter->setBrush(look.brush);
        painter->drawRect(placed);
        return;
    }
    // Floor, not a plain cast, which would round -0.5 up to 0. A handle at (10.3, 5.8) sized 6 by
    // 6 gets columns 10 to 16 and rows 5 to 11, with an inside of 5 by 5 pixels from (11, 6).
    const int left = int(std::floor(placed.left()));
    const int top = int(std::floor(placed.top()));
    const int right = int(std::floor(placed.right()));
    const int bottom = int(std::floor(placed.bottom()));
    const bool filled = look.filled && right - left > 1 && bottom - top > 1;
    const int width = right - left + 1;
    const int height = bottom - top + 1;
    const QRect sides[] = {QRect(left, top, width, 1), QRect(left, bottom, width, 1), QRect(left, top, 1, height),
                           QRect(right, top, 1, height)};
    const QRect inside(left + 1, top + 1, width - 2, height - 2);
    if (pixels.isValid()) {
        for (const QRect &side : sides)
            pixels.fill(side, look.outlineStored);
        if (filled)
            pixels.fill(inside, look.insideStored);
        return;
    }
    // What waits is drawn outlines first, then fills: this handle joins it
    // unless its outline lies over a fill that waits, which it must cover,
    // or its colours are not those waiting.
    const bool joins = (outlines.isEmpty() || look.outline == outlineColor)
                       && (!filled || fills.isEmpty() || look.inside == fillColor)
                       && fills.size() < MostWaitingFills
                       && !overWaitingFill(QRect(QPoint(left, top), QPoint(right, bottom)));
    if (!joins)
        flush();
    outlineColor = look.outline;
    for (const QRect &side : sides)
        outlines << side;
    if (filled) {
        fillColor = look.inside;
        fills << inside;
    }
}

bool HandleMarks::overWaitingFill(const QRect &covered) const
{
    // The whole handle is tested, not just its sides; an early flush costs a call but never
    // changes the picture.
    for (const QRect &fill : fills) {
        if (fill.intersects(covered))
            return true;
    }
    return false;
}

bool HandleMarks::fillsExactly(const QRectF &placed, const Look &look) const
{
    const auto near = [](double v) { return std::isfinite(v) && std::abs(v) < FarthestPixel; };
    // A size of at least 1 keeps opposite sides on different pixels.
    return aliasedPixels && look.plain && placed.width() >= 1.0 && placed.height() >= 1.0 && near(placed.left())
           && near(placed.top()) && near(placed.right()) && near(placed.bottom());
}

void HandleMarks::flush()
{
    if (outlines.isEmpty() && fills.isEmpty())
        return;
    // Without this, drawRects would stroke a further outline around each rectangle.
    painter->setPen(Qt::NoPen);
    if (!outlines.isEmpty()) {
        painter->setBrush(outlineColor);
        painter->drawRects(outlines.constData(), outlines.size());
        outlines.clear();
    }
    if (!fills.isEmpty()) {
        painter->setBrush(fillColor);
        painter->drawRects(fills.constData(), fills.size());
        fills.clear();
    }
}
