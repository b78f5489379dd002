#include "transfer/svgPath.h"

#include "transfer/svgTextWriter.h"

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

QString numberText(double value)
{
    QByteArray text;
    SvgTextWriter::appendNumber(&text, value);
    return QString::fromLatin1(text);
}

} // namespace

QDomElement SvgPath::getNodeElement(QDomDocument *doc) const
{
    QDomElement element = doc->createElement(QStringLiteral("path"));
    element.setAttribute(QStringLiteral("fill"), paintText(comm.fill));
    element.setAttribute(QStringLiteral("stroke"), paintText(comm.stroke));
    element.setAttribute(QStringLiteral("stroke-width"), numberText(comm.strokeWidth));
    element.setAttribute(QStringLiteral("stroke-dasharray"), comm.dashArray);
    element.setAttribute(QStringLiteral("transform"), comm.transform.toString());
    element.setAttribute(QStringLiteral("d"), getPathStr());
    element.setAttribute(QStringLiteral("display"),
                         comm.display ? QStringLiteral("true") : QStringLiteral("false"));
    return element;
}

void SvgPath::appendNodeText(QByteArray *out) const
{
    out->append("<path");
    SvgTextWriter::appendAttribute(out, "fill", paintText(comm.fill));
    SvgTextWriter::appendAttribute(out, "stroke", paintText(comm.stroke));
    out->append(" stroke-width=\"");
    SvgTextWriter::appendNumber(out, comm.strokeWidth);
    out->append('"');
    SvgTextWriter::appendAttribute(out, "stroke-dasharray", comm.dashArray);
    const SvgTransform &t = comm.transform;
    out->append(" transform=\"matrix(");
    const double coefficients[6] = {t.a, t.b, t.c, t.d, t.e, t.f};
    for (int i = 0; i < 6; ++i) {
        if (i > 0)
            out->append(',');
        SvgTextWriter::appendNumber(out, coefficients[i]);
    }
    out->append(")\" d=\"");
    // Path data holds only letters, digits, signs, points, commas and blanks:
    // nothing to escape.
    appendPathText(out);
    out->append(comm.display ? "\" display=\"true\"/>" : "\" display=\"false\"/>");
}

QString SvgPath::getPathStr() const
{
    QByteArray text;
    appendPathText(&text);
    return QString::fromLatin1(text);
}

void SvgPath::appendPathText(QByteArray *out) const
{
    for (int i = 0; i < elements.size(); ++i) {
        if (i > 0)
            out->append(' ');
        elements.at(i).appendEleText(out);
    }
}
