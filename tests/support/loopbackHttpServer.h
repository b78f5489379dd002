#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

// A small HTTP server on 127.0.0.1 inside the test process. It serves every
// request with one configured answer and records what it received. Requests
// made by the code under test are served while that code waits in a local
// event loop.
class LoopbackHttpServer : public QObject
{
    Q_OBJECT

public:
    struct Request
    {
        QByteArray method;
        QByteArray path;
        QMap<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
    };

    explicit LoopbackHttpServer(QObject *parent = nullptr);

    bool listen();
    // http://127.0.0.1:<port>
    QUrl url() const;

    void setReply(const QByteArray &body, const QByteArray &contentType = "application/json",
                  int status = 200);
    // Requests are read but never answered; the connection stays open.
    void setSilent(bool silent) { this->silent = silent; }

    QList<Request> requests() const { return received; }

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);

    QTcpServer server;
    QByteArray replyBody;
    QByteArray replyContentType = "application/json";
    int replyStatus = 200;
    bool silent = false;
    QMap<QTcpSocket *, QByteArray> buffers;
    QList<Request> received;
};
