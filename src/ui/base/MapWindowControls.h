#pragma once
// What a canvas or a long job asks of the map window around it: lock editing while a job owns
// the document, show a job's progress, take the canvas's menu bar and refresh the unsaved-changes
// mark. The editor windows implement it; canvases and jobs find it with `of` and need not know
// which window they sit in.
#include <QString>
#include <QWidget>

class QMenuBar;

namespace mapgen {

class MapWindowControls {
public:
    // The controls of the given window; null when it is not a map window (or is null).
    static MapWindowControls* of(QWidget* window) { return dynamic_cast<MapWindowControls*>(window); }

    // While a job changes the document the menus and side panels take no input.
    virtual void setEditingBlocked(bool blocked) = 0;
    // The long-phase progress bar.
    virtual void progressStart(int total, const QString& status) = 0;
    virtual void progressUpdate(int value, const QString& status) = 0;
    virtual void progressEnd() = 0;
    // The canvas's menu bar replaces the window's.
    virtual void installMenuBar(QMenuBar* bar) = 0;
    // Asks the canvas whether its document has unsaved changes and shows the mark.
    virtual void updateUnsavedMark() = 0;

protected:
    ~MapWindowControls() = default;
};

} // namespace mapgen
