#include "transfer/svgParser.h"

#include "common/sysParam.h"
#include "transfer/finitePoint.h"
#include "transfer/gcodeNumber.h"
#include "transfer/paramData.h"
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

double segmentDistanceSq(const QPointF &p, const QPointF &a, const QPointF &b)
{
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    const double lengthSq = dx * dx + dy * dy;
    if (lengthSq == 0.0)
        return distanceSq(p, a);
    const double t = ((p.x() - a.x()) * dx + (p.y() - a.y()) * dy) / lengthSq;
    if (t <= 0.0)
        return distanceSq(p, a);
    if (t >= 1.0)
        return distanceSq(p, b);
    return distanceSq(p, QPointF(a.x() + dx * t, a.y() + dy * t));
}

// Douglas-Peucker marks on the stretch first..last of the points that
// pointAt(index) gives. Iterative: a long polyline that splits one point at a
// time must not exhaust the call stack.
template<typename PointAt>
void markDouglasPeucker(double tolerance, PointAt pointAt, int first, int last, bool *marks)
{
    std::vector<std::pair<int, int>> stretches;
    stretches.emplace_back(first, last);
    while (!stretches.empty()) {
        const auto [from, to] = stretches.back();
        stretches.pop_back();
        if (to - from < 2)
            continue;
        const QPointF &a = pointAt(from);
        const QPointF &b = pointAt(to);
        double farthest = 0.0;
        int index = -1;
        for (int i = from + 1; i < to; ++i) {
            const double d = segmentDistanceSq(pointAt(i), a, b);
            if (index < 0 || d > farthest) {
                farthest = d;
                index = i;
            }
        }
        if (farthest > tolerance) {
            marks[index] = true;
            stretches.emplace_back(index, to);
            stretches.emplace_back(from, index);
        }
    }
}

QString powerValue(short laserPower)
{
    // A row above 100 % (possible in a project file) must not send the laser
    // a value beyond its full-power 255.
    const int value = int(laserPower * 255.0 / 100.0);
    return QString::number(std::max(0, std::min(255, value)));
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

    ColorSubpointMap map;
    getSubPoints(&map, transform);
    optimizeAll(map);
    QStringList gcode;
    makeGCodeStr(gcode, map, rows);
    return gcode;
}

void SvgParser::getSubPoints(ColorSubpointMap *map, const SvgTransform &transform)
{
    getSubPoints(map, transform, MaxDrawingHatchRows, MaxDrawingDashPieces);
}

void SvgParser::getSubPoints(ColorSubpointMap *map, const SvgTransform &transform,
                             double maxHatchRows, double maxDashPieces, qint64 maxFlatPoints)
{
    const double pixel = UnitTransfer::SvgPixelto(0.1, SVG_UNIT_MM, resolution);
    const double tolerance = pixel * pixel;
    const QPointF offset(bbox.x1, bbox.y1);
    const double pitch = SysParam::getInstance()->getFillPitch();
    // Work left for the whole drawing: use copies repeat an outline's hatch
    // and dashes as often as they like.
    double hatchRows = maxHatchRows;
    double dashPieces = maxDashPieces;
    qint64 flatPoints = maxFlatPoints;
    bool hatchReported = false;
    bool dashReported = false;
    bool flatReported = false;
    QList<QList<QPointF>> lines;
    for (const SvgPath &path : qAsConst(paths)) {
        if (!path.getSubPoint(&lines, transform, resolution, tolerance, offset, &flatPoints)
            && !flatReported) {
            flatReported = true;
            qCritical().noquote() << "Outlines cut short: the drawing has more than" << maxFlatPoints
                                  << "points.";
        }
        if (path.hasEffectiveStrokeColor()) {
            const QList<double> pattern = path.createDashList(SVG_UNIT_MM, resolution);
            const QString key = path.getStrokeColor().getColorObj().name();
            if (pattern.size() < 2) {
                for (const QList<QPointF> &line : qAsConst(lines))
                    setColorSubpointMap(map, line, key, tolerance);
            } else {
                const double pieces = SvgPath::dashPieceCount(lines, pattern);
                if (pieces <= dashPieces) {
                    dashPieces -= pieces;
                    QList<QList<QPointF>> dashes;
                    SvgPath::getDashLines(&dashes, lines, pattern);
                    for (const QList<QPointF> &line : qAsConst(dashes))
                        setColorSubpointMap(map, line, key, tolerance);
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
            QList<QList<QPointF>> hatch;
            SvgPath::getFillLines(&hatch, lines);
            const QString key = path.getFillColor().getColorObj().name();
            for (const QList<QPointF> &line : qAsConst(hatch))
                setColorSubpointMap(map, line, key, tolerance);
        }
    }
}

void SvgParser::setColorSubpointMap(ColorSubpointMap *map, QList<QPointF> line, QString key,
                                    double tolerance)
{
    // A point without a number (a drawing stored without resolution, a
    // transform beyond double range) would reach the machine as "nan" or
    // "inf": the polyline is cut there and only its finite stretches burn.
    if (!std::all_of(line.cbegin(), line.cend(), isFinitePoint)) {
        int from = 0;
        for (int i = 0; i <= line.size(); ++i) {
            if (i < line.size() && isFinitePoint(line.at(i)))
                continue;
            if (i > from)
                setColorSubpointMap(map, line.mid(from, i - from), key, tolerance);
            from = i + 1;
        }
        return;
    }
    if (line.isEmpty())
        return;
    auto it = map->find(key);
    if (it == map->end()) {
        map->insert(key, QList<QList<QPointF>>{line});
        return;
    }
    QList<QList<QPointF>> &lines = it.value();
    QList<QPointF> &last = lines.last();
    if (tolerance > distanceSq(last.last(), line.first())) {
        // Appended point by point: dropping the first point from a copy
        // would copy the whole polyline once more.
        last.reserve(last.size() + line.size() - 1);
        for (int i = 1; i < line.size(); ++i)
            last.append(line.at(i));
    } else {
        lines.append(line);
    }
}

void SvgParser::optimizeAll(ColorSubpointMap &map)
{
    for (auto it = map.begin(); it != map.end(); ++it) {
        connect_segments(it.value());
        simplify_all(it.value());
        sort_by_seektime(it.value());
    }
}

void SvgParser::connect_segments(QList<QList<QPointF>> &lines)
{
    const int n = lines.size();
    if (n < 2)
        return;
    int k = 0;
    for (int i = 1; i < n; ++i) {
        if (distanceSq(lines.at(k).last(), lines.at(i).first()) < joinDistanceSq) {
            QList<QPointF> &joined = lines[k];
            const QList<QPointF> &next = lines.at(i);
            joined.reserve(joined.size() + next.size() - 1);
            for (int j = 1; j < next.size(); ++j)
                joined.append(next.at(j));
        } else {
            ++k;
            if (k != i)
                lines[k] = lines.at(i);
        }
    }
    lines.erase(lines.begin() + k + 1, lines.end());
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
    if (points.size() <= 1)
        return points;
    // The radial pass keeps indices, not copies of the points.
    std::vector<int> radial;
    radial.reserve(size_t(points.size()));
    radial.push_back(0);
    bool lastKept = false;
    for (int i = 1; i < points.size(); ++i) {
        lastKept = !(distanceSq(points.at(i), points.at(radial.back())) < tolerance);
        if (lastKept)
            radial.push_back(i);
    }
    if (!lastKept)
        radial.push_back(points.size() - 1);

    const int count = int(radial.size());
    const std::unique_ptr<bool[]> marks(new bool[size_t(count)]());
    bool *keep = marks.get();
    keep[0] = true;
    keep[count - 1] = true;
    markDouglasPeucker(
        tolerance, [&](int i) -> const QPointF & { return points.at(radial[size_t(i)]); }, 0,
        count - 1, keep);

    int kept = 0;
    for (int i = 0; i < count; ++i)
        kept += keep[i] ? 1 : 0;
    // A polyline with nothing to drop stays the same shared list.
    if (kept == points.size())
        return points;
    QList<QPointF> result;
    result.reserve(kept);
    for (int i = 0; i < count; ++i) {
        if (keep[i])
            result.append(points.at(radial[size_t(i)]));
    }
    return result;
}

void SvgParser::simplifyDP(double tolerance, const QList<QPointF> &points, int first, int last,
                           bool *marks)
{
    markDouglasPeucker(tolerance, [&points](int i) -> const QPointF & { return points.at(i); }, first,
                       last, marks);
}

void SvgParser::makeGCodeStr(QStringList &out, const ColorSubpointMap &map,
                             const QList<ParamData *> &rows)
{
    // Only the colours that rows name are ever written; each is formatted once
    // however many rows and passes repeat it.
    QHash<QString, QStringList> moves;
    const auto movesOf = [&](const QString &key) -> const QStringList & {
        auto found = moves.find(key);
        if (found != moves.end())
            return found.value();
        QStringList &lines = moves[key];
        const auto geometry = map.constFind(key);
        if (geometry != map.constEnd()) {
            int count = 0;
            for (const QList<QPointF> &line : geometry.value())
                count += line.size();
            lines.reserve(count);
            for (const QList<QPointF> &line : geometry.value()) {
                for (int i = 0; i < line.size(); ++i) {
                    const QPointF &p = line.at(i);
                    lines.append(GcodeNumber::moveLine(i == 0 ? "G0X" : "G1X", p.x(), p.y()));
                }
            }
        }
        return lines;
    };
    for (const ParamData *row : rows) {
        if (!row || row->processTimes == 0)
            continue;
        out.append(QStringLiteral("G1F") + QString::number(double(row->speed), 'g', 6)
                   + QStringLiteral("\nS") + powerValue(row->laserPower) + QLatin1Char('\n'));
        // An unreadable colour would otherwise read as "#000000" and burn the
        // black geometry with another row's power.
        static const QStringList none;
        const QStringList &colorMoves = row->color.isValid() ? movesOf(row->color.name()) : none;
        if (row->processTimes > 0)
            out.reserve(out.size() + row->processTimes * (colorMoves.size() + 1));
        for (int pass = 0; pass < row->processTimes; ++pass) {
            out.append(colorMoves);
            out.append(QStringLiteral("\n~\n"));
        }
    }
}
