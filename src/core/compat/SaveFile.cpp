#include "compat/SaveFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSysInfo>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <set>

#ifdef Q_OS_UNIX
#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace mapgen {

namespace {

const QLatin1String kMark(".saving-");

// The machine's name as the temporary files carry it: letters and digits only, so that the
// parts of a name stay apart, and short, so that the name stays within what folders allow.
const QString& machine()
{
    static const QString name = [] {
        QString kept;
        for (const QChar c : QSysInfo::machineHostName())
            if (c.isLetterOrNumber() && c.unicode() < 128 && kept.size() < 16)
                kept += c;
        return kept;
    }();
    return name;
}

qint64 processId()
{
#ifdef Q_OS_UNIX
    return qint64(::getpid());
#else
    return 0;
#endif
}

// The temporary files this process has open, which are never stale.
struct OpenSaves {
    std::mutex mutex;
    std::set<QString> paths;
};

OpenSaves& openSaves()
{
    static OpenSaves saves;
    return saves;
}

void setOpen(const QString& path, bool open)
{
    OpenSaves& saves = openSaves();
    std::lock_guard lock(saves.mutex);
    if (open)
        saves.paths.insert(path);
    else
        saves.paths.erase(path);
}

bool isOpenHere(const QString& path)
{
    OpenSaves& saves = openSaves();
    std::lock_guard lock(saves.mutex);
    return saves.paths.count(path) > 0;
}

// The file a chain of symbolic links at the path leads to (the path itself when there is none),
// also when that file does not exist yet.
QString followLinks(const QString& path)
{
    QFileInfo info(path);
    for (int hops = 0; hops < 128 && info.isSymLink(); ++hops)
        info.setFile(info.symLinkTarget());
    return info.isSymLink() ? path : info.filePath();
}

// Whether the process of that number on this machine has ended.
bool processEnded(qint64 pid)
{
#ifdef Q_OS_UNIX
    if (pid <= 0 || pid > qint64(std::numeric_limits<pid_t>::max()))
        return false;
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
#else
    Q_UNUSED(pid);
    return false;
#endif
}

// Whether the entry at the path is a regular file of this user (not a link to one).
bool ownRegularFile(const QString& path)
{
#ifdef Q_OS_UNIX
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
#else
    Q_UNUSED(path);
    return false;
#endif
}

bool allDigits(const QString& text)
{
    if (text.isEmpty() || text.size() > 18)
        return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

std::atomic<int> savesMade{0};

// The beginning of a target's file name that its temporary files carry: the whole name, unless
// the mark, the machine (16 at most), a process number and a count (10 digits each at most)
// would take the temporary's name past what a folder allows.
QString temporaryStem(const QString& fileName)
{
    const qsizetype suffix = kMark.size() + 16 + 1 + 10 + 1 + 10;
    return SaveFile::cutFileName(fileName, SaveFile::kLongestName - suffix);
}

// The names in a folder that may be temporary files of this machine's saves, listed at most once
// every few seconds: a folder of exported pictures may hold thousands, each of them saved in turn.
// What a process killed since then left is found by the next save after that, or by the next
// process's first.
struct FolderListing {
    std::chrono::steady_clock::time_point listed;
    QStringList candidates;
};

struct Listings {
    std::mutex mutex;
    std::map<QString, FolderListing> folders;
};

Listings& listings()
{
    static Listings kept;
    return kept;
}

constexpr std::chrono::seconds kListingKept(10);

QStringList candidatesIn(const QString& folder)
{
    Listings& kept = listings();
    const auto now = std::chrono::steady_clock::now();
    {
        std::lock_guard lock(kept.mutex);
        const auto it = kept.folders.find(folder);
        if (it != kept.folders.end() && now - it->second.listed < kListingKept)
            return it->second.candidates;
    }
    QStringList candidates;
#ifdef Q_OS_UNIX
    // Names only, without looking at each entry.
    if (DIR* listing = ::opendir(QFile::encodeName(folder).constData())) {
        const QByteArray mark = QFile::encodeName(kMark + machine() + QLatin1Char('-'));
        while (const dirent* entry = ::readdir(listing))
            if (std::strstr(entry->d_name, mark.constData()))
                candidates << QFile::decodeName(entry->d_name);
        ::closedir(listing);
    }
#endif
    std::lock_guard lock(kept.mutex);
    kept.folders[folder] = {now, candidates};
    return candidates;
}

void forgetCandidate(const QString& folder, const QString& name)
{
    Listings& kept = listings();
    std::lock_guard lock(kept.mutex);
    if (const auto it = kept.folders.find(folder); it != kept.folders.end())
        it->second.candidates.removeAll(name);
}

} // namespace

QString SaveFile::temporaryName(const QString& target, int count)
{
    const qsizetype name = target.lastIndexOf(QLatin1Char('/')) + 1;
    return target.left(name) + temporaryStem(target.mid(name)) + kMark + machine() + QLatin1Char('-')
        + QString::number(processId()) + QLatin1Char('-') + QString::number(count);
}

QString SaveFile::cutFileName(const QString& name, qsizetype bytes)
{
    if (QFile::encodeName(name).size() <= bytes)
        return name;
    qsizetype used = 0;
    qsizetype end = 0;
    while (end < name.size()) {
        const qsizetype step = name.at(end).isHighSurrogate() && end + 1 < name.size() ? 2 : 1;
        const qsizetype size = QFile::encodeName(name.mid(end, step)).size();
        if (used + size > bytes)
            break;
        used += size;
        end += step;
    }
    return name.left(end);
}

int SaveFile::removeStaleTemporaries(const QString& target)
{
    const QFileInfo info(target);
    if (info.fileName().isEmpty())
        return 0;
    const QString prefix = temporaryStem(info.fileName()) + kMark;
    int removed = 0;
    for (const QString& name : candidatesIn(info.absolutePath())) {
        if (!name.startsWith(prefix))
            continue;
        // "<target>.saving-<machine>-<process>-<count>", nothing more or less.
        const QStringList parts = name.mid(prefix.size()).split(QLatin1Char('-'));
        if (parts.size() != 3 || parts[0] != machine() || !allDigits(parts[1]) || !allDigits(parts[2]))
            continue;
        const QString path = info.absolutePath() + QLatin1Char('/') + name;
        const qint64 pid = parts[1].toLongLong();
        const bool ended = pid == processId() ? !isOpenHere(path) : processEnded(pid);
        if (ended && ownRegularFile(path) && QFile::remove(path)) {
            forgetCandidate(info.absolutePath(), name);
            ++removed;
        }
    }
    return removed;
}

SaveFile::SaveFile(const QString& target) : target_(target) {}

SaveFile::~SaveFile()
{
    drop();
}

bool SaveFile::open(OpenMode mode)
{
    if (isOpen() || !(mode & WriteOnly) || (mode & (ReadOnly | Append | NewOnly | ExistingOnly))) {
        setErrorString(QStringLiteral("A save is opened once, for writing only"));
        return false;
    }
    const QFileInfo existing(target_);
    if (existing.isDir()) {
        setErrorString(QStringLiteral("Filename refers to a directory"));
        return false;
    }
    if (existing.exists() && !existing.isWritable()) {
        setErrorString(QStringLiteral("Existing file %1 is not writable").arg(target_));
        return false;
    }
    final_ = followLinks(target_);
    failed_ = false;
    removeStaleTemporaries(final_);
    // Until it takes the target's permissions, the new file is the owner's alone.
    const Permissions permissions = existing.exists() ? (ReadOwner | WriteOwner)
                                                      : (ReadOwner | WriteOwner | ReadGroup | WriteGroup | ReadOther
                                                            | WriteOther);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString path = temporaryName(final_, ++savesMade);
        setFileName(path);
        // Known as this process's own before it exists, so that no other save takes it for stale.
        setOpen(path, true);
        if (QFile::open(mode | NewOnly, permissions)) {
            if (existing.exists())
                setPermissions(QFileInfo(final_).permissions());
            return true;
        }
        setOpen(path, false);
        if (!QFileInfo::exists(path))
            return false; // not a name taken: the folder refuses new files
    }
    return false;
}

qint64 SaveFile::writeData(const char* data, qint64 length)
{
    if (failed_)
        return -1;
    const qint64 written = QFile::writeData(data, length);
    if (written != length)
        failed_ = true;
    return written;
}

bool SaveFile::commit()
{
    if (!isOpen())
        return false;
    const QString temporary = fileName();
    bool written = flush() && !failed_ && error() == NoError;
    int cause = errno;
#ifdef Q_OS_UNIX
    // On disk before it takes the target's place; a file system that cannot sync is no failure.
    if (written && ::fsync(handle()) != 0 && errno != EINVAL && errno != EROFS) {
        cause = errno;
        setErrorString(QString::fromLocal8Bit(std::strerror(cause)));
        written = false;
    }
#endif
    // Closing forgets the device's error: what went wrong is kept over it.
    const QString error = errorString();
    QFile::close();
    if (!written)
        setErrorString(error);
    if (written && std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(final_).constData()) != 0) {
        cause = errno;
        setErrorString(QStringLiteral("Cannot put the saved file in place: %1")
                           .arg(QString::fromLocal8Bit(std::strerror(cause))));
        written = false;
    }
    if (!written)
        QFile::remove(temporary);
    setOpen(temporary, false);
    errno = cause;
    return written;
}

void SaveFile::cancelWriting()
{
    if (!isOpen())
        return;
    failed_ = true;
    setErrorString(QStringLiteral("Writing canceled by application"));
}

void SaveFile::close()
{
    drop();
}

void SaveFile::drop()
{
    if (!isOpen())
        return;
    const QString temporary = fileName();
    const int cause = errno;
    QFile::close();
    QFile::remove(temporary);
    setOpen(temporary, false);
    errno = cause;
}

} // namespace mapgen
