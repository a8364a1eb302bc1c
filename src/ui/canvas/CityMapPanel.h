#pragma once
// The city canvas: the hex canvas with the city's population and the generator's widths, the
// city's menu bar and its own menu items (New, Mark City Center, the Generate items, About).
#include "canvas/HexMapPanel.h"

namespace mapgen {

class CityMapPanel : public HexMapPanel {
    Q_OBJECT
public:
    CityMapPanel(std::shared_ptr<MapData> data, QWidget* parentFrame, HexBar* hexBar, ToolApplication* sketcher,
                 ShowHidePanel* showHidePanel, const QString& tracingImageName);

    int getPopulation() const { return population; }
    // The text read as a decimal integer; throws compat::NumberFormatException otherwise.
    void setPopulation(const QString& text);
    void setPopulation(int value) { population = value; }

    float getHighwayWidth() const { return highwayWidth; }
    float getStreetWidth() const { return streetWidth; }
    float getRiverWidth() const { return riverWidth; }

    // ---- menus ----
    // The city menu bar: File, Edit, Configure, Generate, Help.
    void createMenu(QMainWindow* frame) override;
    // The city's own items first; every other event (and "New" after its question) goes on to
    // the hex canvas's handler.
    void actionPerformed(const util::ActionEvent& e) override;
    // "Export Notes as basic HTML": the city's notes page with a picture per located note.
    void exportNotes() override;
    // Whether the next click on the map marks the city centre.
    bool isMarkingCityCenter() const { return markingCityCenter; }

private:
    void requestNew();
    // The generation windows: made over the map window, centred and sized as each needs.
    template <typename Frame, typename... Args>
    Frame* showGenerationWindow(bool sizeBeforeCentring, QSize fixedSize, Args&&... args);
    bool hasCityCenter();

    QAction* newMI = nullptr;
    QAction* markCityCenterMI = nullptr;
    QAction* genHarborMI = nullptr;
    QAction* genRiverMI = nullptr;
    QAction* genHighwaysMI = nullptr;
    QAction* genWallMI = nullptr;
    QAction* genStreetsMI = nullptr;
    QAction* genBuildingsMI = nullptr;
    QAction* genVegetationMI = nullptr;

    float highwayWidth = 120.0f;
    float streetWidth = 100.0f;
    float riverWidth = 360.0f;
    int population = 10000;
};

} // namespace mapgen
