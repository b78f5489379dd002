#include "transfer/svgPath.h"

SvgPath::SvgPath()
{
    initMenber();
}

SvgPath::SvgPath(const SvgPath &other)
{
    copyMenber(other);
}

SvgPath &SvgPath::operator=(const SvgPath &other)
{
    if (this != &other) {
        deleteMenber();
        copyMenber(other);
    }
    return *this;
}

SvgPath::~SvgPath()
{
    deleteMenber();
}

void SvgPath::initMenber()
{
    comm.fill.setColor(QStringLiteral("none"));
    comm.stroke.setColor(QStringLiteral("none"));
    comm.strokeWidth = 1.0;
    comm.dashArray.clear();
    comm.transform.initMenber();
    comm.display = true;
    comm.classStyles.clear();
    children.clear();
    elements.clear();
    node = QDomElement();
}

void SvgPath::copyMenber(const SvgPath &other)
{
    comm = other.comm;
    children = other.children;
    elements = other.elements;
    node = other.node;
}

void SvgPath::deleteMenber()
{
    children.clear();
    elements.clear();
    node = QDomElement();
}

bool SvgPath::setNode(const QDomElement &, ST_SVG_ELE_COM attributes, EN_SVG_UNIT, qreal)
{
    comm = attributes;
    return false;
}

bool SvgPath::getPoints(const QString &, QList<QPointF> *points, EN_SVG_UNIT, qreal)
{
    points->clear();
    return false;
}

SvgColor SvgPath::getStrokeColor() const
{
    return comm.stroke;
}

SvgColor SvgPath::getFillColor() const
{
    return comm.fill;
}

ST_SVG_ELE_COM SvgPath::getComm() const
{
    return comm;
}

QDomElement SvgPath::content() const
{
    return node;
}

bool SvgPath::isEmpty() const
{
    return elements.isEmpty();
}

void SvgPath::addChildrenPath(SvgPath path)
{
    children.append(path);
}

bool SvgPath::getBBox(ST_SVG_BBOX *) const
{
    return false;
}
