/*
 * Builds the sea and river shapes of a generated city on the context's document. generateHarbor
 * joins off-map points for two compass directions through one bent point per corner passed between
 * them. It redraws until the inner points stay on the map, closes the polygon along the border and
 * stores its outline as the context's harbor path, which the highway phase trims against.
 * generateRiver turns two clock positions into edge points through HighwayGenerator and builds a
 * polygon from two banks either side of a wiggled centre line. Every random value comes from
 * compat::mathRandom, so the order of the draws fixes the result.
 */
#include "city/CoastGenerator.h"

#include <QPainterPath>
#include <QPolygonF>
#include <cmath>

#include "city/CityGenContext.h"
#include "city/CityGenReporter.h"
#include "city/HighwayGenerator.h"
#include "compat/IntMath.h"
#include "compat/Random.h"
#include "model/MapData.h"

namespace mapgen {

namespace {

const QString RANDOM = QStringLiteral("Random");

enum class Depth { Slight, Severe, Moderate };

// Right-side x, left-side x, bottom-side y and top-side y of a corner region; one draw each.
int rightX(Depth d, int w)
{
    // For w = 600 (w / 6 = 100, w / 10 = 60, w / 3 = 200), Slight gives 500-599, Severe 360-419
    // and Moderate 400-599, so Severe lies furthest from the right side.
    const double r = compat::mathRandom();
    switch (d) {
    case Depth::Slight: return compat::jtrunc(r * (w / 6) + (5 * w) / 6);
    case Depth::Severe: return compat::jtrunc(r * (w / 10) + (3 * w) / 5);
    case Depth::Moderate: break;
    }
    return compat::jtrunc(r * (w / 3) + (2 * w) / 3);
}

int leftX(Depth d, int w)
{
    const double r = compat::mathRandom();
    switch (d) {
    case Depth::Slight: return compat::jtrunc(r * (w / 6));
    case Depth::Severe: return compat::jtrunc(r * (w / 10) + (2 * w) / 5);
    case Depth::Moderate: break;
    }
    return compat::jtrunc(r * (w / 3));
}

} // namespace

const QString CoastGenerator::SLIGHT_ALL = QStringLiteral("Slight All Points");
const QString CoastGenerator::SLIGHT_MOST = QStringLiteral("Slight Most Points");
const QString CoastGenerator::SEVERE_MOST = QStringLiteral("Severe Most Points");
const QString CoastGenerator::SEVERE_ALL = QStringLiteral("Severe All Points");
const QString CoastGenerator::ALL_RANDOM = QStringLiteral("All Random");
const QColor CoastGenerator::SEA_COLOR(153, 204, 255);
const QColor CoastGenerator::BEACH_COLOR(255, 248, 153);
const QString CoastGenerator::GIVE_UP_TITLE = QStringLiteral("Coast Not Generated");
const QString CoastGenerator::GIVE_UP_TEXT =
    QStringLiteral("No coastline that stays on the map could be drawn between the chosen directions.\n\n"
                   "No coast was added.");

CoastGenerator::CoastGenerator(CityGenContext& ctx)
    : ctx_(ctx)
{
}

QList<CoastGenerator::Corner> CoastGenerator::corners(int w, int h)
{
    // Indices run round the border from the bottom-right corner, through the bottom, left and top
    // sides, to the middle of the right side. Each direction is 45 above the last, ending at 359.
    return {
        {0, 45, QPoint(w, h)},      {1, 90, QPoint(w / 2, h)}, {2, 135, QPoint(0, h)},
        {3, 180, QPoint(0, h / 2)}, {4, 225, QPoint(0, 0)},    {5, 270, QPoint(w / 2, 0)},
        {6, 315, QPoint(w, 0)},     {7, 359, QPoint(w, h / 2)},
    };
}

QList<CoastGenerator::Corner> CoastGenerator::cornersPassed(int from, int to, int w, int h)
{
    // For from = 90 and to = 270 the result is corners 2, 3, 4; for from = 270 and to = 90 it is
    // 4, 3, 2. Either way the list runs from the from side to the to side without wrapping past
    // 359, and equal directions pass none.
    const QList<Corner> all = corners(w, h);
    QList<Corner> passed;
    if (from < to) {
        for (const auto& c : all) {
            if (c.direction > from && c.direction < to)
                passed.append(c);
        }
    } else {
        for (qsizetype i = all.size() - 1; i >= 0; --i) {
            if (all[i].direction > to && all[i].direction < from)
                passed.append(all[i]);
        }
    }
    return passed;
}

QPoint CoastGenerator::getXYFromDegrees(int degrees, int w, int h, int offset)
{
    // The point lies 100 units beyond the beach width outside the map. For w = 600, h = 400 and
    // offset 50, 45 gives (750, 400) and 135 gives (-150, 550); any other direction, 359 included,
    // gives the right middle.
    const int d = offset + 100;
    switch (degrees) {
    case 45: return QPoint(w + d, h);
    case 90: return QPoint(w / 2, h + d);
    case 135: return QPoint(-d, h + d);
    case 180: return QPoint(-d, h / 2);
    case 225: return QPoint(-d, -d);
    case 270: return QPoint(w / 2, -d);
    case 315: return QPoint(w + d, -d);
    default: return QPoint(w + d, h / 2);
    }
}

QPoint CoastGenerator::cornerRegionPoint(int index, const QString& concavity, int w, int h)
{
    // SLIGHT_MOST and SEVERE_MOST take one extra draw and keep their depth three times in four.
    // ALL_RANDOM and any other text stay Moderate, whose ranges are the widest.
    Depth depth = Depth::Moderate;
    if (concavity == SLIGHT_ALL) {
        depth = Depth::Slight;
    } else if (concavity == SLIGHT_MOST && compat::mathRandom() < 0.75) {
        depth = Depth::Slight;
    } else if (concavity == SEVERE_ALL) {
        depth = Depth::Severe;
    } else if (concavity == SEVERE_MOST && compat::mathRandom() < 0.75) {
        depth = Depth::Severe;
    }
    // The bottom and top sides follow the right and left formulas with the height.
    switch (index) {
    case 0: {
        // x is drawn in its own statement so its draw comes before the y draw, since C++ leaves
        // the evaluation order of a call's arguments unspecified.
        const int x = rightX(depth, w);
        return QPoint(x, rightX(depth, h));
    }
    case 1: return QPoint(w / 2, rightX(depth, h));
    case 2: {
        const int x = leftX(depth, w);
        return QPoint(x, rightX(depth, h));
    }
    case 3: return QPoint(leftX(depth, w), h / 2);
    case 4: {
        const int x = leftX(depth, w);
        return QPoint(x, leftX(depth, h));
    }
    case 5: return QPoint(w / 2, leftX(depth, h));
    case 6: {
        const int x = rightX(depth, w);
        return QPoint(x, leftX(depth, h));
    }
    default: return QPoint(rightX(depth, w), h / 2);
    }
}

bool CoastGenerator::areAllPointsInShape(const QRect& shape, const QList<Point>& points)
{
    // The first and last five points are skipped, since getXYFromDegrees puts both ends of the
    // coastline outside the map. A line of ten points or fewer passes unchecked.
    for (qsizetype i = 5; i < points.size() - 5; ++i) {
        if (!shape.contains(*points[i]))
            return false;
    }
    return true;
}

bool CoastGenerator::generateHarbor(int from, int to, int beachWidth, const QString& concavity, const QColor& sea,
                                    const QColor& beach)
{
    const QRect size = ctx_.getMapSize();
    const int w = size.width();
    const int h = size.height();
    const QPoint start = getXYFromDegrees(from, w, h, beachWidth);
    const QPoint end = getXYFromDegrees(to, w, h, beachWidth);
    const QList<Corner> passed = cornersPassed(from, to, w, h);
    const QRect inside(-beachWidth, -beachWidth, w + beachWidth, h + beachWidth);

    // The coastline visits the corner regions in the order they were passed, also when going
    // the other way round: by increasing index there the sea outline would cross itself.
    // Rebuilt until it stays on the map, within a cap, since a map too small for the wiggle
    // would otherwise never finish.
    LinePtr coast;
    for (int attempt = 0; attempt < CityGenContext::MAX_RETRIES && !coast; ++attempt) {
        auto line = std::make_shared<Line>(QString(), sea, ctx_.riverWidth, Line::Style::SOLID, false,
                                           Line::Creation_Style::FRACTAL);
        line->addPtx(makePoint(start), 600, 4);
        for (const auto& c : passed)
            line->addPtx(makePoint(cornerRegionPoint(c.index, concavity, w, h)), 600, 4);
        line->addPtx(makePoint(end), 600, 4);
        if (areAllPointsInShape(inside, line->getPoints()))
            coast = line;
    }
    if (!coast) {
        ctx_.reporter().message(GIVE_UP_TITLE, GIVE_UP_TEXT);
        return false;
    }

    auto shape = std::make_shared<Contour>(Contour::POLYGON, Contour::ABOVE, false, false, Fill(sea), Fill(beach), 1.0,
                                           double(beachWidth), false, Line::Creation_Style::BASIC);
    MapData& data = ctx_.data();
    const auto& coastPoints = coast->getPoints();
    // The coastline goes in backwards, so the outline stands at the start near the from direction.
    // The passed corners, in from-to order, then lead along the map border toward the end, and the
    // outline closes round the sea without crossing the coast.
    for (qsizetype i = coastPoints.size() - 1; i >= 0; --i)
        data.addPointToContour(shape, makePoint(*coastPoints[i]));
    for (const auto& c : passed)
        data.addPointToContour(shape, makePoint(c.border));
    data.addContour(shape);

    // The same outline becomes a painter path in the context's harbor member;
    // HighwayGenerator::trimAtSea removes the highway points it contains.
    QPolygonF outline;
    for (const auto& p : shape->getPoints())
        outline.append(QPointF(*p));
    QPainterPath harbor;
    harbor.setFillRule(Qt::OddEvenFill);
    harbor.addPolygon(outline);
    harbor.closeSubpath();
    ctx_.harbor = harbor;
    ctx_.reporter().repaint();
    return true;
}

void CoastGenerator::generateRiver(const QString& start, const QString& end, double thicknessHexes,
                                   double segmentHexes, int straightness)
{
    const QRect size = ctx_.getMapSize();
    // Both draws are taken whether or not either end is Random, so the number of draws this phase
    // uses never depends on the choices.
    const double rs = compat::mathRandom();
    const int s = compat::jtrunc(rs * 12);
    const double r = compat::mathRandom();
    const QString& clock = start == RANDOM ? HighwayGenerator::CLOCK_POSITIONS.at(s) : start;
    // A random end lies four to seven hours after the drawn slot s: with s = 10 and r = 0.6 it is
    // (10 + 4 + 2) % 12 = 4, "4:00".
    const QString& clockEnd =
        end == RANDOM ? HighwayGenerator::CLOCK_POSITIONS.at((s + 4 + compat::jtrunc(4 * r)) % 12) : end;
    const auto a = HighwayGenerator::genEndPoint(HighwayGenerator::slotOf(clock), size.width(), size.height());
    const auto b = HighwayGenerator::genEndPoint(HighwayGenerator::slotOf(clockEnd), size.width(), size.height());
    // slotOf only yields slots 0-11, for which genEndPoint always has a point.
    auto river = genRiverHelper(*a, *b, thicknessHexes * 300, segmentHexes * 300, straightness);
    ctx_.data().addContour(river);
    ctx_.reporter().repaint();
}

ContourPtr CoastGenerator::genRiverHelper(const QPoint& a, const QPoint& b, double thickness, double segmentLength,
                                          double straightness)
{
    Line centre(QStringLiteral("river"), QStringLiteral("river"), SEA_COLOR, 10.0, Line::Style::SOLID, false,
                Line::Creation_Style::FRACTAL);
    centre.addPtx(makePoint(a));
    centre.addPtx(makePoint(b), compat::jtrunc(segmentLength), compat::jtrunc(straightness));

    const double half = thickness / 2;
    QList<QPoint> bank1, bank2;
    const auto& pts = centre.getPoints();
    // Each centre segment gives one point per bank, half the thickness from its midpoint along the
    // perpendicular slope k. For half = 150, p = (0, 0) and q = (100, 100): m = 1, k = -1 and root
    // = 106.07, so dx = 106, dy = -106 and the banks get (156, -56) and (-56, 156).
    for (qsizetype i = 0; i + 1 < pts.size(); ++i) {
        const QPoint p = *pts[i];
        const QPoint q = *pts[i + 1];
        const double m = double(q.y() - p.y()) / double(q.x() - p.x());
        const QPoint mid(p.x() + (q.x() - p.x()) / 2, p.y() + (q.y() - p.y()) / 2);
        // A segment of no length gives NaN here, which truncates to no offset: both banks
        // meet at the centre there.
        const double k = -1 / m;
        int dx = 0;
        int dy = 0;
        if (std::isinf(k)) {
            // A horizontal segment: the perpendicular is vertical. Take the limit, or both banks
            // would collapse onto the centre.
            dy = compat::jtrunc(k > 0 ? half : -half);
        } else {
            const double root = std::sqrt(half * half / (k * k + 1));
            dx = compat::jtrunc(root);
            dy = compat::jtrunc(k * root);
        }
        QPoint first = mid + QPoint(dx, dy);
        QPoint second = mid - QPoint(dx, dy);
        // dx is never negative, so first never lies left of the midpoint. After a turn of the
        // centre line it can fall on the other side, and a hop from the last bank-1 point that
        // crosses the centre swaps the pair back.
        if (!bank1.isEmpty() && checkPtIntersect(centre, bank1.last(), first))
            std::swap(first, second);
        bank1.append(first);
        bank2.append(second);
    }

    // Bank 1 forward then bank 2 backward walks round the river as one ring. With n centre points
    // each bank has n - 1 points, so the water ends at the first and last segment midpoints.
    auto river = std::make_shared<Contour>(Contour::POLYGON, Contour::ABOVE, false, false, Fill(SEA_COLOR), Fill(),
                                           1.0, 0.0, false, Line::Creation_Style::BASIC);
    MapData& data = ctx_.data();
    for (const QPoint& p : bank1)
        data.addPointToContour(river, makePoint(p));
    for (qsizetype i = bank2.size() - 1; i >= 0; --i)
        data.addPointToContour(river, makePoint(bank2[i]));
    return river;
}

bool CoastGenerator::checkPtIntersect(const Line& centre, const QPoint& from, const QPoint& to)
{
    const auto& pts = centre.getPoints();
    for (qsizetype i = 0; i + 1 < pts.size(); ++i) {
        if (CityGenContext::linesIntersect(from.x(), from.y(), to.x(), to.y(), pts[i]->x(), pts[i]->y(),
                                           pts[i + 1]->x(), pts[i + 1]->y()))
            return true;
    }
    return false;
}

} // namespace mapgen
