#pragma once
// The parts of opening a map editor window that the hex tool and the city tool share: the
// window's title and the side panels linked to the new canvas.
#include <QString>
#include <optional>

#include "panels/CanvasLink.h"

class QWidget;

namespace mapgen {

class HexBar;
class MapData;
class MapPanel;
class OverviewNavigator;
class SettingsBar;
class ShowHidePanel;

class MapEditorSetup {
public:
    MapEditorSetup() = delete;

    // The side panels of a new editor window, each linked to its canvas.
    struct SidePanels {
        CanvasLink link;
        OverviewNavigator* navigator = nullptr;
        SettingsBar* bar = nullptr;
    };

    // "<tool> Edit Map ", then "Filename:<name> ID:<id>" for a map from a file, else "ID:<id>".
    static QString title(const QString& tool, const std::optional<QString>& file, const MapData& data);
    // Makes the overview navigator (it heads the show/hide list), links the palette to the canvas
    // and gives the canvas its settings bar, sized to the map's cells.
    static SidePanels linkSidePanels(MapPanel* canvas, HexBar* palette, ShowHidePanel* showHide, QWidget* frame,
                                     const MapData& data);
};

} // namespace mapgen
