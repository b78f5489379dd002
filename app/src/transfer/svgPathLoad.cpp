#include "transfer/svgPath.h"

bool SvgPath::loadPath(const QString &, EN_SVG_UNIT, qreal)
{
    elements.clear();
    return false;
}

void SvgPath::pathSplit(QStringList *tokens, const QString &)
{
    tokens->clear();
}

bool SvgPath::pathGetNextCmd(QStringList *tokens, EN_SVG_PATH_ELE *, EN_SVG_PATH_VALUE *)
{
    if (!tokens->isEmpty())
        tokens->removeFirst();
    return false;
}

bool SvgPath::pathGetNextNum(QStringList *tokens, qreal *, EN_SVG_UNIT, qreal, bool)
{
    if (!tokens->isEmpty())
        tokens->removeFirst();
    return false;
}

bool SvgPath::pathNextIsNumber(const QStringList &)
{
    return false;
}

bool SvgPath::pathGetNextFlag(QStringList *tokens, bool *)
{
    if (!tokens->isEmpty())
        tokens->removeFirst();
    return false;
}
