#pragma once
// Reading a whole file that anyone may have handed over (a table, generator data, a design) within
// a byte budget. The budget is counted while reading, never taken from the size the file reports:
// a device or a pipe reports 0 and may never end.
#include <QByteArray>
#include <QString>
#include <stdexcept>

namespace mapgen {

// A file that was refused or could not be read. cause() says why in a few words and never
// names the file, so that the caller can name it once in its own message.
class FileReadError : public std::runtime_error {
public:
    enum class Reason { CannotOpen, NotRegularFile, TooLarge, CannotRead };
    FileReadError(Reason reason, const QString& cause);
    Reason reason() const { return reason_; }
    const QString& cause() const { return cause_; }

private:
    Reason reason_;
    QString cause_;
};

class BoundedFile {
public:
    BoundedFile() = delete;

    // The whole content of a regular file or of a compiled-in resource (":/..."), at most maxBytes
    // bytes. Anything else (a folder, a device such as /dev/zero, a FIFO, a socket) is refused
    // without being read from or waited on, and a file holding more than maxBytes is refused
    // after at most maxBytes + 1 bytes have been read. Throws FileReadError.
    static QByteArray read(const QString& path, qint64 maxBytes);

    // A byte count for messages: "16 MB", "512 KB", "100 bytes".
    static QString sizeText(qint64 bytes);
};

} // namespace mapgen
