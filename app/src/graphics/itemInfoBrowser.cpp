// Items of a browser-edition project file.
#include "graphics/itemInfo.h"

int ItemInfo::setupBrowserData(const QJsonObject &params, const QJsonObject &object)
{
    Q_UNUSED(params)
    Q_UNUSED(object)
    return 603;
}

QJsonObject ItemInfo::transferSvgToCurrent(const QJsonObject &object)
{
    Q_UNUSED(object)
    return QJsonObject();
}

QJsonObject ItemInfo::transferImgToCurrent(const QJsonObject &object)
{
    Q_UNUSED(object)
    return QJsonObject();
}
