// The settings bar, the show/hide panel and the shape tool panel.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QPushButton>
#include <QScrollArea>

#include "model/MapData.h"
#include "model/MapItem.h"
#include "model/TextureSetting.h"
#include "panels/EditShapePanel.h"
#include "panels/SettingsBar.h"
#include "panels/ShowHidePanel.h"
#include "model/CellSize.h"
#include "util/ButtonGroupWithListener.h"
#include "util/ColorChooser.h"
#include "util/FixedSwatchChooserPanel.h"
#include "util/FlowScrollLayout.h"

using namespace mapgen;

// Six boxes of the panel's switch list are visible, in the order compared below. The getters after
// that give the defaults of a new panel. A click and a setter then show how changes reach the
// panel and the canvas.
TEST(ShowHidePanel, SixSwitchesShownAndAllReadable)
{
    ShowHidePanel panel;
    QStringList shown;
    // Only visible boxes are collected, so boxes the panel keeps hidden do not affect the
    // comparison.
    for (QCheckBox* box : panel.switches())
        if (!box->isHidden())
            shown.append(box->text());
    EXPECT_EQ(shown, (QStringList{"Natural Features", "Political Features", "Infrastructure Features", "Hex Grid",
                                  "Notes on Map", "Labels"}));
    EXPECT_TRUE(panel.isShowNatural());
    EXPECT_TRUE(panel.isShowHexTerrainIcons());
    EXPECT_FALSE(panel.isShowHexBorders());
    EXPECT_FALSE(panel.isNumberHexes());
    EXPECT_TRUE(panel.isShowNotes());
    EXPECT_TRUE(panel.isShowLabels());
    EXPECT_FALSE(panel.isShowUnderlay());

    // The repaint hook only counts calls, so the test can check that one switch toggle asks the
    // canvas for exactly one repaint.
    int repaints = 0;
    CanvasLink link;
    link.repaint = [&] { ++repaints; };
    panel.setMapPanel(link);
    EXPECT_FALSE(panel.switches().last()->isEnabled()); // no tracing image
    // Clicking the fourth switch turns hex borders on and triggers the single repaint counted
    // below.
    panel.switches()[3]->click();
    EXPECT_TRUE(panel.isShowHexBorders());
    EXPECT_EQ(repaints, 1);
    panel.setNumberHexes(true);
    EXPECT_TRUE(panel.isNumberHexes());
}

class Bar : public ::testing::Test {
protected:
    // MapItem::selectType is static and shared by all tests, so it is cleared before and after
    // each one to keep tests independent.
    void SetUp() override { MapItem::resetStatics(); }
    void TearDown() override { MapItem::resetStatics(); }
    // The bar's tool buttons join this group, and the tools set their cursor on this window.
    util::ButtonGroupWithListener group;
    QWidget window;
};

TEST_F(Bar, StartsOnThePanToolWithTheHandCursor)
{
    auto* showHide = new ShowHidePanel;
    // The arguments are grid kind, group, cursor widget, 44, 40, the show/hide panel and the
    // parent. The spinner checks below show that 44 is the width and 40 the height.
    SettingsBar bar(SettingsBar::HEX, &group, &window, 44, 40, showHide, &window);
    EXPECT_TRUE(bar.getPanButton()->isChecked());
    EXPECT_EQ(group.checkedButton(), bar.getPanButton());
    EXPECT_EQ(window.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(bar.getHexHeightSpinner()->value(), 40);
    EXPECT_EQ(bar.getHexWidthSpinner()->value(), 44);
    // On a hex grid the width spinner stays hidden, while the opacity spinner shows.
    EXPECT_FALSE(bar.getHexWidthSpinner()->isVisibleTo(&bar));
    EXPECT_TRUE(bar.getOpacitySpinner()->isVisibleTo(&bar));
    EXPECT_TRUE(bar.isGMOnly());
    EXPECT_TRUE(bar.isPreserveRatio());
    EXPECT_TRUE(bar.isClassicIconsSet());
    EXPECT_EQ(bar.getShowHidePanel(), showHide);
    EXPECT_EQ(bar.getToolGuide()->toPlainText(),
              QStringLiteral("Tool Guide: Instructions for a selected button/tool are noted here."));

    // Picking another tool unchecks pan through the shared group and puts the cursor back to the
    // arrow.
    bar.getSetElevationButton()->click();
    EXPECT_FALSE(bar.getPanButton()->isChecked());
    EXPECT_EQ(window.cursor().shape(), Qt::ArrowCursor);
    bar.getPanButton()->click();
    EXPECT_EQ(bar.getToolGuide()->toPlainText(), QStringLiteral("Tool Guide: Click and drag the map to move it."));
}

TEST_F(Bar, OpacityIsAFraction)
{
    SettingsBar bar(SettingsBar::HEX, &group, &window, 44, 40, new ShowHidePanel);
    EXPECT_FLOAT_EQ(bar.getOpacity(), 0.2f);
    // The spinner holds a percentage and the getter divides it by 100. So 35 gives 0.35, 100 gives
    // 1.0, and the default reads 0.2.
    bar.getOpacitySpinner()->setValue(35);
    EXPECT_FLOAT_EQ(bar.getOpacity(), 0.35f);
    bar.getOpacitySpinner()->setValue(100);
    EXPECT_FLOAT_EQ(bar.getOpacity(), 1.0f);
}

TEST_F(Bar, NoteToolSetsTheSelectionFilter)
{
    SettingsBar bar(SettingsBar::HEX, &group, &window, 44, 40, new ShowHidePanel);
    QComboBox* combo = bar.getAddNoteCombo();
    EXPECT_EQ(combo->itemText(0), QStringLiteral("All"));
    // A second type is added so the combo has an entry other than All to activate.
    combo->addItem(QStringLiteral("Inn"));
    // Picking the note tool copies the combo's current entry, All, into the selection filter.
    bar.getAddNoteButton()->click();
    EXPECT_EQ(MapItem::selectType, QStringLiteral("All"));
    EXPECT_EQ(bar.getToolGuide()->toPlainText(),
              QStringLiteral("Tool Guide: Click a map hex to add a note to that hex."));
    combo->setCurrentIndex(1);
    // setCurrentIndex alone does not emit activated, which Qt sends only for a user's choice, so
    // the signal is emitted by hand.
    emit combo->activated(1);
    EXPECT_EQ(MapItem::selectType, QStringLiteral("Inn"));
    bar.getPanButton()->click(); // the note tool is deselected
    EXPECT_TRUE(MapItem::selectType.isNull());
    // Once the note tool is off, activating the combo leaves the filter null.
    emit combo->activated(1);
    EXPECT_TRUE(MapItem::selectType.isNull());
}

TEST_F(Bar, SquareGridShowsTheIconChoice)
{
    SettingsBar hex(SettingsBar::HEX, &group, &window, 44, 40, new ShowHidePanel);
    SettingsBar square(SettingsBar::SQUARE, &group, &window, 44, 40, new ShowHidePanel);
    EXPECT_FALSE(hex.getClassicIconsButton()->isVisibleTo(&hex));
    EXPECT_TRUE(square.getClassicIconsButton()->isVisibleTo(&square));
    // A bar built with a null group and a null show/hide panel must throw std::invalid_argument.
    EXPECT_THROW(SettingsBar(SettingsBar::HEX, nullptr, &window, 44, 40, nullptr), std::invalid_argument);
}

TEST(FlowInPalette, SixtyPixelButtonsGoThreeToARowInATwoHundredPixelPane)
{
    QScrollArea pane;
    // With no frame and no scroll bars the viewport keeps the full 200 pixels, which the layout
    // wraps against.
    pane.setFrameShape(QFrame::NoFrame);
    pane.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pane.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pane.resize(200, 300);
    auto* panel = new QWidget;
    panel->setContentsMargins(0, 0, 0, 0);
    pane.setWidget(panel);
    auto* layout = new FlowScrollLayout(&pane, panel);
    layout->setContentsMargins(0, 0, 0, 0);
    QList<QPushButton*> buttons;
    for (int i = 0; i < 4; ++i) {
        auto* b = new QPushButton(QString::number(i));
        b->setFixedSize(60, 30);
        layout->addWidget(b);
        buttons.append(b);
    }
    // Showing the pane and processing events lays the buttons out before their positions are read.
    pane.show();
    QApplication::processEvents();
    ASSERT_EQ(pane.viewport()->width(), 200);
    const auto size = layout->computeDesiredSize();
    ASSERT_TRUE(size.has_value());
    EXPECT_EQ(size->width(), 195);
    // Three 60-pixel buttons take 180 pixels and fit the 200-pixel row. So buttons 0 to 2 share a
    // row and button 3 wraps below.
    EXPECT_EQ(buttons[0]->y(), buttons[2]->y());
    EXPECT_GT(buttons[3]->y(), buttons[2]->y());
}

class ShapePanel : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Shape and cell-size statics are shared, so each test starts from a reset. Cells 60 high
        // set the scale between the width spinner and model units.
        Contour::resetStatics();
        CellSize::reset();
        CellSize::setHexSize(66, 60);
        model::TextureSetting::resetForTests();
        // Both textures are registered so the texture fill list has entries to choose from.
        for (const char* name : {"grass", "water"})
            model::TextureSetting::TEXTURES().put(
                QString::fromLatin1(name),
                std::make_shared<model::TextureSetting>(QString::fromLatin1(name), QImage(), QColor(Qt::green), false,
                                                        QString()));
        panel = std::make_unique<EditShapePanel>(&group);
        CanvasLink link;
        // The panel reaches the document through this link, so edits land on doc's undo stack and
        // repaints are counted.
        link.document = [this] { return &doc; };
        link.repaint = [this] { ++repaints; };
        panel->setMapPanel(link);
        oval = std::make_shared<Contour>(Contour::OVAL, Contour::ABOVE, false, false, Fill{QStringLiteral("water")},
                                         Fill{QColor(Qt::darkBlue)}, 0.5, 7.0, false, Line::Creation_Style::BASIC);
        // The panel should read start 30, extent 270 and closure index 1 back into its spinners
        // and closure list.
        oval->setStartanglex(30);
        oval->setEndanglex(270);
        oval->setClosurex(1);
        oval->addPtx(makePoint(100, 100));
        oval->addPtx(makePoint(400, 300));
        doc.addContour(oval);
    }
    void TearDown() override
    {
        panel.reset();
        Contour::resetStatics();
        CellSize::reset();
    }
    // Recorded edits are counted as entries on the document's undo stack.
    qsizetype entries() { return doc.getUndoStack().getActions().size(); }

    util::ButtonGroupWithListener group;
    MapData doc{10, 8, QString()};
    std::unique_ptr<EditShapePanel> panel;
    ContourPtr oval;
    int repaints = 0;
};

TEST_F(ShapePanel, SelectingAndDeselectingAShapeChangesNothing)
{
    const qsizetype before = entries();
    Contour::currentShape = oval;
    // Loading fills the widgets from the shape; this must neither record undoable edits nor change
    // the shape.
    panel->loadShape(*oval);
    EXPECT_EQ(panel->getTextureFillList()->currentText(), QStringLiteral("water"));
    EXPECT_EQ(panel->getBorderColorChooser()->getSelectedColor(), QColor(Qt::darkBlue));
    EXPECT_EQ(panel->getBorderWidthSpinner()->value(), 1); // 60 x 7 / 300 = 1.4
    EXPECT_EQ(panel->getFillOpacitySpinner()->value(), 50);
    EXPECT_EQ(panel->getArcClosureList()->currentIndex(), 1);
    EXPECT_EQ(panel->getStartAngleSpinner()->value(), 30);
    EXPECT_EQ(panel->getExtentAngleSpinner()->value(), 270);
    // The checks after the click show that no entry was added and that fill, width, opacity and
    // closure stayed as loaded.
    panel->getFinishedButton()->click(); // "Save" ends the editing
    EXPECT_EQ(Contour::currentShape, nullptr);
    EXPECT_EQ(entries(), before);
    EXPECT_EQ(oval->getFill(), Fill{QStringLiteral("water")});
    EXPECT_DOUBLE_EQ(oval->getWidth(), 7.0);
    EXPECT_DOUBLE_EQ(oval->getOpacity(), 0.5);
    EXPECT_EQ(oval->getClosure(), 1);
}

TEST_F(ShapePanel, LiveEditsOfTheCurrentShape)
{
    // While a shape is current, each widget change applies to it at once.
    Contour::currentShape = oval;
    const qsizetype before = entries();
    panel->getArcClosureList()->setCurrentIndex(2);
    EXPECT_EQ(oval->getClosure(), 2);
    panel->getArcClosureList()->setCurrentIndex(0);
    EXPECT_EQ(oval->getClosure(), 0);
    panel->getBorderWidthSpinner()->setValue(6);
    // The spinner gives width relative to the cell height, so 6 x 300 / 60 = 30 model units.
    EXPECT_DOUBLE_EQ(oval->getWidth(), 30.0);
    panel->getFillOpacitySpinner()->setValue(80);
    EXPECT_DOUBLE_EQ(oval->getOpacity(), 0.8);
    // The two closure changes, the width and the opacity make four recorded entries.
    EXPECT_EQ(entries(), before + 4);
    panel->getPassableCB()->click();
    EXPECT_TRUE(oval->isPassable());
    panel->getBelowTerrainRB()->click();
    EXPECT_EQ(oval->getLayer(), Contour::BELOW);
    EXPECT_EQ(entries(), before + 4); // flags and layer are not recorded
    panel->getNoFillRB()->click();
    EXPECT_EQ(oval->getFill(), Fill{});
    panel->getTextureFillRB()->click();
    // Going back to a texture fill takes the list's current item, grass, not the shape's earlier
    // water.
    EXPECT_EQ(panel->getSelectedFill(), Fill{QStringLiteral("grass")}); // the list's current item
    EXPECT_EQ(oval->getFill(), Fill{QStringLiteral("grass")});
    // The oval had two points, so removing the last leaves one.
    panel->getRemoveLastPointButton()->click();
    EXPECT_EQ(oval->getPoints().size(), 1);
    EXPECT_GT(repaints, 0);

    // Without a shape being edited the widgets only set what the next shape gets.
    Contour::currentShape.reset();
    // The count is taken after clearing, so only the later widget changes are measured.
    const qsizetype after = entries();
    panel->getBorderWidthSpinner()->setValue(9);
    panel->getArcClosureList()->setCurrentIndex(1);
    EXPECT_EQ(entries(), after);
}

TEST_F(ShapePanel, ToolsRebuildTheControlsAndJoinTheGroup)
{
    // Both tool buttons are in the shared group, so checking one unchecks the other.
    EXPECT_EQ(panel->getPlacePolygonButton()->group(), &group);
    EXPECT_EQ(panel->getSelectShapeButton()->group(), &group);
    EXPECT_TRUE(panel->getBorderLineTypeCombo()->parentWidget()->isHidden());
    Contour::currentShape = oval;
    // Choosing a placing tool ends the editing of the current shape and shows the polygon's line
    // type and point removal.
    panel->getPlacePolygonButton()->click();
    EXPECT_EQ(Contour::currentShape, nullptr);
    EXPECT_FALSE(panel->getBorderLineTypeCombo()->parentWidget()->isHidden());
    EXPECT_FALSE(panel->getRemoveLastPointButton()->isHidden());
    EXPECT_TRUE(panel->getRoomOrCorridorCB()->isHidden());
    EXPECT_TRUE(panel->getArcClosureList()->parentWidget()->isHidden());
    // The oval tool hides those again and shows the room-or-corridor box and the arc closure row.
    panel->getPlaceOvalButton()->click();
    EXPECT_TRUE(panel->getBorderLineTypeCombo()->parentWidget()->isHidden());
    EXPECT_TRUE(panel->getRemoveLastPointButton()->isHidden());
    EXPECT_FALSE(panel->getRoomOrCorridorCB()->isHidden());
    EXPECT_FALSE(panel->getArcClosureList()->parentWidget()->isHidden());
    // A new shape goes above terrain, with a black border and a fill in the fill chooser's colour.
    EXPECT_EQ(panel->getLayer(), Contour::ABOVE);
    EXPECT_EQ(panel->getSelectedBorder(), Fill{QColor(Qt::black)});
    EXPECT_EQ(panel->getSelectedFill(), Fill{panel->getFillColorChooser()->getSelectedColor()});
}
