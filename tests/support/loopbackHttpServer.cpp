/*
 * Accepts local TCP connections, gathers the bytes of each one until a whole HTTP request is
 * there, records it and sends back the configured reply. All of it is driven by socket signals, so
 * an event loop has to run. listen() must succeed before url() is of use, because the port is not
 * known earlier.
 */
#include "support/loopbackHttpServer.h"

#include <QHostAddress>
#include <QTcpSocket>

LoopbackHttpServer::LoopbackHttpServer(QObject *parent)
    : QObject(parent)
{
    connect(&server, &QTcpServer::newConnection, this, &LoopbackHttpServer::onNewConnection);
}

bool LoopbackHttpServer::listen()
{
    // Port 0 lets the system pick a free port, so servers running at the same time do not collide.
    return server.listen(QHostAddress::LocalHost, 0);
}

QUrl LoopbackHttpServer::url() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort()));
}

void LoopbackHttpServer::setReply(const QByteArray &body, const QByteArray &contentType, int status)
{
    replyBody = body;
    replyContentType = contentType;
    replyStatus = status;
}

void LoopbackHttpServer::onNewConnection()
{
    while (QTcpSocket *socket = server.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            // The buffers are keyed by socket address, so the entry has to go before a later
            // socket can reuse that address.
            buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void LoopbackHttpServer::onReadyRead(QTcpSocket *socket)
{
    QByteArray &buffer = buffers[socket];
    buffer += socket->readAll();

    const int headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;
    // Splitting at the line feed leaves a carriage return on each line, which trimmed() removes.
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    Request request;
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.path = requestLine.value(1);
    for (int i = 1; i < lines.size(); ++i) {
        const int colon = lines.at(i).indexOf(':');
        if (colon > 0)
            request.headers.insert(lines.at(i).left(colon).trimmed().toLower(), lines.at(i).mid(colon + 1).trimmed());
    }
    const int length = request.headers.value("content-length", "0").toInt();
    // The 4 is the length of the blank-line separator. With headerEnd at 50 and a length of 5,
    // nothing is recorded until 59 bytes are in; until then each readyRead parses the headers
    // again.
    if (buffer.size() < headerEnd + 4 + length)
        return;
    request.body = buffer.mid(headerEnd + 4, length);
    buffer.clear();
    // Recorded before the silent check, so unanswered requests are listed too.
    received << request;

    if (silent)
        return;
    QByteArray answer = "HTTP/1.1 " + QByteArray::number(replyStatus) + " Test\r\n";
    answer += "Content-Type: " + replyContentType + "\r\n";
    answer += "Content-Length: " + QByteArray::number(replyBody.size()) + "\r\n";
    answer += "Connection: close\r\n\r\n";
    answer += replyBody;
    socket->write(answer);
    socket->disconnectFromHost();
}
