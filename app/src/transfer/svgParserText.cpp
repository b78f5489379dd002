#include "transfer/svgParser.h"

#include <QDomDocument>

QByteArray SvgParser::toByte()
{
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("svg"));
    double boxWidth = bbox.x2 - bbox.x1;
    double boxHeight = bbox.y2 - bbox.y1;
    if (boxWidth <= 0)
        boxWidth = 1;
    if (boxHeight <= 0)
        boxHeight = 1;
    root.setAttribute(QStringLiteral("viewBox"), QStringLiteral("%1 %2 %3 %4")
                                                     .arg(bbox.x1)
                                                     .arg(bbox.y1)
                                                     .arg(boxWidth)
                                                     .arg(boxHeight));
    document.appendChild(root);
    for (const SvgPath &path : qAsConst(paths))
        root.appendChild(path.getNodeElement(&document));
    return document.toByteArray(1);
}
