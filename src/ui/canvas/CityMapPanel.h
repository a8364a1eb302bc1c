#pragma once
// The city canvas: the hex canvas with the city's population and the generator's widths. The
// city menus and the generation dialogs attach to it.
#include "canvas/HexMapPanel.h"

namespace mapgen {

class CityMapPanel : public HexMapPanel {
    Q_OBJECT
public:
    CityMapPanel(std::shared_ptr<MapData> data, QWidget* parentFrame, HexBar* hexBar, Sketcher* sketcher,
                 ShowHidePanel* showHidePanel, const QString& tracingImageName);

    int getPopulation() const { return population; }
    // The text read as a decimal integer; throws compat::NumberFormatException otherwise.
    void setPopulation(const QString& text);
    void setPopulation(int value) { population = value; }

    float getHighwayWidth() const { return highwayWidth; }
    float getStreetWidth() const { return streetWidth; }
    float getRiverWidth() const { return riverWidth; }

private:
    float highwayWidth = 120.0f;
    float streetWidth = 100.0f;
    float riverWidth = 360.0f;
    int population = 10000;
};

} // namespace mapgen
