#pragma once
// "Export Notes as basic HTML" of the city canvas: one HTML page with the notes of the city's map
// items, and beside it one PNG picture per located item, cut from the map around the item.
#include <QRect>
#include <QSize>
#include <QString>
#include <functional>
#include <map>
#include <memory>

#include "model/MapItem.h"
#include "model/Note.h"
#include "render/RenderState.h"

class QWidget;

namespace mapgen {

class MapData;
class MapPanel;

class CityNotesExport {
public:
    CityNotesExport() = delete;

    // The whole export with its chooser, questions and messages; GUI thread.
    static void exportNotes(MapPanel* canvas);

    // ---- the parts, for the export and its tests ----
    struct Entry {
        model::NotePtr note;
        MapItemPtr item; // null when the item has no location
    };
    // Entry key -> entry, sorted by key; a later item with an equal key replaces the earlier.
    using Entries = std::map<QString, Entry>;
    static Entries collectEntries(const MapData& data);
    // The item's label when it is not blank, else its id; then " " and the note's title.
    static QString entryKey(const MapItem& item, const model::Note& note);
    // The key as a file name that stays inside the page's folder: path separators, characters
    // that file systems refuse and control characters become "_", and a name of dots only or
    // starting with a dot gets a leading "_".
    static QString safeFileName(const QString& key);
    // The part of the map picture (size `image`) shown for an item at `location` (model units)
    // of width `percent` at cell size (cellWidth, cellHeight), 4 : 3, clamped into the picture.
    static QRect cropFor(QPoint location, int percent, int cellWidth, int cellHeight, QSize image);
    // The page; `pictureOf` gives each located entry's picture rectangle (its size is written in
    // the image tag). Image file names are safeFileName(key) + ".png".
    static QString page(const Entries& entries, const std::function<QRect(const QString& key)>& pictureOf);
    // Writes page and pictures into the folder of `htmlPath`; the pictures are rendered from the
    // document at the cell size. Returns false after a message when something failed.
    static bool write(MapData& data, const QString& htmlPath, int cellWidth, int cellHeight, const RenderState& state,
                      QWidget* parent);
};

} // namespace mapgen
