#include "compat/OutputFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include "compat/SaveFile.h"

namespace util {

namespace {

// True when the path names something other than a regular file, or reaches one only through a
// descriptor of this process (/dev/stdout, /dev/fd/N): such a descriptor may be a pipe or a file
// the caller's shell opened, and a new file beside it would not reach the reader.
bool writtenInPlace(const QString& path)
{
    struct stat st {};
    const QByteArray native = QFile::encodeName(path);
    if (::stat(native.constData(), &st) != 0)
        return false; // nothing there yet (or a dangling link): a new file is made
    if (!S_ISREG(st.st_mode))
        return true;
    QString hop = path;
    for (int k = 0; k < 16; ++k) {
        const QFileInfo info(hop);
        if (QFileInfo(info.absolutePath()).canonicalFilePath().startsWith(QLatin1String("/proc/")))
            return true;
        if (!info.isSymLink())
            break;
        hop = info.symLinkTarget();
    }
    return false;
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
    if (!file_->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return failed(errno);
    return true;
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
        if (!save->commit())
            return failed(errno);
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
        save->cancelWriting();
        file_.reset();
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
