/*
 * Reads a whole file into memory, or opens a counting reader over it, under a byte budget.
 * Anything that is not a regular file, or that is larger than the budget, is refused with a
 * FileReadError that carries a reason and a readable cause. On Unix, paths not starting with ":"
 * are opened as descriptors and checked with fstat before any data is read; resource paths, and
 * every path on other platforms, go through QFile.
 */
#include "compat/BoundedFile.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <utility>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace mapgen {

FileReadError::FileReadError(Reason reason, const QString& cause)
    : std::runtime_error(cause.toStdString())
    , reason_(reason)
    , cause_(cause)
{
}

// Uses the largest unit that divides the value exactly: 1048576 gives "1 MB", 2048 gives "2 KB"
// and 1536 gives "1536 bytes".
QString BoundedFile::sizeText(qint64 bytes)
{
    constexpr qint64 kb = 1024;
    constexpr qint64 mb = kb * 1024;
    if (bytes >= mb && bytes % mb == 0)
        return QStringLiteral("%1 MB").arg(bytes / mb);
    if (bytes >= kb && bytes % kb == 0)
        return QStringLiteral("%1 KB").arg(bytes / kb);
    return QStringLiteral("%1 bytes").arg(bytes);
}

namespace {

[[noreturn]] void tooLarge(qint64 maxBytes)
{
    throw FileReadError(FileReadError::Reason::TooLarge,
                        QStringLiteral("it is larger than %1").arg(BoundedFile::sizeText(maxBytes)));
}

[[noreturn]] void notRegular()
{
    throw FileReadError(FileReadError::Reason::NotRegularFile, QStringLiteral("it is not a regular file"));
}

void openWithQFile(QFile& file)
{
    const QFileInfo info(file.fileName());
    // A path that does not exist is left to open(), which refuses it as CannotOpen; a directory or
    // any other existing non-file is refused before that.
    if (info.exists() && !info.isFile())
        notRegular();
    if (!file.open(QIODevice::ReadOnly))
        throw FileReadError(FileReadError::Reason::CannotOpen, QStringLiteral("cannot open: ") + file.errorString());
}

// Resources are compiled in, so they end; the budget still holds.
QByteArray readWithQFile(const QString& path, qint64 maxBytes)
{
    QFile file(path);
    openWithQFile(file);
    // Asking for one byte past the budget tells a file of exactly maxBytes from a larger one. With
    // maxBytes 10, an 11-byte file gives 11 bytes and is refused.
    const QByteArray bytes = file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError)
        throw FileReadError(FileReadError::Reason::CannotRead, QStringLiteral("cannot read: ") + file.errorString());
    if (bytes.size() > maxBytes)
        tooLarge(maxBytes);
    return bytes;
}

#ifdef Q_OS_UNIX
class Descriptor {
public:
    Descriptor() = default;
    ~Descriptor() { reset(-1); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    void reset(int fd)
    {
        // reset closes any descriptor held before taking the new one, and the destructor closes
        // the last one, so a refusal thrown after opening leaves nothing open.
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }
    // Hands the descriptor over to a new owner.
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_ = -1;
};

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Opens a regular file for blocking reads; the descriptor is closed when it is refused.
void openRegularFile(const QString& path, Descriptor& fd, struct stat& st)
{
    // Opening without waiting: a FIFO with no writer would otherwise block here for good.
    fd.reset(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0)
        throw FileReadError(FileReadError::Reason::CannotOpen, QStringLiteral("cannot open: ") + systemError(errno));
    // Decided on what was opened, so a file swapped after a name check cannot slip through.
    if (::fstat(fd.get(), &st) != 0)
        throw FileReadError(FileReadError::Reason::CannotRead, QStringLiteral("cannot read: ") + systemError(errno));
    if (!S_ISREG(st.st_mode))
        notRegular();
    // With the type confirmed, the non-blocking flag is cleared so later reads on the descriptor
    // block as usual.
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags >= 0)
        ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
}

QByteArray readRegularFile(const QString& path, qint64 maxBytes)
{
    Descriptor fd;
    struct stat st {};
    openRegularFile(path, fd, st);

    // The reported size only sizes the first allocation; a file that grows while it is read still
    // stops at the budget.
    const qint64 limit = maxBytes + 1;
    QByteArray bytes;
    // One byte beyond the reported size lets the end-of-file read happen without a resize. A
    // reported 50 bytes with a budget of 100 allocates 51, reads 50, then sees 0.
    bytes.resize(static_cast<qsizetype>(std::clamp<qint64>(st.st_size + 1, 1, limit)));
    qint64 got = 0;
    while (got < limit) {
        if (got == bytes.size())
            bytes.resize(static_cast<qsizetype>(std::min<qint64>(limit, std::max<qint64>(got * 2, 64 * 1024))));
        const ssize_t n = ::read(fd.get(), bytes.data() + got, static_cast<size_t>(bytes.size() - got));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw FileReadError(FileReadError::Reason::CannotRead, QStringLiteral("cannot read: ") + systemError(errno));
        }
        if (n == 0)
            break;
        got += n;
    }
    // The loop stops at limit, so at most one byte past the budget is read. With maxBytes 0, any
    // non-empty file is refused after a single byte.
    if (got > maxBytes)
        tooLarge(maxBytes);
    bytes.truncate(static_cast<qsizetype>(got));
    return bytes;
}
#endif

} // namespace

QByteArray BoundedFile::read(const QString& path, qint64 maxBytes)
{
    // A negative budget acts as 0, so only an empty file is accepted.
    maxBytes = std::max<qint64>(0, maxBytes);
    if (path.isEmpty())
        throw FileReadError(FileReadError::Reason::CannotOpen, QStringLiteral("cannot open: no file was given"));
#ifdef Q_OS_UNIX
    // Paths starting with ":" are Qt resource paths, which have no descriptor and are read through
    // QFile.
    if (!path.startsWith(QLatin1Char(':')))
        return readRegularFile(path, maxBytes);
#endif
    return readWithQFile(path, maxBytes);
}

BoundedFileReader::BoundedFileReader(const QString& path, qint64 maxBytes)
    : file_(std::make_unique<QFile>(path))
    , maxBytes_(std::max<qint64>(0, maxBytes))
{
    if (path.isEmpty())
        throw FileReadError(FileReadError::Reason::CannotOpen, QStringLiteral("cannot open: no file was given"));
#ifdef Q_OS_UNIX
    if (!path.startsWith(QLatin1Char(':'))) {
        Descriptor fd;
        struct stat st {};
        openRegularFile(path, fd, st);
        reportedSize_ = st.st_size;
        // Unbuffered: the blocks go straight to the reader's own buffer.
        if (!file_->open(fd.get(), QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle))
            throw FileReadError(FileReadError::Reason::CannotOpen,
                                QStringLiteral("cannot open: ") + file_->errorString());
        // The Descriptor gives up the descriptor only after QFile has taken it, and QFile then
        // closes it. If QFile's open failed, the Descriptor still closes it while the exception
        // unwinds.
        fd.release();
        return;
    }
#endif
    openWithQFile(*file_);
    reportedSize_ = file_->size();
}

BoundedFileReader::~BoundedFileReader() = default;

qint64 BoundedFileReader::read(char* data, qint64 size)
{
    const qint64 n = file_->read(data, size);
    if (n < 0)
        throw FileReadError(FileReadError::Reason::CannotRead, QStringLiteral("cannot read: ") + file_->errorString());
    // The count runs across calls, so the throw comes on the read that passes the budget, after
    // that read's bytes are already in data. A total of exactly maxBytes is accepted.
    got_ += n;
    if (got_ > maxBytes_)
        tooLarge(maxBytes_);
    return n;
}

QFileDevice& BoundedFileReader::device()
{
    // Reads made directly on the device are not counted against the budget.
    return *file_;
}

} // namespace mapgen
