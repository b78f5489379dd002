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

void HairlineSteps::lastSide(int x1, int y1, int x2, int y2)
{
    lastPixel = Point();
    if (std::abs(x2 - x1) < std::abs(y2 - y1)) {
        const bool swapped = y1 > y2;
        if (swapped) {
            std::swap(y1, y2);
            std::swap(x1, x2);
        }
        const int x = (x1 * (1 << 10)) >> 16;
        const int y = (y1 + 32) >> 6;
        const int ys = (y2 + 32) >> 6;
        if (y != ys) {
            lastPixel = swapped ? Point{x, y} : Point{x, ys - 1};
            lastDir = swapped ? BottomToTop : TopToBottom;
            lastAxisAligned = true;
        }
    } else if (x1 != x2) {
        const bool swapped = x1 > x2;
        if (swapped) {
            std::swap(x1, x2);
            std::swap(y1, y2);
        }
        const int y = (y1 * (1 << 10)) >> 16;
        const int x = (x1 + 32) >> 6;
        const int xs = (x2 + 32) >> 6;
        if (x != xs) {
            lastPixel = swapped ? Point{x, y} : Point{xs - 1, y};
            lastDir = swapped ? RightToLeft : LeftToRight;
            lastAxisAligned = true;
        }
    }
}

void HairlineSteps::side(int x1, int y1, int x2, int y2)
{
    if (std::abs(x2 - x1) < std::abs(y2 - y1))
        vertical(x1, y1, x2, y2);
    else
        horizontal(x1, y1, x2, y2);
}

bool HairlineSteps::missesCorner(Direction dir, const Point &first) const
{
    return lastDir != dir
           && ((lastAxisAligned && lastPixel.x != first.x && lastPixel.y != first.y)
               || std::abs(lastPixel.x - first.x) > 1 || std::abs(lastPixel.y - first.y) > 1);
}

// A side square to the pixels steps along one column: the stroker's slope
// is nought, and what it adds of it changes nothing.
void HairlineSteps::vertical(int x1, int y1, int x2, int y2)
{
    Point last = lastPixel;
    Direction dir = TopToBottom;
    const bool swapped = y1 > y2;
    if (swapped) {
        std::swap(y1, y2);
        std::swap(x1, x2);
        dir = BottomToTop;
    }
    int caps = NoCaps;
    if ((lastDir ^ VerticalMask) == dir)
        caps |= swapped ? CapEnd : CapBegin;
    if (caps & CapBegin)
        y1 -= 32;
    if (caps & CapEnd)
        y2 += 32;
    const int column = (x1 * (1 << 10)) >> 16;
    int y = (y1 + 32) >> 6;
    int ys = (y2 + 32) >> 6;
    if ((caps & CapBegin) && lastPixel.y == y + 1)
        ++y;
    if (y != ys) {
        Point first{column, y};
        last = Point{column, ys - 1};
        if (swapped)
            std::swap(first, last);
        if (lastPixel.x > INT_MIN) {
            if (first.x == lastPixel.x && first.y == lastPixel.y) {
                if (swapped)
                    --ys;
                else
                    ++y;
            } else if (missesCorner(dir, first)) {
                if (swapped)
                    ++ys;
                else
                    --y;
            }
        }
        lastDir = dir;
        lastAxisAligned = true;
        // The stroker draws its first pixel before it compares.
        runs->append(QRect(column, y, 1, std::max(1, ys - y)));
    }
    lastPixel = last;
}

void HairlineSteps::horizontal(int x1, int y1, int x2, int y2)
{
    if (x1 == x2)
        return;
    Point last = lastPixel;
    Direction dir = LeftToRight;
    const bool swapped = x1 > x2;
    if (swapped) {
        std::swap(x1, x2);
        std::swap(y1, y2);
        dir = RightToLeft;
    }
    int caps = NoCaps;
    if ((lastDir ^ HorizontalMask) == dir)
        caps |= swapped ? CapEnd : CapBegin;
    if (caps & CapBegin)
        x1 -= 32;
    if (caps & CapEnd)
        x2 += 32;
    const int row = (y1 * (1 << 10)) >> 16;
    int x = (x1 + 32) >> 6;
    int xs = (x2 + 32) >> 6;
    if ((caps & CapBegin) && lastPixel.x == x + 1)
        ++x;
    if (x != xs) {
        Point first{x, row};
        last = Point{xs - 1, row};
        if (swapped)
            std::swap(first, last);
        if (lastPixel.x > INT_MIN) {
            if (first.x == lastPixel.x && first.y == lastPixel.y) {
                if (swapped)
                    --xs;
                else
                    ++x;
            } else if (missesCorner(dir, first)) {
                if (swapped)
                    ++xs;
                else
                    --x;
            }
        }
        lastDir = dir;
        lastAxisAligned = true;
        runs->append(QRect(x, row, std::max(1, xs - x), 1));
    }
    lastPixel = last;
}
