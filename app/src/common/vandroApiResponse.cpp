#include "common/vandroApiResponse.h"

#include <QDebug>
#include <QJsonDocument>
#include <QNetworkReply>

VandroAPIResponse::VandroAPIResponse(QNetworkReply *reply, QObject *parent)
    : QObject(parent)
{
    // The network error state is not consulted: a failed or timed-out request
    // simply leaves an empty body. A timed-out reply is closed already;
    // reading it would only log a warning.
    QByteArray body = reply->isOpen() ? reply->readAll() : QByteArray();
    const int nul = body.indexOf('\0');
    if (nul >= 0)
        body.truncate(nul);
    const QString text = QString::fromUtf8(body);
    qDebug() << text;

    if (!text.isEmpty()) {
        valid = true;
        json = QJsonDocument::fromJson(text.toUtf8()).object();
    }
}
