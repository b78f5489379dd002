#include "common/versionInfo.h"

#include "common/vandroApi.h"
#include "common/vandroApiResponse.h"

#include <QDebug>
#include <QJsonValue>
#include <QStringList>

#include <memory>
#include <tuple>

namespace {

// Digits 0 to 9 only, within the range of int: no sign, blank or other digits.
bool isPlainNumber(const QString &text, int *number)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    bool ok = false;
    *number = text.toInt(&ok, 10);
    return ok;
}

} // namespace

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
    // Every part must be a plain decimal number: a text such as "a.b.c" read
    // as 0.0.0 would tell the user that no newer version exists.
    int numbers[3] = {};
    for (int i = 0; i < 3; ++i) {
        if (!isPlainNumber(parts.at(i), &numbers[i])) {
            qWarning() << "The latest version is not a version:" << parts.join(QLatin1Char('.'));
            return false;
        }
    }
    latestMajor = numbers[0];
    latestMinor = numbers[1];
    latestPatch = numbers[2];
    return true;
}

bool VersionInfo::isLatestVersion() const
{
    // Number by number: weighting the numbers would let a minor or patch of
    // ten or more carry over and offer an older release as an update.
    return std::tie(latestMajor, latestMinor, latestPatch) <= std::tie(currentMajor, currentMinor, currentPatch);
}
