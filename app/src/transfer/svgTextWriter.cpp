#include "transfer/svgTextWriter.h"

#include <charconv>
#include <cmath>

void SvgTextWriter::appendNumber(QByteArray *out, double value)
{
    if (!std::isfinite(value)) {
        out->append(QString::number(value, 'g', 6).toLatin1());
        return;
    }
    char buffer[32];
    // General format with six significant digits is printf's %.6g, which is
    // what QString::number(value, 'g', 6) writes too.
    const std::to_chars_result result =
        std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::general, 6);
    out->append(buffer, static_cast<int>(result.ptr - buffer));
}

void SvgTextWriter::appendPoint(QByteArray *out, const QPointF &p)
{
    appendNumber(out, p.x());
    out->append(',');
    appendNumber(out, p.y());
}

void SvgTextWriter::appendAttribute(QByteArray *out, const char *name, const QByteArray &value)
{
    out->append(' ');
    out->append(name);
    out->append("=\"");
    for (const char c : value) {
        switch (c) {
        case '&':
            out->append("&amp;");
            break;
        case '<':
            out->append("&lt;");
            break;
        case '>':
            out->append("&gt;");
            break;
        case '"':
            out->append("&quot;");
            break;
        case '\n':
            out->append("&#xa;");
            break;
        case '\r':
            out->append("&#xd;");
            break;
        case '\t':
            out->append("&#x9;");
            break;
        default:
            out->append(c);
            break;
        }
    }
    out->append('"');
}

void SvgTextWriter::appendAttribute(QByteArray *out, const char *name, const QString &value)
{
    appendAttribute(out, name, value.toUtf8());
}
