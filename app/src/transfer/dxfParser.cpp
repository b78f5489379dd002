#include "transfer/dxfParser.h"

bool DxfParser::dxfToSvg(const QString &path, QByteArray &svg) const
{
    // Each intermediate form is released as soon as the next one is built:
    // a large drawing is held several times over otherwise.
    QList<ST_DXF_TYPE_A_VALUE> records;
    {
        QStringList lines;
        if (!toLines(path, &lines))
            return false;
        if (!convertToTypesAndValues(lines, &records))
            return false;
    }
    ST_DXF_SECTIONS drawing;
    {
        QList<QList<ST_DXF_TYPE_A_VALUE>> sections;
        separateSections(records, &sections);
        records.clear();
        reduceSection(sections, &drawing);
    }
    toSVG(drawing, svg);
    return true;
}
