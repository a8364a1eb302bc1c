#pragma once
// "Export Notes as basic HTML" of the city canvas: one HTML page with the notes of the city's map
// items, and beside it one PNG picture per located item, cut from the map around the item.
#include <QRect>
#include <QSize>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>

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

    // The whole export with its chooser, questions and messages; GUI thread. The pictures are
    // made on a worker while the window shows the map and blocks editing, with a progress window
    // that counts them and can cancel; the page is written, and "File Saved" shown, once they
    // are all done.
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
    // The picture file of each entry with an item, in the page's folder: key + ".png" as it is.
    // The two characters no file name holds, "/" and NUL, become "_"; a key too long for a file
    // name is cut so that it fits with ".png". A name so changed that another entry's name is
    // the same gets " (2)", " (3)", ... before ".png", so that no picture replaces another.
    static std::map<QString, QString> pictureNames(const Entries& entries);
    // A picture's file name as the page's image tag names it, a link relative to the page: what a
    // link reads otherwise ("%", "#", "?", ":", "\", control characters, a blank at either end)
    // is percent-escaped, then the text is made safe for the page's markup.
    static QString pictureSource(const QString& fileName);
    // The part of the map picture (size `image`) shown for an item at `location` (model units)
    // of width `percent` at cell size (cellWidth, cellHeight), 4 : 3, clamped into the picture.
    static QRect cropFor(QPoint location, int percent, int cellWidth, int cellHeight, QSize image);
    // The page; `pictureOf` gives each located entry's picture rectangle (its size is written in
    // the image tag). The image tags name the files of pictureNames.
    static QString page(const Entries& entries, const std::function<QRect(const QString& key)>& pictureOf);
    // A failure of the pictures or the page, with the box the user is shown for it.
    struct Failure : std::runtime_error {
        Failure(QString title, QString text)
            : std::runtime_error(text.toStdString())
            , title(std::move(title))
            , text(std::move(text))
        {
        }
        QString title;
        QString text;
    };
    // Thrown when `progress` asks to stop.
    struct Cancelled {};
    // Called after each picture with how many are written of how many; false stops the export.
    using Progress = std::function<bool(int written, int total)>;
    // Renders and saves the pictures into the folder of `htmlPath` (any thread that may read the
    // document) and returns the page, which the caller writes. Throws Failure or Cancelled.
    static QString writePictures(MapData& data, const QString& htmlPath, int cellWidth, int cellHeight,
                                 const RenderState& state, const Progress& progress = nullptr);
    // Writes the page whole or not at all. Throws Failure.
    static void writePage(const QString& htmlPath, const QString& html);
    // Both, on this thread. Returns false after a message when something failed.
    static bool write(MapData& data, const QString& htmlPath, int cellWidth, int cellHeight, const RenderState& state,
                      QWidget* parent);

    // The export running on a canvas, or null.
    static QObject* running(const MapPanel* canvas);
};

} // namespace mapgen
