/*
 * Writes an element as absolute SVG path data, with getEleStr wrapping the byte-buffer version for
 * callers that want a QString. Start points are not written, because in path data a command begins
 * where the previous one ended; the text is therefore only right when the elements are written in
 * their order. An element whose geometry is absent adds no text, except Z, which needs none.
 */
#include "transfer/svgPathEle.h"

#include "transfer/svgTextWriter.h"

namespace {

void appendCubic(QByteArray *out, const QPointF &control1, const QPointF &control2,
                 const QPointF &end)
{
    out->append("C ");
    SvgTextWriter::appendPoint(out, control1);
    out->append(' ');
    SvgTextWriter::appendPoint(out, control2);
    out->append(' ');
    SvgTextWriter::appendPoint(out, end);
}

} // namespace

QString SvgPathEle::getEleStr() const
{
    QByteArray text;
    appendEleText(&text);
    return QString::fromLatin1(text);
}

void SvgPathEle::appendEleText(QByteArray *out) const
{
    // Smooth curves are written with their stored control points (S as C, T
    // as Q): a renderer's own reflection rule could derive another control
    // point than the one that is cut, after an arc for instance.
    switch (type) {
    case SVG_PATH_ELE_M:
    case SVG_PATH_ELE_L:
        if (point) {
            out->append(type == SVG_PATH_ELE_M ? "M " : "L ");
            SvgTextWriter::appendPoint(out, *point);
        }
        break;
    case SVG_PATH_ELE_H:
        if (point) {
            out->append("H ");
            // Only x is written; y follows from the end of the preceding command, which loadPath
            // also copied into this point.
            SvgTextWriter::appendNumber(out, point->x());
        }
        break;
    case SVG_PATH_ELE_V:
        if (point) {
            out->append("V ");
            SvgTextWriter::appendNumber(out, point->y());
        }
        break;
    case SVG_PATH_ELE_Q:
    case SVG_PATH_ELE_T:
        if (quadratic) {
            out->append("Q ");
            SvgTextWriter::appendPoint(out, quadratic->control);
            out->append(' ');
            SvgTextWriter::appendPoint(out, quadratic->end);
        }
        break;
    case SVG_PATH_ELE_C:
    case SVG_PATH_ELE_S:
        if (bezier)
            appendCubic(out, bezier->control1, bezier->control2, bezier->end);
        break;
    case SVG_PATH_ELE_A:
        if (arc) {
            // An arc comes out as its cubics, not as an A command: two segments give "C ... C
            // ...". The blank goes between segments only, so no separator trails the text.
            for (int i = 0; i < arc->segments.size(); ++i) {
                if (i > 0)
                    out->append(' ');
                const ST_SVG_PATH_BEZIER &segment = arc->segments.at(i);
                appendCubic(out, segment.control1, segment.control2, segment.end);
            }
        }
        break;
    case SVG_PATH_ELE_Z:
        out->append('Z');
        break;
    default:
        break;
    }
}
