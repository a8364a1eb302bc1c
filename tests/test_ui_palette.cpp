// The tool palette: tabs, tool guides, tag strings, text sizes, the map-item buttons and filter,
// live edits through the document, and loading selected objects without changing them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>

#include "app/EditorWindow.h"
#include "io/MapLoadSave.h"
#include "model/LineSetting.h"
#include "model/MapData.h"
#include "model/MapItem.h"
#include "model/MapItemSetting.h"
#include "model/TextSetting.h"
#include "model/TextureSetting.h"
#include "palette/HexBar.h"
#include "palette/ImageToggleButton.h"
#include "panels/EditShapePanel.h"
#include "model/CellSize.h"
#include "util/ButtonGroupWithListener.h"
#include "util/ColorChooser.h"
#include "util/FixedSwatchChooserPanel.h"
#include "LayoutPassCounter.h"
#include "test_ui_real_fields.h"

using namespace mapgen;

namespace {

// Builds a map-item catalogue entry from a key, a display name and space-separated tags; the other
// string fields and both extra images stay empty.
std::shared_ptr<model::MapItemSetting> catalogueEntry(const QString& key, const QString& name, const QString& tags,
                                                      QSize image)
{
    // A null QImage means the entry has no picture. A non-empty size gives a solid red image of
    // that size, such as 150 x 100 for the tower, so the palette has an icon to scale.
    QImage img;
    if (!image.isEmpty()) {
        img = QImage(image, QImage::Format_ARGB32);
        img.fill(Qt::red);
    }
    return std::make_shared<model::MapItemSetting>(key, name, tags, QString(), QString(), QString(), QString(), img,
                                                   QImage(), QImage());
}

// Each test gets freshly reset style catalogues and a 66 x 60 hex cell. It also gets two line
// styles, one text style, three map items, and a 10 x 8 map wired to a palette through a
// CanvasLink whose callbacks only count or record.
class Palette : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The catalogues and current-object pointers are static, so every test clears them first.
        // Otherwise entries and selections from an earlier test would leak into button counts and
        // checks.
        model::LineSetting::resetForTests();
        model::TextSetting::resetForTests();
        model::TextureSetting::resetForTests();
        model::MapItemSetting::resetForTests();
        MapItem::resetStatics();
        Contour::resetStatics();
        CellSize::reset();
        // Pixel sizes in the tests below are worked out at this cell: at a cell height of 60 one
        // pixel is five model units, so 30 units show as 6 pixels.
        CellSize::setHexSize(66, 60);
        // Two line styles give the Styled Lines tab two buttons, index 0 "road" and index 1
        // "river". Later tests rely on that count and order.
        auto& lines = model::LineSetting::LINE_SETTINGS();
        lines.put(QStringLiteral("road"), std::make_shared<model::LineSetting>(QStringLiteral("road"), QString(),
                                                                               QColor(120, 90, 40), 30.0f,
                                                                               QStringLiteral("SOLID"), QString()));
        lines.put(QStringLiteral("river"), std::make_shared<model::LineSetting>(QStringLiteral("river"),
                                                                                QStringLiteral("natural"),
                                                                                QColor(40, 90, 200), 40.0f,
                                                                                QStringLiteral("DASHED"), QString()));
        // A single text style, so the Styled Text tab has exactly one button.
        model::TextSetting::TEXT_SETTINGS().put(
            QStringLiteral("Town"), std::make_shared<model::TextSetting>(QStringLiteral("Town"), QString(),
                                                                         QStringLiteral("Arial"), QColor(Qt::black),
                                                                         QColor(Qt::white), 30.0f, 0.0f, 1));
        // Three map items. The tower's 150 x 100 image is larger than the icon bound, the inn's 60
        // x 40 fits, and the watchtower has no image at all. This insertion order is the button
        // order that tests index into.
        auto& items = MapItem::mapItems();
        items.put(QStringLiteral("Casters-Tower"),
                  catalogueEntry(QStringLiteral("Casters-Tower"), QStringLiteral("Caster's Tower"),
                                 QStringLiteral("medieval building scholarly"), QSize(150, 100)));
        items.put(QStringLiteral("Inn"), catalogueEntry(QStringLiteral("Inn"), QStringLiteral("Inn"),
                                                        QStringLiteral("medieval building"), QSize(60, 40)));
        items.put(QStringLiteral("Watchtower"),
                  catalogueEntry(QStringLiteral("Watchtower"), QStringLiteral("Watchtower"),
                                 QStringLiteral("military"), QSize()));

        // The map document exists before the link is set, because the link's document callback
        // hands out this pointer.
        doc = std::make_unique<MapData>(10, 8, QString());
        bar = std::make_unique<HexBar>(0, false);
        // The guide is a child of the palette, so destroying the palette in TearDown frees it too.
        guide = new QPlainTextEdit(bar.get());
        bar->setToolGuide(guide);
        // The canvas callbacks only count repaints and line clears and collect tool command
        // strings. Tests can then see what the palette asked of the map without a real canvas.
        CanvasLink link;
        link.document = [this] { return doc.get(); };
        link.repaint = [this] { ++repaints; };
        link.clearCurrentLine = [this] { ++clearedLines; };
        link.toolAction = [this](const util::ActionEvent& e) { toolCommands.append(e.command); };
        bar->setMapPanel(link);
    }

    // The palette is destroyed before the static catalogues and current objects are reset. In the
    // caption test the pointer has been released to a window, so reset does nothing there.
    void TearDown() override
    {
        bar.reset();
        MapItem::resetStatics();
        Contour::resetStatics();
        CellSize::reset();
    }

    // Number of actions on the document's undo stack. Tests take it before and after an edit to
    // count how many history steps the edit made.
    qsizetype entries() { return doc->getUndoStack().getActions().size(); }

    std::unique_ptr<MapData> doc;
    std::unique_ptr<HexBar> bar;
    QPlainTextEdit* guide = nullptr;
    // Counters filled by the CanvasLink callbacks set up in SetUp.
    int repaints = 0;
    int clearedLines = 0;
    QStringList toolCommands;
};

} // namespace

// Six tabs in a fixed order on the east side. With the second constructor argument true, the line
// and shape tabs gain "/Walls" and "/Rooms" in their captions.
TEST_F(Palette, SixTabsInOrderDownTheRightSide)
{
    ASSERT_EQ(bar->count(), 6);
    const QStringList expected{"Styled Lines", "Custom Lines", "Shapes", "Styled Text", "Custom Text", "Map Items"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(bar->tabText(i), expected[i]);
    EXPECT_EQ(bar->tabPosition(), QTabWidget::East);
    HexBar square(0, true);
    EXPECT_EQ(square.tabText(0), QStringLiteral("Styled Lines/Walls"));
    EXPECT_EQ(square.tabText(2), QStringLiteral("Shapes/Rooms"));
}

// The shape tool panel stands 250 x 2000 pixels in its scroll pane, so the "Shapes" tab scrolls
// down the panel's whole height.
TEST_F(Palette, ShapesTabScrollsOverTheWholePanel)
{
    // The Shapes tab's page is a scroll area that wraps the shape panel itself.
    auto* area = qobject_cast<QScrollArea*>(bar->widget(HexBar::SHAPES));
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->widget(), bar->getEditShapePanel());
    bar->resize(320, 700);
    bar->show();
    bar->setCurrentIndex(HexBar::SHAPES);
    // One pass of events lets the show and the tab change lay out before any size is read.
    QApplication::processEvents();
    EXPECT_EQ(bar->getEditShapePanel()->size(), QSize(250, 2000));
    // The scroll range is the panel height minus the visible height; with a 650-pixel viewport,
    // for example, the maximum is 1350.
    EXPECT_EQ(area->verticalScrollBar()->maximum(), 2000 - area->viewport()->height());
}

namespace {

// The controls on the palette's shown tab that are cut: a button or label narrower than its
// caption needs, or any control (lists, number boxes and text fields too) reaching past what the
// tab shows of it (its scroll pane's visible area, or the tab).
QStringList cutControls(const HexBar& bar)
{
    QStringList cut;
    QWidget* page = bar.currentWidget();
    for (QWidget* w : page->findChildren<QWidget*>()) {
        QString name;
        // Only buttons and labels have captions, and only captioned widgets get the width check
        // against their size hint.
        if (const auto* button = qobject_cast<QAbstractButton*>(w))
            name = button->text();
        else if (const auto* label = qobject_cast<QLabel*>(w))
            name = label->text();
        const bool captioned = !name.isEmpty();
        // Line edits owned by a spin box or combo box are those boxes' inner editors. They are
        // skipped here and checked through their owning control, so one box is not reported twice.
        const bool control = qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w)
            || (qobject_cast<QLineEdit*>(w) && !qobject_cast<QAbstractSpinBox*>(w->parentWidget())
                && !qobject_cast<QComboBox*>(w->parentWidget()));
        // Skips widgets that have neither a caption nor a control role, and widgets hidden on this
        // page, such as the controls of another shape tool.
        if ((!captioned && !control) || !w->isVisibleTo(page))
            continue;
        // The reference area is the viewport of the nearest enclosing scroll area, or the page if
        // the walk up reaches the page first. A control inside a scroll pane is measured against
        // the pane's visible area, not the whole tab.
        QWidget* view = page;
        for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
            if (auto* area = qobject_cast<QAbstractScrollArea*>(p)) {
                view = area->viewport();
                break;
            }
            if (p == page)
                break;
        }
        // Only the horizontal extent is checked; vertical overflow is never reported.
        const int left = w->mapTo(view, QPoint(0, 0)).x();
        // A widget is cut when it is captioned and narrower than its size hint, or when its left
        // edge lies left of the view or its right edge past it. For example, a button at x 10 and
        // 300 wide in a 296-wide viewport ends at 310 and is listed.
        if ((captioned && w->width() < w->sizeHint().width()) || left < 0 || left + w->width() > view->width())
            cut.append(QStringLiteral("%1 %2 (%3 of %4 at %5 in %6)")
                           .arg(QString::fromLatin1(w->metaObject()->className()), name.simplified())
                           .arg(w->width())
                           .arg(w->sizeHint().width())
                           .arg(left)
                           .arg(view->width()));
    }
    return cut;
}

void settle()
{
    // Several passes, because handling one event can post more, such as layout requests raised by
    // a resize in the previous pass.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

} // namespace

// Every caption of every tab shows whole at the palette's width: the width the city's map window
// gives it at its default size (less than its least width), the least width a drag of the
// divider leaves it, and its largest width. The shapes tab is looked at with each place tool's
// controls.
TEST_F(Palette, EveryCaptionShowsWholeAtThePalettesWidth)
{
    // The packaged city textures' longest names fill the texture lists.
    for (const char* name : {"blacktop", "cobblestone-light", "greensward-light"})
        model::TextureSetting::TEXTURES().put(
            QString::fromLatin1(name),
            std::make_shared<model::TextureSetting>(QString::fromLatin1(name), QImage(), QColor(Qt::gray), false,
                                                    QString()));
    // Rebuilds the palette's texture lists so they hold the three long names before widths are
    // checked.
    bar->updateTextureOptions();
    // Visits every tab and expects no cut controls. The failure text comes from a second call to
    // cutControls.
    const auto checkTabs = [](HexBar& palette, const std::string& where) {
        for (int tab = 0; tab < palette.count(); ++tab) {
            palette.setCurrentIndex(tab);
            settle();
            // The shape tab shows one place tool's controls at a time, so it is checked once with
            // polygon controls and once with oval controls.
            if (tab == HexBar::SHAPES) {
                for (bool oval : {false, true}) {
                    EditShapePanel* shapes = palette.getEditShapePanel();
                    oval ? shapes->addOvalControls() : shapes->addPolygonControls();
                    settle();
                    EXPECT_EQ(cutControls(palette), QStringList())
                        << where << (oval ? ", oval" : ", polygon") << ": "
                        << cutControls(palette).join(QStringLiteral("; ")).toStdString();
                }
            } else {
                EXPECT_EQ(cutControls(palette), QStringList())
                    << where << ", " << palette.tabText(tab).toStdString() << ": "
                    << cutControls(palette).join(QStringLiteral("; ")).toStdString();
            }
        }
    };
    bar->show();
    // Every tab is visited at 400 and at 320 pixels.
    for (int width : {400, 320}) {
        bar->resize(width, 900);
        checkTabs(*bar, std::to_string(width) + " wide");
    }

    // The city's map window: the palette right of the divider it places 500 pixels from its right
    // edge. The window owns the palette from here on.
    EditorWindow window;
    // Sized from the primary screen, so the window lays out as it would on this display.
    window.resize(EditorWindow::frameSizeFor(QGuiApplication::primaryScreen()->size()));
    // release hands ownership to the window, and bar is empty from here on.
    HexBar* palette = bar.release();
    window.setPalette(palette);
    window.show();
    // Dividers are placed after show, once the window has its real size.
    window.placeDividers();
    settle();
    // The default window must give the palette less than 320 pixels, the narrowest width checked
    // above, so this pass covers a narrower case.
    EXPECT_LT(palette->width(), 320);
    checkTabs(*palette, "map window's default, " + std::to_string(palette->width()) + " wide");
}

// The palette's text fields are as wide as their number of columns of the letter "m": styled text
// 9, custom text 12, map-item label 8, map-item filter 6.
TEST_F(Palette, TextFieldsAreTheirColumnsWide)
{
    // Width of one "m" in the field's font; every expected difference is a multiple of it.
    const int m = QFontMetrics(bar->getTextField()->font()).horizontalAdvance(QLatin1Char('m'));
    ASSERT_GT(m, 0);
    // The width a layout gives the field: its size hint within its minimum and maximum.
    const auto width = [](QLineEdit* f) {
        // Mirrors what a layout does: the hint is raised to the minimum and then capped at the
        // maximum.
        return f->sizeHint().expandedTo(f->minimumSize()).boundedTo(f->maximumSize()).width();
    };
    // In columns, 12 - 9 = 3, 9 - 8 = 1 and 8 - 6 = 2 "m" widths. These differences are exact only
    // if each field's extra beyond its columns is the same.
    EXPECT_EQ(width(bar->getArbTextField()) - width(bar->getTextField()), 3 * m);
    EXPECT_EQ(width(bar->getTextField()) - width(bar->getMapItemLabel()), m);
    EXPECT_EQ(width(bar->getMapItemLabel()) - width(bar->getMapItemFilterField()), 2 * m);
    // Beyond the columns only the frame and margins: far less than one more letter.
    EXPECT_LT(width(bar->getMapItemFilterField()) - 6 * m, 2 * m);
}

// A palette on screen with nothing happening asks for no layout, on any tab.
TEST_F(Palette, AnIdlePaletteAsksForNoLayoutOnAnyTab)
{
    // Each tab is settled with five event passes before the counter starts, so layout work from
    // the tab switch itself is not counted.
    bar->resize(320, 700);
    bar->show();
    for (int tab = 0; tab < bar->count(); ++tab) {
        bar->setCurrentIndex(tab);
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        testsupport::LayoutPassCounter counter(bar.get());
        // The counter must report 0 for the idle span it is given; a widget that keeps asking for
        // layout would show up here.
        EXPECT_EQ(counter.idleFor(250), 0) << bar->tabText(tab).toStdString();
    }
}

TEST_F(Palette, ToolGuidesAndTheCanvasHearTheToolGroup)
{
    // On the custom-line tab, a click sets the guide text and reports the button's command through
    // the link's toolAction.
    bar->setCurrentIndex(HexBar::CUSTOM_LINES);
    bar->getFreehandLineButton()->click();
    EXPECT_EQ(guide->toPlainText(), QStringLiteral("Tool Guide: Drag the mouse on the map to draw a line."));
    EXPECT_TRUE(bar->getFreehandLineButton()->isChecked());
    ASSERT_FALSE(toolCommands.isEmpty());
    EXPECT_EQ(toolCommands.last(), QStringLiteral("Freehand Line"));

    bar->getSelectLineButton()->click();
    // Only the start of the guide is checked, so the select guide can carry further lines.
    EXPECT_TRUE(guide->toPlainText().startsWith(QStringLiteral("Tool Guide: Click on a line to select it.")));
    EXPECT_FALSE(bar->getFreehandLineButton()->isChecked()); // one tool at a time

    // For styled lines, the guide depends on the snap checkbox at click time: unchecked gives the
    // freehand guide, checked gives the snap guide.
    bar->setCurrentIndex(HexBar::STYLED_LINES);
    ASSERT_EQ(bar->getLineButtons().size(), 2);
    bar->getLineButtons()[0]->click();
    EXPECT_EQ(guide->toPlainText(), HexBar::FREEHAND_GUIDE);
    bar->getLineSnapCheckBox()->setChecked(true);
    bar->getLineButtons()[1]->click();
    EXPECT_EQ(guide->toPlainText(), HexBar::SNAP_GUIDE);
}

TEST_F(Palette, TabChangeClearsToolAndEditedObjectsAndMovesSharedControls)
{
    bar->setCurrentIndex(HexBar::MAP_ITEMS);
    // On the Map Items tab the GM-only checkbox sits in that tab's centre panel.
    EXPECT_EQ(bar->getGMOnlyCheckBox()->parentWidget(), bar->centrePanel(HexBar::MAP_ITEMS));
    bar->getMapItemButtons()[0]->click();
    ASSERT_NE(bar->getButtonGroup()->checkedButton(), nullptr);
    // Sets the static current objects directly, so the tab change has something to clear.
    MapItem::currentMapItem = bar->getNewBuilding(bar->getMapItemButtons()[0]);
    Contour::currentShape = std::make_shared<Contour>(Contour::POLYGON, Contour::ABOVE, false, false, Fill{}, Fill{},
                                                      1.0, 10.0, false, Line::Creation_Style::BASIC);
    // Baseline of clearCurrentLine calls, so exactly one more is expected after the switch.
    const int cleared = clearedLines;

    // Leaving a tab clears the checked tool, the current map item, the current shape and the text
    // being edited, and calls clearCurrentLine once.
    bar->setCurrentIndex(HexBar::STYLED_LINES);
    EXPECT_EQ(bar->getButtonGroup()->checkedButton(), nullptr);
    EXPECT_EQ(MapItem::currentMapItem, nullptr);
    EXPECT_EQ(Contour::currentShape, nullptr);
    EXPECT_EQ(bar->getTextBeingEdited(), nullptr);
    EXPECT_EQ(clearedLines, cleared + 1);
    QWidget* lines = bar->centrePanel(HexBar::STYLED_LINES);
    EXPECT_EQ(bar->getGMOnlyCheckBox()->parentWidget(), lines);
    EXPECT_EQ(bar->getSelectLineButton()->parentWidget(), lines);
    EXPECT_EQ(bar->getDeleteLineButton()->parentWidget(), lines);
    // The shared controls follow the style buttons and the creation list, in their order.
    QLayout* l = lines->layout();
    // The two style buttons and the creation list take indexes 0 to 2, so the GM-only checkbox
    // lands at index 3.
    EXPECT_EQ(l->indexOf(bar->getGMOnlyCheckBox()), 3);
    EXPECT_EQ(l->indexOf(bar->getDeleteLineButton()), l->count() - 1);

    bar->setCurrentIndex(HexBar::CUSTOM_TEXT);
    EXPECT_EQ(bar->getSelectTextButton()->parentWidget(), bar->centrePanel(HexBar::CUSTOM_TEXT));
    // The rotation spinner sits one level deeper, inside a container that is itself in the centre
    // panel.
    EXPECT_EQ(bar->getTextRotationSpinner()->parentWidget()->parentWidget(), bar->centrePanel(HexBar::CUSTOM_TEXT));
}

TEST_F(Palette, TagStringsKeepTheirOrderAndTrailingSpace)
{
    // The string is empty when no feature box is checked.
    EXPECT_EQ(bar->getArbLineFeatureTypes(), QString());
    bar->getLNaturalFeatureCB()->setChecked(true);
    bar->getGMOnlyCheckBox()->setChecked(true);
    // Each tag is followed by one space, the last one included.
    EXPECT_EQ(bar->getArbLineFeatureTypes(), QStringLiteral("natural gm_only "));
    bar->getLInfrastructureFeatureCB()->setChecked(true);
    bar->getLPoliticalFeatureCB()->setChecked(true);
    // The palette fixes the order, not the clicks: infrastructure was checked before political but
    // comes after it.
    EXPECT_EQ(bar->getArbLineFeatureTypes(), QStringLiteral("natural political infrastructure gm_only "));
    bar->getTPoliticalFeatureCB()->setChecked(true);
    // Text has its own political box but shares the GM-only box, so gm_only appears in the text
    // tags too.
    EXPECT_EQ(bar->getArbTextFeatureTypes(), QStringLiteral("political gm_only "));
}

TEST_F(Palette, TextSizeShownInPixelsAndStoredInModelUnits)
{
    // Built with font size 30 and outline 2 in model units, style 1, rotation 45 and tags "natural
    // gm_only".
    auto text = std::make_shared<Text>(QString(), QStringLiteral("Ford"), QStringLiteral("natural gm_only"),
                                       QStringLiteral("Arial"), 1, 30.0f, QColor(Qt::red), 2.0f, QColor(Qt::blue), 10,
                                       20, 45.0);
    doc->addText(text);
    bar->setCurrentIndex(HexBar::CUSTOM_TEXT);
    // The custom text tool is chosen before loading, so the text fills the custom-text widgets.
    bar->getArbTextButton()->click();
    const qsizetype before = entries();
    bar->setTextBeingEdited(text);
    // 30 model units at a cell height of 60 show as 30 x 60 / 300 = 6 pixels.
    EXPECT_DOUBLE_EQ(bar->getArbFontSize(), 6.0);
    EXPECT_EQ(bar->getArbFontStyle(), 1);
    EXPECT_EQ(bar->getArbTextField()->text(), QStringLiteral("Ford"));
    EXPECT_TRUE(bar->getTNaturalFeatureCB()->isChecked());
    EXPECT_TRUE(bar->isGMOnly());
    EXPECT_EQ(bar->getArbTextColorChooser()->getSelectedColor(), QColor(Qt::red));
    EXPECT_FLOAT_EQ(bar->getTextRotation(), 45.0f);
    // Loading shows the text; it records nothing and changes nothing.
    EXPECT_EQ(entries(), before);
    EXPECT_FLOAT_EQ(text->getFontSize(), 30.0f);
    EXPECT_FLOAT_EQ(text->getOutlineSize(), 2.0f);

    // 12 pixels go back to model units as 12 x 300 / 60 = 60, and the change makes one undo step.
    bar->getArbTextFontSizeSpinner()->setValue(12.0);
    EXPECT_FLOAT_EQ(text->getFontSize(), 60.0f);
    EXPECT_EQ(entries(), before + 1);
    // List index 2 is stored as font style 2, which is a second step.
    bar->getArbTextFontStyleList()->setCurrentIndex(2);
    EXPECT_EQ(text->getFontStyle(), 2);
    EXPECT_EQ(entries(), before + 2);

    // "Save" ends the editing: the widgets no longer reach the text.
    bar->getArbTextSaveButton()->click();
    EXPECT_EQ(bar->getTextBeingEdited(), nullptr);
    // After Save the spinner change stays in the widget, and the text keeps 60.
    bar->getArbTextFontSizeSpinner()->setValue(20.0);
    EXPECT_FLOAT_EQ(text->getFontSize(), 60.0f);
}

TEST_F(Palette, RealFieldsKeepWhatIsTypedAndShowStoredValuesWithoutConversionNoise)
{
    // The helper returns how many of the given fields keep typed values, and all four must.
    EXPECT_EQ(realfields::expectTypedValuesKept({bar->getArbLineWidthSpinner(), bar->getTextRotationSpinner(),
                                                 bar->getArbTextFontSizeSpinner(),
                                                 bar->getArbTextOutlineSizeSpinner()},
                                                "palette"),
              4);

    // A size typed in pixels is stored in map units; shown again at a cell height that does not
    // divide it, it reads as typed.
    CellSize::setHexSize(60, 52);
    auto text = std::make_shared<Text>(QString(), QStringLiteral("Ford"), QString(), QStringLiteral("Arial"), 0, 30.0f,
                                       QColor(Qt::red), 0.3f, QColor(Qt::blue), 10, 20, 0.0);
    doc->addText(text);
    bar->setCurrentIndex(HexBar::CUSTOM_TEXT);
    bar->getArbTextButton()->click();
    bar->setTextBeingEdited(text);
    // The outline is stored as the float 0.3, which has extra digits when widened to double; the
    // field must still read "0.3".
    EXPECT_EQ(bar->getArbTextOutlineSizeSpinner()->text(), QStringLiteral("0.3"));
    // Each value is typed and committed by the helper, then reloaded from the text. The field must
    // show the typed digits, free of rounding noise from the round trip.
    for (const char* typed : {"12.25", "17.1", "9.75"}) {
        realfields::typeInto(bar->getArbTextFontSizeSpinner(), QString::fromLatin1(typed));
        bar->setTextBeingEdited(text);
        EXPECT_EQ(bar->getArbTextFontSizeSpinner()->text().toStdString(), typed);
    }
    // A line's width comes back from map units the same way.
    for (int W : {14, 19, 21, 44, 66}) {
        // model is chosen so that W x model / 300 is mathematically 3; for W 14, model is about
        // 64.2857. The product can differ from 3 in its last bits, but the field must still show
        // "3.0".
        const double model = 3.0 * 300 / W;
        bar->setArbLineWidth(W * model / 300.0);
        EXPECT_EQ(bar->getArbLineWidthSpinner()->text(), QStringLiteral("3.0")) << W;
    }
}

TEST_F(Palette, StyledTextLoadSelectsItsStyleButton)
{
    // A text that names the "Town" style.
    auto text = std::make_shared<Text>(QStringLiteral("Town"), QStringLiteral("Riverford"), QString(),
                                       QStringLiteral("Arial"), 0, 30.0f, QColor(Qt::black), 0.0f, QColor(Qt::white),
                                       0, 0, 10.0);
    const QString before = bar->getArbTextField()->text();
    // Loading a styled text checks its style's button and fills only the styled-text field; the
    // custom field keeps what it had.
    bar->setTextBeingEdited(text);
    ASSERT_EQ(bar->getTextButtons().size(), 1);
    EXPECT_TRUE(bar->getTextButtons()[0]->isChecked());
    EXPECT_EQ(bar->getTextField()->text(), QStringLiteral("Riverford"));
    EXPECT_EQ(bar->getText(), QStringLiteral("Riverford"));
    EXPECT_EQ(bar->getArbTextField()->text(), before);
    // Clearing leaves the widgets as they are.
    bar->setTextBeingEdited(nullptr);
    EXPECT_EQ(bar->getTextField()->text(), QStringLiteral("Riverford"));
    EXPECT_EQ(bar->getTextBeingEdited(), nullptr);
}

TEST_F(Palette, MapItemIconsScaleToSeventyFivePixels)
{
    // The longer side is scaled down to 75 with the aspect kept, and images already within 75 stay
    // as they are. So 150 x 100 halves to 75 x 50, 300 x 40 quarters to 75 x 10, 80 x 80 becomes
    // 75 x 75, and 74 x 74 and 75 x 10 are unchanged.
    struct Case {
        QSize in, out;
    };
    const Case cases[] = {{{150, 100}, {75, 50}}, {{60, 40}, {60, 40}},  {{100, 150}, {50, 75}},
                          {{80, 80}, {75, 75}},   {{74, 74}, {74, 74}},  {{75, 10}, {75, 10}},
                          {{300, 40}, {75, 10}}};
    for (const auto& c : cases)
        EXPECT_EQ(HexBar::mapItemIconSize(c.in), c.out) << c.in.width() << "x" << c.in.height();

    // The fixture's three items in insertion order: tower, inn, watchtower.
    const auto& buttons = bar->getMapItemButtons();
    ASSERT_EQ(buttons.size(), 3);
    EXPECT_EQ(buttons[0]->iconSize(), QSize(75, 50));
    // The tooltip is the display name followed by the tags.
    EXPECT_EQ(buttons[0]->toolTip(), QStringLiteral("Caster's Tower medieval building scholarly"));
    EXPECT_EQ(buttons[1]->iconSize(), QSize(60, 40));
    // Without an image the button shows the name, and the tooltip starts with the key.
    EXPECT_EQ(buttons[2]->text(), QStringLiteral("Watchtower"));
    EXPECT_EQ(buttons[2]->toolTip(), QStringLiteral("Watchtower military"));
    // Every map-item button belongs to the shared tool group, so checking one unchecks any other
    // tool.
    for (auto* b : buttons)
        EXPECT_EQ(b->group(), bar->getButtonGroup());
}

// The map items tab's divider keeps the item list 400 pixels high however tall the palette is,
// shown at once or opened later, starting tall or short; the lower pane takes what is left.
TEST_F(Palette, MapItemsDividerStaysAtFourHundredPixels)
{
    // Two runs. The first shows the palette already on Map Items and resizes it tall, short and
    // taller again. The second starts 600 high on tab 0 and opens Map Items only after show, and
    // the first height tells the runs apart.
    for (const QList<int>& heights : {QList<int>{1000, 700, 1400, 900}, QList<int>{600, 1300, 800}}) {
        // A fresh palette per run, so no earlier run has sized the splitter.
        bar = std::make_unique<HexBar>(0, false);
        const bool openedLater = heights.front() == 600;
        bar->setCurrentIndex(openedLater ? 0 : 5);
        auto* split = bar->widget(5)->findChild<QSplitter*>();
        ASSERT_NE(split, nullptr);
        bool first = true;
        for (int height : heights) {
            bar->resize(320, height);
            // Show happens once, at the first height, and tab 5 is chosen then; in the first run
            // it is already current.
            if (first) {
                bar->show();
                QApplication::processEvents();
                bar->setCurrentIndex(5);
            }
            first = false;
            for (int i = 0; i < 5; ++i)
                QApplication::processEvents();
            // The splitter must be taller than 400 plus the handle, or the checks below could not
            // hold.
            ASSERT_GT(split->height(), 400 + split->handleWidth()) << height;
            EXPECT_EQ(split->handle(1)->y(), 400) << height;
            EXPECT_EQ(split->sizes().value(0), 400) << height;
            // The lower pane gets the rest; for example, a splitter 900 high with a 5-pixel handle
            // leaves 495.
            EXPECT_EQ(split->sizes().value(1), split->height() - 400 - split->handleWidth()) << height;
        }
    }
}

TEST_F(Palette, FilterIgnoresCaseOfTheTypedWords)
{
    // Keys of the buttons the filter leaves shown, read from each button's action command in
    // button order.
    auto shown = [this] {
        QStringList keys;
        for (auto* b : bar->getShownMapItemButtons())
            keys.append(util::actionCommand(b));
        return keys;
    };
    const QStringList towers{"Casters-Tower", "Watchtower"};
    // The filter applies on the button click, and "Tower" and "tower" give the same two keys.
    bar->getMapItemFilterField()->setText(QStringLiteral("Tower"));
    bar->getMapItemFilterButton()->click();
    EXPECT_EQ(shown(), towers);
    bar->getMapItemFilterField()->setText(QStringLiteral("tower"));
    bar->getMapItemFilterButton()->click();
    EXPECT_EQ(shown(), towers);
    // Every typed word must match. "medieval" alone also matches the inn and "tower" also the
    // watchtower, but only the caster's tower matches both.
    bar->getMapItemFilterField()->setText(QStringLiteral("MEDIEVAL tower"));
    bar->getMapItemFilterButton()->click();
    EXPECT_EQ(shown(), QStringList{"Casters-Tower"});
    // An empty filter shows all three items.
    bar->getMapItemFilterField()->setText(QString());
    bar->getMapItemFilterButton()->click();
    EXPECT_EQ(shown().size(), 3);
    // Filtered-out buttons stay in the tool group.
    EXPECT_EQ(bar->getMapItemButtons()[1]->group(), bar->getButtonGroup());
}

TEST_F(Palette, NewMapItemPreviewMakesNoNote)
{
    // Width, label and GM-only are set before the preview is made.
    bar->getBuildingWidthSpinner()->setValue(150);
    bar->getMapItemLabel()->setText(QStringLiteral("The Tower"));
    bar->getGMOnlyCheckBox()->setChecked(true);
    const auto notes = doc->getNotesMap().size();
    // With the second argument true, the item takes the palette's values but adds no note to the
    // document and no undo step.
    MapItemPtr item = bar->getNewBuilding(bar->getMapItemButtons()[0], true);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isGmOnly());
    EXPECT_EQ(item->getShape(), QStringLiteral("Casters-Tower"));
    EXPECT_EQ(item->getLabel(), QStringLiteral("The Tower"));
    EXPECT_EQ(item->getWidth(), 150);
    EXPECT_EQ(item->getHeight(), 100);
    EXPECT_EQ(item->getFillColor(), QColor(188, 138, 0));
    EXPECT_EQ(doc->getNotesMap().size(), notes);
    EXPECT_EQ(entries(), 0);
    // Each preview gets a new id.
    EXPECT_NE(bar->getNewBuilding(bar->getMapItemButtons()[0], true)->getId(), item->getId());
}

TEST_F(Palette, CurrentMapItemEditsGoThroughTheDocument)
{
    // An item from the inn button, given its rotation and label with setRotationx and setLabelx
    // before it joins the document, so those values do not pass through the palette.
    auto item = bar->getNewBuilding(bar->getMapItemButtons()[1]);
    item->setRotationx(30);
    item->setLabelx(QStringLiteral("Sign"));
    doc->addMapItem(item);
    MapItem::currentMapItem = item;
    const qsizetype before = entries();
    // Tells the palette the current item changed. It loads rotation and label into the widgets
    // without recording anything.
    bar->currentMapItemChanged();
    EXPECT_EQ(bar->getBuildingRotationSpinner()->value(), 30);
    EXPECT_EQ(bar->getMapItemLabel()->text(), QStringLiteral("Sign"));
    EXPECT_EQ(entries(), before); // loading records nothing

    const int painted = repaints;
    // A widget change on the loaded item goes through the document as one undo step and asks the
    // canvas to repaint.
    bar->getBuildingWidthSpinner()->setValue(250);
    EXPECT_EQ(item->getWidth(), 250);
    EXPECT_EQ(entries(), before + 1);
    EXPECT_GT(repaints, painted);
    bar->getGMOnlyCheckBox()->click();
    EXPECT_TRUE(item->isGmOnly());
    EXPECT_EQ(entries(), before + 2);
    // Undo reverts the GM-only flag, which was the last step.
    doc->undo();
    EXPECT_FALSE(item->isGmOnly());

    // Each colour chooser sets its own colour of the item as one step of the history.
    struct ColourCase {
        util::ColorChooser* chooser;
        QColor (MapItem::*get)() const;
        QColor colour;
    };
    const ColourCase colours[] = {
        {bar->getBuildingFillColorChooser(), &MapItem::getFillColor, QColor(10, 20, 30)},
        {bar->getBuildingOutlineColorChooser(), &MapItem::getOutlineColor, QColor(40, 50, 60)},
        {bar->getMiLabelTextColor(), &MapItem::getLabelTextColor, QColor(70, 80, 90)},
        {bar->getMiLabelBGColor(), &MapItem::getLabelBGColor, QColor(100, 110, 120)},
    };
    for (const ColourCase& c : colours) {
        const QColor was = ((*item).*c.get)();
        // Opens the chooser popup, sets the colour on its picker and saves; one save is one
        // history step.
        c.chooser->displayPopup();
        c.chooser->getColorChooserComponent()->setCurrentColor(c.colour);
        c.chooser->getSaveButton()->click();
        EXPECT_EQ(((*item).*c.get)(), c.colour);
        // Undo restores the previous colour and redo reapplies it, which shows the change went
        // through the history.
        doc->undo();
        EXPECT_EQ(((*item).*c.get)(), was);
        doc->redo();
        EXPECT_EQ(((*item).*c.get)(), c.colour);
    }

    // The select tool ends the editing of the item.
    bar->getSelectMapItemButton()->click();
    EXPECT_EQ(MapItem::currentMapItem, nullptr);
    bar->getBuildingHeightSpinner()->setValue(300);
    EXPECT_EQ(item->getHeight(), 100);
}

// A number typed into the palette or the shape panel reaches the map when it is committed (Enter,
// leaving the field, or an arrow), never at a keystroke of the half-typed number: typing "300"
// into Width (%) makes one step of the history, which one undo takes back.
TEST_F(Palette, TypedNumbersChangeTheMapOnlyWhenCommitted)
{
    // A map item, a custom text and a shape are all current at once, so every field in the table
    // below has something to edit.
    auto item = bar->getNewBuilding(bar->getMapItemButtons()[1]);
    doc->addMapItem(item);
    MapItem::currentMapItem = item;
    bar->currentMapItemChanged();
    auto text = std::make_shared<Text>(QString(), QStringLiteral("Ford"), QString(), QStringLiteral("Arial"), 0,
                                       30.0f, QColor(Qt::red), 0.0f, QColor(Qt::blue), 10, 20, 0.0);
    doc->addText(text);
    bar->getArbTextButton()->click();
    bar->setTextBeingEdited(text);
    auto shape = std::make_shared<Contour>(Contour::OVAL, Contour::ABOVE, false, false, Fill{QColor(Qt::gray)},
                                           Fill{QColor(Qt::black)}, 1.0, 15.0, false, Line::Creation_Style::BASIC);
    doc->addContour(shape);
    Contour::currentShape = shape;
    EditShapePanel* shapes = bar->getEditShapePanel();

    // Enter sends Return; Leave sends a focus-out event directly, as a Tab press would.
    enum class Commit { Enter, Leave };
    struct Field {
        const char* name;
        QAbstractSpinBox* box;
        QString typed;
        std::function<double()> stored;
        double committed;
        Commit commit;
    };
    // Each row gives the field, the text to type, a getter for the stored value, the value
    // expected after commit and the commit style. Sizes are stored in model units, and opacity 80
    // percent is stored as 0.8.
    const Field fields[] = {
        {"item width", bar->getBuildingWidthSpinner(), "300", [&] { return double(item->getWidth()); }, 300, Commit::Enter},
        {"item height", bar->getBuildingHeightSpinner(), "250", [&] { return double(item->getHeight()); }, 250,
         Commit::Leave},
        {"item rotation", bar->getBuildingRotationSpinner(), "90", [&] { return double(item->getRotation()); }, 90,
         Commit::Enter},
        {"text rotation", bar->getTextRotationSpinner(), "45", [&] { return text->getRotation(); }, 45, Commit::Leave},
        // 12 pixels at a cell height of 60 are 60 model units.
        {"text size", bar->getArbTextFontSizeSpinner(), "12", [&] { return double(text->getFontSize()); }, 60,
         Commit::Enter},
        {"text outline", bar->getArbTextOutlineSizeSpinner(), "2", [&] { return double(text->getOutlineSize()); }, 2,
         Commit::Leave},
        // 6 pixels at a cell height of 60 are 30 model units.
        {"border width", shapes->getBorderWidthSpinner(), "6", [&] { return shape->getWidth(); }, 30, Commit::Enter},
        {"opacity", shapes->getFillOpacitySpinner(), "80", [&] { return shape->getOpacity(); }, 0.8, Commit::Leave},
        {"start angle", shapes->getStartAngleSpinner(), "45", [&] { return double(shape->getStartangle()); }, 45,
         Commit::Enter},
        {"angle extent", shapes->getExtentAngleSpinner(), "180", [&] { return double(shape->getEndangle()); }, 180,
         Commit::Leave},
    };
    for (const Field& f : fields) {
        SCOPED_TRACE(f.name);
        const double before = f.stored();
        const qsizetype steps = entries();
        // Selecting all makes the typed text replace the current value.
        f.box->selectAll();
        QTest::keyClicks(f.box, f.typed);
        EXPECT_DOUBLE_EQ(f.stored(), before) << "a half-typed number changes nothing";
        EXPECT_EQ(entries(), steps);
        // Backspace and then retyping the last character show that neither a shortened nor a
        // complete but uncommitted number reaches the map.
        QTest::keyClick(f.box, Qt::Key_Backspace);
        EXPECT_DOUBLE_EQ(f.stored(), before);
        QTest::keyClicks(f.box, f.typed.right(1));
        if (f.commit == Commit::Enter) {
            QTest::keyClick(f.box, Qt::Key_Return);
        } else {
            QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
            QApplication::sendEvent(f.box, &leave);
        }
        // The commit writes the value and exactly one history step.
        EXPECT_DOUBLE_EQ(f.stored(), f.committed);
        EXPECT_EQ(entries(), steps + 1) << "one commit, one step";
        // The arrows commit at once, one step each.
        QTest::keyClick(f.box, Qt::Key_Up);
        EXPECT_NE(f.stored(), f.committed);
        EXPECT_EQ(entries(), steps + 2);
        // Two undos walk back the arrow step and then the committed value. Two redos reapply both,
        // so the object and history stand as after the arrow before the next field starts.
        doc->undo();
        EXPECT_DOUBLE_EQ(f.stored(), f.committed);
        doc->undo();
        EXPECT_DOUBLE_EQ(f.stored(), before);
        doc->redo();
        doc->redo();
    }
}

TEST_F(Palette, SelectedCustomLineLoadsQuietly)
{
    int changes = 0;
    // Counts every change signal from three widgets; the setters used to load a selected line must
    // emit none.
    QObject::connect(bar->getArbLineWidthSpinner(), &QDoubleSpinBox::valueChanged, [&] { ++changes; });
    QObject::connect(bar->getLNaturalFeatureCB(), &QCheckBox::toggled, [&] { ++changes; });
    QObject::connect(bar->getArbLineStrokeList(), &QComboBox::currentIndexChanged, [&] { ++changes; });
    // Loading checks the named tag boxes and leaves the others unchecked.
    bar->setArbLineTypes(QStringLiteral("natural infrastructure"));
    bar->setArbLineWidth(7.5);
    // The textured style enables the texture list; choosing stroke index 0 through the widget
    // disables it again.
    bar->setArbLineStyle(Line::Style::TEXTURED);
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(bar->getLNaturalFeatureCB()->isChecked());
    EXPECT_FALSE(bar->getLPoliticalFeatureCB()->isChecked());
    EXPECT_DOUBLE_EQ(bar->getArbLineWidth(), 7.5);
    EXPECT_EQ(bar->getArbLineStyle(), Line::Style::TEXTURED);
    EXPECT_TRUE(bar->getLineTextureComboBox()->isEnabled());
    bar->setArbLineTypes(QString()); // a missing tag string changes nothing
    EXPECT_TRUE(bar->getLNaturalFeatureCB()->isChecked());
    bar->getArbLineStrokeList()->setCurrentIndex(0);
    EXPECT_FALSE(bar->getLineTextureComboBox()->isEnabled());
}

TEST_F(Palette, RebuiltStyleButtonsLeaveTheToolGroup)
{
    // Group size before the rebuild. Adding a style makes three line buttons where there were two,
    // a net gain of one member.
    const int members = bar->getButtonGroup()->buttons().size();
    // The QPointer turns null once the old button is deleted, which the end of the test checks.
    QPointer<QAbstractButton> old = bar->getLineButtons()[0];
    model::LineSetting::LINE_SETTINGS().put(
        QStringLiteral("wall"), std::make_shared<model::LineSetting>(QStringLiteral("wall"), QString(), QColor(Qt::gray),
                                                                     25.0f, QStringLiteral("SOLID"), QString()));
    bar->updateStyledLinesPanel();
    EXPECT_EQ(bar->getLineButtons().size(), 3);
    EXPECT_EQ(bar->getButtonGroup()->buttons().size(), members + 1);
    // The rebuild removes old buttons from the group, not just from view.
    EXPECT_FALSE(bar->getButtonGroup()->buttons().contains(old.data()));
    // The tab's other widgets follow the new buttons.
    QLayout* l = bar->centrePanel(HexBar::STYLED_LINES)->layout();
    EXPECT_EQ(l->indexOf(bar->getLineButtons()[2]), 2);
    EXPECT_GT(l->indexOf(bar->getGMOnlyCheckBox()), 2);

    // Rebuilding the single text button swaps one member for one, so the group size is unchanged.
    bar->updateStyledTextsPanel();
    EXPECT_EQ(bar->getTextButtons().size(), 1);
    EXPECT_EQ(bar->getButtonGroup()->buttons().size(), members + 1);
    // The old buttons are removed by deferred deletion, and flushing those events makes the
    // QPointer null.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old.isNull());
}

TEST_F(Palette, StyledTextButtonFontIsCapped)
{
    // Size 30.7 is capped at 28, and style 7 gives a font that is not bold.
    const QFont f = HexBar::styledTextFont(QString(), 7, 30.7f, 28);
    EXPECT_EQ(f.pixelSize(), 28);
    EXPECT_FALSE(f.bold());
    // 12.9 truncates to 12 pixels, below the cap; style 3 gives bold and italic.
    const QFont g = HexBar::styledTextFont(QStringLiteral("Arial"), 3, 12.9f, 28);
    EXPECT_EQ(g.pixelSize(), 12);
    EXPECT_TRUE(g.bold());
    EXPECT_TRUE(g.italic());
}

// Every label the fields accept must load again from the saved map: the fields and the map-file
// reader share one bound.
TEST_F(Palette, LabelFieldsAcceptWhatTheMapFileReaderAccepts)
{
    // Each label field gets ten characters more than Text::MAX_LABEL_LENGTH and must keep exactly
    // MapLoadSave::MAX_LABEL_LENGTH, the length the map reader accepts.
    for (QLineEdit* field : {bar->getTextField(), bar->getArbTextField(), bar->getMapItemLabel()}) {
        field->setText(QString(Text::MAX_LABEL_LENGTH + 10, QLatin1Char('x')));
        EXPECT_EQ(field->text().size(), MapLoadSave::MAX_LABEL_LENGTH);
    }
}
