#pragma once
// A whole city in one step: the land, then coast, river, highways, wall, streets, buildings and
// vegetation in a fixed order with fixed arguments, the optional phases decided by chance draws.
// Also the blank city (land only) and the two settings tables built from the population and the
// forest coverage. Runs on the caller's thread; the caller owns any window and worker.
#include <QColor>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "city/BuildingSetting.h"
#include "city/StreetGenConfig.h"
#include "model/Contour.h"

namespace mapgen {

class CityGenReporter;
class MapData;

class CityGeneration {
public:
    // The choices of the new-city dialog.
    struct Parameters {
        int population = 5000;
        int harborChance = 85;  // percent
        int riverChance = 85;   // percent
        int wallChance = 5;     // percent per 500 people
        int forestPercent = 25; // percent of the cells
        int cellSize = 10;      // pixels: the cell height; the width is a tenth more
        bool useIndexes = true; // spatial indexes in the placement checks (same results either way)
    };

    // One phase of a complete city: whether it ran and how long it took.
    struct PhaseRun {
        QString name;
        bool ran = false;
        double milliseconds = 0.0;
    };

    static const QColor LAND_COLOR;          // (160, 215, 107)
    static const QString BLANK_LAND_TEXTURE; // "greensward"
    static const QColor SEA_COLOR;           // (153, 204, 255)
    static const QColor BEACH_COLOR;         // (255, 248, 153)

    // The line types the generator draws with: highways, streets and the wall. A line-style table
    // without one of them cannot make a complete city.
    static const QStringList& requiredLineTypes();

    // The cell width for a cell height of s pixels: s plus a tenth, truncated (10 -> 11, 25 -> 27).
    static int cellWidthFor(int cellSize);
    // Puts the cell size on the document (and, for a complete city, on the process-wide canvas size).
    static void applyCellSize(MapData& document, int cellSize, bool processWide);
    // The land: one passable polygon over the map and a margin of one cell.
    static ContourPtr makeLandShape(int numHexesWide, int numHexesHigh, const Fill& fill);

    // A new blank city: the cell size and the land shape with the "greensward" texture.
    static void generateBlankCity(MapData& document, int cellSize, CityGenReporter& reporter);
    // A new complete city on the (empty) document. Phases that need a city centre are skipped,
    // with one report, when the highways found none. Returns every phase in order.
    static std::vector<PhaseRun> generateCompleteCity(const std::shared_ptr<MapData>& document,
                                                      const Parameters& parameters, CityGenReporter& reporter);

    // Rows for the generator data's building types, then the filler houses, for a population.
    static BuildingSettingsMap getBuildingSettings(int population);
    // Rows for the vegetation names, covering forestPercent of the document's cells.
    static BuildingSettingsMap getVegetationSettings(const MapData& document, int forestPercent);
    // The same for the given plant names.
    static BuildingSettingsMap getVegetationSettings(const MapData& document, int forestPercent,
                                                     const QStringList& names);
    // The street configuration for a population.
    static StreetGenConfig makeStreetConfig(int population);
    // The wall's chance threshold: the chance per 500 people times whole 500s.
    static int wallThreshold(int wallChance, int population);
};

} // namespace mapgen
