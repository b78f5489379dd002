#include "transfer/dxfParser.h"

bool DxfParser::dxfToSvg(const QString &path, QByteArray &svg) const
{
    Q_UNUSED(path)
    Q_UNUSED(svg)
    return false;
}
