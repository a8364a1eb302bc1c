#pragma once
// What the palette and the side panels need from the canvas, without knowing the canvas class:
// the document their edits go to, a repaint of the editor window, and the canvas's handlers that
// the panels call as the canvas's listeners. The editor window fills one and hands it to the
// palette's, the shape panel's and the show/hide panel's setMapPanel. Unset members are skipped.
#include <QAbstractButton>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "util/ActionEvent.h"

namespace mapgen {

class MapData;

struct CanvasLink {
    // The canvas widget itself (the styled-line buttons paint textured samples through it).
    QPointer<QWidget> canvas;
    // The document that the palette's live edits go to.
    std::function<MapData*()> document;
    // Repaints the editor window's content (the canvas and its navigator).
    std::function<void()> repaint;
    // The canvas's setCurrentLine(none).
    std::function<void()> clearCurrentLine;
    // The canvas's action handler as listener of the tool group: called with the group's event
    // (source the group, command the selected tool's) whenever a member of the group acts.
    util::ActionListener toolAction;
    // The canvas's overview navigator, put at the top of the show/hide panel; may be absent.
    QPointer<QWidget> overviewNavigator;
    // A square-grid canvas (the show/hide panel drops "Show Elevation" for it).
    bool squareGrid = false;
    // Whether the canvas has a tracing image loaded.
    std::function<bool()> hasUnderlay;

    MapData* doc() const { return document ? document() : nullptr; }
    void paint() const
    {
        if (repaint)
            repaint();
    }
};

} // namespace mapgen
