#pragma once
// The properties every generated city must have, however it was generated (in one step or phase
// by phase through the generation windows): highways cross in the middle, the centre lies on
// both, nothing stands in the water, towers sit on the wall's corners, placed items overlap
// neither each other nor the roads and wall, ids are unique, every building has its note and the
// history stays bounded.
#include <gtest/gtest.h>

#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <vector>

#include "city/CityGenContext.h"
#include "city/WallGenerator.h"
#include "model/MapData.h"
#include "model/MapItemSetting.h"
#include "test_city_buildings_fixture.h"

namespace cityinvariants {

using namespace mapgen;
using cityfixture::RecordingReporter;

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

inline double distanceToPolyline(const QPointF& p, const Line& line)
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

// Checks one city. ran(phase) tells whether the phase ("wall", "streets", "buildings", ...)
// was run; the reporter holds what the generator reported.
inline void checkCity(MapData& data, const std::function<bool(const char*)>& ran, const RecordingReporter& reporter,
                      Tally& tally)
{
    const QRect map = data.getMapSize();
    const int W = map.width(), H = map.height();
    EXPECT_TRUE(reporter.reopened.isEmpty());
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
    const bool gaveUp = reporter.titles.contains(QStringLiteral("Highways Not Generated"));
    if (highways.isEmpty()) {
        // Only a map too small for a crossing may end without highways, and then nothing
        // that needs a centre runs.
        EXPECT_TRUE(gaveUp);
        EXPECT_TRUE(reporter.titles.contains(QStringLiteral("No Highways or City Center")));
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

} // namespace cityinvariants
