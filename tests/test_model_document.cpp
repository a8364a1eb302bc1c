// The map document: construction, size, recording of property changes, map-item move merging,
// the marking polygon.
#include <gtest/gtest.h>

#include <functional>

#include "TestSupport.h"
#include "compat/Random.h"
#include "model/MapData.h"

// Readable failure messages for Qt strings.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

using namespace mapgen;
using model::UndoAction;
using Action = UndoAction::Action;
using Thing = UndoAction::Thing;
using testsupport::RandomGuard;

namespace {

// Builds a line holding exactly one point at the origin and width 3.0; later tests count points
// relative to that single point and expect the width 3.0 in the recorded step.
LinePtr newLine()
{
    auto l = std::make_shared<Line>(QStringLiteral("street"), QStringLiteral("street"), QColor(Qt::gray), 3.0,
                                    Line::Style::SOLID, false, Line::Creation_Style::BASIC);
    l->addPtx(makePoint(0, 0));
    return l;
}

// Each test passes its own id, so items that are otherwise built the same stay distinct objects;
// the location defaults to (10, 10) when a test does not care where the item sits.
MapItemPtr newItem(const QString& id, QPoint at = QPoint(10, 10))
{
    return std::make_shared<MapItem>(QStringLiteral("House"), QString(), at, QColor(Qt::black), QColor(Qt::white), 100,
                                     100, 0, QColor(Qt::black), QColor(Qt::white), id);
}

TextPtr newText()
{
    return std::make_shared<Text>(QString(), QStringLiteral("Label"), QString(), QStringLiteral("Serif"), 0, 40.0f,
                                  QColor(Qt::black), 1.0f, QColor(Qt::white), 0, 0, 0.0);
}

// Counts every recorded step, including ones already undone, so a test can see whether a call
// recorded a step, merged into the previous one or left the history alone.
qsizetype entries(MapData& d)
{
    return d.getUndoStack().getActions().size();
}

} // namespace

// The scripted source returns 0.9999999 for the one draw the constructor makes, which pins the
// upload id to the top of its range, 999999.
TEST(ModelDocument, NewMapHasDefaults)
{
    RandomGuard guard(std::make_shared<compat::ScriptedRandom>(QList<double>{0.9999999}));
    MapData d(10, 8, QStringLiteral("/interiors"));
    EXPECT_EQ(d.getTitle(), QStringLiteral("title"));
    EXPECT_EQ(d.getUploadId(), 999999);
    EXPECT_EQ(d.getMapSize(), QRect(0, 0, 2325, 2550));
    EXPECT_EQ(d.getBuildingInteriorDir(), QStringLiteral("/interiors"));
    // The terrain is indexed column first: the first argument, 10, gives the outer size and the
    // second, 8, the size of each column, 80 cells in all.
    ASSERT_EQ(d.getTerrain().size(), 10);
    int cells = 0;
    for (const auto& column : d.getTerrain()) {
        EXPECT_EQ(column.size(), 8);
        for (const auto& cell : column) {
            EXPECT_EQ(cell.getType(), QStringLiteral("Empty"));
            ++cells;
        }
    }
    EXPECT_EQ(cells, 80);
    EXPECT_TRUE(d.getLinesx().isEmpty());
    EXPECT_TRUE(d.getContoursx().isEmpty());
    EXPECT_TRUE(d.getTextsx().isEmpty());
    EXPECT_TRUE(d.getMapItemsx().isEmpty());
    EXPECT_TRUE(d.getNotesMap().empty());
    EXPECT_TRUE(d.getPreNotesMap().isEmpty());
    EXPECT_TRUE(d.getPostNotesMap().isEmpty());
    EXPECT_EQ(d.getUndoStack().getCurrentMark(), 0);
    EXPECT_FALSE(d.getClipboard().has_value());
    EXPECT_FALSE(d.getIntersectionPt().has_value());
    EXPECT_EQ(d.getMarkingPolygon(), nullptr);
    EXPECT_FALSE(d.isSquareGrid());
    EXPECT_EQ(d.getBorderColor(), terrain::Hex::defaultCellColor());
    EXPECT_EQ(d.getHexWidth(), 0);
    EXPECT_TRUE(d.getFilename().isNull());
    EXPECT_EQ(d.getSymbolMap(), nullptr);
}

// A scripted draw of 0.0 must give id 0; the unscripted maps below then check that real draws stay
// within 0 to 999999.
TEST(ModelDocument, UploadIdIsInRange)
{
    {
        // The braces end the scripted source before the loop, so the twenty maps below draw from
        // the normal source.
        RandomGuard guard(std::make_shared<compat::ScriptedRandom>(QList<double>{0.0}));
        EXPECT_EQ(MapData(1, 1, QString()).getUploadId(), 0);
    }
    for (int i = 0; i < 20; ++i) {
        MapData unseeded(1, 1, QString());
        EXPECT_GE(unseeded.getUploadId(), 0);
        EXPECT_LE(unseeded.getUploadId(), 999999);
    }
}

// The expected sizes fit width 75 + 225 per column and height 150 + 300 per row: 10 by 8 gives 75
// + 2250 = 2325 and 150 + 2400 = 2550, and an empty 0 by 0 map still measures 75 by 150.
TEST(ModelDocument, MapSizeInModelUnits)
{
    struct Case { int w, h, width, height; };
    for (const Case c : {Case{10, 8, 2325, 2550}, Case{1, 1, 300, 450}, Case{3, 2, 750, 750}, Case{0, 0, 75, 150},
                         Case{7, 5, 1650, 1650}}) {
        MapData d(c.w, c.h, QString());
        EXPECT_EQ(d.getMapSize(), QRect(0, 0, c.width, c.height)) << c.w << "x" << c.h;
    }
}

// The full constructor takes every piece of document state by position; the checks below cover one
// value from each stretch of the argument list, so a shifted argument shows up as a mismatch.
TEST(ModelDocument, FullConstructorStoresItsValues)
{
    auto marking = std::make_shared<Contour>(Contour::POLYGON, Contour::ABOVE, false, true, Fill{}, Fill{}, 0.3, 4.0,
                                             false, Line::Creation_Style::BASIC);
    auto line = newLine();
    auto item = newItem(QStringLiteral("AA1"));
    NotesMap notes;
    notes[QPoint(1, 2)] = std::make_shared<model::Note>(1, 2, QStringLiteral("n"), QString(), model::NoteDescription{});
    MapData d(true, true, marking, 77, 3, 2, QStringLiteral("Town"), {}, {}, notes, {}, {line}, {marking}, line,
              nullptr, nullptr, {newText()}, {item}, QPoint(1, 1), QPoint(2, 2), QPoint(60, 50), item, QPoint(3, 3),
              true, false, {}, QPoint(4, 4), QPoint(5, 5), QStringLiteral("mapitem"), true, QImage(), 1.5, 2.5, 3.5,
              4.5, QPoint(6, 6), true, false, true, QStringLiteral("/dir"));
    EXPECT_TRUE(d.isSelectingAreaForSave());
    EXPECT_TRUE(d.isMarkingPolygon());
    EXPECT_EQ(d.getMarkingPolygon(), marking);
    EXPECT_EQ(d.getUploadId(), 77);
    EXPECT_EQ(d.getTitle(), QStringLiteral("Town"));
    EXPECT_EQ(d.getNotesMap().size(), 1u);
    EXPECT_EQ(d.getLinesx(), QList<LinePtr>{line});
    EXPECT_EQ(d.getCurrentLine(), line);
    EXPECT_EQ(d.getDraggingMapItem(), item);
    EXPECT_EQ(d.getLastUploadSizes(), QPoint(60, 50));
    EXPECT_EQ(d.getPressPoint(), QPoint(3, 3));
    EXPECT_EQ(d.getFeatureMoving(), QStringLiteral("mapitem"));
    EXPECT_EQ(d.getTextorigy(), 4.5);
    EXPECT_EQ(d.getLastMousePt(), QPoint(6, 6));
    EXPECT_TRUE(d.isSpaceDown());
    EXPECT_FALSE(d.isErrorsizecond());
    // As with the short constructor, the first size is the number of columns and the second the
    // length of each.
    EXPECT_EQ(d.getTerrain().size(), 3);
    EXPECT_EQ(d.getTerrain()[2].size(), 2);
    // Building a document from existing content records no steps.
    EXPECT_EQ(entries(d), 0);
}

TEST(ModelDocument, ColourSettersSkipEqualColours)
{
    MapData d(4, 4, QString());
    auto line = newLine();
    auto item = newItem(QStringLiteral("AB1"));
    auto text = newText();
    struct Case {
        const char* name;
        std::function<void(const QColor&)> set;
        QColor current;
    };
    // Each current colour is read when the array is built; this holds up because every case sets a
    // different property, so no earlier case changes a later case's starting colour.
    const Case cases[] = {
        {"line", [&](const QColor& c) { d.setLineColor(line, c); }, line->getColor()},
        {"item fill", [&](const QColor& c) { d.setMapItemFillColor(item, c); }, item->getFillColor()},
        {"item outline", [&](const QColor& c) { d.setMapItemOutlineColor(item, c); }, item->getOutlineColor()},
        {"item label text", [&](const QColor& c) { d.setMapItemLabelTextColor(item, c); }, item->getLabelTextColor()},
        {"item label background", [&](const QColor& c) { d.setMapItemLabelBGColor(item, c); }, item->getLabelBGColor()},
        {"text", [&](const QColor& c) { d.setTextColor(text, c); }, text->getColor()},
        {"text outline", [&](const QColor& c) { d.setTextOutlineColor(text, c); }, text->getOutlineColor()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qsizetype before = entries(d);
        // Equal by value, also when built another way.
        c.set(QColor::fromRgba(c.current.rgba()));
        EXPECT_EQ(entries(d), before);
        c.set(QColor(1, 2, 3));
        // A colour that differs records exactly one step.
        EXPECT_EQ(entries(d), before + 1);
    }
}

// Unlike the colour setters, setting a width to the value it already has still records a step.
TEST(ModelDocument, OtherSettersRecordEvenUnchangedValues)
{
    MapData d(4, 4, QString());
    auto line = newLine();
    d.setLineWidth(line, line->getWidth());
    EXPECT_EQ(entries(d), 1);
    auto entry = d.getUndoStack().getActions().last();
    EXPECT_EQ(entry->getAction(), Action::MODIFY_WIDTH);
    EXPECT_EQ(entry->getThing(), Thing::LINE);
    // Both recorded values are 3.0 because the width did not change.
    EXPECT_EQ(std::get<double>(entry->getModifier1()), 3.0);
    EXPECT_EQ(std::get<double>(entry->getModifier2()), 3.0);
    EXPECT_EQ(std::get<LinePtr>(entry->getObject()), line);

    auto text = newText();
    d.setTextFontSize(text, 12.5f);
    // The recorded size keeps the float type of the call rather than widening to double.
    EXPECT_TRUE(std::holds_alternative<float>(d.getUndoStack().getActions().last()->getModifier2()))
        << "text sizes are recorded as 32-bit reals";
}

// Fifty moves of one item merge into the step the first move recorded, leaving two steps: the
// item's addition and one move.
TEST(ModelDocument, DragOfOneMapItemIsOneStep)
{
    MapData d(4, 4, QString());
    auto item = newItem(QStringLiteral("AC1"), QPoint(5, 5));
    d.addMapItem(item);
    for (int i = 1; i <= 50; ++i)
        d.setMapItemLocation(item, QPoint(5 + i * 10, 5 + i));
    EXPECT_EQ(entries(d), 2);
    // The last move uses i = 50, giving (5 + 500, 5 + 50).
    EXPECT_EQ(item->getLocation(), QPoint(505, 55));
    d.undo();
    // One undo goes back past all fifty moves to the location before the first, so the merged step
    // keeps the earliest old location and the latest new one.
    EXPECT_EQ(item->getLocation(), QPoint(5, 5));
    d.redo();
    EXPECT_EQ(item->getLocation(), QPoint(505, 55));
}

// The items are never added to the document; moving them still records steps.
TEST(ModelDocument, MovesOfDifferentItemsDoNotMerge)
{
    MapData d(4, 4, QString());
    auto a = newItem(QStringLiteral("AD1"), QPoint(1, 1));
    auto b = newItem(QStringLiteral("AD2"), QPoint(2, 2));
    d.setMapItemLocation(a, QPoint(10, 10));
    d.setMapItemLocation(b, QPoint(20, 20));
    d.setMapItemLocation(a, QPoint(30, 30));
    // Moves alternate between items, so no two neighbouring steps belong to the same item and
    // nothing merges.
    EXPECT_EQ(entries(d), 3);
    d.undo();
    // Undo restores a to where its second move started, not to its original (1, 1).
    EXPECT_EQ(a->getLocation(), QPoint(10, 10));

    // An equal but different item does not merge either; any other entry in between stops the merge.
    MapData e(4, 4, QString());
    auto c = newItem(QStringLiteral("AD3"), QPoint(1, 1));
    e.setMapItemLocation(c, QPoint(10, 10));
    // The width step sits between the two moves of c, so the second move cannot merge into the
    // first.
    e.setMapItemWidth(c, 50);
    e.setMapItemLocation(c, QPoint(20, 20));
    EXPECT_EQ(entries(e), 3);
}

TEST(ModelDocument, AnEndedLineDragIsOneStep)
{
    // The points the drag appended fold into one step, with the line's addition when nothing came
    // between it and the drag; points clicked before the drag keep their steps, and anything else
    // recorded in between, or a drag that never started, leaves the history as it is.
    enum Undone { Unchecked, DragPoints, WholeLine }; // what one undo takes
    struct Case {
        const char* name;
        int clicked;                                           // points added before the drag
        bool started;                                          // the drag's start was told
        std::function<void(MapData&, const LinePtr&)> between; // recorded among the drag's points
        int stepsAfter;
        Undone undone;
    };
    // Step counts: points only gives the line's addition plus three drag points folded into 1; two
    // clicked points give 1 + 2 + 1 = 4; the other line adds its addition and point, so 1 + 1 + 2
    // + 2 = 6 with nothing folded; without a start, 1 + 1 + 3 = 5.
    const Case cases[] = {
        {"points only", 0, true, {}, 1, WholeLine},
        {"clicked points before the drag", 2, true, {}, 4, DragPoints},
        {"another line's point in between", 0, true,
         [](MapData& d, const LinePtr&) {
             auto other = newLine();
             d.addLine(other);
             d.addPointToLine(other, 1, makePoint(9, 9));
         },
         6, Unchecked},
        {"no drag started", 1, false, {}, 5, Unchecked},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MapData d(4, 4, QString());
        auto line = newLine();
        // Read before any call so that point counts below are measured from the line's own single
        // point.
        const qsizetype own = line->getPoints().size();
        d.addLine(line);
        for (int i = 0; i < c.clicked; ++i)
            d.addPointToLine(line, 1, makePoint(-i, -i));
        if (c.started)
            d.startLineDrag();
        // All points go in at index 1; only how many there are is checked, not their order.
        d.addPointToLine(line, 1, makePoint(1, 1));
        if (c.between)
            c.between(d, line);
        d.addPointToLine(line, 1, makePoint(2, 2));
        d.addPointToLine(line, 1, makePoint(3, 3));
        d.endLineDrag(line);
        EXPECT_EQ(entries(d), c.stepsAfter);
        if (c.undone == Unchecked)
            continue;
        d.undo();
        if (c.undone == WholeLine) {
            EXPECT_TRUE(d.getLinesx().isEmpty());
        } else {
            // The drag's three points are gone while the line and its clicked points remain, for
            // example 1 + 2 = 3 points in the clicked case.
            EXPECT_EQ(line->getPoints().size(), own + c.clicked);
        }
        d.redo();
        ASSERT_EQ(d.getLinesx().size(), 1);
        // Redo brings back the drag's three points, and in the whole-line case the line itself as
        // well.
        EXPECT_EQ(line->getPoints().size(), own + c.clicked + 3);
    }
}

TEST(ModelDocument, RemovingATextThatIsNotThereStillRecords)
{
    MapData d(4, 4, QString());
    auto text = newText();
    // The text was never in the list, yet its removal is recorded as a step.
    d.removeText(text);
    EXPECT_EQ(entries(d), 1);
    EXPECT_TRUE(d.getTextsx().isEmpty());
    d.undo();
    // Undoing that removal inserts the text, so the list ends up holding a text it never held
    // before.
    EXPECT_EQ(d.getTextsx(), QList<TextPtr>{text});
}

TEST(ModelDocument, AbsentRecordsAreRefused)
{
    MapData d(4, 4, QString());
    // A refused call throws before anything is recorded or added, even for a line not in the
    // document.
    EXPECT_THROW(d.addLine(nullptr), std::invalid_argument);
    EXPECT_THROW(d.setLineWidth(nullptr, 1.0), std::invalid_argument);
    EXPECT_THROW(d.addPointToLine(newLine(), 0, nullptr), std::invalid_argument);
    EXPECT_EQ(entries(d), 0);
    EXPECT_TRUE(d.getLinesx().isEmpty());
}

TEST(ModelDocument, EveryOperationNamesTheAbsentRecord)
{
    MapData d(4, 4, QString());
    struct Case {
        const char* message;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"No line given", [&] { d.addLine(nullptr); }},
        {"No line given", [&] { d.addLines({newLine(), nullptr}); }},
        {"No line given", [&] { d.removeLine(nullptr); }},
        {"No line given", [&] { d.setLineColor(nullptr, Qt::red); }},
        {"No line given", [&] { d.setLineSnapToVertex(nullptr, true); }},
        {"No shape given", [&] { d.addContour(nullptr); }},
        {"No shape given", [&] { d.addContours({nullptr}); }},
        {"No shape given", [&] { d.removeContour(nullptr); }},
        {"No shape given", [&] { d.setContourFill(nullptr, Fill(QColor(Qt::red))); }},
        {"No shape given", [&] { d.setContourEndAngle(nullptr, 90); }},
        {"No map item given", [&] { d.addMapItem(nullptr); }},
        {"No map item given", [&] { d.addMapItems({nullptr}); }},
        {"No map item given", [&] { d.removeMapItem(nullptr); }},
        {"No map item given", [&] { d.setMapItemLabelBGColor(nullptr, Qt::red); }},
        {"No map item given", [&] { d.setMapItemGMOnly(nullptr, true); }},
        {"No map item given", [&] { d.setMapItemLocation(nullptr, QPoint(1, 1)); }},
        {"No text given", [&] { d.addText(nullptr); }},
        {"No text given", [&] { d.removeText(nullptr); }},
        {"No text given", [&] { d.setTextOutlineColor(nullptr, Qt::red); }},
        {"No text given", [&] { d.setTextLocation(nullptr, QPoint(1, 1)); }},
    };
    // A line rollup stays open around every call, so a refused line call that still reached the
    // rollup would show up in its list.
    d.startLineRollup();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            c.call();
            ADD_FAILURE() << "no exception";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    d.stopLineRollup();
    // Only the closed rollup, which collected nothing, is recorded; no list took a record.
    ASSERT_EQ(entries(d), 1);
    // The rollup records its lines as a list, here an empty one.
    EXPECT_TRUE(std::get<QList<LinePtr>>(d.getUndoStack().getActions().first()->getObject()).isEmpty());
    EXPECT_TRUE(d.getLinesx().isEmpty());
    EXPECT_TRUE(d.getContoursx().isEmpty());
    EXPECT_TRUE(d.getMapItemsx().isEmpty());
    EXPECT_TRUE(d.getTextsx().isEmpty());
}

// Index 0 puts the point in front; on a one-point line index 1 is past the last point, so the
// point goes at the end.
TEST(ModelDocument, AddingAPointRespectsTheCallersPosition)
{
    MapData d(4, 4, QString());
    auto line = newLine(); // (0, 0)
    d.addPointToLine(line, 0, makePoint(-10, 0)); // prepend
    d.addPointToLine(line, 1, makePoint(10, 0));  // append after the last index
    ASSERT_EQ(line->getPoints().size(), 3);
    EXPECT_EQ(*line->getPoints()[0], QPoint(-10, 0));
    EXPECT_EQ(*line->getPoints()[2], QPoint(10, 0));
    // Two undos remove both points in reverse order, leaving newLine's single point.
    d.undo();
    d.undo();
    EXPECT_EQ(line->getPoints().size(), 1);
    d.redo();
    d.redo();
    EXPECT_EQ(*line->getPoints()[0], QPoint(-10, 0));
    EXPECT_EQ(*line->getPoints()[2], QPoint(10, 0));
}

TEST(ModelDocument, MarkingPolygonLeavesTheShapesWhenCleared)
{
    MapData d(4, 4, QString());
    auto marking = std::make_shared<Contour>(Contour::POLYGON, Contour::ABOVE, false, true, Fill{}, Fill{}, 0.3, 4.0,
                                             false, Line::Creation_Style::BASIC);
    // Setting the marking shape records nothing, and neither does the direct append to the shape
    // list below.
    d.setMarkingPolygon(marking);
    d.getContoursx().append(marking); // the canvas shows it while it is drawn
    EXPECT_EQ(d.getContoursx().size(), 1);
    d.setMarkingPolygon(marking);
    EXPECT_EQ(d.getContoursx().size(), 1) << "with a shape the list is left alone";
    // Clearing the marking shape also takes it out of the shape list and leaves no shape editor.
    d.setMarkingPolygon(nullptr);
    EXPECT_TRUE(d.getContoursx().isEmpty());
    EXPECT_EQ(d.getMarkingPolygon(), nullptr);
    EXPECT_EQ(d.getContourEditor(), nullptr);
    EXPECT_EQ(entries(d), 0);
}

TEST(ModelDocument, AClearedMarkingPolygonLeavesNothingToUndoOrRedo)
{
    // The canvas records the outline and its points while they are drawn; once the outline is
    // cleared, undo and redo work on the content alone and never bring the outline back.
    MapData d(4, 4, QString());
    // This constructor takes a single name string, unlike the two names newLine passes.
    auto road = std::make_shared<Line>(QStringLiteral("road"), QColor(Qt::gray), 30.0, Line::Style::SOLID, false,
                                       Line::Creation_Style::BASIC);
    d.addLine(road);
    auto marking = std::make_shared<Contour>(Contour::POLYGON, Contour::ABOVE, false, true, Fill{}, Fill{}, 0.3, 4.0,
                                             false, Line::Creation_Style::BASIC);
    d.setMarkingPolygonFlag(true);
    d.setMarkingPolygon(marking);
    // Set as the canvas would while the outline is drawn; clearing the marking must reset it.
    Contour::currentShape = marking;
    d.addContour(marking);
    for (const QPoint& p : {QPoint(0, 0), QPoint(600, 0), QPoint(600, 600)})
        d.addPointToContour(marking, makePoint(p));
    d.undo(); // one outline point taken back while drawing
    EXPECT_EQ(marking->getPoints().size(), 2);
    // The undo only moves the mark, so all five steps are still counted: the road's addition, the
    // outline's addition and its three points.
    ASSERT_EQ(entries(d), 5);

    // Clearing drops the four outline steps, including the undone point that could otherwise be
    // redone, leaving only the road's addition.
    d.setMarkingPolygon(nullptr);
    EXPECT_EQ(Contour::currentShape, nullptr);
    EXPECT_EQ(entries(d), 1);
    EXPECT_FALSE(d.getUndoStack().canRedo());
    d.undo();
    EXPECT_TRUE(d.getLinesx().isEmpty());
    d.redo();
    // The first redo brings the road back; the second finds nothing left, so the outline never
    // returns.
    d.redo();
    EXPECT_EQ(d.getLinesx(), QList<LinePtr>{road});
    EXPECT_TRUE(d.getContoursx().isEmpty());
}
