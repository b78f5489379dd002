/*
 * Writes a path as SVG, either as a DOM element or as text appended straight to a byte buffer.
 * Both routes take colours from paintText and path data from appendPathText. The text route first
 * checks the element count and hands a path over the renderer's budget to the long-path writer,
 * which reuses the attribute helpers here.
 */
#include "transfer/svgPath.h"

#include "transfer/svgTextWriter.h"

namespace {

QString numberText(double value)
{
    QByteArray text;
    SvgTextWriter::appendNumber(&text, value);
    return QString::fromLatin1(text);
}

} // namespace

// Puts the whole path into one element whatever its length; only appendNodeText splits long paths.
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
    if (!fitsOneRendererPath()) {
        appendLongNodeText(out);
        return;
    }
    out->append("<path");
    appendPaintAttributes(out, paintText(comm.fill), paintText(comm.stroke));
    out->append(" d=\"");
    // Path data holds only letters, digits, signs, points, commas and blanks:
    // nothing to escape.
    appendPathText(out);
    appendDisplayAttribute(out);
    out->append("/>");
}

// Leaves no attribute open, so the caller can start d or points next. Each piece of a split path
// calls this again and so carries the same width, dashes and transform.
void SvgPath::appendPaintAttributes(QByteArray *out, const QString &fill, const QString &stroke) const
{
    SvgTextWriter::appendAttribute(out, "fill", fill);
    SvgTextWriter::appendAttribute(out, "stroke", stroke);
    out->append(" stroke-width=\"");
    SvgTextWriter::appendNumber(out, comm.strokeWidth);
    out->append('"');
    SvgTextWriter::appendAttribute(out, "stroke-dasharray", comm.dashArray);
    const SvgTransform &t = comm.transform;
    out->append(" transform=\"matrix(");
    // SVG reads the six as x' = a*x + c*y + e and y' = b*x + d*y + f, so their order matters.
    const double coefficients[6] = {t.a, t.b, t.c, t.d, t.e, t.f};
    for (int i = 0; i < 6; ++i) {
        if (i > 0)
            out->append(',');
        SvgTextWriter::appendNumber(out, coefficients[i]);
    }
    out->append(")\"");
}

void SvgPath::appendDisplayAttribute(QByteArray *out) const
{
    // Closes the attribute before it.
    out->append(comm.display ? "\" display=\"true\"" : "\" display=\"false\"");
}

QString SvgPath::paintText(const SvgColor &color)
{
    const QColor value = color.getColorObj();
    // A valid colour with alpha 0 counts as no paint. appendLongNodeText compares with this exact
    // word to leave out the fill polygon or the stroke pieces.
    if (value.isValid() && value.alpha() == 0)
        return QStringLiteral("none");
    return color.toString();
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
        // The blank goes between elements only, so the text neither starts nor ends with one.
        if (i > 0)
            out->append(' ');
        elements.at(i).appendEleText(out);
    }
}
