#pragma once
// Reading a whole file that anyone may have handed over (a table, generator data, a design) within
// a byte budget. The budget is counted while reading, never taken from the size the file reports:
// a device or a pipe reports 0 and may never end.
#include <QByteArray>
#include <QString>
#include <limits>
#include <memory>
#include <stdexcept>

class QFile;
class QFileDevice;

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

// The same file opened for reading block by block, for readers that check what they read as it
// comes (and stop early), or that keep only part of it. Opening refuses what BoundedFile::read
// refuses, without reading from or waiting on it; the budget is counted while reading.
class BoundedFileReader {
public:
    // Any size: for readers that hold a bounded part of what they read.
    static constexpr qint64 NO_BUDGET = std::numeric_limits<qint64>::max();

    // Throws FileReadError (CannotOpen, NotRegularFile).
    BoundedFileReader(const QString& path, qint64 maxBytes);
    ~BoundedFileReader();
    BoundedFileReader(const BoundedFileReader&) = delete;
    BoundedFileReader& operator=(const BoundedFileReader&) = delete;

    // Reads the next bytes, at most `size`, into `data`; 0 at the end of the file. Throws
    // FileReadError: TooLarge as soon as more than maxBytes have been read, or CannotRead.
    qint64 read(char* data, qint64 size);
    // The size the file reported when it was opened: for sizing a buffer, never for the budget.
    qint64 reportedSize() const { return reportedSize_; }
    // The open file, for a reader that takes a device (a text stream) and bounds what it holds
    // itself. What is read through it is not counted against the budget.
    QFileDevice& device();

private:
    std::unique_ptr<QFile> file_;
    qint64 maxBytes_;
    qint64 got_ = 0;
    qint64 reportedSize_ = 0;
};

} // namespace mapgen
