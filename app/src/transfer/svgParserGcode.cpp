#include "transfer/svgParser.h"

#include "common/sysParam.h"
#include "transfer/finitePoint.h"
#include "transfer/flatPolylines.h"
#include "transfer/gcodeNumber.h"
#include "transfer/paramData.h"
#include "transfer/polylineSimplifier.h"
#include "transfer/seekTimeSorter.h"

#include <QDebug>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// The double nearest 0.01², not 1e-4: polylines closer than 0.01 mm join.
const double joinDistanceSq = 1.0000000000000005e-4;
// The square of 0.1 mm as a double.
const double simplifyToleranceSq = 0.010000000000000002;

double distanceSq(const QPointF &a, const QPointF &b)
{
    const double dx = a.x() - b.x();
    const double dy = a.y() - b.y();
    return dx * dx + dy * dy;
}

using FlatColorMap = QMap<QString, FlatPolylines>;

// setColorSubpointMap on polylines in one buffer.
void addPolyline(FlatPolylines *lines, const QPointF *line, int n, double tolerance)
{
    // A point without a number (a drawing stored without resolution, a
    // transform beyond double range) would reach the machine as "nan" or
    // "inf": the polyline is cut there and only its finite stretches burn.
    if (!std::all_of(line, line + n, isFinitePoint)) {
        int from = 0;
        for (int i = 0; i <= n; ++i) {
            if (i < n && isFinitePoint(line[i]))
                continue;
            if (i > from)
                addPolyline(lines, line + from, i - from, tolerance);
            from = i + 1;
        }
        return;
    }
    if (n == 0)
        return;
    if (!lines->isEmpty() && tolerance > distanceSq(lines->points.back(), line[0]))
        lines->append(line + 1, n - 1);
    else
        lines->addLine(line, n);
}

void addPolylines(FlatPolylines *to, const FlatPolylines &from, double tolerance)
{
    for (int k = 0; k < from.count(); ++k)
        addPolyline(to, from.line(k), from.size(k), tolerance);
}

// connect_segments on polylines in one buffer, in place.
void connectSegments(FlatPolylines &lines)
{
    const int n = lines.count();
    if (n < 2)
        return;
    std::vector<QPointF> &points = lines.points;
    size_t written = size_t(lines.end(0));
    int k = 0;
    for (int i = 1; i < n; ++i) {
        size_t from = size_t(lines.begin(i));
        const size_t to = size_t(lines.end(i));
        if (distanceSq(points[written - 1], points[from]) < joinDistanceSq) {
            ++from;
        } else {
            ++k;
            lines.starts[size_t(k)] = int(written);
        }
        if (written != from)
            std::copy(points.begin() + long(from), points.begin() + long(to),
                      points.begin() + long(written));
        written += to - from;
    }
    points.resize(written);
    lines.starts.resize(size_t(k) + 1);
}

// simplify_all on polylines in one buffer, in place.
void simplifyAll(FlatPolylines &lines, PolylineSimplifier *simplifier)
{
    std::vector<QPointF> &points = lines.points;
    int written = 0;
    for (int k = 0; k < lines.count(); ++k) {
        const int from = lines.begin(k);
        const int n = lines.end(k) - from;
        lines.starts[size_t(k)] = written;
        written += simplifier->simplify(points.data() + from, n, simplifyToleranceSq,
                                        points.data() + written);
    }
    points.resize(size_t(written));
}

// getSubPoints into polylines in one buffer per colour key. With outlines,
// the flattened paths are taken from there when they were kept for this
// drawing at this scale, and kept there otherwise.
void collectSubPoints(const SvgParser &parser, FlatColorMap *map, const SvgTransform &transform,
                      double maxHatchRows, double maxDashPieces, qint64 maxFlatPoints,
                      UnplacedOutlines *outlines = nullptr)
{
    const double resolution = const_cast<SvgParser &>(parser).dpi();
    const double pixel = UnitTransfer::SvgPixelto(0.1, SVG_UNIT_MM, resolution);
    const double tolerance = pixel * pixel;
    const QPointF offset(parser.getStoredBBox().x1, parser.getStoredBBox().y1);
    const double pitch = SysParam::getInstance()->getFillPitch();
    // Work left for the whole drawing: use copies repeat an outline's hatch
    // and dashes as often as they like.
    double hatchRows = maxHatchRows;
    double dashPieces = maxDashPieces;
    qint64 flatPoints = maxFlatPoints;
    bool hatchReported = false;
    bool dashReported = false;
    bool flatReported = false;
    // Reused from path to path: most paths are small, and the buffer grows to
    // the largest once.
    FlatPolylines lines;
    const QList<SvgPath> &paths = parser.getPaths();
    const double scale = transform.getScale();
    const bool reuse = outlines && outlines->holds(parser.contentStamp(), scale, tolerance)
        && outlines->pathCount() == paths.size();
    if (outlines && !reuse)
        outlines->start(parser.contentStamp(), scale, tolerance);
    const auto place = [&transform](const QPointF &p) { return transform.applyTransform(p); };
    for (int k = 0; k < paths.size(); ++k) {
        const SvgPath &path = paths.at(k);
        if (reuse) {
            outlines->place(k, place, &lines);
        } else {
            const bool complete = outlines
                ? path.getUnplacedSubPoint(&lines, scale, resolution, tolerance, offset, &flatPoints)
                : path.getSubPoint(&lines, transform, resolution, tolerance, offset, &flatPoints);
            if (!complete && !flatReported) {
                flatReported = true;
                qCritical().noquote() << "Outlines cut short: the drawing has more than"
                                      << maxFlatPoints << "points.";
            }
            if (outlines) {
                outlines->add(lines);
                for (QPointF &p : lines.points)
                    p = place(p);
            }
        }
        if (path.hasEffectiveStrokeColor()) {
            const QList<double> pattern = path.createDashList(SVG_UNIT_MM, resolution);
            FlatPolylines &outline = (*map)[path.getStrokeColor().getColorObj().name()];
            if (pattern.size() < 2) {
                addPolylines(&outline, lines, tolerance);
            } else {
                const QList<QList<QPointF>> listed = lines.toLists();
                const double pieces = SvgPath::dashPieceCount(listed, pattern);
                if (pieces <= dashPieces) {
                    dashPieces -= pieces;
                    QList<QList<QPointF>> dashes;
                    SvgPath::getDashLines(&dashes, listed, pattern);
                    addPolylines(&outline, FlatPolylines::fromLists(dashes), tolerance);
                } else if (!dashReported) {
                    dashReported = true;
                    qCritical().noquote() << "Dashed outlines skipped: the drawing has more than"
                                          << qint64(maxDashPieces) << "dash pieces.";
                }
            }
        }
        if (path.hasEffectiveFillColor()) {
            const double rows = SvgPath::fillRowCount(lines, pitch);
            if (!(rows <= hatchRows)) {
                if (!hatchReported) {
                    hatchReported = true;
                    qCritical().noquote() << "Fill skipped: the drawing has more than"
                                          << qint64(maxHatchRows) << "hatch rows.";
                }
                continue;
            }
            hatchRows -= rows;
            // Each segment joins the colour's polylines as the row makes it: a
            // comb of many teeth gives millions of them that join into a few.
            FlatPolylines *fill = &(*map)[path.getFillColor().getColorObj().name()];
            SvgPath::getFillLines(lines, pitch, [fill, tolerance](const QPointF &from, const QPointF &to) {
                const QPointF segment[2] = {from, to};
                addPolyline(fill, segment, 2, tolerance);
            });
        }
    }
    // Outlines that reached the point bound are not kept: they end where the
    // bound fell, not where the drawing does.
    if (outlines && !reuse)
        outlines->finish(!flatReported && flatPoints > 0);
}

void optimize(FlatColorMap &map)
{
    PolylineSimplifier simplifier;
    kt::SeekOrderBuffers orderBuffers;
    for (auto it = map.begin(); it != map.end(); ++it) {
        connectSegments(it.value());
        simplifyAll(it.value(), &simplifier);
        kt::sortBySeekTime(it.value(), &orderBuffers);
    }
}

FlatColorMap toFlat(const SvgParser::ColorSubpointMap &map)
{
    FlatColorMap flat;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        flat.insert(it.key(), FlatPolylines::fromLists(it.value()));
    return flat;
}

void fromFlat(const FlatColorMap &flat, SvgParser::ColorSubpointMap *map)
{
    map->clear();
    for (auto it = flat.cbegin(); it != flat.cend(); ++it) {
        // A key stands for geometry only.
        if (!it.value().isEmpty())
            map->insert(it.key(), it.value().toLists());
    }
}

QString powerValue(short laserPower)
{
    // A row above 100 % (possible in a project file) must not send the laser
    // a value beyond its full-power 255.
    const int value = int(laserPower * 255.0 / 100.0);
    return QString::number(std::max(0, std::min(255, value)));
}

// The move lines of one colour, appended to out.
void appendMoves(QStringList &out, const FlatPolylines &polylines)
{
    out.reserve(out.size() + int(polylines.points.size()) + 1);
    for (int k = 0; k < polylines.count(); ++k) {
        for (int i = polylines.begin(k); i < polylines.end(k); ++i) {
            const QPointF &p = polylines.points[size_t(i)];
            out.append(GcodeNumber::moveLine(i == polylines.begin(k) ? "G0X" : "G1X", p.x(), p.y()));
        }
    }
}

void writeMoves(QStringList &out, const FlatColorMap &map, const QList<ParamData *> &rows)
{
    // Only the colours that rows name are ever written; each is formatted
    // once, into its first pass, and later passes share those lines.
    QHash<QString, QPair<int, int>> written;
    for (const ParamData *row : rows) {
        if (!row || row->processTimes == 0)
            continue;
        out.append(QStringLiteral("G1F") + QString::number(double(row->speed), 'g', 6)
                   + QStringLiteral("\nS") + powerValue(row->laserPower) + QLatin1Char('\n'));
        // An unreadable colour would otherwise read as "#000000" and burn the
        // black geometry with another row's power.
        const QString key = row->color.isValid() ? row->color.name() : QString();
        const auto geometry = row->color.isValid() ? map.constFind(key) : map.constEnd();
        int pass = 0;
        auto range = written.constFind(key);
        if (row->processTimes > 0 && range == written.constEnd() && geometry != map.constEnd()) {
            const int from = out.size();
            appendMoves(out, geometry.value());
            range = written.insert(key, qMakePair(from, out.size()));
            out.append(QStringLiteral("\n~\n"));
            pass = 1;
        }
        const int from = range == written.constEnd() ? 0 : range.value().first;
        const int to = range == written.constEnd() ? 0 : range.value().second;
        if (row->processTimes > pass)
            out.reserve(out.size() + (row->processTimes - pass) * (to - from + 1));
        for (; pass < row->processTimes; ++pass) {
            for (int i = from; i < to; ++i)
                out.append(out.at(i));
            out.append(QStringLiteral("\n~\n"));
        }
    }
}

} // namespace

QStringList SvgParser::toGcode(double a, double b, double c, double d, double e, double f,
                               QList<ParamData *> rows)
{
    const bool anyPass = std::any_of(rows.cbegin(), rows.cend(), [](const ParamData *row) {
        return row && row->processTimes != 0;
    });
    if (!anyPass)
        return QStringList();

    SvgTransform transform;
    transform.setMatrix(a, b, c, d, e, f);

    FlatColorMap map;
    collectSubPoints(*this, &map, transform, MaxDrawingHatchRows, MaxDrawingDashPieces,
                     MaxDrawingFlatPoints, &flattenedOutlines);
    optimize(map);
    QStringList gcode;
    writeMoves(gcode, map, rows);
    return gcode;
}

void SvgParser::getSubPoints(ColorSubpointMap *map, const SvgTransform &transform)
{
    getSubPoints(map, transform, MaxDrawingHatchRows, MaxDrawingDashPieces);
}

void SvgParser::getSubPoints(ColorSubpointMap *map, const SvgTransform &transform,
                             double maxHatchRows, double maxDashPieces, qint64 maxFlatPoints)
{
    FlatColorMap flat = toFlat(*map);
    collectSubPoints(*this, &flat, transform, maxHatchRows, maxDashPieces, maxFlatPoints);
    fromFlat(flat, map);
}

void SvgParser::setColorSubpointMap(ColorSubpointMap *map, QList<QPointF> line, QString key,
                                    double tolerance)
{
    FlatPolylines lines = FlatPolylines::fromLists(map->value(key));
    const std::vector<QPointF> points(line.cbegin(), line.cend());
    addPolyline(&lines, points.data(), int(points.size()), tolerance);
    if (!lines.isEmpty())
        map->insert(key, lines.toLists());
}

void SvgParser::optimizeAll(ColorSubpointMap &map)
{
    FlatColorMap flat = toFlat(map);
    optimize(flat);
    fromFlat(flat, &map);
}

void SvgParser::connect_segments(QList<QList<QPointF>> &lines)
{
    FlatPolylines flat = FlatPolylines::fromLists(lines);
    connectSegments(flat);
    lines = flat.toLists();
}

void SvgParser::simplify_all(QList<QList<QPointF>> &lines)
{
    for (QList<QPointF> &line : lines)
        line = simplify(line, simplifyToleranceSq);
}

void SvgParser::sort_by_seektime(QList<QList<QPointF>> &lines)
{
    kt::sortBySeekTime(lines);
}

QList<QPointF> SvgParser::simplify(const QList<QPointF> &points, double tolerance)
{
    std::vector<QPointF> kept(points.cbegin(), points.cend());
    PolylineSimplifier simplifier;
    const int count = simplifier.simplify(kept.data(), int(kept.size()), tolerance, kept.data());
    // A polyline with nothing to drop stays the same shared list.
    if (count == points.size())
        return points;
    return QList<QPointF>(kept.cbegin(), kept.cbegin() + count);
}

void SvgParser::simplifyDP(double tolerance, const QList<QPointF> &points, int first, int last,
                           bool *marks)
{
    if (first < 0 || last >= points.size())
        return;
    const std::vector<QPointF> flat(points.cbegin(), points.cend());
    PolylineSimplifier().markDouglasPeucker(tolerance, flat.data(), first, last, marks);
}

void SvgParser::makeGCodeStr(QStringList &out, const ColorSubpointMap &map,
                             const QList<ParamData *> &rows)
{
    writeMoves(out, toFlat(map), rows);
}
