#pragma once
// The street phase of the city generator: "road" lines in a haphazard layout (streets grown one
// by one at right angles off existing roads) or a planned one (roads parallel to the highways,
// kept where they cross another road). Both keep out of the water and stop at the city wall.
#include <QLineF>
#include <QList>
#include <QString>

#include <span>

#include "model/Line.h"

namespace mapgen {

class CityGenContext;
class StreetGenConfig;

class StreetGenerator {
public:
    // Results of makeMainStreets.
    static constexpr int STREET_ADDED = 1;
    static constexpr int ATTEMPT_FAILED = -1;
    static constexpr int STOP_LAYOUT = -2;
    // Failed attempts in a row that end a street loop.
    static constexpr int MAX_FAILED_ATTEMPTS = 100;

    explicit StreetGenerator(CityGenContext& ctx);

    // layout: "Random", "Haphazard" or "Planned"; a null text counts as "Random". Sets the
    // configuration's map size.
    void generateStreets(const QString& layout, StreetGenConfig& config);
    void haphazardCrossStreets(const StreetGenConfig& config);
    // One haphazard street: STREET_ADDED, ATTEMPT_FAILED or STOP_LAYOUT.
    int makeMainStreets(const StreetGenConfig& config, int straightness, int lengthSpan, int lengthBase);
    void orderedCrossStreets(const StreetGenConfig& config);
    // Whether line crosses another line of the list whose idtype contains "road".
    bool doAnyLinesIntersectRoads(const QList<LinePtr>& lines, const LinePtr& line) const;
    // Whether a point of the line, or the middle of two consecutive points, lies in an impassable
    // shape other than the first (the land).
    bool isInAnyContour(const Line& line) const;
    bool isInAnyContour(std::span<const QPoint> points) const;
    // Ends the street one point before the first place where it meets the city wall.
    void avoidStreetsOverlappingWall(Line& street) const;

    // The straight segments of every document line whose tags contain "road", in document and
    // point order; segments of zero length are left out (they have no direction).
    QList<QLineF> roadSegments() const;

private:
    struct RoadCache;

    // The wall part of avoidStreetsOverlappingWall, against the "stone-wall" segments in document order.
    static void cutAtWall(Line& street, const QList<QLineF>& wallSegments, bool useBoxes);

    CityGenContext& ctx_;
    // Set while haphazardCrossStreets runs: the road and wall segments found so far.
    RoadCache* roads_ = nullptr;
};

} // namespace mapgen
