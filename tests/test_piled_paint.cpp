// Piles of objects over one window, each cheap enough alone: the frame's work must stay bounded as a
// whole. Those hidden under the ones after them are left out, translucent ones too once what lies
// over them lets through less than half a level; a stack of identical ones is painted once, as deep
// as it is; and past the frame's budget the rest are drawn in forms whose cost follows the window.
// Every such form must paint what drawing each object in turn with the painter's own strokes paints.
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextLayout>
#include <cmath>
#include <functional>

#include "../bench/HostilePaintFixtures.h"
#include "PaintRecording.h"
#include "test_city_buildings_fixture.h"
#include "io/MapImageExport.h"
#include "io/MapLoadSave.h"
#include "model/CellSize.h"
#include "model/MapData.h"
#include "model/TableLoader.h"
#include "render/CoverageFill.h"
#include "render/DrawingPrimitives.h"
#include "render/GlyphOutlines.h"
#include "render/LabelDrawing.h"
#include "render/LayerPainters.h"
#include "render/MapRenderer.h"
#include "render/RenderState.h"
#include "render/StackedLayer.h"
#include "render/TextMeasure.h"
#include "render/TextureTiles.h"
#include "render/TopDownLayer.h"

using namespace mapgen;
using namespace paintcheck;

namespace {

using PiledPaint = cityfixture::PackagedCitySuite<>;

// The layers of a map that a pile is made of.
enum class Layer { Shapes, Lines, Labels };

// The window of a map painted at its own cell size and at `opacity`: through the layer painters as
// a frame paints it, or (for reference) drawing each object of the layer in turn.
void paintWindow(QPaintDevice& device, MapData& doc, const QRect& window, Layer layer, bool frame,
                 double opacity = 1.0)
{
    const int cell = doc.getHexWidth();
    const double s = cell / 300.0;
    CellSize::setHexSize(cell, cell);
    QPainter g(&device);
    g.setRenderHint(QPainter::Antialiasing, true);
    g.translate(-window.topLeft());
    g.setClipRect(window);
    g.setOpacity(opacity);
    if (frame) {
        const RenderState state;
        LayerPainters painters(g, doc, state, cell, cell, QRectF(window), {});
        if (layer == Layer::Shapes)
            painters.paintContours(s, s, Contour::ABOVE);
        else if (layer == Layer::Lines)
            painters.paintLines(s, s);
        else
            painters.paintTexts(s, s);
        return;
    }
    TextureTiles tiles(doc.getScaledTextures(), cell, cell);
    if (layer == Layer::Shapes) {
        for (const ContourPtr& shape : doc.getContoursx())
            DrawingPrimitives::drawContour(g, *shape, float(s), float(s), tiles);
    } else if (layer == Layer::Lines) {
        // Plain lines are drawn in both passes.
        for (int pass = 0; pass < 2; ++pass) {
            for (const LinePtr& line : doc.getLinesx())
                DrawingPrimitives::drawLine(g, *line, float(s), float(s), true, true, true, cell, QRectF(window));
        }
    } else {
        const DrawingPrimitives::TextOptions options;
        for (const TextPtr& text : doc.getTextsx())
            DrawingPrimitives::drawText(g, *text, s, s, options, QRectF(window));
    }
}

QImage pictureOf(MapData& doc, const QRect& window, Layer layer, bool frame, double opacity = 1.0)
{
    QImage image(window.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    paintWindow(image, doc, window, layer, frame, opacity);
    return image;
}

qsizetype elementsOf(MapData& doc, const QRect& window, Layer layer, bool frame, double opacity = 1.0)
{
    RecordingDevice device(window.size());
    paintWindow(device, doc, window, layer, frame, opacity);
    return device.engine.elements;
}

TEST_F(PiledPaint, PilesOfObjectsPaintWhatDrawingEachInTurnPaintsForAFractionOfTheWork)
{
    // Hundreds of labels, lines and shapes over one window. Painted as a frame, only a fraction of
    // the geometry reaches the painter, and the window shows what drawing each in turn shows: to
    // the level where nothing translucent is left out and every object is drawn as before; within
    // a few levels where a translucent pile lets through less than half a level of what it hides,
    // or the painter's own stroke of a letter's outline leaves a pixel at a corner not quite full.
    using Style = Line::Style;
    const QString ws(20, QLatin1Char('W'));
    // Twenty labels side by side, too few to pile up, whose outlines round their letters together
    // touch more than the frame's budget.
    auto sideBySide = hostilepaint::emptyMap(600);
    for (int i = 0; i < 20; ++i) {
        sideBySide->addText(std::make_shared<Text>(QStringLiteral("default"), QStringLiteral("Old Keep"), QString(),
            QStringLiteral("Arial"), 1, 40.0f, QColor(Qt::black), 100.0f, QColor(255, 240, 200), 10 + (i % 4) * 75,
            40 + (i / 4) * 40, 0.0));
    }
    struct Row {
        const char* name;
        QByteArray file;
        Layer layer;
        QRect window;
        double opacity = 1.0;
        int levels = 0;     // the largest difference of a channel
        double mean = 0.0;  // the mean difference of a channel
        // The most of the geometry drawing each in turn hands the painter that the frame may.
        double share = 0.25;
    } rows[] = {
        {"labels, outline 255", hostilepaint::windowLabelsMap(200, 20, 150.0f, 255.0f, 600), Layer::Labels,
            QRect(0, 0, 320, 240), 1.0, 4, 0.01},
        {"labels, outline 255, half opacity", hostilepaint::windowLabelsMap(200, 20, 150.0f, 255.0f, 600),
            Layer::Labels, QRect(0, 0, 320, 240), 0.5, 4, 0.02},
        {"labels, outline 100", hostilepaint::windowLabelsMap(300, 20, 60.0f, 100.0f, 600), Layer::Labels,
            QRect(0, 0, 320, 240), 1.0, 4, 0.01},
        {"labels of 257 characters", hostilepaint::windowLabelsMap(200, 257, 150.0f, 255.0f, 600), Layer::Labels,
            QRect(0, 0, 320, 240), 1.0, 4, 0.01},
        // None hidden: their outlines reach the painter filled by coverage, not as strokes.
        {"labels side by side past the budget", MapLoadSave::toXml(*sideBySide), Layer::Labels,
            QRect(0, 0, 600, 400), 1.0, 32, 0.05, 0.6},
        // The window holds the top label's outline and what lies beside it. Where the outline barely
        // reaches a pixel each copy moves it by less than half a level: the painter leaves it where
        // it stands, the stack painted once takes it as far as so many copies would.
        {"identical labels on one spot", hostilepaint::identicalLabelsMap(200, ws, 3000.0f, 3000.0f, 45.0, 600),
            Layer::Labels, QRect(300, 300, 640, 480), 1.0, 48, 0.01},
        // At a low map opacity too: so deep a stack is no longer faint, and keeps its sharp edges.
        // Drawn in turn at 3 %, the painter's eight bits stall short of the colours the stack has.
        {"identical labels on one spot at 3 %", hostilepaint::identicalLabelsMap(200, ws, 3000.0f, 3000.0f, 45.0, 600),
            Layer::Labels, QRect(300, 300, 640, 480), 0.03, 48, 8.0},
        {"dashed lines, 30,000 wide", hostilepaint::separateLinesMap(Style::DASHED, 30000, 300, 600), Layer::Lines,
            QRect(600, 600, 320, 240)},
        {"dashed lines, 30,000 wide, half opacity", hostilepaint::separateLinesMap(Style::DASHED, 30000, 300, 600),
            Layer::Lines, QRect(600, 600, 320, 240), 0.5, 2, 0.01},
        {"pies", hostilepaint::ovalsMap(400, 2, 30, 3000, 600), Layer::Shapes, QRect(200, 200, 320, 240), 1.0, 2,
            0.01},
        // Faint pies hide little of one another: past the budget they are laid from the top down,
        // those under the first hundreds at fewer pixels, their edges blurred. The painter blends a
        // pie at 3 % in eight bits, which moves a pixel only while it lies more than some 18 levels
        // from the pie's colour: drawn each in turn, a pile stalls there, where the layer blends on.
        {"faint pies at 10 %", hostilepaint::ovalsMap(400, 2, 300, 3000, 600, 0.1), Layer::Shapes,
            QRect(200, 200, 320, 240), 1.0, 12, 4.0},
        {"faint pies at 3 %", hostilepaint::ovalsMap(400, 2, 300, 3000, 600, 0.03), Layer::Shapes,
            QRect(200, 200, 320, 240), 1.0, 24, 12.0},
        // Labels at the map's opacity of 3 %: the painter's eight bits stall on the outline's cream,
        // 15 levels from white in green, and leave it a yellow the layer does not have.
        {"faint labels at 3 %", hostilepaint::windowLabelsMap(600, 20, 150.0f, 255.0f, 600), Layer::Labels,
            QRect(0, 0, 320, 240), 0.03, 32, 12.0},
        // Piles laid from the top down: copies of one label whose neighbours differ a little, and
        // every layer piled up, opaque and just above faint. Opaque, the outline's edge pixels part
        // as the identical stack's do; translucent, the painter's eight bits stall a few levels short
        // of what so many copies leave, deepest where outline and letters take turns.
        {"nearly identical labels on one spot", hostilepaint::nearIdenticalLabelsMap(200,
            hostilepaint::Neighbours::OneCharacter, ws, 3000.0f, 3000.0f, 45.0, 600), Layer::Labels,
            QRect(300, 300, 640, 480), 1.0, 48, 0.01},
        {"nearly identical labels on one spot at 10.1 %", hostilepaint::nearIdenticalLabelsMap(200,
            hostilepaint::Neighbours::OneUnitApart, ws, 3000.0f, 3000.0f, 45.0, 600), Layer::Labels,
            QRect(300, 300, 640, 480), 0.101, 64, 6.0},
        {"labels at 10.1 %", hostilepaint::windowLabelsMap(600, 20, 150.0f, 255.0f, 600), Layer::Labels,
            QRect(0, 0, 320, 240), 0.101, 16, 4.0},
        {"pies of a mixed pile at 10.1 %", hostilepaint::mixedPileMap(300, 600), Layer::Shapes,
            QRect(0, 0, 320, 240), 0.101, 8, 2.0},
        {"dashed lines of a mixed pile at 10.1 %", hostilepaint::mixedPileMap(1500, 600), Layer::Lines,
            QRect(0, 0, 320, 240), 0.101, 12, 3.0},
        {"labels of a mixed pile at 20 %", hostilepaint::mixedPileMap(300, 600), Layer::Labels,
            QRect(0, 0, 320, 240), 0.2, 4, 1.0},
    };
    for (const Row& row : rows) {
        auto doc = MapLoadSave::loadFromBytes(row.file);
        const QImage ours = pictureOf(*doc, row.window, row.layer, true, row.opacity);
        const QImage theirs = pictureOf(*doc, row.window, row.layer, false, row.opacity);
        EXPECT_GT(painted(theirs), row.window.width() * row.window.height() / 2) << row.name;
        EXPECT_LE(largestDifference(ours, theirs), row.levels) << row.name;
        EXPECT_LE(meanDifference(ours, theirs), row.mean) << row.name;
        const qsizetype fewer = elementsOf(*doc, row.window, row.layer, true, row.opacity);
        const qsizetype every = elementsOf(*doc, row.window, row.layer, false, row.opacity);
        EXPECT_LT(double(fewer), row.share * double(every)) << row.name;
    }
}

TEST_F(PiledPaint, APilePastTheBudgetReachesTheDeviceAsPicturesOfAThirdMoreThanTheWindowsPixelsAtMost)
{
    // Two thousand pies at 1 %, each letting nearly all of those under it through: none hides
    // another for hundreds of layers. They are laid from the top down into pictures: the window's
    // own pixels as far as the frame may spend on them, a quarter as many for the pies left under
    // those, and so on. None of their geometry reaches the device, and whatever their number the
    // pictures hold at most a third more pixels than the window.
    auto doc = MapLoadSave::loadFromBytes(hostilepaint::ovalsMap(2000, 2, 300, 3000, 600, 0.01));
    const QRect window(200, 200, 320, 240);
    const qint64 pixels = qint64(window.width()) * window.height();
    RecordingDevice device(window.size());
    paintWindow(device, *doc, window, Layer::Shapes, true);
    EXPECT_EQ(device.engine.elements, 0);
    EXPECT_GE(device.engine.pictures, 2);
    EXPECT_LE(device.engine.picturePixels, pixels * 4 / 3 + window.width() + window.height());
    // Shapes that are not faint keep their sharp edges: drawn in full, or hidden.
    auto opaque = MapLoadSave::loadFromBytes(hostilepaint::ovalsMap(2000, 2, 300, 3000, 600, 0.5));
    RecordingDevice sharp(window.size());
    paintWindow(sharp, *opaque, window, Layer::Shapes, true);
    EXPECT_NE(sharp.engine.pictures, 1);
    // Labels at a low map opacity too; at half opacity those the hiding step leaves are drawn one
    // by one.
    auto labels = MapLoadSave::loadFromBytes(hostilepaint::windowLabelsMap(600, 20, 150.0f, 255.0f, 600));
    for (const double opacity : {0.1, 0.03, 0.5}) {
        SCOPED_TRACE(opacity);
        RecordingDevice faint(window.size());
        paintWindow(faint, *labels, window, Layer::Labels, true, opacity);
        EXPECT_EQ(faint.engine.pictures >= 1 && faint.engine.elements == 0, opacity < 0.5);
        if (opacity < 0.5) {
            EXPECT_LE(faint.engine.picturePixels, pixels * 4 / 3 + window.width() + window.height());
        }
    }
    // The picture of a large area, an export's, holds fewer pixels, to stay within its bytes.
    RecordingDevice large(QSize(8000, 6000));
    QPainter g(&large);
    g.setClipRect(QRect(0, 0, 8000, 6000));
    TopDownLayer layer(g, QRectF(0, 0, 8000, 6000));
    layer.under([](QPainter& p) { p.fillRect(0, 0, 100, 100, Qt::red); });
    layer.paint(g);
    EXPECT_EQ(large.engine.pictures, 1);
    EXPECT_LE(large.engine.picturePixels, TopDownLayer::kMostPixels + 8000);
}

TEST_F(PiledPaint, AFaintStackOfNearlyIdenticalLabelsPaintsWhatDrawingEachInTurnPaints)
{
    // Two hundred copies of one label on one spot at the map's opacity of 5 %, each differing from
    // the one before it by a letter, a map unit of position or a tenth of a degree: none hides
    // another, and together they paint the label as good as opaque. Laid from the top down, the
    // window shows its letters and rounded outline as drawing each in turn shows them; a picture of
    // fewer pixels blurs their edges over many pixels.
    const QRect window(500, 500, 600, 600);
    const std::pair<hostilepaint::Neighbours, const char*> kinds[] = {
        {hostilepaint::Neighbours::OneCharacter, "by a letter"},
        {hostilepaint::Neighbours::OneUnitApart, "by a map unit"},
        {hostilepaint::Neighbours::TurnedATenthOfADegree, "by a tenth of a degree"},
    };
    for (const auto& [neighbours, name] : kinds) {
        auto doc = MapLoadSave::loadFromBytes(hostilepaint::nearIdenticalLabelsMap(
            200, neighbours, QStringLiteral("Old Keep"), 100.0f, 20.0f, 20.0, 600));
        const QImage ours = pictureOf(*doc, window, Layer::Labels, true, 0.05);
        const QImage theirs = pictureOf(*doc, window, Layer::Labels, false, 0.05);
        EXPECT_GT(painted(theirs), window.width() * window.height() / 10) << name;
        // More than a tenth apart, 25 levels: where the edges of the filler's pixels part, and where
        // the painter's eight bits stall on each faint copy, a few levels short of their stack.
        EXPECT_LE(differing(ours, theirs, 25), window.width() * window.height() / 200) << name;
        EXPECT_LE(meanDifference(ours, theirs), 1.0) << name;
        RecordingDevice device(window.size());
        paintWindow(device, *doc, window, Layer::Labels, true, 0.05);
        EXPECT_EQ(device.engine.elements, 0) << name;
    }
}

TEST_F(PiledPaint, AFaintPileExportedInBandsPaintsWhatItPaintsWhole)
{
    // An export paints its picture in bands, each a part of one picture: a pile laid from the top
    // down in each band goes as far down as in the picture painted whole, and the bands together
    // show what the whole shows. Labels at the map's opacity of 3 %, faint pies and a faint stack of
    // nearly identical labels, in bands of 64 rows (and the rows the export paints beyond each
    // band's edges). A band whose lowest layer stayed finer than the whole picture's would leave the
    // stack's edges tens of levels from the whole's.
    struct Row {
        const char* name;
        QByteArray file;
        double opacity;
    } rows[] = {
        {"labels at 3 %", hostilepaint::windowLabelsMap(600, 20, 150.0f, 255.0f, 600), 0.03},
        {"pies at 1 %", hostilepaint::ovalsMap(1000, 2, 300, 3000, 600, 0.01), 1.0},
        {"nearly identical labels on one spot at 5 %", hostilepaint::nearIdenticalLabelsMap(2000,
            hostilepaint::Neighbours::OneCharacter, QString(20, QLatin1Char('W')), 3000.0f, 3000.0f, 45.0, 600), 0.05},
    };
    const QRect area(300, 300, 640, 448);
    for (const Row& row : rows) {
        auto doc = MapLoadSave::loadFromBytes(row.file);
        const int cell = doc->getHexWidth();
        CellSize::setHexSize(cell, cell);
        RenderState state;
        state.opacity = row.opacity;
        state.screenMarks = false;
        const QImage whole = MapRenderer::renderImage(*doc, state, area, cell, cell);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("bands.png"));
        MapImageExport::Options options;
        options.bandBytes = qint64(area.width()) * 4 * 64;
        options.threads = 2;
        MapImageExport::writePng(*doc, state, area, cell, cell, path, options);
        const QImage banded = QImage(path).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        ASSERT_EQ(banded.size(), area.size()) << row.name;
        EXPECT_GT(painted(whole), area.width() * area.height() / 2) << row.name;
        EXPECT_LE(differing(banded, whole, 25), area.width() * area.height() / 1000) << row.name;
        EXPECT_LE(meanDifference(banded, whole), 1.0) << row.name;
    }
}

// A white picture of `size` painted by `draw` through a painter whose units lie off the pixels.
QImage offThePixels(QSize size, double opacity, const std::function<void(QPainter&)>& draw)
{
    return paintedOffThePixels(size, 1.5, 1.5, opacity, QRectF(-3.5, 2.25, size.width() / 1.5, size.height() / 1.5),
                               draw);
}

TEST_F(PiledPaint, FormsWhoseCostFollowsTheWindowPaintWhatThePaintersOwnStrokesPaint)
{
    // Past the frame's budget, an outline of letters is filled by coverage, dashes whose caps meet
    // as their union and a shape's border, however wide, by coverage; a stack of identical drawings is painted
    // once into a layer whose alpha is raised as deep as the stack. Against the painter's own
    // strokes of the same drawings, one by one, at a small size: edge pixels part by a few levels
    // (the filler's exact coverage against the painter's flattening of curves), a pixel at a sharp
    // corner of a letter by more, where the painter's own outline does not quite cover it.
    const QRectF clip(-3.5, 2.25, 160 / 1.5, 110 / 1.5);
    auto label = [](QString text, float outline, QColor around = QColor(255, 240, 200)) {
        return Text(QStringLiteral("default"), text, QString(), QStringLiteral("Arial"), 1, 40.0f, QColor(Qt::black),
                    outline, around, 10, 60, 20.0);
    };
    auto drawLabel = [&](const Text& text, bool bounded) {
        return [&text, bounded, clip](QPainter& g) {
            const DrawingPrimitives::TextOptions options;
            const auto layout = LabelDrawing::layout(text, 1.0, 1.0, options, clip);
            ASSERT_TRUE(layout);
            LabelDrawing::draw(g, text, *layout, LabelDrawing::glyphs(text, *layout), options, clip, bounded);
        };
    };
    const Text keep = label(QStringLiteral("Old Keep"), 12.0f), hall = label(QStringLiteral("Guild Hall"), 30.0f);
    const Text faint = label(QStringLiteral("Old Keep"), 12.0f, QColor(200, 120, 0, 100));
    // Dashes 50 long and 50 apart, 70 wide: their caps meet across each gap.
    const auto dashed = std::make_shared<Line>(QString(), QColor(Qt::darkRed), 70.0, Line::Style::DASHED, false,
                                               Line::Creation_Style::BASIC);
    dashed->getPoints() = {makePoint(-20, 40), makePoint(140, 110), makePoint(30, 150)};
    auto pie = std::make_shared<Contour>(Contour::OVAL, Contour::ABOVE, false, true, Fill(QColor(Qt::darkGreen)),
                                         Fill(QColor(0, 0, 160, 140)), 0.8, 9.0, false, Line::Creation_Style::BASIC);
    pie->getPoints() = {makePoint(5, 10), makePoint(95, 70)};
    pie->setClosurex(2);
    pie->setStartanglex(30);
    pie->setEndanglex(250);
    // A border wider than the painter strokes whole, round a pie reaching beyond the picture.
    auto widePie = std::make_shared<Contour>(Contour::OVAL, Contour::ABOVE, false, true, Fill(QColor(Qt::darkGreen)),
                                             Fill(QColor(0, 0, 160, 140)), 0.8, 180.0, false,
                                             Line::Creation_Style::BASIC);
    widePie->getPoints() = {makePoint(-150, -120), makePoint(260, 330)};
    widePie->setClosurex(2);
    widePie->setStartanglex(20);
    widePie->setEndanglex(200);
    MapData doc(10, 10, QString());
    TextureTiles tiles(doc.getScaledTextures(), 300, 300);
    auto stacked = [&](const Text& text, int depth) {
        return [&text, depth, clip, &drawLabel](QPainter& g) {
            StackedLayer::paint(g, clip, depth, drawLabel(text, false));
        };
    };
    // Laid from the top down and painted over the device, as a pile past the budget is.
    auto laid = [&](std::function<void(QPainter&)> draw, int depth = 1) {
        return [draw, depth, clip](QPainter& g) {
            TopDownLayer layer(g, clip);
            layer.under(draw, depth);
            layer.paint(g);
        };
    };
    model::TableLoader::setupTextures();
    auto texturedPie = std::make_shared<Contour>(*pie);
    texturedPie->setFillx(Fill(QStringLiteral("cobblestone")));
    auto copies = [&](const Text& text, int depth) {
        return [&text, depth, &drawLabel](QPainter& g) {
            for (int i = 0; i < depth; ++i)
                drawLabel(text, false)(g);
        };
    };
    struct Row {
        const char* name;
        std::function<void(QPainter&)> ours, theirs;
        double opacity = 1.0;
        int levels = 0;
        double mean = 0.0;
        int apart = 40; // pixels more than 8 levels apart
    } rows[] = {
        {"outline of letters by coverage", drawLabel(keep, true), drawLabel(keep, false), 1.0, 16, 0.05},
        {"wide outline of letters by coverage", drawLabel(hall, true), drawLabel(hall, false), 0.6, 16, 0.3},
        {"translucent outline by coverage", drawLabel(faint, true), drawLabel(faint, false), 1.0, 24, 0.05},
        {"dashes by their union",
            [&](QPainter& g) { DrawingPrimitives::drawLine(g, *dashed, 1.0f, 1.0f, true, true, true, 30, clip, true); },
            [&](QPainter& g) { DrawingPrimitives::drawLine(g, *dashed, 1.0f, 1.0f, true, true, true, 30, clip); },
            1.0, 24, 0.1},
        {"translucent pie's border by coverage",
            [&](QPainter& g) { DrawingPrimitives::drawContour(g, *pie, 1.0f, 1.0f, tiles, true); },
            [&](QPainter& g) { DrawingPrimitives::drawContour(g, *pie, 1.0f, 1.0f, tiles); }, 1.0, 16, 0.4},
        {"wide translucent border by coverage",
            [&](QPainter& g) { DrawingPrimitives::drawContour(g, *widePie, 1.0f, 1.0f, tiles, true); },
            [&](QPainter& g) { DrawingPrimitives::drawContour(g, *widePie, 1.0f, 1.0f, tiles); }, 1.0, 16, 0.4},
        {"two identical labels", stacked(keep, 2), copies(keep, 2), 1.0, 3, 0.05},
        {"five identical translucent labels at some opacity", stacked(faint, 5), copies(faint, 5), 0.7, 6, 0.2},
        // Each copy moves a pixel its outline barely reaches by less than half a level: the painter
        // leaves it where it stands, the layer takes it as far as that many copies would.
        {"three hundred identical labels", stacked(hall, 300), copies(hall, 300), 1.0, 48, 0.05},
        // Laid from the top down, curves are flattened to a quarter of a pixel: where they bend most,
        // edge pixels part by more, one pixel in a few hundred.
        {"a label laid from the top down", laid(drawLabel(keep, true)), drawLabel(keep, false), 1.0, 40, 0.1},
        {"five translucent labels laid as a stack", laid(drawLabel(faint, true), 5), copies(faint, 5), 0.7, 48,
            0.15},
        {"dashes laid from the top down",
            laid([&](QPainter& g) { DrawingPrimitives::drawLine(g, *dashed, 1.0f, 1.0f, true, true, true, 30, clip, true); }),
            [&](QPainter& g) { DrawingPrimitives::drawLine(g, *dashed, 1.0f, 1.0f, true, true, true, 30, clip); },
            1.0, 24, 0.05},
        {"a textured translucent pie laid from the top down",
            laid([&](QPainter& g) { DrawingPrimitives::drawContour(g, *texturedPie, 1.0f, 1.0f, tiles, true); }),
            [&](QPainter& g) { DrawingPrimitives::drawContour(g, *texturedPie, 1.0f, 1.0f, tiles); }, 1.0, 48, 0.5,
            160},
    };
    for (const Row& row : rows) {
        const QImage ours = offThePixels(QSize(160, 110), row.opacity, row.ours);
        const QImage theirs = offThePixels(QSize(160, 110), row.opacity, row.theirs);
        EXPECT_GT(painted(theirs), 1500) << row.name;
        EXPECT_LE(largestDifference(ours, theirs), row.levels) << row.name;
        EXPECT_LE(meanDifference(ours, theirs), row.mean) << row.name;
        EXPECT_LE(differing(ours, theirs, 8), row.apart) << row.name;
    }
}

TEST_F(PiledPaint, CoverageFillWithinPartsPaintsWhatTheWholeFillPaintsThereAndNothingElsewhere)
{
    // Only the parts' pixels are worked out; curves out of reach of them become chords.
    QPainterPath star;
    star.moveTo(60, 5);
    for (int i = 1; i < 9; ++i) {
        const double angle = i * 4.0 * M_PI / 9.0;
        star.cubicTo(60 + 40 * std::sin(angle - 0.3), 50 - 40 * std::cos(angle - 0.3), 60 + 55 * std::sin(angle),
                     50 - 55 * std::cos(angle), 60 + 45 * std::sin(angle + 0.2), 50 - 45 * std::cos(angle + 0.2));
    }
    star.closeSubpath();
    star.addEllipse(QPointF(300, 40), 200, 30);
    const QRegion parts = QRegion(10, 20, 30, 15) + QRegion(70, 60, 45, 20);
    const QRectF clip(0, 0, 120, 100);
    auto paint = [&](bool within) {
        return paintedOffThePixels(QSize(180, 150), 1.5, 1.5, 0.8, clip, [&](QPainter& g) {
            CoverageFill::fill(g, star, QColor(0, 0, 160, 200), clip, within ? parts : QRegion());
        });
    };
    const QImage whole = paint(false), only = paint(true);
    // The parts in device pixels, each pixel they touch; their pixels may part by a level where the
    // filler's area starts at another pixel.
    const QTransform m = QTransform::fromTranslate(12.25, 7.5).scale(1.5, 1.5);
    QRegion device;
    for (const QRect& r : parts)
        device += m.mapRect(QRectF(r)).toAlignedRect();
    int inside = 0, outside = 0, most = 0;
    for (int y = 0; y < whole.height(); ++y) {
        for (int x = 0; x < whole.width(); ++x) {
            const QRgb p = whole.pixel(x, y), q = only.pixel(x, y);
            if (device.contains(QPoint(x, y))) {
                ++inside;
                most = std::max({most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                 std::abs(qBlue(p) - qBlue(q))});
            } else {
                outside += q != qRgb(255, 255, 255);
            }
        }
    }
    EXPECT_GT(inside, 1000);
    EXPECT_LE(most, 1);
    EXPECT_EQ(outside, 0);
    EXPECT_GT(painted(whole), painted(only));
}

TEST_F(PiledPaint, ALabelsTextIsMeasuredOncePerTextAndFontAndOnlyAsFarAsItCanBeSeen)
{
    // Thousands of labels of one text of ten thousand characters, at sizes where a window holds a
    // letter or two: the text is laid out once, and only its first piece, where they can be seen.
    TextMeasure::clear();
    GlyphOutlines::clear();
    auto doc = hostilepaint::emptyMap(600);
    const QString longest = hostilepaint::labelText(int(Text::MAX_LABEL_LENGTH));
    for (int i = 0; i < 300; ++i) {
        doc->addText(std::make_shared<Text>(QStringLiteral("default"), longest, QString(), QStringLiteral("Arial"), 1,
            30000.0f, QColor(Qt::black), 30000.0f, QColor(255, 240, 200), 100 + i, 150, 0.0));
    }
    const QRect window(0, 0, 320, 240);
    const QImage first = pictureOf(*doc, window, Layer::Labels, true);
    const qint64 once = TextMeasure::laidOut();
    EXPECT_GT(once, 0);
    EXPECT_LE(once, 2 * TextMeasure::kPiece);
    EXPECT_GT(painted(first), 0);
    const QImage again = pictureOf(*doc, window, Layer::Labels, true);
    EXPECT_EQ(TextMeasure::laidOut(), once);
    EXPECT_EQ(largestDifference(first, again), 0);

    // Where a run of a long text starts, laid out piece by piece, is where the whole text's layout
    // puts it.
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(40);
    const QString text = hostilepaint::labelText(2000);
    QTextLayout whole(text, font);
    whole.beginLayout();
    const QTextLine line = whole.createLine();
    whole.endLayout();
    for (const double left : {0.0, 7000.0, 23456.5, line.naturalTextWidth() - 600}) {
        const auto run = TextMeasure::within(text, font, left, left + 300);
        ASSERT_TRUE(run) << left;
        EXPECT_LE(run->x, left) << left;
        EXPECT_NEAR(run->x, line.cursorToX(run->first), 1.0) << left;
        EXPECT_GE(line.cursorToX(run->last), left + 300) << left;
    }
    EXPECT_FALSE(TextMeasure::within(text, font, line.naturalTextWidth() + 10, line.naturalTextWidth() + 400));
}

} // namespace
