#include "ImageFolderIndex.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <optional>
#ifdef Q_OS_UNIX
#include <dirent.h>
#include <sys/stat.h>
#endif

#include "compat/Trace.h"

namespace mapgen::model {

namespace {

// folder/name, either of which may be empty.
QString joined(const QString& folder, const QString& name)
{
    if (folder.isEmpty())
        return name;
    if (name.isEmpty())
        return folder;
    return folder + QLatin1Char('/') + name;
}

// The folder's entries through Qt, which also lists resources.
ImageFolderIndex::Listing listQtFolder(const QString& folder)
{
    ImageFolderIndex::Listing listing;
    QDirIterator it(folder, QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (info.isDir()) {
            listing.folders << info.fileName();
            if (info.isSymLink())
                listing.linkFolders << info.fileName();
        } else {
            listing.files << info.fileName();
        }
    }
    listing.folders.sort();
    return listing;
}

} // namespace

ImageFolderIndex::Listing ImageFolderIndex::listFileSystemFolder(const QString& folder)
{
    // Resources (":/...") are Qt's own.
    if (folder.startsWith(QLatin1Char(':')))
        return listQtFolder(folder);
    Listing listing;
#ifdef Q_OS_UNIX
    // The entry types come with the names: no look-up per entry but for links, which is what
    // keeps a folder of many thousand sub-folders fast to list.
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return listing;
    while (const dirent* entry = ::readdir(dir)) {
        const char* raw = entry->d_name;
        if (raw[0] == '.' && (raw[1] == 0 || (raw[1] == '.' && raw[2] == 0)))
            continue;
        const QString name = QFile::decodeName(raw);
        bool isDir = entry->d_type == DT_DIR;
        bool isLink = entry->d_type == DT_LNK;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + name);
            struct stat st {};
            if (entry->d_type == DT_UNKNOWN && ::lstat(path.constData(), &st) == 0)
                isLink = S_ISLNK(st.st_mode);
            isDir = ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
        }
        if (isDir) {
            listing.folders << name;
            if (isLink)
                listing.linkFolders << name;
        } else {
            listing.files << name;
        }
    }
    ::closedir(dir);
    listing.folders.sort();
#else
    listing = listQtFolder(folder);
#endif
    return listing;
}

ImageFolderIndex::ImageFolderIndex(const QString& root, const Lister& lister)
    : root_(root)
{
    if (root.isEmpty())
        return;
    const QFileInfo info(root);
    // An injected lister may describe folders that are not on the disk.
    if (!lister && !info.isDir())
        return;
    valid_ = true;
    walk(lister ? lister : Lister(&ImageFolderIndex::listFileSystemFolder));
}

void ImageFolderIndex::walk(const Lister& lister)
{
    // Depth first, each folder's own files before its sub-folders, as a recursive search goes.
    // A folder's real path is its parent's plus its name unless it is a link, so only links
    // cost a look-up of where they lead.
    struct Pending {
        QString relative;
        QString real;
        int depth;
    };
    const QString rootReal = QFileInfo(root_).canonicalFilePath();
    std::vector<Pending> stack{{QString(), rootReal.isEmpty() ? root_ : rootReal, 0}};
    QSet<QString> seen;
    qsizetype entries = 0;
    while (!stack.empty()) {
        const Pending folder = std::move(stack.back());
        stack.pop_back();
        if (seen.contains(folder.real))
            continue;
        seen.insert(folder.real);
        const int order = int(folderOrder_.size());
        folderOrder_.insert(folder.relative, order);
        const Listing listing = lister(joined(root_, folder.relative));
        entries += listing.files.size() + listing.folders.size();
        for (const QString& file : listing.files)
            byName_[file].push_back(folder.relative);
        if (entries > kMaxEntries) {
            truncated_ = true;
            break;
        }
        if (folder.depth >= kMaxDepth) {
            truncated_ = truncated_ || !listing.folders.isEmpty();
            continue;
        }
        // Pushed in reverse so that the first sub-folder is listed next.
        for (auto it = listing.folders.crbegin(); it != listing.folders.crend(); ++it) {
            QString real = folder.real + QLatin1Char('/') + *it;
            if (listing.linkFolders.contains(*it)) {
                real = QFileInfo(real).canonicalFilePath();
                if (real.isEmpty())
                    continue; // a broken link
            }
            stack.push_back({joined(folder.relative, *it), std::move(real), folder.depth + 1});
        }
    }
    if (truncated_)
        traceLine(QStringLiteral("The image search under ") + root_ + QStringLiteral(" stopped after ")
                  + QString::number(folderOrder_.size()) + QStringLiteral(" folders."));
}

QStringList ImageFolderIndex::candidates(const QString& path) const
{
    if (!valid_ || path.isEmpty())
        return {};
    QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    parts.removeAll(QStringLiteral("."));
    if (path.startsWith(QLatin1Char('/')) || parts.contains(QStringLiteral("..")) || parts.isEmpty())
        return {root_ + QLatin1Char('/') + path};
    const QString name = parts.takeLast();
    const QString inner = parts.join(QLatin1Char('/'));
    const auto found = byName_.constFind(name);
    if (found == byName_.constEnd())
        return {};
    // The folder D for a file in folder F is F without the path's own folders at its end.
    std::vector<std::pair<int, QString>> hits;
    for (const QString& holder : *found) {
        QString base;
        if (inner.isEmpty()) {
            base = holder;
        } else if (holder == inner) {
            base = QString();
        } else if (holder.endsWith(QLatin1Char('/') + inner)) {
            base = holder.left(holder.size() - inner.size() - 1);
        } else {
            continue;
        }
        const auto order = folderOrder_.constFind(base);
        if (order == folderOrder_.constEnd())
            continue;
        hits.emplace_back(*order, joined(joined(root_, base), joined(inner, name)));
    }
    std::stable_sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList out;
    for (auto& hit : hits)
        out << std::move(hit.second);
    return out;
}

namespace {

// The last '/' of a path (or, on Windows, '\\'), -1 when there is none.
qsizetype lastSeparator(const QString& path)
{
    qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
#ifdef Q_OS_WIN
    slash = std::max(slash, path.lastIndexOf(QLatin1Char('\\')));
#endif
    return slash;
}

// The folder part of a path as spelt: "." for a bare name, "/" for a name at the root.
QString folderOf(const QString& path, qsizetype slash)
{
    return slash < 0 ? QStringLiteral(".") : slash == 0 ? QStringLiteral("/") : path.left(slash);
}

bool isDots(const QString& name)
{
    return name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..");
}

} // namespace

bool FolderListings::holdsFile(const QString& path)
{
    const qsizetype slash = lastSeparator(path);
    const QString name = path.mid(slash + 1);
    if (isDots(name))
        return false;
    const Folder& f = folder(folderOf(path, slash));
    return !f.known || f.files.contains(name);
}

FolderListings::Folder FolderListings::list(const QString& spelt)
{
    const ImageFolderIndex::Listing listing = ImageFolderIndex::listFileSystemFolder(spelt);
    ++listed_;
    Folder f;
    f.files = QSet<QString>(listing.files.cbegin(), listing.files.cend());
    f.folders = QSet<QString>(listing.folders.cbegin(), listing.folders.cend());
    if (listing.files.isEmpty() && listing.folders.isEmpty()) {
        // Empty, missing, or there but closed to listing (its files may still open).
        const QFileInfo info(spelt);
        f.known = !info.isDir() || info.isReadable();
    }
    return f;
}

const FolderListings::Folder& FolderListings::folder(const QString& spelt)
{
    if (const auto it = folders_.constFind(spelt); it != folders_.constEnd())
        return *it;
    // Most folders asked about lie in one already listed: a name its listing lacks is not there,
    // and costs no entry of its own.
    static const Folder absent;
    const qsizetype slash = lastSeparator(spelt);
    if (slash >= 0 && !isDots(spelt.mid(slash + 1))) {
        if (const auto up = folders_.constFind(folderOf(spelt, slash)); up != folders_.constEnd()) {
            if (up->known && !up->folders.contains(spelt.mid(slash + 1)))
                return absent;
            return *folders_.insert(spelt, list(spelt));
        }
    }
    // The folders above that are not listed yet, nearest first. A folder whose parent's listing
    // does not show it is not there: nothing below it is listed. Names of dots are left to the
    // system, which resolves them through links.
    QStringList chain{spelt};
    for (QString at = spelt;;) {
        const qsizetype slash = lastSeparator(at);
        if (isDots(at.mid(slash + 1)))
            break;
#ifndef Q_OS_WIN
        if (slash < 0) {
            chain << QStringLiteral("."); // a bare name lies in the current folder
            break;
        }
#else
        if (slash < 0)
            break;
#endif
        at = folderOf(at, slash);
        chain << at;
        if (folders_.contains(at) || slash == 0)
            break;
    }
    // From the top down; a parent is held by value, as inserting may move the table's entries.
    std::optional<Folder> parent;
    for (auto it = chain.crbegin(); it != chain.crend(); ++it) {
        auto known = folders_.constFind(*it);
        if (known == folders_.constEnd()) {
            const QString name = it->mid(lastSeparator(*it) + 1);
            const bool absent = parent && parent->known && !parent->folders.contains(name);
            known = folders_.insert(*it, absent ? Folder() : list(*it));
        }
        parent = *known;
    }
    return folders_.find(spelt).value();
}

} // namespace mapgen::model
