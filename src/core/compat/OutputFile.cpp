#include "compat/OutputFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <optional>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include "compat/InterruptCleanup.h"
#include "compat/SaveFile.h"

namespace util {

namespace {

// True for the kernel's own file systems (/proc, /sys and the like): their files are windows on
// the kernel, not stored data, and no new file can be made beside one to replace it.
bool onKernelFileSystem(const QByteArray& native)
{
    struct statfs fs {};
    if (::statfs(native.constData(), &fs) != 0)
        return false;
    switch (fs.f_type) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
        return true;
    default:
        return false;
    }
}

// True when the path names something other than a regular file, a file of the kernel's own file
// systems, or reaches one only through a descriptor of this process (/dev/stdout, /dev/fd/N):
// such a descriptor may be a pipe or a file the caller's shell opened, and a new file beside it
// would not reach the reader.
bool writtenInPlace(const QString& path)
{
    struct stat st {};
    const QByteArray native = QFile::encodeName(path);
    if (::stat(native.constData(), &st) != 0)
        return false; // nothing there yet (or a dangling link): a new file is made
    if (!S_ISREG(st.st_mode) || onKernelFileSystem(native))
        return true;
    QString hop = path;
    for (int k = 0; k < 16; ++k) {
        const QFileInfo info(hop);
        const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
        if (folder == QLatin1String("/proc") || folder.startsWith(QLatin1String("/proc/")))
            return true;
        if (!info.isSymLink())
            break;
        hop = info.symLinkTarget();
    }
    return false;
}

// The cause that writing the path directly would meet when opening it, as a shell's "> path"
// would, found without changing anything: 0 when it would open. An atomic save fails on its
// temporary file beside the target, and that failure names neither the path nor, often, the
// cause (a read-only file system, an immutable file).
int directWriteCause(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    // No truncation and no creation: an existing target is only opened and closed again.
    int fd = ::open(native.constData(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return 0;
    }
    if (errno != ENOENT)
        return errno;
    // Nothing there: would the folder take the new file? One made here is removed at once.
    fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno == EEXIST ? ENOENT : errno; // EEXIST: a dangling link, whose target is missing
    ::close(fd);
    ::unlink(native.constData());
    return 0;
}

} // namespace

OutputFile::OutputFile(QString path) : path_(std::move(path)) {}

OutputFile::~OutputFile()
{
    cancel();
}

bool OutputFile::open()
{
    inPlace_ = writtenInPlace(path_);
    if (inPlace_)
        file_ = std::make_unique<QFile>(path_);
    else
        file_ = std::make_unique<mapgen::SaveFile>(path_);
    // Unbuffered: a failing write reports its own cause at once, and callers write in blocks.
    errno = 0;
    {
        // The temporary file is known to the signal handler from the moment it exists. A FIFO's
        // open may wait for its reader: the signals are not held for that.
        std::optional<InterruptCleanup::Hold> hold;
        if (!inPlace_)
            hold.emplace();
        if (file_->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            if (!inPlace_)
                InterruptCleanup::add(file_->fileName());
            return true;
        }
    }
    if (inPlace_)
        return failed(errno); // the open of the path itself failed: its cause is the one
    const QString saveError = errorText(*file_, errno);
    failed_ = true;
    if (const int cause = directWriteCause(path_))
        error_ = QString::fromLocal8Bit(std::strerror(cause));
    else
        // The target could be written, but it is replaced only whole, through a new file beside it.
        error_ = QStringLiteral("its folder takes no new file to replace it with (%1)").arg(saveError);
    return false;
}

bool OutputFile::write(const char* data, qint64 length)
{
    if (failed_ || !file_ || !file_->isOpen())
        return false;
    errno = 0;
    if (file_->write(data, length) != length)
        return failed(errno);
    return true;
}

bool OutputFile::commit()
{
    if (failed_ || !file_ || !file_->isOpen())
        return false;
    errno = 0;
    if (auto* save = dynamic_cast<mapgen::SaveFile*>(file_.get())) {
        // In place and forgotten, or removed and forgotten, before a signal is handled.
        const InterruptCleanup::Hold hold;
        const QString temporary = save->fileName();
        const bool committed = save->commit();
        const int cause = errno;
        InterruptCleanup::remove(temporary);
        if (!committed)
            return failed(cause);
        return true;
    }
    if (!file_->flush())
        return failed(errno);
    file_->close();
    return true;
}

void OutputFile::cancel()
{
    if (!file_ || !file_->isOpen())
        return;
    if (auto* save = dynamic_cast<mapgen::SaveFile*>(file_.get())) {
        // A save file is never closed by hand: dropping it removes its temporary file.
        const InterruptCleanup::Hold hold;
        const QString temporary = save->fileName();
        save->cancelWriting();
        file_.reset();
        InterruptCleanup::remove(temporary);
        return;
    }
    file_->close();
}

QString OutputFile::errorText(const QIODevice& device, int cause)
{
    QString text = device.errorString();
    if (cause != 0 && (text.isEmpty() || text == QLatin1String("Unknown error")))
        text = QString::fromLocal8Bit(std::strerror(cause));
    return text;
}

bool OutputFile::failed(int cause)
{
    failed_ = true;
    error_ = file_ ? errorText(*file_, cause) : QString::fromLocal8Bit(std::strerror(cause));
    return false;
}

} // namespace util
