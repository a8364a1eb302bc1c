#include "city/CityGeneration.h"

#include <QElapsedTimer>

#include "city/BuildingGenerator.h"
#include "city/CityGenContext.h"
#include "city/CityGenReporter.h"
#include "compat/JavaMath.h"
#include "compat/NumberText.h"
#include "compat/Random.h"
#include "model/GeneratorData.h"
#include "model/MapData.h"
#include "model/Trace.h"
#include "render/CellSize.h"

namespace mapgen {

const QColor CityGeneration::LAND_COLOR(160, 215, 107);
const QString CityGeneration::BLANK_LAND_TEXTURE = QStringLiteral("greensward");
const QColor CityGeneration::SEA_COLOR(153, 204, 255);
const QColor CityGeneration::BEACH_COLOR(255, 248, 153);

namespace {

bool isTrue(const QString& text)
{
    return text.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
}

QString param(const std::map<QString, QString>& params, const char* name)
{
    const auto it = params.find(QString::fromLatin1(name));
    return it == params.end() ? QString() : it->second;
}

// A whole number of the generator data, or none for an empty or unreadable text.
std::optional<int> wholeNumber(const QString& text)
{
    try {
        return compat::parseInt(text);
    } catch (const compat::NumberFormatException&) {
        return std::nullopt;
    }
}

} // namespace

int CityGeneration::cellWidthFor(int cellSize)
{
    return cellSize + compat::jtrunc(cellSize * 0.1);
}

void CityGeneration::applyCellSize(MapData& document, int cellSize, bool processWide)
{
    const int width = cellWidthFor(cellSize);
    document.setHexHeight(cellSize);
    document.setHexWidth(width);
    if (processWide)
        CellSize::setHexSize(width, cellSize);
}

ContourPtr CityGeneration::makeLandShape(int w, int h, const Fill& fill)
{
    auto land = std::make_shared<Contour>(Contour::POLYGON, Contour::ABOVE, false, true, fill, Fill(QColor(Qt::black)),
                                          1.0, 0.0, false, Line::Creation_Style::BASIC);
    auto& points = land->getPoints();
    const int right = compat::wrapAdd(compat::wrapMul(300, w), 300);
    const int bottom = compat::wrapAdd(compat::wrapMul(300, h), 300);
    points.append(makePoint(-300, -300));
    points.append(makePoint(-300, bottom));
    points.append(makePoint(right, bottom));
    points.append(makePoint(right, -300));
    return land;
}

void CityGeneration::generateBlankCity(MapData& document, int cellSize, CityGenReporter& reporter)
{
    applyCellSize(document, cellSize, false);
    document.addContour(makeLandShape(document.getNumHexesWide(), document.getNumHexesHigh(), Fill(BLANK_LAND_TEXTURE)));
    reporter.repaint();
}

BuildingSettingsMap CityGeneration::getBuildingSettings(int population)
{
    BuildingSettingsMap settings;
    int used = 0;
    if (const auto buildings = model::GeneratorData::getBuildings()) {
        for (const auto& building : *buildings) {
            const auto& params = building.params;
            if (params.find(QStringLiteral("sv")) == params.end())
                continue;
            // A row whose numbers cannot be read (or whose "sv" is 0, which would divide by
            // zero) is left out like a row without "sv".
            const auto sv = wholeNumber(param(params, "sv"));
            const auto size = wholeNumber(param(params, "size"));
            const auto distance = wholeNumber(param(params, "distance"));
            if (!sv || *sv == 0 || !size || !distance) {
                traceLine(QStringLiteral("skipping building type ") + building.type
                          + QStringLiteral(": unreadable sv, size or distance"));
                continue;
            }
            int count = compat::jtrunc(static_cast<double>(population) / *sv + 0.4);
            if (count > 15) {
                const double r1 = compat::mathRandom();
                const double r2 = compat::mathRandom();
                const int d = compat::jtrunc((count / 10) * r1);
                count = r2 > 0.5 ? count + d : count - d;
            }
            BuildingSetting row(building.type, count, *size, isTrue(param(params, "isfarm")),
                                isTrue(param(params, "onroad")), isTrue(param(params, "densepack")),
                                BuildingGenerator::restrictionOfPlacement(param(params, "placement")), *distance);
            settings[buildingSettingKey(count, building.type)] = row;
            used += 6;
        }
    }
    const int remaining = std::max(0, (population - used) / 6);
    const QStringList names = model::GeneratorData::getRemainingBuildings();
    for (const QString& name : names) {
        const int count = remaining / static_cast<int>(names.size());
        settings[buildingSettingKey(count, name)] =
            BuildingSetting(name, count, 100, false, true, false, QStringLiteral("No Restrictions"), 0);
    }
    return settings;
}

BuildingSettingsMap CityGeneration::getVegetationSettings(const MapData& document, int forestPercent)
{
    return getVegetationSettings(document, forestPercent, model::GeneratorData::getVegetation());
}

BuildingSettingsMap CityGeneration::getVegetationSettings(const MapData& document, int forestPercent,
                                                          const QStringList& names)
{
    BuildingSettingsMap settings;
    const int cells = compat::wrapMul(document.getNumHexesHigh(), document.getNumHexesWide());
    for (const QString& name : names) {
        const int count = compat::wrapMul(cells, forestPercent) / 100 / static_cast<int>(names.size());
        settings[buildingSettingKey(count, name)] =
            BuildingSetting(name, count, 100, false, false, true, QStringLiteral("No Restriction"), 0);
    }
    return settings;
}

StreetGenConfig CityGeneration::makeStreetConfig(int P)
{
    StreetGenConfig config;
    config.segmentLength = 6.0;
    config.skipChance = 8.0;
    config.variance = 15;
    config.numStreetLinks = P / 400;
    config.numLongerStreets = P / 180;
    int shorter = P / 45;
    if (P > 19900)
        shorter = P / 20;
    else if (P > 9900)
        shorter = P / 25;
    else if (P > 2900)
        shorter = P / 30;
    else if (P > 900)
        shorter = P / 40;
    config.numShorterStreets = shorter;
    config.numStreets = shorter + P / 180;
    config.isCircular = false;
    return config;
}

int CityGeneration::wallThreshold(int wallChance, int population)
{
    return compat::wrapMul(wallChance, population / 500);
}

} // namespace mapgen
