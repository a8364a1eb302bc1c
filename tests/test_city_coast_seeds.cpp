// Coast, river and highways as the one-step city runs them, over many seeds.
#include <gtest/gtest.h>

#include "CityTestSupport.h"
#include "TestSupport.h"
#include "city/CityGenContext.h"
#include "city/CoastGenerator.h"
#include "city/HighwayGenerator.h"
#include "model/MapData.h"

using namespace mapgen;
using cityfixture::RecordingReporter;

// Runs seeds 1 to 50 on a 120 x 100 cell map through harbor, river and main roads. Every seed must
// leave exactly one sea and one river contour and two highways that cross in the middle third,
// with no highway point left inside the harbor path.
TEST(CityCoastSeeds, CoastRiverAndHighwaysOnALargeMap)
{
    // The highway line type has to be registered before generateMainRoads runs; the reset after
    // the loop keeps it from leaking into later tests.
    cityfixture::loadPackagedLineTypes();

    const QString random = QStringLiteral("Random");
    for (int seed = 1; seed <= 50; ++seed) {
        SCOPED_TRACE(seed);
        // A fresh map per seed keeps the contour and line counts checked below from adding up
        // across iterations.
        auto data = std::make_shared<MapData>(120, 100, QString());
        RecordingReporter reporter;
        CityGenContext ctx(data, reporter);
        // Every draw in this iteration comes from the seeded source, so a failing seed reported by
        // SCOPED_TRACE can be replayed alone.
        testsupport::RandomGuard guard(std::make_shared<compat::SeededRandom>(seed));
        const QRect size = ctx.getMapSize();
        const int w = size.width();
        const int h = size.height();

        CoastGenerator coast(ctx);
        ASSERT_TRUE(coast.generateHarbor(0, 135, 0, CoastGenerator::ALL_RANDOM, CoastGenerator::SEA_COLOR,
                                         CoastGenerator::BEACH_COLOR));
        // The river's result is not asserted here; the contour count below is what shows it was
        // added.
        coast.generateRiver(random, random, 4.0, 4.0, 5);
        ASSERT_TRUE(HighwayGenerator(ctx).generateMainRoads(random, random, random, random, 4.0, 5));
        EXPECT_TRUE(reporter.messages().isEmpty());
        EXPECT_TRUE(reporter.reopened.isEmpty());

        // Contours keep the order they were added in, so the sea is at index 0 and the river at
        // index 1.
        ASSERT_EQ(data->getContoursx().size(), 2);
        const auto& sea = *data->getContoursx()[0];
        const auto& river = *data->getContoursx()[1];
        EXPECT_EQ(sea.getFill(), Fill(CoastGenerator::SEA_COLOR));
        EXPECT_EQ(sea.getBorder(), Fill(CoastGenerator::BEACH_COLOR));
        EXPECT_EQ(river.getFill(), Fill(CoastGenerator::SEA_COLOR));
        EXPECT_GT(sea.getPoints().size(), 12);
        EXPECT_GT(river.getPoints().size(), 4);
        EXPECT_FALSE(ctx.harbor.isEmpty());

        ASSERT_EQ(data->getLinesx().size(), 2);
        const auto& road1 = *data->getLinesx()[0];
        const auto& road2 = *data->getLinesx()[1];
        EXPECT_EQ(road1.getIdtype(), HighwayGenerator::HIGHWAY_TYPE);
        EXPECT_EQ(road2.getIdtype(), HighwayGenerator::HIGHWAY_TYPE);
        const auto crossing = HighwayGenerator::findCrossing(road1, road2);
        ASSERT_TRUE(crossing);
        // The bounds come from the context's map size, so the crossing must lie in the middle
        // third of both width and height.
        EXPECT_GE(crossing->x(), w / 3);
        EXPECT_LE(crossing->x(), (2 * w) / 3);
        EXPECT_GE(crossing->y(), h / 3);
        EXPECT_LE(crossing->y(), (2 * h) / 3);
        // Highway generation trims points that fall in the sea, so no point of either road may lie
        // inside ctx.harbor.
        for (const auto* road : {&road1, &road2}) {
            for (const auto& p : road->getPoints())
                EXPECT_FALSE(ctx.harbor.contains(QPointF(*p))) << p->x() << "," << p->y();
        }
        // The city centre the later phases use lies where the highways meet.
        EXPECT_TRUE(ctx.getIntersectionPoint());
    }
    model::LineSetting::resetForTests();
}
