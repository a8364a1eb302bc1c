#include "ImageFolderIndex.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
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

} // namespace

ImageFolderIndex::Listing ImageFolderIndex::listFileSystemFolder(const QString& folder)
{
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
#else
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
#endif
    listing.folders.sort();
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

} // namespace mapgen::model
