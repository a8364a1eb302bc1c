// The hex-map tool's terrain brush is one more tool of the palette: every mode and step that the
// canvas takes before its tools (the area selection, the marking polygon, the space pan, the right
// button, label and map-item drags) keeps its place with a brush chosen, exactly as with a
// styled-line tool; where a tool acts, the brush paints.
#include <gtest/gtest.h>

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <functional>

#include "app/EditorWindow.h"
#include "app/TerrainBar.h"
#include "model/Contour.h"
#include "model/Line.h"
#include "model/MapData.h"
#include "model/MapItem.h"
#include "model/Text.h"
#include "palette/HexBar.h"
#include "palette/ImageToggleButton.h"
#include "test_ui_hextool_support.h"

using namespace mapgen;
using namespace hextooltest;

namespace {

enum class Tool { Brush, StyledLine };

// One map window with the chosen tool, and the pointer on its canvas.
struct Desk {
    HexMapPanel* canvas = nullptr;
    Tilesketcher* app = nullptr;
    Tool tool = Tool::Brush;
    // The objects a row puts on the map.
    TextPtr label;
    MapItemPtr item;
    LinePtr line;

    MapData& doc() const { return *canvas->getData(); }
    HexBar* palette() const { return canvas->getHexBar(); }
    QScrollArea* scroll() const { return app->getEditorWindow()->getScrollPane(); }
    // A point of the scroll pane's view in the canvas's pixels of the moment.
    QPoint onView(QPoint p) const { return canvas->mapFrom(scroll()->viewport(), p); }
    void press(QPoint p, Qt::MouseButton b = Qt::LeftButton) const { QTest::mousePress(canvas, b, {}, p); }
    void release(QPoint p, Qt::MouseButton b = Qt::LeftButton) const { QTest::mouseRelease(canvas, b, {}, p); }
    void moveHeld(QPoint p) const
    {
        QMouseEvent e(QEvent::MouseMove, QPointF(p), canvas->mapToGlobal(QPointF(p)), Qt::NoButton, Qt::LeftButton,
                      Qt::NoModifier);
        QApplication::sendEvent(canvas, &e);
    }
    void drag(const QList<QPoint>& path) const
    {
        press(path.front());
        for (const QPoint& p : path.mid(1))
            moveHeld(p);
        release(path.back());
    }
    void click(QPoint p, Qt::MouseButton b = Qt::LeftButton) const { QTest::mouseClick(canvas, b, {}, p); }
    void menu(const char* name, const char* item) const { findMenuItem(canvas->getMenuBar(), name, item)->trigger(); }
};

struct ModeCase {
    const char* name;
    std::function<void(Desk&)> turnOn;
    std::function<void(Desk&)> gesture;
    // What the mode itself must have done.
    std::function<void(Desk&)> expect;
    // The row without a mode: the chosen tool acts.
    bool toolActs = false;
    // A right press starts a line of a line tool, as a left one does.
    bool lineToolPresses = false;
};

QStringList terrainOf(const MapData& doc)
{
    QStringList types;
    for (const auto& column : doc.getTerrain())
        for (const auto& cell : column)
            types << cell.getType();
    return types;
}

void expectAreaFrom(Desk& d, const char* item)
{
    d.menu("File", item);
    ASSERT_TRUE(d.doc().isSelectingAreaForSave());
}

const QList<QPoint> kStroke{cellMiddle(2, 3), cellMiddle(3, 3), cellMiddle(4, 3)};

std::vector<ModeCase> modeCases()
{
    return {
        {"NoMode", [](Desk&) {}, [](Desk& d) { d.drag(kStroke); },
         [](Desk& d) {
             if (d.tool == Tool::Brush) {
                 for (int c : {2, 3, 4})
                     EXPECT_EQ(d.doc().getTerrain()[c][3].getType(), QStringLiteral("Ocean"));
             } else {
                 EXPECT_EQ(d.doc().getLinesx().size(), 1);
             }
         },
         true},
        {"ExportArea", [](Desk& d) { expectAreaFrom(d, "Select Area, Resize and Export as PNG Image"); },
         [](Desk& d) { d.drag(kStroke); },
         [](Desk& d) {
             EXPECT_EQ(d.doc().getSaveAreaStartPt(), kStroke.front());
             EXPECT_EQ(d.doc().getSaveAreaEndPt(), kStroke.back());
         }},
        {"PrintArea", [](Desk& d) { expectAreaFrom(d, "Select and Print Area"); }, [](Desk& d) { d.drag(kStroke); },
         [](Desk& d) {
             EXPECT_EQ(d.doc().getSaveAreaStartPt(), kStroke.front());
             EXPECT_EQ(d.doc().getSaveAreaEndPt(), kStroke.back());
         }},
        {"UploadArea", [](Desk& d) { expectAreaFrom(d, "Upload"); }, [](Desk& d) { d.drag(kStroke); },
         [](Desk& d) {
             EXPECT_EQ(d.doc().getSaveAreaStartPt(), kStroke.front());
             EXPECT_EQ(d.doc().getSaveAreaEndPt(), kStroke.back());
         }},
        // Edit > Select: a drag of two moves and two clicks give the marking polygon four points.
        {"MarkingPolygon", [](Desk& d) { d.menu("Edit", "Select"); },
         [](Desk& d) {
             d.drag(kStroke);
             d.click(cellMiddle(4, 5));
             d.click(cellMiddle(2, 5));
         },
         [](Desk& d) {
             const ContourPtr marking = d.doc().getMarkingPolygon();
             ASSERT_TRUE(marking);
             EXPECT_EQ(marking->getPoints().size(), 4);
         }},
        // Space held: the drag moves the view by the pointer's 40 x 20 pixels.
        {"SpaceHeld",
         [](Desk& d) {
             d.scroll()->horizontalScrollBar()->setValue(200);
             d.scroll()->verticalScrollBar()->setValue(200);
             QTest::keyPress(d.canvas, Qt::Key_Space);
         },
         [](Desk& d) {
             d.press(d.onView({300, 300}));
             d.moveHeld(d.onView({280, 290}));
             d.moveHeld(d.onView({260, 280}));
             d.release(d.onView({260, 280}));
             QTest::keyRelease(d.canvas, Qt::Key_Space);
         },
         [](Desk& d) {
             EXPECT_EQ(d.scroll()->horizontalScrollBar()->value(), 240);
             EXPECT_EQ(d.scroll()->verticalScrollBar()->value(), 220);
         }},
        {"RightClick", [](Desk&) {}, [](Desk& d) { d.click(cellMiddle(3, 3), Qt::RightButton); },
         [](Desk& d) {
             ASSERT_NE(d.canvas->getPastePopup(), nullptr);
             EXPECT_TRUE(d.canvas->getPastePopup()->isVisible());
             d.canvas->getPastePopup()->hide();
         },
         false, true},
        // The label being edited, anchored at pixel (240, 210): its anchor dragged by (40, 30).
        {"LabelDrag",
         [](Desk& d) {
             d.label = std::make_shared<Text>(QStringLiteral(""), QStringLiteral("Ford"), QString(),
                                              QStringLiteral("Arial"), 0, 60.0f, QColor(Qt::black), 0.0f,
                                              QColor(Qt::white), 1500, 1500, 0.0);
             d.doc().addText(d.label);
             d.palette()->setTextBeingEdited(d.label);
         },
         [](Desk& d) { d.drag({{240, 210}, {260, 225}, {280, 240}}); },
         [](Desk& d) { EXPECT_EQ(d.label->getLocation(), QPoint(1750, 1714)); }},
        // The map item being edited, at pixel (480, 420), with a line still current: dragged by
        // (40, 30).
        {"MapItemDrag",
         [](Desk& d) {
             d.item = std::make_shared<MapItem>(QStringLiteral("Tavern"), QString(), QPoint(3000, 3000), QColor(),
                                                QColor(), 100, 100, 0, QColor(), QColor(), QStringLiteral("BA1"));
             d.doc().addMapItem(d.item);
             MapItem::currentMapItem = d.item;
             auto line = std::make_shared<Line>(QString(), QColor(Qt::black), 15.0, Line::Style::SOLID, false,
                                                Line::Creation_Style::BASIC);
             line->setPointsx({makePoint(100, 100), makePoint(400, 100)});
             d.doc().addLine(line);
             d.canvas->setCurrentLine(line);
         },
         [](Desk& d) { d.drag({{480, 420}, {500, 435}, {520, 450}}); },
         [](Desk& d) { EXPECT_EQ(d.item->getLocation(), QPoint(3250, 3214)); }},
        // "Snap Line Points" on and a line still current: a click of the line tool adds a snapped
        // point to it; a click of the brush paints its cell and leaves the line as it was.
        {"SnappedClickBesideACurrentLine",
         [](Desk& d) {
             d.palette()->getLineSnapCheckBox()->setChecked(true);
             d.line = std::make_shared<Line>(QString(), QColor(Qt::black), 15.0, Line::Style::SOLID, true,
                                             Line::Creation_Style::BASIC);
             d.line->setPointsx({makePoint(100, 100), makePoint(400, 100)});
             d.doc().addLine(d.line);
             d.canvas->setCurrentLine(d.line);
         },
         [](Desk& d) { d.click(cellMiddle(3, 3)); },
         [](Desk& d) {
             if (d.tool == Tool::Brush) {
                 EXPECT_EQ(d.doc().getTerrain()[3][3].getType(), QStringLiteral("Ocean"));
                 EXPECT_EQ(d.line->getPoints().size(), 2) << "the brush's click drew the snapped line too";
             } else {
                 EXPECT_EQ(d.line->getPoints().size(), 3);
             }
         },
         true},
    };
}

class BrushModes : public HexToolTest, public ::testing::WithParamInterface<std::tuple<ModeCase, Tool>> {
protected:
    void TearDown() override
    {
        MapItem::currentMapItem.reset();
        HexToolTest::TearDown();
    }
};

TEST_P(BrushModes, TheModeComesBeforeTheTool)
{
    const auto& [mode, tool] = GetParam();
    Desk d;
    d.app = app;
    d.tool = tool;
    d.canvas = generate();
    ASSERT_NE(d.canvas, nullptr);
    app->getEditorWindow()->activateWindow();
    QApplication::processEvents();
    if (tool == Tool::Brush)
        app->getTerrainBar()->button(QStringLiteral("Ocean"))->click();
    else
        d.palette()->getLineButtons().front()->click();
    mode.turnOn(d);
    const QStringList terrainBefore = terrainOf(d.doc());
    const qsizetype linesBefore = d.doc().getLinesx().size();

    mode.gesture(d);
    QApplication::processEvents();

    mode.expect(d);
    EXPECT_FALSE(app->getTerrainBar()->isStrokeOpen());
    if (!mode.toolActs) {
        EXPECT_EQ(terrainOf(d.doc()), terrainBefore) << "the brush painted";
        if (!mode.lineToolPresses || tool == Tool::Brush) {
            EXPECT_EQ(d.doc().getLinesx().size(), linesBefore) << "the line tool drew";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    HexTool, BrushModes,
    ::testing::Combine(::testing::ValuesIn(modeCases()), ::testing::Values(Tool::Brush, Tool::StyledLine)),
    [](const ::testing::TestParamInfo<BrushModes::ParamType>& info) {
        return std::string(std::get<0>(info.param).name)
               + (std::get<1>(info.param) == Tool::Brush ? "_Brush" : "_StyledLine");
    });

// A stroke ends with its own release, and a drag whose press the brush never saw paints nothing.
TEST_F(HexToolTest, BrushPaintsOnlyTheStrokesItsPressBegan)
{
    HexMapPanel* canvas = generateSmall();
    ASSERT_NE(canvas, nullptr);
    MapData& data = *canvas->getData();
    TerrainBar* bar = app->getTerrainBar();
    bar->button(QStringLiteral("Swamp"))->click();
    // A press with space held pans; space let go, the rest of that drag paints nothing.
    QTest::keyPress(canvas, Qt::Key_Space);
    QTest::mousePress(canvas, Qt::LeftButton, {}, cellMiddle(1, 1));
    QTest::keyRelease(canvas, Qt::Key_Space);
    QMouseEvent move(QEvent::MouseMove, QPointF(cellMiddle(3, 1)), canvas->mapToGlobal(QPointF(cellMiddle(3, 1))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &move);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, cellMiddle(3, 1));
    for (int c : {1, 2, 3})
        EXPECT_EQ(data.getTerrain()[c][1].getType(), QStringLiteral("Empty"));
    EXPECT_EQ(data.getUndoStack().getActions().size(), 0);
    // A double click (press, release, double click, release) is two strokes on one cell: one undo
    // step.
    const QPoint at = cellMiddle(5, 5);
    QTest::mouseClick(canvas, Qt::LeftButton, {}, at);
    QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(at), canvas->mapToGlobal(QPointF(at)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &twice);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, at);
    EXPECT_EQ(data.getTerrain()[5][5].getType(), QStringLiteral("Swamp"));
    EXPECT_EQ(data.getUndoStack().getActions().size(), 1);
    EXPECT_FALSE(bar->isStrokeOpen());
}

} // namespace
