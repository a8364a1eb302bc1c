// Pixel probes on painted images: every line style, every shape kind, labels, layers, opacity,
// grid, notes, centre dots, and that a viewport repaint matches the same area of a full paint.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>

#include "model/Contour.h"
#include "model/Line.h"
#include "model/MapData.h"
#include "model/Note.h"
#include "model/Text.h"
#include "model/TextureSetting.h"
#include "render/DrawingPrimitives.h"
#include "render/HexMapPainter.h"
#include "render/LayerPainters.h"
#include "render/MapRenderer.h"
#include "render/TextureTiles.h"

using namespace mapgen;

namespace {

// Colours that the probes compare against; kWhite is also what canvas() fills with, so an
// unpainted pixel reads as kWhite.
const QColor kRed(220, 0, 0);
const QColor kBlue(0, 0, 220);
const QColor kGreen(0, 180, 0);
const QColor kWhite(255, 255, 255);

// Premultiplied ARGB filled with white; 400 x 400 matches the default render area below.
QImage canvas(int w = 400, int h = 400)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(kWhite);
    return image;
}

// Compares all four channels, alpha included, each within the tolerance; the default of 40 lets
// antialiased edges and blending pass.
bool near(const QColor& a, const QColor& b, int tolerance = 40)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

::testing::AssertionResult pixelIs(const QImage& image, int x, int y, const QColor& expected, int tolerance = 40)
{
    const QColor got = image.pixelColor(x, y);
    // On failure the message names the pixel and both colours as #AARRGGBB, so a failing probe
    // shows what was actually painted.
    if (near(got, expected, tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << got.name(QColor::HexArgb).toStdString()
                                         << ", expected " << expected.name(QColor::HexArgb).toStdString();
}

// Turns integer test coordinates into model points through makePoint.
QList<Point> pts(std::initializer_list<QPoint> list)
{
    QList<Point> out;
    for (const QPoint& p : list)
        out.append(makePoint(p));
    return out;
}

// Builds a line with the BASIC creation style, which draws straight segments; tests that need a
// curve switch to CURVE afterwards.
LinePtr makeLine(Line::Style style, double width, std::initializer_list<QPoint> points, const QColor& color = kRed)
{
    auto line = std::make_shared<Line>("", color, width, style, false, Line::Creation_Style::BASIC);
    line->setPointsx(pts(points));
    return line;
}

// A tile of one colour, so however it is scaled or repeated, every painted pixel has exactly that
// colour.
QImage solidTile(const QColor& c)
{
    QImage tile(8, 8, QImage::Format_ARGB32);
    tile.fill(c);
    return tile;
}

class RenderPixels : public ::testing::Test {
protected:
    // Starts from an empty texture table and registers four entries: "green" and "cement" carry
    // images, "plain" has no image and a black fallback colour, and "bare" has neither.
    void SetUp() override
    {
        model::TextureSetting::resetForTests();
        auto& table = model::TextureSetting::TEXTURES();
        table.put("green", std::make_shared<model::TextureSetting>("green", solidTile(kGreen), QColor(), false, ""));
        table.put("cement", std::make_shared<model::TextureSetting>("cement", solidTile(kBlue), QColor(), false, ""));
        table.put("plain", std::make_shared<model::TextureSetting>("plain", QImage(), QColor(Qt::black), false, ""));
        table.put("bare", std::make_shared<model::TextureSetting>("bare", QImage(), QColor(), false, ""));
    }
    // The texture table is shared state, so it is emptied again to keep these entries out of other
    // tests.
    void TearDown() override { model::TextureSetting::resetForTests(); }

    // Draws one line with the static primitive at one pixel per model unit.
    QImage drawOne(const Line& line, int W = 40)
    {
        QImage image = canvas();
        QPainter g(&image);
        g.setRenderHint(QPainter::Antialiasing);
        // The three true flags keep the line visible whatever its tags;
        // HiddenFeatureDrawsNothingAtAll shows that all three false hide a tagged line.
        DrawingPrimitives::drawLine(g, line, 1.0f, 1.0f, true, true, true, W);
        return image;
    }

    // A 4 x 4 map at 300 px per cell (one pixel per model unit), grid off, nothing else.
    std::unique_ptr<MapData> emptyMap()
    {
        auto data = std::make_unique<MapData>(4, 4, QString());
        // Cells of 300 x 300 together with W = H = 300 in renderMap give the one-to-one scale that
        // the coordinates in these tests rely on.
        data->setHexWidth(300);
        data->setHexHeight(300);
        return data;
    }
    RenderState plainState()
    {
        RenderState s;
        // Grid and notes are turned off so that only the objects under test add paint.
        s.showGrid = false;
        s.showNotes = false;
        return s;
    }
    QImage renderMap(MapData& data, const RenderState& state, QRect area = QRect(0, 0, 400, 400), int W = 300,
                     int H = 300)
    {
        // Renders only the given area of the map, using W x H pixels per cell.
        return MapRenderer::renderImage(data, state, area, W, H);
    }
};

} // namespace

TEST_F(RenderPixels, SolidLine)
{
    // Width 10 gives 5 units either side of y = 100, so row 112 stays white; the round cap reaches
    // back only to x = 15, so x = 10 stays white too.
    const QImage img = drawOne(*makeLine(Line::Style::SOLID, 10, {{20, 100}, {300, 100}}));
    EXPECT_TRUE(pixelIs(img, 150, 100, kRed));
    EXPECT_TRUE(pixelIs(img, 150, 112, kWhite));
    EXPECT_TRUE(pixelIs(img, 10, 100, kWhite));
}

TEST_F(RenderPixels, DashedLineLeavesGapsOfFiftyUnits)
{
    // Dashes and gaps of 50: x = 25 lies in the first dash (0 to 50), x = 75 in the gap, and x =
    // 125 in the next dash (100 to 150).
    const QImage img = drawOne(*makeLine(Line::Style::DASHED, 10, {{0, 100}, {300, 100}}));
    EXPECT_TRUE(pixelIs(img, 25, 100, kRed));
    EXPECT_TRUE(pixelIs(img, 75, 100, kWhite)); // round caps reach 5 units into the gap
    EXPECT_TRUE(pixelIs(img, 125, 100, kRed));
}

TEST_F(RenderPixels, DashesRestartOnEverySegment)
{
    // The segments are drawn one by one, so the second starts with a dash at its start.
    const QImage img = drawOne(*makeLine(Line::Style::DASHED, 10, {{0, 100}, {70, 100}, {70, 300}}));
    // The second segment starts at (70, 100), so its first dash covers y = 100 to 150 and its gap
    // y = 150 to 200. Had the pattern carried on from the 70-unit first segment, y = 120 would
    // fall in a gap.
    EXPECT_TRUE(pixelIs(img, 70, 120, kRed));
    EXPECT_TRUE(pixelIs(img, 70, 175, kWhite));
}

TEST_F(RenderPixels, DottedLine)
{
    const QImage img = drawOne(*makeLine(Line::Style::DOTTED, 10, {{0, 100}, {300, 100}}));
    // The probes alternate between a dot, a gap and the next dot along the path.
    EXPECT_TRUE(pixelIs(img, 1, 100, kRed));
    EXPECT_TRUE(pixelIs(img, 22, 100, kWhite));
    EXPECT_TRUE(pixelIs(img, 43, 100, kRed));
}

TEST_F(RenderPixels, HashedLineTicksOnTheChosenSide)
{
    auto line = makeLine(Line::Style::HASHED, 6, {{0, 100}, {120, 100}});
    QImage img = drawOne(*line);
    // By default the ticks are on the lower side, at x = 50 and 100 with nothing at 75 between
    // them, and nothing at y = 70 above.
    EXPECT_TRUE(pixelIs(img, 50, 130, kRed));
    EXPECT_TRUE(pixelIs(img, 100, 130, kRed));
    EXPECT_TRUE(pixelIs(img, 75, 130, kWhite));
    EXPECT_TRUE(pixelIs(img, 50, 70, kWhite));
    // Inverting the hash moves the ticks to the other side of the path.
    line->setHashInvertedx(true);
    img = drawOne(*line);
    EXPECT_TRUE(pixelIs(img, 50, 70, kRed));
    EXPECT_TRUE(pixelIs(img, 50, 130, kWhite));
}

TEST_F(RenderPixels, RailLineTiesAndRails)
{
    // W = 40: ties every 80 units reaching 40 units each side, rails 26.7 units off the path.
    const QImage img = drawOne(*makeLine(Line::Style::RAIL, 2, {{0, 200}, {300, 200}}), 40);
    EXPECT_TRUE(pixelIs(img, 80, 235, kRed));      // tie
    EXPECT_TRUE(pixelIs(img, 40, 200 + 26, kRed)); // rail
    EXPECT_TRUE(pixelIs(img, 40, 200 - 27, kRed)); // rail
    EXPECT_TRUE(pixelIs(img, 40, 200, kWhite));    // no centre line
    EXPECT_TRUE(pixelIs(img, 40, 235, kWhite));    // between ties
}

TEST_F(RenderPixels, CurveLineFollowsTheCubic)
{
    // As a cubic, these four points give B(0.5) = (P0 + 3P1 + 3P2 + P3) / 8 = ((0 + 0 + 900 + 300)
    // / 8, (300 + 0 + 0 + 300) / 8) = (150, 75).
    auto line = makeLine(Line::Style::SOLID, 6, {{0, 300}, {0, 0}, {300, 0}, {300, 300}, {0, 0}});
    line->setCreationStylex(Line::Creation_Style::CURVE);
    const QImage img = drawOne(*line);
    // The cubic's midpoint is (150, 75).
    EXPECT_TRUE(pixelIs(img, 150, 75, kRed));
    // The fifth point is not drawn: no straight line back to the origin.
    EXPECT_TRUE(pixelIs(img, 150, 150, kWhite));
    // A curve without points draws nothing and does not fail.
    auto empty = makeLine(Line::Style::SOLID, 6, {});
    empty->setCreationStylex(Line::Creation_Style::CURVE);
    const QImage none = drawOne(*empty);
    EXPECT_TRUE(pixelIs(none, 0, 0, kWhite));
}

TEST_F(RenderPixels, HiddenFeatureDrawsNothingAtAll)
{
    auto line = makeLine(Line::Style::HASHED, 6, {{0, 100}, {120, 100}});
    line->setTagsx("natural political");
    QImage img = canvas();
    {
        QPainter g(&img);
        // All three flags false hide a line whose tags are "natural political"; with only the
        // third set true, it is drawn again.
        DrawingPrimitives::drawLine(g, *line, 1, 1, false, false, false, 40);
    }
    EXPECT_TRUE(pixelIs(img, 60, 100, kWhite));
    EXPECT_TRUE(pixelIs(img, 50, 130, kWhite));
    QImage shown = canvas();
    {
        QPainter g(&shown);
        DrawingPrimitives::drawLine(g, *line, 1, 1, false, false, true, 40);
    }
    EXPECT_TRUE(pixelIs(shown, 60, 100, kRed));
}

TEST_F(RenderPixels, TexturedLinesAndSidewalks)
{
    auto data = emptyMap();
    // Width 40 covers y = 80 to 120, so row 117 is inside and row 125 outside.
    auto road = makeLine(Line::Style::TEXTURED, 40, {{20, 100}, {380, 100}});
    road->setTexturex("green");
    auto street = makeLine(Line::Style::TEXTURED_W_SIDEWALK, 40, {{20, 250}, {380, 250}});
    street->setTexturex("green");
    // The line colour is red so that a missing texture shows up as red.
    auto missing = makeLine(Line::Style::TEXTURED, 40, {{20, 350}, {380, 350}}, kRed);
    missing->setTexturex("no-such-texture");
    // Lines are painted in the order they are appended.
    data->getLinesx() << road << street << missing;
    const QImage img = renderMap(*data, plainState());
    EXPECT_TRUE(pixelIs(img, 200, 100, kGreen));
    EXPECT_TRUE(pixelIs(img, 200, 117, kGreen));
    EXPECT_TRUE(pixelIs(img, 200, 125, kWhite));
    // The sidewalk: 52 units of cement under 40 units of texture.
    EXPECT_TRUE(pixelIs(img, 200, 250, kGreen));
    // The 52-unit sidewalk reaches 26 units either side; at ±23 it shows outside the 20-unit
    // texture, and at +30 nothing is painted.
    EXPECT_TRUE(pixelIs(img, 200, 250 + 23, kBlue));
    EXPECT_TRUE(pixelIs(img, 200, 250 - 23, kBlue));
    EXPECT_TRUE(pixelIs(img, 200, 250 + 30, kWhite));
    // A texture missing from the table paints in the line's colour.
    EXPECT_TRUE(pixelIs(img, 200, 350, kRed));
    // Tiles are made once per cell size: line and cement tiles under their keys.
    EXPECT_TRUE(data->getScaledTextures().contains(TextureTiles::lineKey(300, 300, "green")));
    EXPECT_TRUE(data->getScaledTextures().contains(TextureTiles::lineKey(300, 300, "cement")));
    EXPECT_EQ(data->getScaledTextures().value(TextureTiles::lineKey(300, 300, "green")).size(), QSize(75, 75));
}

TEST_F(RenderPixels, TextureWithoutImagePaintsItsFallbackColour)
{
    auto data = emptyMap();
    auto road = makeLine(Line::Style::TEXTURED, 40, {{20, 100}, {380, 100}}, kRed);
    road->setTexturex("plain");
    data->getLinesx() << road;
    const QImage img = renderMap(*data, plainState());
    // "plain" has no image, so its black fallback colour wins over the line's own red.
    EXPECT_TRUE(pixelIs(img, 200, 100, QColor(Qt::black)));
}

// A switched-off feature hides a textured line whole: its texture and its sidewalk, not only the
// plain drawing under them (streets stayed on the map with "Infrastructure Features" off).
TEST_F(RenderPixels, FeatureSwitchesHideTexturedLinesAndTheirSidewalks)
{
    auto data = emptyMap();
    auto road = makeLine(Line::Style::TEXTURED, 40, {{20, 100}, {380, 100}}, kRed);
    road->setTexturex("green");
    road->setTagsx("infrastructure road");
    auto street = makeLine(Line::Style::TEXTURED_W_SIDEWALK, 40, {{20, 250}, {380, 250}}, kRed);
    street->setTexturex("green");
    street->setTagsx("infrastructure road");
    auto stream = makeLine(Line::Style::TEXTURED, 40, {{20, 350}, {380, 350}}, kRed);
    stream->setTexturex("green");
    stream->setTagsx("natural political");
    data->getLinesx() << road << street << stream;

    struct Case {
        bool natural, infrastructure, political;
        QColor road, street, sidewalk, stream;
    };
    // Columns are natural, infrastructure, political and then the expected road, street, sidewalk
    // and stream colours. The stream, tagged natural and political, is shown while either switch
    // is on; road and street follow infrastructure alone.
    const Case cases[] = {
        {true, true, true, kGreen, kGreen, kBlue, kGreen},
        {true, false, true, kWhite, kWhite, kWhite, kGreen},
        {false, true, true, kGreen, kGreen, kBlue, kGreen}, // the stream is political too
        {false, true, false, kGreen, kGreen, kBlue, kWhite},
        {false, false, false, kWhite, kWhite, kWhite, kWhite},
    };
    for (const Case& c : cases) {
        RenderState state = plainState();
        state.showNatural = c.natural;
        state.showInfrastructure = c.infrastructure;
        state.showPolitical = c.political;
        const QImage img = renderMap(*data, state);
        // Labels the failing case with its three switches, for example "101".
        const std::string where = std::to_string(c.natural) + std::to_string(c.infrastructure) + std::to_string(c.political);
        EXPECT_TRUE(pixelIs(img, 200, 100, c.road)) << where;
        EXPECT_TRUE(pixelIs(img, 200, 250, c.street)) << where;
        EXPECT_TRUE(pixelIs(img, 200, 250 + 23, c.sidewalk)) << where;
        EXPECT_TRUE(pixelIs(img, 200, 350, c.stream)) << where;
    }
}

TEST_F(RenderPixels, GameMasterOnlyLinesFollowTheDisplay)
{
    auto data = emptyMap();
    auto secret = makeLine(Line::Style::TEXTURED, 40, {{20, 100}, {380, 100}}, kRed);
    secret->setTexturex("green");
    secret->setTagsx("gm_only");
    data->getLinesx() << secret;
    RenderState state = plainState();
    // A line tagged gm_only is hidden while gmOnly is false and shown once it is true.
    EXPECT_TRUE(pixelIs(renderMap(*data, state), 200, 100, kWhite));
    state.gmOnly = true;
    EXPECT_TRUE(pixelIs(renderMap(*data, state), 200, 100, kGreen));
}

namespace {
// A polygon with the given fill, border, border width, layer and opacity, whose corners are added
// in order.
ContourPtr polygon(const Fill& fill, const Fill& border, double width, int layer, std::initializer_list<QPoint> p,
                   double opacity = 1.0)
{
    auto shape = std::make_shared<Contour>(Contour::POLYGON, layer, false, true, fill, border, opacity, width, false,
                                           Line::Creation_Style::BASIC);
    for (const QPoint& q : p)
        shape->addPtx(makePoint(q));
    return shape;
}
// The two points are opposite corners of the oval's box; closure, start angle and extent are
// stored through the setters as given.
ContourPtr oval(const Fill& fill, int closure, int start, int extent, QPoint a, QPoint b)
{
    auto shape = std::make_shared<Contour>(Contour::OVAL, Contour::ABOVE, false, true, fill, Fill{}, 1.0, 0.0, false,
                                           Line::Creation_Style::BASIC);
    shape->addPtx(makePoint(a));
    shape->addPtx(makePoint(b));
    shape->setClosurex(closure);
    shape->setStartanglex(start);
    shape->setEndanglex(extent);
    return shape;
}
} // namespace

TEST_F(RenderPixels, PolygonFillBorderAndLayers)
{
    auto data = emptyMap();
    // Listed first but in the upper layer: drawn over the lower one.
    data->getContoursx() << polygon(QColor(kRed), QColor(kBlue), 20, Contour::ABOVE,
                                    {{100, 100}, {300, 100}, {300, 300}, {100, 300}});
    // Green lies in the lower layer although it is listed second, so red covers their overlap.
    data->getContoursx() << polygon(QColor(kGreen), Fill{}, 0, Contour::BELOW, {{0, 0}, {200, 0}, {200, 200}, {0, 200}});
    const QImage img = renderMap(*data, plainState());
    EXPECT_TRUE(pixelIs(img, 200, 200, kRed));
    EXPECT_TRUE(pixelIs(img, 150, 150, kRed));
    EXPECT_TRUE(pixelIs(img, 50, 50, kGreen));
    // A 20-unit border centred on the edge x = 100 spans x = 90 to 110, so x = 92 is blue as well.
    EXPECT_TRUE(pixelIs(img, 100, 200, kBlue)); // border centred on the edge
    EXPECT_TRUE(pixelIs(img, 92, 200, kBlue));
    EXPECT_TRUE(pixelIs(img, 350, 350, kWhite));
}

TEST_F(RenderPixels, ShapeTexturesFallbacksAndMissing)
{
    auto data = emptyMap();
    // The four fills are: an image, no image and no fallback, a name missing from the table, and a
    // fallback colour only.
    data->getContoursx() << polygon(QString("green"), Fill{}, 0, Contour::ABOVE, {{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    data->getContoursx() << polygon(QString("bare"), Fill{}, 0, Contour::ABOVE,
                                    {{200, 0}, {300, 0}, {300, 100}, {200, 100}});
    data->getContoursx() << polygon(QString("unknown"), Fill{}, 0, Contour::ABOVE,
                                    {{0, 200}, {100, 200}, {100, 300}, {0, 300}});
    data->getContoursx() << polygon(QString("plain"), Fill{}, 0, Contour::ABOVE,
                                    {{200, 200}, {300, 200}, {300, 300}, {200, 300}});
    const QImage img = renderMap(*data, plainState());
    EXPECT_TRUE(pixelIs(img, 50, 50, kGreen));
    EXPECT_TRUE(pixelIs(img, 250, 50, kWhite)); // neither image nor fallback: not filled
    EXPECT_TRUE(pixelIs(img, 50, 250, TextureTiles::missingTextureColor()));
    EXPECT_TRUE(pixelIs(img, 250, 250, QColor(Qt::black)));
    // The shape tile is a whole cell and stored apart from line tiles.
    EXPECT_EQ(data->getScaledTextures().value(TextureTiles::shapeKey(300, 300, "green")).size(), QSize(300, 300));
    EXPECT_FALSE(data->getScaledTextures().contains(TextureTiles::lineKey(300, 300, "green")));
}

TEST_F(RenderPixels, ShapeOpacityReplacesTheMapOpacity)
{
    auto data = emptyMap();
    // Without a background, the alpha that is read is the shape's own opacity.
    data->setPaintingImage(true); // no background: the alpha can be read directly
    data->getContoursx() << polygon(QColor(kRed), Fill{}, 0, Contour::ABOVE, {{0, 0}, {100, 0}, {100, 100}, {0, 100}},
                                    0.5);
    data->getContoursx() << polygon(QColor(kRed), Fill{}, 0, Contour::ABOVE,
                                    {{200, 0}, {300, 0}, {300, 100}, {200, 100}}, 1.0);
    RenderState state = plainState();
    state.opacity = 0.4;
    const QImage img = renderMap(*data, state);
    // 0.5 x 255 ≈ 128, and 0.4 x 255 ≈ 102; the shape that sets its own opacity ignores the map's
    // 0.4.
    EXPECT_NEAR(img.pixelColor(50, 50).alpha(), 128, 3);  // 0.5, not 0.5 x 0.4
    EXPECT_NEAR(img.pixelColor(250, 50).alpha(), 102, 3); // the map's 0.4
}

TEST_F(RenderPixels, OvalClosures)
{
    auto data = emptyMap();
    // Quarter arcs of a circle centred on (200, 200), radius 150, from 0 through 90 degrees (upper right).
    data->getContoursx() << oval(QColor(kRed), 2, 0, 90, {50, 50}, {350, 350});
    QImage img = renderMap(*data, plainState());
    // (230, 170) lies 30 right of and 30 above the centre, inside the pie slice.
    EXPECT_TRUE(pixelIs(img, 230, 170, kRed));   // inside the pie near the centre
    EXPECT_TRUE(pixelIs(img, 150, 250, kWhite)); // other quadrant
    data->getContoursx().clear();
    data->getContoursx() << oval(QColor(kRed), 1, 0, 90, {50, 50}, {350, 350});
    img = renderMap(*data, plainState());
    // The chord runs from (350, 200) to (200, 50) along y = x − 150. The point (230, 170) lies on
    // the centre's side of it and stays white, while (300, 100) lies between the chord and the
    // arc.
    EXPECT_TRUE(pixelIs(img, 230, 170, kWhite)); // the chord cuts the centre off
    EXPECT_TRUE(pixelIs(img, 300, 100, kRed));
    // An oval short of its second point has no outline: nothing is drawn, nothing fails.
    data->getContoursx().clear();
    // With only one point the oval has no box, so it is drawn as nothing rather than as a
    // degenerate shape.
    auto lonely = std::make_shared<Contour>(Contour::OVAL, Contour::ABOVE, false, true, Fill{QColor(kRed)}, Fill{}, 1.0,
                                            5.0, false, Line::Creation_Style::BASIC);
    lonely->addPtx(makePoint(100, 100));
    data->getContoursx() << lonely;
    img = renderMap(*data, plainState());
    EXPECT_TRUE(pixelIs(img, 100, 100, kWhite));
}

TEST_F(RenderPixels, LabelsOutlinedRotatedAndFiltered)
{
    auto data = emptyMap();
    auto label = std::make_shared<Text>("", "MMMM", "", "DejaVu Sans", 1, 60.0f, kRed, 4.0f, kBlue, 100, 200, 0.0);
    data->getTextsx() << label;
    QImage img = renderMap(*data, plainState());
    // Collects the bounding box of every pixel within 60 of the colour; the wider tolerance takes
    // in antialiased glyph edges.
    auto bounds = [](const QImage& image, const QColor& c) {
        QRect r;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (near(image.pixelColor(x, y), c, 60))
                    r |= QRect(x, y, 1, 1);
        return r;
    };
    const QRect red = bounds(img, kRed), blue = bounds(img, kBlue);
    ASSERT_FALSE(red.isEmpty());
    ASSERT_FALSE(blue.isEmpty());
    // "MMMM" written horizontally is wider than it is tall.
    EXPECT_GT(red.width(), red.height());
    // The blue outline is painted around the glyphs, so its box encloses the red one.
    EXPECT_TRUE(blue.contains(red)); // the outline surrounds the letters
    EXPECT_LE(red.bottom(), 205);    // the position is the baseline
    EXPECT_GE(red.left(), 98);

    label->setRotationx(90.0);
    img = renderMap(*data, plainState());
    const QRect turned = bounds(img, kRed);
    EXPECT_GT(turned.height(), turned.width());
    // After turning 90 degrees, the text runs down from the anchor at (100, 200), so its top stays
    // near y = 200.
    EXPECT_GE(turned.top(), 195); // turned clockwise about the position: runs downward

    label->setTagsx("gm_only");
    // gm_only hides the label while the state's gmOnly is left at its default.
    EXPECT_TRUE(bounds(renderMap(*data, plainState()), kRed).isEmpty());
    label->setTagsx("political");
    RenderState state = plainState();
    state.showPolitical = false;
    // The political switch hides a label tagged political, in the same way as lines.
    EXPECT_TRUE(bounds(renderMap(*data, state), kRed).isEmpty());
}

TEST_F(RenderPixels, SymbolSquareFillsItsPixels)
{
    QImage img = canvas(100, 100);
    {
        QPainter g(&img);
        // The tolerance of 0 pins the edges exactly: pixels 26 through 32 on each axis are filled,
        // and 25 and 33 are not.
        DrawingPrimitives::drawSymbol("Square", QPoint(300, 300), kRed, g, 30, 30);
    }
    EXPECT_TRUE(pixelIs(img, 26, 26, kRed, 0));
    EXPECT_TRUE(pixelIs(img, 32, 32, kRed, 0));
    EXPECT_TRUE(pixelIs(img, 33, 33, kWhite, 0));
    EXPECT_TRUE(pixelIs(img, 25, 25, kWhite, 0));
}

TEST_F(RenderPixels, CentreDotOfACell)
{
    auto data = std::make_unique<MapData>(1, 1, QString());
    RenderState state;
    state.showCenterDot = true;
    QImage img = canvas(200, 200);
    {
        QPainter g(&img);
        // The lambda ignores the cell indices and places every cell at (100, 50), so the dot's
        // position depends only on W = 40 and H = 35.
        LayerPainters layers(g, *data, state, 40, 35, std::nullopt, [](int, int) { return QPoint(100, 50); });
        layers.paintCenterDots(QRect(0, 0, 40, 35));
    }
    // 5 x 5 from (117, 64).
    EXPECT_TRUE(pixelIs(img, 119, 66, LayerPainters::centerDotColor(), 0));
    // The probes just left of, right of and above the 5 x 5 square check its exact extent.
    EXPECT_TRUE(pixelIs(img, 116, 66, kWhite, 0));
    EXPECT_TRUE(pixelIs(img, 122, 66, kWhite, 0));
    EXPECT_TRUE(pixelIs(img, 119, 63, kWhite, 0));
}

TEST_F(RenderPixels, GridNotesAndTheTemplate)
{
    auto data = std::make_unique<MapData>(4, 4, QString());
    data->setBorderColor(kBlue);
    data->getNotesMap()[NoteKey(QPoint(1, 1))] =
        std::make_shared<model::Note>(1, 1, "A note", "", model::NoteDescription(QString("text")));
    RenderState state;
    state.showGrid = true;
    state.icosahedralTemplate = true; // far too small a map: no template, no failure
    const QImage img = renderMap(*data, state, QRect(0, 0, 200, 200), 40, 40);
    // True columns, W = 40: cell (0, 0) has its lower edge from x = 10 to 30 on y = 40; a one-pixel
    // antialiased line there tints the pixel rows on both sides.
    const QColor edge = img.pixelColor(20, 40);
    // Antialiasing blends the line with white, so the check is only that blue clearly dominates
    // red.
    EXPECT_GT(edge.blue() - edge.red(), 60) << edge.name().toStdString();
    EXPECT_TRUE(pixelIs(img, 20, 20, kWhite));
    // The note of cell (1, 1): box (30, 60); marker at (30 + 40/9, 60 + 15 + 1), 5 x 10.
    EXPECT_TRUE(pixelIs(img, 36, 80, HexMapPainter::noteFillColor()));
    state.showGrid = false;
    state.showNotes = false;
    const QImage bare = renderMap(*data, state, QRect(0, 0, 200, 200), 40, 40);
    // With grid and notes off, the same two pixels must stay white.
    EXPECT_TRUE(pixelIs(bare, 20, 40, kWhite));
    EXPECT_TRUE(pixelIs(bare, 36, 80, kWhite));
}

TEST_F(RenderPixels, ViewportRepaintMatchesTheFullPaint)
{
    // Objects that cross viewport edges with wide strokes, mitred corners and rotated labels: a
    // repaint of a part must leave no gap where the whole map has paint.
    auto data = std::make_unique<MapData>(12, 10, QString());
    const int W = 40, H = 40;
    // A 60-unit border and a sharp corner make the stroke reach well outside the polygon's points.
    data->getContoursx() << polygon(QColor(kGreen), QColor(kBlue), 60, Contour::ABOVE,
                                    {{200, 200}, {1500, 260}, {300, 400}});
    auto road = makeLine(Line::Style::TEXTURED_W_SIDEWALK, 120, {{0, 900}, {1300, 1100}, {2600, 900}});
    road->setTexturex("green");
    auto wall = makeLine(Line::Style::DASHED, 90, {{100, 1800}, {2500, 1700}}, kRed);
    auto hashed = makeLine(Line::Style::HASHED, 30, {{100, 2400}, {2500, 2300}}, kRed);
    data->getLinesx() << road << wall << hashed;
    data->getTextsx() << std::make_shared<Text>("", "Gatehouse Road", "", "DejaVu Sans", 0, 120.0f, kRed, 3.0f, kBlue,
                                                900, 1500, 35.0);
    RenderState state;
    // mapSize gives the size of the whole map image, so one render of that area serves as the
    // reference.
    const QSize size = MapRenderer::mapSize(*data, state, W, H);
    const QImage full = renderMap(*data, state, QRect(QPoint(0, 0), size), W, H);
    // 37 does not divide the cell size, so viewport edges fall at varying places within cells and
    // objects.
    const int step = 37; // viewports that cut through everything at odd places
    for (int y = 0; y < size.height(); y += step) {
        for (int x = 0; x < size.width(); x += step) {
            const QRect area(x, y, step, step);
            const QImage part = renderMap(*data, state, area, W, H);
            // The last row and column of viewports stick out past the map, so only pixels inside
            // the reference image are compared.
            for (int py = 0; py < part.height() && y + py < size.height(); ++py)
                for (int px = 0; px < part.width() && x + px < size.width(); ++px)
                    if (!near(part.pixelColor(px, py), full.pixelColor(x + px, y + py), 8)) {
                        ADD_FAILURE() << "viewport " << x << "," << y << " differs at " << x + px << "," << y + py;
                        // Stops at the first difference so a broken repaint reports one pixel
                        // instead of thousands.
                        return;
                    }
        }
    }
}

TEST_F(RenderPixels, UnderlayOffsetFollowsTheLayout)
{
    auto data = std::make_unique<MapData>(4, 4, QString());
    RenderState state = plainState();
    state.showUnderlay = true;
    // A 10 x 10 red square whose left edge shows where the offset put it.
    state.underlay = solidTile(kRed).scaled(10, 10);
    state.underlayXPercent = 50;
    state.trueColumns = false; // true rows: 50 % of W = 40 is 20 pixels
    QImage img = renderMap(*data, state, QRect(0, 0, 100, 100), 40, 40);
    // The exact tolerance pins the offset to 20 pixels: pixel 20 is red and pixel 19 is white.
    EXPECT_TRUE(pixelIs(img, 20, 5, kRed, 0));
    EXPECT_TRUE(pixelIs(img, 19, 5, kWhite, 0));
    state.trueColumns = true; // true columns: three quarters of that
    img = renderMap(*data, state, QRect(0, 0, 100, 100), 40, 40);
    EXPECT_TRUE(pixelIs(img, 15, 5, kRed, 0));
    EXPECT_TRUE(pixelIs(img, 14, 5, kWhite, 0));
    state.showUnderlay = false;
    img = renderMap(*data, state, QRect(0, 0, 100, 100), 40, 40);
    // With the underlay off, the pixel that was red before is white again.
    EXPECT_TRUE(pixelIs(img, 15, 5, kWhite, 0));
}

TEST_F(RenderPixels, SquareGridLinesUseTheCellHeight)
{
    auto data = std::make_unique<MapData>(10, 10, QString());
    data->setIsSquareGrid(true);
    data->setBorderColor(kBlue);
    RenderState state;
    state.showGrid = true;
    state.showNotes = false;
    state.panelSize = QSize(500, 500);
    // Cells are 50 wide and 40 high, with the render area covering a 500 x 500 panel.
    const QImage img = renderMap(*data, state, QRect(0, 0, 500, 500), 50, 40);
    // Horizontal lines every 40 pixels (the margin fill later covers those below the map), vertical
    // ones every 40 pixels too.
    for (int y : {40, 80, 400}) {
        const QColor c = img.pixelColor(20, y);
        EXPECT_GT(c.blue() - c.red(), 60) << y;
    }
    // y = 60 falls between the lines at 40 and 80.
    EXPECT_TRUE(pixelIs(img, 20, 60, kWhite));
    const QColor v = img.pixelColor(120, 20);
    EXPECT_GT(v.blue() - v.red(), 60);
    // Right of and below the map's extent the margin is filled with the canvas background.
    const QSize extent = MapRenderer::mapSize(*data, state, 50, 40);
    // The map must end before x = 495, so that this probe lands in the margin.
    ASSERT_LT(extent.width(), 495);
    EXPECT_TRUE(pixelIs(img, 495, 10, state.canvasBackground, 0));
}

TEST_F(RenderPixels, MapKeyHookDrawsBelowTheMap)
{
    auto data = std::make_unique<MapData>(4, 4, QString());
    RenderState state = plainState();
    int calls = 0;
    // The hook counts its calls and returns a 30 x 20 green image.
    state.mapKey = [&](MapData&, int, int) {
        ++calls;
        return MapKeyImage{solidTile(kGreen).scaled(30, 20), true};
    };
    const QSize extent = MapRenderer::mapSize(*data, state, 40, 40);
    // The area is 20 pixels taller than the map, which leaves room below it for the key image.
    const QImage img = renderMap(*data, state, QRect(0, 0, extent.width(), extent.height() + 20), 40, 40);
    // The hook runs exactly once for one render.
    EXPECT_EQ(calls, 1);
    // Green just below the map's extent and white just inside it show that the key is drawn under
    // the map and not over it.
    EXPECT_TRUE(pixelIs(img, 5, extent.height() + 5, kGreen, 0));
    EXPECT_TRUE(pixelIs(img, 5, extent.height() - 5, kWhite, 0));
}
