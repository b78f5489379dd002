#include "common/vandroApiResponse.h"

#include <QDebug>
#include <QJsonDocument>
#include <QNetworkReply>

VandroAPIResponse::VandroAPIResponse(QNetworkReply *reply, QObject *parent)
    : QObject(parent)
{
    // A timed-out reply is closed already; reading it would only log a
    // warning.
    QByteArray body = reply->isOpen() ? reply->readAll() : QByteArray();
    const int nul = body.indexOf('\0');
    if (nul >= 0)
        body.truncate(nul);
    const QString text = QString::fromUtf8(body);
    qDebug() << text;

    // An error page may carry a version too (a cached or placeholder body);
    // only a successful answer tells what the latest version is.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status < 200 || status > 299) {
        qWarning() << "The web API did not answer with success:" << status << reply->errorString();
        return;
    }
    if (!text.isEmpty()) {
        valid = true;
        json = QJsonDocument::fromJson(text.toUtf8()).object();
    }
}
