#pragma once
// The files under one folder tree, listed once, for finding catalogue images by their relative
// path. Looking for "art/tree.png" under a tree means trying every folder D of the tree, depth
// first, for D/art/tree.png; listing the tree again for every missing image made a table with a
// hundred missing pictures and a large picture folder take minutes. The index lists each folder
// once and answers every later look-up from memory, in the same depth-first order.
//
// The walk is bounded: at most kMaxDepth folders deep and kMaxEntries names in all, so a
// picture folder that is a whole disk costs a bounded time; what lies beyond is not searched.
// Each folder is listed once also when links lead to it again, so link loops end.
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace mapgen::model {

class ImageFolderIndex {
public:
    // What one folder holds: the names of its sub-folders (those among them that are links
    // also in linkFolders) and of its other entries.
    struct Listing {
        QStringList folders;
        QStringList files;
        QStringList linkFolders;
    };
    // Lists one folder; the default reads the file system. Sub-folders are visited in the order
    // given (the default sorts them by name, so the search order does not depend on the disk).
    using Lister = std::function<Listing(const QString& folder)>;

    static constexpr int kMaxDepth = 48;
    static constexpr int kMaxEntries = 400000;

    // Lists the tree under root at once (nothing when root is empty or not a folder).
    explicit ImageFolderIndex(const QString& root, const Lister& lister = {});

    // The files root/D/path for every folder D of the tree that holds path, in the depth-first
    // order of D (root first). A path that leaves its folder ("..") or is absolute gives only
    // root/path. Empty for an empty path.
    QStringList candidates(const QString& path) const;

    const QString& root() const { return root_; }
    // How many folders were listed, and whether a bound stopped the walk.
    int folderCount() const { return int(folderOrder_.size()); }
    bool truncated() const { return truncated_; }

    static Listing listFileSystemFolder(const QString& folder);

private:
    void walk(const Lister& lister);

    QString root_;
    bool valid_ = false;
    bool truncated_ = false;
    // Folder path relative to root ("" for root) -> its depth-first position.
    QHash<QString, int> folderOrder_;
    // File name -> the relative folders that hold a file of that name, in depth-first order.
    QHash<QString, std::vector<QString>> byName_;
};

// The files of single folders, each folder listed once: whether a file is there is then a
// look-up in memory. A table naming tens of thousands of pictures that are nowhere tried to open
// each under several folders; with the listings, those folders are read once per table read, and
// a folder that its parent's listing does not show is not looked for at all.
class FolderListings {
public:
    // Whether the file at `path` may be there: false when the listing of its folder (relative
    // paths taken from the current folder, as an open takes them) shows no entry of its name that
    // is not a folder. A folder that exists but cannot be listed may hold anything.
    bool holdsFile(const QString& path);

    // How many folders were listed.
    int listed() const { return listed_; }

private:
    struct Folder {
        bool known = true; // false: it exists but could not be listed
        QSet<QString> files;
        QSet<QString> folders;
    };
    const Folder& folder(const QString& spelt);
    Folder list(const QString& spelt);

    QHash<QString, Folder> folders_; // by the folder as spelt in the paths asked about
    int listed_ = 0;
};

} // namespace mapgen::model
