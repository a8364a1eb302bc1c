/*
 * Builds the two highways of a generated city. Four clock positions become edge slots, each slot
 * becomes an end point 1200 units outside one third of an edge, and each pair of end points
 * becomes a fractal highway line. Each line loses its sea points through the harbor path the coast
 * phase left in the context. generateMainRoads repeats this, with random positions after a miss,
 * until the two lines cross in the middle third of the map, then adds them to the document.
 */
#include "city/HighwayGenerator.h"

#include <array>
#include <cmath>
#include <stdexcept>

#include "city/CityGenContext.h"
#include "city/CityGenReporter.h"
#include "compat/IntMath.h"
#include "compat/NumberText.h"
#include "compat/Random.h"

namespace mapgen {

namespace {

const QString RANDOM = QStringLiteral("Random");

} // namespace

const QString HighwayGenerator::HIGHWAY_TYPE = QStringLiteral("highway");
const QStringList HighwayGenerator::CLOCK_POSITIONS = {
    QStringLiteral("12:00"), QStringLiteral("1:00"), QStringLiteral("2:00"), QStringLiteral("3:00"),
    QStringLiteral("4:00"),  QStringLiteral("5:00"), QStringLiteral("6:00"), QStringLiteral("7:00"),
    QStringLiteral("8:00"),  QStringLiteral("9:00"), QStringLiteral("10:00"), QStringLiteral("11:00"),
};
const QString HighwayGenerator::NO_CROSSING_MESSAGE =
    QStringLiteral("The end points you selected didn't result in an intersection point.<br>The roads need to cross.");
const QString HighwayGenerator::GIVE_UP_TITLE = QStringLiteral("Highways Not Generated");
const QString HighwayGenerator::GIVE_UP_TEXT =
    QStringLiteral("No two highways crossing near the middle of the map could be found.\n\nNo highways were added.");

HighwayGenerator::HighwayGenerator(CityGenContext& ctx)
    : ctx_(ctx)
{
}

int HighwayGenerator::hourOf(const QString& clockPosition)
{
    // Only the text before the first colon counts: "3:45" gives 3, while "13:00" and "noon" throw.
    const qsizetype colon = clockPosition.indexOf(QLatin1Char(':'));
    int hour = -1;
    try {
        hour = compat::parseInt(colon < 0 ? clockPosition : clockPosition.left(colon));
    } catch (const compat::NumberFormatException&) {
        hour = -1;
    }
    if (hour < 1 || hour > 12)
        throw std::invalid_argument(("\"" + clockPosition + "\" is not a clock position").toStdString());
    return hour;
}

int HighwayGenerator::slotOf(const QString& clockPosition)
{
    // Slots run clockwise from the left third of the top edge: "11:00" gives 0, "12:00" gives 1,
    // "2:00" gives 3 (top third of the right edge) and "5:00" gives 6.
    return (hourOf(clockPosition) + 1) % 12;
}

std::optional<QPoint> HighwayGenerator::genEndPoint(int slot, int width, int height)
{
    if (slot < 0 || slot > 11)
        return std::nullopt;
    const double r = compat::mathRandom();
    // Slots 0-2 cover the top edge left to right, 3-5 the right edge downward, 6-8 the bottom edge
    // right to left and 9-11 the left edge upward. For width 900, slot 1 and r = 0.5: 300 + 150 =
    // 450, giving (450, -1200).
    if (slot <= 2)
        return QPoint((width * slot) / 3 + compat::jtrunc(r * (width / 3)), -END_POINT_OFFSET);
    if (slot <= 5)
        return QPoint(width + END_POINT_OFFSET, ((slot - 3) * height) / 3 + compat::jtrunc(r * (height / 3)));
    if (slot <= 8)
        return QPoint(width - (((slot - 6) * width) / 3 + compat::jtrunc(r * (width / 3))), height + END_POINT_OFFSET);
    return QPoint(-END_POINT_OFFSET, height - (((slot - 9) * height) / 3 + compat::jtrunc(r * (height / 3))));
}

void HighwayGenerator::trimAtSea(Line& line) const
{
    // An empty harbor path means there is no sea to trim against.
    if (ctx_.harbor.isEmpty())
        return;
    auto& points = line.getPoints();
    const qsizetype n = points.size();
    QList<bool> marked(n, false);
    for (qsizetype k = 0; k < n; ++k) {
        if (!ctx_.harbor.contains(QPointF(*points[k])))
            continue;
        marked[k] = true;
        // A sea point near either end takes the whole end with it, so no stub is left between
        // the map edge and the water. Short lines have fewer than six points to take.
        if (k < 6) {
            for (qsizetype i = 0; i < std::min<qsizetype>(6, n); ++i)
                marked[i] = true;
        }
        if (k > n - 6) {
            for (qsizetype i = std::max<qsizetype>(0, n - 6); i < n; ++i)
                marked[i] = true;
        }
    }
    QList<QPoint> doomed;
    // A point in the sea away from both ends goes alone, leaving its neighbours joined across the
    // water.
    for (qsizetype k = 0; k < n; ++k) {
        if (marked[k])
            doomed.append(*points[k]);
    }
    if (doomed.isEmpty())
        return;
    // Every point equal to a marked one goes, wherever it stands.
    QList<Point> kept;
    kept.reserve(n);
    for (const Point& p : points) {
        if (!doomed.contains(*p))
            kept.append(p);
    }
    line.setPointsx(kept);
    line.setShape(nullptr);
}

QList<LinePtr> HighwayGenerator::genHighways(const QList<QPoint>& endPoints, int segmentLength, int straightness) const
{
    QList<LinePtr> result;
    // An odd last end point has no partner and makes no line.
    for (qsizetype i = 0; i + 1 < endPoints.size(); i += 2) {
        auto line = CityGenContext::makeLineOfType(HIGHWAY_TYPE, Line::Creation_Style::FRACTAL);
        line->addPtx(makePoint(endPoints[i]));
        line->addPtx(makePoint(endPoints[i + 1]), segmentLength, straightness);
        trimAtSea(*line);
        result.append(line);
    }
    return result;
}

std::optional<QPointF> HighwayGenerator::findCrossing(const Line& road1, const Line& road2)
{
    const auto& a = road1.getPoints();
    const auto& b = road2.getPoints();
    std::optional<QPointF> crossing;
    for (qsizetype i = 0; i + 1 < a.size(); ++i) {
        const QPointF p1(*a[i]), p2(*a[i + 1]);
        for (qsizetype j = 0; j + 1 < b.size(); ++j) {
            const QPointF p3(*b[j]), p4(*b[j + 1]);
            if (!CityGenContext::linesIntersect(p1.x(), p1.y(), p2.x(), p2.y(), p3.x(), p3.y(), p4.x(), p4.y()))
                continue;
            // Segments overlapping along one line have no single crossing point: skip the pair.
            if (const auto p = CityGenContext::intersection(p1.x(), p1.y(), p2.x(), p2.y(), p3.x(), p3.y(), p4.x(),
                                                            p4.y()))
                crossing = p;
        }
    }
    return crossing;
}

bool HighwayGenerator::generateMainRoads(const QString& road1Start, const QString& road1End, const QString& road2Start,
                                         const QString& road2End, double segmentHexes, int straightness)
{
    // Cells become model units at 300 per cell.
    const int segmentLength = compat::jtrunc(segmentHexes * 300);
    std::array<QString, 4> positions = {road1Start, road1End, road2Start, road2End};
    // Bounded: on a map where no layout can work (a sea over the middle, say) unlimited
    // retries would hang the program.
    for (int attempt = 0; attempt < CityGenContext::MAX_RETRIES; ++attempt) {
        const QRect size = ctx_.getMapSize();
        const int w = size.width();
        const int h = size.height();
        // allRandom is taken before the Random entries are filled in, so only a call with all four
        // positions Random retries quietly. After the first retry every position is Random, so
        // later attempts count as all random.
        bool allRandom = true;
        for (const auto& p : positions)
            allRandom = allRandom && p == RANDOM;
        for (auto& p : positions) {
            if (p != RANDOM)
                continue;
            const double r = compat::mathRandom();
            // r lies in [0, 1), so the index is 0-11.
            p = CLOCK_POSITIONS.at(compat::jtrunc(r * 12));
        }
        QList<QPoint> ends;
        for (const auto& p : positions) {
            const auto end = genEndPoint(slotOf(p), w, h);
            if (!end)
                throw std::invalid_argument(("\"" + p + "\" names no map edge").toStdString());
            ends.append(*end);
        }
        const QList<LinePtr> roads = genHighways(ends, segmentLength, straightness);
        const auto crossing = findCrossing(*roads[0], *roads[1]);
        // Usable means within the middle half of the map, and accepted means within the middle
        // third. For a 1200 by 900 map, usable x is 300-900 and y 225-675, while accepted x is
        // 400-800 and y 300-600.
        const bool usable = crossing && !std::isnan(crossing->x()) && !std::isnan(crossing->y())
            && crossing->x() >= w / 4 && crossing->x() <= (3 * w) / 4 && crossing->y() >= h / 4
            && crossing->y() <= (3 * h) / 4;
        // With a position chosen by the user, missing the middle half ends the phase and hands the
        // message to the dialog. A usable crossing outside the middle third still falls through to
        // random retries.
        if (!usable && !allRandom) {
            ctx_.reporter().reopenMainRoadsDialog(NO_CROSSING_MESSAGE);
            return false;
        }
        if (usable && crossing->x() >= w / 3 && crossing->x() <= (2 * w) / 3 && crossing->y() >= h / 3
            && crossing->y() <= (2 * h) / 3) {
            ctx_.data().addLines(roads);
            ctx_.reporter().repaint();
            return true;
        }
        // Unusable in the all-random case, or usable but off the middle third: try four
        // random positions again.
        positions = {RANDOM, RANDOM, RANDOM, RANDOM};
    }
    // After MAX_RETRIES attempts without an accepted crossing, the phase reports and adds nothing.
    ctx_.reporter().message(GIVE_UP_TITLE, GIVE_UP_TEXT);
    return false;
}

} // namespace mapgen
