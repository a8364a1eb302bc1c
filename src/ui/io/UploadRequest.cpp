/*
 * Uploads a map image to a sharing service and turns the outcome into a result string. postFile
 * checks the address, encodes the image into memory with QImageWriter, Base64-encodes it into a
 * form body and posts it with a local QNetworkAccessManager. If the reply is not finished yet, it
 * waits in a nested event loop guarded by an idle timer, an overall timer and a reply-size cap.
 * The reply is split into lines that are echoed to standard output and joined. Failures go to
 * standard error through the helpers and come back as result strings.
 */
#include "io/UploadRequest.h"

#include <QBuffer>
#include <QEventLoop>
#include <QImageWriter>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <cstdio>
#include <memory>

#include "compat/Base64.h"

namespace mapgen {

namespace {

// Flushes after each line, so the response echo shows at once even when stdout is buffered to a
// pipe or a file.
void traceOut(const QString& line)
{
    std::printf("%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
}

void traceErr(const QString& line)
{
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
}

// Splits a reply into lines the way a line reader does: "\n", "\r" and "\r\n" end a line,
// and a final terminator makes no extra empty line.
QStringList replyLines(const QByteArray& reply)
{
    QStringList lines;
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < reply.size()) {
        const char c = reply[i];
        if (c == '\n' || c == '\r') {
            lines << QString::fromUtf8(reply.mid(start, i - start));
            // A "\r" directly followed by "\n" counts as one terminator, so "a\r\nb" gives "a" and
            // "b" with no empty line between them.
            i += (c == '\r' && i + 1 < reply.size() && reply[i + 1] == '\n') ? 2 : 1;
            start = i;
        } else {
            ++i;
        }
    }
    // Text after the last terminator becomes a final line; "a\n" yields only "a".
    if (start < reply.size())
        lines << QString::fromUtf8(reply.mid(start));
    return lines;
}

// Logs the cause to stderr and builds the I/O failure result, with the cause appended straight
// after the prefix.
QString ioError(const QString& cause)
{
    traceErr(QStringLiteral("IOException: ") + cause);
    return QStringLiteral("Error IOException") + cause;
}

} // namespace

// Uses the default Limits: 60 seconds quiet, 10 minutes in all, 1 << 20 = 1048576 reply bytes.
QString UploadRequest::postFile(const QImage& image, const QString& format, const QString& base, const QString& id)
{
    return postFile(image, format, base, id, Limits());
}

QString UploadRequest::postFile(const QImage& image, const QString& format, const QString& base, const QString& id,
                                const Limits& limits)
{
    const QString address = base + QStringLiteral("imagereceiver.jsp");
    const QUrl url(address, QUrl::StrictMode);
    QString malformed;
    // StrictMode rejects badly formed text, a relative address parses but has an empty scheme, and
    // schemes other than http and https are refused; each case keeps its own cause.
    if (!url.isValid())
        malformed = url.errorString();
    else if (url.scheme().isEmpty())
        malformed = QStringLiteral("no protocol: ") + address;
    else if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
        malformed = QStringLiteral("unknown protocol: ") + url.scheme();
    if (!malformed.isEmpty()) {
        traceErr(QStringLiteral("MalformedURLException: ") + malformed);
        return QStringLiteral("Error MalformedURLException ") + malformed;
    }

    QByteArray encoded;
    {
        QBuffer buffer(&encoded);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, format.toLatin1());
        // An image that cannot be encoded must not be sent as an empty upload.
        if (!writer.write(image))
            return ioError(QStringLiteral("cannot encode the image as ") + format + QStringLiteral(": ")
                           + writer.errorString());
    }
    // The id goes in as UTF-8 without percent-encoding; only the image content is Base64-encoded.
    const QByteArray body = QByteArrayLiteral("id=") + id.toUtf8() + QByteArrayLiteral("&content=")
        + util::Base64::encodeBytes(encoded, util::Base64::URL_SAFE).toLatin1() + QByteArrayLiteral("\r\n");

    // The manager lives on this stack frame, so the transfer must finish or be aborted before
    // returning, which is why the call blocks.
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setRawHeader("method", "POST");
    // The service has always received this, the default for a plain POST body.
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    // The reply is declared after the manager, so it is destroyed first; unique_ptr deletes it on
    // every return path.
    std::unique_ptr<QNetworkReply> reply(manager.post(request, body));
    // The service is outside the program: one that stops answering, or answers without end, must
    // not hold the map window (whose editing waits for the upload) for ever.
    QString stopped;
    // A reply can already be finished, for example after an immediate failure; then no loop or
    // timer runs.
    if (!reply->isFinished()) {
        QEventLoop loop;
        QTimer quiet, whole;
        quiet.setSingleShot(true);
        whole.setSingleShot(true);
        // Keeps only the first cause, because aborting can set off other handlers, which must not
        // overwrite it; the abort also emits finished, which ends the loop.
        auto stop = [&](const QString& cause) {
            if (stopped.isEmpty())
                stopped = cause;
            reply->abort();
        };
        QObject::connect(&quiet, &QTimer::timeout, &loop, [&] {
            stop(QStringLiteral("the service sent nothing for %1 seconds").arg(limits.quietMs / 1000.0));
        });
        QObject::connect(&whole, &QTimer::timeout, &loop, [&] {
            stop(QStringLiteral("the upload took longer than %1 seconds").arg(limits.wholeMs / 1000.0));
        });
        // Any upload or download progress restarts the quiet timer, so only a lull of quietMs
        // stops the transfer; the whole timer is never restarted.
        auto moved = [&] { quiet.start(limits.quietMs); };
        QObject::connect(reply.get(), &QNetworkReply::uploadProgress, &loop, moved);
        QObject::connect(reply.get(), &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64) {
            moved();
            // received is the running byte count; passing replyBytes aborts even a reply that is
            // still arriving.
            if (received > limits.replyBytes)
                stop(QStringLiteral("the service's reply is larger than %1 bytes").arg(limits.replyBytes));
        });
        QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        quiet.start(limits.quietMs);
        whole.start(limits.wholeMs);
        // Checked again after connecting, because a reply that finished before the connect would
        // never signal the loop, which would then wait until a timer fired.
        if (!reply->isFinished())
            loop.exec();
    }
    // A recorded stop cause wins over the error that the abort leaves on the reply.
    if (!stopped.isEmpty())
        return ioError(stopped);
    if (reply->error() != QNetworkReply::NoError)
        return ioError(reply->errorString());

    QString whole;
    for (const QString& line : replyLines(reply->readAll())) {
        traceOut(QStringLiteral("Response:") + line);
        whole += line;
    }
    // The marker anywhere in the joined lines means a service failure, even though the transfer
    // itself succeeded.
    if (whole.contains(QLatin1String("***ERROR***"))) {
        traceErr(QStringLiteral("error"));
        return QStringLiteral("Server Error");
    }
    return base + QStringLiteral("X") + id;
}

} // namespace mapgen
