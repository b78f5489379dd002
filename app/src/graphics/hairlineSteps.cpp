#include "graphics/hairlineSteps.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Far enough that the stroker's steps, in 16.16 fixed point of 26.6 values,
// stay within an int.
constexpr double FarthestCorner = 16384.0;

int toFixed26Dot6(qreal at)
{
    return int(at * 64.);
}

} // namespace

bool HairlineSteps::rectangle(const QTransform &device, const QRectF &rect, QVector<QRect> *runs)
{
    if (device.type() > QTransform::TxScale)
        return false;
    // The corners as the painter hands them to the stroker.
    const qreal right = rect.x() + rect.width();
    const qreal bottom = rect.y() + rect.height();
    const QPointF corners[] = {QPointF(rect.x(), rect.y()) * device, QPointF(right, rect.y()) * device,
                               QPointF(right, bottom) * device, QPointF(rect.x(), bottom) * device};
    for (const QPointF &corner : corners) {
        if (!(std::abs(corner.x()) < FarthestCorner && std::abs(corner.y()) < FarthestCorner))
            return false;
    }
    // A side shorter than a pixel may draw nothing, and the stroker then
    // goes on from the corner before it.
    if (std::abs(corners[1].x() - corners[0].x()) < 1.0 || std::abs(corners[2].y() - corners[1].y()) < 1.0)
        return false;
    int x[4];
    int y[4];
    for (int i = 0; i < 4; ++i) {
        x[i] = toFixed26Dot6(corners[i].x());
        y[i] = toFixed26Dot6(corners[i].y());
    }
    runs->clear();
    HairlineSteps steps(runs);
    steps.lastSide(x[3], y[3], x[0], y[0]);
    for (int i = 0; i < 4; ++i)
        steps.side(x[i], y[i], x[(i + 1) % 4], y[(i + 1) % 4]);
    return true;
}

// A side square to the pixels steps along one column or row: the
// stroker's slope is nought, and what it adds of it changes nothing. Its
// steps are taken along the side (a) and placed across it (c).
HairlineSteps::Axis HairlineSteps::axisOf(int x1, int y1, int x2, int y2)
{
    Axis axis;
    axis.vertical = std::abs(x2 - x1) < std::abs(y2 - y1);
    axis.forward = axis.vertical ? TopToBottom : LeftToRight;
    axis.backward = axis.vertical ? BottomToTop : RightToLeft;
    axis.mask = axis.vertical ? VerticalMask : HorizontalMask;
    return axis;
}

HairlineSteps::Point HairlineSteps::Axis::at(int along, int across) const
{
    return vertical ? Point{across, along} : Point{along, across};
}

// The side from its lower end along the axis, as the stroker turns it.
HairlineSteps::Span HairlineSteps::Axis::span(int x1, int y1, int x2, int y2) const
{
    const int a1 = vertical ? y1 : x1;
    const int a2 = vertical ? y2 : x2;
    const bool swapped = a1 > a2;
    const int across = vertical ? (swapped ? x2 : x1) : (swapped ? y2 : y1);
    return Span{std::min(a1, a2), std::max(a1, a2), across, swapped};
}

void HairlineSteps::lastSide(int x1, int y1, int x2, int y2)
{
    lastPixel = Point();
    const Axis axis = axisOf(x1, y1, x2, y2);
    const Span span = axis.span(x1, y1, x2, y2);
    if (span.from == span.to)
        return;
    const bool swapped = span.swapped;
    const int across = (span.across * (1 << 10)) >> 16;
    const int a = (span.from + 32) >> 6;
    const int as = (span.to + 32) >> 6;
    if (a != as) {
        lastPixel = axis.at(swapped ? a : as - 1, across);
        lastDir = swapped ? axis.backward : axis.forward;
        lastAxisAligned = true;
    }
}

bool HairlineSteps::missesCorner(int dir, const Point &first) const
{
    return lastDir != dir
           && ((lastAxisAligned && lastPixel.x != first.x && lastPixel.y != first.y)
               || std::abs(lastPixel.x - first.x) > 1 || std::abs(lastPixel.y - first.y) > 1);
}

void HairlineSteps::side(int x1, int y1, int x2, int y2)
{
    const Axis axis = axisOf(x1, y1, x2, y2);
    Span span = axis.span(x1, y1, x2, y2);
    if (span.from == span.to)
        return;
    const bool swapped = span.swapped;
    const int dir = swapped ? axis.backward : axis.forward;
    int caps = NoCaps;
    if ((lastDir ^ axis.mask) == dir)
        caps |= swapped ? CapEnd : CapBegin;
    if (caps & CapBegin)
        span.from -= 32;
    if (caps & CapEnd)
        span.to += 32;
    const int across = (span.across * (1 << 10)) >> 16;
    int a = (span.from + 32) >> 6;
    int as = (span.to + 32) >> 6;
    const int lastAlong = axis.vertical ? lastPixel.y : lastPixel.x;
    if ((caps & CapBegin) && lastAlong == a + 1)
        ++a;
    if (a == as)
        return;
    Point first = axis.at(a, across);
    Point last = axis.at(as - 1, across);
    if (swapped)
        std::swap(first, last);
    if (lastPixel.x > INT_MIN) {
        if (first.x == lastPixel.x && first.y == lastPixel.y) {
            if (swapped)
                --as;
            else
                ++a;
        } else if (missesCorner(dir, first)) {
            if (swapped)
                ++as;
            else
                --a;
        }
    }
    lastDir = dir;
    lastAxisAligned = true;
    // The stroker draws its first pixel before it compares.
    const int length = std::max(1, as - a);
    runs->append(axis.vertical ? QRect(across, a, 1, length) : QRect(a, across, length, 1));
    lastPixel = last;
}
