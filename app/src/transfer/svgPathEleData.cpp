/*
 * Converts path elements to and from the JSON of the project data. writeDown stores the kind first
 * and then the geometry under a key chosen by that kind; readData takes the kind back and uses it
 * to pick the matching reader. Curve points carry a number from 1 up, so a reader places them by
 * number and not by array position. The numbering in the writers and the target order in the
 * readers must therefore change together.
 */
#include "transfer/svgPathEle.h"

namespace {

const QString typeKey = QStringLiteral("PathElement_Type");
const QString pointKey = QStringLiteral("PathElement_Point");
// Shared by quadratic and cubic curves. Nothing in the array tells them apart, so readData relies
// on the stored kind to expect three or four points.
const QString curveKey = QStringLiteral("PathElement_Quadratic");
const QString arcKey = QStringLiteral("PathElement_Arc");

QJsonObject pointObject(const QPointF &p)
{
    QJsonObject obj;
    obj.insert(QStringLiteral("Point_X"), p.x());
    obj.insert(QStringLiteral("Point_Y"), p.y());
    return obj;
}

QJsonObject numberedPoint(const QPointF &p, int number)
{
    QJsonObject obj = pointObject(p);
    obj.insert(QStringLiteral("Point_No"), number);
    return obj;
}

// A coordinate that is missing or not a number becomes 0, so damaged data gives a point at the
// origin and no error.
QPointF readPoint(const QJsonObject &obj)
{
    return QPointF(obj.value(QStringLiteral("Point_X")).toDouble(0),
                   obj.value(QStringLiteral("Point_Y")).toDouble(0));
}

// Places every entry by its Point_No; entries with another number are
// ignored and positions that no entry names stay (0, 0).
void readNumbered(const QJsonArray &array, QPointF *const *targets, int count)
{
    for (const QJsonValue &value : array) {
        const QJsonObject obj = value.toObject();
        // A missing number reads as 0, which lies outside 1..count and drops the entry. Number 3
        // fills targets[2]; if a number occurs twice, the later entry wins.
        const int number = obj.value(QStringLiteral("Point_No")).toInt(0);
        if (number >= 1 && number <= count)
            *targets[number - 1] = readPoint(obj);
    }
}

} // namespace

void SvgPathEle::writeDown(QJsonObject &obj) const
{
    // Written for unknown kinds too. They get no geometry, but readData keeps the same value, so
    // the number survives a load and save.
    obj.insert(typeKey, static_cast<int>(type));
    switch (type) {
    case SVG_PATH_ELE_NONE:
    case SVG_PATH_ELE_M:
    case SVG_PATH_ELE_L:
    case SVG_PATH_ELE_H:
    case SVG_PATH_ELE_V:
    case SVG_PATH_ELE_Z:
        writeDownPoint(obj);
        break;
    case SVG_PATH_ELE_Q:
    case SVG_PATH_ELE_T: {
        QJsonArray array;
        writeDownQuad(array);
        obj.insert(curveKey, array);
        break;
    }
    case SVG_PATH_ELE_C:
    case SVG_PATH_ELE_S: {
        QJsonArray array;
        // A curve that was never set is written as four points at (0, 0), which keeps the array at
        // its full length.
        writeDownBezier(array, bezier.value_or(ST_SVG_PATH_BEZIER()));
        obj.insert(curveKey, array);
        break;
    }
    case SVG_PATH_ELE_A: {
        QJsonArray array;
        writeDownArc(array);
        obj.insert(arcKey, array);
        break;
    }
    default:
        break;
    }
}

void SvgPathEle::writeDownPoint(QJsonObject &obj) const
{
    obj.insert(pointKey, pointObject(point.value_or(QPointF())));
}

void SvgPathEle::writeDownQuad(QJsonArray &array) const
{
    const ST_SVG_PATH_QUADRATIC curve = quadratic.value_or(ST_SVG_PATH_QUADRATIC());
    array.append(numberedPoint(curve.start, 1));
    array.append(numberedPoint(curve.control, 2));
    array.append(numberedPoint(curve.end, 3));
}

void SvgPathEle::writeDownBezier(QJsonArray &array, const ST_SVG_PATH_BEZIER &curve) const
{
    array.append(numberedPoint(curve.start, 1));
    array.append(numberedPoint(curve.control1, 2));
    array.append(numberedPoint(curve.control2, 3));
    array.append(numberedPoint(curve.end, 4));
}

void SvgPathEle::writeDownArc(QJsonArray &array) const
{
    // An absent arc leaves the array empty; readDataArc turns that into an arc that is present but
    // has no segments.
    if (!arc)
        return;
    for (const ST_SVG_PATH_BEZIER &segment : arc->segments) {
        QJsonArray points;
        writeDownBezier(points, segment);
        array.append(points);
    }
}

void SvgPathEle::readData(const QJsonObject &obj)
{
    // Has to come first: the branches below each assign a single geometry member and do not touch
    // those of another kind.
    deleteMenber();
    type = static_cast<EN_SVG_PATH_ELE>(obj.value(typeKey).toInt(0));
    // An unknown kind is kept as read, without geometry.
    if (type < SVG_PATH_ELE_NONE || type > SVG_PATH_ELE_Z)
        return;
    switch (type) {
    case SVG_PATH_ELE_Q:
    case SVG_PATH_ELE_T:
        readDataQuad(obj.value(curveKey).toArray());
        break;
    case SVG_PATH_ELE_C:
    case SVG_PATH_ELE_S: {
        ST_SVG_PATH_BEZIER curve;
        readDataBezier(obj.value(curveKey).toArray(), &curve);
        bezier = curve;
        break;
    }
    case SVG_PATH_ELE_A:
        readDataArc(obj.value(arcKey).toArray());
        break;
    default:
        readDataPoint(obj.value(pointKey).toObject());
        break;
    }
}

void SvgPathEle::readDataPoint(const QJsonObject &obj)
{
    point = readPoint(obj);
}

void SvgPathEle::readDataQuad(const QJsonArray &array)
{
    ST_SVG_PATH_QUADRATIC curve;
    // The order mirrors writeDownQuad: 1 is the start, 2 the control point, 3 the end.
    QPointF *const targets[3] = {&curve.start, &curve.control, &curve.end};
    readNumbered(array, targets, 3);
    quadratic = curve;
}

void SvgPathEle::readDataBezier(const QJsonArray &array, ST_SVG_PATH_BEZIER *curve)
{
    *curve = ST_SVG_PATH_BEZIER();
    QPointF *const targets[4] = {&curve->start, &curve->control1, &curve->control2, &curve->end};
    readNumbered(array, targets, 4);
}

void SvgPathEle::readDataArc(const QJsonArray &array)
{
    ST_SVG_PATH_ARC arcData;
    for (const QJsonValue &value : array) {
        // One inner array per cubic segment. Each segment stores its own start, so the segments
        // are not checked for joining up.
        ST_SVG_PATH_BEZIER segment;
        readDataBezier(value.toArray(), &segment);
        arcData.segments.append(segment);
    }
    arc = arcData;
}
