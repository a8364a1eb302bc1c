#pragma once
// Where a command-line tool writes a result.
//
// A regular file, or a name that does not exist yet, is written through an atomic save: the file
// changes only when everything was written and commit() succeeded. Anything else standing at the
// path (a FIFO, a terminal, a device such as /dev/full, a file of /proc or /sys, or a descriptor
// of this process such as /dev/stdout) is written into as it is: replacing it with a new file
// would take the device's place in the file system and its reader would get nothing. Such a
// target cannot be rolled back.
//
// Every failure keeps the system's own cause ("No space left on device"), not a generic text, and
// the cause is the one the path itself meets ("Read-only file system"), not that of the
// temporary file an atomic save makes beside it.
#include <QFileDevice>
#include <QString>
#include <memory>

namespace util {

class OutputFile {
public:
    explicit OutputFile(QString path);
    ~OutputFile(); // an open atomic save that was not committed is dropped
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Opens the target; false with errorString() when it cannot be written.
    bool open();
    // Writes all bytes; false with errorString() on failure (later writes and commit fail too).
    bool write(const char* data, qint64 length);
    bool write(const QByteArray& bytes) { return write(bytes.constData(), bytes.size()); }
    // Atomic save: puts the new file in place. Written in place: closes it. False with
    // errorString() when that fails or an earlier write failed.
    bool commit();
    // Drops an atomic save (the old file stays as it was); a target written in place keeps what
    // it got.
    void cancel();

    // True when the target is written in place (not a regular file); known after open().
    bool inPlace() const { return inPlace_; }
    const QString& path() const { return path_; }
    const QString& errorString() const { return error_; }
    // The open device, for writers that take a QIODevice; report its failures with errorText.
    QFileDevice& device() { return *file_; }

    // The device's error text, or the system's text for errno value `cause` where the device only
    // has a generic one.
    static QString errorText(const QIODevice& device, int cause);

private:
    bool failed(int cause);

    QString path_;
    bool inPlace_ = false;
    bool failed_ = false;
    QString error_;
    std::unique_ptr<QFileDevice> file_;
};

} // namespace util
