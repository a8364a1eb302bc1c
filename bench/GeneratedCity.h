#pragma once
// The default one-step city (population 5000, 120 x 100 cells, cell size 10, chances 85 / 85 / 5 /
// 25) generated with the packaged tables, art and generator data, for the render programs.
// Seed the random source before calling.
#include <memory>

#include "city/CityGenReporter.h"
#include "city/CityGeneration.h"
#include "model/GeneratorData.h"
#include "model/MapData.h"
#include "model/TableLoader.h"

namespace generated {

// A one-step city of the given population on wide x high cells, with the packaged tables.
inline std::shared_ptr<mapgen::MapData> city(int population, int wide, int high)
{
    using namespace mapgen;
    model::TableLoader::setupTextures();
    model::TableLoader::setupLineStyles();
    model::TableLoader::setupTextStyles();
    model::TableLoader::setupMapItems();
    model::GeneratorData::parseResource(QStringLiteral("city-medieval-gensettings.properties"));
    auto data = std::make_shared<MapData>(wide, high, QString());
    TraceReporter reporter;
    CityGeneration::Parameters params;
    params.population = population;
    CityGeneration::generateCompleteCity(data, params, reporter);
    return data;
}

inline std::shared_ptr<mapgen::MapData> defaultCity()
{
    auto data = city(mapgen::CityGeneration::Parameters().population, 120, 100);
    // The crops centre on the city; a seed without a highway crossing centres on the map.
    if (!data->getIntersectionPt())
        data->setIntersectionPt(data->getMapSize().center());
    return data;
}

} // namespace generated
