/*
 * Tests the population-driven rules of CityGeneration: street counts, the wall threshold, cell
 * width, the land shape, building and vegetation rows, and the complete phase run. The
 * CitySettings fixture parses hand-built building rows into GeneratorData and resets it after each
 * test. CompleteCity loads line types, the catalogue and generator data once per suite. Its
 * generate helper runs generateCompleteCity under a seeded random source and returns the phase
 * list, and the optional map too. Building row keys start with a zero-padded count, so every row
 * map iterates in ascending count.
 */
#include <gtest/gtest.h>

#include "city/BuildingGenerator.h"
#include "city/CityGeneration.h"
#include "test_city_buildings_fixture.h"
#include "TestSupport.h"

using namespace mapgen;
using cityfixture::RecordingReporter;

namespace {

class CitySettings : public ::testing::Test {
protected:
    // Clears the parsed rows so one test's buildings never reach the next.
    void TearDown() override { model::GeneratorData::reset(); }

    // Resets before parsing so only the given rows are present, wrapped in the datagen/buildings
    // elements the parser reads.
    static void loadBuildings(const QByteArray& rows)
    {
        model::GeneratorData::reset();
        model::GeneratorData::parseSettings(QByteArray("<datagen><buildings>") + rows
                                            + QByteArray("</buildings></datagen>"));
    }
};

// Builds one building element with isfarm false, distance 12 and densepack false fixed. Size,
// onroad and placement default to 100, "true" and "any".
QByteArray row(const char* type, const char* sv, const char* size = "100", const char* onroad = "true",
               const char* placement = "any")
{
    return QStringLiteral("<building type=\"%1\" sv=\"%2\" size=\"%3\" onroad=\"%4\" isfarm=\"false\" "
                          "placement=\"%5\" distance=\"12\" densepack=\"false\"/>")
        .arg(QString::fromLatin1(type), QString::fromLatin1(sv), QString::fromLatin1(size),
             QString::fromLatin1(onroad), QString::fromLatin1(placement))
        .toLatin1();
}

} // namespace

// In every row of the table, streets equals longer plus shorter (27 + 166 = 193) and links equal
// the population over 400, truncated (5000 / 400 = 12.5 gives 12).
TEST(CityGenerationRules, StreetConfigurationFromPopulation)
{
    struct Case {
        int P, longer, shorter, streets, links;
    };
    const Case cases[] = {
        {5000, 27, 166, 193, 12}, {100, 0, 2, 2, 0},        {900, 5, 20, 25, 2},          {1000, 5, 25, 30, 2},
        {3000, 16, 100, 116, 7},  {10000, 55, 400, 455, 25}, {50000, 277, 2500, 2777, 125},
    };
    for (const auto& c : cases) {
        const StreetGenConfig config = CityGeneration::makeStreetConfig(c.P);
        EXPECT_EQ(config.numLongerStreets, c.longer) << c.P;
        EXPECT_EQ(config.numShorterStreets, c.shorter) << c.P;
        EXPECT_EQ(config.numStreets, c.streets) << c.P;
        EXPECT_EQ(config.numStreetLinks, c.links) << c.P;
        EXPECT_EQ(config.segmentLength, 6.0);
        EXPECT_EQ(config.skipChance, 8.0);
        EXPECT_EQ(config.variance, 15);
        EXPECT_FALSE(config.isCircular);
        EXPECT_EQ(config.mapWidth, 0);
        EXPECT_EQ(config.mapHeight, 0);
    }
    // The threshold is the chance times the population over 500, in integer division: 5 x (5000 /
    // 500) = 50, and 499 / 500 = 0 gives 0 whatever the chance.
    EXPECT_EQ(CityGeneration::wallThreshold(5, 5000), 50);
    EXPECT_EQ(CityGeneration::wallThreshold(5, 499), 0);
    EXPECT_EQ(CityGeneration::wallThreshold(100, 50000), 10000);
    // A cell height of 25 gives width 27, the same value the blank city stores below.
    EXPECT_EQ(CityGeneration::cellWidthFor(10), 11);
    EXPECT_EQ(CityGeneration::cellWidthFor(25), 27);
}

TEST(CityGenerationRules, LandShapes)
{
    // The polygon reaches 300 units past every edge: 120 cells x 300 + 300 = 36300 and 100 x 300 +
    // 300 = 30300. The corners run top-left, bottom-left, bottom-right, top-right.
    const auto land = CityGeneration::makeLandShape(120, 100, Fill(CityGeneration::LAND_COLOR));
    const QList<QPoint> corners{{-300, -300}, {-300, 30300}, {36300, 30300}, {36300, -300}};
    ASSERT_EQ(land->getPoints().size(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(*land->getPoints()[i], corners[i]);
    EXPECT_EQ(land->getType(), Contour::POLYGON);
    EXPECT_EQ(land->getLayer(), Contour::ABOVE);
    EXPECT_TRUE(land->isPassable());
    EXPECT_FALSE(land->isRoomOrCorridor());
    EXPECT_FALSE(land->isSnap());
    EXPECT_EQ(land->getOpacity(), 1.0);
    EXPECT_EQ(land->getWidth(), 0.0);
    EXPECT_EQ(land->getCreationStyle(), Line::Creation_Style::BASIC);
    EXPECT_EQ(std::get<QColor>(land->getFill()), QColor(160, 215, 107));

    // The blank city fills its land with the named texture "greensward" rather than a colour. It
    // adds one undo action and asks for one repaint.
    MapData data(30, 20, QString());
    RecordingReporter reporter;
    CityGeneration::generateBlankCity(data, 25, reporter);
    EXPECT_EQ(data.getHexHeight(), 25);
    EXPECT_EQ(data.getHexWidth(), 27);
    ASSERT_EQ(data.getContoursx().size(), 1);
    EXPECT_EQ(std::get<QString>(data.getContoursx()[0]->getFill()), QStringLiteral("greensward"));
    EXPECT_EQ(*data.getContoursx()[0]->getPoints()[2], QPoint(300 * 30 + 300, 300 * 20 + 300));
    EXPECT_EQ(data.getUndoStack().getActions().size(), 1);
    EXPECT_EQ(reporter.repaints, 1);
}

// Inn, Shop and Farm get counts 5000 / sv = 5, 50 and 20. Barn, Mill and Nosv are dropped, and
// four filler houses are added.
TEST_F(CitySettings, BuildingRowsFromTheGeneratorData)
{
    loadBuildings(row("Inn", "1000") + row("Shop", "100", "120", "TRUE") + row("Barn", "")
                  + row("Mill", "0") + row("Farm", "250") + QByteArray("<building type=\"Nosv\" size=\"100\"/>"));
    // Shop (50) and Farm (20) are above 15: each takes two draws; Inn (5) takes none.
    auto source = std::make_shared<compat::ScriptedRandom>(QList<double>{0.9, 0.7, 0.5, 0.2});
    testsupport::RandomGuard guard(source);
    const BuildingSettingsMap rows = CityGeneration::getBuildingSettings(5000);
    // Exactly the four scripted draws are used, which shows that the Inn at count 5 draws nothing.
    EXPECT_EQ(source->remaining(), 0);

    ASSERT_TRUE(rows.count(QStringLiteral("000005-Inn")));
    const auto& inn = rows.at(QStringLiteral("000005-Inn"));
    EXPECT_EQ(inn.count, 5);
    EXPECT_EQ(inn.size, 100);
    EXPECT_EQ(inn.distance, 12);
    EXPECT_TRUE(inn.onRoad);
    EXPECT_FALSE(inn.isDense);
    EXPECT_EQ(inn.restriction, QStringLiteral("any"));

    // 50 + trunc(5 x 0.9) since 0.7 > 0.5; the flags read "true" in any letter case.
    ASSERT_TRUE(rows.count(QStringLiteral("000054-Shop")));
    // Shop's size 120 and "TRUE" flag come from its own row, not the defaults.
    EXPECT_EQ(rows.at(QStringLiteral("000054-Shop")).size, 120);
    EXPECT_TRUE(rows.at(QStringLiteral("000054-Shop")).onRoad);
    // 20 - trunc(2 x 0.5).
    ASSERT_TRUE(rows.count(QStringLiteral("000019-Farm")));

    // Empty and zero "sv" rows are left out and do not count as used (the reader refuses
    // other unreadable numbers).
    for (const char* key : {"Barn", "Mill", "Nosv"})
        for (const auto& [k, r] : rows)
            EXPECT_NE(r.type, QString::fromLatin1(key));

    // (5000 - 3 x 6) / 6 = 830 filler houses over the four default names.
    int houses = 0;
    // 830 filler houses over four names gives 207 each, the fraction dropped. The key is built
    // from that same count.
    for (const auto& [k, r] : rows) {
        if (!r.type.startsWith(QStringLiteral("House-")))
            continue;
        ++houses;
        EXPECT_EQ(r.count, 207);
        EXPECT_EQ(k, buildingSettingKey(207, r.type));
        EXPECT_EQ(r.size, 100);
        EXPECT_TRUE(r.onRoad);
        EXPECT_FALSE(r.isDense);
        EXPECT_FALSE(r.isFarm);
        EXPECT_EQ(r.restriction, QStringLiteral("No Restrictions"));
    }
    EXPECT_EQ(houses, 4);
    // Three typed rows plus the four houses.
    EXPECT_EQ(rows.size(), 7u);
}

// Castle's sv of 20000 at population 5000 gives count 0, yet the row is kept under key
// 000000-Castle. Barn's 20 draws 0.0, so its variation truncates to 0 and it stays at 20.
TEST_F(CitySettings, NearAndAwayPlacementsBecomeRestrictions)
{
    loadBuildings(row("Castle", "20000", "200", "true", "near") + row("Barn", "250", "100", "false", "away"));
    testsupport::RandomGuard guard(std::make_shared<compat::ScriptedRandom>(QList<double>{0.0, 0.0}));
    const auto rows = CityGeneration::getBuildingSettings(5000);
    const auto& castle = rows.at(QStringLiteral("000000-Castle"));
    EXPECT_EQ(castle.restriction, BuildingGenerator::NEAR_CENTER);
    EXPECT_EQ(castle.size, 200);
    const auto& barn = rows.at(QStringLiteral("000020-Barn"));
    EXPECT_EQ(barn.restriction, BuildingGenerator::AWAY_FROM_CENTER);
    EXPECT_FALSE(barn.onRoad);
}

TEST_F(CitySettings, PackagedDataAtSmallPopulation)
{
    cityfixture::loadGeneratorData();
    testsupport::RandomGuard guard(std::make_shared<compat::SeededRandom>(4));
    // Population 499 leaves each house 8 after the 300 taken by the typed rows, per the comment
    // below.
    const auto rows = CityGeneration::getBuildingSettings(499);
    // 50 building types with "sv" and the four default houses: (499 - 300) / 6 / 4 = 8 each.
    EXPECT_EQ(rows.size(), 54u);
    EXPECT_EQ(rows.at(QStringLiteral("000008-House-Square-Wood")).count, 8);
    EXPECT_EQ(rows.at(QStringLiteral("000003-Shoemaker")).count, 3);
    // Rows come in ascending count.
    int last = -1;
    for (const auto& [key, r] : rows) {
        EXPECT_GE(r.count, last);
        last = r.count;
    }
    // Without building types there are only the filler houses, and no division by zero.
    model::GeneratorData::reset();
    // With no typed rows nothing is subtracted: 600 / 6 / 4 = 25 per house.
    const auto houses = CityGeneration::getBuildingSettings(600);
    EXPECT_EQ(houses.size(), 4u);
    EXPECT_EQ(houses.begin()->second.count, 25);
}

// On this 120 x 100 map at cell size 25, four names share 3000 trees (750 each). The five default
// names share the same 3000 (600 each), and cell size 0 yields count 0.
TEST(CityGenerationRules, VegetationRows)
{
    MapData data(120, 100, QString());
    const QStringList four{QStringLiteral("Tree-Cluster"), QStringLiteral("Tree-Mixed-Cluster"),
                           QStringLiteral("Tree-Mini-Cluster"), QStringLiteral("Tree-Evergreen-Cluster")};
    const auto rows = CityGeneration::getVegetationSettings(data, 25, four);
    ASSERT_EQ(rows.size(), 4u);
    for (const auto& [key, r] : rows) {
        EXPECT_EQ(r.count, 750);
        EXPECT_EQ(key, QStringLiteral("000750-") + r.type);
        EXPECT_EQ(r.size, 100);
        EXPECT_FALSE(r.onRoad);
        EXPECT_TRUE(r.isDense);
        EXPECT_FALSE(r.isFarm);
        EXPECT_EQ(r.distance, 0);
        EXPECT_EQ(r.restriction, QStringLiteral("No Restriction"));
    }
    // The generator data's default list has five names.
    model::GeneratorData::reset();
    const auto defaults = CityGeneration::getVegetationSettings(data, 25);
    ASSERT_EQ(defaults.size(), 5u);
    EXPECT_EQ(defaults.begin()->second.count, 600);
    EXPECT_EQ(CityGeneration::getVegetationSettings(data, 0).begin()->second.count, 0);
}

namespace {

class CompleteCity : public ::testing::Test {
protected:
    // Loads line types, the catalogue and generator data once for the suite; the teardown clears
    // each of these statics again.
    static void SetUpTestSuite()
    {
        cityfixture::loadLineTypes();
        cityfixture::loadPackagedCatalogue();
        cityfixture::loadGeneratorData();
    }
    static void TearDownTestSuite()
    {
        model::MapItemSetting::mapItems().clear();
        model::GeneratorData::reset();
        CellSize::reset();
        MapItem::resetStatics();
    }

    // MapItem statics are reset before each run, so two runs with the same seed start from the
    // same state. Pass out to keep the generated map.
    static std::vector<CityGeneration::PhaseRun> generate(uint64_t seed, int wide, int high,
                                                          const CityGeneration::Parameters& params,
                                                          std::shared_ptr<MapData>* out = nullptr)
    {
        MapItem::resetStatics();
        testsupport::RandomGuard guard(std::make_shared<compat::SeededRandom>(seed));
        auto data = std::make_shared<MapData>(wide, high, QString());
        RecordingReporter reporter;
        auto runs = CityGeneration::generateCompleteCity(data, params, reporter);
        if (out)
            *out = data;
        return runs;
    }

    // Reports whether the named phase ran. An unknown name is a test failure and returns false.
    static bool ran(const std::vector<CityGeneration::PhaseRun>& runs, const char* name)
    {
        for (const auto& r : runs)
            if (r.name == QLatin1String(name))
                return r.ran;
        ADD_FAILURE() << "no phase " << name;
        return false;
    }
};

} // namespace

// At cell size 25 the width of 27 must reach both the document and the CellSize statics. The undo
// stack must stay within its limit after all phases.
TEST_F(CompleteCity, PhasesInOrderWithTheLandFirst)
{
    std::shared_ptr<MapData> data;
    CityGeneration::Parameters p;
    p.cellSize = 25;
    const auto runs = generate(3, 40, 30, p, &data);
    QStringList names;
    for (const auto& r : runs)
        names << r.name;
    EXPECT_EQ(names, QStringList({"land", "coast", "river", "highways", "wall", "streets", "buildings", "vegetation"}));
    for (const char* always : {"land", "highways", "streets", "buildings", "vegetation"})
        EXPECT_TRUE(ran(runs, always)) << always;
    // The cell size is on the document and on the canvas; the land shape is first and green.
    EXPECT_EQ(data->getHexHeight(), 25);
    EXPECT_EQ(data->getHexWidth(), 27);
    EXPECT_EQ(CellSize::getHexWidth(), 27);
    EXPECT_EQ(CellSize::getHexHeight(), 25);
    ASSERT_FALSE(data->getContoursx().isEmpty());
    EXPECT_EQ(std::get<QColor>(data->getContoursx()[0]->getFill()), CityGeneration::LAND_COLOR);
    EXPECT_EQ(*data->getContoursx()[0]->getPoints()[2], QPoint(40 * 300 + 300, 30 * 300 + 300));
    EXPECT_FALSE(data->getMapItemsx().isEmpty());
    EXPECT_LE(data->getUndoStack().getActions().size(), model::UndoStack::limit);
}

// Four seeds check both extremes. Zero chances suppress coast and river, and population 499
// suppresses the wall even at 100%. The test expects the wall and streets phases to run together
// under a threshold of 200.
TEST_F(CompleteCity, ChancesDecideTheOptionalPhases)
{
    CityGeneration::Parameters never;
    never.harborChance = 0;
    never.riverChance = 0;
    never.wallChance = 100;
    never.population = 499; // 499 / 500 = 0: no wall whatever the chance
    CityGeneration::Parameters always;
    always.harborChance = 100;
    always.riverChance = 100;
    always.wallChance = 20; // x 5000 / 500 = 200
    for (uint64_t seed = 1; seed <= 4; ++seed) {
        const auto none = generate(seed, 30, 24, never);
        EXPECT_FALSE(ran(none, "coast"));
        EXPECT_FALSE(ran(none, "river"));
        EXPECT_FALSE(ran(none, "wall"));
        const auto all = generate(seed, 30, 24, always);
        EXPECT_TRUE(ran(all, "coast"));
        EXPECT_TRUE(ran(all, "river"));
        EXPECT_EQ(ran(all, "wall"), ran(all, "streets")) << "the wall needs only the centre";
    }
}

// Turning indexes off must not change the result: the same seed must give the same item signature
// and the same line and note counts.
TEST_F(CompleteCity, SameSeedSameCityWithAndWithoutIndexes)
{
    for (uint64_t seed : {2u, 9u}) {
        std::shared_ptr<MapData> first, second;
        CityGeneration::Parameters p;
        generate(seed, 60, 50, p, &first);
        p.useIndexes = false;
        generate(seed, 60, 50, p, &second);
        EXPECT_GT(first->getMapItemsx().size(), 100);
        EXPECT_EQ(cityfixture::itemSignature(*first), cityfixture::itemSignature(*second)) << seed;
        EXPECT_EQ(first->getLinesx().size(), second->getLinesx().size());
        EXPECT_EQ(first->getNotesMap().size(), second->getNotesMap().size());
    }
}
