#pragma once
// The building and vegetation phases of the city generator: rows of map items are placed one
// by one by random trials along the roads (or anywhere), kept only when they pass a draw
// weighted by their distance from the city centre and overlap no water, road, wall or earlier
// item. Every placed item gets its note.
#include <QLineF>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

#include "city/BuildingSetting.h"

namespace mapgen {

class CityGenContext;

class BuildingGenerator {
public:
    // Results of one trial.
    static constexpr int PLACED = 1;
    static constexpr int REJECTED_BY_DRAW = -1;
    static constexpr int OUTSIDE_BOUND = -2;
    static constexpr int OUTSIDE_MAP = -3;
    static constexpr int HITS_ITEM = -4;
    static constexpr int HITS_OBSTACLE = -5;

    static const QString NEAR_CENTER;      // "Near Center"
    static const QString AWAY_FROM_CENTER; // "Away From Center"

    // Everything one phase call places against: the map size, the road segments the trials
    // start from, the water shapes, the stroked roads and wall, and the footprints of the items
    // already there. With indexes on, uniform grids and bounding boxes narrow every overlap
    // question to the nearby candidates; the answers are the plain scans' answers.
    class Placement {
    public:
        Placement(int W, int H, int maxDistance, bool useIndexes);
        ~Placement();
        Placement(Placement&&) noexcept;
        Placement& operator=(Placement&&) noexcept;

        int W = 0;
        int H = 0;
        int maxDistance = 0;
        bool useIndexes = true;
        // "highway" segments first, then "road" segments.
        QList<QLineF> roadSegments;

        // A stroked segment of the given pen width with round caps and joins.
        void addObstacle(const QLineF& segment, double penWidth);
        // A filled shape that no item may overlap (sea, river, other areas).
        void addArea(const QPainterPath& area);
        // A convex outline (a turned rectangle) of an item on the map.
        void addFootprint(const QPolygonF& footprint);

        // Whether the convex outline overlaps (shares area with) any of these.
        bool overlapsArea(const QPolygonF& footprint) const;
        bool overlapsFootprint(const QPolygonF& footprint) const;
        bool overlapsObstacle(const QPolygonF& footprint) const;

        // MapItem::generateId for a position on this map: the same id, found from where the
        // previous search of the same letter pair stopped. Ids are never taken out of use, so
        // every counter below that point is still taken; rejected trials use up ids too, and a
        // search from 1 each time grew with the square of the trials.
        QString nextId(double x, double y);

        int footprintCount() const;
        int obstacleCount() const;

    private:
        struct Impl;
        std::unique_ptr<Impl> impl_;
    };

    explicit BuildingGenerator(CityGenContext& ctx);

    // The building phase: every row in key order, all placements one undo step.
    void generateBuildings(const BuildingSettingsMap& settings);
    // The vegetation phase: as the building phase, every plant its own undo step.
    void generateVegetation(const BuildingSettingsMap& settings);

    // The placement context around the city centre: road segments, obstacle areas, water
    // shapes (every shape but the first, the land) and the footprints of the items already placed.
    Placement makePlacement(const QPointF& center);

    // Places one row; returns the new total of placed items.
    int placeBuildings(int placedSoFar, Placement& placement, int widthPercent, int heightPercent, int count,
                       const QString& type, bool onRoad, bool isDense, bool near, bool away, int bound);
    // One trial; returns a trial result.
    int placeSingleBuilding(Placement& placement, const QPointF& center, int widthPercent, int heightPercent,
                            const QString& type, bool onRoad, bool isDense, bool near, bool away, int bound);
    // Checks one position P next to a segment of slope `slope`; places the item when it fits.
    int checkSingleBuilding(Placement& placement, const QPointF& center, int widthPercent, int heightPercent,
                            const QString& type, bool side, bool far, bool near, bool away, int bound, double slope,
                            const QPointF& point);

    // Consecutive failed trials after which a row of `count` items gives up.
    static int failureLimit(int count);
    // The w x h rectangle centred on q, turned by `degrees` about q.
    static QPolygonF footprintAt(const QPointF& q, int w, int h, double degrees);
    // The convex outline of a footprint shape (its points without the closing repeat).
    static QPolygonF convexOutline(const QPainterPath& shape);

    // The restriction text of a generator data "placement" value ("near", "away", anything else).
    static QString restrictionOfPlacement(const QString& placement);

private:
    struct ItemShape {
        int w = 0;        // model units
        int h = 0;        // model units
        bool building = false;
    };
    ItemShape itemShape(const QString& type, int widthPercent, int heightPercent);
    void runPhase(const BuildingSettingsMap& settings, bool buildings);

    CityGenContext& ctx_;
    std::map<std::tuple<QString, int, int, int, int>, ItemShape> shapes_;
};

} // namespace mapgen
