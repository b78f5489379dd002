#include "transfer/svgPath.h"

namespace {

// A fully transparent paint draws nothing; written as a colour it would
// paint black on the canvas.
QString paintText(const SvgColor &color)
{
    const QColor value = color.getColorObj();
    if (value.isValid() && value.alpha() == 0)
        return QStringLiteral("none");
    return color.toString();
}

} // namespace

QDomElement SvgPath::getNodeElement(QDomDocument *doc) const
{
    QDomElement element = doc->createElement(QStringLiteral("path"));
    element.setAttribute(QStringLiteral("fill"), paintText(comm.fill));
    element.setAttribute(QStringLiteral("stroke"), paintText(comm.stroke));
    element.setAttribute(QStringLiteral("stroke-width"), QString::number(comm.strokeWidth, 'g', 6));
    element.setAttribute(QStringLiteral("stroke-dasharray"), comm.dashArray);
    element.setAttribute(QStringLiteral("transform"), comm.transform.toString());
    element.setAttribute(QStringLiteral("d"), getPathStr());
    element.setAttribute(QStringLiteral("display"),
                         comm.display ? QStringLiteral("true") : QStringLiteral("false"));
    return element;
}

QString SvgPath::getPathStr() const
{
    QString text;
    // Most elements write two or three points; reserving avoids regrowing
    // the text for long paths.
    text.reserve(elements.size() * 24);
    for (int i = 0; i < elements.size(); ++i) {
        if (i > 0)
            text += QLatin1Char(' ');
        text += elements.at(i).getEleStr();
    }
    return text;
}
