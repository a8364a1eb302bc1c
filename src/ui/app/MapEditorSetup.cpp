/*
 * Builds the parts of a map editor window that depend on the new canvas: the window title from the
 * tool name, file and upload id, and the side panels, where the palette and settings bar are wired
 * to the canvas through one canvas link.
 */
#include "app/MapEditorSetup.h"

#include <QFileInfo>

#include "canvas/MapPanel.h"
#include "canvas/OverviewNavigator.h"
#include "model/MapData.h"
#include "palette/HexBar.h"
#include "panels/SettingsBar.h"
#include "util/ButtonGroupWithListener.h"

namespace mapgen {

QString MapEditorSetup::title(const QString& tool, const std::optional<QString>& file, const MapData& data)
{
    QString title = tool + QStringLiteral(" Edit Map ");
    // Only the file name is shown, not its folder: tool "Hex", file "/maps/a.xml", id 7 gives "Hex
    // Edit Map Filename:a.xml ID:7".
    if (file)
        title += QStringLiteral("Filename:") + QFileInfo(*file).fileName() + QStringLiteral(" ID:")
                 + QString::number(data.getUploadId());
    else
        title += QStringLiteral("ID:") + QString::number(data.getUploadId());
    return title;
}

MapEditorSetup::SidePanels MapEditorSetup::linkSidePanels(MapPanel* canvas, HexBar* palette, ShowHidePanel* showHide,
                                                          QWidget* frame, const MapData& data)
{
    SidePanels panels;
    panels.link = canvas->canvasLink();
    panels.navigator = new OverviewNavigator(canvas);
    // The navigator is put into the link before the palette is given it, so the palette's link
    // names the navigator.
    panels.link.overviewNavigator = panels.navigator;
    palette->setMapPanel(panels.link);
    // The settings bar shares the palette's button group and gets the map's cell width and height.
    panels.bar = new SettingsBar(SettingsBar::HEX, palette->getButtonGroup(), frame, data.getHexWidth(),
                                 data.getHexHeight(), showHide);
    canvas->setDrawBar(panels.bar);
    return panels;
}

} // namespace mapgen
