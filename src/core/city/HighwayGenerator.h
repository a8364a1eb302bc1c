#pragma once
// The highway phase of the city generator: two long "highway" lines that enter the map from
// edge positions and cross near its middle; their crossing later becomes the city centre.
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <optional>

#include "model/Line.h"

namespace mapgen {

class CityGenContext;

class HighwayGenerator {
public:
    // The line type every highway is drawn with.
    static const QString HIGHWAY_TYPE;
    // Clock positions in index order: "12:00", "1:00", ..., "11:00".
    static const QStringList CLOCK_POSITIONS;
    // The message line of the re-opened highway dialog when the chosen ends do not cross.
    static const QString NO_CROSSING_MESSAGE;
    // Title and text of the report when no acceptable pair of highways was found in time.
    static const QString GIVE_UP_TITLE;
    static const QString GIVE_UP_TEXT;
    // How far outside the map edge the end points lie (four cells).
    static constexpr int END_POINT_OFFSET = 1200;

    explicit HighwayGenerator(CityGenContext& ctx);

    // The phase: road 1 from road1Start to road1End, road 2 from road2Start to road2End (clock
    // positions or "Random"). Adds both lines in one undo entry and returns true, or adds
    // nothing and returns false (dialog re-opened, or no acceptable crossing within the cap).
    bool generateMainRoads(const QString& road1Start, const QString& road1End, const QString& road2Start,
                           const QString& road2End, double segmentHexes, int straightness);
    // The end point 1200 units outside the edge third `slot` (0-11); none outside that range.
    // Takes one random draw for a valid slot.
    static std::optional<QPoint> genEndPoint(int slot, int width, int height);
    // One highway per pair of end points (0-1, 2-3, ...), trimmed at the sea when there is one.
    QList<LinePtr> genHighways(const QList<QPoint>& endPoints, int segmentLength, int straightness) const;
    // Removes the points of the line that lie in the sea, with the six end points next to any
    // such point at either end.
    void trimAtSea(Line& line) const;

    // The hour of a clock position ("3:00" -> 3); throws for a text that is not one.
    static int hourOf(const QString& clockPosition);
    // The edge slot of a clock position: (hour + 1) mod 12.
    static int slotOf(const QString& clockPosition);
    // The crossing of the last pair of touching segments (road 1 outer, road 2 inner), if any.
    static std::optional<QPointF> findCrossing(const Line& road1, const Line& road2);

private:
    CityGenContext& ctx_;
};

} // namespace mapgen
