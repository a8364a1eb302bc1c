#pragma once
// The coast and river phases of the city generator: a sea polygon between two compass
// directions behind a wiggled coastline (kept as the sea outline that later phases avoid),
// and a river polygon of a given thickness along a wiggled centre line between two clock
// positions.
#include <QColor>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

#include "model/Contour.h"
#include "model/Line.h"
#include "model/Point.h"

namespace mapgen {

class CityGenContext;

class CoastGenerator {
public:
    // Concavity choices: how far the coastline is pulled into the map at each corner it passes.
    static const QString SLIGHT_ALL;
    static const QString SLIGHT_MOST;
    static const QString SEVERE_MOST;
    static const QString SEVERE_ALL;
    static const QString ALL_RANDOM;
    // Colours the one-step city uses for sea and beach; the river's water has the sea colour.
    static const QColor SEA_COLOR;
    static const QColor BEACH_COLOR;
    // Title and text of the report when no coastline fitting the map was found in time.
    static const QString GIVE_UP_TITLE;
    static const QString GIVE_UP_TEXT;

    // One of the eight fixed directions the sea polygon closes through.
    struct Corner {
        int index;     // 0-7
        int direction; // compass degrees: 45, 90, ..., 315, 359
        QPoint border; // point on the map border
    };
    // The corners of a map of the given size, in index order.
    static QList<Corner> corners(int width, int height);
    // The corners strictly between the two directions: increasing when from < to, else
    // decreasing from the larger one.
    static QList<Corner> cornersPassed(int fromDegrees, int toDegrees, int width, int height);

    explicit CoastGenerator(CityGenContext& ctx);

    // The coast phase. beachWidth in model units. Adds the sea shape, sets the context's sea
    // outline and returns true; returns false and adds nothing when no coastline fitting the
    // map turned up within the retry cap.
    bool generateHarbor(int fromDegrees, int toDegrees, int beachWidth, const QString& concavity, const QColor& sea,
                        const QColor& beach);
    // Where the coastline starts or ends for a direction; offset is the beach width.
    static QPoint getXYFromDegrees(int degrees, int width, int height, int offset);
    // The point the coastline bends through near a corner; draws as the concavity needs.
    static QPoint cornerRegionPoint(int cornerIndex, const QString& concavity, int width, int height);
    // True when the rectangle holds every point but the first five and the last five.
    static bool areAllPointsInShape(const QRect& shape, const QList<Point>& points);

    // The river phase: start and end are clock positions or "Random"; sizes in cells.
    void generateRiver(const QString& start, const QString& end, double thicknessHexes, double segmentHexes,
                       int straightness);
    // The river shape between two end points; thickness and segment length in model units.
    ContourPtr genRiverHelper(const QPoint& start, const QPoint& end, double thickness, double segmentLength,
                              double straightness);
    // True when the segment from -> to touches or crosses a segment of the centre line.
    static bool checkPtIntersect(const Line& centre, const QPoint& from, const QPoint& to);

private:
    CityGenContext& ctx_;
};

} // namespace mapgen
