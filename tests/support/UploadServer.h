#pragma once
// Widget tests that upload a map: a local server that keeps what was sent.
#include <QByteArray>
#include <QNetworkProxy>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>

namespace testsupport {

// A one-shot HTTP server on 127.0.0.1: keeps the request and answers with `reply`, or closes
// the connection without an answer when reply is empty.
class UploadServer : public QObject {
public:
    explicit UploadServer(QByteArray answer)
        : reply(std::move(answer))
    {
        // Requests to 127.0.0.1 go straight there, whatever proxy the machine names.
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* socket = server.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                request += socket->readAll();
                const qsizetype headerEnd = request.indexOf("\r\n\r\n");
                if (headerEnd < 0)
                    return;
                const qsizetype lengthAt = request.toLower().indexOf("content-length:");
                const qsizetype length = request.mid(lengthAt + 15, request.indexOf("\r\n", lengthAt) - lengthAt - 15)
                                             .trimmed()
                                             .toLongLong();
                if (request.size() < headerEnd + 4 + length)
                    return;
                body = request.mid(headerEnd + 4, length);
                if (reply.isEmpty()) {
                    socket->abort();
                    return;
                }
                socket->write("HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: "
                              + QByteArray::number(reply.size()) + "\r\n\r\n" + reply);
                socket->disconnectFromHost();
            });
        });
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort()); }

    QTcpServer server;
    QByteArray reply;
    QByteArray request;
    QByteArray body;
};

} // namespace testsupport
