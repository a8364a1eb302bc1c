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
#include "TestSupport.h"

using namespace mapgen;
using cityfixture::RecordingReporter;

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

// Bounding boxes, swept along x, so the pairwise tests stay near-linear on big cities.
struct Swept {
    QRectF box;
    QPainterPath path;
    int owner; // index of the item, or -1 for a road or wall stroke
};

template <typename F>
void forOverlappingBoxes(std::vector<Swept>& all, F f)
{
    std::sort(all.begin(), all.end(), [](const Swept& a, const Swept& b) { return a.box.left() < b.box.left(); });
    for (size_t i = 0; i < all.size(); ++i)
        for (size_t j = i + 1; j < all.size() && all[j].box.left() <= all[i].box.right(); ++j)
            if (all[i].box.intersects(all[j].box))
                f(all[i], all[j]);
}

double distanceToPolyline(const QPointF& p, const Line& line)
{
    double best = std::numeric_limits<double>::infinity();
    const auto& pts = line.getPoints();
    for (qsizetype i = 0; i + 1 < pts.size(); ++i) {
        const QPointF a(*pts[i]), b(*pts[i + 1]);
        const QPointF d = b - a;
        const double len2 = QPointF::dotProduct(d, d);
        const double t = len2 > 0 ? std::clamp(QPointF::dotProduct(p - a, d) / len2, 0.0, 1.0) : 0.0;
        const QPointF q = a + t * d;
        best = std::min(best, std::hypot(p.x() - q.x(), p.y() - q.y()));
    }
    return best;
}

// What the seeds of one case produced, so that the suite can show it exercised every phase.
struct Tally {
    int cities = 0, centred = 0, seas = 0, rivers = 0, walls = 0;
    long placed = 0;
};

class CityInvariants : public ::testing::TestWithParam<Case> {
protected:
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

    static void checkCity(const Case& c, uint64_t seed, MapData& data,
                          const std::vector<CityGeneration::PhaseRun>& runs, const RecordingReporter& reporter,
                          Tally& tally)
    {
        ++tally.cities;
        SCOPED_TRACE(std::string(c.name) + " seed " + std::to_string(seed));
        const QRect map = data.getMapSize();
        const int W = map.width(), H = map.height();
        auto ran = [&](const char* phase) {
            for (const auto& r : runs)
                if (r.name == QLatin1String(phase))
                    return r.ran;
            return false;
        };
        for (const auto& r : runs)
            EXPECT_LT(r.milliseconds, c.phaseCapMs) << r.name.toStdString();
        EXPECT_EQ(reporter.reopened, 0);
        EXPECT_LE(data.getUndoStack().getActions().size(), model::UndoStack::limit);

        // Water: every shape after the land; the sea is the one with a beach border.
        const auto& contours = data.getContoursx();
        ASSERT_GE(contours.size(), 1);
        std::vector<QPainterPath> water;
        std::optional<QPainterPath> sea;
        for (qsizetype i = 1; i < contours.size(); ++i) {
            water.push_back(*contours[i]->getShape(1.0, 1.0));
            if (isColorFill(contours[i]->getBorder()))
                sea = water.back();
        }
        tally.seas += sea.has_value();
        tally.rivers += static_cast<int>(contours.size()) - 1 - sea.has_value();

        // Highways: two, crossing in the middle third, clear of the sea.
        QList<LinePtr> highways, roads, walls;
        for (const auto& line : data.getLinesx()) {
            if (line->getIdtype() == QStringLiteral("highway"))
                highways << line;
            else if (line->getIdtype() == QStringLiteral("road"))
                roads << line;
            else if (line->getIdtype() == QStringLiteral("stone-wall"))
                walls << line;
        }
        const bool gaveUp = std::any_of(reporter.messages.begin(), reporter.messages.end(),
                                        [](const auto& m) { return m.first == QStringLiteral("Highways Not Generated"); });
        if (highways.isEmpty()) {
            // Only a map too small for a crossing may end without highways, and then nothing
            // that needs a centre runs.
            EXPECT_TRUE(gaveUp);
            EXPECT_TRUE(std::any_of(reporter.messages.begin(), reporter.messages.end(), [](const auto& m) {
                return m.first == QStringLiteral("No Highways or City Center");
            }));
            EXPECT_FALSE(ran("wall"));
            EXPECT_FALSE(ran("streets"));
            EXPECT_FALSE(ran("buildings"));
            EXPECT_TRUE(data.getMapItemsx().isEmpty());
            return;
        }
        ASSERT_EQ(highways.size(), 2);
        ++tally.centred;
        tally.walls += !walls.isEmpty();
        std::optional<QPointF> crossing;
        const auto& a = highways[0]->getPoints();
        const auto& b = highways[1]->getPoints();
        for (qsizetype i = 0; i + 1 < a.size(); ++i)
            for (qsizetype j = 0; j + 1 < b.size(); ++j)
                if (CityGenContext::linesIntersect(QLineF(*a[i], *a[i + 1]), QLineF(*b[j], *b[j + 1])))
                    if (auto p = CityGenContext::intersection(a[i]->x(), a[i]->y(), a[i + 1]->x(), a[i + 1]->y(),
                                                              b[j]->x(), b[j]->y(), b[j + 1]->x(), b[j + 1]->y()))
                        crossing = p;
        ASSERT_TRUE(crossing);
        EXPECT_GE(crossing->x(), W / 3);
        EXPECT_LE(crossing->x(), 2 * W / 3);
        EXPECT_GE(crossing->y(), H / 3);
        EXPECT_LE(crossing->y(), 2 * H / 3);
        const auto centre = data.getIntersectionPt();
        ASSERT_TRUE(centre);
        for (const auto& h : highways) {
            EXPECT_LE(distanceToPolyline(QPointF(*centre), *h), 1.5);
            EXPECT_GE(h->getPoints().size(), 2);
            if (sea) {
                for (const auto& p : h->getPoints())
                    EXPECT_FALSE(sea->contains(QPointF(*p))) << "highway point in the sea " << p->x() << "," << p->y();
            }
        }

        // Streets: at least two points, none in the water.
        for (const auto& road : roads) {
            EXPECT_GE(road->getPoints().size(), 2);
            for (const auto& p : road->getPoints())
                for (const auto& w : water)
                    EXPECT_FALSE(w.contains(QPointF(*p))) << "street point in the water " << p->x() << "," << p->y();
        }

        // Wall: one tower per corner, at most twelve.
        int towers = 0;
        for (const auto& item : data.getMapItemsx())
            towers += item->getShape() == WallGenerator::TOWER_KEY;
        EXPECT_LE(walls.size(), 1);
        if (walls.isEmpty()) {
            EXPECT_EQ(towers, 0);
        } else {
            const auto& pts = walls[0]->getPoints();
            const bool closed = pts.size() > 2 && *pts.first() == *pts.last();
            const int corners = static_cast<int>(pts.size()) - (closed ? 1 : 0);
            EXPECT_EQ(towers, corners);
            EXPECT_LE(corners, 12);
        }

        // Items: unique ids; buildings with notes; placed items clear of each other, the water,
        // the stroked roads and the wall.
        const auto& items = data.getMapItemsx();
        std::set<QString> ids;
        std::vector<Swept> swept;
        for (int i = 0; i < items.size(); ++i) {
            const auto& item = items[i];
            EXPECT_TRUE(ids.insert(item->getId()).second) << "duplicate id " << item->getId().toStdString();
            const bool wallItem =
                item->getShape() == WallGenerator::TOWER_KEY || item->getShape() == WallGenerator::GATEHOUSE_KEY;
            if (wallItem)
                continue;
            ++tally.placed;
            const auto entry = model::MapItemSetting::mapItems().get(item->getShape());
            ASSERT_TRUE(entry) << item->getShape().toStdString();
            if (entry->getTags().contains(QStringLiteral("building"))) {
                EXPECT_EQ(item->getLabel(), item->getId());
                EXPECT_TRUE(data.getNotesMap().count(NoteKey(item->getId()))) << item->getId().toStdString();
            }
            EXPECT_TRUE(map.contains(item->getLocation()));
            const QPainterPath fp = cityfixture::shrunkFootprint(*item);
            for (const auto& w : water)
                EXPECT_FALSE(fp.intersects(w)) << item->getId().toStdString() << " in the water";
            swept.push_back({fp.boundingRect(), fp, i});
        }
        // Wall items are obstacles for the placed ones, not for each other.
        for (int i = 0; i < items.size(); ++i)
            if (items[i]->getShape() == WallGenerator::TOWER_KEY || items[i]->getShape() == WallGenerator::GATEHOUSE_KEY) {
                const QPainterPath fp = cityfixture::shrunkFootprint(*items[i]);
                swept.push_back({fp.boundingRect(), fp, -2 - i});
            }
        auto addStrokes = [&](const QList<LinePtr>& lines, double width) {
            for (const auto& line : lines) {
                const auto& pts = line->getPoints();
                for (qsizetype k = 0; k + 1 < pts.size(); ++k) {
                    const QPainterPath s = cityfixture::strokedSegment(QLineF(*pts[k], *pts[k + 1]), width);
                    swept.push_back({s.boundingRect(), s, -1});
                }
            }
        };
        addStrokes(highways, 120);
        addStrokes(roads, 100);
        addStrokes(walls, 100);
        int overlaps = 0;
        forOverlappingBoxes(swept, [&](const Swept& p, const Swept& q) {
            if (p.owner < 0 && q.owner < 0)
                return; // roads, wall and wall items among themselves
            if (p.path.intersects(q.path)) {
                ++overlaps;
                const int i = std::max(p.owner, q.owner);
                ADD_FAILURE() << items[i]->getId().toStdString() << " (" << items[i]->getShape().toStdString()
                              << ") overlaps " << (std::min(p.owner, q.owner) >= 0 ? "an item"
                                                   : std::min(p.owner, q.owner) == -1 ? "a road or the wall"
                                                                                      : "a wall item");
            }
        });
        EXPECT_EQ(overlaps, 0);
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
