#include "transfer/svgPathEle.h"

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

bool SvgPathEle::setArc(EN_SVG_PATH_ELE newType, const QPointF &, const QPointF &,
                        const QPointF &, const double &, bool, bool)
{
    type = newType;
    arc = ST_SVG_PATH_ARC();
    return true;
}

EN_SVG_PATH_ELE SvgPathEle::getPathEle() const
{
    return type;
}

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

bool SvgPathEle::getBBox(ST_SVG_BBOX *) const
{
    return false;
}

void SvgPathEle::getBBoxBezierCurve(ST_SVG_BBOX *, const QPointF &, const QPointF &,
                                    const QPointF &, const QPointF &)
{
}

void SvgPathEle::getQuadraticBezier(QList<QPointF> *, const SvgTransform *, const SvgTransform *,
                                    double, double, QPointF) const
{
}

void SvgPathEle::getCubicBezier(QList<QPointF> *, const SvgTransform *, const SvgTransform *,
                                double, double, QPointF) const
{
}

void SvgPathEle::getArc(QList<QPointF> *, const SvgTransform *, const SvgTransform *, double,
                        double, QPointF) const
{
}

void SvgPathEle::addQuadraticBezier(QList<QPointF> *, const SvgTransform *, const SvgTransform *,
                                    double, double, QPointF, const QPointF &, const QPointF &,
                                    const QPointF &, int)
{
}

void SvgPathEle::addCubicBezier(QList<QPointF> *, const SvgTransform *, const SvgTransform *,
                                double, double, QPointF, const QPointF &, const QPointF &,
                                const QPointF &, const QPointF &, int)
{
}

void SvgPathEle::applyViewBox(QPointF, QPointF, double, double)
{
}

void SvgPathEle::applyViewBoxArc(ST_SVG_PATH_ARC *, QPointF, QPointF, double, double)
{
}
