// The map editor window with its side panels: the palette at the right, the settings bar with the
// show/hide panel at the left, and the canvas listening to both.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLayout>
#include <QPainter>
#include <QScrollArea>
#include <QSplitter>
#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include "util/ColorChooser.h" // first on purpose: the header must compile on its own

#include "app/EditorWindow.h"
#include "app/Townsketcher.h"
#include "canvas/CityMapPanel.h"
#include "canvas/OverviewNavigator.h"
#include "model/Line.h"
#include "model/LineSetting.h"
#include "model/MapData.h"
#include "model/MapItem.h"
#include "palette/HexBar.h"
#include "palette/ImageToggleButton.h"
#include "panels/SettingsBar.h"
#include "panels/ShowHidePanel.h"
#include "model/CellSize.h"
#include "test_ui_shell_support.h"

using namespace mapgen;
using shelltest::ShellGuard;
using shelltest::waitFor;

namespace {

struct Editor {
    Townsketcher* app = nullptr;
    CityMapPanel* canvas = nullptr;
    EditorWindow* window = nullptr;
    HexBar* palette = nullptr;
    SettingsBar* bar = nullptr;
    ShowHidePanel* showHide = nullptr;
    std::shared_ptr<MapData> doc;
};

// Opens an editor window on a small empty map with the given cell size.
Editor openEditor(int cellWidth, int cellHeight)
{
    Editor e;
    Townsketcher::registerTool();
    e.app = static_cast<Townsketcher*>(
        Sketcher::startSketcher(std::nullopt, QStringLiteral("Townsketcher"), Townsketcher::qualifiedName()));
    e.doc = std::make_shared<MapData>(12, 10, QString());
    e.doc->setHexWidth(cellWidth);
    e.doc->setHexHeight(cellHeight);
    e.canvas = e.app->createMap(e.doc, std::nullopt);
    e.window = e.app->getEditorWindow();
    if (e.canvas) {
        e.palette = e.canvas->getHexBar();
        e.bar = e.canvas->getSettingsBar();
        e.showHide = e.canvas->getShowHidePanel();
    }
    return e;
}

QCheckBox* switchNamed(ShowHidePanel* panel, const QString& text)
{
    for (QCheckBox* box : panel->switches())
        if (box->text() == text)
            return box;
    return nullptr;
}

} // namespace

TEST(EditorWindow, PaletteAtTheRightSettingsBarWithShowHideAtTheLeft)
{
    ShellGuard guard;
    Editor e = openEditor(44, 40);
    ASSERT_NE(e.canvas, nullptr);
    ASSERT_NE(e.palette, nullptr);
    ASSERT_NE(e.bar, nullptr);
    ASSERT_NE(e.showHide, nullptr);
    EXPECT_TRUE(e.window->hasPalette());
    EXPECT_TRUE(e.window->hasSettingsBar());

    // Split B: the settings bar, then split A with the map and the palette.
    EXPECT_EQ(e.window->getSplitB()->widget(0), e.bar);
    EXPECT_EQ(e.window->getSplitB()->widget(1), e.window->getSplitA());
    EXPECT_EQ(e.window->getSplitA()->widget(0), e.window->getScrollPane());
    EXPECT_EQ(e.window->getSplitA()->widget(1), e.palette);
    EXPECT_EQ(e.window->getScrollPane()->widget(), e.canvas);
    EXPECT_LT(e.bar->mapTo(e.window, QPoint()).x(), e.window->getScrollPane()->mapTo(e.window, QPoint()).x());
    EXPECT_GT(e.palette->mapTo(e.window, QPoint()).x(), e.window->getScrollPane()->mapTo(e.window, QPoint()).x());

    const QStringList tabs = {QStringLiteral("Styled Lines"), QStringLiteral("Custom Lines"),
                              QStringLiteral("Shapes"),       QStringLiteral("Styled Text"),
                              QStringLiteral("Custom Text"),  QStringLiteral("Map Items")};
    ASSERT_EQ(e.palette->count(), tabs.size());
    for (int i = 0; i < tabs.size(); ++i)
        EXPECT_EQ(e.palette->tabText(i), tabs[i]);

    // The show/hide panel sits in the bar; the palette writes into the bar's tool guide.
    EXPECT_EQ(e.bar->getShowHidePanel(), e.showHide);
    EXPECT_TRUE(e.bar->isAncestorOf(e.showHide));
    EXPECT_EQ(e.palette->getToolGuide(), e.bar->getToolGuide());
    QStringList shown;
    for (QCheckBox* box : e.showHide->switches())
        if (box->isVisibleTo(e.showHide))
            shown << box->text();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Natural Features"), QStringLiteral("Political Features"),
                                  QStringLiteral("Infrastructure Features"), QStringLiteral("Hex Grid"),
                                  QStringLiteral("Notes on Map"), QStringLiteral("Labels")}));
    // No tracing image: the underlay switch is off and disabled.
    EXPECT_FALSE(switchNamed(e.showHide, QStringLiteral("Map Traced/Underlay"))->isEnabled());

    // The pan tool is the tool at the start; a palette tool writes its hint into the bar.
    EXPECT_TRUE(e.bar->getPanButton()->isChecked());
    e.palette->getSelectLineButton()->click();
    EXPECT_EQ(e.bar->getToolGuide()->toPlainText(), HexBar::SELECT_LINE_GUIDE);
    EXPECT_FALSE(e.bar->getPanButton()->isChecked()); // one tool group

    // The colour buttons' chooser windows exist only while open.
    EXPECT_EQ(e.palette->getArbLineColorChooser()->getChooserWindow(), nullptr);
}

TEST(EditorWindow, WithoutATracingImageTheMapIsPaintedWhole)
{
    ShellGuard guard;
    Editor e = openEditor(44, 40);
    ASSERT_NE(e.bar, nullptr);
    EXPECT_EQ(e.bar->getOpacitySpinner()->value(), 100);
    const RenderState state = e.canvas->renderState();
    EXPECT_TRUE(state.hasSettingsBar);
    EXPECT_DOUBLE_EQ(state.opacity, 1.0);
    EXPECT_TRUE(state.underlay.isNull());

    // The spinner still governs: 35 % paints the map at 0.35.
    e.bar->getOpacitySpinner()->setValue(35);
    EXPECT_FLOAT_EQ(static_cast<float>(e.canvas->renderState().opacity), 0.35f);
}

TEST(EditorWindow, PanelSwitchesReachTheRenderState)
{
    ShellGuard guard;
    Editor e = openEditor(44, 40);
    ASSERT_NE(e.showHide, nullptr);
    RenderState before = e.canvas->renderState();
    EXPECT_FALSE(before.showGrid);
    EXPECT_TRUE(before.showLabels);
    EXPECT_TRUE(before.gmOnly);
    EXPECT_FALSE(before.selectingMapItem);

    switchNamed(e.showHide, QStringLiteral("Hex Grid"))->click();
    switchNamed(e.showHide, QStringLiteral("Labels"))->click();
    switchNamed(e.showHide, QStringLiteral("Political Features"))->click();
    e.bar->getShowGMOnlyCheckBox()->click();
    e.palette->setCurrentIndex(HexBar::MAP_ITEMS);
    e.palette->getSelectMapItemButton()->click();

    const RenderState after = e.canvas->renderState();
    EXPECT_TRUE(after.showGrid);
    EXPECT_FALSE(after.showLabels);
    EXPECT_FALSE(after.showPolitical);
    EXPECT_TRUE(after.showNatural);
    EXPECT_FALSE(after.gmOnly);
    EXPECT_TRUE(after.selectingMapItem);

    switchNamed(e.showHide, QStringLiteral("Hex Grid"))->click();
    EXPECT_FALSE(e.canvas->renderState().showGrid);
}

TEST(EditorWindow, CellWidthAndHeightFollowTheRatioRule)
{
    struct Case {
        const char* name;
        int w, h;
        bool preserve;
        bool changeWidth; // else the height spinner changes
        int value;
        int expectW, expectH;
        const char* refusal; // the error box's title, or null
    };
    const Case cases[] = {
        {"width keeps ratio", 40, 35, true, true, 80, 80, 70, nullptr},
        {"width too low", 100, 10, true, true, 90, 100, 10, "Error: can not set width that low."},
        {"height 600 accepted", 100, 300, true, true, 200, 200, 600, nullptr},
        {"height 603 refused", 100, 300, true, true, 201, 100, 300, "Error: can not set width that high."},
        {"height keeps ratio", 40, 20, true, false, 30, 60, 30, nullptr},
        {"height too low", 10, 100, true, false, 90, 10, 100, "Error: can not set height that low."},
        {"width without ratio", 40, 35, false, true, 80, 80, 35, nullptr},
        {"height without ratio", 40, 35, false, false, 11, 40, 11, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShellGuard guard;
        Editor e = openEditor(c.w, c.h);
        ASSERT_NE(e.bar, nullptr);
        e.bar->getPreserveRatioCheckBox()->setChecked(c.preserve);
        QSpinBox* spinner = c.changeWidth ? e.bar->getHexWidthSpinner() : e.bar->getHexHeightSpinner();
        spinner->setValue(c.value);
        EXPECT_EQ(e.doc->getHexWidth(), c.expectW);
        EXPECT_EQ(e.doc->getHexHeight(), c.expectH);
        EXPECT_EQ(CellSize::current(), (CellSize::Size{c.expectW, c.expectH}));
        EXPECT_EQ(e.bar->getHexWidthSpinner()->value(), c.expectW);
        EXPECT_EQ(e.bar->getHexHeightSpinner()->value(), c.expectH);
        EXPECT_FALSE(e.doc->isSettingsizeratio());
        EXPECT_FALSE(e.doc->isErrorsizecond());
        if (c.refusal) {
            ASSERT_EQ(guard.prompter->asked.size(), 1u);
            EXPECT_EQ(guard.prompter->asked[0].title, QString::fromLatin1(c.refusal));
            EXPECT_EQ(guard.prompter->asked[0].type, Prompter::Kind::Error);
        } else {
            EXPECT_TRUE(guard.prompter->asked.empty());
        }
        // The canvas is sized for the new cells.
        EXPECT_EQ(e.canvas->size(), e.canvas->sizeHint());
    }

    // After a refusal the next change keeps the ratio again.
    ShellGuard guard;
    Editor e = openEditor(100, 10);
    e.bar->getHexWidthSpinner()->setValue(90);
    e.bar->getHexWidthSpinner()->setValue(200);
    EXPECT_EQ(CellSize::current(), (CellSize::Size{200, 20}));
    EXPECT_EQ(guard.prompter->asked.size(), 1u);
}

TEST(EditorWindow, ZoomButtonsDoubleAndHalveWithinTheLimits)
{
    struct Case {
        int w, h;
        bool in;
        int expectW, expectH;
        bool refused;
    };
    const Case cases[] = {
        {150, 300, true, 300, 600, false}, {150, 301, true, 150, 301, true},
        {20, 40, false, 10, 20, false},    {19, 40, false, 19, 40, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << (c.in ? " in" : " out"));
        ShellGuard guard;
        Editor e = openEditor(c.w, c.h);
        ASSERT_NE(e.bar, nullptr);
        (c.in ? e.bar->getZoomInButton() : e.bar->getZoomOutButton())->click();
        QApplication::processEvents(); // the zoom step runs after the handler
        EXPECT_EQ(CellSize::current(), (CellSize::Size{c.expectW, c.expectH}));
        EXPECT_EQ(e.doc->getHexWidth(), c.expectW);
        EXPECT_EQ(e.bar->getHexWidthSpinner()->value(), c.expectW);
        EXPECT_EQ(e.bar->getHexHeightSpinner()->value(), c.expectH);
        EXPECT_EQ(guard.prompter->asked.size(), c.refused ? 1u : 0u);
        if (c.refused) {
            EXPECT_TRUE(guard.prompter->asked[0].title.startsWith(QStringLiteral("Error: can not zoom further")));
        }
    }

    // Two presses queued before either step runs never pass the limit.
    ShellGuard guard;
    Editor e = openEditor(150, 300);
    e.bar->getZoomInButton()->click();
    e.bar->getZoomInButton()->click();
    QApplication::processEvents();
    EXPECT_EQ(CellSize::current(), (CellSize::Size{300, 600}));
}

TEST(EditorWindow, CustomLineWidgetsEditTheCurrentLine)
{
    ShellGuard guard;
    Townsketcher::setupData(nullptr, {});
    ASSERT_FALSE(model::LineSetting::LINE_SETTINGS().isEmpty());
    Editor e = openEditor(60, 50);
    ASSERT_NE(e.palette, nullptr);
    e.palette->setCurrentIndex(HexBar::CUSTOM_LINES);

    // An unstyled current line takes the width (pixels at the cell width, stored in model units),
    // the tag boxes and a saved colour.
    auto line = std::make_shared<Line>(QString(), QColor(Qt::black), 10.0, Line::Style::SOLID, false,
                                       Line::Creation_Style::BASIC);
    ASSERT_FALSE(line->isStyled());
    e.doc->addLine(line);
    e.doc->setCurrentLine(line);
    // A typed width reaches the line at Enter, as one step, not at each keystroke.
    QDoubleSpinBox* width = e.palette->getArbLineWidthSpinner();
    const qsizetype steps = e.doc->getUndoStack().getActions().size();
    width->selectAll();
    QTest::keyClicks(width, QStringLiteral("12"));
    EXPECT_DOUBLE_EQ(line->getWidth(), 10.0);
    QTest::keyClick(width, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(line->getWidth(), 12.0 * 300 / 60);
    EXPECT_EQ(e.doc->getUndoStack().getActions().size(), steps + 1);
    e.palette->getLPoliticalFeatureCB()->setChecked(!e.palette->getLPoliticalFeatureCB()->isChecked());
    EXPECT_EQ(line->getTags(), e.palette->getArbLineFeatureTypes());

    // A styled line: the game-master-only box adds or removes just that tag.
    QString styledTags;
    for (const auto& [name, setting] : model::LineSetting::LINE_SETTINGS())
        if (setting && !setting->getTags().isEmpty()) {
            styledTags = setting->getTags();
            break;
        }
    ASSERT_FALSE(styledTags.isEmpty());
    auto styled = std::make_shared<Line>(QStringLiteral("x"), styledTags, QColor(Qt::black), 10.0,
                                         Line::Style::SOLID, false, Line::Creation_Style::BASIC);
    ASSERT_TRUE(styled->isStyled());
    e.doc->addLine(styled);
    e.doc->setCurrentLine(styled);
    QCheckBox* gm = e.palette->getGMOnlyCheckBox();
    gm->setChecked(false);
    gm->setChecked(true);
    EXPECT_EQ(styled->getTags(), styledTags + QStringLiteral(" gm_only"));
    gm->setChecked(false);
    EXPECT_EQ(styled->getTags(), styledTags + QStringLiteral(" "));
    gm->setChecked(true);
    EXPECT_EQ(styled->getTags(), styledTags + QStringLiteral(" gm_only"));
    const double widthBefore = styled->getWidth();
    e.palette->getArbLineWidthSpinner()->setValue(30.0);
    EXPECT_DOUBLE_EQ(styled->getWidth(), widthBefore); // styled lines keep their style's width

    // The select-line tool lets go of the current line.
    e.palette->getSelectLineButton()->click();
    EXPECT_EQ(e.doc->getCurrentLine(), nullptr);
}

TEST(EditorWindow, EveryLineButtonShowsItsSample)
{
    ShellGuard guard;
    Townsketcher::setupData(nullptr, {});
    Editor e = openEditor(44, 40);
    ASSERT_NE(e.palette, nullptr);
    ASSERT_EQ(e.palette->getLineButtons().size(), model::LineSetting::LINE_SETTINGS().size());
    const QColor face = e.palette->palette().color(QPalette::Button);
    QList<ImageToggleButton*> buttons = e.palette->getLineButtons();
    buttons << e.palette->getFreehandLineButton();
    for (ImageToggleButton* b : buttons) {
        SCOPED_TRACE(b->toolTip().toStdString());
        // The icon as the button shows it: over the button face.
        QImage shown(30, 30, QImage::Format_ARGB32_Premultiplied);
        shown.fill(face);
        {
            QPainter g(&shown);
            g.drawImage(0, 0, b->icon().pixmap(30, 30).toImage());
        }
        int contrasting = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 30; ++x)
                contrasting += std::abs(qGray(shown.pixel(x, y)) - qGray(face.rgb())) > 40;
        EXPECT_GT(contrasting, 20);
    }
}

TEST(EditorWindow, OverviewNavigatorIsTheFirstThingInTheSettingsBar)
{
    ShellGuard guard;
    Editor e = openEditor(44, 40);
    ASSERT_NE(e.bar, nullptr);
    auto* navigator = e.window->findChild<OverviewNavigator*>();
    ASSERT_NE(navigator, nullptr);
    // The show/hide panel takes it first; the window then moves it to the top of the bar,
    // above the zoom buttons, centred.
    ASSERT_NE(e.bar->layout(), nullptr);
    QLayoutItem* first = e.bar->layout()->itemAt(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->widget(), navigator);
    EXPECT_EQ(first->alignment(), Qt::AlignHCenter);
    EXPECT_EQ(navigator->parentWidget(), e.bar);
    EXPECT_FALSE(e.showHide->isAncestorOf(navigator));
    EXPECT_EQ(e.showHide->layout()->indexOf(navigator), -1);
    EXPECT_TRUE(navigator->isVisibleTo(e.window));
    EXPECT_LT(navigator->mapTo(e.bar, QPoint()).y(), e.bar->getZoomInButton()->mapTo(e.bar, QPoint()).y());
}

namespace {

// Drags the divider of a splitter by `dx` pixels, as the mouse does.
void dragDivider(QSplitter* splitter, int index, int dx)
{
    QSplitterHandle* handle = splitter->handle(index);
    const QPoint local(handle->width() / 2, handle->height() / 2);
    const QPoint global = handle->mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(local), QPointF(global), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(handle, &press);
    QMouseEvent move(QEvent::MouseMove, QPointF(local + QPoint(dx, 0)), QPointF(global + QPoint(dx, 0)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(local + QPoint(dx, 0)),
                        QPointF(global + QPoint(dx, 0)), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &release);
}

} // namespace

TEST(EditorWindow, DividersAtTheSettingsBarsWidthAndFiveHundredFromTheRight)
{
    ShellGuard guard;
    Editor e = openEditor(11, 10);
    ASSERT_NE(e.window, nullptr);
    e.window->resize(1804, 1015);
    QCoreApplication::processEvents();
    e.window->placeDividers();
    QCoreApplication::processEvents();
    // The settings bar is 250 wide; the map's scroll pane ends 500 pixels before the window's right
    // edge, whatever the palette's own least width.
    EXPECT_EQ(e.window->getSplitB()->sizes().value(0), 250);
    EXPECT_EQ(e.window->getSplitA()->sizes().value(0), 1804 - 500);
    EXPECT_EQ(e.window->getScrollPane()->width(), 1804 - 500);
    EXPECT_GT(e.palette->width(), 0);
    EXPECT_LT(e.palette->width(), 320);

    // The palette's least width still bounds a drag of the divider: a drag either way leaves it
    // at least 320 wide.
    dragDivider(e.window->getSplitA(), 1, 20);
    EXPECT_EQ(e.palette->width(), 320);
    dragDivider(e.window->getSplitA(), 1, -50);
    EXPECT_EQ(e.palette->width(), 320 + 50);
    dragDivider(e.window->getSplitA(), 1, 80);
    EXPECT_EQ(e.palette->width(), 320);
}
