// The pieces of output that stand alone: the city notes page's HTML, its picture crops and file
// names, the overview navigator's geometry, the window helpers and the isometric export's shear.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTransform>
#include <QUrl>
#include <QWidget>

#include "base/WidgetUtil.h"
#include "canvas/CityNotesExport.h"
#include "canvas/OverviewNavigator.h"
#include "dialogs/ExportMapFrame.h"
#include "model/MapItem.h"
#include "model/Note.h"
#include "test_ui_shell_support.h"

using namespace mapgen;
using shelltest::ShellGuard;

// ---------------------------------------------------------------- notes page

namespace {

// The notes page of the entries, every picture 200 x 150.
QString pageOf(const CityNotesExport::Entries& entries)
{
    return CityNotesExport::page(entries, [](const QString&) { return QRect(0, 0, 200, 150); });
}

// The notes page of one note on its map item.
QString pageOf(const std::shared_ptr<model::Note>& note, const std::shared_ptr<MapItem>& item)
{
    CityNotesExport::Entries entries;
    entries[CityNotesExport::entryKey(*item, *note)] = {note, item};
    return pageOf(entries);
}

} // namespace

TEST(CityNotes, PageSectionsAndTables)
{
    model::NoteTabs tabs;
    tabs.insert(QStringLiteral("Owner"), QStringLiteral("Brom the smith"));
    tabs.insert(QStringLiteral("Goods"), QStringList{QStringLiteral("Bread\t2"), QStringLiteral("Item\tCost"),
                                                     QStringLiteral("Nails\t1 cp")});
    tabs.insert(QStringLiteral("Stock"), QStringList{QStringLiteral("Name\tQty\tPrice"), QStringLiteral("Rope\t3\t1 sp")});
    auto tabbed = std::make_shared<model::Note>(-1, 4, QStringLiteral("Smithy"), QString(), model::NoteDescription(tabs));
    auto plain = std::make_shared<model::Note>(3, 4, QStringLiteral("Inn"), QString(),
                                               model::NoteDescription(QStringLiteral("Warm beds")));
    auto item = std::make_shared<MapItem>(QStringLiteral("Inn"), QStringLiteral("12"), QPoint(300, 300), QColor(),
                                          QColor(), 100, 100, 0, QColor(), QColor(), QStringLiteral("AA1"));
    CityNotesExport::Entries entries;
    entries[QStringLiteral("12 Smithy")] = {tabbed, nullptr};
    entries[QStringLiteral("AB2 Inn")] = {plain, item};
    const QString html = pageOf(entries);
    EXPECT_EQ(html, QStringLiteral("<html>\n<head>\n<title>City Notes</title>\n</head>\n<body>\n\n"
                                   "<h2>12 Smithy</h2>\n"
                                   "<p>Brom the smith</p>\n"
                                   "<h3>Goods</h3>\n<p>Bread\t2</p>\n<table><tr><th>Item</th><th>Cost</th></tr>\n"
                                   "<tr><td>Nails</td><td>1 cp</td></tr>\n</table>\n"
                                   "<h3>Stock</h3>\n<table><tr><th>Name</th><th>Qty</th><th>Price</th></tr>\n"
                                   "<tr><td>Rope</td><td>3</td><td>1 sp</td></tr>\n</table>\n"
                                   "<h2>AB2 Inn</h2>\n<img src=\"AB2 Inn.png\" width=\"200\" height=\"150\"/>\n"
                                   "<p>3,4</p>\n<p>Warm beds</p>\n\n"
                                   "</body>\n</html>"));
}

TEST(CityNotes, TextFromTheMapIsEscaped)
{
    model::NoteTabs tabs;
    tabs.insert(QStringLiteral("Owner"), QStringLiteral("<script>alert(\"x\")</script>"));
    tabs.insert(QStringLiteral("<i>Goods</i>"), QStringList{QStringLiteral("Item\tCost"), QStringLiteral("\"Ale\" & <b>mead</b>\t2")});
    auto note = std::make_shared<model::Note>(3, 4, QStringLiteral("Keep>"), QString(), model::NoteDescription(tabs));
    auto item = std::make_shared<MapItem>(QStringLiteral("Inn"), QStringLiteral("Harbor & <"), QPoint(300, 300), QColor(),
                                          QColor(), 100, 100, 0, QColor(), QColor(), QStringLiteral("AA1"));
    const QString html = pageOf(note, item);
    EXPECT_EQ(html, QStringLiteral("<html>\n<head>\n<title>City Notes</title>\n</head>\n<body>\n\n"
                                   "<h2>Harbor &amp; &lt; Keep&gt;</h2>\n"
                                   "<img src=\"Harbor &amp; &lt; Keep&gt;.png\" width=\"200\" height=\"150\"/>\n"
                                   "<p>3,4</p>\n"
                                   "<p>&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;</p>\n"
                                   "<h3>&lt;i&gt;Goods&lt;/i&gt;</h3>\n<table><tr><th>Item</th><th>Cost</th></tr>\n"
                                   "<tr><td>&quot;Ale&quot; &amp; &lt;b&gt;mead&lt;/b&gt;</td><td>2</td></tr>\n</table>\n"
                                   "</body>\n</html>"));
}

// Names and notes past ASCII are written as numeric references, the picture's file name too: the
// page has no character set, and the browser turns the reference back into the file's name.
TEST(CityNotes, TextPastAsciiIsWrittenAsReferences)
{
    auto note = std::make_shared<model::Note>(3, 4, QStringLiteral("Schmiede"), QString(),
                                              model::NoteDescription(QStringLiteral("Gro\u00DFe Esse")));
    auto item = std::make_shared<MapItem>(QStringLiteral("Inn"), QStringLiteral("M\u00FCller"), QPoint(300, 300), QColor(),
                                          QColor(), 100, 100, 0, QColor(), QColor(), QStringLiteral("AA1"));
    const QString html = pageOf(note, item);
    EXPECT_EQ(html, QStringLiteral("<html>\n<head>\n<title>City Notes</title>\n</head>\n<body>\n\n"
                                   "<h2>M&#252;ller Schmiede</h2>\n"
                                   "<img src=\"M&#252;ller Schmiede.png\" width=\"200\" height=\"150\"/>\n"
                                   "<p>3,4</p>\n<p>Gro&#223;e Esse</p>\n\n"
                                   "</body>\n</html>"));
}

TEST(CityNotes, Crops)
{
    // Cells 50 x 44, an item of 100 % at (300, 300): 200 x 150 at the corner.
    EXPECT_EQ(CityNotesExport::cropFor({300, 300}, 100, 50, 44, {2000, 2000}), QRect(0, 0, 200, 150));
    EXPECT_EQ(CityNotesExport::cropFor({3000, 3000}, 100, 50, 44, {2000, 2000}), QRect(400, 365, 200, 150));
    // Near the far edge the picture stays one pixel inside.
    EXPECT_EQ(CityNotesExport::cropFor({11700, 11700}, 100, 50, 44, {2000, 1700}), QRect(1799, 1549, 200, 150));
    // A picture larger than the map is cut to the map.
    EXPECT_EQ(CityNotesExport::cropFor({300, 300}, 400, 50, 44, {300, 200}), QRect(0, 0, 300, 200));
}

// Each picture is named by its key as it is, with ".png": only "/" and NUL, which no file name
// holds, become "_", and a key too long for a file name is cut to fit. A name so changed never
// takes another entry's: the key that is its name as it is keeps it.
TEST(CityNotes, PictureFilesAreNamedByTheirKeys)
{
    const QString k251(251, u'k');
    const struct {
        QString key;
        QString name;
    } names[] = {
        {QStringLiteral("12 Smithy"), QStringLiteral("12 Smithy.png")},
        {QStringLiteral("Smithy The Ivory Tankard "), QStringLiteral("Smithy The Ivory Tankard .png")},
        {QStringLiteral("Inn. "), QStringLiteral("Inn. .png")},
        {QStringLiteral("../../x Inn"), QStringLiteral(".._.._x Inn.png")},
        {QStringLiteral(".."), QStringLiteral("...png")},
        {QStringLiteral(".hidden Inn"), QStringLiteral(".hidden Inn.png")},
        {QStringLiteral("a\\b:c*d?e\"f<g>h|i #1 100%"), QStringLiteral("a\\b:c*d?e\"f<g>h|i #1 100%.png")},
        {QStringLiteral("tab\there\x01"), QStringLiteral("tab\there\x01.png")},
        {QStringLiteral("nul") + QChar(u'\0') + QStringLiteral("x"), QStringLiteral("nul_x.png")},
        {k251 + QStringLiteral("long"), k251 + QStringLiteral(".png")},
        // Changed names that meet another entry's name.
        {QStringLiteral("a/b Inn"), QStringLiteral("a_b Inn (3).png")},
        {QStringLiteral("a_b Inn"), QStringLiteral("a_b Inn.png")},
        {QStringLiteral("a_b Inn (2)"), QStringLiteral("a_b Inn (2).png")},
        {k251 + QStringLiteral("longer"), QString(247, u'k') + QStringLiteral(" (2).png")},
    };
    auto item = std::make_shared<MapItem>(QStringLiteral("Inn"), QString(), QPoint(300, 300), QColor(), QColor(), 100,
                                          100, 0, QColor(), QColor(), QStringLiteral("AA1"));
    auto note = std::make_shared<model::Note>(-1, -1, QStringLiteral("x"), QString(), model::NoteDescription());
    CityNotesExport::Entries entries;
    for (const auto& n : names)
        entries[n.key] = {note, item};
    entries[QStringLiteral("no item")] = {note, nullptr};
    const std::map<QString, QString> files = CityNotesExport::pictureNames(entries);
    EXPECT_EQ(files.size(), std::size(names));
    EXPECT_EQ(files.count(QStringLiteral("no item")), 0u);
    for (const auto& n : names) {
        SCOPED_TRACE(n.key.toStdString());
        ASSERT_EQ(files.count(n.key), 1u);
        EXPECT_EQ(files.at(n.key), n.name);
        EXPECT_LE(QFile::encodeName(files.at(n.key)).size(), 255);
    }
}

// The page's image tag finds its picture: a link relative to the page, escaped where a link or
// the markup would read the name otherwise, and left as it is elsewhere.
TEST(CityNotes, ImageTagsNameTheirFilesAsALinkReadsThem)
{
    const struct {
        QString file;
        QString source;
    } cases[] = {
        {QStringLiteral("12 Smithy.png"), QStringLiteral("12 Smithy.png")},
        {QStringLiteral("Smithy The Ivory Tankard .png"), QStringLiteral("Smithy The Ivory Tankard .png")},
        {QStringLiteral(" 12 Inn.png"), QStringLiteral("%2012 Inn.png")},
        {QStringLiteral("100% #1?.png"), QStringLiteral("100%25 %231%3F.png")},
        {QStringLiteral("Inn: x.png"), QStringLiteral("Inn%3A x.png")}, // not a link of scheme "inn"
        {QStringLiteral("a\\b.png"), QStringLiteral("a%5Cb.png")},
        {QStringLiteral("tab\t\x7f.png"), QStringLiteral("tab%09%7F.png")},
        {QStringLiteral("\"q\" & <t>.png"), QStringLiteral("&quot;q&quot; &amp; &lt;t&gt;.png")},
        {QStringLiteral("...png"), QStringLiteral("...png")},
        {QStringLiteral("M\u00FCller.png"), QStringLiteral("M&#252;ller.png")},
    };
    const QUrl page = QUrl::fromLocalFile(QStringLiteral("/maps/notes/city.html"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const QString source = CityNotesExport::pictureSource(c.file);
        EXPECT_EQ(source, c.source);
        // What a browser reads from the attribute, and where that leads from the page.
        QString read = source;
        read.replace(QStringLiteral("&quot;"), QStringLiteral("\"")).replace(QStringLiteral("&lt;"), QStringLiteral("<"));
        read.replace(QStringLiteral("&gt;"), QStringLiteral(">")).replace(QStringLiteral("&#252;"), QStringLiteral("\u00FC"));
        read.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        EXPECT_EQ(page.resolved(QUrl(read)).toLocalFile(), QStringLiteral("/maps/notes/") + c.file);
    }
}

// ---------------------------------------------------------------- navigator

TEST(Navigator, Geometry)
{
    EXPECT_EQ(OverviewNavigator::sizeFor({4000, 3000}), QSize(100, 75));
    EXPECT_EQ(OverviewNavigator::sizeFor({0, 3000}), QSize(100, 0));
    EXPECT_EQ(OverviewNavigator::sizeFor({4000, 0}), QSize(100, 0));
    // The left half of a 4000-pixel map in a 100-pixel navigator.
    EXPECT_EQ(OverviewNavigator::viewRect({100, 75}, 0, 4000, 0, 3000, 2000, 3000), QRect(0, 0, 50, 75));
    EXPECT_EQ(OverviewNavigator::viewRect({100, 75}, 2000, 4000, 1500, 3000, 2000, 1500), QRect(50, 37, 50, 37));
    EXPECT_EQ(OverviewNavigator::recenterValues({100, 75}, 75, 0, 4000, 3000, 2000, 3000).x(), 2000);
    // No extent: no division by zero.
    EXPECT_EQ(OverviewNavigator::viewRect({100, 0}, 0, 0, 0, 0, 10, 10), QRect(0, 0, 100, 0));
    EXPECT_EQ(OverviewNavigator::recenterValues({100, 0}, 50, 50, 0, 0, 10, 10), QPoint(0, 0));
    // The memory line of every tick: whole percent and megabytes, cut down; nothing held is 0 %.
    const qint64 mb = 1024 * 1024;
    EXPECT_EQ(OverviewNavigator::freeMemoryLine(50 * mb + 5, 150 * mb),
              "Free Memory: 33% (50MB/150MB) - You may have more allocated, but it wasn't needed it yet.");
    EXPECT_EQ(OverviewNavigator::freeMemoryLine(0, 0),
              "Free Memory: 0% (0MB/0MB) - You may have more allocated, but it wasn't needed it yet.");
}

// ---------------------------------------------------------------- window helpers

TEST(WindowHelpers, CentringPaintingAndSaving)
{
    ShellGuard guard;
    QWidget container;
    container.move(100, 50);
    container.resize(400, 301);
    QWidget window;
    window.resize(100, 100);
    WidgetUtil::centerComponentOverContainer(&window, &container);
    EXPECT_EQ(window.pos(), QPoint(250, 150));
    QWidget painted;
    painted.resize(30, 20);
    painted.setStyleSheet(QStringLiteral("background: rgb(10, 200, 30)"));
    const QImage image = WidgetUtil::getImageFromComponent(&painted);
    EXPECT_EQ(image.size(), QSize(30, 20));
    QImage given(40, 40, QImage::Format_ARGB32_Premultiplied);
    given.fill(Qt::transparent);
    EXPECT_EQ(WidgetUtil::getImageFromComponent(&painted, given).size(), QSize(40, 40));

    QTemporaryDir dir;
    EXPECT_EQ(WidgetUtil::saveBufferedImage(image, QStringLiteral("png"), dir.filePath(QStringLiteral("ok.png")), nullptr), 0);
    EXPECT_TRUE(guard.prompter->asked.empty());
    EXPECT_EQ(WidgetUtil::saveBufferedImage(image, QStringLiteral("png"), dir.filePath(QStringLiteral("no/dir/x.png")), nullptr),
              -1);
    ASSERT_EQ(guard.prompter->asked.size(), 1u);
    EXPECT_EQ(guard.prompter->asked[0].title, QStringLiteral("Save Image Error"));
    EXPECT_TRUE(guard.prompter->asked[0].text.startsWith(QStringLiteral("There was an error saving your file.\n")));
    EXPECT_EQ(WidgetUtil::saveBufferedImage(QImage(), QStringLiteral("png"), dir.filePath(QStringLiteral("n.png")), nullptr), -1);
    EXPECT_EQ(guard.prompter->asked[1].text, QStringLiteral("There was an error saving your file.\nUnknown."));
}

TEST(ExportTransform, IsometricShearFitsTheBounds)
{
    QImage image(100, 50, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(200, 30, 30));
    const double s = ExportMapFrame::SQRT_3_4;
    testing::internal::CaptureStdout();
    const QImage out = ExportMapFrame::apply(image, QTransform(s, 0.5, -s, 0.5, 0, 0));
    // The trace: a rule, the picture, the drawing transform (moved right by 43.3) and the size.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              std::string(62, '=') + "\nimage: 100x50, 32 bits per pixel\n"
                  + QStringLiteral("transform: [[%1, %2, %3], [0.5, 0.5, 0]]\n").arg(s).arg(-s).arg(50 * s).toStdString()
                  + "size=130,75\n");
    // Corners (0, 50) and (100, 0) go to (-43.3, 25) and (86.6, 50): 129.9 x 75, rounded up.
    EXPECT_EQ(out.size(), QSize(130, 75));
    // The picture's middle lands in the middle; the corners of the bounds stay transparent.
    EXPECT_EQ(out.pixelColor(65, 37).red(), 200);
    EXPECT_EQ(out.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(out.pixelColor(129, 74).alpha(), 0);
    // A transform that cannot be inverted gives the picture back as it was.
    EXPECT_EQ(ExportMapFrame::apply(image, QTransform(0, 0, 0, 0, 0, 0)).size(), image.size());
}
