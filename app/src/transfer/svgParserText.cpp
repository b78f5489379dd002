#include "transfer/svgParser.h"

#include "transfer/svgTextWriter.h"

QByteArray SvgParser::toByte()
{
    // The document that SvgPath::getNodeElement would build under a bare svg
    // root, written directly: building and serialising a DOM of many
    // thousand paths costs several times more for the same text.
    double boxWidth = bbox.x2 - bbox.x1;
    double boxHeight = bbox.y2 - bbox.y1;
    if (boxWidth <= 0)
        boxWidth = 1;
    if (boxHeight <= 0)
        boxHeight = 1;

    QByteArray text;
    text.reserve(256 + paths.size() * 256);
    text.append("<svg viewBox=\"");
    const double box[4] = {bbox.x1, bbox.y1, boxWidth, boxHeight};
    for (int i = 0; i < 4; ++i) {
        if (i > 0)
            text.append(' ');
        SvgTextWriter::appendNumber(&text, box[i]);
    }
    if (paths.isEmpty()) {
        text.append("\"/>\n");
        return text;
    }
    text.append("\">\n");
    for (const SvgPath &path : qAsConst(paths)) {
        text.append(' ');
        path.appendNodeText(&text);
        text.append('\n');
    }
    text.append("</svg>\n");
    return text;
}
