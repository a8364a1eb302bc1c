// The canvas's notes, right button, pan, focus, area selection and style updates, driven as a
// user drives them on the real canvas with its side panels.
#include "test_ui_tools_fixture.h"

namespace {

// ---------------------------------------------------------------------------------------------
// Notes, cells, the right button and the pan.

TEST_F(Tools, NoteToolOpensTheNoteOfACellOrMakesOne)
{
    choose(settings->getAddNoteButton());
    const QPoint cellPixel(40, 40); // column 1, row 0 (shifted down half a cell)
    const std::optional<QPoint> cell = canvas->getSelectedHex(cellPixel.x(), cellPixel.y());
    ASSERT_TRUE(cell);
    click(cellPixel);
    ASSERT_EQ(canvas->openedNotes.size(), 1);
    const model::NotePtr note = canvas->openedNotes.front();
    EXPECT_EQ(note->getTitle(), QStringLiteral("New Note"));
    ASSERT_TRUE(doc->getNotesMap().count(NoteKey(*cell)));
    EXPECT_EQ(doc->getNotesMap().at(NoteKey(*cell)), note);
    EXPECT_EQ(QPoint(doc->getSelectedx(), doc->getSelectedy()), *cell);
    // The same cell again opens that note.
    click(cellPixel);
    ASSERT_EQ(canvas->openedNotes.size(), 2);
    EXPECT_EQ(canvas->openedNotes[1], note);
    // A map item with a note: its note opens.
    choose(mapItemButton(QStringLiteral("Tavern")));
    click({200, 200});
    const MapItemPtr tavern = doc->getMapItemsx().front();
    choose(settings->getAddNoteButton());
    click({205, 195});
    ASSERT_EQ(canvas->openedNotes.size(), 3);
    EXPECT_EQ(canvas->openedNotes[2], doc->getNotesMap().at(NoteKey(tavern->getId())));
}

TEST_F(Tools, RightClickReportsTheCellOrNone)
{
    click({40, 40}, Qt::RightButton);
    click({5000, 5000}, Qt::RightButton); // outside the map: no cell
    ASSERT_EQ(canvas->rightClicks.size(), 2);
    EXPECT_EQ(canvas->rightClicks[0], QPoint(1, 0));
    EXPECT_EQ(canvas->rightClicks[1], QPoint(-1, -1));
}

class LargeMapTools : public Tools {
public:
    QSize cells() const override { return QSize(120, 100); }
};

TEST_F(LargeMapTools, SpaceBarPansInsteadOfDrawing)
{
    QScrollBar* h = scroll->horizontalScrollBar();
    QScrollBar* v = scroll->verticalScrollBar();
    h->setValue(100);
    v->setValue(100);
    ASSERT_EQ(h->value(), 100);
    choose(bar->getLineButtons().front());
    // An earlier press elsewhere leaves a press point behind, and the shape selection tool
    // stores none of its own; the pan must not start from the old one.
    click({400, 300});
    bar->getNewLineButton()->click();
    while (mark() > 0)
        doc->undo();
    choose(bar->getEditShapePanel()->getSelectShapeButton());
    const std::string before = saved();
    QTest::keyPress(canvas, Qt::Key_Space);
    EXPECT_TRUE(doc->isSpaceDown());
    // The pointer moves over the window; each event is in the canvas's coordinates of the moment.
    auto at = [&](QPoint onView) { return canvas->mapFrom(scroll->viewport(), onView); };
    press(at({50, 50}));
    moveHeld(at({30, 40}), Qt::LeftButton);
    moveHeld(at({10, 30}), Qt::LeftButton);
    release(at({10, 30}));
    // The press point stayed under the pointer: the view moved by the pointer's 40 x 20 pixels.
    EXPECT_EQ(h->value(), 140);
    EXPECT_EQ(v->value(), 120);
    EXPECT_EQ(saved(), before);
    QTest::keyRelease(canvas, Qt::Key_Space);
    EXPECT_FALSE(doc->isSpaceDown());
    // The tool is back.
    choose(bar->getLineButtons().front());
    drag({{150, 150}, {170, 160}, {190, 170}});
    EXPECT_EQ(doc->getLinesx().size(), 1);
}

// A zoom leaves the keyboard on the map that had it: space held then pans instead of drawing, and
// does not press the zoom button again.
TEST_F(LargeMapTools, ZoomButtonsLeaveTheKeyboardOnTheMap)
{
    click({400, 300});
    ASSERT_EQ(frame->focusWidget(), canvas);
    QTest::mouseClick(settings->getZoomInButton(), Qt::LeftButton);
    QTest::mouseClick(settings->getZoomOutButton(), Qt::LeftButton);
    EXPECT_EQ(frame->focusWidget(), canvas);
    choose(bar->getLineButtons().front());
    const int zoomed = canvas->getHexHeight();
    QScrollBar* h = scroll->horizontalScrollBar();
    h->setValue(100);
    QTest::keyPress(frame->focusWidget(), Qt::Key_Space);
    auto at = [&](QPoint onView) { return canvas->mapFrom(scroll->viewport(), onView); };
    press(at({50, 50}));
    moveHeld(at({30, 40}), Qt::LeftButton);
    release(at({30, 40}));
    QTest::keyRelease(frame->focusWidget(), Qt::Key_Space);
    EXPECT_EQ(h->value(), 120);
    EXPECT_EQ(canvas->getHexHeight(), zoomed);
    EXPECT_TRUE(doc->getLinesx().isEmpty());
}

// A gesture begun with space held only pans: neither its release nor its click reaches an editor
// or a tool that never saw its press.
TEST_F(Tools, SpaceHeldClickReachesNoEditorOrTool)
{
    // The line editor set to extend a line at its end.
    const LinePtr line = addFourPointLine(Line::Style::SOLID);
    choose(bar->getSelectLineButton());
    click({25, 11});
    ASSERT_EQ(doc->getCurrentLine(), line);
    click({100, 10});
    ASSERT_EQ(doc->getLineEditor()->getPrependOrPostpend(), 1);
    std::string before = saved();
    QTest::keyPress(canvas, Qt::Key_Space);
    click({100, 10});
    click({120, 10});
    EXPECT_EQ(line->getPoints().size(), 4);
    EXPECT_EQ(saved(), before);
    QTest::keyRelease(canvas, Qt::Key_Space);

    // A styled-line tool with no current line.
    choose(bar->getLineButtons().front());
    bar->getNewLineButton()->click();
    ASSERT_EQ(doc->getCurrentLine(), nullptr);
    before = saved();
    const int from = mark();
    QTest::keyPress(canvas, Qt::Key_Space);
    click({60, 60});
    EXPECT_EQ(doc->getLinesx().size(), 1);
    EXPECT_EQ(saved(), before);
    EXPECT_EQ(mark(), from);
    // Space released: the tool is back.
    QTest::keyRelease(canvas, Qt::Key_Space);
    click({60, 60});
    EXPECT_EQ(doc->getLinesx().size(), 2);
}

// Space pressed during a drag: the pan starts where the pointer is, without a jump back to the
// press, and follows the pointer; released, the drag goes on drawing the same line.
TEST_F(LargeMapTools, SpaceInTheMiddleOfADragPansFromThePointer)
{
    QScrollBar* h = scroll->horizontalScrollBar();
    QScrollBar* v = scroll->verticalScrollBar();
    h->setValue(100);
    v->setValue(100);
    choose(bar->getLineButtons().front());
    auto at = [&](QPoint onView) { return canvas->mapFrom(scroll->viewport(), onView); };
    press(at({50, 50}));
    moveHeld(at({80, 60}), Qt::LeftButton);
    const LinePtr line = doc->getCurrentLine();
    ASSERT_TRUE(line);
    const qsizetype drawn = line->getPoints().size();
    QTest::keyPress(canvas, Qt::Key_Space);
    moveHeld(at({82, 60}), Qt::LeftButton);
    EXPECT_EQ(h->value(), 98);
    EXPECT_EQ(v->value(), 100);
    moveHeld(at({62, 40}), Qt::LeftButton);
    EXPECT_EQ(h->value(), 118);
    EXPECT_EQ(v->value(), 120);
    EXPECT_EQ(line->getPoints().size(), drawn);
    QTest::keyRelease(canvas, Qt::Key_Space);
    moveHeld(at({70, 50}), Qt::LeftButton);
    release(at({70, 50}));
    EXPECT_EQ(h->value(), 118);
    EXPECT_EQ(v->value(), 120);
    EXPECT_EQ(doc->getLinesx().size(), 1);
    EXPECT_EQ(line->getPoints().size(), drawn + 2);
    EXPECT_EQ(doc->getCurrentLine(), nullptr);
}

// The canvas hears space only while it has the keyboard: losing it ends the pan, so a space let go
// over another field does not leave the canvas panning.
TEST_F(Tools, LosingTheKeyboardEndsTheSpacePan)
{
    choose(bar->getFreehandLineButton());
    QTest::keyPress(canvas, Qt::Key_Space);
    ASSERT_TRUE(doc->isSpaceDown());
    QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
    QApplication::sendEvent(canvas, &out);
    QTest::keyRelease(bar->getArbLineWidthSpinner(), Qt::Key_Space);
    EXPECT_FALSE(doc->isSpaceDown());
    drag({{150, 150}, {170, 160}, {190, 170}});
    EXPECT_EQ(doc->getLinesx().size(), 1);
}

// A press or a drag on the map leaves the keyboard where it was; a click gives it to the canvas.
TEST_F(Tools, OnlyAClickTakesTheKeyboard)
{
    QLineEdit* field = bar->getTextField();
    field->setFocus();
    ASSERT_EQ(frame->focusWidget(), field);
    choose(bar->getLineButtons().front());
    drag({{150, 150}, {170, 160}, {190, 170}});
    EXPECT_EQ(frame->focusWidget(), field);
    click({200, 200});
    EXPECT_EQ(frame->focusWidget(), canvas);
}

// A number typed into a palette field and not yet committed, then a drag on the map: the field
// keeps the keyboard, and what the drag makes has the value the field shows.
TEST_F(Tools, ADragMakesWhatTheTypedNumberFieldShows)
{
    struct Case {
        const char* name;
        HexBar::Tab tab;
        std::function<QAbstractSpinBox*()> field;
        std::function<QAbstractButton*()> tool;
        std::function<double()> made;
    };
    const std::vector<Case> cases{
        {"freehand line width", HexBar::CUSTOM_LINES, [&] { return bar->getArbLineWidthSpinner(); },
         [&] { return bar->getFreehandLineButton(); },
         [&] { return doc->getLinesx().isEmpty() ? 0.0 : doc->getLinesx().back()->getWidth(); }},
        {"shape border width", HexBar::SHAPES, [&] { return bar->getEditShapePanel()->getBorderWidthSpinner(); },
         [&] { return bar->getEditShapePanel()->getPlacePolygonButton(); },
         [&] { return doc->getContoursx().isEmpty() ? 0.0 : doc->getContoursx().back()->getWidth(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bar->setCurrentIndex(c.tab);
        choose(c.tool());
        QAbstractSpinBox* field = c.field();
        field->setFocus();
        ASSERT_EQ(frame->focusWidget(), field);
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("12"));
        drag({{150, 150}, {170, 160}, {190, 170}});
        EXPECT_DOUBLE_EQ(c.made(), 12 * 300.0 / kCell);
        EXPECT_EQ(frame->focusWidget(), field);
    }
}

TEST_F(Tools, ExportAreaSelectionStoresItsCorners)
{
    doc->setSelectingAreaForSave(true);
    drag({{20, 30}, {60, 60}, {90, 80}});
    EXPECT_EQ(doc->getSaveAreaStartPt(), QPoint(20, 30));
    EXPECT_EQ(doc->getSaveAreaEndPt(), QPoint(90, 80));
    EXPECT_EQ(mark(), 0);
    // A click selects an empty area and places nothing, whatever tool is chosen.
    QAbstractButton* line = bar->getLineButtons().front();
    for (QAbstractButton* tool : {mapItemButton(QStringLiteral("Tavern")), line}) {
        choose(tool);
        click({120, 110});
        EXPECT_EQ(doc->getSaveAreaStartPt(), QPoint(120, 110));
        EXPECT_EQ(doc->getSaveAreaEndPt(), QPoint(120, 110));
    }
    EXPECT_EQ(mark(), 0);
    EXPECT_TRUE(doc->getMapItemsx().isEmpty());
    EXPECT_TRUE(doc->getLinesx().isEmpty());
}

TEST_F(Tools, ClicksAnywhereWithEveryToolNeverFail)
{
    // Every tool of the group, clicked and dragged on and off the map and past its corner.
    QList<QAbstractButton*> tools = bar->getButtonGroup()->buttons();
    for (QAbstractButton* tool : tools) {
        tool->click();
        for (const QPoint px : {QPoint(0, 0), QPoint(1, 1), QPoint(299, 401), QPoint(5000, 5000)}) {
            click(px);
            click(px, Qt::RightButton);
            drag({px, px + QPoint(20, 20), px + QPoint(40, 10)});
        }
        QTest::keyClick(canvas, Qt::Key_Backspace);
        QTest::keyClick(canvas, Qt::Key_Delete);
    }
    // Nothing reached the user as a failure.
    for (const shelltest::Asked& a : guard.prompter->asked)
        EXPECT_NE(a.type, Prompter::Kind::Error) << a.title.toStdString() << ": " << a.text.toStdString();
}

TEST_F(Tools, UpdateTemplatesRestylesByTypeKeyAndTags)
{
    const auto& [name, style] = *model::LineSetting::LINE_SETTINGS().begin();
    auto typed = std::make_shared<Line>(name, QString(), QColor(1, 1, 1), 1.0, Line::Style::SOLID, false,
                                        Line::Creation_Style::BASIC);
    doc->addLine(typed);
    const QString textStyle = model::TextSetting::TEXT_SETTINGS().begin()->first;
    auto tagged = std::make_shared<Text>(QString(), QStringLiteral("a"), QStringLiteral("x ") + textStyle,
                                         QStringLiteral("Serif"), 0, 10.0f, QColor(1, 1, 1), 0.0f, QColor(), 10, 10,
                                         0.0);
    auto keyedOnly = std::make_shared<Text>(textStyle, QStringLiteral("b"), QStringLiteral("natural"),
                                            QStringLiteral("Serif"), 0, 10.0f, QColor(1, 1, 1), 0.0f, QColor(), 10,
                                            10, 0.0);
    doc->addText(tagged);
    doc->addText(keyedOnly);
    canvas->updateTemplates();
    EXPECT_EQ(typed->getColor(), style->getColor());
    EXPECT_DOUBLE_EQ(typed->getWidth(), double(style->getWidth()));
    EXPECT_EQ(tagged->getColor(), model::TextSetting::TEXT_SETTINGS().get(textStyle)->getColor());
    EXPECT_EQ(keyedOnly->getColor(), QColor(1, 1, 1));
}

TEST(CanvasGeometry, DistanceToASegment)
{
    EXPECT_DOUBLE_EQ(MapPanel::distancePtToLine(5, 5, QPoint(1, 1), QPoint(1, 1)), std::numeric_limits<double>::max());
    EXPECT_DOUBLE_EQ(MapPanel::distancePtToLine(5, 3, QPoint(0, 0), QPoint(10, 0)), 3.0);
    EXPECT_DOUBLE_EQ(MapPanel::distancePtToLine(-4, 3, QPoint(0, 0), QPoint(10, 0)), 5.0);
    EXPECT_DOUBLE_EQ(MapPanel::distancePtToLine(13, 4, QPoint(0, 0), QPoint(10, 0)), 5.0);
}

} // namespace
