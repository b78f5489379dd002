#include "transfer/svgPath.h"

#include "transfer/svgTextWriter.h"

#include <QVector>

#include <algorithm>
#include <cmath>

// Qt's SVG renderer stops reading path data once the painter path it builds
// holds more than 32767 elements ("Invalid path data; path truncated."), and
// a traced drawing easily has one path of ten thousand curves or more. Such
// a path is written as pieces the renderer takes whole: its outline as
// several paths, its fill as one polygon, since filling pieces one by one
// would fill the holes that one subpath cuts into another.
namespace {

// Below the renderer's limit, with room for the move that opens each piece.
const int rendererElementBudget = 32000;

// Flattening of the fill: deviation from the curves in drawing pixels, and
// bounds that keep a crafted curve from making the text huge.
const double fillTolerance = 0.02;
const int maxPiecesPerCurve = 1000;
const qint64 maxFillPoints = 4000000;

// Elements Qt's painter path gets for the text of one element, at most: a
// curve is three, a close adds the closing line and the move that Qt opens
// the next subpath with.
int rendererElements(const SvgPathEle &element)
{
    switch (element.getPathEle()) {
    case SVG_PATH_ELE_M:
    case SVG_PATH_ELE_L:
    case SVG_PATH_ELE_H:
    case SVG_PATH_ELE_V:
        return 1;
    case SVG_PATH_ELE_Q:
    case SVG_PATH_ELE_T:
    case SVG_PATH_ELE_C:
    case SVG_PATH_ELE_S:
        return 3;
    case SVG_PATH_ELE_A:
        return element.getArcData() ? 3 * element.getArcData()->segments.size() : 0;
    case SVG_PATH_ELE_Z:
        return 2;
    default:
        return 0;
    }
}

// The current point after the element's text, as a renderer follows it.
QPointF endPoint(const SvgPathEle &element, const QPointF &current)
{
    switch (element.getPathEle()) {
    case SVG_PATH_ELE_M:
    case SVG_PATH_ELE_L:
    case SVG_PATH_ELE_H:
    case SVG_PATH_ELE_V:
    case SVG_PATH_ELE_Z:
        return element.getPointData() ? *element.getPointData() : current;
    case SVG_PATH_ELE_Q:
    case SVG_PATH_ELE_T:
        return element.getQuadraticData() ? element.getQuadraticData()->end : current;
    case SVG_PATH_ELE_C:
    case SVG_PATH_ELE_S:
        return element.getBezierData() ? element.getBezierData()->end : current;
    case SVG_PATH_ELE_A:
        if (element.getArcData() && !element.getArcData()->segments.isEmpty())
            return element.getArcData()->segments.constLast().end;
        return current;
    default:
        return current;
    }
}

double length(const QPointF &p)
{
    return std::hypot(p.x(), p.y());
}

// Straight pieces that keep a curve within tolerance: a curve of second
// derivative at most D is off its chords by D / (8 n^2) at most.
int pieces(double secondDerivative, double tolerance)
{
    const double n = std::ceil(std::sqrt(secondDerivative / (8.0 * tolerance)));
    if (!std::isfinite(n) || n < 1.0)
        return 1;
    return static_cast<int>(std::min<double>(n, maxPiecesPerCurve));
}

int cubicPieces(const QPointF &p0, const QPointF &p1, const QPointF &p2, const QPointF &p3,
                double tolerance)
{
    return pieces(6.0 * std::max(length(p0 - 2 * p1 + p2), length(p1 - 2 * p2 + p3)), tolerance);
}

int quadraticPieces(const QPointF &p0, const QPointF &p1, const QPointF &p2, double tolerance)
{
    return pieces(2.0 * length(p0 - 2 * p1 + p2), tolerance);
}

void addCubic(QVector<QPointF> *out, const QPointF &p0, const QPointF &p1, const QPointF &p2,
              const QPointF &p3, int n)
{
    for (int i = 1; i <= n; ++i) {
        const double t = double(i) / n;
        const double s = 1.0 - t;
        out->append(s * s * s * p0 + 3 * s * s * t * p1 + 3 * s * t * t * p2 + t * t * t * p3);
    }
}

void addQuadratic(QVector<QPointF> *out, const QPointF &p0, const QPointF &p1, const QPointF &p2,
                  int n)
{
    for (int i = 1; i <= n; ++i) {
        const double t = double(i) / n;
        const double s = 1.0 - t;
        out->append(s * s * p0 + 2 * s * t * p1 + t * t * p2);
    }
}

// The closed outlines the path fills, each curve flattened; elements before
// the first move start where the renderer starts, at (0, 0).
class ContourBuilder
{
public:
    explicit ContourBuilder(double tolerance)
        : tolerance(tolerance)
    {
    }

    // Counts the points first, so that the tolerance can be eased for a
    // path that would otherwise make more than maxFillPoints.
    void add(const SvgPathEle &element, bool counting)
    {
        countingOnly = counting;
        switch (element.getPathEle()) {
        case SVG_PATH_ELE_M:
            if (element.getPointData()) {
                finish();
                current = *element.getPointData();
                subpathStart = current;
            }
            return;
        case SVG_PATH_ELE_L:
        case SVG_PATH_ELE_H:
        case SVG_PATH_ELE_V:
            if (element.getPointData())
                lineTo(*element.getPointData());
            return;
        case SVG_PATH_ELE_Q:
        case SVG_PATH_ELE_T:
            if (const auto &q = element.getQuadraticData()) {
                const int n = quadraticPieces(current, q->control, q->end, tolerance);
                open();
                total += n;
                if (!countingOnly)
                    addQuadratic(&contour, current, q->control, q->end, n);
                current = q->end;
            }
            return;
        case SVG_PATH_ELE_C:
        case SVG_PATH_ELE_S:
            if (const auto &c = element.getBezierData())
                cubicTo(c->control1, c->control2, c->end);
            return;
        case SVG_PATH_ELE_A:
            if (const auto &a = element.getArcData()) {
                for (const ST_SVG_PATH_BEZIER &segment : a->segments)
                    cubicTo(segment.control1, segment.control2, segment.end);
            }
            return;
        case SVG_PATH_ELE_Z:
            finish();
            current = subpathStart;
            return;
        default:
            return;
        }
    }

    void finish()
    {
        if (contour.size() >= 2)
            contours.append(contour);
        contour.clear();
        started = false;
    }

    double tolerance;
    qint64 total = 0;
    QVector<QVector<QPointF>> contours;

private:
    void open()
    {
        if (started)
            return;
        started = true;
        total += 1;
        if (!countingOnly)
            contour.append(current);
    }

    void lineTo(const QPointF &p)
    {
        open();
        total += 1;
        if (!countingOnly)
            contour.append(p);
        current = p;
    }

    void cubicTo(const QPointF &c1, const QPointF &c2, const QPointF &end)
    {
        const int n = cubicPieces(current, c1, c2, end, tolerance);
        open();
        total += n;
        if (!countingOnly)
            addCubic(&contour, current, c1, c2, end, n);
        current = end;
    }

    bool countingOnly = false;
    bool started = false;
    QPointF current;
    QPointF subpathStart;
    QVector<QPointF> contour;
};

} // namespace

bool SvgPath::fitsOneRendererPath() const
{
    int used = 0;
    for (const SvgPathEle &element : elements) {
        used += rendererElements(element);
        if (used > rendererElementBudget)
            return false;
    }
    return true;
}

void SvgPath::appendLongNodeText(QByteArray *out) const
{
    const QString fill = paintText(comm.fill);
    const QString stroke = paintText(comm.stroke);
    const QString none = QStringLiteral("none");
    if (fill != none)
        appendFillPolygon(out, fill);
    // A path that paints nothing still gets its element.
    if (stroke != none || fill == none)
        appendStrokePieces(out, stroke);
}

void SvgPath::appendFillPolygon(QByteArray *out, const QString &fill) const
{
    // The tolerance holds in the drawing's pixels, after the path's transform.
    const double scale = comm.transform.getScale();
    double tolerance = std::isfinite(scale) && scale > 0.0 ? fillTolerance / scale : fillTolerance;
    ContourBuilder counter(tolerance);
    for (const SvgPathEle &element : elements)
        counter.add(element, true);
    if (counter.total > maxFillPoints) {
        // Fewer pieces per curve: the pieces grow with the square root of 1/tolerance.
        const double ratio = double(counter.total) / double(maxFillPoints);
        tolerance *= ratio * ratio;
    }
    ContourBuilder builder(tolerance);
    for (const SvgPathEle &element : elements)
        builder.add(element, false);
    builder.finish();

    out->append("<polygon");
    appendPaintAttributes(out, fill, QStringLiteral("none"));
    out->append(" points=\"");
    // One polygon for all outlines, so that the renderer's fill rule sees
    // them together: from the start of each outline the polygon steps to the
    // start of the next, and at the end it walks back over the same steps;
    // run once each way, those steps add nothing to any point's winding, and
    // they stay short where outlines follow their neighbours.
    bool first = true;
    const auto appendPoint = [&](const QPointF &p) {
        if (!first)
            out->append(' ');
        first = false;
        SvgTextWriter::appendPoint(out, p);
    };
    for (const QVector<QPointF> &contour : qAsConst(builder.contours)) {
        for (const QPointF &p : contour)
            appendPoint(p);
        appendPoint(contour.constFirst());
    }
    for (int i = builder.contours.size() - 2; i >= 0; --i)
        appendPoint(builder.contours.at(i).constFirst());
    appendDisplayAttribute(out);
    out->append("/>");
}

void SvgPath::appendStrokePieces(QByteArray *out, const QString &stroke) const
{
    const QString none = QStringLiteral("none");
    int used = 0;
    bool atStart = true;
    // Whether the current subpath's move is in the piece being written: a
    // close in a later piece draws its closing line instead, since it would
    // close to that piece's own opening move.
    bool moveInPiece = false;
    QPointF current;
    const auto begin = [&]() {
        out->append("<path");
        appendPaintAttributes(out, none, stroke);
        out->append(" d=\"");
        used = 0;
        atStart = true;
        moveInPiece = false;
    };
    const auto end = [&]() {
        appendDisplayAttribute(out);
        out->append("/>");
    };
    begin();
    for (const SvgPathEle &element : elements) {
        const int cost = rendererElements(element);
        if (used > 0 && used + cost > rendererElementBudget) {
            end();
            begin();
            out->append("M ");
            SvgTextWriter::appendPoint(out, current);
            atStart = false;
            used = 1;
        }
        if (!atStart)
            out->append(' ');
        atStart = false;
        const EN_SVG_PATH_ELE type = element.getPathEle();
        if (type == SVG_PATH_ELE_Z && !moveInPiece && element.getPointData()) {
            out->append("L ");
            SvgTextWriter::appendPoint(out, *element.getPointData());
        } else {
            element.appendEleText(out);
        }
        if (type == SVG_PATH_ELE_M && element.getPointData())
            moveInPiece = true;
        used += cost;
        current = endPoint(element, current);
    }
    end();
}
