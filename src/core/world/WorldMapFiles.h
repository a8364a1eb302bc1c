#pragma once
// The files of the world-map builder: the design file (".tzx", the cell types and icy flags of
// every array position, seam cells as references), and the tile-map text (".tzk") that the
// hex-map tool reads. Reading is all or nothing: a design is checked whole before it replaces
// the map's cells.
#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "world/Hex.h"

namespace worldbook {

class Map;

// A design file that cannot be read; the message says why.
class DesignFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class WorldMapFiles {
public:
    WorldMapFiles() = delete;

    // Value of the design root's "version" attribute.
    static const QString& VERSION();
    // Largest cell array a design may hold: room for the largest planet the window makes
    // (194 x 106), and small enough that painting and exporting it stay bounded.
    static constexpr int kMaxColumns = 200;
    static constexpr int kMaxRows = 112;
    // Most elements a design may hold: four per position of the largest array (a design holds one
    // per position and two more).
    static constexpr qint64 kMaxElements = qint64(4) * kMaxColumns * kMaxRows;
    // Most character and entity references a design may hold: its writer writes none (the cell
    // types are plain words), and each costs the XML reader as much as an element.
    static constexpr qint64 kMaxReferences = kMaxElements;

    // A design as read: the cell array column by column, seam cells shared.
    struct Design {
        int width = 0;
        int height = 0;
        std::vector<std::shared_ptr<Hex>> cells;
    };

    // The indented design XML of the map's cells, without declaration.
    static QByteArray designText(const Map& map);
    // Reads a design; throws DesignFileError with the cause, never returns a partial array.
    static Design readDesign(const QByteArray& data);
    // The triangle size, among the builder's planets, whose net has exactly this many columns
    // and rows; none when no planet has that shape.
    static std::optional<int> triangleSizeOf(int width, int height);
    // Reads a design and, only when it is whole and has the shape of a planet's net, makes the
    // map that planet: the design's triangle size (so the outlines fit its cells) and its cells.
    // A design of any other shape is refused with a message naming its size and the map's.
    static void loadDesign(Map& map, const QByteArray& data);
    // The same from a file: only a regular file of at most MAX_DESIGN_BYTES is read (counted while
    // reading, so a device or a pipe is never read without end). Throws DesignFileError naming
    // the file and the cause.
    static void loadDesignFile(Map& map, const QString& path);
    // A design of the largest cell array is a few megabytes; no file larger than this is one.
    static constexpr qint64 MAX_DESIGN_BYTES = qint64(64) * 1024 * 1024;

    // The tile-map text as UTF-16 (big-endian, byte-order mark), lines ending in a line feed.
    static QByteArray tileMapBytes(const Map& map);
    static QString tileMapText(const Map& map);
    // The terrain name the hex-map tool knows for a cell type.
    static QString tileMapName(const QString& type);

    // The path with ".ext" appended unless it already ends with it (case-sensitive).
    static QString withExtension(const QString& path, const QString& ext);
};

} // namespace worldbook
