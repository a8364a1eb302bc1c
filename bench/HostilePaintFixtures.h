#pragma once
// Map files that stay inside the reader's limits but are built to be expensive to paint: a huge
// outlined label, huge self-crossing polygons with wide borders, long wide dashed and dotted lines,
// and the longest label the editor accepts. Generated as text, the way such a file would arrive; shared by the paint
// benchmark and the tests.
#include <QByteArray>
#include <QColor>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "io/MapLoadSave.h"
#include "model/Contour.h"
#include "model/Line.h"
#include "model/MapData.h"
#include "model/Point.h"
#include "model/Text.h"

namespace hostilepaint {

// The cell size at which the first window of these maps is painted.
constexpr int kCellPixels = 10;

// The cell size of the maps whose shapes cross the painted window, as a window zoomed in shows them.
constexpr int kNearCellPixels = 44;
// Where those shapes cross, in model units: the middle of a 1500 x 1500 window at the map's top left.
constexpr int kWindowMiddle = 750 * 300 / kNearCellPixels;

inline std::shared_ptr<mapgen::MapData> emptyMap(int cellPixels = kCellPixels)
{
    auto data = std::make_shared<mapgen::MapData>(120, 100, QString());
    data->setHexWidth(cellPixels);
    data->setHexHeight(cellPixels);
    return data;
}

// Points that alternate between the two far sides of `middle` (both coordinates), `reach` model
// units away, each pair turned a little from the last, so that every segment between them crosses the
// window.
inline QList<mapgen::Point> crossingPoints(int count, int reach, int middle = kWindowMiddle)
{
    reach = std::min(reach, mapgen::MapLoadSave::MAX_COORDINATE - middle);
    QList<mapgen::Point> points;
    for (int i = 0; i < count; ++i) {
        const double angle = 0.3 + 2.4 * (i / 2) / std::max(1, count / 2);
        const double side = i % 2 == 0 ? 1.0 : -1.0;
        points.append(mapgen::makePoint(middle + int(side * reach * std::cos(angle)),
            middle + int(side * reach * std::sin(angle))));
    }
    return points;
}

// A line of `count` points crossing the window, its ends `reach` model units beyond its middle,
// in the given style and width, on 44-pixel cells.
inline QByteArray crossingLineMap(mapgen::Line::Style style, double width, int reach, int count = 2)
{
    using namespace mapgen;
    auto data = emptyMap(kNearCellPixels);
    auto line =
        std::make_shared<Line>(QString(), QColor(Qt::darkRed), width, style, false, Line::Creation_Style::BASIC);
    line->getPoints() = crossingPoints(count, reach);
    data->addLine(line);
    return MapLoadSave::toXml(*data);
}

// A polygon of `count` points crossing the window, its points `reach` model units beyond its
// middle, on 44-pixel cells (or `cellPixels`), with a 30,000-wide plain opaque border (or the given
// border, width and opacity).
inline QByteArray crossingPolygonMap(int count, int reach = 100000, int cellPixels = kNearCellPixels,
    const mapgen::Fill& border = mapgen::Fill(QColor(Qt::black)), double width = 30000.0, double opacity = 1.0)
{
    using namespace mapgen;
    auto data = emptyMap(cellPixels);
    auto shape = std::make_shared<Contour>(Contour::POLYGON, Contour::ABOVE, false, true, Fill(QColor(Qt::darkGreen)),
        border, opacity, width, false, Line::Creation_Style::BASIC);
    shape->getPoints() = crossingPoints(count, reach, 750 * 300 / cellPixels);
    data->addContour(shape);
    return MapLoadSave::toXml(*data);
}

// The text of a label of `length` characters, from words of a place name.
inline QString labelText(int length)
{
    QString text;
    const QString words = QStringLiteral("Harbour Ward of the Old Keep ");
    while (text.size() < length)
        text += words;
    text.truncate(length);
    return text;
}

// A label of `length` characters at the given size and outline, near the map's top-left corner.
inline QByteArray labelMap(int length, float size, float outline, double rotation = 0.0)
{
    auto data = emptyMap();
    const QString text = labelText(length);
    data->addText(std::make_shared<mapgen::Text>(QStringLiteral("default"), text, QString(), QStringLiteral("Arial"), 1,
        size, QColor(Qt::black), outline, QColor(Qt::white), 600, 900, rotation));
    return mapgen::MapLoadSave::toXml(*data);
}

// A 1,000-character label at size 30,000 with an outline of 30,000.
inline QByteArray hugeLabelMap()
{
    return labelMap(1000, 30000.0f, 30000.0f);
}

// A polygon of `count` points spread over +-1e8 model units in both directions, crossing itself
// at nearly every edge, with a 30,000-wide textured border.
inline QByteArray hugePolygonMap(int count = 5000)
{
    using namespace mapgen;
    auto data = emptyMap();
    auto shape = std::make_shared<Contour>(Contour::POLYGON, Contour::ABOVE, false, true, Fill(QColor(Qt::darkGreen)),
        Fill(QStringLiteral("cobblestone")), 1.0, 30000.0, false, Line::Creation_Style::BASIC);
    uint64_t state = 0x9E3779B97F4A7C15ull;
    auto next = [&state] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return int((state >> 33) % 200000001ull) - 100000000;
    };
    for (int i = 0; i < count; ++i) {
        const int x = next();
        const int y = next();
        shape->getPoints().append(makePoint(x, y));
    }
    data->addContour(shape);
    return MapLoadSave::toXml(*data);
}

// The cell sizes at which the shapes below are painted: the smallest, a common one, the largest.
constexpr int kCellSizes[] = {10, 44, 600};

// The middle of a 1500 x 1500 window at the map's top left, in model units, at this cell size.
inline int windowMiddle(int cellPixels)
{
    return 750 * 300 / cellPixels;
}

// A repeatable stream of whole numbers in [0, range).
class Scatter {
public:
    explicit Scatter(uint64_t seed = 0x9E3779B97F4A7C15ull) : state_(seed) {}
    int next(int range)
    {
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        return int((state_ >> 33) % uint64_t(std::max(range, 1)));
    }

private:
    uint64_t state_;
};

// `count` points scattered over the whole map (120 x 100 cells of 300 model units).
inline QList<mapgen::Point> pointsInsideTheMap(int count, uint64_t seed = 0x9E3779B97F4A7C15ull)
{
    Scatter scatter(seed);
    QList<mapgen::Point> points;
    points.reserve(count);
    for (int i = 0; i < count; ++i) {
        const int x = scatter.next(120 * 300);
        points.append(mapgen::makePoint(x, scatter.next(100 * 300)));
    }
    return points;
}

// A dark red line of the given style and width, of cobblestone where the style takes a texture.
inline std::shared_ptr<mapgen::Line> darkRedLine(mapgen::Line::Style style, double width,
    mapgen::Line::Creation_Style creation = mapgen::Line::Creation_Style::BASIC)
{
    auto line = std::make_shared<mapgen::Line>(QString(), QColor(Qt::darkRed), width, style, false, creation);
    line->setTexturex(QStringLiteral("cobblestone"));
    return line;
}

// A line of creation style CURVE through `count` points scattered over the map.
inline QByteArray curvedLineMap(mapgen::Line::Style style, double width, int count, int cellPixels)
{
    using namespace mapgen;
    auto data = emptyMap(cellPixels);
    auto line = darkRedLine(style, width, Line::Creation_Style::CURVE);
    line->getPoints() = pointsInsideTheMap(count);
    data->addLine(line);
    return MapLoadSave::toXml(*data);
}

// One line of `count` points going back and forth between x = -1e8 and x = +1e8, each segment
// crossing the 1500 x 1500 window at the map's top left at a height of its own.
inline QByteArray zigzagLineMap(mapgen::Line::Style style, double width, int count, int cellPixels)
{
    using namespace mapgen;
    auto data = emptyMap(cellPixels);
    auto line = darkRedLine(style, width);
    const int middle = windowMiddle(cellPixels);
    Scatter scatter;
    for (int i = 0; i < count; ++i) {
        const int x = i % 2 == 0 ? -MapLoadSave::MAX_COORDINATE : MapLoadSave::MAX_COORDINATE;
        line->getPoints().append(makePoint(x, middle - middle / 2 + scatter.next(middle)));
    }
    data->addLine(line);
    return MapLoadSave::toXml(*data);
}

// `count` lines of two points each, from x = -1e8 to x = +1e8, each crossing the window.
inline QByteArray separateLinesMap(mapgen::Line::Style style, double width, int count, int cellPixels)
{
    using namespace mapgen;
    auto data = emptyMap(cellPixels);
    const int middle = windowMiddle(cellPixels);
    Scatter scatter;
    for (int i = 0; i < count; ++i) {
        auto line = darkRedLine(style, width);
        const int y0 = middle - middle / 2 + scatter.next(middle);
        const int y1 = middle - middle / 2 + scatter.next(middle);
        line->getPoints() = {makePoint(-MapLoadSave::MAX_COORDINATE, y0), makePoint(MapLoadSave::MAX_COORDINATE, y1)};
        data->addLine(line);
    }
    return MapLoadSave::toXml(*data);
}

// `count` labels of `length` characters scattered over the map, at the given size and outline,
// turned by `rotation` degrees.
inline QByteArray outlinedLabelsMap(int count, int length, float size, float outline, double rotation,
    int cellPixels)
{
    auto data = emptyMap(cellPixels);
    const QString text = labelText(length);
    const QList<mapgen::Point> at = pointsInsideTheMap(count, 77);
    for (const mapgen::Point& p : at) {
        data->addText(std::make_shared<mapgen::Text>(QStringLiteral("default"), text, QString(),
            QStringLiteral("Arial"), 1, size, QColor(Qt::black), outline, QColor(Qt::white), p->x(), p->y(),
            rotation));
    }
    return mapgen::MapLoadSave::toXml(*data);
}

// `count` labels of `length` characters, each starting at a point of its own in the 1500 x 1500
// window at the map's top left, turned by `rotation` degrees (each its own way when negative), at
// the given size and outline, black on a pale outline.
inline void addWindowLabels(mapgen::MapData& data, int count, int length, float size, float outline,
    int cellPixels, double rotation = 30.0)
{
    const QString text = labelText(length);
    const int side = 2 * windowMiddle(cellPixels);
    Scatter scatter(31);
    for (int i = 0; i < count; ++i) {
        const int x = scatter.next(side), y = scatter.next(side);
        data.addText(std::make_shared<mapgen::Text>(QStringLiteral("default"), text, QString(),
            QStringLiteral("Arial"), 1, size, QColor(Qt::black), outline, QColor(255, 240, 200), x, y,
            rotation < 0 ? scatter.next(360) : rotation));
    }
}

inline QByteArray windowLabelsMap(int count, int length, float size, float outline, int cellPixels,
    double rotation = 30.0)
{
    auto data = emptyMap(cellPixels);
    addWindowLabels(*data, count, length, size, outline, cellPixels, rotation);
    return mapgen::MapLoadSave::toXml(*data);
}

// `count` copies of one opaque label on one spot, the middle of the window.
inline QByteArray identicalLabelsMap(int count, const QString& text, float size, float outline, double rotation,
    int cellPixels)
{
    auto data = emptyMap(cellPixels);
    const int middle = windowMiddle(cellPixels);
    for (int i = 0; i < count; ++i) {
        data->addText(std::make_shared<mapgen::Text>(QStringLiteral("default"), text, QString(),
            QStringLiteral("Arial"), 1, size, QColor(Qt::black), outline, QColor(255, 240, 200), middle, middle,
            rotation));
    }
    return mapgen::MapLoadSave::toXml(*data);
}

// How the neighbours of a stack of one label on one spot differ from each other.
enum class Neighbours { OneCharacter, OneUnitApart, TurnedATenthOfADegree };

// `count` copies of one opaque label on one spot, the middle of the window, each differing from the
// one before it a little: its last letter the next of the alphabet, one model unit to the right and
// back, or turned 0.1 degrees more and back.
inline QByteArray nearIdenticalLabelsMap(int count, Neighbours neighbours, const QString& text, float size,
    float outline, double rotation, int cellPixels)
{
    auto data = emptyMap(cellPixels);
    const int middle = windowMiddle(cellPixels);
    for (int i = 0; i < count; ++i) {
        QString own = text;
        int x = middle;
        double turned = rotation;
        if (neighbours == Neighbours::OneCharacter)
            own[own.size() - 1] = QChar(u'A' + i % 26);
        else if (neighbours == Neighbours::OneUnitApart)
            x += i % 2;
        else
            turned += 0.1 * (i % 2);
        data->addText(std::make_shared<mapgen::Text>(QStringLiteral("default"), own, QString(),
            QStringLiteral("Arial"), 1, size, QColor(Qt::black), outline, QColor(255, 240, 200), x, middle, turned));
    }
    return mapgen::MapLoadSave::toXml(*data);
}

// `count` ovals cut to arcs of their own (closure 0 open, 1 chord, 2 pie), each centred at a point
// of its own in the window, `reach` model units across at most, filled and bordered `width` wide.
inline void addOvals(mapgen::MapData& data, int count, int closure, double width, int reach, int cellPixels,
    double opacity = 1.0)
{
    using namespace mapgen;
    const int side = 2 * windowMiddle(cellPixels);
    Scatter scatter(53);
    for (int i = 0; i < count; ++i) {
        auto shape = std::make_shared<Contour>(Contour::OVAL, Contour::ABOVE, false, true,
            Fill(QColor::fromHsv(scatter.next(360), 120, 220)), Fill(QColor(Qt::black)), opacity, width, false,
            Line::Creation_Style::BASIC);
        const int x = scatter.next(side), y = scatter.next(side);
        const int rx = 1 + scatter.next(reach / 2), ry = 1 + scatter.next(reach / 2);
        shape->getPoints() = {makePoint(x - rx, y - ry), makePoint(x + rx, y + ry)};
        shape->setClosurex(closure);
        shape->setStartanglex(scatter.next(360));
        shape->setEndanglex(30 + scatter.next(300));
        data.addContour(shape);
    }
}

inline QByteArray ovalsMap(int count, int closure, double width, int reach, int cellPixels, double opacity = 1.0)
{
    auto data = emptyMap(cellPixels);
    addOvals(*data, count, closure, width, reach, cellPixels, opacity);
    return mapgen::MapLoadSave::toXml(*data);
}

// `count` labels, `count` ovals cut as pies with a border 300 wide and `count` dashed lines 40
// pixels wide, each in the window: every layer of the map piled up.
inline QByteArray mixedPileMap(int count, int cellPixels)
{
    using namespace mapgen;
    auto data = emptyMap(cellPixels);
    addWindowLabels(*data, count, 20, 150.0f, 255.0f, cellPixels);
    addOvals(*data, count, 2, 300, 3000, cellPixels);
    const int side = 2 * windowMiddle(cellPixels);
    Scatter scatter(71);
    for (int i = 0; i < count; ++i) {
        auto line = darkRedLine(Line::Style::DASHED, 40.0 * 300 / cellPixels);
        const int x0 = scatter.next(side), y0 = scatter.next(side);
        const int x1 = scatter.next(side), y1 = scatter.next(side);
        line->getPoints() = {makePoint(x0, y0), makePoint(x1, y1)};
        data->addLine(line);
    }
    return MapLoadSave::toXml(*data);
}

// A shape of creation style CURVE through `count` points scattered over the map, filled, with a
// border of the given width.
inline QByteArray curvedShapeMap(int count, double width, int cellPixels, double opacity = 1.0)
{
    using namespace mapgen;
    auto data = emptyMap(cellPixels);
    auto shape = std::make_shared<Contour>(Contour::POLYGON, Contour::ABOVE, false, true, Fill(QColor(Qt::darkGreen)),
        Fill(QColor(Qt::black)), opacity, width, false, Line::Creation_Style::CURVE);
    shape->getPoints() = pointsInsideTheMap(count);
    data->addContour(shape);
    return MapLoadSave::toXml(*data);
}

} // namespace hostilepaint
