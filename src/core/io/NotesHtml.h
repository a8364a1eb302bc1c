#pragma once
// The basic HTML pages made from a document's notes: the square-grid canvas's notes export and
// the one-page handout's page.
#include <QList>
#include <QSize>
#include <QString>

#include "model/Note.h"
#include "model/NoteKey.h"

namespace mapgen {

class MapData;

class NotesHtml {
public:
    NotesHtml() = delete;

    // Text from a map or a note as page text: "<", ">", "&" and '"' become entities, so a page
    // shows it as written and a file from someone else cannot add markup or scripts to it; every
    // character past ASCII becomes a numeric reference ("&#252;"), so the page reads the same
    // whatever character set a browser assumes.
    static QString escaped(const QString& text);

    // A description as one text: absent gives "", tabs give "tab: text" parts (rows joined by
    // "; ") separated by blanks.
    static QString descriptionText(const model::NoteDescription& description);
    // The notes of the notes map ordered by title in code-unit order; notes with the same title
    // keep the map's order, and every note is kept.
    static QList<model::NotePtr> locatedNotesByTitle(const NotesMap& notes);

    // "<html>\n<body>", the title as "<h1>" when there is one, "<h3>title</h3> <p>text</p>" for
    // each pre-note, located note and post-note, then "</html>".
    static QString squareNotesPage(MapData& data);
    // The handout page: title, the picture floated right at its size in points at dpi, then
    // "<p><b>title</b> text</p>" for each pre-note, located note and post-note.
    static QString onePagePage(MapData& data, const QString& pictureName, QSize pictureSize, int dpi);
};

} // namespace mapgen
