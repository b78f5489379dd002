#pragma once

#include <QJsonObject>
#include <QObject>

class QNetworkReply;

// The body of one finished web API reply: whether it had any text, and that
// text read as a JSON object.
class VandroAPIResponse : public QObject
{
public:
    VandroAPIResponse(QNetworkReply *reply, QObject *parent);
    ~VandroAPIResponse() override = default;

    bool valid = false;
    QJsonObject json;
};
