// Properties every generated city must have, over many seeds of the one-step generation with
// the packaged tables: highways cross in the middle, the centre lies on both, nothing stands in
// the water, towers sit on the wall's corners, placed items overlap neither each other nor the
// roads and wall, ids are unique, every building has its note, the history stays bounded and
// no phase runs away.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <set>

#include "city/CityGenContext.h"
#include "city/CityGeneration.h"
#include "city/WallGenerator.h"
#include "test_city_buildings_fixture.h"
#include "test_city_invariants_check.h"
#include "TestSupport.h"

using namespace mapgen;
using cityfixture::RecordingReporter;
using cityinvariants::Tally;

namespace {

struct Case {
    const char* name;
    int wide, high;
    CityGeneration::Parameters params;
    int seeds;
    double phaseCapMs;
};

CityGeneration::Parameters params(int population, int harbor, int river, int wall, int forest)
{
    CityGeneration::Parameters p;
    p.population = population;
    p.harborChance = harbor;
    p.riverChance = river;
    p.wallChance = wall;
    p.forestPercent = forest;
    p.cellSize = 10;
    return p;
}

class CityInvariants : public cityfixture::PackagedCitySuite<::testing::TestWithParam<Case>> {
protected:
    static void checkCity(const Case& c, uint64_t seed, MapData& data,
                          const std::vector<CityGeneration::PhaseRun>& runs, const RecordingReporter& reporter,
                          Tally& tally)
    {
        ++tally.cities;
        SCOPED_TRACE(std::string(c.name) + " seed " + std::to_string(seed));
        auto ran = [&](const char* phase) {
            for (const auto& r : runs)
                if (r.name == QLatin1String(phase))
                    return r.ran;
            return false;
        };
        for (const auto& r : runs)
            EXPECT_LT(r.milliseconds, c.phaseCapMs) << r.name.toStdString();
        cityinvariants::checkCity(data, ran, reporter, tally);
    }
};

TEST_P(CityInvariants, HoldForEverySeed)
{
    const Case& c = GetParam();
    QElapsedTimer clock;
    clock.start();
    Tally tally;
    for (int s = 1; s <= c.seeds; ++s) {
        const uint64_t seed = static_cast<uint64_t>(s) * 7919u + static_cast<uint64_t>(c.wide);
        MapItem::resetStatics();
        testsupport::RandomGuard guard(std::make_shared<compat::SeededRandom>(seed));
        auto data = std::make_shared<MapData>(c.wide, c.high, QString());
        RecordingReporter reporter;
        const auto runs = CityGeneration::generateCompleteCity(data, c.params, reporter);
        checkCity(c, seed, *data, runs, reporter, tally);
        if (HasFailure())
            break;
    }
    std::fprintf(stderr,
                 "%s: %d cities in %lld ms: %d with a centre, %d seas, %d rivers, %d walls, %.0f placed items each\n",
                 c.name, tally.cities, static_cast<long long>(clock.elapsed()), tally.centred, tally.seas,
                 tally.rivers, tally.walls, tally.cities ? double(tally.placed) / tally.cities : 0.0);
    // Every case must have exercised what it is about.
    const std::string name = c.name;
    if (c.wide >= 100) {
        // Only small maps may leave the highways without a crossing.
        EXPECT_EQ(tally.centred, tally.cities);
    }
    if (name == "default") {
        EXPECT_GT(tally.seas, 0);
        EXPECT_GT(tally.rivers, 0);
        EXPECT_GT(tally.walls, 0);
        EXPECT_LT(tally.walls, tally.cities);
        EXPECT_GT(tally.placed / tally.cities, 500);
    } else if (name == "nochance") {
        EXPECT_EQ(tally.seas + tally.rivers + tally.walls, 0);
    } else if (name == "allchance") {
        EXPECT_EQ(tally.rivers, tally.cities);
        EXPECT_EQ(tally.walls, tally.cities);
        EXPECT_GT(tally.seas, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cities, CityInvariants,
    ::testing::Values(Case{"default", 120, 100, params(5000, 85, 85, 5, 25), 50, 10000},
                      Case{"tiny", 6, 5, params(5000, 85, 85, 5, 25), 15, 10000},
                      Case{"small", 20, 16, params(1000, 85, 85, 20, 25), 15, 10000},
                      Case{"hundred", 120, 100, params(100, 85, 85, 5, 25), 10, 10000},
                      Case{"fiftythousand", 120, 100, params(50000, 85, 85, 5, 25), 3, 30000},
                      Case{"nochance", 120, 100, params(5000, 0, 0, 0, 0), 10, 10000},
                      Case{"allchance", 120, 100, params(5000, 100, 100, 100, 100), 10, 10000}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
