// The map upload request against a local HTTP server on 127.0.0.1.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QEventLoop>
#include <QImage>
#include <QImageReader>
#include <QNetworkProxy>
#include <QPainter>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include "compat/Base64.h"
#include "io/UploadRequest.h"

using mapgen::UploadRequest;

namespace {

// Answers every request with a fixed status and body and keeps the last raw request.
class TestServer {
public:
    // Listens on a free local port and gives each connection its own buffer. A request is recorded
    // and answered only once its head and the whole body announced by Content-Length have arrived,
    // so a request split over several reads is recorded once.
    TestServer()
    {
        // Clears any application-wide proxy so the upload connects straight to this server.
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        // Port 0 lets the system pick a free port, and base() reads back the one chosen, so no
        // port number is fixed in the tests.
        EXPECT_TRUE(server_.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                // Held on the heap so the readyRead and disconnected lambdas share it; it is freed
                // when the connection ends.
                auto* buffer = new QByteArray;
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                    buffer->append(socket->readAll());
                    if (complete(*buffer)) {
                        // The buffer is cleared after the request is recorded, so a second request
                        // on the same connection starts empty.
                        requests_.append(*buffer);
                        buffer->clear();
                        answer(socket);
                    }
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, [socket, buffer] {
                    delete buffer;
                    // deleteLater rather than delete, because this runs inside a signal the socket
                    // itself emits.
                    socket->deleteLater();
                });
            }
        });
    }

    // Status and body are used only by the Whole manner; the other manners write fixed replies of
    // their own.
    void reply(const QByteArray& status, const QByteArray& body)
    {
        status_ = status;
        body_ = body;
    }
    // How a service that misbehaves answers: not at all, a byte now and then without end, or
    // more than any reply of the service.
    enum class Manner { Whole, Silent, Trickle, Flood };
    void answerIn(Manner manner) { manner_ = manner; }
    // Ends in /maps/, so an upload to base() plus imagereceiver.jsp arrives at the path the first
    // test checks.
    QString base() const { return QStringLiteral("http://127.0.0.1:%1/maps/").arg(server_.serverPort()); }
    const QList<QByteArray>& requests() const { return requests_; }

private:
    // Whole sends a complete reply and closes. Silent leaves the socket open and writes nothing.
    // Trickle promises 1,000,000 bytes and then adds one byte every 50 ms, 20 bytes a second, so
    // the body never completes; its timer is a child of the socket and goes with it. Flood sends
    // an 8,000,000-byte body at once.
    void answer(QTcpSocket* socket)
    {
        switch (manner_) {
        case Manner::Whole:
            socket->write("HTTP/1.1 " + status_ + "\r\nContent-Length: " + QByteArray::number(body_.size())
                          + "\r\nConnection: close\r\n\r\n" + body_);
            socket->disconnectFromHost();
            break;
        case Manner::Silent: break;
        case Manner::Trickle: {
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\n\r\n");
            auto* drip = new QTimer(socket);
            QObject::connect(drip, &QTimer::timeout, socket, [socket] { socket->write("x"); });
            drip->start(50);
            break;
        }
        case Manner::Flood:
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 8000000\r\n\r\n" + QByteArray(8000000, 'x'));
            break;
        }
    }

    // The head ends at the first blank line, and the request is complete once the buffer holds the
    // head, the four-byte terminator and Content-Length more bytes. Example: a blank line at 100
    // with Content-Length 10 needs 114 bytes. Without that header the length is 0 and the head
    // alone completes the request; if there are several, the last one counts.
    static bool complete(const QByteArray& request)
    {
        const qsizetype end = request.indexOf("\r\n\r\n");
        if (end < 0)
            return false;
        qsizetype length = 0;
        for (const QByteArray& line : request.left(end).split('\n')) {
            if (line.trimmed().toLower().startsWith("content-length:"))
                length = line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
        }
        return request.size() >= end + 4 + length;
    }

    QTcpServer server_;
    QByteArray status_ = "200 OK";
    QByteArray body_;
    Manner manner_ = Manner::Whole;
    QList<QByteArray> requests_;
};

// Draws sixteen diagonal stripes, for i = 0, 3, ..., 45, each in its own hue, on a green ground.
// The picture is always the same, so the decoded upload can be compared pixel for pixel.
QImage mapImage()
{
    QImage image(64, 48, QImage::Format_ARGB32);
    image.fill(QColor(30, 90, 40));
    QPainter p(&image);
    for (int i = 0; i < 48; i += 3)
        p.fillRect(i, i / 2, 9, 5, QColor::fromHsv(i * 7, 200, 230));
    return image;
}

// Matches the name in any letter case and returns the trimmed value of the first match, or an
// empty array when no line matches.
QByteArray headerValue(const QByteArray& request, const QByteArray& name)
{
    const QByteArray head = request.left(request.indexOf("\r\n\r\n"));
    for (const QByteArray& line : head.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower())
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

} // namespace

TEST(UploadRequest, SendsTheImageAsUrlSafeBase64)
{
    TestServer server;
    server.reply("200 OK", "Thank you\n");
    const QImage image = mapImage();
    // On success postFile returns base, then "X", then the id.
    EXPECT_EQ(UploadRequest::postFile(image, QStringLiteral("png"), server.base(), QStringLiteral("H4242")),
              server.base() + "XH4242");

    ASSERT_EQ(server.requests().size(), 1);
    const QByteArray request = server.requests().first();
    EXPECT_TRUE(request.startsWith("POST /maps/imagereceiver.jsp HTTP/1.1\r\n")) << request.left(80).toStdString();
    EXPECT_EQ(headerValue(request, "method"), "POST");
    EXPECT_EQ(headerValue(request, "content-type"), "application/x-www-form-urlencoded");

    const QByteArray body = request.mid(request.indexOf("\r\n\r\n") + 4);
    ASSERT_TRUE(body.startsWith("id=H4242&content=")) << body.left(40).toStdString();
    ASSERT_TRUE(body.endsWith("\r\n"));
    // 17 is the length of "id=H4242&content=" and 2 that of the closing CRLF, which leaves only
    // the encoded image.
    const QByteArray content = body.mid(17, body.size() - 17 - 2);
    EXPECT_FALSE(content.contains('+'));
    EXPECT_FALSE(content.contains('/'));
    // The encoding is broken into lines. The first is a full line of 76 characters, and the rest
    // of the data follows on the later lines.
    const QList<QByteArray> lines = content.split('\n');
    ASSERT_GT(lines.size(), 2);
    EXPECT_EQ(lines.first().size(), 76);

    // value_or turns a failed decode into an empty array, so the PNG check below fails instead of
    // the test throwing.
    const QByteArray png = util::Base64::decode(QString::fromLatin1(content), util::Base64::URL_SAFE).value_or(QByteArray());
    EXPECT_TRUE(png.startsWith("\x89PNG"));
    QBuffer buffer;
    buffer.setData(png);
    // Converted first because the reader may return a pixel format other than the ARGB32 the image
    // was drawn in.
    EXPECT_EQ(QImageReader(&buffer, "png").read().convertToFormat(QImage::Format_ARGB32), image);
}

TEST(UploadRequest, ReplyDecidesTheResult)
{
    struct Case {
        const char* name;
        QByteArray body;
        bool serverError;
    };
    const Case cases[] = {
        {"plain", "stored\r\nok\r\n", false},
        {"empty", "", false},
        {"marker", "abc ***ERROR*** def", true},
        // Lines are joined without separators before the marker is looked for.
        {"marker across lines", "***ERR\nOR***\n", true},
    };
    // One server serves all the cases; reply() changes only what the next request gets.
    TestServer server;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.reply("200 OK", c.body);
        const QString result = UploadRequest::postFile(mapImage(), QStringLiteral("png"), server.base(), "D7");
        EXPECT_EQ(result, c.serverError ? QStringLiteral("Server Error") : server.base() + "XD7");
    }
}

TEST(UploadRequest, FailuresBecomeTheResultText)
{
    TestServer server;
    server.reply("500 Internal Server Error", "boom");
    EXPECT_TRUE(UploadRequest::postFile(mapImage(), "png", server.base(), "H1").startsWith("Error IOException"));

    // Nobody listens on a port that was just released.
    QString closedBase;
    {
        // The probe is destroyed at the end of the block, which frees its port, so the next upload
        // finds nothing listening there.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedBase = QStringLiteral("http://127.0.0.1:%1/").arg(probe.serverPort());
    }
    EXPECT_TRUE(UploadRequest::postFile(mapImage(), "png", closedBase, "H1").startsWith("Error IOException"));

    EXPECT_EQ(UploadRequest::postFile(mapImage(), "png", "nowhere/", "H1"),
              "Error MalformedURLException no protocol: nowhere/imagereceiver.jsp");
    EXPECT_EQ(UploadRequest::postFile(mapImage(), "png", "gopher://127.0.0.1/", "H1"),
              "Error MalformedURLException unknown protocol: gopher");

    // An image that cannot be encoded is not sent at all.
    const qsizetype before = server.requests().size();
    // A null image fails while it is being encoded, before any connection is made, so the server's
    // request count stays the same.
    EXPECT_TRUE(UploadRequest::postFile(QImage(), "png", server.base(), "H1").startsWith("Error IOException"));
    EXPECT_EQ(server.requests().size(), before);
}

TEST(UploadRequest, RunsOnAWorkerThread)
{
    TestServer server;
    server.reply("200 OK", "ok");
    const QImage image = mapImage();
    const QString base = server.base();
    QString result;
    // The worker only writes result; the main thread reads it after wait() has joined the thread.
    QThread* worker = QThread::create([&] { result = UploadRequest::postFile(image, "png", base, "H9"); });
    QEventLoop loop;
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    worker->start();
    // The main loop must run while the worker waits, because the server lives on this thread and
    // accepts and answers only through its events. The 30-second timer ends the loop if the worker
    // never finishes.
    loop.exec();
    ASSERT_TRUE(worker->wait(1000));
    delete worker;
    EXPECT_EQ(result, base + "XH9");
    EXPECT_EQ(server.requests().size(), 1);
}

// A service that stops answering, answers without end or answers too much ends the upload with
// the cause after the limits given, rather than holding the waiting map window for ever.
TEST(UploadRequest, AServiceThatMisbehavesEndsTheUploadWithTheCause)
{
    struct Case {
        const char* name;
        TestServer::Manner manner;
        const char* cause;
    };
    // The trickle sends a byte every 50 ms, well inside the 400 ms quiet limit, so only the 1500
    // ms whole limit can end it. The silent service sends nothing, so the quiet limit ends it
    // first.
    const Case cases[] = {
        {"silent", TestServer::Manner::Silent, "the service sent nothing for 0.4 seconds"},
        {"trickle", TestServer::Manner::Trickle, "the upload took longer than 1.5 seconds"},
        {"flood", TestServer::Manner::Flood, "the service's reply is larger than 1048576 bytes"},
    };
    // quietMs 400 and wholeMs 1500 give the 0.4 and 1.5 seconds in the causes. The reply-size
    // limit is not set here, so the flood is judged against the limit the default Limits carries.
    UploadRequest::Limits limits;
    limits.quietMs = 400;
    limits.wholeMs = 1500;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh server for each case, so a trickling socket left over from one case cannot feed
        // the next.
        TestServer server;
        server.answerIn(c.manner);
        const QString result = UploadRequest::postFile(mapImage(), "png", server.base(), "H3", limits);
        // The cause follows "Error IOException" with no separator between them.
        EXPECT_EQ(result, QStringLiteral("Error IOException") + c.cause);
    }
}
