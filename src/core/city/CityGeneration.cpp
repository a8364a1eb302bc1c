/*
 * Builds a whole city by running its phases in a fixed order on one shared context. Land comes
 * first, then a coast and a river by chance, then highways. The wall, streets, buildings and
 * vegetation follow, and each needs the centre the highways provide. Each phase that runs is timed
 * and followed by a repaint, and a skipped phase still gets a row, so the returned list has one
 * entry per phase. Building and vegetation rows are derived from the generator data, the
 * population and the map size; street counts and the wall's chance grow with the population.
 */
#include "city/CityGeneration.h"

#include <QElapsedTimer>
#include <functional>

#include "city/BuildingGenerator.h"
#include "city/CityGenContext.h"
#include "city/CityGenReporter.h"
#include "city/CoastGenerator.h"
#include "city/HighwayGenerator.h"
#include "city/StreetGenerator.h"
#include "city/WallGenerator.h"
#include "compat/IntMath.h"
#include "compat/NumberText.h"
#include "compat/Random.h"
#include "compat/Trace.h"
#include "model/CellSize.h"
#include "model/GeneratorData.h"
#include "model/MapData.h"

namespace mapgen {

const QColor CityGeneration::LAND_COLOR(160, 215, 107);
const QString CityGeneration::BLANK_LAND_TEXTURE = QStringLiteral("greensward");

const QStringList& CityGeneration::requiredLineTypes()
{
    static const QStringList types = {HighwayGenerator::HIGHWAY_TYPE, QStringLiteral("road"),
                                      QStringLiteral("stone-wall")};
    return types;
}
const QColor CityGeneration::SEA_COLOR(153, 204, 255);
const QColor CityGeneration::BEACH_COLOR(255, 248, 153);

namespace {

bool isTrue(const QString& text)
{
    // Only a case-insensitive "true" counts; a missing parameter reads as empty text and so as
    // false.
    return text.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
}

QString param(const std::map<QString, QString>& params, const char* name)
{
    const auto it = params.find(QString::fromLatin1(name));
    // A missing parameter gives an empty text rather than an error.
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
    // Cells are made 10% wider than high, truncated: a cell size of 45 gives 45 + 4 = 49.
    return cellSize + compat::jtrunc(cellSize * 0.1);
}

void CityGeneration::applyCellSize(MapData& document, int cellSize, bool processWide)
{
    const int width = cellWidthFor(cellSize);
    document.setHexHeight(cellSize);
    document.setHexWidth(width);
    // Only the full-city path also sets the process-wide cell size; the blank city leaves it as it
    // is.
    if (processWide)
        CellSize::setHexSize(width, cellSize);
}

ContourPtr CityGeneration::makeLandShape(int w, int h, const Fill& fill)
{
    auto land = std::make_shared<Contour>(Contour::POLYGON, Contour::ABOVE, false, true, fill, Fill(QColor(Qt::black)),
                                          1.0, 0.0, false, Line::Creation_Style::BASIC);
    auto& points = land->getPoints();
    // The outline spans -300 to 300·w + 300 across and -300 to 300·h + 300 down, computed with
    // wrapping integer arithmetic; for example, w = 20 gives a right edge of 6300.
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

std::vector<CityGeneration::PhaseRun> CityGeneration::generateCompleteCity(const std::shared_ptr<MapData>& document,
                                                                         const Parameters& parameters,
                                                                         CityGenReporter& reporter)
{
    MapData& data = *document;
    // The context lives for this call only; each phase builds its generator on it when it runs, so
    // state such as the harbor left by the coast phase reaches the later phases.
    CityGenContext ctx(document, reporter);
    ctx.population = parameters.population;
    ctx.useIndexes = parameters.useIndexes;
    const int P = parameters.population;

    std::vector<PhaseRun> runs;
    // land, coast, river, highways, wall, streets, buildings, vegetation
    constexpr int kPhases = 8;
    // Only the phase body is timed, converted from nanoseconds to milliseconds, and a repaint
    // follows every phase that ran.
    auto run = [&](const char* name, bool wanted, const std::function<void()>& phase) {
        PhaseRun entry{QString::fromLatin1(name), wanted, 0.0};
        if (wanted) {
            // Skipped phases are counted too, so the number is the phase's place in the fixed
            // order of eight.
            reporter.phaseStarted(static_cast<int>(runs.size()) + 1, kPhases,
                                  QStringLiteral("Adding the ") + entry.name + QStringLiteral("..."));
            QElapsedTimer clock;
            clock.start();
            phase();
            entry.milliseconds = static_cast<double>(clock.nsecsElapsed()) / 1e6;
            reporter.repaint();
        }
        runs.push_back(entry);
    };
    // r x 100 below the threshold runs the phase; one draw per chance, always taken.
    auto chance = [](int threshold) {
        // Each chance is evaluated before run is called, and its draw is made whatever the
        // threshold, so the number of draws never depends on the threshold's value; r = 0.25
        // against a threshold of 30 gives 25 < 30, so the phase runs.
        const double r = compat::mathRandom();
        return r * 100 < threshold;
    };

    run("land", true, [&] {
        applyCellSize(data, parameters.cellSize, true);
        data.addContour(makeLandShape(data.getNumHexesWide(), data.getNumHexesHigh(), Fill(LAND_COLOR)));
    });
    run("coast", chance(parameters.harborChance), [&] {
        CoastGenerator(ctx).generateHarbor(0, 135, 0, CoastGenerator::ALL_RANDOM, SEA_COLOR, BEACH_COLOR);
    });
    run("river", chance(parameters.riverChance), [&] {
        CoastGenerator(ctx).generateRiver(QStringLiteral("Random"), QStringLiteral("Random"), 4.0, 4.0, 5);
    });
    run("highways", true, [&] {
        traceLine(QStringLiteral("about to gen main roads"));
        const QString random = QStringLiteral("Random");
        HighwayGenerator(ctx).generateMainRoads(random, random, random, random, 4.0, 5);
    });

    // The wall, the streets and the placement all measure from the city centre; when the
    // highways gave none, they are skipped with one report instead of failing one by one.
    const bool centred = ctx.getIntersectionPoint().has_value();
    if (!centred) {
        reporter.message(QStringLiteral("No Highways or City Center"),
                         QStringLiteral("The highways of the new city do not cross, so it has no center.\n\n"
                                        "The wall, the streets, the buildings and the vegetation were not generated."));
    }

    // The wall's draw is taken even without a centre; wallThreshold(20, 10000) is 20 · 20 = 400,
    // which r × 100 never reaches, so the wall is then certain.
    const bool wall = chance(wallThreshold(parameters.wallChance, P));
    run("wall", centred && wall, [&] {
        traceLine(QStringLiteral("about to gen wall"));
        WallGenerator(ctx).generateWall(100.0, 30.0, 20.0, 35);
        traceLine(QStringLiteral("got wall"));
    });
    run("streets", centred, [&] {
        StreetGenConfig config = makeStreetConfig(P);
        traceLine(QStringLiteral("about to gen streets"));
        StreetGenerator(ctx).generateStreets(QStringLiteral("Random"), config);
        traceLine(QStringLiteral("repaint"));
    });
    run("buildings", centred, [&] {
        traceLine(QStringLiteral("about to start buildings"));
        // Buildings and vegetation each get a new generator, so neither shares the other's shape
        // cache.
        BuildingGenerator(ctx).generateBuildings(getBuildingSettings(P));
    });
    run("vegetation", centred, [&] {
        BuildingGenerator(ctx).generateVegetation(getVegetationSettings(data, parameters.forestPercent));
    });
    return runs;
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
            // The count is population / sv plus 0.4, truncated: 10000 / 600 + 0.4 gives 17. Above
            // 15 it moves by up to a tenth, using integer division, in either direction: 40 with
            // r1 = 0.6 gives d = 2, so 42 or 38, while 17 gives 1 · r1, which truncates to 0.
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
            // Rows with the same count and type overwrite each other, and the padded key puts
            // smaller counts first.
            settings[buildingSettingKey(count, building.type)] = row;
            // Each row read from the data removes 6 from the population left for the remaining
            // buildings, whatever its count.
            used += 6;
        }
    }
    // With population 10000 and 20 data rows, (10000 - 120) / 6 = 1646, shared evenly and
    // truncated among the remaining names; the division sits inside the loop, so an empty list
    // never divides by zero.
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
    // For 30 × 40 cells at 25% with 5 names, each plant gets 1200 · 25 / 100 / 5 = 60; plants are
    // dense-packed and not tied to roads.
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
    // For P = 10000 this gives 25 links and 55 longer streets; shorter is 10000 / 25 = 400, since
    // P is above 9900, so 455 streets in all.
    config.numStreetLinks = P / 400;
    config.numLongerStreets = P / 180;
    int shorter = P / 45;
    // The bands are checked from the largest down, so each population takes the divisor of its
    // highest band; populations of 900 and below keep P / 45.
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
    // Integer division makes the threshold 0 below a population of 500, and then the wall never
    // runs.
    return compat::wrapMul(wallChance, population / 500);
}

} // namespace mapgen
