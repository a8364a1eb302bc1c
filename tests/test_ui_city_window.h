/*
 * Builds the map editor window around a city canvas for tests. The constructor makes the window,
 * palette, show/hide panel, canvas and settings bar, links each of them to the canvas, installs
 * them in the window and shows it. The struct keeps plain pointers to these parts, and its
 * destructor deletes only the window.
 */
#pragma once
// The map editor window around a city canvas, put together the way the application does it.
#include <QMenuBar>
#include <memory>

#include "app/EditorWindow.h"
#include "app/Sketcher.h"
#include "canvas/CityMapPanel.h"
#include "model/MapData.h"
#include "palette/HexBar.h"
#include "panels/SettingsBar.h"
#include "panels/ShowHidePanel.h"
#include "util/ButtonGroupWithListener.h"

namespace cityui {

using namespace mapgen;

struct CityWindow {
    std::shared_ptr<MapData> doc;
    EditorWindow* window = nullptr;
    HexBar* palette = nullptr;
    ShowHidePanel* showHide = nullptr;
    CityMapPanel* canvas = nullptr;

    explicit CityWindow(std::shared_ptr<MapData> document, Sketcher* app = nullptr)
        : doc(std::move(document))
    {
        window = new EditorWindow;
        window->resize(1000, 700);
        palette = new HexBar(0, false);
        showHide = new ShowHidePanel;
        canvas = new CityMapPanel(doc, window, palette, app, showHide, QStringLiteral("None Set"));
        // The canvas link is taken once and handed to both the palette and the show/hide panel, so
        // both of them act on this one canvas.
        const CanvasLink link = canvas->canvasLink();
        palette->setMapPanel(link);
        auto* bar = new SettingsBar(SettingsBar::HEX, palette->getButtonGroup(), static_cast<QWidget*>(window), doc->getHexWidth(),
                                    doc->getHexHeight(), showHide);
        canvas->setDrawBar(bar);
        window->setCanvas(canvas);
        showHide->setMapPanel(link);
        window->setPalette(palette);
        canvas->finishOverviewSetup(window->getScrollPane());
        window->setSettingsBar(bar);
        window->show();
    }
    ~CityWindow() { delete window; }
    CityWindow(const CityWindow&) = delete;
    CityWindow& operator=(const CityWindow&) = delete;

    QMenuBar* bar() const { return window->menuBar(); }
};

} // namespace cityui
