// INSERT expansion and the polyline of every entity kind.
#include "transfer/dxfParser.h"
#include "transfer/finitePoint.h"

#include <QDebug>
#include <QHash>
#include <QVector2D>
#include <QVector>

#include <algorithm>
#include <cmath>

namespace {

constexpr double TwoPi = 2.0 * M_PI;
// The step is in radians and goes straight to cos and sin; a full circle takes 72 steps, which
// interpolateElliptic turns into 73 points with the end repeated on the start.
constexpr double EllipseStep = 0.08726646259971647; // 5 degrees
// splinePoints divides its counter by a literal 100.0, so this count and that divisor have to
// change together for the samples to run from 0 to 1.
constexpr int SplineSamples = 100;                  // intervals: 101 points

// Turns counterclockwise about the origin, angle in radians: (1, 0) by a quarter turn gives (0,
// 1).
QPointF rotated(double x, double y, double radians)
{
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    return QPointF(x * c - y * s, x * s + y * c);
}

// Block references are walked with the chain of blocks being expanded, so a
// block that inserts itself (directly or through others) cannot recurse, and
// with a budget of visited entities, so nested fan-outs stay bounded.
struct Expansion {
    // Held by reference, so the caller's block list has to outlive the expansion and stay
    // unchanged, since blockIndex and chain store positions in it.
    const ST_DXF_BLOCKS &blocks;
    QHash<QString, int> blockIndex;
    // Indices of the blocks open right now, outermost first. It holds the current ancestry only,
    // so two references to one block side by side are both expanded.
    QVector<int> chain;
    int limit = 0;
    // Counts down from limit, which is kept untouched for the message.
    int budget = 0;
    bool exhausted = false;
    bool depthReported = false;
    bool cycleReported = false;
    QList<ST_DXF_ENTITIE> result;

    explicit Expansion(const ST_DXF_BLOCKS &allBlocks, int maxEntities)
        : blocks(allBlocks), limit(maxEntities), budget(maxEntities)
    {
        // Walking backwards lets the first of several blocks with the same name win, because each
        // insert overwrites the entry left by a later block.
        for (int i = allBlocks.size() - 1; i >= 0; --i)
            blockIndex.insert(allBlocks.at(i).name, i);
    }

    // Charges one visited entity. References are charged as well although they add nothing to the
    // result, so blocks that only insert other blocks still run out. With a limit of 3, three
    // calls succeed and the fourth reports and fails; exhausted then keeps each later call failing
    // without another message.
    bool spend()
    {
        if (exhausted)
            return false;
        if (budget <= 0) {
            exhausted = true;
            qCritical().noquote() << "DXF drawing expands to more than" << limit
                                  << "entities; the rest of it is not drawn.";
            return false;
        }
        --budget;
        return true;
    }

    // Appends drawable entities and hands references to insert, which calls back here for the
    // block's contents. A null layer means top level, where entities keep their own; inside a
    // block the given layer replaces it. Transforms are ordered from the outermost insert to the
    // innermost.
    void expand(const QList<ST_DXF_ENTITIE> &entities, const QList<ST_DXF_TRANSFORM> &transforms,
                const QString *layer)
    {
        for (const ST_DXF_ENTITIE &entity : entities) {
            // Once the budget is gone the enclosing loops fail their own spend call too, so the
            // whole recursion unwinds while insert still pops its chain entries.
            if (!spend())
                return;
            if (entity.type != DXF_ENTITIE_INSERT) {
                result.append(entity);
                ST_DXF_ENTITIE &copy = result.last();
                copy.transforms = transforms;
                if (layer)
                    copy.common.layer = *layer;
                continue;
            }
            // A layer passed down takes precedence over the reference's own, so the layer of the
            // outermost INSERT reaches everything below it, however deep.
            insert(entity, transforms, layer ? *layer : entity.common.layer);
        }
    }

    void insert(const ST_DXF_ENTITIE &entity, const QList<ST_DXF_TRANSFORM> &transforms, const QString &layer)
    {
        // A reference to an unknown block is dropped silently; blocksHandler stores no block
        // without entities, so references to empty blocks end here too.
        const auto found = blockIndex.constFind(entity.blockName);
        if (found == blockIndex.constEnd())
            return;
        const int index = found.value();
        if (chain.contains(index)) {
            if (!cycleReported) {
                cycleReported = true;
                qDebug() << "DXF block inserts itself, reference skipped:" << entity.blockName;
            }
            return;
        }
        // The size includes transforms the caller passed to denormalise, so those use up part of
        // the permitted depth.
        if (transforms.size() >= DxfParser::MaxInsertDepth) {
            if (!depthReported) {
                depthReported = true;
                qCritical().noquote() << "DXF blocks nested deeper than" << DxfParser::MaxInsertDepth
                                      << "levels; the deeper ones are not drawn.";
            }
            return;
        }
        const ST_DXF_BLOCK &block = blocks.at(index);

        ST_DXF_TRANSFORM level;
        level.scaleX = entity.scaleX;
        level.scaleY = entity.scaleY;
        level.rotation = entity.rotation;
        // Scaling and rotation also move the block's base point, so its image is subtracted from
        // the insertion point to make the base land there. With base (1, 0), scale 2, rotation 90
        // and insertion (10, 5), the image is (0, 2) and the translation (10, 3); applied to the
        // base this gives (10, 5) again.
        const QPointF base = rotated(entity.scaleX * block.baseX, entity.scaleY * block.baseY,
                                     entity.rotation / 180.0 * M_PI);
        level.translateX = entity.insertX - base.x();
        level.translateY = entity.insertY - base.y();

        // A copy, so sibling entities in the calling loop keep their shorter list. The new level
        // goes last because entityToPolyline applies the list from the end.
        QList<ST_DXF_TRANSFORM> nested = transforms;
        nested.append(level);
        // The push and pop must enclose the recursive call exactly: without the pop, a later
        // sibling reference to this block would be taken for a cycle.
        chain.append(index);
        expand(block.entities, nested, &layer);
        chain.removeLast();
    }
};

} // namespace

QList<ST_DXF_ENTITIE> DxfParser::denormalise(const QList<ST_DXF_ENTITIE> &entities,
                                             const QList<ST_DXF_TRANSFORM> &transforms,
                                             const ST_DXF_BLOCKS &blocks) const
{
    return denormalise(entities, transforms, blocks, MaxExpandedEntities);
}

QList<ST_DXF_ENTITIE> DxfParser::denormalise(const QList<ST_DXF_ENTITIE> &entities,
                                             const QList<ST_DXF_TRANSFORM> &transforms,
                                             const ST_DXF_BLOCKS &blocks, int maxEntities) const
{
    // A fresh Expansion per call gives each one its own budget and its own one-time messages. When
    // the limit is hit, the entities gathered so far are still returned.
    Expansion expansion(blocks, maxEntities);
    expansion.expand(entities, transforms, nullptr);
    return expansion.result;
}

namespace {

// Joins the segments without doubling shared vertices: each segment adds its start and the inner
// points of its arc, and the end comes from the next segment. Three straight vertices give three
// points when open and four when closed, the first being repeated. Fewer than two vertices give an
// empty list.
QList<QPointF> polylinePoints(const DxfParser &parser, const ST_DXF_ENTITIE &entity)
{
    QList<QPointF> points;
    const QList<ST_DXF_ENTITIE_VERTEX> &vertices = entity.vertices;
    const int n = vertices.size();
    if (n < 2)
        return points;
    const auto point = [](const ST_DXF_ENTITIE_VERTEX &vertex) {
        ST_DXF_POINT p;
        p.x = vertex.x;
        p.y = vertex.y;
        return p;
    };
    const auto appendSegment = [&](const ST_DXF_ENTITIE_VERTEX &from, const ST_DXF_ENTITIE_VERTEX &to) {
        points.append(QPointF(from.x, from.y));
        if (from.bulge != 0.0)
            points += parser.createArcForLWPolyine(point(from), point(to), from.bulge);
    };
    for (int i = 0; i + 1 < n; ++i)
        appendSegment(vertices.at(i), vertices.at(i + 1));
    if (entity.closed == 1) {
        // The last vertex's bulge belongs to the closing segment: slots and
        // rounded rectangles end with an arc back to the first vertex.
        appendSegment(vertices.at(n - 1), vertices.at(0));
        points.append(points.first());
    } else {
        // An open polyline has no segment after its last vertex, so that vertex's bulge has no
        // effect.
        points.append(QPointF(vertices.at(n - 1).x, vertices.at(n - 1).y));
    }
    return points;
}

// Reports, once, why a spline cannot be evaluated; true when it can.
bool splineEvaluable(const ST_DXF_ENTITIE &entity)
{
    // Widened before the addition, since a degree equal to the largest int would overflow.
    const qint64 order = static_cast<qint64>(entity.degree) + 1;
    const int n = entity.controlPoints.size();
    if (order < 2) {
        qCritical("order must be at least 2 (linear)");
        return false;
    }
    if (n < order) {
        qCritical("order must be less than point count");
        return false;
    }
    if (entity.degree > DxfParser::MaxSplineDegree) {
        qDebug() << "DXF spline of degree" << entity.degree << "not drawn";
        return false;
    }
    const int k = static_cast<int>(order);
    // This has to precede the domain test below: a length of n + k guarantees that indices k - 1
    // and n exist.
    if (!entity.knots.isEmpty() && entity.knots.size() != n + k) {
        qCritical("bad knot vector length");
        return false;
    }
    // An infinite end of the domain maps the samples onto no parameter at all.
    if (!entity.knots.isEmpty()
        && !(std::isfinite(entity.knots.at(k - 1)) && std::isfinite(entity.knots.at(n))
             && entity.knots.at(k - 1) <= entity.knots.at(n))) {
        qCritical("out of bounds");
        return false;
    }
    return true;
}

// Checks the spline once up front; bspline repeats much of the checking, and without this a bad
// spline would log its error for each of the 101 samples.
QList<QPointF> splinePoints(const DxfParser &parser, const ST_DXF_ENTITIE &entity)
{
    QList<QPointF> points;
    if (!splineEvaluable(entity))
        return points;
    points.reserve(SplineSamples + 1);
    for (int i = 0; i <= SplineSamples; ++i) {
        const ST_DXF_POINT p = parser.bspline(i / 100.0, entity.degree + 1, entity.controlPoints, entity.knots);
        points.append(QPointF(p.x, p.y));
    }
    return points;
}

} // namespace

// Builds the points in the entity's own coordinates, then carries them through the inserts it came
// from. Entity kinds without a case give an empty list.
QList<QPointF> DxfParser::entityToPolyline(const ST_DXF_ENTITIE &entity) const
{
    QList<QPointF> points;
    switch (entity.type) {
    case DXF_ENTITIE_LINE:
        points << QPointF(entity.x[0], entity.y[0]) << QPointF(entity.x[1], entity.y[1]);
        break;
    case DXF_ENTITIE_LWPOLYLINE:
    case DXF_ENTITIE_POLYLINE:
        points = polylinePoints(*this, entity);
        break;
    case DXF_ENTITIE_CIRCLE:
        points = interpolateElliptic(entity.centerX, entity.centerY, entity.radius, entity.radius, 0.0, TwoPi, 0.0);
        break;
    case DXF_ENTITIE_ARC:
        // These angles must already be in radians, unlike the transform rotations further down,
        // which are in degrees.
        points = interpolateElliptic(entity.centerX, entity.centerY, entity.radius, entity.radius,
                                     entity.startAngle, entity.endAngle, 0.0);
        break;
    case DXF_ENTITIE_ELLIPSE: {
        // The major axis is a vector from the centre, giving both length and tilt. For (3, 4) with
        // ratio 0.5, a is 5, b is 2.5 and the rotation about 53.13 degrees.
        const double a = std::sqrt(entity.majorAxisX * entity.majorAxisX + entity.majorAxisY * entity.majorAxisY);
        const double b = entity.axisRatio * a;
        const double rotation = std::atan2(entity.majorAxisY, entity.majorAxisX);
        points = interpolateElliptic(entity.ellipseCenterX, entity.ellipseCenterY, a, b,
                                     entity.startParam, entity.endParam, rotation);
        break;
    }
    case DXF_ENTITIE_SPLINE:
        points = splinePoints(*this, entity);
        break;
    default:
        break;
    }

    // The innermost insert comes last in the list and must act first, as its result is in the
    // coordinates of the block around it.
    for (int level = entity.transforms.size() - 1; level >= 0; --level) {
        const ST_DXF_TRANSFORM &t = entity.transforms.at(level);
        const double radians = t.rotation / 180.0 * M_PI;
        const double c = std::cos(radians);
        const double s = std::sin(radians);
        for (QPointF &p : points) {
            // Scale, rotate, translate, in the order assumed when insert computed the translation;
            // another order would move the base point off the insertion point.
            const double x = p.x() * t.scaleX;
            const double y = p.y() * t.scaleY;
            p = QPointF(x * c - y * s + t.translateX, x * s + y * c + t.translateY);
        }
    }

    // A point that overflowed or divided by zero would make the whole
    // drawing's bounds unusable.
    points.erase(std::remove_if(points.begin(), points.end(), [](const QPointF &p) { return !isFinitePoint(p); }),
                 points.end());
    return points;
}

// Samples counterclockwise from start to end in radians. Equal angles give a single point, not a
// full turn; a circle has to be asked for as 0 to TwoPi.
QList<QPointF> DxfParser::interpolateElliptic(qreal cx, qreal cy, qreal a, qreal b,
                                              qreal start, qreal end, qreal rotation) const
{
    QList<QPointF> points;
    if (!std::isfinite(start) || !std::isfinite(end))
        return points;
    // An arc across the zero direction: 350 to 10 degrees becomes 350 to 370, a sweep of 20.
    if (end < start)
        end += TwoPi;
    // Angles too large for a turn to change them: their difference may be
    // negative or not even finite, so they are taken modulo a turn.
    if (!(end - start >= 0.0) || !std::isfinite(end - start)) {
        start = std::fmod(start, TwoPi);
        end = std::fmod(end, TwoPi);
        if (end < start)
            end += TwoPi;
    }
    // The sampling must stay bounded: an arc turns at most once, and a huge
    // start angle would stop the parameter from advancing.
    const double span = std::min(end - start, TwoPi);
    if (std::fabs(start) > 1e6)
        start = std::fmod(start, TwoPi);
    // Rebuilt from the span so that reducing start keeps the sweep.
    end = start + span;

    points.reserve(int((end - start) / EllipseStep) + 2);
    // The margin stops accumulated rounding from adding a sample almost on top of the exact end
    // point appended below. A quarter circle gives 0, 5 and so on to 85 degrees, then 90: 19
    // points.
    for (double t = start; t < end - 1e-6; t += EllipseStep)
        points.append(QPointF(a * std::cos(t), b * std::sin(t)));
    points.append(QPointF(a * std::cos(end), b * std::sin(end)));

    const double c = std::cos(rotation);
    const double s = std::sin(rotation);
    for (QPointF &p : points)
        p = QPointF(p.x() * c - p.y() * s + cx, p.x() * s + p.y() * c + cy);
    return points;
}

// Returns only the points strictly between the two ends, which polylinePoints adds itself. The
// bulge is the tangent of a quarter of the arc's angle, so 1 is a half circle, and its sign gives
// the direction: positive runs counterclockwise.
QList<QPointF> DxfParser::createArcForLWPolyine(ST_DXF_POINT from, ST_DXF_POINT to, qreal bulge) const
{
    QList<QPointF> points;
    if (bulge == 0.0 || !std::isfinite(bulge))
        return points;

    QVector2D p;
    QVector2D q;
    double theta = 0.0;
    // The ends are swapped by sign so that the counterclockwise sweep below can always go from q
    // to p.
    if (bulge < 0.0) {
        p = QVector2D(float(from.x), float(from.y));
        q = QVector2D(float(to.x), float(to.y));
        theta = 4.0 * std::atan(-bulge);
    } else {
        p = QVector2D(float(to.x), float(to.y));
        q = QVector2D(float(from.x), float(from.y));
        theta = 4.0 * std::atan(bulge);
    }
    const QVector2D v = q - p;
    // Coinciding ends have no chord direction to build a centre from. Coordinates are floats here,
    // so ends that differ by less than a float can hold count as coinciding.
    if (v.isNull())
        return points;

    const QVector2D m = p + v / 2.0f;
    const float h = v.length() / 2.0f;
    // Distance from the chord's midpoint to the centre: a chord of 2 with a quarter-circle arc has
    // h = 1 and tan(45 degrees) = 1, so d = 1 and the radius is the root of 2.
    const float d = float(std::fabs(h / std::tan(theta / 2.0)));
    const QVector2D n = v.normalized();
    const QVector2D w(-n.y(), n.x());
    // Past a half circle the centre moves to the other side of the chord.
    const QVector2D k = theta < M_PI ? m - d * w : m + d * w;

    const double angleQ = std::atan2(double(q.y() - k.y()), double(q.x() - k.x())) * 180.0 / M_PI;
    double angleP = std::atan2(double(p.y() - k.y()), double(p.x() - k.x())) * 180.0 / M_PI;
    if (angleP < angleQ)
        angleP += 360.0;
    const float r = (q - k).length();
    // Converting a non-finite angle to int below would be undefined.
    if (!std::isfinite(angleQ) || !std::isfinite(angleP) || !std::isfinite(r))
        return points;

    // Samples lie on multiples of 5 degrees, excluding the ends: angles 182 to 358 give 185 to
    // 355. Floor and ceil matter for negative angles: -2 must start at 0, where truncation would
    // start at 5.
    const int first = int(std::floor(angleQ / 5.0)) * 5 + 5;
    const int last = int(std::ceil(angleP / 5.0)) * 5 - 5;
    for (int degrees = first; degrees <= last; degrees += 5) {
        const double radians = degrees * M_PI / 180.0;
        const QVector2D point = k + r * QVector2D(float(std::cos(radians)), float(std::sin(radians)));
        points.append(QPointF(point.x(), point.y()));
    }
    // With a negative bulge the sweep ran from to back to from, so it is turned round to follow
    // the polyline.
    if (bulge < 0.0)
        std::reverse(points.begin(), points.end());
    return points;
}

// Evaluates the curve by de Boor's algorithm, with t from 0 to 1 spanning the valid knot range.
// The knots are taken by value because a missing vector is filled in locally. Each failure logs
// and returns a default-constructed point, which a caller cannot tell from a real one.
ST_DXF_POINT DxfParser::bspline(qreal t, int order, QList<QPointF> points, QList<double> knots) const
{
    ST_DXF_POINT result;
    const int k = order;
    const int n = points.size();
    if (k < 2) {
        qCritical("order must be at least 2 (linear)");
        return result;
    }
    if (n < k) {
        qCritical("order must be less than point count");
        return result;
    }
    if (knots.isEmpty()) {
        // Uniform knots. Four points of order 4 get 0 to 7, so the domain is 3 to 4 and t = 0.5
        // maps to 3.5.
        for (int i = 0; i < n + k; ++i)
            knots.append(i);
    } else if (knots.size() != n + k) {
        qCritical("bad knot vector length");
        return result;
    }

    const double low = knots.at(k - 1);
    const double high = knots.at(n);
    double u = (1.0 - t) * low + t * high;
    // Rounding of the mapping must not push the ends out of the domain.
    if (t >= 0.0 && t <= 1.0 && low <= high)
        u = std::min(std::max(u, low), high);
    // Written as a negation so that a NaN parameter is refused too.
    if (!(u >= low && u <= high)) {
        qCritical("out of bounds");
        return result;
    }

    // Finds the knot interval holding u. Both ends count, so a value on a shared knot takes the
    // earlier interval and the end of the domain needs no special case.
    int s = k - 1;
    while (s < n && !(knots.at(s) <= u && u <= knots.at(s + 1)))
        ++s;

    struct Row {
        double x;
        double y;
        double w;
    };
    // The search can stop at s = n, hence room for one row beyond the control points.
    QVector<Row> v(std::max(n, s + 1), Row{0.0, 0.0, 0.0});
    for (int i = 0; i < n; ++i)
        v[i] = Row{points.at(i).x(), points.at(i).y(), 1.0};

    for (int l = 1; l <= k; ++l) {
        // Runs downwards because row i needs row i - 1 from the previous level, which an upward
        // loop would already have overwritten. For order 2 with knots 0 to 3 and t = 0.25, u is
        // 1.25, s is 1 and alpha is 0.25, giving three quarters of the first point and one quarter
        // of the second.
        for (int i = s; i > s - k + l; --i) {
            const double alpha = (u - knots.at(i)) / (knots.at(i + k - l) - knots.at(i));
            v[i].x = (1.0 - alpha) * v[i - 1].x + alpha * v[i].x;
            v[i].y = (1.0 - alpha) * v[i - 1].y + alpha * v[i].y;
            v[i].w = (1.0 - alpha) * v[i - 1].w + alpha * v[i].w;
        }
    }
    result.x = v[s].x / v[s].w;
    result.y = v[s].y / v[s].w;
    return result;
}
