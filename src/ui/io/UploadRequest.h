#pragma once
// The map upload request to the map-sharing service.
#include <QImage>
#include <QString>

namespace mapgen {

class UploadRequest {
public:
    UploadRequest() = delete;

    // Posts the image to base + "imagereceiver.jsp" (base ends with "/") as
    // "id=" + id + "&content=" + URL-safe Base64 of the encoded image (line feed every 76
    // characters) + "\r\n", with the request header "method: POST". Blocks until the reply has
    // arrived; safe to call from a worker thread (it runs its own event loop).
    //
    // Never throws. Result: base + "X" + id on success; "Server Error" when the reply contains
    // "***ERROR***"; "Error MalformedURLException " + cause for an unusable address;
    // "Error IOException" + cause when the image cannot be encoded or the transfer fails, also when
    // the service sends nothing for a while, the whole upload runs too long, or the reply is larger
    // than any reply of the service (the limits below).
    static QString postFile(const QImage& image, const QString& format, const QString& base, const QString& id);

    struct Limits {
        int quietMs = 60 * 1000;       // nothing sent or received for so long
        int wholeMs = 10 * 60 * 1000;  // the whole upload, reply included
        qint64 replyBytes = 1 << 20;   // the service answers a line or two
    };
    static QString postFile(const QImage& image, const QString& format, const QString& base, const QString& id,
                            const Limits& limits);
};

} // namespace mapgen
