// Copy, cut and paste through the marking polygon, and the drawing-order moves.
#include <gtest/gtest.h>

#include <QSet>
#include <algorithm>

#include "TestSupport.h"
#include "compat/Random.h"
#include "model/GeneratorData.h"
#include "model/MapData.h"

// Readable failure messages for Qt strings.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

using namespace mapgen;

namespace {

// A four-corner polygon shape; tests use it both as the marking polygon that selects and as an
// ordinary shape to be selected.
ContourPtr rectangle(int x0, int y0, int x1, int y1)
{
    auto c = std::make_shared<Contour>(Contour::POLYGON, Contour::ABOVE, false, true, Fill(QColor(Qt::yellow)),
                                       Fill(QColor(Qt::red)), 0.3, 4.0, false, Line::Creation_Style::BASIC);
    for (auto p : {QPoint(x0, y0), QPoint(x1, y0), QPoint(x1, y1), QPoint(x0, y1)})
        c->addPtx(makePoint(p));
    return c;
}

// A line with non-default creation style, hatching, texture and dashes, so the paste test can
// check that each is carried to the copy.
LinePtr lineThrough(std::initializer_list<QPoint> pts, Line::Creation_Style cs = Line::Creation_Style::BASIC)
{
    auto l = std::make_shared<Line>(QStringLiteral("street"), QStringLiteral("street"), QColor(Qt::gray), 3.0,
                                    Line::Style::DASHED, true, Line::Creation_Style::BASIC);
    for (const QPoint& p : pts)
        l->addPtx(makePoint(p));
    // The creation style is set after the points are added; the paste test shows a FRACTAL line's
    // copy keeps exactly these points.
    l->setCreationStylex(cs);
    l->setHashInvertedx(true);
    l->setTexturex(QStringLiteral("cobbles"));
    return l;
}

// An item with 80 % width, 90 % height, a 30-degree turn and the GM-only flag, all values the
// paste test expects on the copy.
MapItemPtr item(const QString& id, QPoint at, const QString& key = QStringLiteral("House"))
{
    auto m = std::make_shared<MapItem>(key, QStringLiteral("lbl"), at, QColor(Qt::black), QColor(Qt::white), 80, 90,
                                       30, QColor(Qt::blue), QColor(Qt::yellow), id);
    m->setGmOnlyx(true);
    return m;
}

TextPtr label(QPoint at)
{
    // A label turned by 15 degrees with font size 60, both checked on its copy.
    return std::make_shared<Text>(QStringLiteral("town"), QStringLiteral("Oakford"), QStringLiteral("political"),
                                  QStringLiteral("Serif"), 1, 60.0f, QColor(Qt::black), 2.0f, QColor(Qt::white), at.x(),
                                  at.y(), 15.0);
}

// MapItem statics and generator data are process-wide, and pasted items take new ids, so both are
// reset around each test.
class ClipboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MapItem::resetStatics();
        model::GeneratorData::reset();
    }
    void TearDown() override
    {
        MapItem::resetStatics();
        model::GeneratorData::reset();
    }
    // Copy and cut take only objects lying wholly inside this rectangle.
    void select(int x0, int y0, int x1, int y1) { d.setMarkingPolygon(rectangle(x0, y0, x1, y1)); }
    std::string copyQuietly()
    {
        // copy, cut and paste print a trace line to stdout; capturing it keeps the run quiet and
        // lets tests check the text.
        testing::internal::CaptureStdout();
        d.copy();
        return testing::internal::GetCapturedStdout();
    }
    std::string cutQuietly()
    {
        testing::internal::CaptureStdout();
        d.cut();
        return testing::internal::GetCapturedStdout();
    }
    std::string pasteQuietly(double x, double y)
    {
        testing::internal::CaptureStdout();
        d.paste(x, y);
        return testing::internal::GetCapturedStdout();
    }
    // A 10 x 8 map with no picture folder.
    MapData d{10, 8, QString()};
};

} // namespace

TEST_F(ClipboardTest, CopyCollectsWhatLiesWhollyInside)
{
    auto in = item(QStringLiteral("AA1"), QPoint(100, 100));
    auto out = item(QStringLiteral("AA2"), QPoint(1500, 100));
    auto inLabel = label(QPoint(200, 150));
    auto inside = lineThrough({{100, 100}, {300, 200}});
    // Its last point at x 1500 lies outside the selection, so the whole line is left out.
    auto straddling = lineThrough({{100, 100}, {300, 200}, {1500, 200}});
    auto shape = rectangle(150, 150, 250, 250);
    // With no points, nothing of this line lies outside the selection.
    auto empty = lineThrough({});
    // out comes first in the list but lies outside, so in becomes clip[0].
    d.setMapItems({out, in});
    d.setTexts({inLabel});
    d.setLines({straddling, inside, empty});
    d.setContours({shape});
    select(0, 0, 1000, 1000);
    // The trace reports how many objects were collected.
    EXPECT_EQ(copyQuietly(), "clipboard size:5\n");
    const auto& clip = *d.getClipboard();
    ASSERT_EQ(clip.size(), 5);
    // Map items, labels, lines, shapes; each kind in list order.
    EXPECT_EQ(std::get<MapItemPtr>(clip[0]), in);
    EXPECT_EQ(std::get<TextPtr>(clip[1]), inLabel);
    EXPECT_EQ(std::get<LinePtr>(clip[2]), inside);
    EXPECT_EQ(std::get<LinePtr>(clip[3]), empty) << "a line without points is collected";
    EXPECT_EQ(std::get<ContourPtr>(clip[4]), shape);
    // A copy sets no cut flag and records no undo step.
    EXPECT_FALSE(d.isClipboardWasCut());
    EXPECT_TRUE(d.getUndoStack().getActions().isEmpty());
}

TEST_F(ClipboardTest, MarkingPolygonShownAmongTheShapesIsNotCollected)
{
    auto marking = rectangle(0, 0, 1000, 1000);
    d.setMarkingPolygon(marking);
    // The marking polygon, also shown among the shapes, lies inside itself, so copy must skip it
    // by identity.
    d.getContoursx().append(marking);
    d.getContoursx().append(rectangle(10, 10, 20, 20));
    copyQuietly();
    ASSERT_EQ(d.getClipboard()->size(), 1);
    EXPECT_NE(std::get<ContourPtr>(d.getClipboard()->first()), marking);
}

TEST_F(ClipboardTest, WithoutMarkingPolygonNothingHappens)
{
    d.setMapItems({item(QStringLiteral("AA1"), QPoint(1, 1))});
    EXPECT_EQ(copyQuietly(), "");
    EXPECT_EQ(cutQuietly(), "");
    // Without a marking polygon the clipboard stays unset rather than empty, and cut removes
    // nothing.
    EXPECT_FALSE(d.getClipboard().has_value());
    EXPECT_EQ(d.getMapItemsx().size(), 1);
    EXPECT_EQ(pasteQuietly(5, 5), "") << "no clipboard yet: paste does nothing";
}

TEST_F(ClipboardTest, EmptyClipboardPasteOnlyTraces)
{
    // A selection holding nothing gives a clipboard that exists but is empty.
    select(0, 0, 10, 10);
    copyQuietly();
    // Pasting an empty clipboard prints the count 0 and adds nothing, so no undo step is recorded.
    EXPECT_EQ(pasteQuietly(5, 5), "clipboard:0\n");
    EXPECT_TRUE(d.getUndoStack().getActions().isEmpty());
}

TEST_F(ClipboardTest, PasteOfACopyAtTheCentreLandsOnTheOriginals)
{
    auto house = item(QStringLiteral("AA1"), QPoint(100, 100));
    auto town = label(QPoint(200, 150));
    auto road = lineThrough({{100, 100}, {300, 200}}, Line::Creation_Style::FRACTAL);
    // An oval with angles, closure, a texture fill and snapping, each checked on its copy.
    auto arc = std::make_shared<Contour>(Contour::OVAL, Contour::BELOW, false, false, Fill(QStringLiteral("water")),
                                         Fill{}, 0.5, 1.0, true, Line::Creation_Style::BASIC);
    arc->addPtx(makePoint(150, 120));
    arc->addPtx(makePoint(250, 180));
    arc->setStartanglex(45);
    arc->setEndanglex(270);
    arc->setClosurex(2);
    d.setMapItems({house});
    d.setTexts({town});
    d.setLines({road});
    d.setContours({arc});
    select(0, 0, 1000, 1000);
    copyQuietly();

    // Box (100, 100) to (300, 200): centre (200, 150).
    EXPECT_EQ(pasteQuietly(200, 150), "clipboard:4\n");
    ASSERT_EQ(d.getMapItemsx().size(), 2);
    const auto copyItem = d.getMapItemsx()[1];
    // A copy is a new object, not the original added again.
    EXPECT_NE(copyItem, house);
    EXPECT_EQ(copyItem->getLocation(), QPoint(100, 100));
    EXPECT_EQ(copyItem->getId(), QStringLiteral("BB1")) << "a new id from the copy's own place";
    // The copy has the same catalogue key as the original, so it is the same kind of item.
    EXPECT_EQ(copyItem->getShape(), house->getShape());
    EXPECT_EQ(copyItem->getLabel(), house->getLabel());
    EXPECT_EQ(copyItem->getWidth(), 80);
    EXPECT_EQ(copyItem->getHeight(), 90);
    EXPECT_EQ(copyItem->getRotation(), 30);
    EXPECT_EQ(copyItem->getLabelTextColor(), QColor(Qt::blue));
    EXPECT_EQ(copyItem->getLabelBGColor(), QColor(Qt::yellow));
    EXPECT_TRUE(copyItem->isGmOnly());

    ASSERT_EQ(d.getTextsx().size(), 2);
    const auto copyText = d.getTextsx()[1];
    EXPECT_NE(copyText, town);
    EXPECT_EQ(copyText->getLocation(), QPoint(200, 150));
    EXPECT_EQ(copyText->getRotation(), 15.0);
    EXPECT_EQ(copyText->getFontSize(), 60.0f);

    ASSERT_EQ(d.getLinesx().size(), 2);
    const auto copyLine = d.getLinesx()[1];
    // The original is FRACTAL, yet the copy keeps its two stored points as they are.
    ASSERT_EQ(copyLine->getPoints().size(), 2) << "copied points are not fractalized";
    EXPECT_EQ(*copyLine->getPoints()[1], QPoint(300, 200));
    // The copy's points are separate objects, so moving one line leaves the other alone.
    EXPECT_NE(copyLine->getPoints()[0], road->getPoints()[0]) << "points are new objects";
    EXPECT_EQ(copyLine->getCreationStyle(), Line::Creation_Style::FRACTAL);
    EXPECT_EQ(copyLine->getStyle(), Line::Style::DASHED);
    EXPECT_TRUE(copyLine->isHashInverted());
    EXPECT_TRUE(copyLine->isSnapToVertex());
    EXPECT_EQ(copyLine->getTexture(), QStringLiteral("cobbles"));

    ASSERT_EQ(d.getContoursx().size(), 2);
    const auto copyArc = d.getContoursx()[1];
    EXPECT_EQ(copyArc->getType(), Contour::OVAL);
    EXPECT_EQ(copyArc->getLayer(), Contour::BELOW);
    EXPECT_EQ(copyArc->getStartangle(), 45);
    EXPECT_EQ(copyArc->getEndangle(), 270);
    EXPECT_EQ(copyArc->getClosure(), 2);
    EXPECT_EQ(std::get<QString>(copyArc->getFill()), QStringLiteral("water"));
    EXPECT_TRUE(copyArc->isSnap());
    EXPECT_EQ(*copyArc->getPoints()[0], QPoint(150, 120));

    // One step.
    ASSERT_EQ(d.getUndoStack().getActions().size(), 1);
    // One undo removes all four copies together.
    d.undo();
    EXPECT_EQ(d.getMapItemsx().size(), 1);
    EXPECT_EQ(d.getTextsx().size(), 1);
    EXPECT_EQ(d.getLinesx().size(), 1);
    EXPECT_EQ(d.getContoursx().size(), 1);
}

TEST_F(ClipboardTest, PasteMovesByTheOffsetTruncated)
{
    d.setMapItems({item(QStringLiteral("AA1"), QPoint(0, 0)), item(QStringLiteral("AA2"), QPoint(101, 51))});
    select(-10, -10, 200, 200);
    copyQuietly();
    // Box centre (50.5, 25.5), so the offset is (949.75, 475.25); new positions are truncated.
    pasteQuietly(1000.25, 500.75);
    ASSERT_EQ(d.getMapItemsx().size(), 4);
    EXPECT_EQ(d.getMapItemsx()[2]->getLocation(), QPoint(949, 475)); // 0 + 949.75, 0 + 475.25
    EXPECT_EQ(d.getMapItemsx()[3]->getLocation(), QPoint(1050, 526)); // 101 + 949.75, 51 + 475.25
}

TEST_F(ClipboardTest, PasteOfACopyOfFiveObjectsIsOneStepInOrder)
{
    QList<MapItemPtr> items{item(QStringLiteral("AA1"), QPoint(10, 10)), item(QStringLiteral("AA2"), QPoint(20, 10)),
                            item(QStringLiteral("AA3"), QPoint(30, 10))};
    d.setMapItems(items);
    d.setTexts({label(QPoint(10, 20)), label(QPoint(30, 20))});
    select(0, 0, 100, 100);
    copyQuietly();
    // The box spans (10, 10) to (30, 20) with centre (20, 15); pasting at (520, 515) offsets
    // everything by (500, 500).
    pasteQuietly(520, 515);
    ASSERT_EQ(d.getMapItemsx().size(), 6);
    ASSERT_EQ(d.getTextsx().size(), 4);
    const auto pastedItems = d.getMapItemsx().mid(3);
    const auto pastedTexts = d.getTextsx().mid(2);
    // Undo leaves the original three items as they were, in identity and in order.
    d.undo();
    EXPECT_EQ(d.getMapItemsx(), items);
    EXPECT_EQ(d.getTextsx().size(), 2);
    // Redo brings back the very same pasted objects, not fresh copies.
    d.redo();
    EXPECT_EQ(d.getMapItemsx().mid(3), pastedItems);
    EXPECT_EQ(d.getTextsx().mid(2), pastedTexts);
    // (10, 10) plus the (500, 500) offset.
    EXPECT_EQ(pastedItems[0]->getLocation(), QPoint(510, 510));
}

TEST_F(ClipboardTest, CutThenPasteMovesTheSameItemsAndCopiesLabels)
{
    auto a = item(QStringLiteral("CA1"), QPoint(100, 100));
    auto b = item(QStringLiteral("CA2"), QPoint(200, 100));
    auto town = label(QPoint(150, 200));
    auto outside = item(QStringLiteral("CA3"), QPoint(900, 900));
    d.setMapItems({a, outside, b});
    d.setTexts({town});
    select(0, 0, 500, 500);
    // Both items and the label lie inside; outside stays.
    EXPECT_EQ(cutQuietly(), "clipboard size:3\n");
    EXPECT_TRUE(d.isClipboardWasCut());
    EXPECT_EQ(d.getMapItemsx(), QList<MapItemPtr>{outside});
    // The cut removes labels as well as items.
    EXPECT_TRUE(d.getTextsx().isEmpty());
    EXPECT_EQ(d.getUndoStack().getActions().size(), 1) << "the cut is one undo step";

    // Box (100,100)-(200,200), centre (150,150); paste at (1150, 1150) moves everything by 1000.
    pasteQuietly(1150, 1150);
    // The cut items come back at the end of the list, after outside.
    ASSERT_EQ(d.getMapItemsx().size(), 3);
    EXPECT_EQ(d.getMapItemsx()[1], a);
    EXPECT_EQ(d.getMapItemsx()[2], b);
    // Moving the cut objects keeps their ids, unlike the copies a paste of a copy makes.
    EXPECT_EQ(a->getId(), QStringLiteral("CA1"));
    EXPECT_EQ(a->getLocation(), QPoint(1100, 1100));
    EXPECT_EQ(b->getLocation(), QPoint(1200, 1100));
    ASSERT_EQ(d.getTextsx().size(), 1);
    EXPECT_NE(d.getTextsx()[0], town) << "labels are copied also after a cut";
    // The label's (150, 200) plus the 1000 offset.
    EXPECT_EQ(d.getTextsx()[0]->getLocation(), QPoint(1150, 1200));

    ASSERT_EQ(d.getUndoStack().getActions().size(), 2);
    // Undoing the paste removes the label copy and moves the items back out of the map, to where
    // the cut left them.
    d.undo();
    EXPECT_EQ(d.getMapItemsx(), QList<MapItemPtr>{outside});
    EXPECT_TRUE(d.getTextsx().isEmpty());
    EXPECT_EQ(a->getLocation(), QPoint(100, 100));
    // Undoing the cut puts a and b back between their old neighbours.
    d.undo();
    EXPECT_EQ(d.getMapItemsx(), (QList<MapItemPtr>{a, outside, b}));
    EXPECT_EQ(d.getTextsx(), QList<TextPtr>{town});
}

// A cut is one undo step: undo puts every object back at its old place in its list (so the
// drawing order is as before), not the step before the cut; redo cuts again; the clipboard keeps
// the cut objects throughout, and a paste while they are back in the map copies them.
TEST_F(ClipboardTest, CutUndoesInPlaceAndRedoesAsOneStep)
{
    auto a = item(QStringLiteral("CC1"), QPoint(100, 100));
    auto b = item(QStringLiteral("CC2"), QPoint(300, 300));
    auto farItem = item(QStringLiteral("CC3"), QPoint(900, 900));
    // Selected by the cut: a, b, near, street, lane and square, six in all; road and the far
    // objects reach past 500.
    auto near = label(QPoint(200, 200));
    auto farLabel = label(QPoint(800, 800));
    auto street = lineThrough({{50, 50}, {450, 50}});
    auto road = lineThrough({{50, 50}, {900, 900}});
    auto lane = lineThrough({{60, 60}, {70, 400}});
    auto square = rectangle(100, 100, 200, 200);
    auto field = rectangle(600, 600, 990, 990);
    const QList<MapItemPtr> items{a, farItem, b};
    const QList<TextPtr> texts{farLabel, near};
    const QList<LinePtr> lineList{street, road, lane};
    const QList<ContourPtr> shapes{field, square};
    d.setMapItems(items);
    d.setTexts(texts);
    d.setLines(lineList);
    d.setContours(shapes);
    // An edit before the cut: undo right after the cut must not take it.
    auto earlier = lineThrough({{700, 100}, {800, 100}});
    // addLine records its own undo step, so with the cut the stack holds two entries.
    d.addLine(earlier);
    const QList<LinePtr> linesBefore{street, road, lane, earlier};

    select(0, 0, 500, 500);
    EXPECT_EQ(cutQuietly(), "clipboard size:6\n");
    EXPECT_EQ(d.getMapItemsx(), QList<MapItemPtr>{farItem});
    EXPECT_EQ(d.getTextsx(), QList<TextPtr>{farLabel});
    EXPECT_EQ(d.getLinesx(), (QList<LinePtr>{road, earlier}));
    EXPECT_EQ(d.getContoursx(), QList<ContourPtr>{field});
    // Mark 2: the earlier addLine and the cut.
    ASSERT_EQ(d.getUndoStack().getCurrentMark(), 2);
    const QList<ClipboardObject> clip = *d.getClipboard();
    ASSERT_EQ(clip.size(), 6);

    // Two rounds show undo and redo can alternate without the lists drifting.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        d.undo();
        EXPECT_EQ(d.getMapItemsx(), items);
        EXPECT_EQ(d.getTextsx(), texts);
        EXPECT_EQ(d.getLinesx(), linesBefore);
        EXPECT_EQ(d.getContoursx(), shapes);
        EXPECT_EQ(*d.getClipboard(), clip) << "undo leaves the clipboard as the cut filled it";
        EXPECT_TRUE(d.isClipboardWasCut());
        d.redo();
        EXPECT_EQ(d.getMapItemsx(), QList<MapItemPtr>{farItem});
        EXPECT_EQ(d.getTextsx(), QList<TextPtr>{farLabel});
        EXPECT_EQ(d.getLinesx(), (QList<LinePtr>{road, earlier}));
        EXPECT_EQ(d.getContoursx(), QList<ContourPtr>{field});
    }

    // Undone, the cut items are in the map again: a paste copies them instead of adding the same
    // objects a second time.
    d.undo();
    // Three originals plus copies of a and b give five items.
    pasteQuietly(2000, 2000);
    ASSERT_EQ(d.getMapItemsx().size(), 5);
    EXPECT_EQ(d.getMapItemsx().mid(0, 3), items);
    // A set of pointers counts distinct objects, so five means no object is listed twice.
    EXPECT_EQ(QSet<MapItemPtr>(d.getMapItemsx().begin(), d.getMapItemsx().end()).size(), 5);
    EXPECT_EQ(a->getLocation(), QPoint(100, 100));
}

// A cut that finds nothing leaves no step.
TEST_F(ClipboardTest, CutOfNothingRecordsNothing)
{
    d.setMapItems({item(QStringLiteral("CD1"), QPoint(900, 900))});
    select(0, 0, 100, 100);
    // The trace still prints size 0, but with nothing removed no undo step is recorded.
    EXPECT_EQ(cutQuietly(), "clipboard size:0\n");
    EXPECT_TRUE(d.getUndoStack().getActions().isEmpty());
}

TEST_F(ClipboardTest, SecondPasteOfACutCopiesInsteadOfDuplicating)
{
    auto a = item(QStringLiteral("CB1"), QPoint(100, 100));
    d.setMapItems({a});
    select(0, 0, 500, 500);
    cutQuietly();
    // The box of a single item is its own location, so this paste moves a to exactly (1000, 1000)
    // and clears the cut flag.
    pasteQuietly(1000, 1000);
    EXPECT_FALSE(d.isClipboardWasCut());
    EXPECT_EQ(a->getLocation(), QPoint(1000, 1000));
    // With the cut flag cleared, the second paste makes a copy with a new id.
    pasteQuietly(1500, 1500);
    ASSERT_EQ(d.getMapItemsx().size(), 2);
    EXPECT_EQ(d.getMapItemsx()[0], a);
    const auto second = d.getMapItemsx()[1];
    EXPECT_NE(second, a) << "the same object is never in the list twice";
    EXPECT_NE(second->getId(), a->getId());
    EXPECT_EQ(second->getLocation(), QPoint(1500, 1500));
    EXPECT_EQ(a->getLocation(), QPoint(1000, 1000)) << "the first paste stays where it was put";
    // Each paste undoes on its own.
    d.undo();
    EXPECT_EQ(d.getMapItemsx(), QList<MapItemPtr>{a});
    // The second undo reverses the first paste, which leaves the state right after the cut: no
    // items.
    d.undo();
    EXPECT_TRUE(d.getMapItemsx().isEmpty());
}

TEST_F(ClipboardTest, ClipboardOfPointlessShapesPastesInPlace)
{
    // A line and a shape without points have no position to add to the box.
    auto bare = lineThrough({});
    auto bareShape = std::make_shared<Contour>(Contour::POLYGON, Contour::ABOVE, false, true, Fill{}, Fill{}, 1.0, 1.0,
                                               false, Line::Creation_Style::BASIC);
    d.setLines({bare});
    d.setContours({bareShape});
    select(0, 0, 100, 100);
    copyQuietly();
    ASSERT_EQ(d.getClipboard()->size(), 2);
    // With no point in any object there is no box centre; paste neither throws nor moves anything,
    // and the copies keep no points.
    EXPECT_NO_THROW(pasteQuietly(5000, 5000));
    ASSERT_EQ(d.getLinesx().size(), 2);
    EXPECT_TRUE(d.getLinesx()[1]->getPoints().isEmpty());
    ASSERT_EQ(d.getContoursx().size(), 2);

    // Beside an object with a position the empty ones do not shift the box.
    auto house = item(QStringLiteral("CC1"), QPoint(50, 50));
    // The earlier marking polygon is still set, so the next copy selects house and bare.
    d.setMapItems({house});
    d.setLines({bare});
    d.setContours({});
    copyQuietly();
    pasteQuietly(700, 800);
    ASSERT_EQ(d.getMapItemsx().size(), 2);
    // The house alone fixes the box, so its copy lands exactly on the paste point.
    EXPECT_EQ(d.getMapItemsx()[1]->getLocation(), QPoint(700, 800));
}

TEST_F(ClipboardTest, PastedBuildingGetsANewIdAndNote)
{
    // The inn has staff and goods tables in the generator data, so its copy gets a note.
    model::GeneratorData::parseFile(testsupport::fixturePath(QStringLiteral("gendata/small.xml")));
    // A fixed seed makes the pasted inn's generated note repeatable.
    testsupport::RandomGuard guard(std::make_shared<compat::SeededRandom>(7));
    auto house = item(QStringLiteral("AA1"), QPoint(10, 10), QStringLiteral("Inn"));
    d.setMapItems({house});
    select(0, 0, 100, 100);
    copyQuietly();
    pasteQuietly(2000, 2000);
    ASSERT_EQ(d.getMapItemsx().size(), 2);
    const auto copy = d.getMapItemsx()[1];
    // (2000 / 2326 * 26, 2000 / 2551 * 26) = (22.3, 20.4): "WU".
    EXPECT_EQ(copy->getId(), QStringLiteral("WU1"));
    // The original inn was placed by setMapItems and has no note; only the pasted copy gets one.
    EXPECT_EQ(d.getNotesMap().size(), 1u);
    // The notes map finds the note by the id text alone.
    ASSERT_EQ(d.getNotesMap().count(QStringLiteral("WU1")), 1u);
    EXPECT_EQ(d.getNotesMap().at(QStringLiteral("WU1"))->getBuildingType(), QStringLiteral("Inn"));
}

// ---------------------------------------------------------------- drawing order

TEST_F(ClipboardTest, MovesToFrontAndBackRecordTheirIndexes)
{
    QList<ContourPtr> shapes{rectangle(0, 0, 1, 1), rectangle(0, 0, 2, 2), rectangle(0, 0, 3, 3),
                             rectangle(0, 0, 4, 4)};
    d.setContours(shapes);

    // The last one to the front: old index = new index; undo and redo change nothing.
    d.moveContourToFront(shapes[3]);
    // Each move records one REORDER entry whose two modifiers are the old and the new index.
    auto entry = d.getUndoStack().getActions().last();
    EXPECT_EQ(entry->getAction(), model::UndoAction::Action::REORDER);
    EXPECT_EQ(std::get<int>(entry->getModifier1()), 3);
    EXPECT_EQ(std::get<int>(entry->getModifier2()), 3);
    d.undo();
    EXPECT_EQ(d.getContoursx(), shapes);
    d.redo();
    EXPECT_EQ(d.getContoursx(), shapes);

    // To the back and undone: back between the same neighbours.
    d.moveContourToBack(shapes[2]);
    // Index 2 moved to 0; the two before it shift up by one.
    EXPECT_EQ(d.getContoursx(), (QList<ContourPtr>{shapes[2], shapes[0], shapes[1], shapes[3]}));
    // Undo reinserts at the recorded old index 2, between shapes[1] and shapes[3].
    d.undo();
    EXPECT_EQ(d.getContoursx(), shapes);
    d.redo();
    EXPECT_EQ(d.getContoursx().first(), shapes[2]);

    // To the front from the middle.
    d.setContours(shapes);
    // shapes[1] moves from index 1 to index 3, the end of the list.
    d.moveContourToFront(shapes[1]);
    EXPECT_EQ(d.getContoursx(), (QList<ContourPtr>{shapes[0], shapes[2], shapes[3], shapes[1]}));
    d.undo();
    EXPECT_EQ(d.getContoursx(), shapes);
}

TEST_F(ClipboardTest, EveryKindMovesWithinItsOwnList)
{
    auto l0 = lineThrough({{0, 0}}), l1 = lineThrough({{1, 1}});
    auto t0 = label(QPoint(0, 0)), t1 = label(QPoint(1, 1));
    auto m0 = item(QStringLiteral("ZA1"), QPoint(0, 0)), m1 = item(QStringLiteral("ZA2"), QPoint(1, 1));
    d.setLines({l0, l1});
    d.setTexts({t0, t1});
    d.setMapItems({m0, m1});
    // Each kind's move touches only its own list; with two elements every move is a swap.
    d.moveLineToFront(l0);
    d.moveTextToFront(t0);
    d.moveMapItemToBack(m1);
    EXPECT_EQ(d.getLinesx(), (QList<LinePtr>{l1, l0}));
    EXPECT_EQ(d.getTextsx(), (QList<TextPtr>{t1, t0}));
    EXPECT_EQ(d.getMapItemsx(), (QList<MapItemPtr>{m1, m0}));
    d.moveLineToBack(t0);
    d.moveLineToBack(l0);
    d.moveMapItemToFront(m1);
    EXPECT_EQ(d.getLinesx(), (QList<LinePtr>{l0, l1}));
    EXPECT_EQ(d.getTextsx(), (QList<TextPtr>{t0, t1}));
    EXPECT_EQ(d.getMapItemsx(), (QList<MapItemPtr>{m0, m1}));
    for (int i = 0; i < 6; ++i)
        d.undo();
    EXPECT_EQ(d.getLinesx(), (QList<LinePtr>{l0, l1}));
    EXPECT_EQ(d.getTextsx(), (QList<TextPtr>{t0, t1}));
    EXPECT_EQ(d.getMapItemsx(), (QList<MapItemPtr>{m0, m1}));

    // An object the document does not hold is left alone.
    const qsizetype before = d.getUndoStack().getActions().size();
    // A line the document does not hold leaves both the list and the undo stack unchanged.
    d.moveLineToFront(lineThrough({}));
    EXPECT_EQ(d.getLinesx().size(), 2);
    EXPECT_EQ(d.getUndoStack().getActions().size(), before);
}
