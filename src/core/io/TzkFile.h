#pragma once
// The tile-map text (".tzk") the world-map window exports, read into a new hex map: one terrain
// cell per line, column by column, then the planet's outlines as shapes. The file is UTF-16 with
// a byte-order mark; its first line gives the grid ("W,H,26x28,truerows ...").
#include <QByteArray>
#include <QString>
#include <memory>
#include <stdexcept>

namespace mapgen {

class MapData;

// A tile-map file that cannot be read; the message says what is wrong and, where it can, on
// which line.
class TzkFileException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TzkFile {
public:
    TzkFile() = delete;

    // Largest file read: room for the largest grid the map files allow at the longest line the
    // export writes, and a bound on what is held while reading.
    static constexpr qsizetype MAX_BYTES = qsizetype(128) * 1024 * 1024;
    // Points of one outline line (the export writes 15).
    static constexpr int MAX_OUTLINE_POINTS = 100000;
    // Characters of a name or a number in a cell or outline line (the export writes at most 20).
    static constexpr int MAX_FIELD_CHARS = 100;

    struct Map {
        std::unique_ptr<MapData> data;
        // The grid's layout: true rows (as the export writes it) or true columns.
        bool trueColumns = false;
    };

    // Reads the file's bytes into a new document (the grid's size and cell size from the header,
    // terrain and icy flag per cell, the outlines as shapes, no undo entries). The header and the
    // count of lines are checked before any line is read. Throws TzkFileException with the cause;
    // nothing is kept of a file that is refused.
    static Map read(const QByteArray& bytes);
    // Reads the regular file at the path (at most MAX_BYTES) as read does, checking the header and
    // the count of lines while the bytes come in, so that a file that cannot be a tile map is
    // refused without being read whole. Throws TzkFileException.
    static Map readPath(const QString& path);
    // The hex-map terrain name for a name in the file: the export's renamings undone.
    static QString terrainName(const QString& name);
};

} // namespace mapgen
