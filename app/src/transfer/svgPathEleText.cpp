#include "transfer/svgPathEle.h"

namespace {

QString number(double value)
{
    return QString::number(value, 'g', 6);
}

QString pointText(const QPointF &p)
{
    return number(p.x()) + QLatin1Char(',') + number(p.y());
}

QString cubicText(const QPointF &control1, const QPointF &control2, const QPointF &end)
{
    return QLatin1String("C ") + pointText(control1) + QLatin1Char(' ') + pointText(control2)
        + QLatin1Char(' ') + pointText(end);
}

QString quadraticText(const QPointF &control, const QPointF &end)
{
    return QLatin1String("Q ") + pointText(control) + QLatin1Char(' ') + pointText(end);
}

} // namespace

QString SvgPathEle::getEleStr() const
{
    // Smooth curves are written with their stored control points (S as C, T
    // as Q): a renderer's own reflection rule could derive another control
    // point than the one that is cut, after an arc for instance.
    switch (type) {
    case SVG_PATH_ELE_M:
        return point ? QLatin1String("M ") + pointText(*point) : QString();
    case SVG_PATH_ELE_L:
        return point ? QLatin1String("L ") + pointText(*point) : QString();
    case SVG_PATH_ELE_H:
        return point ? QLatin1String("H ") + number(point->x()) : QString();
    case SVG_PATH_ELE_V:
        return point ? QLatin1String("V ") + number(point->y()) : QString();
    case SVG_PATH_ELE_Q:
    case SVG_PATH_ELE_T:
        return quadratic ? quadraticText(quadratic->control, quadratic->end) : QString();
    case SVG_PATH_ELE_C:
    case SVG_PATH_ELE_S:
        return bezier ? cubicText(bezier->control1, bezier->control2, bezier->end) : QString();
    case SVG_PATH_ELE_A: {
        if (!arc)
            return QString();
        QStringList segments;
        for (const ST_SVG_PATH_BEZIER &segment : arc->segments)
            segments << cubicText(segment.control1, segment.control2, segment.end);
        return segments.join(QLatin1Char(' '));
    }
    case SVG_PATH_ELE_Z:
        return QStringLiteral("Z");
    default:
        return QString();
    }
}
