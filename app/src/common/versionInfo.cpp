#include "common/versionInfo.h"

#include "common/vandroApi.h"
#include "common/vandroApiResponse.h"

#include <QDebug>
#include <QJsonValue>
#include <QStringList>

#include <memory>
#include <tuple>

VersionInfo::VersionInfo()
{
    qInfo() << QStringLiteral("Software Version: V") + getCurrentVersionString();
}

QString VersionInfo::getCurrentVersionString() const
{
    return QStringLiteral("%1.%2.%3").arg(currentMajor).arg(currentMinor).arg(currentPatch);
}

bool VersionInfo::fetchLatestVersion()
{
    const std::unique_ptr<VandroAPIResponse> response(VandroAPI::getLatestVandroDesktopVersionInfo());
    if (!response->valid)
        return false;

    const QStringList parts = response->json.value(QStringLiteral("latestVersion"))
                                  .toString()
                                  .split(QLatin1Char('.'), Qt::KeepEmptyParts, Qt::CaseSensitive);
    if (parts.size() != 3)
        return false;
    latestMajor = parts.at(0).toInt(nullptr, 10);
    latestMinor = parts.at(1).toInt(nullptr, 10);
    latestPatch = parts.at(2).toInt(nullptr, 10);
    return true;
}

bool VersionInfo::isLatestVersion() const
{
    // Number by number: weighting the numbers would let a minor or patch of
    // ten or more carry over and offer an older release as an update.
    return std::tie(latestMajor, latestMinor, latestPatch) <= std::tie(currentMajor, currentMinor, currentPatch);
}
