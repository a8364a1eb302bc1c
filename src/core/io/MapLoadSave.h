#pragma once
// The city map file (".twx"): one XML element tree holding the map's size and title, every line,
// label, map item, shape and note, and the style tables and generator data name in force when it
// was saved. Written and read here; the dialogs go through MapFileUi.
#include <QByteArray>
#include <QString>
#include <memory>
#include <stdexcept>

#include "io/MapFileUi.h"
#include "model/CellSize.h"
#include "model/Text.h"

namespace mapgen {

class MapData;

// A map file that cannot be read (or a document that cannot be written); the message names the
// cause and, for reading, the line of the file.
class MapFileException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class MapLoadSave {
public:
    // Largest grid a file may ask for: the most cells a side the new-map fields take (the hex-map
    // tool's 500; the city tool's 300), and so many in all. Larger grids are refused on load.
    static constexpr int MAX_HEXES_PER_SIDE = 500;
    static constexpr qint64 MAX_HEXES = qint64(MAX_HEXES_PER_SIDE) * MAX_HEXES_PER_SIDE;
    // A map file larger than this is not read (the largest generated cities are a few MB); it
    // stops a device or an endless pipe, not a map.
    static constexpr qint64 MAX_FILE_BYTES = qint64(1) << 30;
    // Limits of what a file may hold, each far beyond anything the program writes: a file is
    // refused beyond them rather than costing minutes or gigabytes to load or paint.
    // All settings blobs together, decompressed (the packaged tables are about 100 KB).
    static constexpr qsizetype MAX_SETTINGS_BYTES = qsizetype(16) * 1024 * 1024;
    // A point coordinate, in model units (the largest map is 3,000,000 units a side).
    static constexpr int MAX_COORDINATE = 100000000;
    // Line, border and text widths and sizes, in model units (100 cells).
    static constexpr double MAX_STROKE = 30000.0;
    // A map item's width and height, in percent of its image.
    static constexpr int MAX_ITEM_PERCENT = 100000;
    // Characters of a label that is painted (text labels and map-item labels).
    static constexpr qsizetype MAX_LABEL_LENGTH = Text::MAX_LABEL_LENGTH;
    // A cell width or height outside what zoom and the cell size fields allow is refused on load.
    static constexpr int MIN_CELL_PIXELS = CellSize::MIN_CELL_PIXELS;
    static constexpr int MAX_CELL_PIXELS = CellSize::MAX_CELL_PIXELS;
    // The generator data used when a file names none.
    static const QString DEFAULT_GENERATOR_DATA;

    MapLoadSave() = delete;

    // "Save" (useCurrentFile true: the document's file when it has one) and "Save As" (false).
    // Asks for a file as needed, confirms overwriting, writes atomically and reports the outcome.
    // True when a file was written. Never changes the document's filename.
    static bool save(MapData& data, bool useCurrentFile, MapFileUi& ui = MapFileUi::headless());

    // "Load a City": asks for a file and reads it, with the "Loading Map" progress window. Null on
    // cancel or failure; a failure is reported as "Load Failed" with the file and the cause, and
    // leaves the style tables and generator data as they were.
    static std::unique_ptr<MapData> loadFile(MapFileUi& ui = MapFileUi::headless());

    // ---- without file choosers (tests, tools) ----

    // The file text of the document (UTF-8, no declaration, one element per line). Throws
    // MapFileException when a text of the document holds a character XML cannot carry.
    static QByteArray toXml(MapData& data);
    // Replaces the file at the path with the text, atomically: on any failure the previous file
    // is left as it was. Throws MapFileException.
    static void writeFile(const QString& path, const QByteArray& text);
    // Reads a map file's bytes into a new document and puts its style tables and generator data
    // in force. A file is refused when what it would put in force could not be saved within the
    // limits above. path is the file the bytes came from (it becomes the document's filename and the
    // folder of the catalogue images); it may be empty. Throws MapFileException; on failure
    // nothing in force has changed. The ui is asked only when the generator data is not found,
    // and told the progress texts.
    static std::unique_ptr<MapData> loadFromBytes(const QByteArray& bytes, const QString& path = QString(),
                                                  MapFileUi& ui = MapFileUi::headless());
    // How loadFromBytes reads the XML: a quick reader for the plain XML this program writes, with
    // QXmlStreamReader for everything else and for every fault (Automatic); or one of them alone,
    // for tests that compare them (QuickOnly refuses what the quick reader does not take).
    enum class XmlReading { Automatic, GeneralOnly, QuickOnly };
    static std::unique_ptr<MapData> loadFromBytes(const QByteArray& bytes, const QString& path, MapFileUi& ui,
                                                  XmlReading reading);
    // Reads the file at the path with loadFromBytes. Throws MapFileException.
    static std::unique_ptr<MapData> loadPath(const QString& path, MapFileUi& ui = MapFileUi::headless());
};

} // namespace mapgen
