// The SVG document of a parsed drawing: one stroked path per entity.
#include "transfer/dxfDefinedColor.h"
#include "transfer/dxfParser.h"
#include "transfer/svgTextWriter.h"

#include <QDebug>
#include <QDomDocument>
#include <QHash>
#include <QVector>

#include <algorithm>
#include <limits>

namespace {

QString number(double value)
{
    return QString::number(value, 'g', 6);
}

// Limit of the document text: a QByteArray holds at most 2 GiB.
constexpr int MaxPathText = 1 << 30;

// One path element as the DOM writes it at indentation 1 (a child of the
// root element).
void appendPathElement(QByteArray &out, const QByteArray &stroke, const QVector<QPointF> &points, double maxY)
{
    out += " <path fill=\"none\" stroke=\"";
    out += stroke;
    out += "\" stroke-width=\"1\" d=\"";
    bool first = true;
    for (const QPointF &p : points) {
        out += first ? 'M' : 'L';
        first = false;
        SvgTextWriter::appendNumber(&out, p.x());
        out += ',';
        SvgTextWriter::appendNumber(&out, maxY - p.y());
    }
    out += "\"/>\n";
}

} // namespace

QColor DxfParser::layerColor(int colorNumber)
{
    // A negative number marks a layer that is off; it keeps its colour.
    int index = colorNumber;
    if (index < 0 && index > -DXF_DEFINED_COLOR::Count)
        index = -index;
    if (index < 0 || index >= DXF_DEFINED_COLOR::Count)
        index = 0;
    return DXF_DEFINED_COLOR::IndexOf[index];
}

void DxfParser::toSVG(const ST_DXF_SECTIONS &drawing, QByteArray &svg) const
{
    toSVG(drawing, svg, MaxDrawingPoints, MaxSplineWork);
}

void DxfParser::toSVG(const ST_DXF_SECTIONS &drawing, QByteArray &svg, qint64 maxPoints,
                      qint64 maxSplineWork) const
{
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("svg"));
    document.appendChild(document.createComment(QStringLiteral("Generator: VandroDxfToSvg")));

    QList<ST_DXF_ENTITIE> entities = denormalise(drawing.entities, QList<ST_DXF_TRANSFORM>(), drawing.blocks);
    // Held as contiguous points: a list keeps every point in a block of its
    // own, several times the memory for a drawing of millions of points.
    QVector<QVector<QPointF>> polylines;
    polylines.reserve(entities.size());
    QVector<QString> layers;
    layers.reserve(entities.size());
    qint64 pointCount = 0;
    qint64 splineWork = 0;
    bool cutShort = false;
    for (const ST_DXF_ENTITIE &entity : qAsConst(entities)) {
        layers.append(entity.common.layer);
        if (cutShort) {
            polylines.append(QVector<QPointF>());
            continue;
        }
        if (entity.type == DXF_ENTITIE_SPLINE) {
            const qint64 order = qBound<qint64>(0, qint64(entity.degree) + 1, MaxSplineDegree + 1);
            // 101 samples, each walking the control points and knots
            splineWork += 101 * (entity.controlPoints.size() + entity.knots.size() + order * order);
            if (splineWork > maxSplineWork) {
                cutShort = true;
                qCritical().noquote() << "DXF drawing has splines of more than" << maxSplineWork
                                      << "steps of work; the rest of it is not drawn.";
                polylines.append(QVector<QPointF>());
                continue;
            }
        }
        const QList<QPointF> points = entityToPolyline(entity);
        // Vertices whose points overflowed were walked all the same.
        const qint64 cost = std::max<qint64>(points.size(), entity.vertices.size());
        if (pointCount + cost > maxPoints) {
            cutShort = true;
            qCritical().noquote() << "DXF drawing has more than" << maxPoints
                                  << "points; the rest of it is not drawn.";
            polylines.append(QVector<QPointF>());
            continue;
        }
        pointCount += cost;
        polylines.append(QVector<QPointF>(points.begin(), points.end()));
    }
    entities.clear();

    double minX = std::numeric_limits<double>::infinity();
    double minY = minX;
    double maxX = -minX;
    double maxY = -minX;
    for (const QVector<QPointF> &polyline : qAsConst(polylines)) {
        for (const QPointF &p : polyline) {
            minX = std::min(minX, p.x());
            minY = std::min(minY, p.y());
            maxX = std::max(maxX, p.x());
            maxY = std::max(maxY, p.y());
        }
    }

    // The path elements are written straight into the text, in the form the
    // DOM gives them, and spliced in where a placeholder element stands:
    // building and escaping tens of megabytes of path data inside the DOM
    // takes longer than everything else of the conversion together.
    QHash<QString, QByteArray> strokeOfLayer;
    QByteArray pathText;
    bool tooLarge = false;
    for (int i = 0; i < polylines.size(); ++i) {
        const QString &layer = layers.at(i);
        auto stroke = strokeOfLayer.constFind(layer);
        if (stroke == strokeOfLayer.constEnd()) {
            QColor color = layerColor(drawing.tables.layers.value(layer).colorNumber);
            if (color.name() == QLatin1String("#ffffff"))
                color = QColor(Qt::black);
            stroke = strokeOfLayer.insert(layer, color.name().toLatin1());
        }
        const QVector<QPointF> &points = polylines.at(i);
        if (!tooLarge && pathText.size() + qint64(points.size()) * 40 > MaxPathText) {
            tooLarge = true;
            qCritical().noquote() << "DXF drawing too large for its SVG text; the rest of its paths are empty.";
        }
        appendPathElement(pathText, stroke.value(), tooLarge ? QVector<QPointF>() : points, maxY);
        polylines[i] = QVector<QPointF>();
    }
    polylines.clear();
    if (!pathText.isEmpty())
        root.appendChild(document.createElement(QStringLiteral("path")));

    const QString viewBox = QStringLiteral("%1 %2 %3 %4")
                                .arg(number(minX - 1))
                                .arg(-1)
                                .arg(number(maxX - minX + 2))
                                .arg(number(maxY - minY + 2));
    root.setAttribute(QStringLiteral("xmlns"), QStringLiteral("http://www.w3.org/2000/svg"));
    root.setAttribute(QStringLiteral("xmlns:xlink"), QStringLiteral("http://www.w3.org/1999/xlink"));
    root.setAttribute(QStringLiteral("version"), QStringLiteral("1.1"));
    root.setAttribute(QStringLiteral("preserveAspectRatio"), QStringLiteral("xMinYMin meet"));
    root.setAttribute(QStringLiteral("viewBox"), viewBox);
    root.setAttribute(QStringLiteral("width"), QStringLiteral("100%"));
    root.setAttribute(QStringLiteral("height"), QStringLiteral("100%"));
    document.appendChild(root);

    const QByteArray skeleton = document.toByteArray(1);
    const QByteArray placeholder(" <path/>\n");
    const int at = pathText.isEmpty() ? -1 : skeleton.indexOf(placeholder);
    if (at < 0) {
        svg = skeleton;
        return;
    }
    svg.clear();
    svg.reserve(skeleton.size() - placeholder.size() + pathText.size());
    svg.append(skeleton.constData(), at);
    svg.append(pathText);
    svg.append(skeleton.constData() + at + placeholder.size(), skeleton.size() - at - placeholder.size());
}
