// The generic widgets: file filter, flow layouts, tool group, colour chooser and the palette's
// self-painting toggle button, and the prompter's OK/Cancel box.
#include <gtest/gtest.h>

#include <QApplication>
#include <QAbstractItemView>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>
#include <memory>
#include <vector>

#include "dialogs/WidgetMapFileUi.h"
#include "io/MapLoadSave.h"
#include "model/LineSetting.h"
#include "model/MapData.h"
#include "model/TextureSetting.h"
#include "palette/ImageToggleButton.h"
#include "util/ButtonGroupWithListener.h"
#include "util/ColorChooser.h"
#include "util/FixedSwatchChooserPanel.h"
#include "util/FlowScrollLayout.h"
#include "util/FontCellRenderer.h"
#include "base/GenericFileFilter.h"
#include "util/MainSwatchPanel.h"
#include "util/MessageDialog.h"
#include "util/RecentSwatchPanel.h"
#include "util/ScrollWheelGuard.h"
#include "util/Settings.h"
#include "util/WrappingFlowLayout.h"
#include "LayoutPassCounter.h"
#include "test_ui_shell_support.h"

using mapgen::FlowScrollLayout;
using mapgen::ImageToggleButton;
using mapgen::Line;
using mapgen::MapData;
using mapgen::MapLoadSave;
using mapgen::Prompter;
using mapgen::WidgetMapFileUi;
using shelltest::ShellGuard;
using shelltest::wheelDown;
using mapgen::model::LineSetting;
using mapgen::model::TextureSetting;
using namespace util;

namespace {

// Runs five rounds of posting deferred deletions and processing events. Afterwards, windows closed
// with deleteLater are gone, and the layout passes queued by a show or resize have run, including
// any further passes those passes queued.
void settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
}

// A fixed size makes the layout arithmetic exact: the widget's hint, minimum and maximum all equal
// w by h.
QWidget* fixedBox(int w, int h, QWidget* parent = nullptr)
{
    auto* box = new QWidget(parent);
    box->setFixedSize(w, h);
    return box;
}

// Sends a left-button press straight to the widget at a point in its own coordinates. sendEvent
// delivers it before returning, so its effects can be checked on the next line.
void press(QWidget* target, QPoint at)
{
    QMouseEvent event(QEvent::MouseButtonPress, QPointF(at), target->mapToGlobal(QPointF(at)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// Line types named "type00", "type01", ... in the given colours.
struct LineTypes {
    // Clears the line-setting registry and registers one solid, 3-wide type for each colour, named
    // by its zero-padded index, so index 3 gives "type03". The destructor clears the registry
    // again, so later tests start with no line types.
    explicit LineTypes(const std::vector<QColor>& colors)
    {
        LineSetting::resetForTests();
        for (size_t i = 0; i < colors.size(); ++i) {
            const QString name = QStringLiteral("type%1").arg(i, 2, 10, QLatin1Char('0'));
            LineSetting::LINE_SETTINGS().put(
                name, std::make_shared<LineSetting>(name, QString(), colors[i], 3.0f, QStringLiteral("SOLID"), QString()));
        }
    }
    ~LineTypes() { LineSetting::resetForTests(); }
};

// Scans the rectangle inclusively, row by row and column by column, and stops at the first pixel
// with nonzero alpha.
bool anyPainted(const QImage& image, QRect area)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
    return false;
}

} // namespace

// ---------------------------------------------------------------- file filter

TEST(GenericFileFilterTest, AcceptsFoldersAndOnlyItsExtensionInAnyCase)
{
    const GenericFileFilter filter(QStringLiteral("png"), QStringLiteral("PNG Image File"));
    const struct {
        const char* name;
        bool accepted;
    } cases[] = {
        {"map.PNG", true}, {"map.png", true}, {"a.b.png", true}, {".hidden.png", true}, {"png", false},
        {".png", false},   {"map.", false},   {"map.jpg", false}, {"map.pngx", false},  {"mappng", false},
    };
    // The file names are only joined to the folder path and never created: the filter decides by
    // name. Only the folder itself and the subfolder made below exist on disk.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The cases show that the extension must follow a dot with some name before it ("png" and
    // ".png" fail), and that its letter case does not matter.
    for (const auto& c : cases)
        EXPECT_EQ(filter.accept(dir.filePath(QString::fromLatin1(c.name))), c.accepted) << c.name;
    EXPECT_TRUE(filter.accept(QFileInfo(dir.path())));
    // A folder is accepted whatever its name.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("pictures.jpg")));
    EXPECT_TRUE(filter.accept(dir.filePath(QStringLiteral("pictures.jpg"))));
    EXPECT_EQ(filter.getExtension(), QStringLiteral("png"));
    EXPECT_EQ(filter.getDescription(), QStringLiteral("PNG Image File"));
    EXPECT_EQ(filter.nameFilter(), QStringLiteral("PNG Image File (*.png)"));
}

TEST(GenericFileFilterTest, WritesPngWithItsResolution)
{
    QTemporaryDir dir;
    QImage image(8, 6, QImage::Format_ARGB32);
    image.fill(Qt::red);
    const QString path = dir.filePath(QStringLiteral("out.png"));
    // 300 dots per inch, at 0.0254 metres to the inch, is a little over 11811 dots per metre; the
    // written file reports 11812.
    GenericFileFilter::writePngFile(image, path, 300);
    const QImage back(path);
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.size(), QSize(8, 6));
    EXPECT_EQ(back.dotsPerMeterX(), 11812);
    // A folder that does not exist cannot be written to, and writePngFile reports that by
    // throwing.
    EXPECT_THROW(GenericFileFilter::writePngFile(image, dir.filePath(QStringLiteral("no/such/dir/x.png")), 300),
                 std::runtime_error);
}

// ---------------------------------------------------------------- wrapping flow layout

TEST(WrappingFlowLayoutTest, PreferredSizeFollowsTheWrappedRows)
{
    QWidget panel;
    // Centred rows, with a gap of 5 between items, between rows and around the edges.
    auto* layout = new WrappingFlowLayout(FlowLayout::CENTER, 5, 5, &panel);
    for (int i = 0; i < 3; ++i)
        layout->addWidget(fixedBox(100, 20));
    panel.resize(300, 200);
    // Rows of 205 and 100, 20 high, 5 apart, plus twice each gap.
    EXPECT_EQ(layout->preferredLayoutSize(), QSize(215, 55));
    // The minimum size follows the wrapped rows just as the preferred size does.
    EXPECT_EQ(layout->minimumLayoutSize(), QSize(215, 55));
    // At 400 the inner width is 390, so all three boxes fit in one row: 3 x 100 + 2 x 5 + 2 x 5 =
    // 320 wide, and 20 + 2 x 5 = 30 high.
    panel.resize(400, 200);
    EXPECT_EQ(layout->preferredLayoutSize(), QSize(320, 30));
    // At 100, not even one box fits the inner 90, so each box takes its own row: 100 + 10 = 110
    // wide and 3 x 20 + 2 x 5 + 10 = 80 high.
    panel.resize(100, 200);
    EXPECT_EQ(layout->preferredLayoutSize(), QSize(110, 80));
}

TEST(WrappingFlowLayoutTest, LaysOutRowsCentredAndTellsTheContainer)
{
    QWidget panel;
    // With the default constructor the rows are centred with gaps of 5, as the positions below
    // show.
    auto* layout = new WrappingFlowLayout(&panel);
    std::vector<QWidget*> boxes;
    for (int i = 0; i < 3; ++i) {
        boxes.push_back(fixedBox(100, 20));
        layout->addWidget(boxes.back());
    }
    panel.resize(300, 200);
    panel.show();
    // settle lets the layout run after show, so the boxes have their geometry before it is
    // checked.
    settle();
    // First row: 205 wide in 290, centred; second row: 100 wide.
    EXPECT_EQ(boxes[0]->geometry(), QRect(5 + 42, 5, 100, 20));
    EXPECT_EQ(boxes[1]->geometry(), QRect(5 + 42 + 105, 5, 100, 20));
    // The second row holds one box 100 wide, offset (290 - 100) / 2 = 95. The first row's offset,
    // (290 - 205) / 2, rounds down to 42.
    EXPECT_EQ(boxes[2]->geometry(), QRect(5 + 95, 30, 100, 20));
    // The panel's size hint is the layout's preferred size at the current width.
    EXPECT_EQ(panel.sizeHint(), QSize(215, 55));
}

// ---------------------------------------------------------------- scrolling flow layout

struct ScrollFixture {
    QScrollArea pane;
    QWidget* view = new QWidget;
    FlowScrollLayout* layout = nullptr;

    explicit ScrollFixture(int width, bool uniform = false)
    {
        // A frameless pane with no scroll bars, so the viewport is exactly the pane's size and the
        // widths in the tests are the pane's widths.
        pane.setFrameShape(QFrame::NoFrame);
        pane.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        pane.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        pane.setWidget(view);
        // The layout installs itself on view, as the first test checks, and re-wraps as the pane's
        // size changes.
        layout = new FlowScrollLayout(&pane, view, uniform);
        pane.resize(width, 300);
        pane.show();
        settle();
    }
};

TEST(FlowScrollLayoutTest, WrapsToTheVisibleWidth)
{
    ScrollFixture f(200);
    EXPECT_EQ(f.view->layout(), f.layout);
    std::vector<QWidget*> buttons;
    for (int i = 0; i < 4; ++i) {
        buttons.push_back(fixedBox(60, 20));
        f.layout->addWidget(buttons.back());
    }
    // settle runs the re-wrap that adding the buttons queued.
    settle();
    // 125 + 60 = 185 fits in 190; 190 + 60 does not.
    EXPECT_EQ(f.layout->computeDesiredSize(), QSize(195, 55));
    EXPECT_EQ(f.view->width(), 200);
    EXPECT_EQ(f.view->height(), 300); // at least the visible height
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(buttons[i]->y(), 5) << i;
    EXPECT_EQ(buttons[3]->y(), 30);

    // Narrowing the pane re-wraps at once: two to a row.
    f.pane.resize(130, 300);
    settle();
    EXPECT_EQ(f.view->width(), 130);
    EXPECT_EQ(buttons[1]->y(), 5);
    EXPECT_EQ(buttons[2]->y(), 30);
    EXPECT_EQ(buttons[3]->y(), 30);

    // Removing a button re-wraps too; hidden ones take no room.
    buttons[0]->hide();
    delete buttons[3];
    settle();
    // Only buttons 1 and 2 still take room, on a single row 30 high including the edges.
    EXPECT_EQ(f.layout->computeDesiredSize(), QSize(130, 30));
}

TEST(FlowScrollLayoutTest, ViewGrowsForAComponentWiderThanThePane)
{
    ScrollFixture f(200);
    QWidget* wide = fixedBox(300, 20);
    f.layout->addWidget(fixedBox(60, 20));
    f.layout->addWidget(wide);
    settle();
    // The 300-wide box does not fit beside the first, so it goes to a second row. The view grows
    // past the 200-wide pane to the desired width instead of clipping it.
    EXPECT_EQ(f.layout->computeDesiredSize(), QSize(305, 55));
    EXPECT_EQ(f.view->width(), 305);
    EXPECT_EQ(wide->y(), 30);
}

TEST(FlowScrollLayoutTest, UniformHeightGivesARowItsTallestHeight)
{
    ScrollFixture f(200, true);
    // A push button whose height may stretch, placed beside a fixed 36-high box; only a row of
    // uniform height stretches it.
    QPushButton* low = new QPushButton(QStringLiteral("a"));
    low->setFixedWidth(60);
    QWidget* high = fixedBox(60, 36);
    // Lifting both height limits lets the layout give the button any height.
    low->setMinimumHeight(0);
    low->setMaximumHeight(1000);
    f.layout->addWidget(low);
    f.layout->addWidget(high);
    settle();
    EXPECT_TRUE(f.layout->isUniformHeight());
    EXPECT_EQ(low->height(), 36);
    EXPECT_EQ(low->y(), high->y());

    // The same kind of pair without uniform height: the button keeps its own hint even though its
    // neighbour is 16 pixels taller.
    ScrollFixture plain(200);
    QPushButton* other = new QPushButton(QStringLiteral("b"));
    const int natural = other->sizeHint().height();
    plain.layout->addWidget(other);
    plain.layout->addWidget(fixedBox(60, natural + 16));
    settle();
    EXPECT_EQ(other->height(), natural);
}

// A pane of the palette's size left alone asks for no further layout, whatever the rows'
// extent against the visible area: shorter, taller (it scrolls), wider (one component does
// not fit), rows of uniform height, or a view that may not grow to the visible height.
TEST(FlowScrollLayoutTest, AnIdlePaneAsksForNoFurtherLayout)
{
    struct Row {
        const char* name;
        int buttons, width, height;
        bool uniform;
        Qt::ScrollBarPolicy vertical;
        QSize maximum = QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    } rows[] = {
        {"rows shorter than the pane", 6, 60, 20, false, Qt::ScrollBarAlwaysOff},
        {"rows taller than the pane", 60, 60, 40, false, Qt::ScrollBarAsNeeded},
        {"a component wider than the pane", 2, 400, 20, false, Qt::ScrollBarAlwaysOff},
        {"uniform heights", 9, 90, 30, true, Qt::ScrollBarAsNeeded},
        {"a view no higher than its maximum", 4, 60, 20, false, Qt::ScrollBarAsNeeded, QSize(400, 200)},
    };
    for (const Row& row : rows) {
        QScrollArea pane;
        pane.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        pane.setVerticalScrollBarPolicy(row.vertical);
        auto* view = new QWidget;
        view->setMaximumSize(row.maximum);
        pane.setWidget(view);
        auto* layout = new FlowScrollLayout(&pane, view, row.uniform);
        for (int i = 0; i < row.buttons; ++i) {
            auto* b = new QPushButton(QString::number(i));
            // Odd-numbered buttons are full height and even-numbered ones half height, so each row
            // mixes heights.
            b->setMinimumSize(row.width, i % 2 ? row.height : row.height / 2);
            b->setMaximumWidth(row.width);
            layout->addWidget(b);
        }
        pane.resize(320, 300);
        pane.show();
        settle();
        // Counts layout passes on the pane from here on; idleFor(ms) waits that long and must
        // report none.
        testsupport::LayoutPassCounter counter(&pane);
        EXPECT_EQ(counter.idleFor(250), 0) << row.name;
        // A change re-wraps once and then rests again.
        pane.resize(250, 300);
        settle();
        EXPECT_EQ(counter.idleFor(100), 0) << row.name << ", after a resize";
        // The view is as wide as the visible area or the desired width, whichever is larger, but
        // never wider than its maximum; in the 400-by-200 row that caps it at 400.
        EXPECT_EQ(view->width(),
                  std::min(row.maximum.width(), std::max(pane.viewport()->width(), layout->computeDesiredSize()->width())))
            << row.name;
    }
}

// ---------------------------------------------------------------- tool group

TEST(ButtonGroupWithListenerTest, NotifiesLastAddedListenerFirstWithTheSelectedCommand)
{
    // Three checkable buttons, each with an action command, joined to one group.
    ButtonGroupWithListener group;
    std::vector<std::unique_ptr<QPushButton>> buttons;
    for (const char* name : {"one", "two", "three"}) {
        buttons.push_back(std::make_unique<QPushButton>(QString::fromLatin1(name)));
        buttons.back()->setCheckable(true);
        setActionCommand(buttons.back().get(), QStringLiteral("cmd-") + QString::fromLatin1(name));
        group.add(buttons.back().get());
    }
    QStringList log;
    // addActionListener returns a handle, kept here so this listener can be removed later.
    const auto first = group.addActionListener([&](const ActionEvent& e) {
        EXPECT_EQ(e.source, &group);
        EXPECT_EQ(e.id, 1001);
        log << QStringLiteral("first:") + e.command;
    });
    group.addActionListener([&](const ActionEvent& e) { log << QStringLiteral("second:") + e.command; });

    // The second listener, added last, is told first. Both get the group as source, id 1001, and
    // the command of the pressed button.
    buttons[1]->click();
    EXPECT_EQ(log, QStringList({QStringLiteral("second:cmd-two"), QStringLiteral("first:cmd-two")}));
    buttons[2]->click();
    // The group is exclusive, so selecting the third button unchecks the second.
    EXPECT_FALSE(buttons[1]->isChecked());
    EXPECT_TRUE(buttons[2]->isChecked());

    // Cleared: nothing selected, nobody told; the next press selects again.
    log.clear();
    // clearSelection unchecks every button without firing any listener.
    group.clearSelection();
    EXPECT_EQ(group.getSelection(), nullptr);
    for (const auto& b : buttons)
        EXPECT_FALSE(b->isChecked());
    EXPECT_TRUE(log.isEmpty());
    EXPECT_TRUE(group.exclusive());

    // Only the second listener remains after this.
    group.removeActionListener(first);
    buttons[0]->click();
    EXPECT_EQ(log, QStringList({QStringLiteral("second:cmd-one")}));

    // A press that leaves nothing selected reports the empty command.
    log.clear();
    group.clearSelection();
    // Firing by hand with nothing selected still tells every listener, with an empty command.
    group.fireActionListeners();
    EXPECT_EQ(log, QStringList({QStringLiteral("second:")}));
}

TEST(ButtonGroupWithListenerTest, AThrowingListenerDoesNotStopTheOthers)
{
    ButtonGroupWithListener group;
    QPushButton button(QStringLiteral("x"));
    button.setCheckable(true);
    group.add(&button);
    int told = 0;
    group.addActionListener([&](const ActionEvent&) { ++told; });
    // Added last, the throwing listener runs first. Each call is guarded, so the counting listener
    // still runs and the click does not throw.
    group.addActionListener([](const ActionEvent&) { throw std::runtime_error("listener failure"); });
    EXPECT_NO_THROW(button.click());
    EXPECT_EQ(told, 1);
    // Without an action command the button's text stands for it.
    group.addActionListener([&](const ActionEvent& e) { EXPECT_EQ(e.command, QStringLiteral("x")); });
    button.click();
}

// ---------------------------------------------------------------- swatches and colour chooser

TEST(SwatchPanelTest, StandardGridHoldsTheDefaultTable)
{
    // The 279 colours fill a grid of 31 columns by 9 rows.
    MainSwatchPanel grid;
    ASSERT_EQ(MainSwatchPanel::standardColors().size(), 279u);
    // Each column and row takes 17 pixels, and the last step is one short: 31 x 17 - 1 = 526 by 9
    // x 17 - 1 = 152.
    EXPECT_EQ(grid.sizeHint(), QSize(31 * 17 - 1, 9 * 17 - 1));
    EXPECT_EQ(grid.getToolTipText(0, 0), QStringLiteral("255, 255, 255"));
    // Pixel (513, 139) is 3 pixels into column 30, row 8, which is the last cell.
    EXPECT_EQ(grid.getToolTipText(30 * 17 + 3, 8 * 17 + 3), QStringLiteral("51, 51, 51"));
    // Cells are looked up by column, then row.
    EXPECT_EQ(grid.getColorForCell(23, 3).color, QColor(153, 244, 51));
    EXPECT_EQ(grid.getColorForCell(1, 0).color, QColor(204, 255, 255));
    for (int c = 2; c <= 10; ++c)
        EXPECT_EQ(grid.getColorForCell(c, 0).color, QColor(204, 204, 255)) << c;
    const QColor firstColumn[9] = {{255, 255, 255}, {204, 204, 204}, {204, 204, 204}, {153, 153, 153}, {153, 153, 153},
                                   {102, 102, 102}, {102, 102, 102}, {51, 51, 51},    {0, 0, 0}};
    for (int r = 0; r < 9; ++r)
        EXPECT_EQ(grid.getColorForCell(0, r).color, firstColumn[r]) << r;
    for (int c = 26; c <= 29; ++c)
        EXPECT_EQ(grid.getColorForCell(c, 8).color, QColor(0, 51, 51)) << c;
    // Every component is a multiple of 51 but the one green of 244.
    int odd = 0;
    for (const QColor& c : MainSwatchPanel::standardColors())
        odd += (c.red() % 51 != 0) + (c.green() % 51 != 0) + (c.blue() % 51 != 0);
    EXPECT_EQ(odd, 1);
    // Below or right of the grid there is no cell.
    EXPECT_FALSE(grid.getColorForLocation(31 * 17 + 2, 0).color.isValid());
    EXPECT_FALSE(grid.getColorForLocation(0, 9 * 17 + 2).color.isValid());
    EXPECT_TRUE(grid.getToolTipText(0, 9 * 17 + 2).isEmpty());
}

TEST(SwatchPanelTest, NamedGridColumnsAndTextColours)
{
    const struct {
        int names;
        int columns;
    } cases[] = {{0, 0}, {7, 1}, {15, 1}, {16, 2}, {30, 2}, {31, 3}};
    for (const auto& c : cases) {
        QList<NamedColor> named;
        for (int i = 0; i < c.names; ++i)
            named.append(NamedColor{QString::number(i), QColor(i, i, i)});
        // Named colours fill 15 rows per column, so the column count is the number of names
        // divided by 15, rounded up: 16 names take 2 columns, 31 take 3, and none take 0.
        RecentSwatchPanel grid(named);
        EXPECT_EQ(grid.getNumSwatches(), QSize(c.columns, 15)) << c.names;
        // Every cell of every column has a colour, whether or not a name fills it.
        EXPECT_EQ(grid.getColors().size(), static_cast<size_t>(c.columns * 15)) << c.names;
    }
    // Text on a swatch is white on dark colours and black on light ones; (151, 151, 150) still
    // counts as dark.
    EXPECT_EQ(RecentSwatchPanel::nameColorFor(QColor(1, 1, 1)), QColor(Qt::white));
    EXPECT_EQ(RecentSwatchPanel::nameColorFor(QColor(255, 255, 255)), QColor(Qt::black));
    EXPECT_EQ(RecentSwatchPanel::nameColorFor(QColor(151, 151, 150)), QColor(Qt::white));

    QList<NamedColor> two{{QStringLiteral("road"), QColor(10, 20, 30)}, {QStringLiteral("wall"), QColor(1, 2, 3)}};
    RecentSwatchPanel grid(two);
    EXPECT_EQ(grid.getToolTipText(5, 5), QStringLiteral("road"));
    // Rows are 19 pixels high and fill down the first column, so y 24 falls on the second name.
    EXPECT_EQ(grid.getColorForLocation(5, 19 + 5).toString(), QStringLiteral("wall"));
    // Past the last name: the default swatch colour, shown by its components.
    const NamedColor spare = grid.getColorForLocation(5, 2 * 19 + 5);
    EXPECT_TRUE(spare.name.isEmpty());
    EXPECT_EQ(spare.color, RecentSwatchPanel::defaultRecentColor());
    // With one column, x 5 still finds the first name when the layout runs right to left.
    grid.setLayoutDirection(Qt::RightToLeft);
    EXPECT_EQ(grid.getColorForLocation(5, 5).toString(), QStringLiteral("road"));
}

TEST(ColorChooserTest, SwatchPickIsSavedAndReported)
{
    LineTypes types({QColor(200, 0, 0), QColor(0, 0, 200)});
    std::vector<ActionEvent> events;
    // Events go to the given listener. With no palette icon, the button shows the word "Color" and
    // keeps the requested 30-by-30 size.
    ColorChooser chooser(QStringLiteral("Fill"), QColor(Qt::red), QSize(30, 30), nullptr,
                         [&](const ActionEvent& e) { events.push_back(e); });
    EXPECT_EQ(chooser.text(), QStringLiteral("Color"));
    EXPECT_EQ(chooser.sizeHint(), QSize(30, 30));

    // The first press builds the chooser window and shows it, titled after the chooser's name.
    chooser.click();
    QWidget* window = chooser.getChooserWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Color Chooser: Fill"));
    EXPECT_TRUE(window->isVisible());
    // Pressing again shows the same window.
    chooser.click();
    EXPECT_EQ(chooser.getChooserWindow(), window);

    FixedSwatchChooserPanel* page = chooser.getSwatchPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(chooser.getColorChooserComponent()->currentColor(), QColor(Qt::red));
    // The colour dialog's own basic-colour grid gives way to the swatch page; its custom colours stay.
    int wells = 0;
    int hiddenWells = 0;
    for (const QWidget* w : chooser.getColorChooserComponent()->findChildren<QWidget*>()) {
        if (QString::fromLatin1(w->metaObject()->className()).contains(QLatin1String("WellArray"))) {
            ++wells;
            hiddenWells += w->isHidden();
        }
    }
    EXPECT_EQ(wells, 2);
    EXPECT_EQ(hiddenWells, 1);
    // The named colours come from the line types, by name.
    const auto& named = FixedSwatchChooserPanel::NAMED_COLORS();
    ASSERT_EQ(named.size(), 2);
    EXPECT_EQ(named.first().name, QStringLiteral("type00"));

    press(page->getSwatchPanel(), QPoint(17 + 3, 3)); // (204, 255, 255)
    EXPECT_EQ(chooser.getColorChooserComponent()->currentColor(), QColor(204, 255, 255));
    EXPECT_EQ(page->getSelectedColorPanel()->palette().color(QPalette::Window), QColor(204, 255, 255));
    EXPECT_EQ(chooser.getSelectedColor(), QColor(Qt::red)); // not before "Save"
    EXPECT_TRUE(events.empty());

    // Save copies the dialog's colour into the chooser, sends one action-performed event from the
    // chooser, and drops the window, which is deleted later.
    chooser.getSaveButton()->click();
    EXPECT_EQ(chooser.getSelectedColor(), QColor(204, 255, 255));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].source, &chooser);
    EXPECT_EQ(events[0].id, ActionEvent::ACTION_PERFORMED);
    EXPECT_EQ(chooser.getChooserWindow(), nullptr);
    // QPointer becomes null when the window is deleted, which settle lets happen.
    QPointer<QWidget> old(window);
    settle();
    EXPECT_TRUE(old.isNull());
}

TEST(ColorChooserTest, CancelKeepsTheColourAndTheNextPressBuildsAFreshWindow)
{
    // Held by pointer so its destructor, which clears the registry, can run before the new types
    // are registered.
    auto types = std::make_unique<LineTypes>(std::vector<QColor>{QColor(9, 9, 9)});
    int told = 0;
    ColorChooser chooser(QStringLiteral("Line"), QColor(Qt::white), QSize(30, 30), nullptr,
                         [&](const ActionEvent&) { ++told; });
    chooser.click();
    // The recent panel's first cell, at (3, 3), holds the first named colour, which is the single
    // line type's (9, 9, 9).
    press(chooser.getSwatchPage()->getRecentSwatchPanel(), QPoint(3, 3));
    EXPECT_EQ(chooser.getColorChooserComponent()->currentColor(), QColor(9, 9, 9));
    // Cancel leaves the selected colour unchanged and tells no listener, and it drops the window
    // as Save does.
    chooser.getCancelButton()->click();
    EXPECT_EQ(chooser.getSelectedColor(), QColor(Qt::white));
    EXPECT_EQ(told, 0);
    EXPECT_EQ(chooser.getChooserWindow(), nullptr);
    settle();

    // New line types show up in the next window.
    types.reset();
    LineTypes more({QColor(1, 1, 1), QColor(2, 2, 2), QColor(3, 3, 3)});
    chooser.click();
    ASSERT_NE(chooser.getChooserWindow(), nullptr);
    // The named colours are read from the registry again when the new window is built, so all
    // three appear.
    EXPECT_EQ(FixedSwatchChooserPanel::NAMED_COLORS().size(), 3);
    EXPECT_EQ(chooser.getSwatchPage()->getRecentSwatchPanel()->namedCount(), 3);
    // A window closed by its frame comes back on the next press.
    QWidget* window = chooser.getChooserWindow();
    // Closing by the frame only hides the window; the chooser keeps it and shows it again.
    window->close();
    chooser.click();
    EXPECT_EQ(chooser.getChooserWindow(), window);
    EXPECT_TRUE(window->isVisible());
    // Cancel drops the window, so the test ends with none left open.
    chooser.getCancelButton()->click();
    settle();
}

TEST(ColorChooserTest, SetSelectedColorAndTheColourMark)
{
    ColorChooser chooser(QStringLiteral("Text"), QColor(Qt::blue), QSize(30, 30));
    // setSelectedColor sets the colour directly, with no window open.
    chooser.setSelectedColor(QColor(0, 200, 0));
    EXPECT_EQ(chooser.getSelectedColor(), QColor(0, 200, 0));
    // The secondary title replaces the title.
    chooser.setSecondaryTitle(QStringLiteral("Other"));
    EXPECT_EQ(chooser.getTitle(), QStringLiteral("Other"));
    chooser.resize(30, 30);
    const QImage shot = chooser.grab().toImage();
    // The oval fills the middle of the button.
    EXPECT_EQ(QColor(shot.pixel(15, 15)), QColor(0, 200, 0));

    QPixmap icon(24, 24);
    icon.fill(Qt::gray);
    // The palette icon is shared by every chooser made afterwards, so it is reset at the end for
    // the other tests.
    ColorChooser::setPaletteIcon(icon);
    ColorChooser pictured(QStringLiteral("P"), QColor(Qt::red), QSize(30, 30));
    // With the icon, the button is 28 by 28 and shows no text, whatever size was asked for.
    EXPECT_EQ(pictured.sizeHint(), QSize(28, 28));
    EXPECT_TRUE(pictured.text().isEmpty());
    // The mark sits in the lower part of the picture: ((28 - 24) / 2 + 8, (28 - 24) / 2 - 2 + 16), 14 x 7.
    const QImage marked = pictured.grab().toImage();
    // The mark covers x 10 to 23 and y 16 to 22, so (17, 19) lies inside it.
    EXPECT_EQ(QColor(marked.pixel(17, 19)), QColor(Qt::red));
    ColorChooser::resetPaletteIconForTests();
}

// ---------------------------------------------------------------- message window and font list

TEST(MessageDialogTest, ShowsHtmlAndClosesWithItsButton)
{
    // The dialog deletes itself after closing, so it is tracked by a QPointer rather than owned.
    QPointer<MessageDialog> dialog = new MessageDialog(QStringLiteral("Help"), QStringLiteral("<b>Bold</b> text"),
                                                       QStringLiteral("Close"));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Help"));
    // The HTML is rendered, so the view's plain text has the tags removed.
    EXPECT_EQ(dialog->getTextView()->toPlainText(), QStringLiteral("Bold text"));
    EXPECT_TRUE(dialog->getTextView()->isReadOnly());
    EXPECT_EQ(dialog->getCloseButton()->text(), QStringLiteral("Close"));
    dialog->resize(400, 600);
    dialog->show();
    dialog->getCloseButton()->click();
    // settle lets the deferred deletion run, after which the pointer is null.
    settle();
    EXPECT_TRUE(dialog.isNull());
}

TEST(FontCellRendererTest, EntriesUseTheirOwnFont)
{
    QStandardItemModel model;
    model.appendRow(new QStandardItem(QStringLiteral("Courier")));
    FontCellRenderer renderer;
    QStyleOptionViewItem option;
    // initStyleOption gives the entry its own family at 18 pixels, not bold, in black text.
    renderer.initStyleOption(&option, model.index(0, 0));
    EXPECT_EQ(option.text, QStringLiteral("Courier"));
    EXPECT_EQ(option.font.family(), QStringLiteral("Courier"));
    EXPECT_EQ(option.font.pixelSize(), 18);
    EXPECT_FALSE(option.font.bold());
    EXPECT_EQ(option.palette.color(QPalette::Text), QColor(Qt::black));
}

TEST(FontCellRendererTest, AFontListShowsItsEntriesInTheirOwnFontWhenOpened)
{
    FontList list;
    list.addItems(FontCellRenderer::families());
    list.show();
    // The width is checked with the popup open, after showPopup.
    list.showPopup();
    EXPECT_NE(dynamic_cast<FontCellRenderer*>(list.itemDelegate()), nullptr);
    // Wide enough for every entry in its own font.
    EXPECT_GE(list.view()->minimumWidth(), list.view()->sizeHintForColumn(0));
    list.hidePopup();
}

TEST(FontCellRendererTest, EachFamilyIsListedOnceUnderANameThatSelectsIt)
{
    const QStringList listed = FontCellRenderer::families();
    ASSERT_FALSE(listed.isEmpty());
    // A set of the names is as large as the list, so no family appears twice.
    EXPECT_EQ(QSet<QString>(listed.begin(), listed.end()).size(), listed.size());
    // No foundry suffix such as "C059 [urw]".
    for (const QString& family : listed)
        EXPECT_FALSE(family.endsWith(QLatin1Char(']'))) << family.toStdString();
    // Every installed family is there, each foundry's under the one plain name, which selects
    // that family.
    for (const QString& installed : QFontDatabase::families()) {
        SCOPED_TRACE(installed.toStdString());
        // section keeps what comes before " [", so a name with a foundry in brackets loses it, and
        // a name without one stays whole.
        const QString plain = installed.section(QStringLiteral(" ["), 0, 0);
        EXPECT_TRUE(listed.contains(plain));
        if (plain != installed) {
            // The plain name must resolve to a family that starts with it, so choosing that name
            // selects the family.
            EXPECT_TRUE(QFontInfo(QFont(plain)).family().startsWith(plain));
        }
    }
    // Fonts the tests rely on are there by their plain names.
    EXPECT_TRUE(listed.contains(QStringLiteral("Liberation Sans")));
    EXPECT_TRUE(listed.contains(QStringLiteral("DejaVu Sans")));
}

TEST(FontCellRendererTest, SymbolFontsShowTheirNamesInLetters)
{
    // A letter font draws its own name, also one that is not installed (another draws it).
    for (const char* family : {"Liberation Sans", "DejaVu Serif", "Courier"}) {
        // drawsItsName holds for letter fonts even when they are not installed, and fontFor keeps
        // the family as asked.
        EXPECT_TRUE(FontCellRenderer::drawsItsName(QString::fromLatin1(family))) << family;
        EXPECT_EQ(FontCellRenderer::fontFor(QString::fromLatin1(family)).family(), QString::fromLatin1(family));
    }
    // Every installed symbol font (dingbats, mathematical symbols) is listed in the list's own font.
    QStandardItemModel model;
    FontCellRenderer renderer;
    for (const QString& family : FontCellRenderer::families()) {
        // Only families whose writing systems include Symbol are checked.
        if (!QFontDatabase::writingSystems(family).contains(QFontDatabase::Symbol))
            continue;
        SCOPED_TRACE(family.toStdString());
        EXPECT_FALSE(FontCellRenderer::drawsItsName(family));
        model.appendRow(new QStandardItem(family));
        QStyleOptionViewItem option;
        renderer.initStyleOption(&option, model.index(model.rowCount() - 1, 0));
        EXPECT_EQ(option.text, family);
        // A symbol family is shown in the application's default font, so its name stays readable,
        // at the same 18 pixels.
        EXPECT_EQ(option.font.family(), QFont().family());
        EXPECT_EQ(option.font.pixelSize(), 18);
    }
}

TEST(FontCellRendererTest, PopupShowsEveryEntryWhole)
{
    QComboBox list;
    // The list uses a small 10-point font, while the entries are drawn in their own 18-pixel
    // fonts.
    list.setFont(QFont(QStringLiteral("Arial"), 10));
    list.setItemDelegate(new FontCellRenderer(&list));
    list.addItems(FontCellRenderer::families());
    // fitPopup is called before the entries are shown; the popup's viewport must then be at least
    // as wide as the hint of each entry.
    FontCellRenderer::fitPopup(&list);
    list.show();
    list.showPopup();
    settle();
    QAbstractItemView* view = list.view();
    ASSERT_TRUE(view->isVisible());
    for (int i = 0; i < list.count(); ++i)
        EXPECT_GE(view->viewport()->width(), view->sizeHintForIndex(list.model()->index(i, 0)).width())
            << list.itemText(i).toStdString();
    list.hidePopup();
}

// ---------------------------------------------------------------- palette toggle button

TEST(ImageToggleButtonTest, LineSamplePaintsAlongItsPath)
{
    ImageToggleButton button(QStringLiteral("Road"), nullptr);
    // The button has a fixed 40-by-36 size, its name as its tooltip, and can be checked.
    EXPECT_EQ(button.size(), QSize(40, 36));
    EXPECT_EQ(button.sizeHint(), QSize(40, 36));
    EXPECT_EQ(button.toolTip(), QStringLiteral("Road"));
    EXPECT_TRUE(button.isCheckable());
    button.setColor(QColor(200, 0, 0));
    button.setLineWidth(30.0f);
    button.setLineStyle(Line::Style::SOLID);
    // The sample is drawn into a 30-by-30 image.
    const QImage icon = button.createImageIcon();
    ASSERT_EQ(icon.size(), QSize(30, 30));
    // The segment (110, 152)-(140, 179) passes near pixel (15, 17).
    EXPECT_TRUE(anyPainted(icon, QRect(14, 16, 3, 3)));
    // Nothing far from the path.
    EXPECT_FALSE(anyPainted(icon, QRect(0, 22, 10, 8)));

    // Snapping to hex vertices draws a level line instead of the slanted one.
    button.setType(ImageToggleButton::SNAP_TO_HEX_VERTICES);
    const QImage snapped = button.createImageIcon();
    // (25, 150)-(175, 150) lies along row 16.
    EXPECT_TRUE(anyPainted(snapped, QRect(8, 15, 3, 3)));

    // With full icons, the button shows the sample as its 30-by-30 icon.
    button.useSimpleIcons(false);
    EXPECT_FALSE(button.isUseSimpleIcons());
    EXPECT_EQ(button.iconSize(), QSize(30, 30));
    EXPECT_FALSE(button.icon().isNull());
}

TEST(ImageToggleButtonTest, TexturedSamplesNeedTheCanvas)
{
    // Two textures with no image, each with its own colour. The blue one is named cement, which
    // the sidewalk style draws under the street.
    TextureSetting::resetForTests();
    TextureSetting::TEXTURES().put(QStringLiteral("cement"),
                                   std::make_shared<TextureSetting>(QStringLiteral("cement"), QImage(),
                                                                    QColor(0, 0, 255), false, QString()));
    TextureSetting::TEXTURES().put(QStringLiteral("cobbles"),
                                   std::make_shared<TextureSetting>(QStringLiteral("cobbles"), QImage(),
                                                                    QColor(255, 0, 0), false, QString()));
    for (const Line::Style style : {Line::Style::TEXTURED, Line::Style::TEXTURED_W_SIDEWALK}) {
        ImageToggleButton button(QStringLiteral("Street"), nullptr);
        button.setLineStyle(style);
        button.setLineTexture(QStringLiteral("cobbles"));
        // Without a canvas to draw on, the textured samples stay fully transparent.
        EXPECT_FALSE(anyPainted(button.createImageIcon(), QRect(0, 0, 30, 30)));
    }

    QWidget canvas;
    ImageToggleButton street(QStringLiteral("Street"), &canvas);
    street.setLineStyle(Line::Style::TEXTURED);
    street.setLineTexture(QStringLiteral("cobbles"));
    const QImage plain = street.createImageIcon();
    // Given a parent canvas, the red cobbles are drawn around the middle.
    EXPECT_TRUE(anyPainted(plain, QRect(13, 15, 5, 5)));

    // With a sidewalk: the wider cement pass first, the street over it.
    street.setLineStyle(Line::Style::TEXTURED_W_SIDEWALK);
    const QImage sidewalk = street.createImageIcon();
    int blue = 0;
    int red = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) {
            const QRgb p = sidewalk.pixel(x, y);
            if (qAlpha(p) == 0)
                continue;
            // Blue pixels come from the cement and red ones from the cobbles; both colours must
            // appear.
            blue += qBlue(p) > qRed(p);
            red += qRed(p) > qBlue(p);
        }
    EXPECT_GT(blue, 0);
    EXPECT_GT(red, 0);
    // Reset so the two textures do not reach other tests.
    TextureSetting::resetForTests();
}

TEST(ImageToggleButtonTest, SymbolIcons)
{
    // Names prefixed "Simple Symbol:" draw that symbol; each button exists only long enough to
    // draw its icon.
    auto icon = [](const char* name) {
        ImageToggleButton button(QStringLiteral("Simple Symbol:") + QString::fromLatin1(name), nullptr);
        return button.createImageIcon();
    };
    const QImage ringedStar = icon("Ringed Star");
    EXPECT_EQ(ringedStar.pixel(15, 15), qRgba(255, 255, 255, 255)); // the white star
    EXPECT_EQ(ringedStar.pixel(15, 21), qRgba(0, 0, 0, 255));       // the disc between its legs
    const QImage ring = icon("Ringed");
    // The ring leaves its centre transparent but paints near its left edge.
    EXPECT_EQ(qAlpha(ring.pixel(15, 15)), 0);
    EXPECT_TRUE(anyPainted(ring, QRect(7, 14, 2, 3)));
    const QImage square = icon("Square");
    // The black square covers (11, 11) to (19, 19) and nothing beyond.
    EXPECT_EQ(square.pixel(11, 11), qRgba(0, 0, 0, 255));
    EXPECT_EQ(square.pixel(19, 19), qRgba(0, 0, 0, 255));
    EXPECT_EQ(qAlpha(square.pixel(20, 20)), 0);
    EXPECT_TRUE(anyPainted(icon("Circle"), QRect(15, 15, 1, 1)));
    EXPECT_TRUE(anyPainted(icon("Triangle"), QRect(15, 16, 1, 1)));
    EXPECT_TRUE(anyPainted(icon("Three Dots"), QRect(15, 10, 1, 1)));
    // An unknown symbol name paints nothing.
    EXPECT_FALSE(anyPainted(icon("Unknown"), QRect(0, 0, 30, 30)));
}

TEST(ImageToggleButtonTest, TextIcons)
{
    // Names prefixed "Text:" draw their words one per line in 10-pixel Arial. The image is as wide
    // as the widest line and 30 high.
    ImageToggleButton two(QStringLiteral("Text:Natural River"), nullptr);
    const QImage twoLines = two.createImageIcon();
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(10);
    const QFontMetrics fm(font);
    const int naturalWidth = fm.horizontalAdvance(QStringLiteral("Natural"));
    const int riverWidth = fm.horizontalAdvance(QStringLiteral("River"));
    ASSERT_GT(naturalWidth, riverWidth);
    EXPECT_EQ(twoLines.size(), QSize(naturalWidth, 30));
    // The button is 10 pixels wider than the text but at least 45 wide, and 36 high.
    EXPECT_EQ(two.sizeHint(), QSize(std::max(naturalWidth + 10, 45), 36));
    // Both lines drawn; the shorter one centred, so its left columns stay empty.
    EXPECT_TRUE(anyPainted(twoLines, QRect(0, 0, twoLines.width(), 13)));
    EXPECT_TRUE(anyPainted(twoLines, QRect(0, 16, twoLines.width(), 14)));
    // The centred "River" starts half the width difference in from the left, so the columns before
    // it stay empty.
    const int riverLeft = (naturalWidth - riverWidth) / 2;
    EXPECT_FALSE(anyPainted(twoLines, QRect(0, 16, riverLeft - 1, 14)));

    ImageToggleButton one(QStringLiteral("Text:Road"), nullptr);
    const QImage oneLine = one.createImageIcon();
    EXPECT_EQ(oneLine.width(), fm.horizontalAdvance(QStringLiteral("Road")));
    // A single line starts at the left edge.
    EXPECT_TRUE(anyPainted(oneLine, QRect(0, 0, 3, 30)));

    ImageToggleButton empty(QStringLiteral("Text:"), nullptr);
    // Empty text still gives a 1-by-30 image rather than a null one.
    EXPECT_EQ(empty.createImageIcon().size(), QSize(1, 30));
}

TEST(ImageToggleButtonTest, PackagedIcons)
{
    // Packaged icons are found by their resource-relative path; a missing one gives a null icon.
    EXPECT_FALSE(ImageToggleButton::getIcon(QStringLiteral("resources/pan.png")).isNull());
    EXPECT_TRUE(ImageToggleButton::getIcon(QStringLiteral("resources/no-such-image.png")).isNull());
}

// ---------------------------------------------------------------- grid border setting

TEST(SettingsTest, NamesAndDisplayTexts)
{
    // There are two values. valueOf takes a value's name, and toString gives its display text.
    ASSERT_EQ(util::Settings::values().size(), 2);
    EXPECT_EQ(util::Settings::valueOf(QStringLiteral("HEX_BORDERS_TOP_ALL")), util::Settings::HEX_BORDERS_TOP_ALL);
    EXPECT_EQ(util::Settings::valueOf(QStringLiteral("HEX_BORDERS_ABOVE_TERRAIN_ONLY")),
              util::Settings::HEX_BORDERS_ABOVE_TERRAIN_ONLY);
    EXPECT_EQ(util::Settings::toString(util::Settings::HEX_BORDERS_TOP_ALL),
              QStringLiteral("Hex Borders Above All Objects"));
    EXPECT_EQ(util::Settings::toString(util::Settings::HEX_BORDERS_ABOVE_TERRAIN_ONLY),
              QStringLiteral("Hex Borders Above Terrain"));
    // Display text is not a name, so valueOf throws invalid_argument.
    EXPECT_THROW(util::Settings::valueOf(QStringLiteral("Hex Borders Above Terrain")), std::invalid_argument);
}

TEST(PrompterTest, ClosingTheMapOverwriteQuestionAsksItAgain)
{
    // The guard supplies a scripted prompter. It hands out its queued files and answers in turn
    // and records every question asked.
    ShellGuard guard;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("town.twx"));
    {
        // A file is already there, so saving to it asks before overwriting.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    MapData doc(10, 10, QString());
    WidgetMapFileUi ui;
    // Closed, then OK: the same question twice and no second chooser; the file is replaced.
    guard.prompter->files = {path};
    guard.prompter->okCancelCloses = {Prompter::Answer::Closed, Prompter::Answer::Ok};
    // save returns true once the map is written.
    EXPECT_TRUE(MapLoadSave::save(doc, false, ui));
    QStringList kinds;
    for (const auto& a : guard.prompter->asked)
        kinds << a.kind + QLatin1Char(' ') + a.title;
    // Each question is listed as kind and title, in order: the chooser, the overwrite question
    // twice because the first was closed, then the completion notice.
    EXPECT_EQ(kinds, (QStringList{QStringLiteral("save Save Map"), QStringLiteral("okcancel Overwrite File?"),
                                  QStringLiteral("okcancel Overwrite File?"), QStringLiteral("yesno Save Complete")}));
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The file now begins with the map's root element instead of the old text.
    EXPECT_TRUE(written.readAll().startsWith("<townsketcher-map"));
}

// A save that cannot be written: an error box with Yes and No.
TEST(PrompterTest, AFailedMapSaveIsAnErrorBoxWithYesAndNo)
{
    ShellGuard guard;
    QTemporaryDir dir;
    MapData doc(10, 10, QString());
    WidgetMapFileUi ui;
    // A path inside a folder that does not exist, so writing fails.
    guard.prompter->files = {dir.filePath(QStringLiteral("no-such-folder/town"))};
    EXPECT_FALSE(MapLoadSave::save(doc, false, ui));
    // Two questions are asked: the save chooser, then the error.
    ASSERT_EQ(guard.prompter->asked.size(), 2u);
    const auto& failed = guard.prompter->asked.back();
    EXPECT_EQ(failed.kind, QStringLiteral("yesno"));
    EXPECT_EQ(failed.type, Prompter::Kind::Error);
    EXPECT_EQ(failed.title, QStringLiteral("Save Failed"));
    // The fixed words are followed directly by the cause.
    EXPECT_TRUE(failed.text.startsWith(QStringLiteral("An error occurred while saving:Cannot write \"")))
        << failed.text.toStdString();
}

namespace {

// Acts on the next modal box once it shows. A box that refuses to close would wait for ever, so
// one still open afterwards is ended with its default button.
void answerNextBox(const std::function<void(QMessageBox*)>& act)
{
    // The zero-time timer fires once the box's own modal loop is running, because asking blocks
    // until the box is answered. At that point the active modal widget is the box.
    QTimer::singleShot(0, [act] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        act(box);
        // A box still visible after act is ended with its default button, so that the question
        // returns.
        if (box->isVisible() && box->defaultButton())
            box->defaultButton()->click();
    });
}

} // namespace

TEST(PrompterTest, OkCancelBoxTellsAClosedWindowFromCancel)
{
    // The real box: closed by its frame, Cancel pressed, and Escape, which closes it as the frame does.
    Prompter prompter;
    struct Case {
        const char* name;
        std::function<void(QMessageBox*)> act;
        Prompter::Answer expected;
    };
    const std::vector<Case> cases{
        {"closed", [](QMessageBox* box) { box->close(); }, Prompter::Answer::Closed},
        {"Cancel", [](QMessageBox* box) { box->button(QMessageBox::Cancel)->click(); }, Prompter::Answer::Cancel},
        {"OK", [](QMessageBox* box) { box->button(QMessageBox::Ok)->click(); }, Prompter::Answer::Ok},
        {"Escape",
         [](QMessageBox* box) {
             QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(box, &escape);
         },
         Prompter::Answer::Closed},
    };
    // Each case queues its answer just before asking, so the answer acts on that case's box.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answerNextBox(c.act);
        // Only the Cancel button gives Cancel; closing by the frame or by Escape gives Closed.
        EXPECT_EQ(prompter.askOkCancelOrClose(nullptr, Prompter::Kind::Question, QStringLiteral("Overwrite File?"),
                                              QStringLiteral("A file with that name already exists.  Overwrite it?")),
                  c.expected);
    }
}

// A question of three options ("Clear Settings?": Yes, No, Cancel) closes by its close box (or
// Alt+F4) and by Escape, with no option chosen; the caller gives closing its own answer.
TEST(PrompterTest, OptionBoxClosesWithoutAnOption)
{
    Prompter prompter;
    const QStringList options{QStringLiteral("Yes"), QStringLiteral("No"), QStringLiteral("Cancel")};
    // Clicks every button whose text is the option.
    const auto press = [](const QString& option) {
        return [option](QMessageBox* box) {
            for (QAbstractButton* b : box->buttons())
                if (b->text() == option)
                    b->click();
        };
    };
    struct Case {
        const char* name;
        std::function<void(QMessageBox*)> act;
        int expected;
    };
    const std::vector<Case> cases{
        {"closed", [](QMessageBox* box) { box->close(); }, -1},
        // Escape typed while a button has the keyboard, as it has when the box opens.
        {"Escape", [](QMessageBox* box) { QTest::keyClick(box->defaultButton(), Qt::Key_Escape); }, -1},
        {"Yes", press(options[0]), 0},
        {"No", press(options[1]), 1},
        {"Cancel", press(options[2]), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answerNextBox(c.act);
        // askOption returns the chosen option's index, or -1 when the box closes without one.
        EXPECT_EQ(prompter.askOption(nullptr, Prompter::Kind::Plain, QStringLiteral("Clear Settings?"),
                                     QStringLiteral("Do you wish to clear the current settings?"), options, 0),
                  c.expected);
    }
}

// A box without an owner window, such as the margin or cells-per-inch error of a print or export
// dialog, gives the focus back to the window that had it once it is answered, so that the user
// can correct the field at once instead of finding the map window in front.
TEST(PrompterTest, ABoxWithoutOwnerGivesTheFocusBackToTheWindowThatHadIt)
{
    Prompter prompter;
    QWidget map;
    map.resize(400, 300);
    map.show();
    // A tool window owned by the map window, made active as a print or export dialog would be.
    QWidget dialog(&map, Qt::Tool);
    dialog.resize(200, 100);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    // Three kinds of box, none with an owner window.
    const std::vector<std::function<void()>> boxes{
        [&] { prompter.message(nullptr, Prompter::Kind::Error, QStringLiteral("Margin is Not a Number"), QString()); },
        [&] { prompter.askYesNo(nullptr, Prompter::Kind::Error, QStringLiteral("Save Failed"), QString()); },
        [&] { prompter.askOkCancelOrClose(nullptr, Prompter::Kind::Plain, QStringLiteral("Overwrite File?"), QString()); },
    };
    for (size_t i = 0; i < boxes.size(); ++i) {
        SCOPED_TRACE(i);
        // Each box is closed by its frame, which answers it without pressing any button.
        answerNextBox([](QMessageBox* box) { box->close(); });
        boxes[i]();
        // Processes events so the box's closing and the activation changes are delivered before
        // waiting.
        QApplication::processEvents();
        // Activation may arrive late, so it is awaited for up to a second.
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &dialog; }, 1000));
    }
}

// ---------------------------------------------------------------- the mouse wheel over number boxes

namespace {

// What the box shows, whatever its kind.
QVariant valueOf(const QWidget* box)
{
    // Spin boxes and sliders give their value and a list its current index; any other widget gives
    // an invalid QVariant.
    if (auto* spin = qobject_cast<const QSpinBox*>(box))
        return spin->value();
    if (auto* real = qobject_cast<const QDoubleSpinBox*>(box))
        return real->value();
    if (auto* list = qobject_cast<const QComboBox*>(box))
        return list->currentIndex();
    if (auto* slider = qobject_cast<const QSlider*>(box))
        return slider->value();
    return {};
}

} // namespace

TEST(ScrollWheelGuardTest, BoxesInAScrollingFormTakeTheWheelOnlyWithTheFocus)
{
    // Installed for the whole application, so every box made below is covered.
    ScrollWheelGuard::install();
    struct Case {
        const char* kind;
        std::function<QWidget*()> make;
    };
    const Case cases[] = {
        {"spin box",
         [] {
             auto* b = new QSpinBox;
             b->setRange(0, 100);
             b->setValue(41);
             return b;
         }},
        {"real spin box",
         [] {
             auto* b = new QDoubleSpinBox;
             b->setRange(0, 100);
             b->setValue(7);
             return b;
         }},
        {"list",
         [] {
             auto* b = new QComboBox;
             b->addItems({"a", "b", "c", "d"});
             b->setCurrentIndex(1);
             return b;
         }},
        {"slider",
         [] {
             auto* b = new QSlider(Qt::Horizontal);
             b->setRange(0, 100);
             b->setValue(50);
             return b;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        QWidget window;
        auto* outer = new QVBoxLayout(&window);
        auto* area = new QScrollArea;
        area->setWidgetResizable(true);
        auto* form = new QWidget;
        auto* rows = new QVBoxLayout(form);
        QWidget* box = c.make();
        rows->addWidget(box);
        // Forty labels make the form taller than the 200-high window, so its scroll bar has room
        // to move.
        for (int i = 0; i < 40; ++i)
            rows->addWidget(new QLabel(QStringLiteral("row %1").arg(i)));
        area->setWidget(form);
        outer->addWidget(area);
        // The same box outside any scrolling area.
        QWidget* plain = c.make();
        outer->addWidget(plain);
        window.resize(300, 200);
        window.show();
        // The window must be active for focus and wheel delivery.
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        QScrollBar* bar = area->verticalScrollBar();
        ASSERT_GT(bar->maximum(), 0);
        EXPECT_NE(box->focusPolicy() & Qt::WheelFocus, Qt::WheelFocus) << "the wheel gives the box no focus";

        const QVariant before = valueOf(box);
        // Without focus, the turn goes to the form, which scrolls, and the value stays.
        wheelDown(box, 3);
        EXPECT_EQ(valueOf(box), before) << "the value stays";
        EXPECT_GT(bar->value(), 0) << "the form scrolls";

        bar->setValue(0);
        box->setFocus();
        ASSERT_TRUE(box->hasFocus());
        // With focus, one step changes the value and the form does not move.
        wheelDown(box, 1);
        EXPECT_NE(valueOf(box), before) << "with the focus the wheel changes the value";
        EXPECT_EQ(bar->value(), 0);

        const QVariant plainBefore = valueOf(plain);
        // Outside a scroll area there is nothing to scroll, so the box takes the wheel even
        // without focus.
        wheelDown(plain, 1);
        EXPECT_NE(valueOf(plain), plainBefore) << "with nothing to scroll the box keeps the wheel";
    }
}

TEST(EscapeTest, MessageWindowAndColourChooserCloseAsTheirButtonsDo)
{
    QPointer<MessageDialog> dialog = new MessageDialog(QStringLiteral("Help"), QStringLiteral("text"),
                                                       QStringLiteral("Close"));
    dialog->show();
    // Escape from the read-only text view closes the dialog as its button does, and the dialog
    // deletes itself.
    QTest::keyClick(dialog->getTextView(), Qt::Key_Escape);
    settle();
    EXPECT_TRUE(dialog.isNull());

    // No listener is given, so only the selected colour shows whether Escape saved anything.
    ColorChooser chooser(QStringLiteral("Line"), QColor(Qt::white), QSize(30, 30));
    chooser.click();
    ASSERT_NE(chooser.getChooserWindow(), nullptr);
    // An unsaved colour change, which Escape must discard.
    chooser.getColorChooserComponent()->setCurrentColor(QColor(Qt::blue));
    // From a field of the embedded colour page, which would otherwise hide only that page.
    auto* field = chooser.getColorChooserComponent()->findChild<QSpinBox*>();
    ASSERT_NE(field, nullptr);
    // Escape from inside the dialog closes the whole chooser window as Cancel does, and the
    // chooser keeps white.
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(chooser.getChooserWindow(), nullptr);
    EXPECT_EQ(chooser.getSelectedColor(), QColor(Qt::white));
    settle();
}
