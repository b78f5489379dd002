/*
 * Sends form-encoded POST requests to the web API and blocks until each has ended.
 * getLatestVandroDesktopVersionInfo() builds a query, and sendRequest() posts it to the address
 * from getApiUrl() and wraps the reply. The base address and time-out are process-wide and are
 * read anew for each request.
 */
#include "common/vandroApi.h"

#include "common/buildSettings.h"
#include "common/vandroApiResponse.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <memory>

namespace {

QString &baseAddressOverride()
{
    static QString address;
    return address;
}

int &transferTimeout()
{
    static int milliseconds = VandroAPI::defaultTransferTimeout;
    return milliseconds;
}

} // namespace

QUrl VandroAPI::getApiUrl(int kind)
{
    if (kind != 1)
        return QUrl();
    QString base = baseAddressOverride().isEmpty() ? BuildSettings::apiBaseAddress() : baseAddressOverride();
    // Trailing slashes are cut, so a base with or without them gives a single slash before
    // "vandro".
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return QUrl(base + QStringLiteral("/vandro/v1/"));
}

VandroAPIResponse *VandroAPI::sendRequest(QUrlQuery query)
{
    const std::unique_ptr<QNetworkAccessManager> manager = std::make_unique<QNetworkAccessManager>();
    QNetworkRequest request(getApiUrl(1));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    // A server that never answers must not hold the program: a time-out ends
    // the reply with an empty body, which counts as no answer.
    request.setTransferTimeout(transferTimeout());

    QEventLoop loop;
    connect(manager.get(), &QNetworkAccessManager::finished, &loop, &QEventLoop::quit);
    QNetworkReply *reply = manager->post(request, query.query(QUrl::FullyEncoded).toUtf8());
    // A reply already finished would send no further signal to end the loop.
    if (!reply->isFinished())
        loop.exec();

    // The response reads the body in its constructor, so the reply can be deleted right after. It
    // has no parent, so the caller must delete it.
    VandroAPIResponse *response = new VandroAPIResponse(reply, nullptr);
    delete reply;
    return response;
}

VandroAPIResponse *VandroAPI::getLatestVandroDesktopVersionInfo()
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("request"), QStringLiteral("getLatestVandroVersionInfo"));
    query.addQueryItem(QStringLiteral("appname"), QStringLiteral("vandrodesktop"));
    return sendRequest(query);
}

void VandroAPI::setBaseAddress(const QString &address)
{
    baseAddressOverride() = address;
}

void VandroAPI::setTransferTimeout(int milliseconds)
{
    transferTimeout() = milliseconds;
}
