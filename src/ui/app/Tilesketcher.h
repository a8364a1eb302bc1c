#pragma once
// The hex-map tool's application: the start screen for a new hex map (size, cell size,
// orientation, terrain mix), the worker that creates the empty document, and the one map editor
// window around a hex canvas with the hex tool's menu bar.
#include <QImage>
#include <QPointer>
#include <memory>
#include <optional>

#include "app/EditorWindow.h"
#include "app/Sketcher.h"
#include "app/TerrainBar.h"

class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QSpinBox;
class QThread;

namespace mapgen {

class EditorWindow;
class HexMapPanel;
class MapData;
class MapFileUi;
class MapPanel;
class ProgressWindow;
class TerrainBar;

class Tilesketcher : public Sketcher {
    Q_OBJECT
public:
    static QString qualifiedName() { return QStringLiteral("mapgen.Tilesketcher"); }
    static QString VERSION() { return QStringLiteral("1.74.0"); }
    static QString mapEditorTitle() { return QStringLiteral("Tilesketcher Map Editor"); }
    static QString confirmCloseText()
    {
        return QStringLiteral("Closing this window will close this Tilesketcher map \nand you will lose any changes "
                              "since you last saved. \n\nDo you still wish to close the window?");
    }

    // The program: registers the tool, starts it, shows the start screen and runs the event loop.
    static int main(const QStringList& arguments);
    static void registerTool();

    Tilesketcher();
    ~Tilesketcher() override;

    // The start screen's buttons by their source.
    void actionPerformed(QObject* source);
    // A terrain-mix spinner changed: the eleven row subtotals again.
    void stateChanged();

    // Opens the editor window on the document (the file may be absent); null after "Existing Map
    // Open" when a map is open already.
    MapPanel* createMap(const std::shared_ptr<MapData>& document, const std::optional<QString>& file);
    // "Load Map": a map file this tool (or the city tool) saved, or a world map's tile-map export
    // (".tzk"), in a new editor window. Null on cancel, on a file that is not a readable map
    // (reported as "Load Failed") and while a map is open.
    HexMapPanel* loadMap();
    // Forgets the open canvas after clearing its two underlay images.
    void reset();
    void restart() {}
    void createAdvancedFrame() {}
    void setAdvancedFrameValues(int) {}
    // For a row 0..10, each of that row's spinner values / 100.0 (none exist: empty).
    QList<double> getTerrainProbabilities(int row) const;
    // The sum of the spinners' values; shown in the row's subtotal label when there is one.
    double updateSubtotal(const QList<double>& spinnerValues, int row);

    void loadBackground(const QString& name);
    // The editor's close request: "Confirm Close"; Yes closes this map, the process goes on.
    void confirmClose();

    // ---- state for tests and the window ----
    HexMapPanel* getCanvas() const { return hmp; }
    EditorWindow* getEditorWindow() const { return editorWindow_; }
    TerrainBar* getTerrainBar() const { return terrainBar_; }
    const QImage& getBackground() const { return background; }
    QSpinBox* getWidthSpinner() const { return widthSpinner; }
    QSpinBox* getHeightSpinner() const { return heightSpinner; }
    QSpinBox* getHexWidthSpinner() const { return hexWidthSpinner; }
    QSpinBox* getHexHeightSpinner() const { return hexHeightSpinner; }
    QComboBox* getRowsColumnsList() const { return rowsColumnsList; }
    QComboBox* getSolidTerrainList() const { return solidTerrainList; }
    QAbstractButton* getTerrainToggle(int index) const;
    QPushButton* getLoadButton() const { return loadButton; }
    QPushButton* getImportButton() const { return importButton; }
    // Whether the map-creation worker is still running; waits up to ms for it (processing events).
    bool isCreatingMap() const;
    bool waitForMapCreation(int ms);

protected:
    void setupGuiWidgets() override;
    void setIcons() override;

private:
    // "Existing Map Open" when a map is open; true then.
    bool refuseSecondMap() const;
    void createSettingsPanel();
    void startMapCreation();
    void finishMapCreation(const std::shared_ptr<MapData>& document, bool outOfMemory, const QString& error);
    // The tile-map text at the path in a new editor window; a refused file is reported through the ui.
    HexMapPanel* loadTileMap(MapFileUi& ui, const QString& path);
    // The tool's packaged line styles, text styles and textures, put in force for a new map.
    void useToolTables();

    QPushButton* normalTerrainTButton = nullptr;
    QPushButton* islandsTerrainTButton = nullptr;
    QPushButton* lowOceanTerrainTButton = nullptr;
    QPushButton* customTerrainTButton = nullptr;
    QPushButton* solidTerrainTButton = nullptr;
    QButtonGroup* terrainGroup = nullptr;
    QSpinBox* widthSpinner = nullptr;
    QSpinBox* heightSpinner = nullptr;
    QSpinBox* hexWidthSpinner = nullptr;
    QSpinBox* hexHeightSpinner = nullptr;
    QComboBox* rowsColumnsList = nullptr;
    QComboBox* solidTerrainList = nullptr;

    HexMapPanel* hmp = nullptr;
    QPointer<EditorWindow> editorWindow_;
    QPointer<TerrainBar> terrainBar_;
    QPointer<ProgressWindow> progress_;
    QThread* worker_ = nullptr;
};

} // namespace mapgen
