/*
 * Holds the geometry of one path element and gives its box, its flattened points and its shifted
 * or scaled form. The type decides which of the four optional geometries is read. An arc is turned
 * into cubic segments as soon as it is set, so the box, the flattening and the view-box step treat
 * it as a run of cubics and never need its radii again. Flattening checks the type, appends the
 * start, halves the curve until its pieces are flat, and appends the end. Points are mapped to the
 * output only when they are appended, so flatness is judged in the path's own coordinates.
 */
#include "transfer/svgPathEle.h"

#include "transfer/unitTransfer.h"

#include <algorithm>
#include <cmath>

SvgPathEle::SvgPathEle()
{
    initMenber();
}

SvgPathEle::SvgPathEle(const SvgPathEle &other)
{
    copyMenber(other);
}

SvgPathEle &SvgPathEle::operator=(const SvgPathEle &other)
{
    // Without this test a self-assignment would reset its own geometry before copying it.
    if (this != &other) {
        deleteMenber();
        copyMenber(other);
    }
    return *this;
}

SvgPathEle::~SvgPathEle()
{
    deleteMenber();
}

void SvgPathEle::initMenber()
{
    type = SVG_PATH_ELE_NONE;
}

// The copy constructor and the assignment both rely on this list being complete, so a new field
// has to be added here, and in deleteMenber if it holds geometry.
void SvgPathEle::copyMenber(const SvgPathEle &other)
{
    type = other.type;
    point = other.point;
    quadratic = other.quadratic;
    bezier = other.bezier;
    arc = other.arc;
}

void SvgPathEle::deleteMenber()
{
    point.reset();
    quadratic.reset();
    bezier.reset();
    arc.reset();
}

// Sets only the type and the geometry that belongs to it. What an earlier setter stored stays in
// the other optionals, where readers that go by the type do not look; the other setters work the
// same way.
void SvgPathEle::setPoint(EN_SVG_PATH_ELE newType, const QPointF &p)
{
    type = newType;
    point = p;
}

void SvgPathEle::setQuadratic(EN_SVG_PATH_ELE newType, const QPointF &start,
                              const QPointF &control, const QPointF &end)
{
    type = newType;
    quadratic = ST_SVG_PATH_QUADRATIC{start, control, end};
}

void SvgPathEle::setBezier(EN_SVG_PATH_ELE newType, const QPointF &start,
                           const QPointF &control1, const QPointF &control2, const QPointF &end)
{
    type = newType;
    bezier = ST_SVG_PATH_BEZIER{start, control1, control2, end};
}

// Endpoint-to-centre conversion of the SVG implementation notes: the
// half-difference is taken into the ellipse's own axes (rotated by -phi) before
// the radii are corrected and the centre found, so that a rotated arc ends at
// its end point. The unit-circle segments are then scaled by the radii, turned
// by phi and placed; for phi = 0 this is the plain axis-parallel construction.
bool SvgPathEle::setArc(EN_SVG_PATH_ELE newType, const QPointF &start, const QPointF &end,
                        const QPointF &radii, const double &rotation, bool largeArc, bool sweep)
{
    type = newType;
    // Starting from an arc without segments means that the early returns below leave an element
    // that has no box and adds no points when flattened.
    arc = ST_SVG_PATH_ARC();

    // The rotation comes in degrees, while the trigonometric functions need radians.
    const double phi = rotation * 0.017453292519943295;
    const double cosPhi = std::cos(phi);
    const double sinPhi = std::sin(phi);
    const auto toEllipseAxes = [cosPhi, sinPhi](const QPointF &p) {
        return QPointF(cosPhi * p.x() + sinPhi * p.y(), -sinPhi * p.x() + cosPhi * p.y());
    };

    double rx = radii.x();
    double ry = radii.y();
    const QPointF halfDiff = toEllipseAxes((start - end) / 2.0);
    // Above 1 the ellipse is too small to reach both ends, and both radii grow by the same factor
    // until it just does. From (0, 0) to (4, 0) with radii 1 and no rotation, half the difference
    // is (-2, 0), lambda is 4 and the radii become 2.
    const double lambda =
        (halfDiff.x() * halfDiff.x()) / (rx * rx) + (halfDiff.y() * halfDiff.y()) / (ry * ry);
    if (lambda > 1.0) {
        const double grow = std::sqrt(lambda);
        rx *= grow;
        ry *= grow;
    }

    // The full positions, not only their difference, are turned and divided by the radii. The
    // ellipse becomes a unit circle, and the centre found below is in these same scaled
    // coordinates.
    const QPointF startAxes = toEllipseAxes(start);
    const QPointF endAxes = toEllipseAxes(end);
    const QPointF s(startAxes.x() / rx, startAxes.y() / ry);
    const QPointF e(endAxes.x() / rx, endAxes.y() / ry);
    const double dx = e.x() - s.x();
    const double dy = e.y() - s.y();
    // This is the distance from the chord's middle to the centre, divided by the chord length;
    // (-dy, dx) times it leads to the centre. For a chord from (1, 0) to (0, 1) it is sqrt(1/2 -
    // 1/4) = 0.5, which gives the centre (0, 0), or (1, 1) with the sign turned. The clamp keeps
    // rounding from producing the root of a negative number when the chord is a full diameter.
    double factor = std::sqrt(std::max(0.0, 1.0 / (dx * dx + dy * dy) - 0.25));
    if (largeArc == sweep)
        factor = -factor;
    const QPointF mid = (s + e) / 2.0;
    const double cx = mid.x() - dy * factor;
    const double cy = mid.y() + dx * factor;

    const double theta1 = std::atan2(s.y() - cy, s.x() - cx);
    double delta = std::atan2(e.y() - cy, e.x() - cx) - theta1;
    // Start and end coincide after scaling: there is no arc to draw, and a
    // NaN must not reach the integer segment count.
    if (!std::isfinite(delta))
        return true;
    // The difference of two atan2 angles may run the wrong way round, so a full turn is added or
    // taken off to match the sweep flag. From 135 to -135 degrees it is -270, which becomes +90
    // with sweep set and stays -270 without it.
    if (delta < 0 && sweep)
        delta += 6.283185307179586;
    else if (delta > 0 && !sweep)
        delta -= 6.283185307179586;

    // The divisor is slightly more than a quarter turn, so that rounding does not add a needless
    // segment: a half turn gives 3.14159 / 1.57180 = 1.9987 and thus 2 segments. As delta stays
    // below a full turn, there are at most 4.
    const int count = static_cast<int>(std::ceil(std::fabs(delta / 1.5717963267948964)));
    if (count <= 0)
        return true;

    // Takes unit-circle coordinates back to the drawing by undoing the division by the radii and
    // then the rotation. No translation follows, because callers have already added the scaled
    // centre.
    const auto place = [rx, ry, cosPhi, sinPhi](double ux, double uy) {
        const double x = ux * rx;
        const double y = uy * ry;
        return QPointF(cosPhi * x - sinPhi * y, sinPhi * x + cosPhi * y);
    };

    QPointF segmentStart = start;
    for (int i = 0; i < count; ++i) {
        const double thetaA = i * delta / count + theta1;
        const double thetaB = (i + 1) * delta / count + theta1;
        // The handle length for a cubic that follows a unit-circle arc, about 0.5523 for a quarter
        // turn. It carries the sign of delta, so the handles point along the direction of travel:
        // forward from the segment's start, backward from its end.
        const double k = 1.3333333333333333 * std::tan((thetaB - thetaA) * 0.25);
        if (!std::isfinite(k))
            return false;
        ST_SVG_PATH_BEZIER segment;
        segment.start = segmentStart;
        segment.control1 = place(std::cos(thetaA) - k * std::sin(thetaA) + cx,
                                 std::sin(thetaA) + k * std::cos(thetaA) + cy);
        segment.control2 = place(std::cos(thetaB) + k * std::sin(thetaB) + cx,
                                 std::sin(thetaB) - k * std::cos(thetaB) + cy);
        // The last segment ends exactly where the arc does, so that the next
        // element continues without a gap made of rounding.
        segment.end = i + 1 == count ? end : place(std::cos(thetaB) + cx, std::sin(thetaB) + cy);
        arc->segments.append(segment);
        segmentStart = segment.end;
    }
    return true;
}

EN_SVG_PATH_ELE SvgPathEle::getPathEle() const
{
    return type;
}

// Curves and arcs give (0, 0) here, the same as a point element whose point was not set, so the
// result has meaning only together with the type.
QPointF SvgPathEle::getPoint() const
{
    switch (type) {
    case SVG_PATH_ELE_M:
    case SVG_PATH_ELE_L:
    case SVG_PATH_ELE_H:
    case SVG_PATH_ELE_V:
    case SVG_PATH_ELE_Z:
        return point.value_or(QPointF());
    default:
        return QPointF();
    }
}

// The box is in the element's own coordinates, without a transform. A point element gives a box of
// no size. When false is returned, the box is left as the caller passed it.
bool SvgPathEle::getBBox(ST_SVG_BBOX *box) const
{
    switch (type) {
    case SVG_PATH_ELE_M:
    case SVG_PATH_ELE_L:
    case SVG_PATH_ELE_H:
    case SVG_PATH_ELE_V:
    case SVG_PATH_ELE_Z: {
        const QPointF p = point.value_or(QPointF());
        box->x1 = box->x2 = p.x();
        box->y1 = box->y2 = p.y();
        return true;
    }
    case SVG_PATH_ELE_C:
    case SVG_PATH_ELE_S:
        if (!bezier)
            return false;
        getBBoxBezierCurve(box, bezier->start, bezier->control1, bezier->control2, bezier->end);
        return true;
    case SVG_PATH_ELE_Q:
    case SVG_PATH_ELE_T: {
        if (!quadratic)
            return false;
        // Raises the quadratic to a cubic of the same shape, so that one box routine serves both.
        // With start 0, control 6 and end 0 both inner controls become about 4, and both forms
        // reach 3 at their middle.
        const QPointF c1 =
            quadratic->start + 0.6666666666666666 * (quadratic->control - quadratic->start);
        const QPointF c2 = c1 + 0.3333333333333333 * (quadratic->end - quadratic->start);
        getBBoxBezierCurve(box, quadratic->start, c1, c2, quadratic->end);
        return true;
    }
    case SVG_PATH_ELE_A: {
        if (!arc || arc->segments.isEmpty())
            return false;
        ST_SVG_BBOX united;
        for (int i = 0; i < arc->segments.size(); ++i) {
            const ST_SVG_PATH_BEZIER &segment = arc->segments.at(i);
            ST_SVG_BBOX one;
            getBBoxBezierCurve(&one, segment.start, segment.control1, segment.control2,
                               segment.end);
            // The first segment has to seed the box; joining it with a default box could pull in
            // an area that the arc does not touch.
            if (i == 0) {
                united = one;
            } else {
                united.x1 = std::min(united.x1, one.x1);
                united.y1 = std::min(united.y1, one.y1);
                united.x2 = std::max(united.x2, one.x2);
                united.y2 = std::max(united.y2, one.y2);
            }
        }
        *box = united;
        return true;
    }
    default:
        return false;
    }
}

namespace {

// Widens [low, high] by the extrema of one coordinate of a cubic.
void widenByExtrema(double g, double h, double l, double m, double *low, double *high)
{
    // These are the coefficients of the cubic's derivative, alpha t² + beta t + gamma, whose roots
    // are the turning points. For 0, 4, 4, 0 they are 0, -24 and 12, so the root is 0.5 and the
    // value there is 3: the range becomes 0 to 3, although the controls lie at 4.
    const double alpha = -3 * g + 9 * h - 9 * l + 3 * m;
    const double beta = 6 * g - 12 * h + 6 * l;
    const double gamma = 3 * h - 3 * g;

    double roots[2];
    int rootCount = 0;
    // Without a squared term the quadratic formula would divide by zero. If beta is zero too, the
    // coordinate changes at a constant rate and has no turning point.
    if (alpha == 0) {
        if (beta == 0)
            return;
        roots[rootCount++] = -gamma / beta;
    } else {
        const double discriminant = beta * beta - 4 * alpha * gamma;
        if (discriminant < 0)
            return;
        const double root = std::sqrt(discriminant);
        roots[rootCount++] = (root - beta) / (2 * alpha);
        roots[rootCount++] = (-beta - root) / (2 * alpha);
    }

    for (int i = 0; i < rootCount; ++i) {
        const double t = roots[i];
        // Only turning points strictly inside the curve count; the caller has already put both
        // ends into the range. Written this way the test also drops a NaN.
        if (!(t > 0 && t < 1))
            continue;
        const double u = 1 - t;
        const double value = u * u * u * g + 3 * u * u * t * h + 3 * u * t * t * l + t * t * t * m;
        *low = std::min(*low, value);
        *high = std::max(*high, value);
    }
}

// The order matters: the offset is in pixels and applies after the path's transform, so it must be
// taken off before the conversion to millimetres. A null placement leaves the point in the
// drawing's millimetres.
QPointF mapFlatPoint(const QPointF &p, const SvgTransform *pathMatrix,
                     const SvgTransform *placement, double dpi, const QPointF &offset)
{
    const QPointF millimetres =
        UnitTransfer::SvgPixelPointto(pathMatrix->applyTransform(p) - offset, SVG_UNIT_MM, dpi);
    return placement ? placement->applyTransform(millimetres) : millimetres;
}

// The flatteners write to a QList<QPointF> or to the polyline growing at the
// end of a point buffer; both have size() and append().
template<typename Out>
void addQuadratic(Out *out, const SvgTransform *pathMatrix, const SvgTransform *placement,
                  double dpi, double tol, const QPointF &offset, const QPointF &p0,
                  const QPointF &p1, const QPointF &p2, int depth, int maxPoints)
{
    // Depths 0 to 18 are worked and each piece adds at most one point, so one curve yields at most
    // 262144 inner points. The size counts everything already in out, so maxPoints bounds the
    // growing polyline and not just this curve.
    if (depth > 18 || out->size() >= maxPoints)
        return;
    const double dx = p2.x() - p0.x();
    const double dy = p2.y() - p0.y();
    // The cross product equals the control point's distance from the chord times the chord length.
    // Comparing squares below avoids both a root and a division by a chord of length zero.
    const double d = (p1.x() - p2.x()) * dy - (p1.y() - p2.y()) * dx;

    const QPointF p01 = (p0 + p1) / 2.0;
    const QPointF p12 = (p1 + p2) / 2.0;
    const QPointF middle = (p01 + p12) / 2.0;
    // Flat means that the squared distance is at most 5 * tol. With tol 0.05, a chord of length 10
    // and a control point 0.4 off it, 25 >= 16 holds and only the middle, 0.2 off the chord, is
    // added. Equality counts as flat, so a curve that returns to its start is done at once: its
    // middle is the turning point.
    if ((dx * dx + dy * dy) * (5 * tol) >= d * d) {
        out->append(mapFlatPoint(middle, pathMatrix, placement, dpi, offset));
        return;
    }
    addQuadratic(out, pathMatrix, placement, dpi, tol, offset, p0, p01, middle, depth + 1,
                 maxPoints);
    addQuadratic(out, pathMatrix, placement, dpi, tol, offset, middle, p12, p2, depth + 1,
                 maxPoints);
}

template<typename Out>
void addCubic(Out *out, const SvgTransform *pathMatrix, const SvgTransform *placement, double dpi,
              double tol, const QPointF &offset, const QPointF &p0, const QPointF &p1,
              const QPointF &p2, const QPointF &p3, int depth, int maxPoints)
{
    // Both halves append to the same out, first half first, so the points come in curve order and
    // the size test also stops the branches still waiting.
    if (depth > 18 || out->size() >= maxPoints)
        return;
    // A piece whose points all coincide is never flat by the strict test
    // below and would be halved down to the depth limit (half a million calls)
    // only to add no point: it adds none at once.
    const auto same = [](const QPointF &a, const QPointF &b) {
        return a.x() == b.x() && a.y() == b.y();
    };
    if (same(p0, p1) && same(p0, p2) && same(p0, p3))
        return;
    const double dx = p3.x() - p0.x();
    const double dy = p3.y() - p0.y();
    const double d1 = (p1.x() - p3.x()) * dy - (p1.y() - p3.y()) * dx;
    const double d2 = (p2.x() - p3.x()) * dy - (p2.y() - p3.y()) * dx;

    const QPointF p01 = (p0 + p1) / 2.0;
    const QPointF p12 = (p1 + p2) / 2.0;
    const QPointF p23 = (p2 + p3) / 2.0;
    const QPointF p012 = (p01 + p12) / 2.0;
    const QPointF p123 = (p12 + p23) / 2.0;
    const QPointF middle = (p012 + p123) / 2.0;
    const double deviation = std::fabs(d1) + std::fabs(d2);
    // As for the quadratic, but with the distances of both control points added up. The comparison
    // is strict so that a loop whose ends coincide, where both sides are 0, is halved instead of
    // being reduced to its middle.
    if ((dx * dx + dy * dy) * (5 * tol) > deviation * deviation) {
        out->append(mapFlatPoint(middle, pathMatrix, placement, dpi, offset));
        return;
    }
    addCubic(out, pathMatrix, placement, dpi, tol, offset, p0, p01, p012, middle, depth + 1,
             maxPoints);
    addCubic(out, pathMatrix, placement, dpi, tol, offset, middle, p123, p23, p3, depth + 1,
             maxPoints);
}

template<typename Out>
void flattenQuadratic(Out *out, const ST_SVG_PATH_QUADRATIC &curve, const SvgTransform *pathMatrix,
                      const SvgTransform *placement, double dpi, double tol,
                      const QPointF &offset, int maxPoints)
{
    // The recursion adds inner points only, so the exact ends are appended here. They are not held
    // back by maxPoints, so a full out still grows by two points for each curve.
    out->append(mapFlatPoint(curve.start, pathMatrix, placement, dpi, offset));
    addQuadratic(out, pathMatrix, placement, dpi, tol, offset, curve.start, curve.control,
                 curve.end, 0, maxPoints);
    out->append(mapFlatPoint(curve.end, pathMatrix, placement, dpi, offset));
}

template<typename Out>
void flattenCubic(Out *out, const ST_SVG_PATH_BEZIER &curve, const SvgTransform *pathMatrix,
                  const SvgTransform *placement, double dpi, double tol, const QPointF &offset,
                  int maxPoints)
{
    out->append(mapFlatPoint(curve.start, pathMatrix, placement, dpi, offset));
    addCubic(out, pathMatrix, placement, dpi, tol, offset, curve.start, curve.control1,
             curve.control2, curve.end, 0, maxPoints);
    out->append(mapFlatPoint(curve.end, pathMatrix, placement, dpi, offset));
}

template<typename Out>
void flattenArc(Out *out, const ST_SVG_PATH_ARC &arc, const SvgTransform *pathMatrix,
                const SvgTransform *placement, double dpi, double tol, const QPointF &offset,
                int maxPoints)
{
    // Each segment brings both its ends, so the joint between two segments is appended twice.
    for (const ST_SVG_PATH_BEZIER &segment : arc.segments)
        flattenCubic(out, segment, pathMatrix, placement, dpi, tol, offset, maxPoints);
}

} // namespace

void SvgPathEle::getBBoxBezierCurve(ST_SVG_BBOX *box, const QPointF &p0, const QPointF &p1,
                                    const QPointF &p2, const QPointF &p3)
{
    // The box starts from the two ends, which the curve touches for certain, and is then widened
    // for x and y separately. Taking in the control points directly would often make it too large.
    box->x1 = std::min(p0.x(), p3.x());
    box->x2 = std::max(p0.x(), p3.x());
    box->y1 = std::min(p0.y(), p3.y());
    box->y2 = std::max(p0.y(), p3.y());
    widenByExtrema(p0.x(), p1.x(), p2.x(), p3.x(), &box->x1, &box->x2);
    widenByExtrema(p0.y(), p1.y(), p2.y(), p3.y(), &box->y1, &box->y2);
}

template<typename Out>
void SvgPathEle::getQuadraticBezier(Out *out, const SvgTransform *pathMatrix,
                                    const SvgTransform *placement, double dpi, double tol,
                                    QPointF offset, int maxPoints) const
{
    // An element of another type, or one without its geometry, adds nothing and reports nothing,
    // so a caller can tell only from the size of out.
    if ((type == SVG_PATH_ELE_Q || type == SVG_PATH_ELE_T) && quadratic)
        flattenQuadratic(out, *quadratic, pathMatrix, placement, dpi, tol, offset, maxPoints);
}

template<typename Out>
void SvgPathEle::getCubicBezier(Out *out, const SvgTransform *pathMatrix,
                                const SvgTransform *placement, double dpi, double tol,
                                QPointF offset, int maxPoints) const
{
    if ((type == SVG_PATH_ELE_C || type == SVG_PATH_ELE_S) && bezier)
        flattenCubic(out, *bezier, pathMatrix, placement, dpi, tol, offset, maxPoints);
}

template<typename Out>
void SvgPathEle::getArc(Out *out, const SvgTransform *pathMatrix, const SvgTransform *placement,
                        double dpi, double tol, QPointF offset, int maxPoints) const
{
    if (type == SVG_PATH_ELE_A && arc)
        flattenArc(out, *arc, pathMatrix, placement, dpi, tol, offset, maxPoints);
}

// The template bodies are in this source file, so other source files can link only against the
// output types instantiated here. A further output type needs its own line below, besides size()
// and append().
#define VANDRO_FLATTENERS_FOR(Out)                                                                 \
    template void SvgPathEle::getQuadraticBezier(Out *, const SvgTransform *, const SvgTransform *, \
                                                 double, double, QPointF, int) const;              \
    template void SvgPathEle::getCubicBezier(Out *, const SvgTransform *, const SvgTransform *,     \
                                             double, double, QPointF, int) const;                  \
    template void SvgPathEle::getArc(Out *, const SvgTransform *, const SvgTransform *, double,     \
                                     double, QPointF, int) const;
VANDRO_FLATTENERS_FOR(QList<QPointF>)
VANDRO_FLATTENERS_FOR(PolylineTail)
#undef VANDRO_FLATTENERS_FOR

void SvgPathEle::addQuadraticBezier(QList<QPointF> *out, const SvgTransform *pathMatrix,
                                    const SvgTransform *placement, double dpi, double tol,
                                    QPointF offset, const QPointF &p0, const QPointF &p1,
                                    const QPointF &p2, int depth, int maxPoints)
{
    // Adds inner points only; the caller supplies both ends and the depth to start from, where 0
    // allows the full subdivision.
    addQuadratic(out, pathMatrix, placement, dpi, tol, offset, p0, p1, p2, depth, maxPoints);
}

void SvgPathEle::addCubicBezier(QList<QPointF> *out, const SvgTransform *pathMatrix,
                                const SvgTransform *placement, double dpi, double tol,
                                QPointF offset, const QPointF &p0, const QPointF &p1,
                                const QPointF &p2, const QPointF &p3, int depth, int maxPoints)
{
    addCubic(out, pathMatrix, placement, dpi, tol, offset, p0, p1, p2, p3, depth, maxPoints);
}

namespace {

// Scales about origin and then moves by offset, which is itself not scaled: x = 30 with origin 10,
// factor 2 and offset 5 gives 20 * 2 + 10 + 5 = 55. With both factors 1 it is a plain move.
QPointF shifted(const QPointF &p, const QPointF &origin, const QPointF &offset, double sx,
                double sy)
{
    return QPointF((p.x() - origin.x()) * sx + origin.x() + offset.x(),
                   (p.y() - origin.y()) * sy + origin.y() + offset.y());
}

// Mapping the four control points maps the whole curve, as scaling and moving keep a Bézier
// curve's shape relation to its controls. This is why an arc can be scaled differently in x and y
// without new radii.
void shiftBezier(ST_SVG_PATH_BEZIER *bezier, const QPointF &origin, const QPointF &offset,
                 double sx, double sy)
{
    bezier->start = shifted(bezier->start, origin, offset, sx, sy);
    bezier->control1 = shifted(bezier->control1, origin, offset, sx, sy);
    bezier->control2 = shifted(bezier->control2, origin, offset, sx, sy);
    bezier->end = shifted(bezier->end, origin, offset, sx, sy);
}

} // namespace

// Goes by which geometries are present, not by the type, so a geometry left over from an earlier
// setter is moved along as well. Each call works on the current coordinates, so repeated calls add
// up.
void SvgPathEle::applyViewBox(QPointF origin, QPointF offset, double sx, double sy)
{
    if (point)
        point = shifted(*point, origin, offset, sx, sy);
    if (quadratic) {
        quadratic->start = shifted(quadratic->start, origin, offset, sx, sy);
        quadratic->control = shifted(quadratic->control, origin, offset, sx, sy);
        quadratic->end = shifted(quadratic->end, origin, offset, sx, sy);
    }
    if (bezier)
        shiftBezier(&*bezier, origin, offset, sx, sy);
    if (arc)
        applyViewBoxArc(&*arc, origin, offset, sx, sy);
}

void SvgPathEle::applyViewBoxArc(ST_SVG_PATH_ARC *arcData, QPointF origin, QPointF offset,
                                 double sx, double sy)
{
    // The end of one segment and the start of the next hold the same values and go through the
    // same calculation, so the arc stays joined.
    for (ST_SVG_PATH_BEZIER &segment : arcData->segments)
        shiftBezier(&segment, origin, offset, sx, sy);
}
