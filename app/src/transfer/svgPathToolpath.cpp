#include "transfer/svgPath.h"

#include "common/sysParam.h"
#include "transfer/finitePoint.h"

#include <QDebug>
#include <QRectF>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

QPointF mapPoint(const QPointF &p, const SvgTransform &pathMatrix, const SvgTransform *placement,
                 double dpi, const QPointF &offset)
{
    const QPointF millimetres =
        UnitTransfer::SvgPixelPointto(pathMatrix.applyTransform(p) - offset, SVG_UNIT_MM, dpi);
    return placement ? placement->applyTransform(millimetres) : millimetres;
}

// A pattern whose cycle is shorter than this cannot be burned as dashes and
// would make the walk emit pieces without end.
const double minimumDashPeriod = 1e-3;

// Bounds on the work one outline may cause. A shape of any real work area
// stays far below them (3000 mm at a 0.01 mm pitch is 300,000 rows); a crafted
// drawing many kilometres across would otherwise hang the program or exhaust
// its memory before the work-area check could refuse it.
const double maximumHatchRows = 1e6;
const double maximumDashPieces = 1e7;

double totalLength(const QList<QList<QPointF>> &lines)
{
    double length = 0.0;
    for (const QList<QPointF> &line : lines) {
        for (int i = 1; i < line.size(); ++i) {
            const QPointF delta = line.at(i) - line.at(i - 1);
            length += std::sqrt(delta.x() * delta.x() + delta.y() * delta.y());
        }
    }
    return length;
}

bool isUsableDashPattern(const QList<double> &pattern)
{
    if (pattern.size() < 2)
        return false;
    double period = 0.0;
    for (const double length : pattern) {
        // A negative length makes the whole pattern invalid, as in SVG.
        if (!std::isfinite(length) || length < 0.0)
            return false;
        period += length;
    }
    return std::isfinite(period) && period >= minimumDashPeriod;
}

void appendDashPieces(QList<QList<QPointF>> *out, const QList<QPointF> &line,
                      const QList<double> &pattern)
{
    const int n = line.size();
    if (n == 1) {
        out->append({line.first(), line.first()});
        return;
    }
    bool penDown = true;
    int index = 0;
    double length = pattern.first();
    double used = 0.0;
    QList<QPointF> piece{line.first()};
    for (int i = 1; i < n; ++i) {
        const QPointF from = line.at(i - 1);
        const QPointF to = line.at(i);
        const QPointF delta = to - from;
        const double seg = std::sqrt(delta.x() * delta.x() + delta.y() * delta.y());
        if (!(seg > 0.0) || !std::isfinite(seg)) {
            if (penDown)
                piece.append(to);
            continue;
        }
        // Distance already walked along this segment.
        double pos = 0.0;
        for (;;) {
            const double rest = seg - pos;
            if (length > used + rest) {
                if (penDown)
                    piece.append(to);
                used += rest;
                break;
            }
            const double next = pos + (length - used);
            if (next < pos || (next == pos && length > used)) {
                // No representable progress: finish the segment in the current state.
                if (penDown)
                    piece.append(to);
                used = 0.0;
                break;
            }
            const QPointF boundary = next >= seg ? to : from + delta * (next / seg);
            piece.append(boundary);
            if (penDown) {
                out->append(piece);
                piece.clear();
                penDown = false;
            } else {
                piece = {boundary};
                penDown = true;
            }
            index = (index + 1) % pattern.size();
            length = pattern.at(index);
            used = 0.0;
            pos = std::min(next, seg);
        }
    }
    if (penDown) {
        // A gap that ends exactly on the end point leaves a dash of no length:
        // burning it would put a dot into the gap.
        const bool empty = std::all_of(piece.cbegin(), piece.cend(),
                                       [&](const QPointF &p) { return p == line.last(); });
        if (!empty) {
            piece.append(line.last());
            out->append(piece);
        }
    }
}

// The edges grouped by the first row that reaches their upper end (top <=
// row), in outline order within a group; edges that no row reaches are
// dropped. The active list takes them in this order: a row enters every
// edge up to its group, and the order of edges entering one row does not
// matter, since only their crossings' x values reach the segments.
void sortByEntryRow(std::vector<QLineF> *edges, const std::vector<double> &rows, double pitch)
{
    std::vector<size_t> rowOf(edges->size());
    std::vector<size_t> starts(rows.size() + 1, 0);
    const auto entryRow = [&rows, pitch](double top) {
        if (rows.empty())
            return size_t(0);
        // The rows lie about a pitch apart: a guess, then the exact first
        // row at or below top.
        const double guess = std::ceil((top - rows.front()) / pitch);
        size_t k = !(guess > 0.0) ? 0 : guess >= double(rows.size()) ? rows.size() : size_t(guess);
        while (k > 0 && rows[k - 1] >= top)
            --k;
        while (k < rows.size() && rows[k] < top)
            ++k;
        return k;
    };
    for (size_t i = 0; i < edges->size(); ++i) {
        const QLineF &edge = (*edges)[i];
        rowOf[i] = entryRow(std::min(edge.y1(), edge.y2()));
        if (rowOf[i] < rows.size())
            ++starts[rowOf[i] + 1];
    }
    for (size_t k = 0; k < rows.size(); ++k)
        starts[k + 1] += starts[k];
    std::vector<QLineF> grouped(starts.back());
    for (size_t i = 0; i < edges->size(); ++i) {
        if (rowOf[i] < rows.size())
            grouped[starts[rowOf[i]]++] = (*edges)[i];
    }
    edges->swap(grouped);
}

// A point without a number leaves the outline undefined; its edges would
// unbalance the crossings of every shape on the same rows.
bool isFillable(const FlatPolylines &lines, int k)
{
    const QPointF *line = lines.line(k);
    const int n = lines.size(k);
    return n >= 3 && std::all_of(line, line + n, isFinitePoint);
}

// The bounding rectangle as QPolygonF gives it.
QRectF boundingRect(const QPointF *points, int n)
{
    double minX = points[0].x();
    double maxX = minX;
    double minY = points[0].y();
    double maxY = minY;
    for (int i = 1; i < n; ++i) {
        const QPointF &p = points[i];
        if (p.x() < minX)
            minX = p.x();
        else if (p.x() > maxX)
            maxX = p.x();
        if (p.y() < minY)
            minY = p.y();
        else if (p.y() > maxY)
            maxY = p.y();
    }
    return QRectF(minX, minY, maxX - minX, maxY - minY);
}

// The rectangle the hatch rows span, grown from (0, 0, 0, 0) as the rows are.
// Closing a polyline back to its start does not widen it.
QRectF fillArea(const FlatPolylines &lines)
{
    QRectF area(0.0, 0.0, 0.0, 0.0);
    for (int k = 0; k < lines.count(); ++k) {
        if (isFillable(lines, k))
            area = area | boundingRect(lines.line(k), lines.size(k));
    }
    return area;
}

// The edges that can cross a row, each polyline closed back to its start as
// SVG fills an open subpath.
void appendSlantedEdges(std::vector<QLineF> *edges, const QPointF *line, int n)
{
    const auto add = [edges](const QPointF &from, const QPointF &to) {
        if (from.y() != to.y())
            edges->emplace_back(from, to);
    };
    for (int i = 1; i < n; ++i)
        add(line[i - 1], line[i]);
    if (line[n - 1] != line[0])
        add(line[n - 1], line[0]);
}

double crossingX(const QLineF &edge, double y)
{
    return edge.x1() + (y - edge.y1()) * (edge.x2() - edge.x1()) / (edge.y2() - edge.y1());
}

// The crossing as the active edges keep it: one that is not a number (an
// overflow on a crafted outline) sorts first and falls outside every row.
double orderedCrossingX(const QLineF &edge, double y)
{
    const double x = crossingX(edge, y);
    return std::isnan(x) ? -HUGE_VAL : x;
}

// The x of the crossings of row y with the edges, sorted; edges the row has
// passed are dropped from the list.
void rowCrossings(double y, double left, double right, std::vector<QLineF> *edges,
                  std::vector<double> *crossings)
{
    crossings->clear();
    size_t kept = 0;
    for (size_t i = 0; i < edges->size(); ++i) {
        const QLineF edge = (*edges)[i];
        const double top = std::min(edge.y1(), edge.y2());
        const double bottom = std::max(edge.y1(), edge.y2());
        // Rows advance in y, so an edge ending on or above this row is done.
        if (bottom <= y)
            continue;
        (*edges)[kept++] = edge;
        // Half-open: an edge counts from its top end up to, not including, its
        // bottom end; a vertex on a row is thus counted once per side it
        // continues on, and horizontal edges never count.
        if (top > y)
            continue;
        const double x = crossingX(edge, y);
        if (x >= left && x <= right)
            crossings->push_back(x);
    }
    edges->resize(kept);
    std::sort(crossings->begin(), crossings->end());
}

// An edge between the rows it crosses first and last, with its crossing of
// the current row.
struct ActiveEdge {
    QLineF edge;
    double bottom;
    double x;
};

bool byX(const ActiveEdge &lhs, const ActiveEdge &rhs)
{
    return lhs.x < rhs.x;
}

// The edges that cross the rows, kept in x order from row to row: the order
// changes only where edges cross each other, so a row costs its crossings
// and not a sort of them. Only the x values reach the segments, so edges of
// equal x may stand in any order.
class ActiveEdgeList
{
public:
    explicit ActiveEdgeList(std::vector<QLineF> pending) : pending(std::move(pending)) {}

    // The crossings of row y in x order; rows come in increasing y.
    const std::vector<double> &row(double y, double left, double right)
    {
        size_t kept = 0;
        for (ActiveEdge &active : edges) {
            // Rows advance in y, so an edge ending on or above this row is done.
            if (active.bottom <= y)
                continue;
            active.x = orderedCrossingX(active.edge, y);
            edges[kept++] = active;
        }
        edges.resize(kept);
        restoreOrder();
        enter(y);

        crossings.clear();
        for (const ActiveEdge &active : edges) {
            if (active.x >= left && active.x <= right)
                crossings.push_back(active.x);
        }
        return crossings;
    }

private:
    // Insertion sort while the edges are nearly in order; a row where many
    // edges swap (a scribble of crossing strokes) is sorted outright.
    void restoreOrder()
    {
        const size_t budget = 4 * edges.size() + 64;
        size_t moves = 0;
        for (size_t i = 1; i < edges.size(); ++i) {
            if (!(edges[i].x < edges[i - 1].x))
                continue;
            const ActiveEdge moving = edges[i];
            size_t k = i;
            while (k > 0 && moving.x < edges[k - 1].x) {
                edges[k] = edges[k - 1];
                --k;
                if (++moves > budget) {
                    edges[k] = moving;
                    std::sort(edges.begin(), edges.end(), byX);
                    return;
                }
            }
            edges[k] = moving;
        }
    }

    // Edges whose upper end the row has reached join the list in x order.
    void enter(double y)
    {
        const size_t before = edges.size();
        while (next < pending.size()) {
            const QLineF &edge = pending[next];
            if (std::min(edge.y1(), edge.y2()) > y)
                break;
            const double bottom = std::max(edge.y1(), edge.y2());
            ++next;
            if (bottom <= y)
                continue;
            edges.push_back({edge, bottom, orderedCrossingX(edge, y)});
        }
        if (edges.size() == before)
            return;
        std::sort(edges.begin() + long(before), edges.end(), byX);
        std::inplace_merge(edges.begin(), edges.begin() + long(before), edges.end(), byX);
    }

    std::vector<QLineF> pending; // in the order of their entry rows
    size_t next = 0;
    std::vector<ActiveEdge> edges;
    std::vector<double> crossings;
};

template<typename Segment>
void hatch(const FlatPolylines &lines, double pitch, const Segment &segment)
{
    if (!(pitch > 0.0) || !std::isfinite(pitch))
        return;
    std::vector<QLineF> pending;
    for (int k = 0; k < lines.count(); ++k) {
        if (isFillable(lines, k))
            appendSlantedEdges(&pending, lines.line(k), lines.size(k));
    }
    const QRectF area = fillArea(lines);
    if (!isFinitePoint(area.topLeft()) || !isFinitePoint(area.bottomRight()))
        return;
    if (!(area.height() / pitch <= maximumHatchRows)) {
        qCritical() << "Fill skipped: the shape is too large for its pitch." << area.height() << pitch;
        return;
    }
    const double bottom = area.top() + area.height();
    std::vector<double> rows;
    for (double y = area.top() + pitch; bottom > y; y += pitch) {
        rows.push_back(y);
        if (y + pitch <= y)
            break;
    }
    sortByEntryRow(&pending, rows, pitch);

    ActiveEdgeList active(std::move(pending));
    const QLineF scanLine(area.left() - 1.0, 0.0, area.left() + area.width() + 1.0, 0.0);
    const double left = std::min(scanLine.x1(), scanLine.x2());
    const double right = std::max(scanLine.x1(), scanLine.x2());
    for (const double y : rows) {
        const std::vector<double> &crossings = active.row(y, left, right);
        if (crossings.size() >= 2 && crossings.size() % 2 == 0) {
            for (size_t k = 0; k + 1 < crossings.size(); k += 2) {
                // A vertex touching the row from above gives an empty span.
                if (crossings[k] < crossings[k + 1])
                    segment(QPointF(crossings[k], y), QPointF(crossings[k + 1], y));
            }
        }
    }
}

void hatch(FlatPolylines *out, const FlatPolylines &lines, double pitch)
{
    out->clear();
    hatch(lines, pitch, [out](const QPointF &from, const QPointF &to) {
        out->startLine();
        out->append(from);
        out->append(to);
    });
}

} // namespace

void SvgPath::getSubPoint(QList<QList<QPointF>> *out, const SvgTransform &itemTransform, double dpi,
                          double tolerance, QPointF offset) const
{
    qint64 unbounded = std::numeric_limits<qint64>::max();
    getSubPoint(out, itemTransform, dpi, tolerance, offset, &unbounded);
}

bool SvgPath::getSubPoint(QList<QList<QPointF>> *out, const SvgTransform &itemTransform, double dpi,
                          double tolerance, QPointF offset, qint64 *pointBudget) const
{
    FlatPolylines lines;
    const bool complete = getSubPoint(&lines, itemTransform, dpi, tolerance, offset, pointBudget);
    *out = lines.toLists();
    return complete;
}

bool SvgPath::getSubPoint(FlatPolylines *out, const SvgTransform &itemTransform, double dpi,
                          double tolerance, QPointF offset, qint64 *pointBudget) const
{
    return flatten(out, &itemTransform, itemTransform.getScale(), dpi, tolerance, offset,
                   pointBudget);
}

bool SvgPath::getUnplacedSubPoint(FlatPolylines *out, double scale, double dpi, double tolerance,
                                  QPointF offset, qint64 *pointBudget) const
{
    return flatten(out, nullptr, scale, dpi, tolerance, offset, pointBudget);
}

bool SvgPath::flatten(FlatPolylines *out, const SvgTransform *itemTransform, double scale,
                      double dpi, double tolerance, QPointF offset, qint64 *pointBudget) const
{
    out->clear();
    qint64 made = 0;
    bool complete = true;
    const double tol = scale != 0.0 ? tolerance / (scale * scale) : tolerance;
    const SvgTransform &pathMatrix = comm.transform;

    // The running polyline grows at the end of the buffer and becomes one of
    // out's polylines when it ends.
    PolylineTail current;
    current.points = &out->points;
    const auto endCurrent = [&]() {
        made += current.size();
        if (!current.isEmpty()) {
            out->starts.push_back(int(current.start));
            current.start = out->points.size();
        }
    };
    // After Z the current point is the closed subpath's start (SVG): a drawing
    // element that follows without a new M starts there.
    bool afterClose = false;
    QPointF closedStart;
    const auto startAfterClose = [&]() {
        if (current.isEmpty() && afterClose)
            current.append(closedStart);
    };
    for (const SvgPathEle &element : elements) {
        if (made + current.size() >= *pointBudget) {
            complete = false;
            break;
        }
        // Points the running polyline may reach within the budget.
        const int room = int(std::min<qint64>(*pointBudget - made, std::numeric_limits<int>::max()));
        switch (element.getPathEle()) {
        case SVG_PATH_ELE_M:
            endCurrent();
            current.append(mapPoint(element.getPoint(), pathMatrix, itemTransform, dpi, offset));
            afterClose = false;
            break;
        case SVG_PATH_ELE_L:
        case SVG_PATH_ELE_H:
        case SVG_PATH_ELE_V:
            startAfterClose();
            current.append(mapPoint(element.getPoint(), pathMatrix, itemTransform, dpi, offset));
            break;
        case SVG_PATH_ELE_Q:
        case SVG_PATH_ELE_T:
            startAfterClose();
            element.getQuadraticBezier(&current, &pathMatrix, itemTransform, dpi, tol, offset, room);
            break;
        case SVG_PATH_ELE_C:
        case SVG_PATH_ELE_S:
            startAfterClose();
            element.getCubicBezier(&current, &pathMatrix, itemTransform, dpi, tol, offset, room);
            break;
        case SVG_PATH_ELE_A:
            startAfterClose();
            element.getArc(&current, &pathMatrix, itemTransform, dpi, tol, offset, room);
            break;
        case SVG_PATH_ELE_Z:
            if (!current.isEmpty()) {
                closedStart = out->points[current.start];
                current.append(closedStart);
                endCurrent();
                afterClose = true;
            }
            break;
        default:
            break;
        }
    }
    endCurrent();
    *pointBudget -= made;
    return complete;
}

QList<double> SvgPath::createDashList(EN_SVG_UNIT unit, double dpi) const
{
    const QStringList pieces = comm.dashArray.split(QLatin1Char(','), Qt::SkipEmptyParts,
                                                    Qt::CaseSensitive);
    QList<double> pattern;
    if (pieces.size() < 2)
        return pattern;
    for (const QString &piece : pieces) {
        bool ok = false;
        const double value = piece.toDouble(&ok);
        if (!ok)
            return QList<double>();
        pattern.append(UnitTransfer::SvgPixelto(value, unit, dpi));
    }
    if (!isUsableDashPattern(pattern))
        return QList<double>();
    return pattern;
}

double SvgPath::fillRowCount(const QList<QList<QPointF>> &lines, double pitch)
{
    return fillRowCount(FlatPolylines::fromLists(lines), pitch);
}

double SvgPath::fillRowCount(const FlatPolylines &lines, double pitch)
{
    if (!(pitch > 0.0) || !std::isfinite(pitch))
        return 0.0;
    const QRectF area = fillArea(lines);
    if (!isFinitePoint(area.topLeft()) || !isFinitePoint(area.bottomRight()))
        return 0.0;
    const double rows = area.height() / pitch;
    return std::isnan(rows) ? std::numeric_limits<double>::infinity() : rows;
}

double SvgPath::dashPieceCount(const QList<QList<QPointF>> &lines, const QList<double> &pattern)
{
    if (!isUsableDashPattern(pattern))
        return 0.0;
    double period = 0.0;
    for (const double length : pattern)
        period += length;
    const double pieces = totalLength(lines) / period * pattern.size();
    return std::isnan(pieces) ? std::numeric_limits<double>::infinity() : pieces;
}

void SvgPath::getDashLines(QList<QList<QPointF>> *out, QList<QList<QPointF>> lines,
                           QList<double> pattern)
{
    const bool usable = isUsableDashPattern(pattern);
    if (usable) {
        if (!(dashPieceCount(lines, pattern) <= maximumDashPieces)) {
            qCritical() << "Dashed outline skipped: too long for its pattern.";
            return;
        }
    }
    for (const QList<QPointF> &line : lines) {
        if (line.isEmpty())
            continue;
        if (usable)
            appendDashPieces(out, line, pattern);
        else
            out->append(line);
    }
}

void SvgPath::getFillLines(QList<QList<QPointF>> *out, QList<QList<QPointF>> lines)
{
    FlatPolylines segments;
    hatch(&segments, FlatPolylines::fromLists(lines), SysParam::getInstance()->getFillPitch());
    *out = segments.toLists();
}

void SvgPath::getFillLines(FlatPolylines *out, const FlatPolylines &lines, double pitch)
{
    hatch(out, lines, pitch);
}

void SvgPath::getFillLines(const FlatPolylines &lines, double pitch,
                           const std::function<void(const QPointF &, const QPointF &)> &segment)
{
    hatch(lines, pitch, segment);
}

QList<QLineF> SvgPath::polygonToLines(QPolygonF polygon)
{
    QList<QLineF> edges;
    if (polygon.isEmpty())
        return edges;
    QPointF previous = polygon.first();
    for (int i = 1; i < polygon.size(); ++i) {
        edges.append(QLineF(previous, polygon.at(i)));
        previous = polygon.at(i);
    }
    return edges;
}

QList<QPointF> SvgPath::crossPoint(QLineF scanLine, QList<QLineF> *edges)
{
    const double y = scanLine.y1();
    std::vector<QLineF> kept(edges->cbegin(), edges->cend());
    std::vector<double> crossings;
    rowCrossings(y, std::min(scanLine.x1(), scanLine.x2()), std::max(scanLine.x1(), scanLine.x2()),
                 &kept, &crossings);
    *edges = QList<QLineF>(kept.cbegin(), kept.cend());
    QList<QPointF> points;
    points.reserve(int(crossings.size()));
    for (const double x : crossings)
        points.append(QPointF(x, y));
    return points;
}
