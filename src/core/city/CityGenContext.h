#pragma once
// The state the city generator's phases share for one map: the document they fill, the sea
// outline, the pen widths of the obstacle areas, the population, and the caller's reporter;
// with the geometry routines every phase uses. This is the generating half of the city canvas,
// kept free of widgets so it runs headless on any thread.
#include <QLineF>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRect>
#include <QString>
#include <memory>
#include <optional>

#include "model/Line.h"
#include "model/MapData.h"

namespace mapgen {

class CityGenReporter;

class CityGenContext {
public:
    // Retry loops that could otherwise go on without end stop after this many attempts.
    static constexpr int MAX_RETRIES = 1000;

    CityGenContext(std::shared_ptr<MapData> data, CityGenReporter& reporter);

    MapData& data() const { return *data_; }
    const std::shared_ptr<MapData>& document() const { return data_; }
    CityGenReporter& reporter() const { return reporter_; }

    // Sea outline set by the coast phase; empty when the map has no coast.
    QPainterPath harbor;
    float highwayWidth = 120.0f; // model units: pen of the highway obstacle areas
    float streetWidth = 100.0f;  // model units: pen of the road and wall obstacle areas
    float riverWidth = 360.0f;   // model units: width of the coastline
    int population = 10000;
    // Spatial indexes and bounding-box prefilters in the placement and street checks. They
    // never change a result; switching them off runs the plain scans (tests compare the two).
    bool useIndexes = true;

    // The document's size in model units (width W, height H).
    QRect getMapSize() const;
    // The city centre: the stored one, else the first crossing of two "highway" lines (then
    // stored, truncated, without an undo entry); none when there is neither.
    std::optional<QPointF> getIntersectionPoint();
    // Segments of every line whose idtype equals the type, in document and point order.
    QList<QLineF> getLineSegmentsOfType(const QString& type) const;
    // A new line with the look of a line type of the line-type table; throws when the type is missing.
    static LinePtr makeLineOfType(const QString& type, Line::Creation_Style creationStyle);

    // Crossing of the infinite lines through (x1,y1)-(x2,y2) and (x3,y3)-(x4,y4); none when parallel.
    static std::optional<QPointF> intersection(double x1, double y1, double x2, double y2, double x3, double y3,
                                               double x4, double y4);
    // The crossing point of the same two lines, computed in a form that also holds for vertical and
    // horizontal lines; none for parallel or collinear lines (the slope form gave NaN there).
    static std::optional<QPointF> findLineSegmentIntersection(double x1, double y1, double x2, double y2,
                                                              double x3, double y3, double x4, double y4);
    // Whether two closed segments touch or cross (end points and collinear overlaps count).
    static bool linesIntersect(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                               double y4);
    static bool linesIntersect(const QLineF& a, const QLineF& b);
    // -1, 0 or 1: on which side of the directed segment the point lies (0: on the segment's line
    // within its extent).
    static int relativeCCW(double x1, double y1, double x2, double y2, double px, double py);

private:
    std::shared_ptr<MapData> data_;
    CityGenReporter& reporter_;
};

} // namespace mapgen
