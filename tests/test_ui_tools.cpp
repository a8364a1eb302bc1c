// The canvas's tools driven as a user drives them: synthesized mouse and key events on the real
// canvas widget with its palette, settings bar and shape panel. Each edit is checked on the
// document, and undo and redo are checked on the saved map text.
#include "test_ui_tools_fixture.h"

#include <QPaintEvent>

namespace {

// ---------------------------------------------------------------------------------------------
// Lines: one table of ways to draw one, each undone and redone on the saved text.

struct LineCase {
    const char* name;
    std::function<void(Tools&)> prepare;
    std::function<void(Tools&)> draw;
    QList<QPoint> points; // model units
    double width;         // < 0: the style's own width
    bool snapToVertex;
    bool currentAfter;    // the line stays current (built by clicks)
    int steps;            // undo steps the drawing leaves
};

class LineTools : public Tools, public ::testing::WithParamInterface<LineCase> {};

TEST_P(LineTools, DrawsOneLineAndUndoRedoExactly)
{
    const LineCase& c = GetParam();
    if (c.prepare)
        c.prepare(*this);
    const std::string before = saved();
    const int from = mark();
    c.draw(*this);
    ASSERT_EQ(doc->getLinesx().size(), 1);
    const LinePtr line = doc->getLinesx().front();
    EXPECT_EQ(coords(line->getPoints()), c.points);
    EXPECT_EQ(line->isSnapToVertex(), c.snapToVertex);
    if (c.width >= 0) {
        EXPECT_DOUBLE_EQ(line->getWidth(), c.width);
    }
    EXPECT_EQ(doc->getCurrentLine() == line, c.currentAfter);
    // A line drawn by one drag is one undo step; clicked points are a step each.
    EXPECT_EQ(mark(), from + c.steps);
    expectUndoRedo(from, before, mark(), saved());
}

const auto firstStyle = [](Tools& t) {
    t.choose(t.bar->getLineButtons().front());
};

INSTANTIATE_TEST_SUITE_P(
    Canvas, LineTools,
    ::testing::Values(
        // Three clicks: the press of the first makes the line, every click appends its point in
        // order (a one-point line must not get the second point in front).
        LineCase{"StyledByClicks", firstStyle,
                 [](Tools& t) {
                     t.click({10, 10});
                     t.click({40, 12});
                     t.click({70, 50});
                 },
                 {{100, 100}, {400, 120}, {700, 500}}, -1, false, true, 4},
        // A drag: the press point, one point per drag event, the release point; then no line is
        // current, so the next drag draws a line of its own.
        LineCase{"StyledByDrag", firstStyle, [](Tools& t) { t.drag({{10, 10}, {30, 10}, {50, 20}, {60, 40}}); },
                 {{100, 100}, {300, 100}, {500, 200}, {600, 400}}, -1, false, false, 1},
        // A drag that goes on from a clicked line: the clicks keep their steps, the drag's points
        // (the press point, one per drag event, the release point) are one more.
        LineCase{"StyledByClicksThenDrag", firstStyle,
                 [](Tools& t) {
                     t.click({10, 10});
                     t.click({40, 12});
                     t.click({70, 50});
                     t.drag({{80, 50}, {90, 40}, {100, 30}});
                 },
                 {{100, 100}, {400, 120}, {700, 500}, {800, 500}, {900, 400}, {1000, 300}}, -1, false, false, 5},
        LineCase{"LastStyleByDrag", [](Tools& t) { t.choose(t.bar->getLineButtons().back()); },
                 [](Tools& t) { t.drag({{10, 10}, {30, 10}, {60, 40}}); }, {{100, 100}, {300, 100}, {600, 400}}, -1,
                 false, false, 1},
        // 3 pixels wide at a cell 30 pixels wide is 30 model units.
        LineCase{"FreehandByDrag",
                 [](Tools& t) {
                     t.choose(t.bar->getFreehandLineButton());
                     t.bar->getArbLineWidthSpinner()->setValue(3);
                 },
                 [](Tools& t) { t.drag({{5, 5}, {25, 15}, {45, 35}}); }, {{50, 50}, {250, 150}, {450, 350}}, 30.0,
                 false, false, 1},
        // Line snap on: clicks go to the lattice of quarter widths and half heights.
        LineCase{"SnappedClicks",
                 [](Tools& t) {
                     firstStyle(t);
                     t.bar->getLineSnapCheckBox()->setChecked(true);
                 },
                 [](Tools& t) {
                     t.click({8, 10});
                     t.click({23, 31});
                 },
                 {{75, 150}, {225, 300}}, -1, true, true, 3}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

TEST_F(Tools, OneUndoTakesBackOnlyTheDragThatWentOnFromClickedPoints)
{
    choose(bar->getLineButtons().front());
    click({10, 10});
    click({40, 12});
    drag({{80, 50}, {90, 40}, {100, 30}});
    ASSERT_EQ(doc->getLinesx().size(), 1);
    const LinePtr line = doc->getLinesx().front();
    ASSERT_EQ(line->getPoints().size(), 5);
    doc->undo();
    EXPECT_EQ(coords(line->getPoints()), QList<QPoint>({{100, 100}, {400, 120}}));
    doc->undo();
    EXPECT_EQ(coords(line->getPoints()), QList<QPoint>({{100, 100}}));
    doc->redo();
    doc->redo();
    EXPECT_EQ(line->getPoints().size(), 5);
}

// A drag that goes on from clicked points shows, while it is drawn, the segment that joins the
// line's end to the press: the first drag event repaints it.
TEST_F(Tools, ADragFromClickedPointsRepaintsTheJoiningSegment)
{
    struct Painted : QObject {
        QRegion region;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                region += static_cast<QPaintEvent*>(event)->region();
            return false;
        }
    } painted;
    choose(bar->getLineButtons().front());
    click({400, 300});
    click({420, 320});
    QApplication::processEvents();
    canvas->installEventFilter(&painted);
    press({40, 40});
    moveHeld({50, 45}, Qt::LeftButton);
    QApplication::processEvents();
    canvas->removeEventFilter(&painted);
    release({50, 45});
    // The middle of the segment from (420, 320) to the press.
    EXPECT_TRUE(painted.region.contains(QPoint(230, 180)));
}

TEST_F(Tools, NewLineButtonEndsTheLineAndAStrayStyleIsIgnored)
{
    choose(bar->getLineButtons().front());
    click({10, 10});
    click({20, 10});
    bar->getNewLineButton()->click();
    click({50, 50});
    ASSERT_EQ(doc->getLinesx().size(), 2);
    EXPECT_EQ(doc->getLinesx()[1]->getPoints().size(), 1);
    // A style dropped from the table after its button was built: the click does nothing.
    bar->getNewLineButton()->click();
    const QString id = bar->getLineButtons().front()->getId();
    auto kept = model::LineSetting::LINE_SETTINGS().get(id);
    model::LineSetting::LINE_SETTINGS().remove(id);
    const std::string before = saved();
    click({80, 80});
    drag({{80, 80}, {100, 100}, {120, 120}});
    EXPECT_EQ(saved(), before);
    model::LineSetting::LINE_SETTINGS().put(id, kept);
}

TEST_F(Tools, SnappedClickWithoutALineDoesNothing)
{
    bar->getLineSnapCheckBox()->setChecked(true);
    choose(bar->getSelectMapItemButton()); // no line tool: nothing makes a line
    const std::string before = saved();
    click({40, 40});
    EXPECT_EQ(saved(), before);
    EXPECT_EQ(doc->getCurrentLine(), nullptr);
}

TEST_F(Tools, BackspaceAndDeleteOnTheCurrentLine)
{
    choose(bar->getLineButtons().front());
    click({10, 10});
    click({40, 10});
    click({70, 10});
    const LinePtr line = doc->getCurrentLine();
    ASSERT_TRUE(line);
    const int before = mark();
    QTest::keyClick(canvas, Qt::Key_Backspace);
    EXPECT_EQ(line->getPoints().size(), 2);
    EXPECT_EQ(mark(), before); // not recorded
    const std::string withLine = saved();
    QTest::keyClick(canvas, Qt::Key_Delete);
    EXPECT_TRUE(doc->getLinesx().isEmpty());
    EXPECT_EQ(doc->getCurrentLine(), nullptr);
    doc->undo();
    EXPECT_EQ(saved(), withLine);
}

// ---------------------------------------------------------------------------------------------
// The line point editor.

TEST_F(Tools, LineEditorSelectsInsertsRemovesAndExtends)
{
    const LinePtr line = addFourPointLine(Line::Style::DASHED);
    choose(bar->getSelectLineButton());
    // 40 model units is the reach: 3 pixels off selects nothing, 3.9 does not exist, 1 does.
    click({25, 14});
    EXPECT_EQ(doc->getCurrentLine(), nullptr);
    click({25, 11});
    ASSERT_EQ(doc->getCurrentLine(), line);
    // The custom-line tab shows the selected line.
    EXPECT_EQ(bar->getArbLineStyle(), Line::Style::DASHED);
    EXPECT_DOUBLE_EQ(bar->getArbLineWidth(), 1.5);
    EXPECT_EQ(bar->getArbLineColorChooser()->getSelectedColor(), QColor(10, 20, 30));

    // Shift-click near the 2nd and 3rd points inserts between them, unrecorded.
    const int marked = mark();
    click({55, 12}, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(coords(line->getPoints()).at(2), QPoint(550, 120));
    EXPECT_EQ(mark(), marked);

    // Right press on a point, right click there: removed, and the removal undoes.
    const std::string beforeRemoval = saved();
    press({40, 10}, Qt::RightButton);
    release({40, 10}, Qt::RightButton);
    EXPECT_EQ(line->getPoints().size(), 4);
    EXPECT_FALSE(coords(line->getPoints()).contains(QPoint(400, 100)));
    doc->undo();
    EXPECT_EQ(saved(), beforeRemoval);

    // A right drag moves a point in place, as one undo step.
    const Point moved = line->getPoints()[1];
    const int beforeMove = mark();
    drag({{40, 10}, {40, 30}, {40, 40}}, Qt::RightButton);
    EXPECT_EQ(*moved, QPoint(400, 300));
    EXPECT_EQ(mark(), beforeMove + 1);

    // A press on the last point sets append mode; that click adds nothing, the next one appends.
    const qsizetype n = line->getPoints().size();
    click({100, 10});
    EXPECT_EQ(doc->getLineEditor()->getPrependOrPostpend(), 1);
    EXPECT_EQ(line->getPoints().size(), n);
    click({120, 10});
    EXPECT_EQ(line->getPoints().size(), n + 1);
    EXPECT_EQ(*line->getPoints().last(), QPoint(1200, 100));
}

// A right drag of a point, in the line editor and in the shape editor, is one undo step of its
// own, however many moves it takes: undo puts the point back (not the edit before the drag), redo
// moves it again, and a second drag of the same point is a second step.
struct PointDragCase {
    const char* name;
    // Adds the object (one recorded step), selects it in its editor and gives its points.
    std::function<QList<Point>&(Tools&)> prepare;
    QPoint grab; // pixel of the dragged point
};

class PointDrags : public Tools, public ::testing::WithParamInterface<PointDragCase> {};

TEST_P(PointDrags, EachDragIsOneUndoStep)
{
    const PointDragCase& c = GetParam();
    QList<Point>& points = c.prepare(*this);
    const qsizetype index = LineEditor::nearestPoint(points, c.grab * 10, 30);
    ASSERT_GE(index, 0);
    const Point grabbed = points[index];
    const QPoint from = *grabbed;
    const std::string before = saved();
    const int marked = mark();
    ASSERT_GT(marked, 0); // the addition is the step before

    drag({c.grab, c.grab + QPoint(5, 5), c.grab + QPoint(10, 15), c.grab + QPoint(20, 30), c.grab + QPoint(20, 30)},
         Qt::RightButton);
    EXPECT_EQ(*grabbed, from + QPoint(200, 300));
    EXPECT_EQ(mark(), marked + 1);
    const std::string dragged = saved();
    doc->undo();
    EXPECT_EQ(*grabbed, from);
    EXPECT_EQ(saved(), before) << "undo puts the point back and nothing else";
    doc->redo();
    EXPECT_EQ(saved(), dragged);

    // Grabbed again where it now lies: a second step.
    drag({c.grab + QPoint(20, 30), c.grab + QPoint(25, 30), c.grab + QPoint(30, 30), c.grab + QPoint(30, 30)},
         Qt::RightButton);
    EXPECT_EQ(*grabbed, from + QPoint(300, 300));
    EXPECT_EQ(mark(), marked + 2);
    doc->undo();
    EXPECT_EQ(saved(), dragged);
    doc->undo();
    EXPECT_EQ(saved(), before);
    EXPECT_EQ(mark(), marked);

    // A drag that brings the point back where it was records nothing.
    drag({c.grab, c.grab + QPoint(10, 10), c.grab, c.grab}, Qt::RightButton);
    EXPECT_EQ(*grabbed, from);
    EXPECT_EQ(mark(), marked);
}

INSTANTIATE_TEST_SUITE_P(
    Canvas, PointDrags,
    ::testing::Values(
        PointDragCase{"LineEditor",
                      [](Tools& t) -> QList<Point>& {
                          const LinePtr line = t.addFourPointLine(Line::Style::SOLID);
                          t.choose(t.bar->getSelectLineButton());
                          t.click({25, 11});
                          EXPECT_EQ(t.doc->getCurrentLine(), line);
                          return line->getPoints();
                      },
                      {40, 10}},
        PointDragCase{"ShapeEditor",
                      [](Tools& t) -> QList<Point>& {
                          auto shape = std::make_shared<Contour>(Contour::POLYGON, Contour::ABOVE, false, true,
                                                                 Fill(QColor(Qt::green)), Fill(QColor(1, 2, 3)), 1.0,
                                                                 60.0, false, Line::Creation_Style::BASIC);
                          for (const QPoint p :
                               {QPoint(300, 300), QPoint(1500, 300), QPoint(1500, 1500), QPoint(300, 1500)})
                              shape->addPtx(makePoint(p));
                          t.doc->addContour(shape);
                          t.choose(t.bar->getEditShapePanel()->getSelectShapeButton());
                          t.click({90, 31});
                          EXPECT_EQ(Contour::currentShape, shape);
                          return shape->getPoints();
                      },
                      {150, 150}}),
    [](const ::testing::TestParamInfo<PointDragCase>& info) { return std::string(info.param.name); });

// A right drag while the editor extends the line also appends points; the move and those points
// are one step.
TEST_F(Tools, PointDragThatAlsoExtendsTheLineIsOneUndoStep)
{
    const LinePtr line = addFourPointLine(Line::Style::SOLID);
    choose(bar->getSelectLineButton());
    click({25, 11});
    ASSERT_EQ(doc->getCurrentLine(), line);
    // A click on the last point sets append mode; the next click appends (a recorded step of its own).
    click({100, 10});
    click({120, 10});
    ASSERT_EQ(line->getPoints().size(), 5);
    const std::string before = saved();
    const int marked = mark();

    drag({{40, 10}, {40, 20}, {40, 30}, {40, 30}}, Qt::RightButton);
    EXPECT_EQ(*line->getPoints()[1], QPoint(400, 300));
    EXPECT_GT(line->getPoints().size(), 5);
    EXPECT_EQ(mark(), marked + 1);
    const std::string dragged = saved();
    doc->undo();
    EXPECT_EQ(saved(), before);
    doc->redo();
    EXPECT_EQ(saved(), dragged);
}

TEST(LineEditorRules, EndModesAndSnapping)
{
    struct Case {
        qsizetype index, n;
        int mode;
    };
    // On 4 points the 2nd prepends and the 3rd appends; the middle of 3 chooses nothing; a single
    // point ends in append mode.
    for (const Case c : {Case{1, 4, -1}, Case{2, 4, 1}, Case{1, 3, 0}, Case{0, 1, 1}, Case{0, 3, -1}, Case{2, 6, -1},
                         Case{3, 6, 1}, Case{2, 5, 0}}) {
        int mode = 0;
        bool just = false;
        LineEditor::chooseEnd(c.index, c.n, mode, just);
        EXPECT_EQ(mode, c.mode) << c.index << " of " << c.n;
        EXPECT_EQ(just, c.mode != 0);
    }
    EXPECT_EQ(LineEditor::snapPoint(QPointF(23, 31), 40, 40), QPoint(150, 300));
}

// ---------------------------------------------------------------------------------------------
// Texts.

TEST_F(Tools, StyledAndCustomTextsArePlacedAndUndoRedoExactly)
{
    struct Case {
        const char* name;
        std::function<void()> tool;
        QString type;
    };
    const QString styled = util::actionCommand(bar->getTextButtons().front());
    const Case cases[] = {
        {"styled",
         [&] {
             choose(textButton(styled));
             bar->getTextField()->setText(QStringLiteral("Market"));
         },
         styled},
        {"custom",
         [&] {
             choose(bar->getArbTextButton());
             bar->getArbTextField()->setText(QStringLiteral("Market"));
             bar->getArbTextFontSizeSpinner()->setValue(12);
         },
         QString("")},
    };
    int x = 30;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.tool();
        const std::string before = saved();
        const int from = mark();
        click({x, 60});
        ASSERT_FALSE(doc->getTextsx().isEmpty());
        const TextPtr t = doc->getTextsx().last();
        EXPECT_EQ(t->getText(), QStringLiteral("Market"));
        EXPECT_EQ(t->getIdtype(), c.type);
        EXPECT_EQ(t->getLocation(), QPoint(x * 10, 600));
        EXPECT_EQ(bar->getTextBeingEdited(), t);
        EXPECT_EQ(mark(), from + 1);
        expectUndoRedo(from, before, mark(), saved());
        x += 200;
    }
    // 12 pixels at a cell height of 30 is 120 model units.
    EXPECT_FLOAT_EQ(doc->getTextsx().last()->getFontSize(), 120.0f);
}

TEST_F(Tools, LabelDragsByItsAnchorOnly)
{
    choose(bar->getArbTextButton());
    bar->getArbTextField()->setText(QStringLiteral("Ford"));
    click({100, 100});
    const TextPtr t = bar->getTextBeingEdited();
    ASSERT_TRUE(t);
    choose(bar->getSelectTextButton());
    bar->setTextBeingEdited(t);
    // 5 pixels off the anchor: no drag.
    drag({{105, 100}, {125, 110}, {135, 120}});
    EXPECT_EQ(t->getLocation(), QPoint(1000, 1000));
    // On the anchor: moved by the pointer's movement.
    const std::string before = saved();
    const int from = mark();
    drag({{101, 99}, {111, 109}, {121, 129}});
    EXPECT_EQ(t->getLocation(), QPoint(1100, 1100));
    expectUndoRedo(from, before, mark(), saved());
    EXPECT_EQ(doc->getTextstartx(), MapPanel::NO_TEXT_DRAG);
}

// ---------------------------------------------------------------------------------------------
// Map items.

TEST_F(Tools, SnapToGridQuadrantPlacement)
{
    struct Case {
        int pixelX;
        int modelX;
    };
    QAbstractButton* item = mapItemButton(QStringLiteral("Tavern"));
    ASSERT_TRUE(item);
    choose(item);
    // The palette's check box is reached through the map items tab.
    for (QCheckBox* box : bar->findChildren<QCheckBox*>())
        if (box->text() == QLatin1String("Snap to Grid Quadrant"))
            box->setChecked(true);
    ASSERT_TRUE(bar->isSnapToGridQuadrant());
    // r = 40 goes to 75, r = 20 to 0, r = 290 to the next cell.
    for (const Case c : {Case{64, 675}, Case{62, 600}, Case{89, 900}}) {
        click({c.pixelX, 62});
        EXPECT_EQ(doc->getMapItemsx().last()->getLocation(), QPoint(c.modelX, 600)) << c.pixelX;
    }
    EXPECT_EQ(MapItem::currentMapItem, nullptr);
}

TEST_F(Tools, MapItemPlacedDraggedAndDeleted)
{
    QAbstractButton* tavern = mapItemButton(QStringLiteral("Tavern"));
    ASSERT_TRUE(tavern);
    bar->getGMOnlyCheckBox()->setChecked(false);
    choose(tavern);
    const std::string empty = saved();
    const int start = mark();
    click({100, 100});
    ASSERT_EQ(doc->getMapItemsx().size(), 1);
    const MapItemPtr item = doc->getMapItemsx().front();
    EXPECT_EQ(item->getLocation(), QPoint(1000, 1000));
    // A tavern gets its note from the generator data, under its id.
    EXPECT_TRUE(doc->getNotesMap().count(NoteKey(item->getId())));
    const std::string placed = saved();
    const int afterPlace = mark();
    EXPECT_EQ(afterPlace, start + 1);

    // Dragged with the select tool: every move is merged into one undo step.
    choose(bar->getSelectMapItemButton());
    drag({{101, 101}, {120, 110}, {140, 130}, {160, 150}});
    EXPECT_EQ(item->getLocation(), QPoint(1400, 1300));
    EXPECT_EQ(mark(), afterPlace + 1);
    expectUndoRedo(afterPlace, placed, afterPlace + 1, saved());
    // A second drag of the same item, with nothing recorded in between, joins the same step:
    // one undo goes back to where the first drag began.
    drag({{140, 130}, {150, 140}, {160, 150}});
    EXPECT_EQ(item->getLocation(), QPoint(1500, 1400));
    EXPECT_EQ(mark(), afterPlace + 1);
    doc->undo();
    EXPECT_EQ(item->getLocation(), QPoint(1000, 1000));
    doc->redo();
    EXPECT_EQ(item->getLocation(), QPoint(1500, 1400));
    const std::string draggedText = saved();

    // Selected by a click (14 pixels off still hits, 15 does not), deleted by the key.
    click({165, 140});
    EXPECT_EQ(MapItem::currentMapItem, nullptr);
    click({164, 140});
    ASSERT_EQ(MapItem::currentMapItem, item);
    QTest::keyClick(canvas, Qt::Key_Delete);
    EXPECT_TRUE(doc->getMapItemsx().isEmpty());
    EXPECT_EQ(MapItem::currentMapItem, nullptr);
    expectUndoRedo(afterPlace + 1, draggedText, mark(), saved());

    // The whole story undoes back to the empty map but for the tavern's generated note.
    while (mark() > start)
        doc->undo();
    EXPECT_TRUE(doc->getMapItemsx().isEmpty());
    doc->getNotesMap().erase(NoteKey(item->getId()));
    EXPECT_EQ(saved(), empty);
}

TEST_F(Tools, NewMapItemTakesGmOnlyAndThePreviewChangesNothing)
{
    QAbstractButton* tavern = mapItemButton(QStringLiteral("Tavern"));
    choose(tavern);
    bar->getGMOnlyCheckBox()->setChecked(true);
    const std::string before = saved();
    const auto notes = doc->getNotesMap().size();
    QEnterEvent enter(QPointF(50, 50), QPointF(50, 50), canvas->mapToGlobal(QPointF(50, 50)));
    QApplication::sendEvent(canvas, &enter);
    EXPECT_TRUE(doc->isMouseInPane());
    EXPECT_FALSE(doc->getMouseImage().isNull());
    EXPECT_EQ(doc->getNotesMap().size(), notes);
    EXPECT_EQ(saved(), before);
    EXPECT_EQ(mark(), 0);
    click({60, 60});
    ASSERT_EQ(doc->getMapItemsx().size(), 1);
    EXPECT_TRUE(doc->getMapItemsx().front()->isGmOnly());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(canvas, &leave);
    EXPECT_TRUE(doc->getMouseImage().isNull());
}

TEST_F(Tools, TextPreviewOfAnEmptyTextIsSkipped)
{
    choose(bar->getArbTextButton());
    bar->getArbTextField()->setText(QString());
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), canvas->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(canvas, &enter);
    EXPECT_TRUE(doc->getMouseImage().isNull());
    bar->getArbTextField()->setText(QStringLiteral("Bridge"));
    QApplication::sendEvent(canvas, &enter);
    EXPECT_FALSE(doc->getMouseImage().isNull());
    EXPECT_EQ(mark(), 0);
}

// ---------------------------------------------------------------------------------------------
// Shapes and the shape editor.

TEST_F(Tools, PolygonAndOvalPlacedByClicksAndUndoRedoExactly)
{
    EditShapePanel* panel = bar->getEditShapePanel();
    struct Case {
        const char* name;
        QAbstractButton* tool;
        QList<QPoint> clicks;
        QList<QPoint> points;
    };
    const Case cases[] = {
        {"polygon", panel->getPlacePolygonButton(), {{10, 10}, {60, 10}, {40, 50}}, {{100, 100}, {600, 100}, {400, 500}}},
        // An oval keeps its first corner; each later click replaces the opposite one.
        {"oval", panel->getPlaceOvalButton(), {{100, 10}, {130, 40}, {150, 60}}, {{1000, 100}, {1500, 600}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        choose(c.tool); // a place tool also ends the editing of the last shape
        ASSERT_EQ(Contour::currentShape, nullptr);
        const std::string before = saved();
        const int from = mark();
        for (const QPoint& px : c.clicks)
            click(px);
        const ContourPtr shape = Contour::currentShape;
        ASSERT_TRUE(shape);
        EXPECT_EQ(coords(shape->getPoints()), c.points);
        // What is painted and hit-tested follows the points.
        const QPointF inside = QPointF(c.points.front() + c.points.back()) / 2.0;
        EXPECT_TRUE(shape->contains(inside, 1.0, 1.0));
        expectUndoRedo(from, before, mark(), saved());
    }
}

// Each new opposite corner of an oval, whether a click or a drag event places it, is one undo
// step: undo brings the corner before it back, and redo does not bring every old corner back.
TEST_F(Tools, EachNewOvalCornerIsOneUndoStep)
{
    EditShapePanel* panel = bar->getEditShapePanel();
    const QList<QPoint> corners = {{10, 10}, {40, 20}, {60, 30}, {80, 50}, {100, 60}};
    for (const bool dragged : {false, true}) {
        SCOPED_TRACE(dragged ? "dragged" : "clicked");
        choose(panel->getPlacePolygonButton()); // a place tool ends the last shape
        choose(panel->getPlaceOvalButton());
        const std::string before = saved();
        const int from = mark();
        if (dragged)
            press({0, 0});
        QList<int> steps;
        QList<std::string> after; // the saved text after each corner
        for (const QPoint& px : corners) {
            const int was = mark();
            dragged ? moveHeld(px, Qt::LeftButton) : click(px);
            steps << mark() - was;
            after << saved();
        }
        if (dragged)
            release(corners.back());
        // The shape and its first corner, the second corner, then one step per replacement.
        EXPECT_EQ(steps, QList<int>({2, 1, 1, 1, 1}));
        const ContourPtr oval = Contour::currentShape;
        ASSERT_TRUE(oval);
        EXPECT_EQ(coords(oval->getPoints()), QList<QPoint>({corners.front() * 10, corners.back() * 10}));
        // Each undo takes one corner back to the one before it.
        for (qsizetype i = corners.size() - 2; i >= 1; --i) {
            doc->undo();
            EXPECT_EQ(saved(), after[i]) << "after " << i + 1 << " corners";
            EXPECT_EQ(coords(oval->getPoints()), QList<QPoint>({corners.front() * 10, corners[i] * 10}));
        }
        expectUndoRedo(from, before, from + 6, after.back());
        EXPECT_EQ(oval->getPoints().size(), 2);
    }
}

TEST_F(Tools, SnappingShapeSnapsClickedPointsButNotDraggedOnes)
{
    EditShapePanel* panel = bar->getEditShapePanel();
    panel->getSnapCB()->setChecked(true);
    choose(panel->getPlacePolygonButton());
    const QPoint clicked(43, 37);
    click(clicked);
    const ContourPtr shape = Contour::currentShape;
    ASSERT_TRUE(shape);
    ASSERT_TRUE(shape->isSnap());
    const QPoint snapped = canvas->normalizePoint(QPointF(clicked));
    ASSERT_NE(snapped, QPoint(430, 370)); // the lattice point differs from the plain point
    EXPECT_EQ(coords(shape->getPoints()), QList<QPoint>({snapped}));
    // A drag adds each pointer position as it is.
    drag({{70, 20}, {83, 27}, {97, 41}, {99, 45}});
    EXPECT_EQ(coords(shape->getPoints()), QList<QPoint>({snapped, QPoint(830, 270), QPoint(970, 410)}));
}

TEST_F(Tools, ShapeEditorSelectsLoadsAndEditsPoints)
{
    EditShapePanel* panel = bar->getEditShapePanel();
    auto shape = std::make_shared<Contour>(Contour::POLYGON, Contour::ABOVE, false, true,
                                           Fill(QStringLiteral("greensward")), Fill(QColor(1, 2, 3)), 0.5, 60.0, false,
                                           Line::Creation_Style::BASIC);
    for (const QPoint p : {QPoint(300, 300), QPoint(1500, 300), QPoint(1500, 1500), QPoint(300, 1500)})
        shape->addPtx(makePoint(p));
    doc->addContour(shape);
    choose(panel->getSelectShapeButton());
    const int marked = mark();
    // Inside but far from the outline, and on the closing edge: nothing is selected.
    click({90, 90});
    EXPECT_EQ(Contour::currentShape, nullptr);
    click({30, 90});
    EXPECT_EQ(Contour::currentShape, nullptr);
    // On the top edge: selected, and its look is in the panel.
    click({90, 31});
    ASSERT_EQ(Contour::currentShape, shape);
    EXPECT_EQ(panel->getTextureFillList()->currentText(), QStringLiteral("greensward"));
    EXPECT_EQ(panel->getBorderColorChooser()->getSelectedColor(), QColor(1, 2, 3));
    EXPECT_EQ(panel->getBorderWidthSpinner()->value(), 6);
    EXPECT_EQ(panel->getFillOpacitySpinner()->value(), 50);
    EXPECT_TRUE(panel->isPassable());
    EXPECT_EQ(mark(), marked); // loading wrote nothing back

    // Right-drag the third corner outwards: the outline moves with it at once, one undo step.
    ASSERT_FALSE(shape->contains(QPointF(1700, 1700), 1.0, 1.0));
    drag({{150, 150}, {180, 180}, {190, 190}}, Qt::RightButton);
    EXPECT_EQ(*shape->getPoints()[2], QPoint(1800, 1800));
    EXPECT_TRUE(shape->contains(QPointF(1700, 1700), 1.0, 1.0));
    EXPECT_EQ(mark(), marked + 1);
    // Undo and redo of the drag move the outline too.
    doc->undo();
    EXPECT_FALSE(shape->contains(QPointF(1700, 1700), 1.0, 1.0));
    doc->redo();
    EXPECT_TRUE(shape->contains(QPointF(1700, 1700), 1.0, 1.0));
    // Shift-click inserts between the two nearest points; a right press and click removes.
    click({90, 29}, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(coords(shape->getPoints()).at(1), QPoint(900, 290));
    press({90, 29}, Qt::RightButton);
    release({90, 29}, Qt::RightButton);
    EXPECT_EQ(shape->getPoints().size(), 4);
    EXPECT_EQ(mark(), marked + 1); // the shape editor's other point edits are not recorded

    // The panel's changes apply to it: the border width, recorded.
    panel->getBorderWidthSpinner()->setValue(3);
    EXPECT_DOUBLE_EQ(shape->getWidth(), 30.0);
    EXPECT_EQ(mark(), marked + 2);
    // Backspace drops the last point, Delete the shape (undoable).
    QTest::keyClick(canvas, Qt::Key_Backspace);
    EXPECT_EQ(shape->getPoints().size(), 3);
    const std::string withShape = saved();
    QTest::keyClick(canvas, Qt::Key_Delete);
    EXPECT_FALSE(doc->getContoursx().contains(shape));
    doc->undo();
    EXPECT_EQ(saved(), withShape);
}

TEST_F(Tools, OvalAngleChangeRedrawsItsOutline)
{
    EditShapePanel* panel = bar->getEditShapePanel();
    choose(panel->getPlaceOvalButton());
    click({10, 10});
    click({70, 70});
    const ContourPtr oval = Contour::currentShape;
    ASSERT_TRUE(oval);
    const QPointF lowerRight(550, 550);
    ASSERT_TRUE(oval->contains(lowerRight, 1.0, 1.0));
    // A quarter pie over the upper right: the lower right is no longer inside.
    panel->getArcClosureList()->setCurrentText(QStringLiteral("Pie"));
    panel->getExtentAngleSpinner()->setValue(90);
    EXPECT_EQ(oval->getClosure(), 2);
    EXPECT_FALSE(oval->contains(lowerRight, 1.0, 1.0));
}

// The settings bar's tools are tools of the group like the palette's: choosing one ends the
// editing of the last shape, so a selection made next is an outline of its own and leaves the
// shape as it was.
TEST_F(Tools, SettingsBarToolsEndTheShapeBeingEdited)
{
    EditShapePanel* panel = bar->getEditShapePanel();
    for (QAbstractButton* tool : {settings->getPanButton(), settings->getAddNoteButton()}) {
        SCOPED_TRACE(tool->text().toStdString());
        choose(panel->getPlaceOvalButton());
        click({10, 10});
        click({40, 40});
        const ContourPtr oval = Contour::currentShape;
        ASSERT_TRUE(oval);
        choose(tool);
        EXPECT_EQ(Contour::currentShape, nullptr);
        doc->setMarkingPolygonFlag(true);
        for (const QPoint px : {QPoint(60, 60), QPoint(80, 60), QPoint(80, 80)})
            click(px);
        EXPECT_EQ(oval->getPoints().size(), 2);
        ASSERT_TRUE(doc->getMarkingPolygon());
        EXPECT_EQ(doc->getMarkingPolygon()->getPoints().size(), 3);
        doc->setMarkingPolygonFlag(false);
        doc->setMarkingPolygon(nullptr);
    }
}

TEST_F(Tools, MarkingPolygonTakesEveryClick)
{
    doc->setMarkingPolygonFlag(true);
    choose(bar->getLineButtons().front()); // another tool: the marking polygon still wins
    click({10, 10});
    click({50, 10});
    const ContourPtr marking = doc->getMarkingPolygon();
    ASSERT_TRUE(marking);
    EXPECT_EQ(marking->getPoints().size(), 2);
    EXPECT_TRUE(doc->getLinesx().isEmpty());
    EXPECT_DOUBLE_EQ(marking->getOpacity(), 0.3);
    // Space held over the line tool pans and adds nothing; the pan button (the tool chosen when a
    // map opens) is another tool, and the outline takes its click.
    QTest::keyPress(canvas, Qt::Key_Space);
    click({50, 50});
    QTest::keyRelease(canvas, Qt::Key_Space);
    EXPECT_EQ(marking->getPoints().size(), 2);
    choose(settings->getPanButton());
    click({10, 50});
    EXPECT_EQ(marking->getPoints().size(), 3);
    EXPECT_TRUE(doc->getLinesx().isEmpty());
    EXPECT_EQ(doc->getContoursx().size(), 1); // a tool change started no shape of its own
}

TEST_F(Tools, MarkingRightAfterPlacingAShapeStartsItsOwnOutline)
{
    // Edit > Select turned on while a polygon or an oval is still being placed: the clicks draw
    // the outline and leave the shape as it was.
    EditShapePanel* panel = bar->getEditShapePanel();
    for (QAbstractButton* place : {panel->getPlacePolygonButton(), panel->getPlaceOvalButton()}) {
        doc->setMarkingPolygon(nullptr);
        choose(place);
        click({10, 10});
        click({60, 40});
        const ContourPtr shape = Contour::currentShape;
        ASSERT_TRUE(shape);
        const QList<Point> placed = shape->getPoints();
        doc->setMarkingPolygonFlag(true); // what the menu item does
        doc->setMarkingPolygon(nullptr);
        click({100, 100});
        click({150, 100});
        click({120, 150});
        const ContourPtr marking = doc->getMarkingPolygon();
        ASSERT_TRUE(marking);
        EXPECT_NE(marking, shape);
        EXPECT_EQ(marking->getPoints().size(), 3);
        EXPECT_EQ(shape->getPoints(), placed);
        doc->setMarkingPolygonFlag(false);
    }
}

} // namespace
