// Maps within the reader's limits that are built to be expensive to paint: what reaches the
// painter must stay near the painted window, however far the map's geometry runs beyond it.
// Checked through a paint device that records the bounds of everything it is asked to draw.
#include <gtest/gtest.h>

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

#include "../bench/HostilePaintFixtures.h"
#include "CityTestSupport.h"
#include "PaintRecording.h"
#include "test_city_buildings_fixture.h"
#include "io/MapLoadSave.h"
#include "model/CellSize.h"
#include "model/MapData.h"
#include "model/MapItem.h"
#include "model/TableLoader.h"
#include "render/CoverageFill.h"
#include "render/DistanceFill.h"
#include "render/DrawingPrimitives.h"
#include "render/LayerPainters.h"
#include "render/MapRenderer.h"
#include "render/RenderState.h"
#include "render/TextureTiles.h"

using namespace mapgen;
using namespace paintcheck;

namespace {

// What the first window (1600 x 1000 at the map's own cell size) of the loaded map hands the painter.
struct Reached {
    QRectF bounds;
    qsizetype elements = 0;
};

Reached paintFirstWindow(MapData& doc, bool mapItemLabels = true, QSize largest = QSize(1600, 1000))
{
    const int W = doc.getHexWidth(), H = doc.getHexHeight();
    CellSize::setHexSize(W, H);
    RenderState state;
    state.showLabels = mapItemLabels;
    const QSize size = MapRenderer::mapSize(doc, state, W, H);
    const QRect window(0, 0, std::min(size.width(), largest.width()), std::min(size.height(), largest.height()));
    RecordingDevice device(window.size());
    {
        QPainter g(&device);
        MapRenderer::render(g, doc, state, window, W, H);
    }
    return {device.engine.reached, device.engine.elements};
}

// Near: within the widest reach a painted stroke may have, plus the distance up to which
// geometry is passed on uncut. The unbounded painting handed over millions of pixels.
const QRectF kNear = QRectF(0, 0, 1600, 1000).adjusted(-12000, -12000, 12000, 12000);

using HostilePaint = cityfixture::PackagedCitySuite<>;

TEST_F(HostilePaint, OnlyGeometryNearTheWindowReachesThePainter)
{
    model::TableLoader::setupTextures();
    struct Row {
        const char* name;
        QByteArray file;
        qsizetype maxElements;
    } rows[] = {
        {"1,000-char label at size 30,000 with outline 30,000", hostilepaint::hugeLabelMap(), 5000},
        {"the same label turned 30 degrees", hostilepaint::labelMap(1000, 30000.0f, 30000.0f, 30.0), 5000},
        {"5,000-point polygon over +-1e8 with a 30,000-wide border", hostilepaint::hugePolygonMap(), 40000},
    };
    for (const Row& row : rows) {
        auto doc = MapLoadSave::loadFromBytes(row.file);
        const Reached r = paintFirstWindow(*doc);
        EXPECT_TRUE(kNear.contains(r.bounds)) << row.name << ": reached " << r.bounds.left() << ", "
                                              << r.bounds.top() << " to " << r.bounds.right() << ", "
                                              << r.bounds.bottom();
        EXPECT_LT(r.elements, row.maxElements) << row.name;
        EXPECT_GT(r.elements, 0) << row.name << ": nothing painted";
    }
}

TEST_F(HostilePaint, TheLongestLabelTheEditorAcceptsSavesLoadsAndPaintsNearTheWindow)
{
    const QString longest(MapLoadSave::MAX_LABEL_LENGTH, QLatin1Char('W'));
    auto data = hostilepaint::emptyMap();
    data->addText(std::make_shared<Text>(QStringLiteral("default"), longest, QString(), QStringLiteral("Arial"), 0,
        600.0f, QColor(Qt::black), 5.0f, QColor(Qt::white), 600, 900, 0.0));
    data->addMapItem(std::make_shared<MapItem>(QStringLiteral("Tavern"), longest, QPoint(900, 700), QColor(), QColor(),
        100, 100, 0, QColor(), QColor(), QStringLiteral("BA1")));
    auto loaded = MapLoadSave::loadFromBytes(MapLoadSave::toXml(*data));
    ASSERT_EQ(loaded->getTextsx().size(), 1);
    EXPECT_EQ(loaded->getTextsx().first()->getText(), longest);
    ASSERT_EQ(loaded->getMapItemsx().size(), 1);
    EXPECT_EQ(loaded->getMapItemsx().first()->getLabel(), longest);
    // One more character is what the fields refuse to take, and the reader refuses it too.
    QByteArray over = MapLoadSave::toXml(*data);
    over.replace(longest.toLatin1(), longest.toLatin1() + "W");
    EXPECT_THROW(MapLoadSave::loadFromBytes(over), MapFileException);

    // Map-item labels go to the painter as one text run, which the raster engine draws from its
    // glyph cache and this recorder would turn into outlines; the text label is what is counted.
    const Reached r = paintFirstWindow(*loaded, false);
    EXPECT_TRUE(kNear.contains(r.bounds)) << r.bounds.width() << " x " << r.bounds.height();
    // A painted glyph of "W" is a few path elements: the characters far outside are not built.
    EXPECT_LT(r.elements, 20000);
}

// ---- Long, wide lines and self-crossing outlines ----

// 44-pixel cells: pixels per model unit.
constexpr float kSx = hostilepaint::kNearCellPixels / 300.0f;

LinePtr lineThrough(Line::Style style, double width, QList<QPoint> points, QColor color = QColor(Qt::darkRed),
                    Line::Creation_Style creation = Line::Creation_Style::BASIC)
{
    auto line = std::make_shared<Line>(QString(), color, width, style, false, creation);
    for (const QPoint& p : points)
        line->getPoints().append(makePoint(p));
    return line;
}

// The window painted as the canvas paints it: clipped to the window, the line told the window; or
// as a reference, the whole line handed to the painter and only the painter's clip applied. On
// 44-pixel cells, or `cell`.
QImage paintLine(const Line& line, const QRect& window, bool cut, double opacity = 1.0,
                 int cell = hostilepaint::kNearCellPixels)
{
    QImage image(window.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter g(&image);
    g.setRenderHint(QPainter::Antialiasing, true);
    g.translate(-window.topLeft());
    g.setClipRect(window);
    g.setOpacity(opacity);
    const DrawingPrimitives::Clip clip = cut ? DrawingPrimitives::Clip(QRectF(window)) : std::nullopt;
    const float s = cell / 300.0f;
    DrawingPrimitives::drawLine(g, line, s, s, true, true, true, cell, clip);
    return image;
}

// The same for a shape: it is told the painter's clip, or (for reference) nothing of it.
QImage paintShape(Contour& shape, const QRect& window, bool cut, TextureTiles& tiles, double opacity = 1.0)
{
    QImage image(window.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter g(&image);
    g.setRenderHint(QPainter::Antialiasing, true);
    g.translate(-window.topLeft());
    if (cut)
        g.setClipRect(window);
    g.setOpacity(opacity);
    DrawingPrimitives::drawContour(g, shape, kSx, kSx, tiles);
    return image;
}

// Cutting a piece from a long edge moves its ends by up to the filler's grid (1/64 pixel), which
// changes an edge pixel's coverage by a few steps; a dash pattern out of step, or a piece missing,
// changes pixels by far more.
constexpr int kGridLevels = 6;

TEST_F(HostilePaint, LinesCutToTheWindowPaintWhatTheWholeLinesPaint)
{
    // Ends some 12,000 pixels beyond the window: far enough to be cut, near enough that the whole
    // line can be painted for comparison within the filler's exact range of coordinates. The
    // windows stand at odd places along the line, as a scrolled canvas shows it, so a dash
    // pattern that restarted at the cut would show.
    const QPoint mid(500, 400), reach(80000, 64000), bend(30000, 16000);
    const QPoint a = mid - reach, b = mid + reach;
    struct Row {
        const char* name;
        LinePtr line;
    } rows[] = {
        {"dashed, 20 wide", lineThrough(Line::Style::DASHED, 20, {a, b})},
        {"dotted, 60 wide", lineThrough(Line::Style::DOTTED, 60, {a, b})},
        {"dashed across two segments", lineThrough(Line::Style::DASHED, 30, {a, QPoint(4000, 3150), b})},
        {"solid, river", lineThrough(Line::Style::SOLID, 40, {a, b})},
        {"hashed", lineThrough(Line::Style::HASHED, 40, {a, b})},
        {"rail", lineThrough(Line::Style::RAIL, 40, {a, b})},
        {"dashed curve", lineThrough(Line::Style::DASHED, 30, {a, mid - bend, mid + bend, b}, QColor(Qt::darkRed),
                                     Line::Creation_Style::CURVE)},
        {"solid curve", lineThrough(Line::Style::SOLID, 30, {a, mid - bend, mid + bend, b}, QColor(Qt::darkRed),
                                    Line::Creation_Style::CURVE)},
        // Strokes some 300 pixels wide: flattened, and filled as their stroke's outline.
        {"wide solid curve", lineThrough(Line::Style::SOLID, 2000, {a, mid - bend, mid + bend, b},
                                         QColor(Qt::darkRed), Line::Creation_Style::CURVE)},
        {"wide dashed curve, gaps closed", lineThrough(Line::Style::DASHED, 2000, {a, mid - bend, mid + bend, b},
                                                       QColor(0, 0, 200, 120), Line::Creation_Style::CURVE)},
        {"translucent dotted", lineThrough(Line::Style::DOTTED, 80, {a, b}, QColor(0, 0, 200, 120))},
    };
    rows[3].line->setTagsx(QStringLiteral("river"));
    const QRect windows[] = {QRect(0, 0, 160, 120), QRect(537, 411, 97, 131), QRect(-3001, -2403, 211, 97)};
    for (const Row& row : rows) {
        // A cut curve is flattened, and its dashes measured along the flattened curve; it keeps
        // its dashes in place from one window to the next (below). Dashes whose gaps close are one
        // stroke, mitred where the curves meet, where the painter's own dash may end in a cap.
        // A solid curve's flattening is fine enough that it paints what the curve paints.
        const bool dashedCurve = row.line->getCreationStyle() == Line::Creation_Style::CURVE
                                 && row.line->getStyle() != Line::Style::SOLID;
        int seen = 0;
        for (const QRect& window : windows) {
            const QImage whole = paintLine(*row.line, window, false);
            const QImage cut = paintLine(*row.line, window, true);
            seen += painted(whole);
            if (!dashedCurve) {
                EXPECT_LE(largestDifference(whole, cut), kGridLevels) << row.name << " in window at " << window.x();
            }
        }
        EXPECT_GT(seen, 0) << row.name << ": the line misses the windows";
        // Scrolling by a few pixels shows the same line where the windows overlap.
        const QRect first(0, 0, 160, 120), scrolled(37, 23, 160, 120);
        const QImage a = paintLine(*row.line, first, true), b = paintLine(*row.line, scrolled, true);
        const QRect overlap = first.intersected(scrolled);
        EXPECT_LE(largestDifference(a.copy(overlap), b.copy(overlap.translated(-scrolled.topLeft()))), kGridLevels)
            << row.name << " scrolled";
    }
}

TEST_F(HostilePaint, StrokesCoveringTheWindowPaintWhatTheStrokesPaint)
{
    // Strokes wider than the window, whole or in dashes whose gaps close: painted as a fill of the
    // window, or one stroke, they must leave the same pixels as the strokes themselves, opaque or
    // blended, and a line whose later segment covers the window must still show the ones after it.
    const QRect window(300, 200, 64, 48);
    const QPoint a(-3000, -2000), b(5000, 4000);
    // Dots drawn as their union's outline: the filler flattens its own round caps to facets of
    // a fraction of a pixel, where the outline follows the circles, so the two part along the
    // band's edge, by at most two pixels in each column; a dot missing or a band cut short
    // changes whole areas.
    struct Row {
        const char* name;
        LinePtr line;
        double opacity;
        bool outline = false;
    } rows[] = {
        {"solid", lineThrough(Line::Style::SOLID, 2000, {a, b}), 1.0},
        {"solid at half opacity", lineThrough(Line::Style::SOLID, 2000, {a, b}), 0.5},
        {"translucent, many segments over the window",
            lineThrough(Line::Style::SOLID, 2000, {a, b, a, b, a, b, a}, QColor(0, 0, 200, 40)), 1.0},
        {"dashed, gaps closed", lineThrough(Line::Style::DASHED, 20000, {a, b}), 1.0},
        {"dashed, one dash covers", lineThrough(Line::Style::DASHED, 3000, {a, b}), 0.7},
        {"dotted, edge of the dots crossing the window", lineThrough(Line::Style::DOTTED, 3000,
            {QPoint(-3000, 3027), QPoint(9000, 3027)}), 1.0, true},
        {"dotted, edge of the dots crossing the window, slanted", lineThrough(Line::Style::DOTTED, 3000,
            {QPoint(-3000, 2627), QPoint(9000, 3427)}), 1.0, true},
        {"covering segment, then a thin one across it",
            lineThrough(Line::Style::SOLID, 2000, {a, b, QPoint(2000, 0), QPoint(2000, 3000)}), 1.0},
        {"rail wider than the window", lineThrough(Line::Style::RAIL, 2000, {a, b}), 1.0},
    };
    rows[6].line->getPoints().insert(2, makePoint(2000, -1000));
    for (const Row& row : rows) {
        const QImage whole = paintLine(*row.line, window, false, row.opacity);
        const QImage cut = paintLine(*row.line, window, true, row.opacity);
        EXPECT_GT(painted(whole), 0) << row.name;
        if (row.outline) {
            EXPECT_LE(differing(whole, cut, 1), 2 * window.width()) << row.name;
            EXPECT_GT(painted(whole), window.width() * window.height() / 4) << row.name;
        } else {
            EXPECT_LE(largestDifference(whole, cut), 1) << row.name;
        }
    }
}

TEST_F(HostilePaint, BordersCutToTheWindowPaintWhatTheWholeBordersPaint)
{
    model::TableLoader::setupTextures();
    MapData doc(10, 10, QString());
    TextureTiles tiles(doc.getScaledTextures(), hostilepaint::kNearCellPixels, hostilepaint::kNearCellPixels);
    auto shape = [](double border, Fill fill, Fill edge, QList<QPoint> points, double opacity = 1.0) {
        auto c = std::make_shared<Contour>(Contour::POLYGON, Contour::ABOVE, false, true, fill, edge, opacity, border,
            false, Line::Creation_Style::BASIC);
        for (const QPoint& p : points)
            c->getPoints().append(makePoint(p));
        return c;
    };
    const Fill green(QColor(Qt::darkGreen)), black(QColor(Qt::black)), seeThrough(QColor(0, 0, 0, 90));
    // A self-crossing star whose points lie some 12,000 pixels away and whose edges pass near its
    // middle: the even-odd fill shows in wedges through the windows, and the border runs along
    // every edge.
    QList<QPoint> star;
    for (int i = 0; i < 7; ++i) {
        const double angle = i * (M_PI + 0.007);
        star.append(QPoint(500 + int(55000 * std::cos(angle)), 400 + int(55000 * std::sin(angle))));
    }
    // The same star with its points some 1,200 pixels away, its edges crossing one another in view.
    QList<QPoint> nearStar;
    for (int i = 0; i < 7; ++i) {
        const double angle = i * (M_PI + 0.3);
        nearStar.append(QPoint(500 + int(8000 * std::cos(angle)), 400 + int(8000 * std::sin(angle))));
    }
    // Nine points some 1,200 pixels away whose edges all cross the small windows: filled square by
    // square there, each square cut from the outline keeping its winding under either rule.
    QList<QPoint> manyPointed;
    for (int i = 0; i < 9; ++i) {
        const double angle = 0.2 + i * (M_PI + 0.35);
        manyPointed.append(QPoint(520 + int(8000 * std::cos(angle)), 380 + int(8000 * std::sin(angle))));
    }
    auto curved = shape(0, green, Fill(), manyPointed.mid(0, 7), 0.6);
    curved->setCreationStyle(Line::Creation_Style::CURVE);
    struct Row {
        const char* name;
        ContourPtr contour;
        // Curves cut square by square are flattened finer than the filler flattens them: their
        // edge pixels part by a few steps more; a square missed or filled twice parts by far more.
        int levels = kGridLevels;
    } rows[] = {
        {"many-pointed star, translucent fill, thin border", shape(30, green, black, manyPointed, 0.6)},
        {"many-pointed star, textured fill, no border", shape(0, Fill(QStringLiteral("cobblestone")), Fill(), manyPointed)},
        {"many-pointed curved star, non-zero fill", curved, 16},
        {"star, thin border", shape(30, green, black, star)},
        {"star, border only", shape(30, Fill(), black, star)},
        {"star, translucent border", shape(400, green, seeThrough, star, 0.6)},
        {"star, border wider than the window", shape(3000, green, black, star)},
        {"star, translucent border wider than the window", shape(3000, green, seeThrough, star)},
        {"star, textured border", shape(200, green, Fill(QStringLiteral("cobblestone")), star)},
        // Borders some 260 pixels wide on a star whose points lie near: filled square by square.
        {"near star, wide border", shape(1800, green, black, nearStar)},
        {"near star, wide translucent border", shape(1800, green, seeThrough, nearStar, 0.6)},
        {"near star, wide textured border", shape(1800, green, Fill(QStringLiteral("cobblestone")), nearStar)},
    };
    const QRect windows[] = {QRect(0, 0, 160, 120), QRect(-203, 377, 131, 97), QRect(-700, -500, 1400, 1100)};
    for (const Row& row : rows) {
        int seen = 0;
        for (const QRect& window : windows) {
            const QImage whole = paintShape(*row.contour, window, false, tiles);
            const QImage cut = paintShape(*row.contour, window, true, tiles);
            seen += painted(whole);
            EXPECT_LE(largestDifference(whole, cut), row.levels) << row.name << " in window at " << window.x();
        }
        EXPECT_GT(seen, 0) << row.name << ": the shape misses the windows";
    }
}

TEST_F(HostilePaint, LongWideLinesAndCrossingOutlinesHandTheFillerLittleWork)
{
    // What reaches the painter for each hostile map, in a 1500 x 1500 window: only geometry near
    // the window (the widest border reaches five widths beyond it, its mitres), and few elements
    // however many dashes or segments the object holds.
    const QRectF near = QRectF(0, 0, 1500, 1500).adjusted(-25000, -25000, 25000, 25000);
    using Style = Line::Style;
    struct Row {
        const char* name;
        QByteArray file;
        qsizetype maxElements;
    } rows[] = {
        {"dashed, 30,000 wide, ends 1e8 away", hostilepaint::crossingLineMap(Style::DASHED, 30000, 100000000), 20},
        // Dots wider than four periods are drawn by the outline of their union: a few points per
        // dot within reach of the window, and two edges per row for the filler.
        {"dotted, 3,000 wide, ends 1e8 away", hostilepaint::crossingLineMap(Style::DOTTED, 3000, 100000000), 20000},
        {"dashed, 30,000 wide, 5,000 points", hostilepaint::crossingLineMap(Style::DASHED, 30000, 100000000, 5000),
            20},
        // Its rails, and the band its overlapping ties cover, each fill the window.
        {"rail, 30,000 wide, 5,000 points", hostilepaint::crossingLineMap(Style::RAIL, 30000, 100000000, 5000), 40},
        {"50-point polygon, 30,000-wide border", hostilepaint::crossingPolygonMap(50), 20},
        {"5,000-point polygon, points 1e8 away", hostilepaint::crossingPolygonMap(5000, 100000000), 20},
    };
    for (const Row& row : rows) {
        auto doc = MapLoadSave::loadFromBytes(row.file);
        const Reached r = paintFirstWindow(*doc, true, QSize(1500, 1500));
        EXPECT_TRUE(near.contains(r.bounds)) << row.name << ": reached " << r.bounds.left() << ", "
                                             << r.bounds.top() << " to " << r.bounds.right() << ", "
                                             << r.bounds.bottom();
        EXPECT_LT(r.elements, row.maxElements) << row.name;
        EXPECT_GT(r.elements, 0) << row.name << ": nothing painted";
    }
}

TEST_F(HostilePaint, SelfCrossingOutlinesWhoseFillShowsHandThePainterOnlyTheWindow)
{
    // Points 1e5 away on 10-pixel cells lie within a few windows of the painted one, yet their
    // crossing edges cost the filler seconds: the fill under a border that does not hide it, and a
    // narrow border, reach the painter only as pieces cut to the window (and a little margin).
    const QRectF window = QRectF(0, 0, 1500, 1500).adjusted(-4, -4, 4, 4);
    const Fill black(QColor(Qt::black)), textured(QStringLiteral("cobblestone"));
    const int cell = hostilepaint::kCellPixels;
    const struct {
        const char* name;
        QByteArray file;
    } rows[] = {
        {"translucent border", hostilepaint::crossingPolygonMap(50, 100000, cell, black, 30000, 0.5)},
        {"textured border", hostilepaint::crossingPolygonMap(50, 100000, cell, textured)},
        {"narrow border", hostilepaint::crossingPolygonMap(50, 100000, cell, black, 300)},
        {"5,000 points, textured border", hostilepaint::crossingPolygonMap(5000, 100000, cell, textured)},
    };
    for (const auto& row : rows) {
        auto doc = MapLoadSave::loadFromBytes(row.file);
        const Reached r = paintFirstWindow(*doc, true, QSize(1500, 1500));
        EXPECT_TRUE(window.contains(r.bounds)) << row.name << ": reached " << r.bounds.left() << ", "
                                               << r.bounds.top() << " to " << r.bounds.right() << ", "
                                               << r.bounds.bottom();
        EXPECT_GT(r.elements, 0) << row.name << ": nothing painted";
    }
}

TEST_F(HostilePaint, CoverageFillPaintsWhatThePaintersOwnFillPaints)
{
    // The filler used for outlines with thousands of edges in view, against the painter's own fill
    // of small shapes: exact area coverage under the non-zero rule, sampled coverage under the
    // odd-even rule; both placing brushes, patterns and opacity as the painter does, and keeping
    // the winding of what lies beyond the painted area.
    // A closed outline through `points` points, the i-th at `at(i)`.
    auto outline = [](int points, Qt::FillRule rule, const std::function<QPointF(int)>& at) {
        QPainterPath path;
        path.setFillRule(rule);
        path.moveTo(at(0));
        for (int i = 1; i < points; ++i)
            path.lineTo(at(i));
        path.closeSubpath();
        return path;
    };
    auto star = [&](int points, double turn, double reach, Qt::FillRule rule) {
        return outline(points, rule, [=](int i) {
            const double angle = 0.3 + i * turn;
            return QPointF(60 + reach * std::cos(angle), 45 + reach * std::sin(angle));
        });
    };
    // Points far away on alternate sides, each pair through the middle: wedges through the window.
    auto crossing = [&](int points, double reach, Qt::FillRule rule) {
        return outline(points, rule, [=](int i) {
            const double angle = 0.3 + 0.5 * (i / 2), side = i % 2 ? -1.0 : 1.0;
            return QPointF(40 + side * reach * std::cos(angle), 35 + side * reach * std::sin(angle));
        });
    };
    QPainterPath ring;
    ring.addEllipse(QPointF(50, 40), 38, 30);
    ring.addEllipse(QPointF(55, 42), 15, 11);
    QPainterPath holed = ring;
    holed.setFillRule(Qt::WindingFill);
    QImage tile(7, 5, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < tile.height(); ++y)
        for (int x = 0; x < tile.width(); ++x)
            tile.setPixel(x, y, qRgba(40 * x, 50 * y, 200, 255));
    QBrush pattern(tile);
    pattern.setTransform(QTransform::fromScale(1.5, 1.5));
    const QBrush green(QColor(Qt::darkGreen)), seeThrough(QColor(0, 0, 160, 90));
    struct Row {
        const char* name;
        QPainterPath path;
        QBrush brush;
        double opacity = 1.0;
        int levels = 3;    // the largest difference of a channel at an edge
        int crossings = 0; // pixels where edges cross, which may part by more
        double mean = 0.5; // the mean difference of a channel over the image
    } rows[] = {
        {"star, non-zero", star(7, M_PI + 0.3, 50, Qt::WindingFill), green},
        {"star, non-zero, translucent", star(7, M_PI + 0.3, 50, Qt::WindingFill), seeThrough, 0.6},
        {"star, non-zero, pattern", star(7, M_PI + 0.3, 50, Qt::WindingFill), pattern},
        // Curves are flattened finer than the painter flattens them.
        {"ring with a hole, non-zero", holed, green, 1.0, 16},
        {"star reaching far beyond on every side, non-zero", star(5, 4 * M_PI / 5, 90000, Qt::WindingFill), green},
        {"wedges reaching far beyond on every side, non-zero", crossing(8, 90000, Qt::WindingFill), seeThrough, 0.6},
        // Sampled, 4 rows of 16 columns a pixel: an edge pixel parts from its exact area by up to an
        // eighth; where two edges cross in a pixel, the painter's own odd-even fill is no exact area.
        {"star, odd-even", star(7, M_PI + 0.3, 50, Qt::OddEvenFill), green, 1.0, 40, 4, 1.5},
        {"ring with a hole, odd-even, pattern", ring, pattern, 1.0, 40, 0, 1.5},
        {"wedges reaching far beyond on every side, odd-even", crossing(8, 90000, Qt::OddEvenFill), seeThrough, 0.6,
         40, 4, 1.5},
    };
    const QRectF clip(-3.5, 2.25, 70, 50); // in the painter's units, not on whole pixels
    for (const Row& row : rows) {
        auto paint = [&](bool ours) {
            return paintedOffThePixels(QSize(130, 90), 1.5, 1.25, row.opacity, clip, [&](QPainter& g) {
                if (ours)
                    CoverageFill::fill(g, row.path, row.brush, clip);
                else
                    g.fillPath(row.path, row.brush);
            });
        };
        const QImage theirs = paint(false), ours = paint(true);
        EXPECT_GT(painted(theirs), 200) << row.name;
        EXPECT_LE(differing(theirs, ours, row.levels), row.crossings) << row.name;
        EXPECT_LE(meanDifference(theirs, ours), row.mean) << row.name;
    }
}

TEST_F(HostilePaint, StrokesFilledAsTheAreaTheyCoverPaintWhatTheStrokesPaint)
{
    // The simpler form of strokes too dense to stroke one by one, against the painter's own stroke
    // of the same polylines with round caps and joins (one path, so each pixel is painted once):
    // the same pixels, brushes, patterns and opacity; an edge pixel's coverage follows its distance
    // to the stroke's middle, as a straight edge's would, which parts from the painter's own by a
    // few steps on curved edges and where strokes end or cross.
    QList<QPolygonF> lines;
    lines.append(QPolygonF({QPointF(5, 10), QPointF(60, 70), QPointF(75, 12), QPointF(118, 80)}));
    lines.append(QPolygonF({QPointF(-400, 44.5), QPointF(900, 51.25)}));
    lines.append(QPolygonF({QPointF(90.3, 20.7), QPointF(90.3, 20.7)}));
    QPainterPath curve;
    curve.moveTo(10, 85);
    curve.cubicTo(40, -30, 90, 140, 125, 5);
    lines.append(curve.toSubpathPolygons(QTransform::fromScale(8, 8)).first());
    lines.last() = QTransform::fromScale(0.125, 0.125).map(lines.last());
    QImage tile(7, 5, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < tile.height(); ++y)
        for (int x = 0; x < tile.width(); ++x)
            tile.setPixel(x, y, qRgba(40 * x, 50 * y, 200, 255));
    const QBrush green(QColor(Qt::darkGreen)), seeThrough(QColor(0, 0, 160, 90)), pattern(tile);
    // Strokes a pixel wide or narrower part pixel by pixel where two pass through one pixel, or
    // where the painter covers a diagonal edge's pixels by their area: only their amount of paint
    // is compared.
    struct Row {
        const char* name;
        double half;
        QBrush brush;
        double opacity = 1.0;
        bool edges = true;
    } rows[] = {
        {"a pixel wide", 0.5, green, 1.0, false},
        {"a third of a pixel wide", 1.0 / 6.0, green, 1.0, false},
        {"5 pixels wide, translucent", 2.5, seeThrough, 0.6},
        {"40 pixels wide, pattern", 20.0, pattern},
        {"300 pixels wide, translucent", 150.0, seeThrough},
    };
    const QRectF clip(-3.5, 2.25, 90, 60); // in the painter's units, not on whole pixels
    for (const Row& row : rows) {
        auto paint = [&](bool ours) {
            return paintedOffThePixels(QSize(160, 110), 1.5, 1.5, row.opacity, clip, [&](QPainter& g) {
                if (ours) {
                    DistanceFill(g, lines, row.half, clip).paint(g, row.brush);
                    return;
                }
                QPainterPath all;
                for (const QPolygonF& line : lines)
                    all.addPolygon(line);
                g.strokePath(all, QPen(row.brush, 2.0 * row.half, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            });
        };
        const QImage theirs = paint(false), ours = paint(true);
        EXPECT_GT(painted(theirs), 500) << row.name;
        EXPECT_NEAR(ink(ours) / ink(theirs), 1.0, 0.15) << row.name;
        if (row.edges) {
            EXPECT_LE(differing(theirs, ours, 32), 2) << row.name;
        }
    }
}

TEST_F(HostilePaint, MarksTooManyToDrawOneByOneAreDrawnAsTheBandsTheyCover)
{
    // Ties many times wider than they stand apart, or tens of thousands of ticks in a window: drawn
    // as the bands they cover. Painted in windows small enough that each holds a few dozen, the
    // same lines draw them one by one. Ties' bands paint what the ties paint, but where a tie's
    // truncated ends turned it; thin ticks' bands paint the ticks' share of them.
    auto paint = [](const Line& line, int cell, const QRect& part) { return paintLine(line, part, true, 1.0, cell); };
    auto inSmallWindows = [&](const Line& line, int cell, const QRect& window) {
        QImage image(window.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter g(&image);
        for (int x = 0; x < window.width(); x += 40) {
            for (int y = 0; y < window.height(); y += 40)
                g.drawImage(x, y, paint(line, cell, QRect(window.topLeft() + QPoint(x, y), QSize(40, 40))));
        }
        return image;
    };

    // Ties 800 wide, 88 apart on 44-pixel cells, some 260 of them in reach of the window, which
    // their band crosses without covering it.
    const QRect strip(0, 0, 3400, 160);
    const LinePtr rail = lineThrough(Line::Style::RAIL, 800, {QPoint(-8000, 300), QPoint(40000, 700)});
    const QImage band = paint(*rail, hostilepaint::kNearCellPixels, strip);
    const QImage ties = inSmallWindows(*rail, hostilepaint::kNearCellPixels, strip);
    EXPECT_GT(painted(ties), strip.width() * 40);
    EXPECT_LT(painted(ties), strip.width() * strip.height() * 9 / 10);
    // A tie's ends are truncated to whole pixels, which turns it by up to a pixel over its length:
    // its caps, as wide as the line, swing by a few pixels at the band's edges.
    EXPECT_LE(differing(ties, band, kGridLevels), 2 * 3 * strip.width());

    // 150 thin hashed segments crossing a window on 10-pixel cells, four hundred ticks on each.
    QList<QPoint> crossings;
    for (int i = 0; i < 150; ++i)
        crossings.append(QPoint(i % 2 ? 40000 : -20000, 1000 + (i * 7919) % 6000));
    const LinePtr hashed = lineThrough(Line::Style::HASHED, 30, crossings);
    const QRect window(0, 0, 600, 240);
    const QImage bands = paint(*hashed, hostilepaint::kCellPixels, window);
    const QImage ticks = inSmallWindows(*hashed, hostilepaint::kCellPixels, window);
    EXPECT_GT(painted(ticks), window.width() * window.height() / 8);
    EXPECT_NEAR(ink(bands) / ink(ticks), 1.0, 0.15);
}

TEST_F(HostilePaint, DrawingsHiddenUnderLaterOnesAreLeftOutWithoutChangingTheWindow)
{
    // Hundreds of wide lines and huge outlined labels piled over a window, in every style, some
    // translucent: those hidden under opaque drawings after them are left out, and the window
    // shows what drawing every one in turn shows.
    model::TableLoader::setupTextures();
    const int cell = hostilepaint::kNearCellPixels;
    const double s = cell / 300.0;
    auto doc = hostilepaint::emptyMap(cell);
    const QRect window(200, 150, 300, 240);
    const QPoint middle = (window.center() / s);
    hostilepaint::Scatter scatter(7);
    const Line::Style styles[] = {Line::Style::SOLID, Line::Style::TEXTURED, Line::Style::TEXTURED_W_SIDEWALK,
                                  Line::Style::DASHED, Line::Style::HASHED, Line::Style::RAIL};
    for (int i = 0; i < 240; ++i) {
        const double angle = scatter.next(3600) / 10.0 * M_PI / 180.0;
        const QPoint reach(int(60000 * std::cos(angle)), int(60000 * std::sin(angle)));
        const QPoint off(scatter.next(1200) - 600, scatter.next(1200) - 600);
        const QColor colour = i % 7 == 3 ? QColor(0, 0, 200, 90) : QColor::fromHsv(scatter.next(360), 200, 160);
        auto line = lineThrough(styles[i % 6], 1500 + scatter.next(2500), {middle + off - reach, middle + off + reach},
                                colour);
        line->setTexturex(QStringLiteral("cobblestone"));
        doc->addLine(line);
    }
    for (int i = 0; i < 160; ++i) {
        const QColor outline = i % 5 == 2 ? QColor(255, 255, 255, 100) : QColor::fromHsv(scatter.next(360), 80, 240);
        doc->addText(std::make_shared<Text>(QStringLiteral("default"), QStringLiteral("Old Keep"), QString(),
            QStringLiteral("Arial"), 1, 2000.0f, QColor(Qt::black), 2000.0f, outline,
            middle.x() + scatter.next(8000) - 4000, middle.y() + scatter.next(8000) - 4000, scatter.next(360)));
    }
    CellSize::setHexSize(cell, cell);
    const RenderState state;
    DrawingPrimitives::TextOptions options;
    // Through the layer painters, and drawing every line (in its two passes) and label in turn.
    auto paint = [&](QPaintDevice& device, bool layers) {
        QPainter g(&device);
        g.setRenderHint(QPainter::Antialiasing, true);
        g.translate(-window.topLeft());
        g.setClipRect(window);
        if (layers) {
            LayerPainters painters(g, *doc, state, cell, cell, QRectF(window), {});
            painters.paintLines(s, s);
            painters.paintTexts(s, s);
            return;
        }
        TextureTiles tiles(doc->getScaledTextures(), cell, cell);
        auto stroke = [](double width) {
            QPen pen(Qt::black, width, Qt::SolidLine, Qt::SquareCap, Qt::SvgMiterJoin);
            pen.setMiterLimit(10.0);
            return pen;
        };
        for (int pass = 0; pass < 2; ++pass) {
            for (const LinePtr& line : doc->getLinesx()) {
                const auto style = line->getStyle();
                if (pass == 0 && style == Line::Style::TEXTURED_W_SIDEWALK)
                    DrawingPrimitives::drawTexturedLine(g, *line, stroke(line->getWidth() * 1.3 * s), s, s, true,
                                                        tiles, QRectF(window));
                else if (pass == 1 && (style == Line::Style::TEXTURED || style == Line::Style::TEXTURED_W_SIDEWALK))
                    DrawingPrimitives::drawTexturedLine(g, *line, stroke(line->getWidth() * s), s, s, false, tiles,
                                                        QRectF(window));
                else
                    DrawingPrimitives::drawLine(g, *line, float(s), float(s), true, true, true, cell, QRectF(window));
            }
        }
        for (const TextPtr& text : doc->getTextsx())
            DrawingPrimitives::drawText(g, *text, s, s, options, QRectF(window));
    };
    QImage left(window.size(), QImage::Format_ARGB32_Premultiplied), all(window.size(),
                                                                         QImage::Format_ARGB32_Premultiplied);
    left.fill(Qt::white);
    all.fill(Qt::white);
    paint(left, true);
    paint(all, false);
    EXPECT_GT(painted(all), window.width() * window.height() / 2);
    EXPECT_LE(largestDifference(left, all), 0);
    // Most drawings were left out.
    RecordingDevice fewer(window.size()), every(window.size());
    paint(fewer, true);
    paint(every, false);
    EXPECT_LT(fewer.engine.elements, every.engine.elements / 4);
}

TEST_F(HostilePaint, CoverageFillTakesEdgesOfEveryHeightAndReach)
{
    // Edges a hair high whose slope no number holds, and edges millions of pixels long: the
    // rectangle they bound is covered whole, and nothing beyond it.
    const QPolygonF rings[] = {
        QPolygonF({QPointF(-3e6, 0), QPointF(100, 4e-320), QPointF(100, 50), QPointF(-3e6, 50)}),
        QPolygonF({QPointF(-2e9, 0), QPointF(100, 1e-310), QPointF(100, 50), QPointF(-2e9, 50)}),
        QPolygonF({QPointF(100, 50), QPointF(-2e9, 50), QPointF(-2e9, 0), QPointF(5e9, 0), QPointF(5e9, 1e-300),
                   QPointF(100, 1e-300)}),
    };
    for (const Qt::FillRule rule : {Qt::WindingFill, Qt::OddEvenFill}) {
        for (const QPolygonF& ring : rings) {
            CoverageFill coverage(QSize(160, 70), rule);
            coverage.addRing(ring);
            int full = 0, stray = 0;
            coverage.forEachBand([&](int top, int rows, const uchar* cover, int stride, int, int) {
                for (int i = 0; i < rows; ++i) {
                    for (int x = 0; x < 160; ++x) {
                        const int y = top + i;
                        const uchar c = cover[i * stride + x];
                        if (y < 50 && x < 100)
                            full += c == 255;
                        else
                            stray += c != 0;
                    }
                }
            });
            EXPECT_EQ(full, 100 * 50) << int(rule);
            EXPECT_EQ(stray, 0) << int(rule);
        }
    }
}

TEST_F(HostilePaint, HostileLinesAndOutlinesPaintTheWindowInTheirColour)
{
    // Painted for real: each shape runs through the middle of the window with a stroke wider than
    // it, so the window shows the stroke's colour throughout.
    using Style = Line::Style;
    const struct {
        const char* name;
        QByteArray file;
        QRgb colour;
    } rows[] = {
        {"dashed line, ends 1e8 away", hostilepaint::crossingLineMap(Style::DASHED, 30000, 100000000),
            QColor(Qt::darkRed).rgb()},
        {"5,000-point dotted line", hostilepaint::crossingLineMap(Style::DOTTED, 30000, 100000000, 5000),
            QColor(Qt::darkRed).rgb()},
        {"5,000-point polygon", hostilepaint::crossingPolygonMap(5000, 100000000), qRgb(0, 0, 0)},
        // Bands 10 pixels wide, each crossing the middle at its own angle: together they cover the
        // window but for two wedges that these pixels miss.
        {"5,000-point polygon, narrow border, 10 px cells",
            hostilepaint::crossingPolygonMap(5000, 100000, hostilepaint::kCellPixels, Fill(QColor(Qt::black)), 300),
            qRgb(0, 0, 0)},
        // Curves over the whole map: the first is dashed into tens of thousands of dashes each as
        // wide as the map, the second into millions.
        {"10-point dashed curve, 600 px cells", hostilepaint::curvedLineMap(Style::DASHED, 30000, 10, 600),
            QColor(Qt::darkRed).rgb()},
        {"100,000-point dotted curve, 44 px cells", hostilepaint::curvedLineMap(Style::DOTTED, 30000, 100000, 44),
            QColor(Qt::darkRed).rgb()},
        {"100,000-point curved shape, 44 px cells", hostilepaint::curvedShapeMap(100000, 30000, 44),
            qRgb(0, 0, 0)},
        {"5,000 hashed lines, 600 px cells", hostilepaint::separateLinesMap(Style::HASHED, 30000, 5000, 600),
            QColor(Qt::darkRed).rgb()},
        {"line zigzagging 20,000 times, dotted, 10 px cells",
            hostilepaint::zigzagLineMap(Style::DOTTED, 30000, 20001, hostilepaint::kCellPixels),
            QColor(Qt::darkRed).rgb()},
    };
    for (const auto& row : rows) {
        auto doc = MapLoadSave::loadFromBytes(row.file);
        const int W = doc->getHexWidth(), H = doc->getHexHeight();
        CellSize::setHexSize(W, H);
        const QImage image = MapRenderer::renderImage(*doc, RenderState(), QRect(400, 300, 700, 600), W, H);
        EXPECT_EQ(image.pixel(0, 0), row.colour) << row.name;
        EXPECT_EQ(image.pixel(350, 300), row.colour) << row.name;
        EXPECT_EQ(image.pixel(699, 599), row.colour) << row.name;
    }
}

} // namespace
