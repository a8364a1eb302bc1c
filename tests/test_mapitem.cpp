// Placed map items: ids, sizes and footprints, drawing, labels, handles and generated notes.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QTemporaryDir>
#include <climits>
#include <cmath>

#include "TestSupport.h"
#include "compat/Properties.h"
#include "compat/Random.h"
#include "model/GeneratorData.h"
#include "model/MapData.h"
#include "model/MapItem.h"
#include "model/MapItemSetting.h"
#include "model/Note.h"
#include "model/CellSize.h"

// Readable failure messages for Qt strings.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

using namespace mapgen;
using model::GeneratorData;
using model::MapItemSetting;
using model::Note;
using model::NoteTabs;
using testsupport::RandomGuard;

namespace {

// qRgb sets full alpha, so these compare exactly against QImage::pixel on the opaque ARGB32
// canvases used here; pixels on anti-aliased edges may match neither.
const QRgb kRed = qRgb(255, 0, 0);
const QRgb kWhite = qRgb(255, 255, 255);

// The image's pixel size is what drives an item's size: at cell width 60, a 300 x 150 image at 100
// % becomes 60 x 30 pixels.
QImage solid(int w, int h, QRgb colour = kRed)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// A few chosen draws first, then an ordinary seeded sequence (for the many draws of the
// person generator that a test does not care about).
class PrefixedRandom : public compat::RandomSource {
public:
    // The listed values are handed out first, in order, one per draw; only when they run out does
    // the seeded sequence begin.
    PrefixedRandom(QList<double> first, uint64_t seed) : first_(std::move(first)), rest_(seed) {}
    // takeFirst removes the value it returns, so each scripted draw is used once.
    double nextDouble() override { return first_.isEmpty() ? rest_.nextDouble() : first_.takeFirst(); }

private:
    QList<double> first_;
    compat::SeededRandom rest_;
};

// The catalogue, the generator data, the cell size and MapItem's statics are all process-wide, so
// they are reset both before and after each test to keep tests independent of their order.
class MapItemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MapItem::resetStatics();
        MapItemSetting::resetForTests();
        GeneratorData::reset();
        CellSize::reset();
        // Cell side 60 is the basis of every worked size below: at 100 % a 300-pixel-wide image is
        // 300 * 60 / 300 = 60 pixels wide.
        CellSize::setHexSize(60, 60);
    }
    void TearDown() override
    {
        MapItem::resetStatics();
        MapItemSetting::resetForTests();
        GeneratorData::reset();
        CellSize::reset();
    }

    // Registers an entry under key in the shared catalogue; image is the detailed picture and
    // simple the icon, and either may be a null QImage.
    static void putEntry(const QString& key, const QString& name, const QString& tags, const QImage& image,
                         const QImage& simple = QImage())
    {
        auto entry = std::make_shared<MapItemSetting>(key, name, tags, QString(), QString(), QString(), QString(),
                                                      image, simple, QImage());
        MapItemSetting::mapItems().put(key, entry);
    }

    // Each item gets blue label text on a yellow label box; the label tests find the box and the
    // letters by exactly these colours.
    static MapItemPtr makeItem(const QString& key, QPoint at, int widthPercent = 100, int heightPercent = 100,
                               int rotation = 0, const QString& id = QStringLiteral("AA1"),
                               const QString& label = QString())
    {
        return std::make_shared<MapItem>(key, label, at, QColor(Qt::black), QColor(Qt::green), widthPercent,
                                         heightPercent, rotation, QColor(Qt::blue), QColor(Qt::yellow), id);
    }

    // The item painted on a white 300 x 240 canvas at 0.2 pixels per model unit (cell side 60).
    static QImage painted(const MapItem& item, bool showLabel = false)
    {
        // At 0.2 pixels per unit the usual location (750, 600) falls on pixel (150, 120), so an
        // item drawn around it stays well inside the 300 x 240 canvas.
        QImage canvas(300, 240, QImage::Format_ARGB32);
        canvas.fill(kWhite);
        // The painter is ended before the image is returned, so all drawing is finished when the
        // caller reads pixels.
        QPainter g(&canvas);
        item.paintMapItem(g, false, 0.2, 0.2, showLabel);
        g.end();
        return canvas;
    }
};

// Flooring maps a fractional pixel position to the pixel that contains it.
bool isRed(const QImage& image, QPointF at)
{
    return image.pixel(int(std::floor(at.x())), int(std::floor(at.y()))) == kRed;
}

bool isWhite(const QImage& image, QPointF at)
{
    return image.pixel(int(std::floor(at.x())), int(std::floor(at.y()))) == kWhite;
}

} // namespace

// ---------------------------------------------------------------- ids and catalogue

TEST_F(MapItemTest, IdsCountUpWithinTheirBand)
{
    // With no item placed yet, the count within the band starts at 1.
    EXPECT_EQ(MapItem::generateId(150.0, 20.0, 2325, 2550), QStringLiteral("BA1"));
    // Constructing an item with id BA1 is enough to make the next call return BA2, so ids in use
    // are tracked in MapItem's static state, which the fixture resets.
    auto first = makeItem(QStringLiteral("House"), QPoint(150, 20), 100, 100, 0, QStringLiteral("BA1"));
    EXPECT_EQ(MapItem::generateId(150.0, 20.0, 2325, 2550), QStringLiteral("BA2"));
}

TEST_F(MapItemTest, CatalogueIsTheOneOfTheSettingRecords)
{
    // Comparing addresses shows both accessors give the same shared map, so entries added through
    // the setting class are the ones items look up.
    EXPECT_EQ(&MapItem::mapItems(), &MapItemSetting::mapItems());
}

TEST_F(MapItemTest, ReadingTheCatalogueLetsGeneratedNamesUseDisplayNames)
{
    // Before any catalogue is read, a key with no display name comes back unchanged.
    EXPECT_EQ(GeneratorData::getName(QStringLiteral("Tree-Cluster")), QStringLiteral("Tree-Cluster"));
    const auto props = compat::Properties::fromText(
        QStringLiteral("mapitems=Tree-Cluster\nTree-Cluster.name=Tree Cluster\nTree-Cluster.tags=natural\n"
                       "Tree-Cluster.file=resources/trees.png\n"));
    // Parsing the property text fills the catalogue, and GeneratorData then answers with the
    // entry's name value instead of the key.
    MapItemSetting::parseSettings(props, QString(), false);
    EXPECT_EQ(GeneratorData::getName(QStringLiteral("Tree-Cluster")), QStringLiteral("Tree Cluster"));
    // Keys the catalogue does not list still fall back to themselves.
    EXPECT_EQ(GeneratorData::getName(QStringLiteral("Unknown-Key")), QStringLiteral("Unknown-Key"));
}

// ---------------------------------------------------------------- size and footprint

TEST_F(MapItemTest, SizeFollowsTheImageAndTheCellWidth)
{
    putEntry(QStringLiteral("Hall"), QStringLiteral("Hall"), QStringLiteral("building"), solid(300, 150));
    auto hall = makeItem(QStringLiteral("Hall"), QPoint(750, 600));
    // Detailed images scale at 300 image pixels per cell width: 300 * 60 / 300 = 60 and 150 * 60 /
    // 300 = 30.
    EXPECT_EQ(hall->calculateSize(false), QSize(60, 30));
    // No simple icon: the detailed image at 75 pixels per cell.
    EXPECT_EQ(hall->calculateSize(true), QSize(240, 120));

    putEntry(QStringLiteral("Icon"), QStringLiteral("Icon"), QString(), QImage(), solid(75, 75));
    auto icon = makeItem(QStringLiteral("Icon"), QPoint(0, 0));
    // The simple icon scales at 75 pixels per cell width: 75 * 60 / 75 = 60.
    EXPECT_EQ(icon->calculateSize(true), QSize(60, 60));
    EXPECT_EQ(icon->calculateSize(false), QSize(15, 15)) << "no detailed image: the icon at 300 per cell";

    // Without any image, or without an entry, the percentages of the cell width.
    putEntry(QStringLiteral("Blank"), QStringLiteral("Blank"), QString(), QImage());
    // Without images, 150 % and 50 % of cell width 60 give 90 and 30.
    EXPECT_EQ(makeItem(QStringLiteral("Blank"), QPoint(0, 0), 150, 50)->calculateSize(false), QSize(90, 30));
    // A key with no catalogue entry at all is sized the same way as an entry without images.
    EXPECT_EQ(makeItem(QStringLiteral("Nowhere"), QPoint(0, 0), 150, 50)->calculateSize(false), QSize(90, 30));
}

TEST_F(MapItemTest, SizeTruncatesLikeIntegerArithmeticAndDoesNotOverflow)
{
    // One row per check: width and height percentages, cell width, and the image's pixel size,
    // with the size expected back.
    struct Case {
        int w, h, cell, imgW, imgH;
        QSize expected;
    };
    const Case cases[] = {
        // (37 * 301 * 47 / 300) / 100 = 1744 / 100 = 17; (149 * 47 * 121 / 300) / 100 = 2824 / 100 = 28.
        {37, 121, 47, 301, 149, QSize(17, 28)},
        // Negative percentages truncate toward zero.
        {-50, -50, 60, 300, 150, QSize(-30, -15)},
        // 10 million percent: 10^7 * 300 * 60 needs more than 32 bits.
        {10000000, 10000000, 60, 300, 150, QSize(6000000, 3000000)},
        // Beyond the 32-bit range the result stays at the limit.
        {INT_MAX, INT_MIN, 600, 3000, 3000, QSize(INT_MAX, INT_MIN)},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty catalogue so the Hall entry carries that case's image
        // size.
        MapItemSetting::resetForTests();
        putEntry(QStringLiteral("Hall"), QStringLiteral("Hall"), QString(), solid(c.imgW, c.imgH));
        CellSize::setHexSize(c.cell, c.cell);
        // Width follows percent * imagePixels * cellWidth / 300, then / 100, truncating at each
        // division; the third case gives 10^7 * 300 * 60 / 300 / 100 = 6,000,000, which comes out
        // right only if the intermediate product does not wrap at 32 bits.
        EXPECT_EQ(makeItem(QStringLiteral("Hall"), QPoint(0, 0), c.w, c.h)->calculateSize(false), c.expected)
            << c.w << "% x " << c.h << "% at cell width " << c.cell;
    }

    // Without an image: 10^7 * 60 / 100.0.
    CellSize::setHexSize(60, 60);
    EXPECT_EQ(makeItem(QStringLiteral("Nowhere"), QPoint(0, 0), 10000000, 10000000)->calculateSize(false),
              QSize(6000000, 6000000));

    // The footprint of the huge item is 300 times its size per cell width, in model units.
    MapItemSetting::resetForTests();
    putEntry(QStringLiteral("Hall"), QStringLiteral("Hall"), QString(), solid(300, 150));
    // The footprint converts pixels back to model units at 300 units per cell width: 6,000,000 *
    // 300 / 60 = 30,000,000 and 3,000,000 * 300 / 60 = 15,000,000.
    const QRectF huge = makeItem(QStringLiteral("Hall"), QPoint(0, 0), 10000000, 10000000)->getFootprint(false)
                            .boundingRect();
    EXPECT_EQ(huge.size(), QSizeF(30000000, 15000000));
}

TEST_F(MapItemTest, FootprintIsTheImageInModelUnitsTurnedWithTheItem)
{
    putEntry(QStringLiteral("Hall"), QStringLiteral("Hall"), QString(), solid(300, 150));
    // 60 x 30 pixels are 300 x 150 units; centred on (750, 600) the box starts at 750 - 150 = 600
    // and 600 - 75 = 525.
    EXPECT_EQ(makeItem(QStringLiteral("Hall"), QPoint(750, 600))->getFootprint(false).boundingRect(),
              QRectF(600, 525, 300, 150));
    // A quarter turn swaps the sides around the same centre: 150 wide from 675, 300 high from 450.
    EXPECT_EQ(makeItem(QStringLiteral("Hall"), QPoint(750, 600), 100, 100, 90)->getFootprint(false).boundingRect(),
              QRectF(675, 450, 150, 300));
    // The simple icon at 75 per cell: 240 x 120 pixels are 300 x 150 units again.
    EXPECT_EQ(makeItem(QStringLiteral("Hall"), QPoint(750, 600))->getFootprint(true).boundingRect(),
              QRectF(600, 525, 300, 150));
    // Odd sizes: the halves are whole units. 51 % of 300 at cell width 60 is 30 pixels = 150 units.
    EXPECT_EQ(makeItem(QStringLiteral("Hall"), QPoint(10, 10), 51, 49)->getFootprint(false).boundingRect(),
              QRectF(-65, -25, 150, 70));
}

TEST_F(MapItemTest, FootprintWithoutACellWidthIsAnError)
{
    putEntry(QStringLiteral("Hall"), QStringLiteral("Hall"), QString(), solid(300, 150));
    // With the cell size reset there is no cell width to convert pixels into units, and
    // getFootprint throws std::logic_error instead of returning a box.
    CellSize::reset();
    EXPECT_THROW(makeItem(QStringLiteral("Hall"), QPoint(750, 600))->getFootprint(false), std::logic_error);
}

TEST_F(MapItemTest, FootprintCornersLieOnThePaintedImage)
{
    putEntry(QStringLiteral("Hall"), QStringLiteral("Hall"), QString(), solid(300, 150));
    const auto turned = makeItem(QStringLiteral("Hall"), QPoint(750, 600), 100, 100, 30);
    const QImage canvas = painted(*turned);
    // Pixel (150, 120) is the item's location (750, 600) at scale 0.2.
    const QPointF centre(150, 120);

    // Each corner of the footprint, in pixels, pulled a little towards the centre: painted.
    const QPolygonF corners = turned->getFootprint(false).toFillPolygon();
    ASSERT_GE(corners.size(), 4);
    for (int i = 0; i < 4; ++i) {
        const QPointF pixel = corners[i] * 0.2;
        EXPECT_TRUE(isRed(canvas, pixel + (centre - pixel) * 0.1)) << "corner " << i;
    }
    // The corners of the mirror image (turned the other way) are not painted.
    const auto mirrored = makeItem(QStringLiteral("Hall"), QPoint(750, 600), 100, 100, -30, QStringLiteral("AA2"));
    const QPolygonF wrong = mirrored->getFootprint(false).toFillPolygon();
    for (int i = 0; i < 4; ++i) {
        const QPointF pixel = wrong[i] * 0.2;
        EXPECT_TRUE(isWhite(canvas, pixel + (centre - pixel) * 0.1)) << "mirrored corner " << i;
    }
}

// ---------------------------------------------------------------- drawing

TEST_F(MapItemTest, ImageIsDrawnCentredOnTheLocation)
{
    putEntry(QStringLiteral("Hall"), QStringLiteral("Hall"), QString(), solid(300, 150));
    const QImage flat = painted(*makeItem(QStringLiteral("Hall"), QPoint(750, 600)));
    // 60 x 30 pixels from (120, 105) to (179, 134).
    EXPECT_EQ(flat.pixel(120, 105), kRed);
    EXPECT_EQ(flat.pixel(179, 134), kRed);
    EXPECT_EQ(flat.pixel(150, 120), kRed);
    // Each white check is one pixel beyond an edge, so centring that is off by one pixel fails
    // here.
    EXPECT_EQ(flat.pixel(119, 120), kWhite);
    EXPECT_EQ(flat.pixel(180, 120), kWhite);
    EXPECT_EQ(flat.pixel(150, 104), kWhite);
    EXPECT_EQ(flat.pixel(150, 135), kWhite);

    // A quarter turn stands the image upright: 30 x 60 from (135, 90) to (164, 149).
    const QImage upright = painted(*makeItem(QStringLiteral("Hall"), QPoint(750, 600), 100, 100, 90));
    EXPECT_EQ(upright.pixel(135, 90), kRed);
    EXPECT_EQ(upright.pixel(164, 149), kRed);
    // Columns 125 and 174 lie inside the unturned image's width but outside the upright one, so a
    // rotation that is ignored fails them.
    EXPECT_EQ(upright.pixel(125, 120), kWhite);
    EXPECT_EQ(upright.pixel(174, 120), kWhite);
    EXPECT_EQ(upright.pixel(150, 88), kWhite);
}

TEST_F(MapItemTest, TheTurnIsUndoneForLaterDrawing)
{
    putEntry(QStringLiteral("Hall"), QStringLiteral("Hall"), QString(), solid(300, 150));
    QImage canvas(300, 240, QImage::Format_ARGB32);
    canvas.fill(kWhite);
    QPainter g(&canvas);
    // Translating first gives the painter a transform that is not the identity, so the check shows
    // the item restores the caller's transform instead of merely resetting it.
    g.translate(3, 4);
    const QTransform before = g.worldTransform();
    makeItem(QStringLiteral("Hall"), QPoint(750, 600), 100, 100, 33)->paintMapItem(g, false, 0.2, 0.2, false);
    // A leftover rotation would turn every later item by this item's 33 degrees as well.
    EXPECT_EQ(g.worldTransform(), before);
}

TEST_F(MapItemTest, NothingIsDrawnWithoutEntryOrImage)
{
    putEntry(QStringLiteral("Blank"), QStringLiteral("Blank"), QString(), QImage());
    // An entry whose image was found nowhere, the user asked and cancelling: no square stands in.
    MapItemSetting::ImageSearch search;
    // The folder prompt is replaced by one that gives back no folder, so parsing ends without a
    // dialog and the Lost entry keeps no image.
    search.askForFolder = [](const QString&) { return QString(); };
    MapItemSetting::setImageSearch(search);
    MapItemSetting::parseSettings(
        compat::Properties::fromText(QStringLiteral("mapitems=Lost\nLost.name=Lost\nLost.file=no/such/lost.png\n")),
        QString(), false);
    // Each item has a label and the label is asked for, yet the canvas must stay white: without an
    // image neither item nor label is drawn.
    for (const QString& key : {QStringLiteral("Blank"), QStringLiteral("Nowhere"), QStringLiteral("Lost")}) {
        const QImage canvas = painted(*makeItem(key, QPoint(750, 600), 100, 100, 0, QStringLiteral("AA1"),
                                                QStringLiteral("Label")),
                                      true);
        // A white image of the same size and format lets QImage equality compare every pixel at
        // once.
        QImage white(canvas.size(), canvas.format());
        white.fill(kWhite);
        EXPECT_EQ(canvas, white) << key.toStdString();
    }
}

TEST_F(MapItemTest, ItemsOutsideTheClipAreSkipped)
{
    putEntry(QStringLiteral("Hall"), QStringLiteral("Hall"), QString(), solid(300, 150));
    const auto hall = makeItem(QStringLiteral("Hall"), QPoint(750, 600));
    // Recorded drawing commands show whether the item was drawn at all.
    const auto recorded = [&](const QRect& clip, bool drawItem) {
        // A QPicture records the painter's commands; its byte size grows only when something is
        // drawn, so comparing with an empty recording shows whether paintMapItem drew.
        QPicture picture;
        QPainter g(&picture);
        g.setClipRect(clip);
        if (drawItem)
            hall->paintMapItem(g, false, 0.2, 0.2, false);
        g.end();
        return picture.size();
    };
    // The cull square has side 90 around (150, 120): from (105, 75) to (195, 165).
    const QRect far(0, 0, 50, 50);
    const QRect nearCorner(190, 160, 20, 20); // inside the square, outside the image
    // A clip wholly outside the cull square: nothing is recorded.
    EXPECT_EQ(recorded(far, true), recorded(far, false));
    // The clip misses the image itself but overlaps the cull square, so drawing still happens;
    // culling tests the square, not the image bounds.
    EXPECT_GT(recorded(nearCorner, true), recorded(nearCorner, false));
}

// ---------------------------------------------------------------- labels

namespace {

QRect boundsOf(const QImage& image, const std::function<bool(QRgb)>& test)
{
    // A default QRect is empty and uniting it with a rect yields that rect, so the result stays
    // empty only when no pixel passes.
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (test(image.pixel(x, y)))
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

bool isYellow(QRgb c)
{
    // The label box is filled flat, so its inner pixels are exactly yellow and blended edge pixels
    // are not counted.
    return c == qRgb(255, 255, 0);
}

bool isBlueInk(QRgb c)
{
    // The thresholds accept strong blue while rejecting the yellow box and edge pixels blended
    // towards it.
    return qBlue(c) > 150 && qRed(c) < 100 && qGreen(c) < 100;
}

} // namespace

TEST_F(MapItemTest, LabelSitsUnderTheItemOnItsBox)
{
    // A green image keeps the item's own pixels out of both the yellow and the blue test.
    putEntry(QStringLiteral("Hall"), QStringLiteral("Hall"), QString(), solid(300, 150, qRgb(0, 200, 0)));
    const auto hall = makeItem(QStringLiteral("Hall"), QPoint(750, 600), 100, 100, 0, QStringLiteral("AA1"),
                               QStringLiteral("Inn"));
    const QImage canvas = painted(*hall, true);
    const QRect box = boundsOf(canvas, isYellow);
    const QRect ink = boundsOf(canvas, isBlueInk);
    ASSERT_FALSE(box.isEmpty());
    ASSERT_FALSE(ink.isEmpty());
    // Centred on (150, 135), the middle of the image's lower edge.
    EXPECT_NEAR(box.center().x(), 150, 2);
    EXPECT_NEAR(box.center().y(), 135, 2);
    // One pixel of slack allows for letters anti-aliased onto the box edge.
    EXPECT_TRUE(box.adjusted(-1, -1, 1, 1).contains(ink)) << "the letters lie on their box";
    // The letters are 15 pixels high at cell height 60, capitals and lower case: about 11.
    EXPECT_GE(ink.height(), 8);
    EXPECT_LE(ink.height(), 15);

    // Not asked for, or empty: no label.
    EXPECT_TRUE(boundsOf(painted(*hall, false), isYellow).isEmpty());
    // Clearing the text removes the label even when it is asked for.
    hall->setLabelx(QStringLiteral(""));
    EXPECT_TRUE(boundsOf(painted(*hall, true), isYellow).isEmpty());
}

TEST_F(MapItemTest, PaintLabelKeepsTheFont)
{
    QImage canvas(200, 100, QImage::Format_ARGB32);
    canvas.fill(kWhite);
    QPainter g(&canvas);
    // A font unlike anything the label would choose shows whether paintLabel restores the caller's
    // font afterwards.
    QFont font(QStringLiteral("Courier"));
    font.setPixelSize(7);
    g.setFont(font);
    // No catalogue entry exists for Hall here; the label is still drawn, centred on the given
    // point.
    makeItem(QStringLiteral("Hall"), QPoint(0, 0), 100, 100, 0, QStringLiteral("AA1"), QStringLiteral("Smithy"))
        ->paintLabel(g, 100, 50);
    // Checked before g.end(), while the painter is still active.
    EXPECT_EQ(g.font(), font);
    g.end();
    const QRect box = boundsOf(canvas, isYellow);
    EXPECT_NEAR(box.center().x(), 100, 2);
    EXPECT_NEAR(box.center().y(), 50, 2);
}

TEST_F(MapItemTest, LabelBoxFollowsItsTextAndTheCellSizeOnRepaints)
{
    // Each label's size is measured once and kept: a repaint at another zoom or of another text
    // must get a box of its own.
    auto box = [](const QString& text, int cell) {
        // The cell size is set on each call because the label's size follows it.
        CellSize::setHexSize(cell, cell);
        QImage canvas(400, 200, QImage::Format_ARGB32);
        canvas.fill(kWhite);
        QPainter g(&canvas);
        makeItem(QStringLiteral("Hall"), QPoint(0, 0), 100, 100, 0, QStringLiteral("AA1"), text)
            ->paintLabel(g, 200, 100);
        g.end();
        return boundsOf(canvas, isYellow);
    };
    const QRect small = box(QStringLiteral("Inn"), 60);
    const QRect large = box(QStringLiteral("Inn"), 120);
    const QRect longer = box(QStringLiteral("Innkeeper"), 60);
    ASSERT_FALSE(small.isEmpty());
    // Doubling the cell size must grow both sides of the box by more than half.
    EXPECT_GT(large.width(), small.width() * 3 / 2);
    EXPECT_GT(large.height(), small.height() * 3 / 2);
    // Nine letters against three: the longer text needs more than twice the width.
    EXPECT_GT(longer.width(), small.width() * 2);
    // Repeating the first two calls after other sizes and texts must give the same boxes; a
    // measurement kept from the wrong call would break this.
    EXPECT_EQ(box(QStringLiteral("Inn"), 60), small);
    EXPECT_EQ(box(QStringLiteral("Inn"), 120), large);
}

// ---------------------------------------------------------------- handles

namespace {

// What handleAt reports: no handle, or the outline colour of the one drawn.
enum class Handle { None, Yellow, Blue };

// What is painted at the handle of an item at pixel (150, 120): the outline colour of the
// 5-pixel square (148, 118)-(153, 123), or none.
Handle handleAt(const QImage& canvas, int side = 5)
{
    // side / 2 truncates: for side 5 the square runs from (148, 118) to (153, 123), for side 3
    // from (149, 119) to (152, 122).
    const int corner = 150 - side / 2;
    const QRgb outline = canvas.pixel(corner, 120 - side / 2);
    const QRgb inside = canvas.pixel(150, 120);
    // A handle has a black inside; any other centre pixel means none was drawn, and the outline is
    // not checked.
    if (inside != qRgb(0, 0, 0))
        return Handle::None;
    // The opposite corner must carry the same colour, so a square of the wrong size fails here.
    EXPECT_EQ(canvas.pixel(corner + side, 120 - side / 2 + side), outline) << "square of side " << side;
    if (outline == qRgb(255, 255, 0))
        return Handle::Yellow;
    if (outline == qRgb(0, 0, 255))
        return Handle::Blue;
    // Any other outline colour counts as a failure and is printed in hex.
    ADD_FAILURE() << "outline colour " << std::hex << outline;
    return Handle::None;
}

} // namespace

TEST_F(MapItemTest, HandleShowsForNotedSelectedOrCurrentItems)
{
    putEntry(QStringLiteral("Inn"), QStringLiteral("Inn"), QStringLiteral("building"), solid(300, 150));
    MapData data(10, 10, QString());
    // Only where the note is filed in the notes map matters here, not what it says.
    const auto note = std::make_shared<Note>(-1, -1, QStringLiteral("Inn"), QStringLiteral("Inn"),
                                             model::NoteDescription{});

    struct Case {
        const char* name;
        const char* id;
        bool noteById;
        bool noteByCell; // under the cell that the id names
        const char* selectType;
        bool selecting;
        bool current;
        Handle expected;
    };
    // A note filed under the id, or under the cell the id names, shows yellow when selectType is
    // All or the item's key; selecting shows yellow with no note; the current item shows blue; an
    // id holding x that names no cell still finds a note filed under the id.
    const Case cases[] = {
        {"no note", "AA1", false, false, "All", false, false, Handle::None},
        {"note, all", "AA1", true, false, "All", false, false, Handle::Yellow},
        {"note, own key", "AA1", true, false, "Inn", false, false, Handle::Yellow},
        {"note, other key", "AA1", true, false, "Tavern", false, false, Handle::None},
        {"note, none selected", "AA1", true, false, "", false, false, Handle::None},
        {"selecting items", "AA1", false, false, "", true, false, Handle::Yellow},
        {"current item", "AA1", false, false, "", false, true, Handle::Blue},
        {"note under the cell of the id", "3x4", false, true, "All", false, false, Handle::Yellow},
        {"id with x but no cell", "axb", true, false, "All", false, false, Handle::Yellow},
        {"cell id, note under the id", "-5x-6", true, false, "All", false, false, Handle::Yellow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same MapData serves every case, so each one clears the notes map first.
        data.getNotesMap().clear();
        const QString id = QString::fromLatin1(c.id);
        if (c.noteById)
            data.getNotesMap()[NoteKey(id)] = note;
        if (c.noteByCell)
            data.getNotesMap()[NoteKey(QPoint(3, 4))] = note;
        // selectType and currentMapItem are statics, so each case sets both before painting.
        MapItem::selectType = QString::fromLatin1(c.selectType);
        const auto item = makeItem(QStringLiteral("Inn"), QPoint(750, 600), 100, 100, 0, id);
        // The current item must be this very object; a null pointer leaves no current item.
        MapItem::currentMapItem = c.current ? item : nullptr;

        QImage canvas(300, 240, QImage::Format_ARGB32);
        canvas.fill(kWhite);
        QPainter g(&canvas);
        item->paintMapItemHandle(g, data, c.selecting);
        g.end();
        EXPECT_EQ(handleAt(canvas), c.expected);
    }
}

TEST_F(MapItemTest, TokensHaveSmallerHandlesAndUnknownKeysNone)
{
    MapData data(10, 10, QString());
    struct Case {
        const char* name;
        int side;
    };
    // Names starting with token: in any letter case, with or without a following space, get the
    // 3-pixel handle; the prefix later in the name, or an empty name, keeps side 5.
    for (const Case c : {Case{"Token: Hero", 3}, Case{"TOKEN: Guard", 3}, Case{"token:x", 3},
                         Case{"Big token: Dragon", 5}, Case{"", 5}}) {
        SCOPED_TRACE(c.name);
        // Each case rebuilds the catalogue so the T entry carries that case's name.
        MapItemSetting::resetForTests();
        putEntry(QStringLiteral("T"), QString::fromLatin1(c.name), QString(), solid(10, 10));
        QImage canvas(300, 240, QImage::Format_ARGB32);
        canvas.fill(kWhite);
        QPainter g(&canvas);
        makeItem(QStringLiteral("T"), QPoint(750, 600))->paintMapItemHandle(g, data, true);
        g.end();
        EXPECT_EQ(handleAt(canvas, c.side), Handle::Yellow);
        // The 5-pixel square's corner is left alone by a 3-pixel handle.
        EXPECT_EQ(canvas.pixel(148, 118) == kWhite, c.side == 3);
    }

    QImage canvas(300, 240, QImage::Format_ARGB32);
    canvas.fill(kWhite);
    QPainter g(&canvas);
    // Gone has no catalogue entry, so even while selecting no handle is drawn.
    makeItem(QStringLiteral("Gone"), QPoint(750, 600))->paintMapItemHandle(g, data, true);
    g.end();
    EXPECT_EQ(handleAt(canvas), Handle::None);
}

// ---------------------------------------------------------------- generated notes

namespace {

// Adds the generator fixture data on top of the base reset, so every generated note draws on the
// same tables.
class GeneratedNotesTest : public MapItemTest {
protected:
    void SetUp() override
    {
        MapItemTest::SetUp();
        GeneratorData::parseFile(testsupport::fixturePath(QStringLiteral("gendata/small.xml")));
        MapItem::useCatalogueNames();
    }
};

} // namespace

TEST_F(GeneratedNotesTest, SpecialBuildingGetsItsTablesUnderTheItemId)
{
    // A fixed seed makes every draw, and so the note's contents, repeatable.
    RandomGuard guard(std::make_shared<compat::SeededRandom>(11));
    MapData data(10, 10, QString());
    const auto inn = makeItem(QStringLiteral("Inn"), QPoint(750, 600), 100, 100, 0, QStringLiteral("CD1"));
    // generateData files the note in the map's notes under the item's id and returns it.
    const auto note = inn->generateData(data);
    ASSERT_TRUE(note);
    // Exactly one note: generating files nothing else.
    ASSERT_EQ(data.getNotesMap().size(), 1u);
    EXPECT_EQ(data.getNotesMap().at(NoteKey(QStringLiteral("CD1"))), note);
    // Hex -1, -1: the note is filed by the item's id, not tied to a cell.
    EXPECT_EQ(note->getHexX(), -1);
    EXPECT_EQ(note->getHexY(), -1);
    EXPECT_EQ(note->getBuildingType(), QStringLiteral("Inn"));
    EXPECT_EQ(note->getType(), Note::Note_Type::LOCATION_BASED);
    EXPECT_TRUE(note->getTitle().startsWith(QStringLiteral("The "))) << note->getTitle().toStdString();
    EXPECT_TRUE(note->getGraphicLink().isNull());

    // A building's description is a set of ordered tabs; Description starts as an empty string and
    // Staff is a list of rows.
    const auto* tabs = std::get_if<NoteTabs>(&note->getDescription());
    ASSERT_TRUE(tabs);
    // The tabs keep the order Description, Staff, Rooms.
    EXPECT_EQ(tabs->keys(), (QStringList{"Description", "Staff", "Rooms"}));
    EXPECT_EQ(std::get<QString>(*tabs->find(QStringLiteral("Description"))), QStringLiteral(""));
    const QStringList staff = std::get<QStringList>(*tabs->find(QStringLiteral("Staff")));
    ASSERT_GE(staff.size(), 3);
    // The first row of the staff table is the generator's person header.
    EXPECT_EQ(staff.first(), GeneratorData::PERSON_HEADER);
}

TEST_F(GeneratedNotesTest, OtherBuildingsGetPeople)
{
    // The note's title comes from this entry's display name, Stone Cottage, while its building
    // type stays the key.
    putEntry(QStringLiteral("Cottage"), QStringLiteral("Stone Cottage"), QStringLiteral("house outbuildings"),
             solid(300, 300));
    MapData data(10, 10, QString());
    // 0.5 * 6 + 1 = 4 people, 0.2 < 0.9 ordinary; the rest seeded.
    RandomGuard guard(std::make_shared<PrefixedRandom>(QList<double>{0.5, 0.2}, 3));
    const auto note = makeItem(QStringLiteral("Cottage"), QPoint(10, 10), 100, 100, 0, QStringLiteral("AA7"))
                          ->generateData(data);
    ASSERT_TRUE(note);
    EXPECT_EQ(data.getNotesMap().at(NoteKey(QStringLiteral("AA7"))), note);
    EXPECT_EQ(note->getTitle(), QStringLiteral("Stone Cottage"));
    EXPECT_EQ(note->getBuildingType(), QStringLiteral("Cottage"));
    const auto& tabs = std::get<NoteTabs>(note->getDescription());
    EXPECT_EQ(tabs.keys(), (QStringList{"Description", "People"}));
    const QStringList people = std::get<QStringList>(*tabs.find(QStringLiteral("People")));
    // The header plus the four people from the first draw.
    ASSERT_EQ(people.size(), 5);
    EXPECT_EQ(people.first(), QStringLiteral("Name\tRace\tCulture\tSex/Age\tBackground\tPersonality\tOther"));
    for (const QString& row : people.mid(1)) {
        const QStringList cells = row.split(QLatin1Char('\t'));
        // Seven cells, one per header column.
        ASSERT_EQ(cells.size(), 7) << row.toStdString();
        // Ordinary people without a person type have an occupation.
        EXPECT_TRUE(cells[4] == QStringLiteral("Farmer") || cells[4] == QStringLiteral("Miller"))
            << row.toStdString();
    }
}

TEST_F(GeneratedNotesTest, NonBuildingsGetNoNote)
{
    putEntry(QStringLiteral("Shop-Front"), QStringLiteral("Shop"), QStringLiteral("house shop"), solid(10, 10));
    putEntry(QStringLiteral("Tree"), QStringLiteral("Tree"), QString(), solid(10, 10));
    MapData data(10, 10, QString());
    // No draw may happen: the scripted source has none to give.
    RandomGuard guard(std::make_shared<compat::ScriptedRandom>(QList<double>{}));
    // A shop front, an untagged tree and a key with no catalogue entry each give back no note.
    for (const QString& key : {QStringLiteral("Shop-Front"), QStringLiteral("Tree"), QStringLiteral("Nowhere")}) {
        EXPECT_FALSE(makeItem(key, QPoint(10, 10))->generateData(data)) << key.toStdString();
    }
    // Nothing was filed in the notes map either.
    EXPECT_TRUE(data.getNotesMap().empty());
}

TEST_F(GeneratedNotesTest, ConstructingOrAddingAnItemMakesNoNote)
{
    // A hover preview builds an item and may show it; only placing it generates a note.
    MapData data(10, 10, QString());
    RandomGuard guard(std::make_shared<compat::ScriptedRandom>(QList<double>{}));
    const auto inn = makeItem(QStringLiteral("Inn"), QPoint(10, 10));
    // Adding the item to the map does not generate its note; the scripted source would fail on any
    // draw.
    data.addMapItem(inn);
    EXPECT_TRUE(data.getNotesMap().empty());
}

TEST_F(GeneratedNotesTest, InteriorPictureIsChosenFromMatchingFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The files are created empty; only their names and extensions vary.
    for (const char* name : {"tavern1.png", "Tavern2.png", "tavern3.txt", "tavern4.PNG", "inn-cellar.gif"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    putEntry(QStringLiteral("Tavern"), QStringLiteral("Tavern"), QStringLiteral("building"), solid(10, 10));
    // Over five seeds the pick never changes, so only tavern1.png is a candidate for Tavern: the
    // capitalised name, the .txt file and the upper-case extension are left out.
    for (uint64_t seed : {1u, 2u, 3u, 4u, 5u}) {
        RandomGuard guard(std::make_shared<compat::SeededRandom>(seed));
        // MapData's third argument is the folder searched for interior pictures.
        MapData data(10, 10, dir.path());
        const auto note = makeItem(QStringLiteral("Tavern"), QPoint(10, 10))->generateData(data);
        ASSERT_TRUE(note);
        EXPECT_EQ(note->getGraphicLink(), QDir(dir.path()).filePath(QStringLiteral("tavern1.png")));
    }

    // Special buildings too: "Inn" matches inn-cellar.gif.
    RandomGuard guard(std::make_shared<compat::SeededRandom>(9));
    MapData data(10, 10, dir.path());
    EXPECT_EQ(makeItem(QStringLiteral("Inn"), QPoint(10, 10))->generateData(data)->getGraphicLink(),
              QDir(dir.path()).filePath(QStringLiteral("inn-cellar.gif")));

    // A folder that is gone leaves the note without a picture.
    MapData gone(10, 10, dir.filePath(QStringLiteral("missing")));
    const auto note = makeItem(QStringLiteral("Tavern"), QPoint(10, 10))->generateData(gone);
    ASSERT_TRUE(note);
    EXPECT_TRUE(note->getGraphicLink().isNull());
}
