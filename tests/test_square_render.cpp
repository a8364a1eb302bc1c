// The square-grid paint (grid, hex overlay, note labels, hidden rooms), the notes pages and the
// map key image.
#include <gtest/gtest.h>

#include <algorithm>

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include "io/NotesHtml.h"
#include "model/CellSize.h"
#include "model/Contour.h"
#include "model/LineSetting.h"
#include "model/MapData.h"
#include "model/MapKeySettings.h"
#include "model/Note.h"
#include "render/MapKeyPainter.h"
#include "render/MapRenderer.h"
#include "render/SquareMapPainter.h"

using namespace mapgen;
using model::Note;
using model::NotePtr;

namespace {

// Builds a blank document of wide by high cells with the same value for hex width and height, so
// the cell passed to render below matches the document's own cell size.
std::shared_ptr<MapData> squareMap(int wide, int high, int cell)
{
    auto doc = std::make_shared<MapData>(wide, high, QString());
    doc->setHexWidth(cell);
    doc->setHexHeight(cell);
    doc->setTitle(QString());
    return doc;
}

// The border colour is pure blue, and the tests find grid lines with bluish, so any pixel that
// passes that check was painted by the grid or the hexagon overlay.
RenderState squareState()
{
    RenderState state;
    state.squareCanvas = true;
    state.trueColumns = false;
    state.showGrid = true;
    state.borderColor = QColor(0, 0, 255);
    state.mapBackground = Qt::white;
    return state;
}

// The image is sized by mapSize with the cell used for both width and height, and it is filled
// white first, so any pixel the renderer leaves alone reads as white and fails bluish.
QImage render(MapData& doc, const RenderState& state, int cell)
{
    const QSize size = MapRenderer::mapSize(doc, state, cell, cell);
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter g(&image);
    MapRenderer::render(g, doc, state, QRect(QPoint(0, 0), size), cell, cell);
    return image;
}

bool bluish(QRgb c)
{
    // The thresholds allow for antialiased lines. The border (0, 0, 255) passes, while white fails
    // because its red is 255.
    return qBlue(c) > 150 && qRed(c) < 150;
}

ContourPtr room(int x0, int y0, int x1, int y1)
{
    // Adds four corners in model units to make a closed rectangle: (x0, y0), (x1, y0), (x1, y1),
    // (x0, y1).
    auto c = std::make_shared<Contour>(Contour::POLYGON, Contour::ABOVE, true, true, Fill(QColor(Qt::white)),
                                       Fill(QColor(Qt::black)), 1.0, 1.0, false, Line::Creation_Style::BASIC);
    for (auto p : {QPoint(x0, y0), QPoint(x1, y0), QPoint(x1, y1), QPoint(x0, y1)})
        c->addPtx(makePoint(p));
    return c;
}

NotePtr note(const QString& title, const model::NoteDescription& text, int x = 0, int y = 0)
{
    // The position defaults to cell (0, 0) and the second text is empty, so only the title and
    // description vary between tests.
    return std::make_shared<Note>(x, y, title, QString(), text);
}

} // namespace

TEST(SquarePaint, SquaresLeaveTheRightAndBottomEdgesToThePanelBorder)
{
    auto doc = squareMap(3, 2, 40);
    const QImage image = render(*doc, squareState(), 40);
    // The size is columns times cell by rows times cell: 3 * 40 = 120 wide and 2 * 40 = 80 high.
    ASSERT_EQ(image.size(), QSize(120, 80));
    // Vertical lines at x = 0, 40, 80; horizontal ones at y = 0, 40; nothing at the far edges.
    for (int x : {0, 40, 80})
        EXPECT_TRUE(bluish(image.pixel(x, 60))) << x;
    for (int y : {0, 40})
        EXPECT_TRUE(bluish(image.pixel(60, y))) << y;
    // x = 119 is the last pixel column. The right edge is left to the panel border, so the grid
    // draws nothing there.
    EXPECT_FALSE(bluish(image.pixel(119, 60)));
    EXPECT_FALSE(bluish(image.pixel(60, 79)));
    // (20, 20) is the middle of the first cell, where no line passes.
    EXPECT_FALSE(bluish(image.pixel(20, 20)));
}

TEST(SquarePaint, HexOverlayReplacesTheSquares)
{
    auto doc = squareMap(4, 4, 48);
    RenderState state = squareState();
    state.squareOverlay = SquareOverlay::HexTrueColumns;
    const QImage image = render(*doc, state, 48);
    // No square line at x = 96 half way down a cell, but hexagon edges exist.
    EXPECT_FALSE(bluish(image.pixel(96, 24 + 48)));
    // Counts blue pixels across the middle of the first row (y = 24). More than two means slanted
    // or vertical hexagon edges cross that row.
    int edges = 0;
    for (int x = 0; x < image.width(); ++x)
        edges += bluish(image.pixel(x, 24));
    EXPECT_GT(edges, 2);

    // The grid switch off: nothing at all.
    state.showGrid = false;
    // With showGrid off, the overlay is suppressed too, so the same row holds no blue pixel at
    // all.
    const QImage none = render(*doc, state, 48);
    for (int x = 0; x < none.width(); ++x)
        ASSERT_FALSE(bluish(none.pixel(x, 24)));
}

TEST(SquarePaint, HexagonCornersForBothLayouts)
{
    // Worked numbers for the first layout with w = h = 40: the side corners sit at half height, y
    // = 20, and the top and bottom corners at x + w/4 = 10 and x + 3w/4 = 30. In the second
    // layout, the second y is 3 + 42/4 = 13.5, truncated to 13.
    EXPECT_EQ(SquareMapPainter::getPolygon(0, 0, 40, 40, true),
              QPolygon({QPoint(0, 20), QPoint(10, 0), QPoint(30, 0), QPoint(40, 20), QPoint(30, 40), QPoint(10, 40)}));
    // The fourth and sixth y: y + 3h/4 truncated, twice the same for an integer y.
    EXPECT_EQ(SquareMapPainter::getPolygon(5, 3, 40, 42, false),
              QPolygon({QPoint(5, 13), QPoint(25, 3), QPoint(45, 13), QPoint(45, 34), QPoint(25, 45), QPoint(5, 34)}));
}

TEST(SquarePaint, HiddenRoomsCoverEverythingElseUnlessAllAreShown)
{
    auto doc = squareMap(4, 4, 30);
    // A room of cell (1, 1) to (2, 2) in model units (300 per cell).
    const ContourPtr r = room(300, 300, 900, 900);
    // The room must be both a contour of the document and on the hide list. At 30 pixels per cell
    // it covers pixels 30 to 90.
    doc->addContour(r);
    doc->getRoomsToHide().append(r);
    RenderState state = squareState();
    state.showGrid = false;
    QImage image = render(*doc, state, 30);
    const QRgb mask = SquareMapPainter::roomMaskColor().rgb();
    // (5, 5) and (115, 115) lie outside the room, so the mask colour covers them. (45, 45) lies
    // inside, so the room shows.
    EXPECT_EQ(image.pixel(5, 5), mask);
    EXPECT_EQ(image.pixel(115, 115), mask);
    EXPECT_NE(image.pixel(45, 45), mask);

    // showAllRooms overrides the hide list, so no mask is painted.
    state.showAllRooms = true;
    image = render(*doc, state, 30);
    EXPECT_NE(image.pixel(5, 5), mask);

    state.showAllRooms = false;
    // An empty hide list also means no mask, even with showAllRooms off.
    doc->getRoomsToHide().clear();
    image = render(*doc, state, 30);
    EXPECT_NE(image.pixel(5, 5), mask);
}

TEST(SquarePaint, NoteMarkersShowTheTitleUpToItsFirstBlank)
{
    struct Case {
        QString title;
        QString label;
    } cases[] = {{QStringLiteral("Room 12"), QStringLiteral("Room")},
                 {QString(), QStringLiteral(".")},
                 {QStringLiteral(" lead"), QStringLiteral(" lead")},
                 {QStringLiteral("Hall"), QStringLiteral("Hall")}};
    // Expected labels: "Room 12" is cut at its blank to "Room", an empty title becomes ".", and a
    // title that starts with a blank is kept whole.
    for (const Case& c : cases)
        EXPECT_EQ(SquareMapPainter::noteMarkerLabel(*note(c.title, QString())), c.label) << c.title.toStdString();

    auto doc = squareMap(3, 3, 40);
    // Cell (1, 1) spans pixels 40 to 80 at 40 pixels per cell, so row y = 60 runs through its
    // middle band.
    doc->getNotesMap()[QPoint(1, 1)] = note(QStringLiteral("A1"), QStringLiteral("text"), 1, 1);
    RenderState state = squareState();
    state.showGrid = false;
    const QImage image = render(*doc, state, 40);
    // The label box sits in the middle band of the cell, filled in the marker colour.
    int filled = 0;
    for (int x = 40; x < 80; ++x)
        filled += image.pixel(x, 60) == SquareMapPainter::noteFillColor().rgb();
    EXPECT_GT(filled, 0);
    // With showNotes off, no pixel in that band has the marker colour, so the label box is not
    // drawn.
    state.showNotes = false;
    const QImage hidden = render(*doc, state, 40);
    for (int x = 40; x < 80; ++x)
        ASSERT_NE(hidden.pixel(x, 60), SquareMapPainter::noteFillColor().rgb());
}

TEST(SquarePaint, ALargeMapIsPaintedOnlyWithinTheClip)
{
    // 2000 x 2000 cells with numbers and the overlay: painting one small area must stay quick.
    auto doc = squareMap(2000, 2000, 40);
    // The map is 2000 * 40 = 80000 pixels square. The rows overlay and grid numbers add per-cell
    // work on top of the square grid.
    RenderState state = squareState();
    state.squareOverlay = SquareOverlay::HexTrueRows;
    state.showGridNumbers = true;
    state.numberSettings = NumberSettings{};
    QImage image(200, 200, QImage::Format_ARGB32);
    QPainter g(&image);
    // The translation puts the clip rectangle at (40000, 40000) in map coordinates onto the image
    // origin, so the 200 x 200 image receives about five by five cells from the middle of the map.
    g.translate(-40000, -40000);
    QElapsedTimer timer;
    timer.start();
    MapRenderer::render(g, *doc, state, QRect(40000, 40000, 200, 200), 40, 40);
    // The five-second bound can only be met if the painters limit their work to the cells inside
    // the clip rectangle.
    EXPECT_LT(timer.elapsed(), 5000);
}

TEST(NotesPages, SquareNotesExportListsEveryNoteByTitle)
{
    auto doc = squareMap(3, 3, 40);
    doc->setTitle(QStringLiteral("Crypt"));
    doc->getPreNotesMap().append(note(QStringLiteral("Intro"), QStringLiteral("Begin")));
    doc->getNotesMap()[QPoint(0, 0)] = note(QStringLiteral("Room 2"), QStringLiteral("two"));
    doc->getNotesMap()[QPoint(1, 0)] = note(QStringLiteral("Room 10"), QStringLiteral("ten"));
    doc->getNotesMap()[QPoint(2, 0)] = note(QStringLiteral("Cellar"), model::NoteDescription{});
    doc->getNotesMap()[QPoint(2, 2)] = note(QStringLiteral("Room 2"), QStringLiteral("again"));
    doc->getPostNotesMap().append(note(QStringLiteral("End"), QStringLiteral("Fin")));
    // Expected order: the map title, the pre notes, the cell notes sorted by title as plain
    // strings ("Cellar", then "Room 10" before "Room 2"), then the post notes. Both notes titled
    // "Room 2" appear, "two" from (0, 0) before "again" from (2, 2). An empty description gives an
    // empty paragraph.
    EXPECT_EQ(NotesHtml::squareNotesPage(*doc),
              "<html>\n<body><h1>Crypt</h1><h3>Intro</h3> <p>Begin</p><h3>Cellar</h3> <p></p>"
              "<h3>Room 10</h3> <p>ten</p><h3>Room 2</h3> <p>two</p><h3>Room 2</h3> <p>again</p>"
              "<h3>End</h3> <p>Fin</p></html>");
}

TEST(NotesPages, OnePagePageHasThePictureSizeInPointsAndNoNull)
{
    auto doc = squareMap(3, 3, 40);
    doc->getNotesMap()[QPoint(0, 0)] = note(QString(), model::NoteDescription{});
    model::NoteTabs tabs;
    tabs.insert(QStringLiteral("Loot"), QStringLiteral("gold"));
    tabs.insert(QStringLiteral("Foes"), QStringList{QStringLiteral("Name\tHP"), QStringLiteral("Orc\t7")});
    doc->getNotesMap()[QPoint(1, 0)] = note(QStringLiteral("Vault"), tabs);
    const QString page = NotesHtml::onePagePage(*doc, QStringLiteral("mymap.png"), QSize(3000, 2400), 300);
    // Width and height are pixels divided by dpi times 72 points: 3000 / 300 * 72 = 720 and 2400 /
    // 300 * 72 = 576. The untitled note gives an empty bold part. Tabs follow insertion order,
    // "Loot" before "Foes", as "name: value". List items are joined with "; " and their tabs are
    // kept. With no map title there is no h1.
    EXPECT_EQ(page, "<html>\n<body><img src=\"mymap.png\" width=\"720\" height=\"576\" align=\"right\">"
                    "<p><b></b> </p><p><b>Vault</b> Loot: gold Foes: Name\tHP; Orc\t7</p></html>");
    EXPECT_FALSE(page.contains(QStringLiteral("null")));
    EXPECT_FALSE(page.contains(QStringLiteral("<h1>")));
}

TEST(NotesPages, MapAndNoteTextIsEscapedOnBothPages)
{
    auto doc = squareMap(3, 3, 40);
    doc->setTitle(QStringLiteral("Crypt & <Co>"));
    doc->getPreNotesMap().append(note(QStringLiteral("<script>alert(1)</script>"), QStringLiteral("say \"hi\"")));
    model::NoteTabs tabs;
    tabs.insert(QStringLiteral("<u>Loot</u>"), QStringLiteral("a & b"));
    tabs.insert(QStringLiteral("Foes"), QStringList{QStringLiteral("<b>Orc</b>\t7")});
    doc->getNotesMap()[QPoint(0, 0)] = note(QStringLiteral("Harbor & <Keep>"), tabs);
    // Every piece of user text is escaped: the map title, the note titles, the tab names, the tab
    // values and the list items. This covers &, <, > and the double quote.
    EXPECT_EQ(NotesHtml::squareNotesPage(*doc),
              "<html>\n<body><h1>Crypt &amp; &lt;Co&gt;</h1>"
              "<h3>&lt;script&gt;alert(1)&lt;/script&gt;</h3> <p>say &quot;hi&quot;</p>"
              "<h3>Harbor &amp; &lt;Keep&gt;</h3> <p>&lt;u&gt;Loot&lt;/u&gt;: a &amp; b Foes: &lt;b&gt;Orc&lt;/b&gt;\t7</p>"
              "</html>");
    // The picture's file name is the user's too.
    EXPECT_EQ(NotesHtml::onePagePage(*doc, QStringLiteral("a&b \"<x>\".png"), QSize(300, 300), 300),
              "<html>\n<body><h1>Crypt &amp; &lt;Co&gt;</h1>"
              "<img src=\"a&amp;b &quot;&lt;x&gt;&quot;.png\" width=\"72\" height=\"72\" align=\"right\">"
              "<p><b>&lt;script&gt;alert(1)&lt;/script&gt;</b> say &quot;hi&quot;</p>"
              "<p><b>Harbor &amp; &lt;Keep&gt;</b> &lt;u&gt;Loot&lt;/u&gt;: a &amp; b Foes: &lt;b&gt;Orc&lt;/b&gt;\t7</p>"
              "</html>");
}

// The pages carry no character set: every character past ASCII is written as a numeric
// reference, so a browser that assumes Latin-1 shows the same text as one that assumes UTF-8.
TEST(NotesPages, TextPastAsciiIsWrittenAsNumericReferences)
{
    // Each case pairs an input with its escaped form. A surrogate pair becomes a single reference
    // to the full code point (128009). A lone high or low surrogate becomes 65533, the replacement
    // character. An empty input gives an empty output.
    const struct {
        QString in;
        const char* out;
    } cases[] = {
        {QStringLiteral("M\u00FCller"), "M&#252;ller"},
        {QStringLiteral("caf\u00E9 & <b>"), "caf&#233; &amp; &lt;b&gt;"},
        {QStringLiteral("\u2013 \u20AC \u00A0"), "&#8211; &#8364; &#160;"},
        {QString::fromUcs4(U"\U0001F409 dragon"), "&#128009; dragon"}, // one reference for the pair
        {QString(QChar(0xD83D)) + QStringLiteral("x"), "&#65533;x"},      // half a pair alone
        {QStringLiteral("x") + QChar(0xDC09), "x&#65533;"},
        {QStringLiteral("plain \"ascii\" ~"), "plain &quot;ascii&quot; ~"},
        {QString(), ""},
    };
    // The streamed c.out names the failing case.
    for (const auto& c : cases)
        EXPECT_EQ(NotesHtml::escaped(c.in), QString::fromLatin1(c.out)) << c.out;

    auto doc = squareMap(3, 3, 40);
    // Non-ASCII text in the map title, note title and description, and in the image file name on
    // the one-page page, goes through the same escaping as in the cases above.
    doc->setTitle(QStringLiteral("Gruft der Zw\u00F6lf"));
    doc->getNotesMap()[QPoint(0, 0)] = note(QStringLiteral("Br\u00FCcke"), QStringLiteral("\u00DCber den Flu\u00DF"));
    const QString square = NotesHtml::squareNotesPage(*doc);
    EXPECT_EQ(square, "<html>\n<body><h1>Gruft der Zw&#246;lf</h1><h3>Br&#252;cke</h3> <p>&#220;ber den Flu&#223;</p>"
                      "</html>");
    const QString onePage = NotesHtml::onePagePage(*doc, QStringLiteral("Gruft \u00FC.png"), QSize(300, 300), 300);
    EXPECT_EQ(onePage, "<html>\n<body><h1>Gruft der Zw&#246;lf</h1>"
                       "<img src=\"Gruft &#252;.png\" width=\"72\" height=\"72\" align=\"right\">"
                       "<p><b>Br&#252;cke</b> &#220;ber den Flu&#223;</p></html>");
    for (const QString& page : {square, onePage}) {
        // Encoding to UTF-8 and finding no byte at or above 0x80 proves both pages are pure ASCII,
        // so no character set declaration is needed.
        const QByteArray bytes = page.toUtf8();
        EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](char b) { return uchar(b) < 0x80; }))
            << page.toStdString();
    }
}

// ---- map key ----

TEST(MapKeySettings, SavedValuesApplyAndBadOnesKeepTheDefaults)
{
    MapKeySettings s;
    MapKeySettings::Entries entries;
    const MapKeyEntry forest(MapKeyEntry::MapKeyType::EE_TERRAIN, QStringLiteral("forest"), QStringLiteral("Woods"), 1,
                             std::nullopt);
    entries[forest.mapKey()] = forest;
    // Each saved key maps to one settings field. Numbers arrive as strings ("30.5", "16f"), the
    // colour as a QColor, and the entries as a map keyed by mapKey.
    const MapKeySettings::SavedValues good = {
        {QStringLiteral("enabled"), QStringLiteral("Below Map")},
        {QStringLiteral("title-text"), QStringLiteral("Legend")},
        {QStringLiteral("title-size"), QStringLiteral("30.5")},
        {QStringLiteral("scale-size"), QStringLiteral("16f")},
        {QStringLiteral("item-style"), QStringLiteral("2")},
        {QStringLiteral("item-color"), QColor(Qt::red)},
        {QStringLiteral("entries"), entries},
    };
    // setValues takes a pointer, so passing null is allowed, as the last check below shows.
    s.setValues(&good);
    EXPECT_EQ(s.keyPosition, "Below Map");
    EXPECT_EQ(s.titleText, "Legend");
    EXPECT_FLOAT_EQ(s.titleFontSize, 30.5f);
    EXPECT_FLOAT_EQ(s.scaleFontSize, 16.0f);
    EXPECT_EQ(s.itemFontStyle, 2);
    EXPECT_EQ(s.itemFontColor, QColor(Qt::red));
    ASSERT_EQ(s.entries.size(), 1u);
    // mapKey joins the type name and the entry key with an underscore, giving "EE_TERRAIN_forest".
    EXPECT_EQ(s.entries.begin()->first, "EE_TERRAIN_forest");

    MapKeySettings d;
    // Each value is rejected in a different way: an unknown position, a non-number, an
    // out-of-range size (1e30), NaN, a non-numeric style, a style of 7, a style with a leading
    // blank, a colour given as a string, and text given as a colour.
    const MapKeySettings::SavedValues bad = {
        {QStringLiteral("enabled"), QStringLiteral("Sideways")},
        {QStringLiteral("title-size"), QStringLiteral("big")},
        {QStringLiteral("scale-size"), QStringLiteral("1e30")},
        {QStringLiteral("item-size"), QStringLiteral("NaN")},
        {QStringLiteral("title-style"), QStringLiteral("bold")},
        {QStringLiteral("scale-style"), QStringLiteral("7")},
        {QStringLiteral("item-style"), QStringLiteral(" 2")},
        {QStringLiteral("title-color"), QStringLiteral("red")},
        {QStringLiteral("title-text"), QColor(Qt::red)},
    };
    d.setValues(&bad);
    // Every rejected value leaves its field at the default, so a bad saved key never replaces a
    // usable setting.
    EXPECT_EQ(d.keyPosition, "Off/No Map Key");
    EXPECT_FLOAT_EQ(d.titleFontSize, 24);
    EXPECT_FLOAT_EQ(d.scaleFontSize, 20);
    EXPECT_FLOAT_EQ(d.itemFontSize, 18);
    EXPECT_EQ(d.titleFontStyle, 1);
    EXPECT_EQ(d.scaleFontStyle, 1);
    EXPECT_EQ(d.itemFontStyle, 1);
    EXPECT_EQ(d.titleFontColor, QColor(Qt::black));
    EXPECT_EQ(d.titleText, "Map Key");
    // A null pointer changes nothing.
    d.setValues(nullptr);
    EXPECT_EQ(d.titleText, "Map Key");
}

TEST(MapKeySettings, LineAndSymbolEntriesFromTheDocument)
{
    // The line setting registry is shared global state. It is cleared here and again at the end so
    // the "road" setting cannot leak into other tests.
    model::LineSetting::resetForTests();
    model::LineSetting::LINE_SETTINGS().put(QStringLiteral("road"),
                                     std::make_shared<model::LineSetting>(QStringLiteral("road"), QStringLiteral("infrastructure road"),
                                                                   QColor(Qt::black), 4.0f, QStringLiteral("SOLID"),
                                                                   QString()));
    auto doc = squareMap(5, 5, 40);
    // Each line runs from (0, 0) to (300, 0) in model units. It is appended to the document in
    // call order, which sets the counter used as an entry's order.
    auto line = [&](const QString& tags) {
        auto l = std::make_shared<Line>(tags, QColor(Qt::black), 3.0, Line::Style::SOLID, false,
                                        Line::Creation_Style::BASIC);
        l->addPtx(makePoint(0, 0));
        l->addPtx(makePoint(300, 0));
        doc->getLinesx().append(l);
    };
    line(QStringLiteral("road"));
    line(QStringLiteral("gm_only"));
    line(QStringLiteral("road"));
    line(QStringLiteral("road"));
    // The lines in call order: road (1), gm_only (2), road (3), road (4).
    MapKeySettings s;
    // The one custom line (tags "gm_only") is new at first and found the second time.
    testing::internal::CaptureStdout();
    s.setupLineData(*doc, false, false);
    // setupLineData prints to stdout, and the capture distinguishes its two paths for the custom
    // line.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "adding b\n");
    const auto styled = s.entries.find(QStringLiteral("SS_STYLED_LINE_infrastructure road"));
    ASSERT_NE(styled, s.entries.end());
    // The first pass is called with the last flag false, so the styled entry keeps the counter of
    // the first "road" line, 1.
    EXPECT_EQ(styled->second.order, 1) << "a new entry keeps the counter of the first line";
    testing::internal::CaptureStdout();
    // With the last flag true, the entry is re-ordered and takes the counter of the last "road"
    // line, 4.
    s.setupLineData(*doc, false, true);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "adding a\n");
    EXPECT_EQ(s.entries.find(QStringLiteral("SS_STYLED_LINE_infrastructure road"))->second.order, 4)
        << "re-ordering gives the counter of the last line";
    int custom = 0;
    // The three "road" lines share one styled entry. "gm_only" has no registered setting and
    // becomes the only custom entry, labelled "Custom Line", so the line count is 2.
    for (const auto& [k, e] : s.entries)
        if (e.type == MapKeyEntry::MapKeyType::UU_CUSTOM_LINE) {
            ++custom;
            EXPECT_EQ(e.label, "Custom Line");
        }
    EXPECT_EQ(custom, 1);
    EXPECT_EQ(s.getLineCount(), 2);

    // No lines and no symbols: nothing changes, and entries whose lines are gone stay.
    auto empty = squareMap(5, 5, 40);
    // On a document with no lines and no symbols, neither setup call adds or removes entries.
    const auto before = s.entries.size();
    s.setupTerrainAndFeatureData(*empty, false, false);
    s.setupLineData(*empty, false, false);
    EXPECT_EQ(s.entries.size(), before);
    model::LineSetting::resetForTests();
}

TEST(MapKeyImage, RightOfAndBelowTheMap)
{
    MapKeySettings s;
    // Three terrain entries with orders 1 to 3, all of which are drawn.
    for (int i = 0; i < 3; ++i) {
        MapKeyEntry e(MapKeyEntry::MapKeyType::EE_TERRAIN, QStringLiteral("t%1").arg(i), QStringLiteral("Terrain %1").arg(i),
                      i + 1, std::nullopt);
        s.entries[e.mapKey()] = e;
    }
    // An entry with order 0 is left out by drawnEntries, so four of the five entries are drawn.
    MapKeyEntry hidden(MapKeyEntry::MapKeyType::PP_SYMBOL, QStringLiteral("x!-16777216"), QStringLiteral("Hidden"), 0,
                       std::nullopt);
    s.entries[hidden.mapKey()] = hidden;
    // The road sample is red and 20 wide so the pixel search below can find it.
    MapKeyEntry road(MapKeyEntry::MapKeyType::SS_STYLED_LINE, QStringLiteral("road"), QStringLiteral("Road"), 1,
                     std::nullopt, QStringLiteral("road"), QColor(Qt::red), 20.0, Line::Style::SOLID, false);
    s.entries[road.mapKey()] = road;
    ASSERT_EQ(MapKeyPainter::drawnEntries(s).size(), 4) << "order 0 is left out";

    auto doc = squareMap(10, 10, 40);
    s.keyPosition = MapKeySettings::positionRight();
    MapKeyImage east = MapKeyPainter::forMap(s, *doc, 40, 40, true);
    ASSERT_FALSE(east.image.isNull());
    EXPECT_FALSE(east.belowMap);
    const int longest = s.getLongestMapKeyWidth(40);
    // With 10 rows of 40 pixels there is room for every entry in one column. The width is the
    // longest label plus the 40-pixel cell and fixed margins.
    EXPECT_EQ(east.image.width(), longest + 14 + 40 + 10) << "one column fits a 10-cell-high map";
    // The road sample is red, in the first column left of the labels.
    bool red = false;
    // Looks in the first 40 pixel columns for a strongly red, opaque pixel, which can only come
    // from the road sample.
    for (int x = 0; x < 40 && !red; ++x)
        for (int y = 0; y < east.image.height() && !red; ++y)
            red = qRed(east.image.pixel(x, y)) > 200 && qGreen(east.image.pixel(x, y)) < 60
                && qAlpha(east.image.pixel(x, y)) > 200;
    EXPECT_TRUE(red);

    s.keyPosition = MapKeySettings::positionBelow();
    MapKeyImage south = MapKeyPainter::forMap(s, *doc, 40, 40, true);
    EXPECT_TRUE(south.belowMap);
    // A key below the map takes the map's width, so mapSize with a default state gives the
    // expected width.
    const QSize extent = MapRenderer::mapSize(*doc, RenderState{}, 40, 40);
    EXPECT_EQ(south.image.width(), extent.width());
    EXPECT_GT(south.image.height(), 40);

    // The hex painter grows the picture by the key.
    RenderState state;
    // The renderer calls this callback for the key image. The target rectangle is made taller by
    // the height of the key below the map.
    state.mapKey = [&s](MapData& d, int w, int h) { return MapKeyPainter::forMap(s, d, w, h, true); };
    const QImage withKey = MapRenderer::renderImage(*doc, state,
                                                    QRect(QPoint(0, 0), extent + QSize(0, south.image.height())), 40, 40);
    int dark = 0;
    // Counts dark, opaque pixels in the band below the map, which only the key's text fills.
    for (int y = extent.height(); y < withKey.height(); ++y)
        for (int x = 0; x < withKey.width(); ++x)
            dark += qAlpha(withKey.pixel(x, y)) > 200 && qGray(withKey.pixel(x, y)) < 80;
    EXPECT_GT(dark, 20) << "the key's text below the map";

    // With the key turned off, forMap returns a null image.
    s.keyPosition = MapKeySettings::positionOff();
    EXPECT_TRUE(MapKeyPainter::forMap(s, *doc, 40, 40, true).image.isNull());
}

TEST(MapKeyImage, ColumnsOfTheRightHandKey)
{
    // All fits: one column. Otherwise each group's columns, less one for a group that fits into
    // the room its predecessor left.
    struct Case {
        // Worked cases with 6 rows per column: 2+2+2 fit in one column. 10 terrain needs 2. 6
        // terrain fills a column and 1 feature starts another, so 2. 6, 6, 6 need 3. With 3
        // terrain, the 3 features fit in the 3 rows left, and the 6 lines take a second column, so
        // 2. 30 lines need 30 / 6 = 5.
        int terrain, features, lines, expected;
    } cases[] = {{2, 2, 2, 1}, {10, 0, 0, 2}, {6, 1, 0, 2}, {6, 6, 6, 3}, {3, 3, 6, 2}, {0, 0, 30, 5}};
    // Hd 10, header 20, map and canvas 80 high: 60 pixels (6 rows) per column.
    for (const Case& c : cases)
        EXPECT_EQ(MapKeyPainter::eastColumns(c.terrain, c.features, c.lines, 10, 20, 80, 80), c.expected)
            << c.terrain << " " << c.features << " " << c.lines;
    // A huge number of entries is bounded.
    EXPECT_LE(MapKeyPainter::eastColumns(0, 0, 100000000, 10, 20, 80, 80), MapKeyPainter::MAX_SIDE);
}
