#include "transfer/svgParser.h"

#include "common/sysParam.h"
#include "transfer/finitePoint.h"
#include "transfer/paramData.h"
#include "transfer/seekTimeSorter.h"

#include <QDebug>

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

QString coordinate(double value)
{
    return QString::number(value, 'f', 2);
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
        line.removeFirst();
        last.append(line);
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
            lines[k].append(lines.at(i).mid(1));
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
    QList<QPointF> radial;
    radial.reserve(points.size());
    radial.append(points.first());
    bool lastKept = false;
    for (int i = 1; i < points.size(); ++i) {
        lastKept = !(distanceSq(points.at(i), radial.last()) < tolerance);
        if (lastKept)
            radial.append(points.at(i));
    }
    if (!lastKept)
        radial.append(points.last());

    const std::unique_ptr<bool[]> marks(new bool[size_t(radial.size())]());
    bool *keep = marks.get();
    keep[0] = true;
    keep[radial.size() - 1] = true;
    simplifyDP(tolerance, radial, 0, radial.size() - 1, keep);

    QList<QPointF> result;
    for (int i = 0; i < radial.size(); ++i) {
        if (keep[i])
            result.append(radial.at(i));
    }
    return result;
}

void SvgParser::simplifyDP(double tolerance, const QList<QPointF> &points, int first, int last,
                           bool *marks)
{
    // Iterative: a long polyline that splits one point at a time must not
    // exhaust the call stack.
    std::vector<std::pair<int, int>> stretches;
    stretches.emplace_back(first, last);
    while (!stretches.empty()) {
        const auto [from, to] = stretches.back();
        stretches.pop_back();
        if (to - from < 2)
            continue;
        double farthest = 0.0;
        int index = -1;
        for (int i = from + 1; i < to; ++i) {
            const double d = segmentDistanceSq(points.at(i), points.at(from), points.at(to));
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

void SvgParser::makeGCodeStr(QStringList &out, const ColorSubpointMap &map,
                             const QList<ParamData *> &rows)
{
    QMap<QString, QStringList> moves;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        QStringList &lines = moves[it.key()];
        for (const QList<QPointF> &line : it.value()) {
            for (int i = 0; i < line.size(); ++i) {
                const QPointF &p = line.at(i);
                lines.append((i == 0 ? QStringLiteral("G0X") : QStringLiteral("G1X")) + coordinate(p.x())
                             + QLatin1Char('Y') + coordinate(p.y()) + QLatin1Char('\n'));
            }
        }
    }
    for (const ParamData *row : rows) {
        if (!row || row->processTimes == 0)
            continue;
        out.append(QStringLiteral("G1F") + QString::number(double(row->speed), 'g', 6)
                   + QStringLiteral("\nS") + powerValue(row->laserPower) + QLatin1Char('\n'));
        // An unreadable colour would otherwise read as "#000000" and burn the
        // black geometry with another row's power.
        const QStringList colorMoves
            = row->color.isValid() ? moves.value(row->color.name()) : QStringList();
        for (int pass = 0; pass < row->processTimes; ++pass) {
            out.append(colorMoves);
            out.append(QStringLiteral("\n~\n"));
        }
    }
}
