#include "transfer/svgParser.h"

QStringList SvgParser::toGcode(double a, double b, double c, double d, double e, double f,
                               QList<ParamData *> rows)
{
    Q_UNUSED(a)
    Q_UNUSED(b)
    Q_UNUSED(c)
    Q_UNUSED(d)
    Q_UNUSED(e)
    Q_UNUSED(f)
    Q_UNUSED(rows)
    return QStringList();
}
