#pragma once
// The square-grid canvas: cells are axis-aligned rectangles, with an optional hex overlay over the
// squares, room hiding for dungeon plans, its own menu bar and its own notes export. It shares the
// hex canvas's palette wiring, help boxes and export and print hooks.
#include "canvas/HexMapPanel.h"

#include <QPointer>

#include "model/Contour.h"
#include "model/MapKeySettings.h"
#include "render/SquareGeometry.h"

#include <QMenu>

namespace mapgen {

class MapKeyFrame;
class OnePageDungeonFrame;

class SquareMapPanel : public HexMapPanel {
    Q_OBJECT
public:
    // The document carries the cell counts, the content lists and the notes; numWide x numHigh
    // cells of cellWidth x cellHeight pixels are set on it. mapKeyValues go to the map key window.
    SquareMapPanel(int numWide, int numHigh, int cellWidth, int cellHeight, QWidget* parentFrame, HexBar* hexBar,
                   ToolApplication* sketcher, std::shared_ptr<MapData> data, std::optional<NumberSettings> numberSettings,
                   const MapKeySettings::SavedValues* mapKeyValues, ShowHidePanel* showHidePanel,
                   const QString& tracingImageName);
    ~SquareMapPanel() override;

    // ---- geometry ----
    int getHexPointX(int column, int row) const override;
    int getHexPointY(int column, int row) const override;
    // Always a cell, also outside the map.
    std::optional<QPoint> getSelectedHex(int x, int y) const override;
    bool isTrueColumns() const override { return false; }
    QPoint normalizePoint(QPointF pixel) const override;
    // Adds the click's snapped point (quarter cells of the current size) to the current line.
    void drawSnap(QMouseEvent* e) override;
    void drawSnap(QPointF pixel);
    SquareGeometry geometry() const;

    void recalculateAndSetSizes() override;
    RenderState renderState() const override;
    // The link for the side panels, marked as a square grid.
    CanvasLink squareCanvasLink();

    void actionPerformed(const util::ActionEvent& e) override;
    void createMenu(QMainWindow* frame) override;
    void exportNotes() override;
    // Shows or hides the room or corridor under the pointer; no popup away from one.
    void rightMouseClicked(QMouseEvent* e, int column, int row) override;

    SquareOverlay gridOverlay() const;
    bool isShowAllRooms() const;
    MapKeyFrame* getMapKeyFrame() const { return mapKeyFrame; }
    std::optional<NumberSettings> getNumberSettings() const { return numberSettings; }
    void setNumberSettings(const std::optional<NumberSettings>& s) { numberSettings = s; }
    // The popup of the last right click that met a room (null otherwise).
    QMenu* getRoomPopup() const { return roomPopup; }
    QAction* getRoomPopupItem() const { return roomPopupItem; }
    // The last one-page wizard opened from the menu.
    OnePageDungeonFrame* getOnePageDungeonFrame() const;

    // Reports the settings bar's classic and battlemat icon buttons to the handler; runs once the
    // bar is set (the bar arrives after construction), at the latest when the canvas is shown.
    void listenToIconButtons();

    QAction* squareOverlayMI = nullptr;
    QAction* hexColumnsOverlayMI = nullptr;
    QAction* hexRowsOverlayMI = nullptr;
    QAction* overrideHideMI = nullptr;
    QAction* editTitleMI = nullptr;
    QAction* editNoteMI = nullptr;
    QAction* onePageDungeonMI = nullptr;
    QAction* largeDrawTerrainMI = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    void quickUpload() override;
    bool zoomsAtOnce() const override { return true; }

private:
    void editTitle();
    // The room or corridor under a pixel point, the last drawn first.
    ContourPtr roomAt(QPointF pixel) const;

    MapKeyFrame* mapKeyFrame = nullptr;
    std::optional<NumberSettings> numberSettings;
    QPointer<QMenu> roomPopup;
    QAction* roomPopupItem = nullptr;
    ContourPtr roomPopupShape;
    QPointer<OnePageDungeonFrame> onePageFrame;
    QPointer<SettingsBar> iconButtonsOf;
};

} // namespace mapgen
