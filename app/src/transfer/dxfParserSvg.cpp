// The SVG document of a parsed drawing: one stroked path per entity.
#include "transfer/dxfDefinedColor.h"
#include "transfer/dxfParser.h"

#include <QDomDocument>
#include <QHash>
#include <QVector>

#include <cmath>
#include <limits>

namespace {

QString number(double value)
{
    return QString::number(value, 'g', 6);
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
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("svg"));
    document.appendChild(document.createComment(QStringLiteral("Generator: VandroDxfToSvg")));

    QList<ST_DXF_ENTITIE> entities = denormalise(drawing.entities, QList<ST_DXF_TRANSFORM>(), drawing.blocks);
    QVector<QList<QPointF>> polylines;
    polylines.reserve(entities.size());
    QVector<QString> layers;
    layers.reserve(entities.size());
    for (const ST_DXF_ENTITIE &entity : qAsConst(entities)) {
        polylines.append(entityToPolyline(entity));
        layers.append(entity.common.layer);
    }
    entities.clear();

    double minX = std::numeric_limits<double>::infinity();
    double minY = minX;
    double maxX = -minX;
    double maxY = -minX;
    for (const QList<QPointF> &polyline : qAsConst(polylines)) {
        for (const QPointF &p : polyline) {
            minX = std::min(minX, p.x());
            minY = std::min(minY, p.y());
            maxX = std::max(maxX, p.x());
            maxY = std::max(maxY, p.y());
        }
    }

    QHash<QString, QString> strokeOfLayer;
    QString data;
    for (int i = 0; i < polylines.size(); ++i) {
        const QString &layer = layers.at(i);
        auto stroke = strokeOfLayer.constFind(layer);
        if (stroke == strokeOfLayer.constEnd()) {
            QColor color = layerColor(drawing.tables.layers.value(layer).colorNumber);
            if (color.name() == QLatin1String("#ffffff"))
                color = QColor(Qt::black);
            stroke = strokeOfLayer.insert(layer, color.name());
        }

        data.clear();
        bool first = true;
        for (const QPointF &p : polylines.at(i)) {
            data += first ? QLatin1Char('M') : QLatin1Char('L');
            first = false;
            data += number(p.x());
            data += QLatin1Char(',');
            data += number(maxY - p.y());
        }

        QDomElement path = document.createElement(QStringLiteral("path"));
        path.setAttribute(QStringLiteral("fill"), QStringLiteral("none"));
        path.setAttribute(QStringLiteral("stroke"), stroke.value());
        path.setAttribute(QStringLiteral("stroke-width"), QStringLiteral("1"));
        path.setAttribute(QStringLiteral("d"), data);
        root.appendChild(path);
    }
    polylines.clear();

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
    svg = document.toByteArray(1);
}
