#include "graphics/outlineCache.h"

#include "graphics/devicePixels.h"
#include "graphics/hairlineSteps.h"

#include <QImage>
#include <QPaintDevice>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>

namespace {

// An outline wider or taller than this on the screen is stroked each time:
// little of it is in view.
constexpr int LargestSide = 4096;
// Two places in pixels this close to a whole number of pixels apart stand
// for the same place moved; transforms built from the same geometry differ
// in their last bits.
constexpr double SamePhase = 1e-6;

bool sameShape(const QTransform &a, const QTransform &b)
{
    const auto close = [](double x, double y) {
        return std::abs(x - y) <= 1e-9 * std::max({1.0, std::abs(x), std::abs(y)});
    };
    return close(a.m11(), b.m11()) && close(a.m12(), b.m12()) && close(a.m21(), b.m21())
           && close(a.m22(), b.m22());
}

bool filledFlat(const QPainter *painter, const QPen &pen)
{
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    return !painter->testRenderHint(QPainter::Antialiasing) && ratio == 1.0 && painter->opacity() == 1.0
           && painter->compositionMode() == QPainter::CompositionMode_SourceOver
           && painter->worldTransform().type() != QTransform::TxProject && pen.style() == Qt::SolidLine
           && pen.brush().style() == Qt::SolidPattern && pen.color().alpha() == 255;
}

// The painter strokes a pen no wider than a pixel, however scaled, as a
// hairline of the pen's colour faded by its width; a wider one as the band
// it covers, a pixel counted in where the band holds its middle.
constexpr double WidestHairline = 1.0;

// Whether an outline covering area (in pixels) is near enough and small
// enough to be kept as pixel rectangles.
bool keepable(const QRectF &area)
{
    return std::isfinite(area.left()) && std::isfinite(area.top()) && std::isfinite(area.right())
           && std::isfinite(area.bottom()) && area.width() <= LargestSide && area.height() <= LargestSide
           && std::abs(area.left()) < 1e6 && std::abs(area.top()) < 1e6;
}

bool squareToPixels(const QTransform &transform)
{
    return transform.type() <= QTransform::TxScale && transform.m11() != 0.0 && transform.m22() != 0.0;
}

// Pixels of one row or of rows alike, covered by the same share.
struct Span
{
    QRect pixels;
    uchar coverage = 0;
};

// Runs of equally covered pixels, row by row, a run of the same columns
// and coverage as the one above it joining it.
QVector<Span> coveredRuns(const QImage &coverage, QPoint offset)
{
    QVector<Span> runs;
    QVector<int> above; // indices into runs that reach the previous row
    QVector<int> current;
    // Asked once: QImage answers its size through a call into Qt each time.
    const int width = coverage.width();
    const int height = coverage.height();
    for (int y = 0; y < height; ++y) {
        const uchar *row = coverage.constScanLine(y);
        current.clear();
        int next = 0;
        for (int x = 0; x < width;) {
            const uchar covered = row[x];
            if (!covered) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < width && row[x] == covered)
                ++x;
            const int left = start + offset.x();
            const int runWidth = x - start;
            while (next < above.size() && runs.at(above.at(next)).pixels.left() < left)
                ++next;
            if (next < above.size() && runs.at(above.at(next)).pixels.left() == left
                && runs.at(above.at(next)).pixels.width() == runWidth
                && runs.at(above.at(next)).coverage == covered) {
                QRect &joined = runs[above.at(next)].pixels;
                joined.setHeight(joined.height() + 1);
                current.append(above.at(next));
                ++next;
            } else {
                current.append(runs.size());
                runs.append({QRect(left, y + offset.y(), runWidth, 1), covered});
            }
        }
        above.swap(current);
    }
    return runs;
}

} // namespace

bool OutlineCache::draw(QPainter *painter, const QRectF &rect, const QPen &pen, const Hidden &hidden)
{
    if (!filledFlat(painter, pen))
        return false;
    const QTransform transform = painter->worldTransform();
    const Shown now{transform, rect, pen, painter->renderHints(), transform.map(rect.topLeft())};
    QPoint shift;
    const bool again = lastValid && matches(now, &shift);
    if (!again) {
        last = now;
        lastValid = true;
        spansValid = false;
        strokedOnly = false;
        if (!takeSquareHairline(painter) && !takeSquareBand())
            return false;
    }
    if (strokedOnly)
        return false;
    if (!spansValid && !take()) {
        strokedOnly = true;
        return false;
    }
    const auto shows = [&](const QRect &run) { return !hidden || !hidden(run.translated(shift)); };
    QVarLengthArray<QRect, 16> shown;
    painter->setWorldTransform(QTransform::fromTranslate(shift.x(), shift.y()));
    DevicePixels pixels(painter);
    if (pixels.isValid()) {
        const QRgb ink = DevicePixels::stored(pen.color());
        for (const Level &level : levels) {
            const QRgb faint = qRgba(0, 0, 0, level.coverage);
            for (const QRect &run : level.pixels) {
                if (!shows(run))
                    continue;
                if (level.coverage == 0xff)
                    pixels.fill(run, ink);
                else
                    pixels.blend(run, faint);
            }
        }
        painter->setWorldTransform(transform);
        return true;
    }
    painter->setPen(Qt::NoPen);
    for (const Level &level : levels) {
        shown.clear();
        for (int i = 0; i < level.columnsFrom; ++i) {
            if (shows(level.pixels.at(i)))
                shown.append(level.pixels.at(i));
        }
        const bool faint = level.coverage != 0xff;
        painter->setBrush(faint ? QBrush(QColor(0, 0, 0, level.coverage)) : pen.brush());
        painter->drawRects(shown.constData(), shown.size());
        // Qt blends a fill of part of a colour row by row, a call each; a
        // picture of it is blended in one.
        if (level.columnsFrom == level.pixels.size())
            continue;
        const QImage &column = inkColumn(level.coverage);
        for (int i = level.columnsFrom; i < level.pixels.size(); ++i) {
            const QRect &run = level.pixels.at(i);
            if (shows(run))
                painter->drawImage(run.topLeft(), column, QRect(0, 0, 1, run.height()));
        }
    }
    painter->setWorldTransform(transform);
    return true;
}

// Faint columns of pixels last, to be blended as a picture.
void OutlineCache::Level::placeColumnsLast()
{
    const auto columns = std::stable_partition(pixels.begin(), pixels.end(), [&](const QRect &run) {
        return coverage == 0xff || run.width() != 1 || run.height() > LargestSide;
    });
    columnsFrom = int(columns - pixels.begin());
}

// The pixels of the outline last shown when it is square to the pixels,
// with a pen no wider than one: the stroker's steps (HairlineSteps), which
// it blends by the pen's width in pixels. It draws so only where no clip of
// the painter's own makes it write into the pixels directly, with rounding
// of its own.
bool OutlineCache::takeSquareHairline(const QPainter *painter)
{
    const QTransform &world = last.transform;
    const QTransform &device = painter->deviceTransform();
    const QPen &pen = last.pen;
    if (!squareToPixels(device) || pen.isCosmetic() || painter->hasClipping() || !painter->device())
        return false;
    const double scale = device.type() <= QTransform::TxTranslate
                             ? 1.0
                             : std::max(std::abs(device.m11()), std::abs(device.m22()));
    if (!(pen.widthF() * scale <= WidestHairline))
        return false;
    // The device may be a widget painted into its window's pixels, a whole
    // number of pixels off.
    const QPointF offset(device.dx() - world.dx(), device.dy() - world.dy());
    const QPoint whole(int(std::round(offset.x())), int(std::round(offset.y())));
    if (device.m11() != world.m11() || device.m22() != world.m22()
        || std::abs(offset.x() - whole.x()) > SamePhase || std::abs(offset.y() - whole.y()) > SamePhase)
        return false;
    // Within the device the stroker clips none of the sides.
    const QRectF placed = world.mapRect(last.rect);
    const QRectF shown(0, 0, painter->device()->width(), painter->device()->height());
    if (!shown.contains(placed))
        return false;
    QVector<QRect> runs;
    if (!HairlineSteps::rectangle(device, last.rect, &runs))
        return false;
    const int opacity = qBound(0, int(256 * pen.widthF() * scale), 256);
    const int coverage = (255 * opacity) >> 8;
    if (coverage != 0xff && pen.color() != QColor(Qt::black))
        return false;
    levels.clear();
    if (coverage != 0) {
        for (QRect &run : runs)
            run.translate(-whole);
        levels << Level{uchar(coverage), runs};
        levels.last().placeColumnsLast();
    }
    spansValid = true;
    return true;
}

// A column of pixels of black at the share given, premultiplied, as tall as
// outlines are kept.
const QImage &OutlineCache::inkColumn(int coverage)
{
    thread_local QImage column;
    if (column.isNull() || qAlpha(column.pixel(0, 0)) != coverage) {
        column = QImage(1, LargestSide, QImage::Format_ARGB32_Premultiplied);
        column.fill(qRgba(0, 0, 0, coverage));
    }
    return column;
}

bool OutlineCache::matches(const Shown &shown, QPoint *shift) const
{
    if (shown.rect != last.rect || shown.pen != last.pen || shown.hints != last.hints
        || !sameShape(shown.transform, last.transform))
        return false;
    const QPointF moved = shown.origin - last.origin;
    const double dx = std::round(moved.x());
    const double dy = std::round(moved.y());
    if (!(std::abs(moved.x() - dx) <= SamePhase && std::abs(moved.y() - dy) <= SamePhase)
        || std::abs(dx) > 1e6 || std::abs(dy) > 1e6)
        return false;
    *shift = QPoint(int(dx), int(dy));
    return true;
}

// The pixels of the outline last shown when it is a band square to them,
// wider than a hairline: its sides, each edge on the pixel edge nearest to
// it, as the painter fills a rectangle. A side narrower than a pixel may so
// cover no pixels, as the painter's stroke would.
bool OutlineCache::takeSquareBand()
{
    const QTransform &shape = last.transform;
    if (!squareToPixels(shape) || last.pen.isCosmetic() || last.pen.widthF() <= 0.0)
        return false;
    const double half = last.pen.widthF() / 2;
    if (last.pen.widthF() * std::max(std::abs(shape.m11()), std::abs(shape.m22())) <= WidestHairline)
        return false;
    const QRectF outerBand = shape.mapRect(last.rect.adjusted(-half, -half, half, half));
    if (!keepable(outerBand))
        return false;
    const auto edge = [](double at) { return int(std::floor(at + 0.5)); };
    const int left = edge(outerBand.left());
    const int top = edge(outerBand.top());
    const int right = edge(outerBand.right());
    const int bottom = edge(outerBand.bottom());
    levels = {Level{0xff, {}}};
    QVector<QRect> &sides = levels.first().pixels;
    const QRectF inside = last.rect.adjusted(half, half, -half, -half);
    const QRectF innerBand = shape.mapRect(inside);
    const int innerLeft = edge(innerBand.left());
    const int innerTop = edge(innerBand.top());
    const int innerRight = edge(innerBand.right());
    const int innerBottom = edge(innerBand.bottom());
    if (inside.width() <= 0 || inside.height() <= 0 || innerRight <= innerLeft || innerBottom <= innerTop) {
        sides << QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
    } else {
        sides << QRect(QPoint(left, top), QPoint(right - 1, innerTop - 1))
              << QRect(QPoint(left, innerTop), QPoint(innerLeft - 1, innerBottom - 1))
              << QRect(QPoint(innerRight, innerTop), QPoint(right - 1, innerBottom - 1))
              << QRect(QPoint(left, innerBottom), QPoint(right - 1, bottom - 1));
    }
    sides.erase(std::remove_if(sides.begin(), sides.end(), [](const QRect &side) { return side.isEmpty(); }),
                sides.end());
    levels.first().placeColumnsLast();
    spansValid = true;
    return true;
}

// Strokes the outline as it was last shown into a coverage image of its
// own, with room for the widest pen and its joins, and keeps the pixels it
// covered.
bool OutlineCache::take()
{
    const QTransform &shape = last.transform;
    const double scale = std::sqrt(std::max(shape.m11() * shape.m11() + shape.m12() * shape.m12(),
                                            shape.m21() * shape.m21() + shape.m22() * shape.m22()));
    const double penPixels = last.pen.isCosmetic() || last.pen.widthF() == 0.0
                                 ? std::max(1.0, last.pen.widthF())
                                 : last.pen.widthF() * scale;
    const double reach = penPixels * std::max(1.0, last.pen.miterLimit()) + 2.0;
    const QRectF reached = last.transform.mapRect(last.rect).adjusted(-reach, -reach, reach, reach);
    if (!std::isfinite(reach) || !keepable(reached))
        return false;
    const QRect area = reached.toAlignedRect();
    QImage coverage(area.size(), QImage::Format_Alpha8);
    if (coverage.isNull())
        return false;
    coverage.fill(0);
    {
        QPainter stroke(&coverage);
        stroke.setRenderHints(last.hints, true);
        stroke.setRenderHints(~last.hints, false);
        stroke.setWorldTransform(last.transform * QTransform::fromTranslate(-area.left(), -area.top()));
        // Only where the pen goes counts, not its colour.
        QPen opaque = last.pen;
        opaque.setColor(Qt::black);
        stroke.setPen(opaque);
        stroke.setBrush(Qt::NoBrush);
        stroke.drawRect(last.rect);
    }
    levels.clear();
    for (const Span &run : coveredRuns(coverage, area.topLeft())) {
        // A pen thinner than a pixel covers its pixels in part: Qt blends the
        // pen's colour into them by the share covered. Black blended so is
        // exactly black of that opacity drawn over them; other colours are
        // not kept.
        if (run.coverage != 0xff && last.pen.color() != QColor(Qt::black))
            return false;
        auto level = std::find_if(levels.begin(), levels.end(),
                                  [&](const Level &each) { return each.coverage == run.coverage; });
        if (level == levels.end())
            level = levels.insert(levels.end(), Level{run.coverage, {}});
        level->pixels.append(run.pixels);
    }
    for (Level &level : levels)
        level.placeColumnsLast();
    spansValid = true;
    return true;
}
