/*
 * Checks the process-wide style tables (textures, line styles, text styles and the map-item
 * catalogue) and the helpers around them. Each test fills a table through parseSettings, put or a
 * TableLoader call, then reads it back through the static table accessors or a writer, so the
 * tables are shared state that every read replaces (clearing flag true) or merges into (false).
 * Image look-ups for catalogue entries go through the MapItemSetting::ImageSearch hooks, which
 * must be installed with setImageSearch before the read that should use them. ImageFolderIndex,
 * FolderListings and the packaged-image cache are also checked on their own, including their
 * bounds and their use from several threads.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QMap>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <atomic>
#include <functional>
#include <thread>

#include <sys/stat.h>

#include "compat/ColorText.h"
#include "compat/NumberText.h"
#include "compat/Properties.h"
#include "compat/Trace.h"
#include "io/MapLoadSave.h"
#include "model/ImageFolderIndex.h"
#include "model/LineSetting.h"
#include "model/MapItemSetting.h"
#include "model/TableLoader.h"
#include "model/TextSetting.h"
#include "model/TextureSetting.h"
#include "TestSupport.h"
#include "test_style_tables_fixture.h"

using namespace mapgen::model;
using compat::Properties;
using testsupport::resourcePath;

namespace {

// Reads a packaged table through the test support's resource path. If the open fails, the failure
// is recorded and readAll gives an empty text, so the comparisons that follow fail instead of
// crashing.
QString packagedText(const QString& name)
{
    QFile f(resourcePath(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    // Latin-1, because table files are read as Latin-1 bytes (see
    // LoadersReadFilesAndKeepTheTableOnFailure, where the byte E9 becomes "é").
    return QString::fromLatin1(f.readAll());
}

// Writes a small PNG of the given colour and size.
void writePng(const QString& path, QSize size, QColor color)
{
    // QImage::save does not create folders, so nested paths such as "tex/cobble.png" need their
    // folders made first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage img(size, QImage::Format_ARGB32);
    img.fill(color);
    // An ASSERT inside a void helper returns only from the helper; the calling test goes on and
    // fails later on the missing image.
    ASSERT_TRUE(img.save(path, "PNG")) << path.toStdString();
}


} // namespace

// A packaged table read and written again must come out as the packaged text, up to the two known
// differences, and the writer's output must then survive a further read and write unchanged.
TEST_F(StyleTables, PackagedTablesRoundTrip)
{
    // The packaged texts differ from the writers' output only where the packaged files are known
    // to: the text styles' header starts with a TAB, and the shipping route has no texture line.
    struct Case {
        const char* file;
        std::function<void(const Properties&)> read;
        QString (*write)();
        // Maps the packaged text to what the writer must produce. For the text styles,
        // "textsettings=\tdefault..." is expected back as "textsettings=default..."; for the line
        // styles, the writer adds the empty texture line that the packaged file lacks.
        std::function<QString(QString)> expected;
        int count;
    };
    const std::vector<Case> cases = {
        {"city-textures.properties", [](const Properties& p) { TextureSetting::parseSettings(p, true); },
            &TextureSetting::settingsToString, [](QString t) { return t; }, 17},
        {"city-textsettings.properties", [](const Properties& p) { TextSetting::parseSettings(p, true); },
            &TextSetting::settingsToString,
            [](QString t) { return t.replace(QStringLiteral("textsettings=\t"), QStringLiteral("textsettings=")); }, 3},
        {"city-linesettings.properties", [](const Properties& p) { LineSetting::parseSettings(p, true); },
            &LineSetting::settingsToString,
            [](QString t) { return t + QStringLiteral("shipping-route.texture=\n"); }, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString packaged = packagedText(c.file);
        // Passing through Latin-1 bytes reads the text as a file's bytes would be read.
        c.read(Properties::fromLatin1(packaged.toLatin1()));
        const QString written = c.write();
        EXPECT_EQ(written, c.expected(packaged));
        // Implied by the equality above, but when the texts differ it shows whether lines were
        // gained or lost.
        EXPECT_EQ(written.count(QLatin1Char('\n')), c.expected(packaged).count(QLatin1Char('\n')));
        // And the written text is a fixed point.
        c.read(Properties::fromText(written));
        EXPECT_EQ(c.write(), written);
    }
    // Each read in the loop cleared its table, so these counts are those of the last read of each
    // kind.
    EXPECT_EQ(TextureSetting::TEXTURES().size(), 17);
    EXPECT_EQ(TextSetting::TEXT_SETTINGS().keys(), (QStringList{"default", "small", "large"}));
    EXPECT_EQ(LineSetting::LINE_SETTINGS().size(), 7);
}

// The text and line tables are read with the clearing flag false, so the values checked here are
// those of the packaged files merged into whatever the tables held.
TEST_F(StyleTables, PackagedValuesAreThoseGiven)
{
    TextureSetting::parseSettings(TableLoader::readProperties(resourcePath("city-textures.properties")), true);
    TextSetting::parseSettings(TableLoader::readProperties(resourcePath("city-textsettings.properties")), false);
    LineSetting::parseSettings(TableLoader::readProperties(resourcePath("city-linesettings.properties")), false);

    const auto dirtDark = TextureSetting::TEXTURES().get("dirt-dark");
    ASSERT_TRUE(dirtDark);
    EXPECT_EQ(dirtDark->getFilename(), "resources/textures/dirt_dark.png");
    // Colours are compared in their stored integer form through colorToArgb, the same form the
    // files hold.
    EXPECT_EQ(compat::colorToArgb(dirtDark->getFallbackColor()), -16777216);
    EXPECT_TRUE(dirtDark->isCustomTexture());

    const auto small = TextSetting::TEXT_SETTINGS().get("small");
    ASSERT_TRUE(small);
    EXPECT_EQ(small->getFontFace(), "Arial");
    // -1 is the stored form the writer gives opaque white (see LineWriterEmitsTheStoredForm).
    EXPECT_EQ(compat::colorToArgb(small->getOutlineColor()), -1);
    EXPECT_EQ(small->getSize(), 12.0f);
    EXPECT_EQ(small->getStyle(), 0);
    EXPECT_EQ(TextSetting::TEXT_SETTINGS().get("large")->getStyle(), 1);
    EXPECT_EQ(TextSetting::TEXT_SETTINGS().get("default")->getFontFace(), "Times New Roman");

    // Line style keys keep the order of the header, not a sorted order; the map-item catalogue, by
    // contrast, sorts its keys.
    EXPECT_EQ(LineSetting::LINE_SETTINGS().keys(),
        (QStringList{"dirt-road", "highway", "road", "stone-wall", "modern-highway", "modern-street", "shipping-route"}));
    const auto wall = LineSetting::LINE_SETTINGS().get("stone-wall");
    EXPECT_EQ(wall->getTags(), "infrastructure wall");
    EXPECT_EQ(compat::colorToArgb(wall->getColor()), -3355444);
    EXPECT_EQ(wall->getWidth(), 25.0f);
    EXPECT_EQ(wall->getTexture(), "pavers");
    const auto ship = LineSetting::LINE_SETTINGS().get("shipping-route");
    EXPECT_EQ(ship->getStyle(), "DOTTED");
    // The packaged shipping route has no texture line, so its texture reads as empty.
    EXPECT_TRUE(ship->getTexture().isEmpty());
}

// The writer emits the header, then for each entry its attributes in a fixed order (tags, color,
// style, width, texture). Widths keep a ".0", and an empty texture is still written as "key=".
TEST_F(StyleTables, LineWriterEmitsTheStoredForm)
{
    // put fills the table directly, without parsing, so the writer is tested alone.
    LineSetting::LINE_SETTINGS().put("dirt-road", std::make_shared<LineSetting>("dirt-road", "infrastructure road",
        compat::argbToColor(-4737280), 15.0f, "TEXTURED", "dirt"));
    LineSetting::LINE_SETTINGS().put("shipping-route", std::make_shared<LineSetting>("shipping-route",
        "infrastructure road", QColor(Qt::white), 30.0f, "DOTTED", QString()));
    EXPECT_EQ(LineSetting::settingsToString(),
        "linesettings=dirt-road\tshipping-route\n"
        "dirt-road.tags=infrastructure road\n"
        "dirt-road.color=-4737280\n"
        "dirt-road.style=TEXTURED\n"
        "dirt-road.width=15.0\n"
        "dirt-road.texture=dirt\n"
        "shipping-route.tags=infrastructure road\n"
        "shipping-route.color=-1\n"
        "shipping-route.style=DOTTED\n"
        "shipping-route.width=30.0\n"
        "shipping-route.texture=\n");
}

// Each stored value is read by all three table kinds, and every one of them must come back as -1.
TEST_F(StyleTables, ColoursAlwaysReadBackOpaque)
{
    // Alpha 0 with every other byte 255 reads as opaque white, like "-1".
    for (const char* stored : {"16777215", "-1", "2147483647"}) {
        SCOPED_TRACE(stored);
        LineSetting::parseSettings(props(QStringLiteral("linesettings=l\nl.color=%1\nl.style=SOLID\nl.width=1.0\n")
                                             .arg(QLatin1String(stored))),
            true);
        TextSetting::parseSettings(props(QStringLiteral("textsettings=t\nt.color=%1\nt.outline-color=%1\n")
                                             .arg(QLatin1String(stored))),
            true);
        // An "image" key with an empty value is accepted; only a missing "image" key is refused
        // (see MissingRequiredAttributesAreClearErrors).
        TextureSetting::parseSettings(props(QStringLiteral("textures=x\nx.color=%1\nx.image=\n").arg(QLatin1String(stored))), true);
        const int expected = -1;
        EXPECT_EQ(compat::colorToArgb(LineSetting::LINE_SETTINGS().get("l")->getColor()), expected);
        EXPECT_EQ(compat::colorToArgb(TextSetting::TEXT_SETTINGS().get("t")->getOutlineColor()), expected);
        EXPECT_EQ(compat::colorToArgb(TextureSetting::TEXTURES().get("x")->getFallbackColor()), expected);
    }
    // A translucent colour keeps red, green and blue through a write and read, and becomes opaque.
    TextSetting::TEXT_SETTINGS().put("t", std::make_shared<TextSetting>("t", "", "Arial", QColor(10, 20, 30, 40),
        QColor(1, 2, 3, 0), 5.5f, 0.25f, 3));
    // A write followed by a read: alpha 40 on the colour and alpha 0 on the outline both come back
    // as 255, while the numbers keep their exact float values.
    TextSetting::parseSettings(props(TextSetting::settingsToString()), true);
    const auto t = TextSetting::TEXT_SETTINGS().get("t");
    EXPECT_EQ(t->getColor(), QColor(10, 20, 30, 255));
    EXPECT_EQ(t->getOutlineColor(), QColor(1, 2, 3, 255));
    EXPECT_EQ(t->getSize(), 5.5f);
    EXPECT_EQ(t->getOutlineSize(), 0.25f);
    EXPECT_EQ(t->getStyle(), 3);
}

TEST_F(StyleTables, HeaderTabsAndPrefixes)
{
    // Leading, trailing and doubled TABs add nothing.
    for (const char* header : {"textsettings=\tdefault\tsmall", "textsettings=default\tsmall", "textsettings=default\t\tsmall\t"}) {
        SCOPED_TRACE(header);
        // Each read clears the table, so every header form has to give exactly the two names, in
        // the same order.
        TextSetting::parseSettings(props(QString::fromLatin1(header) + "\ndefault.size=18.0\nsmall.size=12.0\n"), true);
        EXPECT_EQ(TextSetting::TEXT_SETTINGS().keys(), (QStringList{"default", "small"}));
        EXPECT_EQ(TextSetting::TEXT_SETTINGS().get("small")->getSize(), 12.0f);
    }
    // A name with a blank is stored under that name; its attribute keys use "_".
    TextureSetting::parseSettings(props("textures=old stone\nold_stone.image=stone.png\nold_stone.color=-1\nold_stone.iscustom=TRUE\n"), true);
    const auto stone = TextureSetting::TEXTURES().get("old stone");
    ASSERT_TRUE(stone);
    EXPECT_EQ(stone->getFilename(), "stone.png");
    EXPECT_TRUE(stone->isCustomTexture());
    // The writer emits the "_" key form and a lower-case "true".
    EXPECT_EQ(TextureSetting::settingsToString(),
        "textures=old stone\nold_stone.image=stone.png\nold_stone.color=-1\nold_stone.iscustom=true\n");
}

// The written texts show the fallbacks of absent attributes: colours -16777216, width, size and
// outline size 3.0, text style 0, iscustom false, and empty tags, texture, fontname, file and
// attribution.
TEST_F(StyleTables, EveryTableSharesTheHeaderAndKeyLayout)
{
    // Each table: a doubled and a trailing TAB name nothing; a name with a blank reads and writes its
    // attributes under the name with "_" (the catalogue keeps the key as it is); the write reads back.
    struct Case {
        const char* table;
        QString text;
        QString (*write)();
        std::function<void(const QString&)> read;
        std::function<QStringList()> keys;
        QString written;
    };
    const Case cases[] = {
        {"lines", "linesettings=main road\t\tlane\t\nmain_road.style=RAIL\nmain_road.width=5.0\nlane.style=DOTTED\n",
            &LineSetting::settingsToString,
            [](const QString& t) { LineSetting::parseSettings(props(t), true); },
            [] { return LineSetting::LINE_SETTINGS().keys(); },
            "linesettings=main road\tlane\n"
            "main_road.tags=\nmain_road.color=-16777216\nmain_road.style=RAIL\nmain_road.width=5.0\nmain_road.texture=\n"
            "lane.tags=\nlane.color=-16777216\nlane.style=DOTTED\nlane.width=3.0\nlane.texture=\n"},
        {"texts", "textsettings=big title\t\tsmall\t\nbig_title.size=30.0\nbig_title.style=1\n",
            &TextSetting::settingsToString,
            [](const QString& t) { TextSetting::parseSettings(props(t), true); },
            [] { return TextSetting::TEXT_SETTINGS().keys(); },
            "textsettings=big title\tsmall\n"
            "big_title.tags=\nbig_title.color=-16777216\nbig_title.outline-color=-16777216\nbig_title.style=1\n"
            "big_title.size=30.0\nbig_title.outline-size=3.0\nbig_title.fontname=\n"
            "small.tags=\nsmall.color=-16777216\nsmall.outline-color=-16777216\nsmall.style=0\n"
            "small.size=3.0\nsmall.outline-size=3.0\nsmall.fontname=\n"},
        {"textures", "textures=wet sand\t\tmud\t\nwet_sand.image=sand.png\nmud.image=mud.png\nmud.iscustom=true\n",
            &TextureSetting::settingsToString,
            [](const QString& t) { TextureSetting::parseSettings(props(t), true); },
            [] { return TextureSetting::TEXTURES().keys(); },
            "textures=wet sand\tmud\n"
            "wet_sand.image=sand.png\nwet_sand.color=-16777216\nwet_sand.iscustom=false\n"
            "mud.image=mud.png\nmud.color=-16777216\nmud.iscustom=true\n"},
        {"map items", "mapitems=Old Well\t\tBarn\t\nOld\\ Well.name=Well\nOld\\ Well.file=w.png\nBarn.name=Barn\n",
            &MapItemSetting::getSettingsAsString,
            [](const QString& t) { MapItemSetting::parseSettings(props(t), QString(), true); },
            [] { return MapItemSetting::mapItems().keys(); },
            "mapitems=Barn\tOld Well\n"
            "Barn.name=Barn\nBarn.tags=\nBarn.file=\nBarn.attribution=\n"
            "Old\\ Well.name=Well\nOld\\ Well.tags=\nOld\\ Well.file=w.png\nOld\\ Well.attribution=\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        // Reads with the clearing flag, so what the previous case left in another table does not
        // matter.
        c.read(c.text);
        // Two entries: the doubled and trailing TABs add no empty names.
        EXPECT_EQ(c.keys().size(), 2);
        const QString written = c.write();
        EXPECT_EQ(written, c.written);
        // Reading the writer's output and writing again must give the same text.
        c.read(written);
        EXPECT_EQ(c.write(), written);
    }
}

TEST_F(StyleTables, WritersEscapeWhatTheReaderWouldChange)
{
    // Names that the unescaped writers corrupted: a Windows path, separators and a leading '#'.
    const QString winPath = QStringLiteral("C:\\Users\\me\\textures\\new stone.png");
    // Each name holds a character that the properties format treats as a separator, a comment
    // start or leading whitespace; the writers have to escape them for the names to come back.
    const QStringList names = {"a=b", "c:d", "#hash", "!bang", "tab", " lead"};
    for (const QString& n : names)
        TextureSetting::TEXTURES().put(n, std::make_shared<TextureSetting>(n, QImage(), QColor(Qt::red), false, winPath));
    TextSetting::TEXT_SETTINGS().put("#title", std::make_shared<TextSetting>("#title", " tagged", "Font\\Face", QColor(Qt::blue),
        QColor(Qt::black), 10.0f, 1.0f, 2));
    LineSetting::LINE_SETTINGS().put("x=y", std::make_shared<LineSetting>("x=y", "a:b", QColor(Qt::green), 2.5f,
        "RAIL", "c:\\tex"));
    MapItemSetting::mapItems().put("My Item", std::make_shared<MapItemSetting>("My Item", "Name: one", "#tag",
        "D:\\art\\item.png", "same", QString(), QString::fromUtf8("© 2024 — ünïcode"), QImage(), QImage(), QImage()));

    const QString textures = TextureSetting::settingsToString();
    const QString texts = TextSetting::settingsToString();
    const QString lines = LineSetting::settingsToString();
    const QString items = MapItemSetting::getSettingsAsString();
    // Through Latin-1 bytes, as a file would carry them.
    TextureSetting::parseSettings(Properties::fromLatin1(textures.toLatin1()), true);
    TextSetting::parseSettings(Properties::fromLatin1(texts.toLatin1()), true);
    LineSetting::parseSettings(Properties::fromLatin1(lines.toLatin1()), true);
    MapItemSetting::parseSettings(Properties::fromLatin1(items.toLatin1()), QString(), true);

    // The keys come back in the order they were put (" lead" would sort first), so the texture
    // table keeps insertion order.
    EXPECT_EQ(TextureSetting::TEXTURES().keys(), names);
    for (const QString& n : names) {
        SCOPED_TRACE(n.toStdString());
        EXPECT_EQ(TextureSetting::TEXTURES().get(n)->getFilename(), winPath);
        EXPECT_EQ(TextureSetting::TEXTURES().get(n)->getFallbackColor(), QColor(Qt::red));
    }
    const auto title = TextSetting::TEXT_SETTINGS().get("#title");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->getTags(), " tagged");
    EXPECT_EQ(title->getFontFace(), "Font\\Face");
    const auto line = LineSetting::LINE_SETTINGS().get("x=y");
    ASSERT_TRUE(line);
    EXPECT_EQ(line->getTags(), "a:b");
    EXPECT_EQ(line->getTexture(), "c:\\tex");
    EXPECT_EQ(line->getStyle(), "RAIL");
    const auto item = MapItemSetting::mapItems().get("My Item");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->getName(), "Name: one");
    EXPECT_EQ(item->getTags(), "#tag");
    EXPECT_EQ(item->getImageFileLocation(), "D:\\art\\item.png");
    EXPECT_EQ(item->getAttribution(), QString::fromUtf8("© 2024 — ünïcode"));
    // And writing again gives the same text.
    EXPECT_EQ(TextureSetting::settingsToString(), textures);
    EXPECT_EQ(MapItemSetting::getSettingsAsString(), items);
}

TEST_F(StyleTables, MergeAndClear)
{
    LineSetting::parseSettings(props("linesettings=a\tb\na.style=SOLID\na.width=1.0\nb.style=SOLID\nb.width=2.0\n"), true);
    const auto oldA = LineSetting::LINE_SETTINGS().get("a");
    // Merge: new names are added, present names get new records, the rest stay.
    LineSetting::parseSettings(props("linesettings=c\ta\nc.style=RAIL\na.style=HASHED\na.width=9.0\n"), false);
    EXPECT_EQ(LineSetting::LINE_SETTINGS().keys(), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(LineSetting::LINE_SETTINGS().get("a")->getStyle(), "HASHED");
    // The merge puts a new record under "a" instead of changing the old one, so oldA, still held
    // here, keeps width 1.0.
    EXPECT_NE(LineSetting::LINE_SETTINGS().get("a"), oldA);
    EXPECT_EQ(oldA->getWidth(), 1.0f) << "records handed out keep their values";
    EXPECT_EQ(LineSetting::LINE_SETTINGS().get("b")->getWidth(), 2.0f);
    // Clear: only the new text's entries remain.
    LineSetting::parseSettings(props("linesettings=c\nc.style=RAIL\n"), true);
    EXPECT_EQ(LineSetting::LINE_SETTINGS().keys(), QStringList{"c"});
    // A merging read of a text without the header changes nothing; a clearing one empties the table.
    LineSetting::parseSettings(props("something=else\n"), false);
    EXPECT_EQ(LineSetting::LINE_SETTINGS().size(), 1);
    LineSetting::parseSettings(props("something=else\n"), true);
    EXPECT_TRUE(LineSetting::LINE_SETTINGS().isEmpty());
    TextSetting::TEXT_SETTINGS().put("x", std::make_shared<TextSetting>("x", "", "", QColor(), QColor(), 1, 1, 0));
    // An empty text with the clearing flag empties the text table just as it does the line table.
    TextSetting::parseSettings(props(""), true);
    EXPECT_TRUE(TextSetting::TEXT_SETTINGS().isEmpty());
}

TEST_F(StyleTables, BadNumbersFallBackWithATraceLine)
{
    // Trace lines for failed readings go to standard output, so it is captured and searched below.
    testing::internal::CaptureStdout();
    TextSetting::parseSettings(props("textsettings=t\nt.size=abc\nt.color=red\nt.style=1.5\n"), true);
    LineSetting::parseSettings(props("linesettings=l\nl.style=DASHED\nl.width=wide\nl.color=\n"), true);
    const std::string out = testing::internal::GetCapturedStdout();
    const auto t = TextSetting::TEXT_SETTINGS().get("t");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->getSize(), 3.0f);
    // A missing outline size is traced with "String was:null" and falls back to 3.0 like a bad
    // one. Absent tags stay null here, unlike map items, whose absent tags read as empty.
    EXPECT_EQ(t->getOutlineSize(), 3.0f) << "a missing size is a failed reading too";
    EXPECT_EQ(t->getColor(), QColor(Qt::black));
    EXPECT_EQ(t->getOutlineColor(), QColor(Qt::black));
    EXPECT_EQ(t->getStyle(), 0);
    EXPECT_TRUE(t->getTags().isNull());
    const auto l = LineSetting::LINE_SETTINGS().get("l");
    ASSERT_TRUE(l);
    EXPECT_EQ(l->getWidth(), 3.0f);
    EXPECT_EQ(l->getColor(), QColor(Qt::black));
    // The lines are matched verbatim, spelling included, so any change to a trace text has to
    // change these.
    for (const char* line : {"TextSeeting parseSetting name:t\n",
             "Error parsing size (float) when importing text settings. String was:abc\n",
             "Error parsing size (float) when importing text settings. String was:null\n",
             "Error parsing color when importing text settings. String was:red\n",
             "Error parsing outline color when importing text settings. String was:null\n",
             "Error parsing style (int) when importing text settings. String was:1.5\n",
             "Error parsing width (float) when importing line settings. String was:wide\n",
             "Error parsing color when importing line settings. String was:\n"}) {
        EXPECT_NE(out.find(line), std::string::npos) << line << " missing from:\n" << out;
    }
}

TEST_F(StyleTables, MissingRequiredAttributesAreClearErrors)
{
    // Missing required attributes raise SettingsException; the message has to name the key at
    // fault in quotes.
    struct Case {
        const char* what;
        std::function<void()> read;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"line type without style",
            [] { LineSetting::parseSettings(props("linesettings=ok\tbad\nok.style=SOLID\n"), true); }, "\"bad.style\""},
        {"line type with unknown style",
            [] { LineSetting::parseSettings(props("linesettings=ok\tbad\nok.style=SOLID\nbad.style=solid\n"), true); },
            "unknown style \"solid\""},
        {"texture without image",
            [] { TextureSetting::parseSettings(props("textures=ok\tbad\nok.image=a.png\n"), true); }, "\"bad.image\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.read();
            ADD_FAILURE() << "no exception";
        } catch (const SettingsException& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    // The entries read before the failure stay.
    EXPECT_EQ(LineSetting::LINE_SETTINGS().keys(), QStringList{"ok"});
    EXPECT_EQ(TextureSetting::TEXTURES().keys(), QStringList{"ok"});
}

TEST_F(StyleTables, MapItemCatalogue)
{
    // "Wall-Segment-Short", "Wall-Segment" and "arch" have no attributes at all and are still
    // catalogue entries.
    MapItemSetting::parseSettings(props("mapitems=Tree-Cluster\tTree\tWall-Segment-Short\tWall-Segment\tarch\n"
                                        "Tree-Cluster.name=Tree Cluster\nTree-Cluster.tags=natural vegetation\n"
                                        "Tree-Cluster.file=resources/othermapobjects/semi-real-tree-cluster.png\n"
                                        "Tree-Cluster.attribution=Team\n"
                                        "Tree.name=Tree\nTree.file=t.png\n"),
        QString(), true);
    // Code-unit order: "Tree" before "Tree-Cluster", upper case before lower case.
    EXPECT_EQ(MapItemSetting::mapItems().keys(),
        (QStringList{"Tree", "Tree-Cluster", "Wall-Segment", "Wall-Segment-Short", "arch"}));
    // Attributes that are not given take defaults: the simple file location is "same", the texture
    // location is null and isCustom is false.
    const auto cluster = MapItemSetting::mapItems().get("Tree-Cluster");
    EXPECT_EQ(cluster->getName(), "Tree Cluster");
    EXPECT_EQ(cluster->getImageSimpleFileLocation(), "same");
    EXPECT_TRUE(cluster->getTextureFileLocation().isNull());
    EXPECT_FALSE(cluster->isCustom());
    const auto tree = MapItemSetting::mapItems().get("Tree");
    EXPECT_TRUE(tree->getTags().isEmpty());
    EXPECT_FALSE(tree->getTags().isNull()) << "missing tags read as empty tags";

    // The writer always writes the four attributes name, tags, file and attribution, empty or not,
    // in sorted key order.
    const QString text = MapItemSetting::getSettingsAsString();
    EXPECT_TRUE(text.startsWith("mapitems=Tree\tTree-Cluster\tWall-Segment\tWall-Segment-Short\tarch\n"
                                "Tree.name=Tree\nTree.tags=\nTree.file=t.png\nTree.attribution=\n"
                                "Tree-Cluster.name=Tree Cluster\nTree-Cluster.tags=natural vegetation\n"
                                "Tree-Cluster.file=resources/othermapobjects/semi-real-tree-cluster.png\n"
                                "Tree-Cluster.attribution=Team\n"))
        << text.toStdString();
    // Reading the written catalogue and writing again must reproduce it.
    MapItemSetting::parseSettings(props(text), QString(), true);
    EXPECT_EQ(MapItemSetting::getSettingsAsString(), text);

    // Merge keeps the others and replaces equal keys.
    MapItemSetting::parseSettings(props("mapitems=Tree\tInn\nTree.name=Oak\n"), QString(), false);
    EXPECT_EQ(MapItemSetting::mapItems().size(), 6);
    EXPECT_EQ(MapItemSetting::mapItems().get("Tree")->getName(), "Oak");
    EXPECT_EQ(MapItemSetting::mapItems().keys().first(), "Inn");
}

TEST_F(StyleTables, OlderMapItemLayoutStopsAtAShortLine)
{
    // The older-layout read reports on standard error, which is captured here for the "Broken"
    // message.
    testing::internal::CaptureStderr();
    MapItemSetting::parseSettings(
        TableLoader::readProperties(testsupport::fixturePath("tables/old-layout-mapitems.properties")), QString(), true);
    const std::string err = testing::internal::GetCapturedStderr();
    // Only Inn and Tree are in the catalogue after the read ends with that message.
    EXPECT_EQ(MapItemSetting::mapItems().keys(), (QStringList{"Inn", "Tree"}));
    const auto inn = MapItemSetting::mapItems().get("Inn");
    EXPECT_EQ(inn->getTags(), "medieval building shop");
    EXPECT_EQ(inn->getImageFileLocation(), "resources/buildings/Inn.png");
    EXPECT_EQ(inn->getAttribution(), "Drawn by the team");
    EXPECT_NE(err.find("Broken"), std::string::npos) << err;
}

TEST_F(StyleTables, ImagesAreReadOnFirstUse)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString tex = dir.filePath("tex/cobble.png");
    writePng(tex, QSize(4, 3), Qt::red);
    // The "c" path exists. "missing" points at no file, and "jpeg" names the same file with an
    // upper-case ending.
    TextureSetting::parseSettings(props(QStringLiteral("textures=c\tmissing\tjpeg\nc.image=%1\nmissing.image=%2\n"
                                                       "jpeg.image=%3\n")
                                            .arg(tex, dir.filePath("nothing.png"), dir.filePath("tex/cobble.PNG"))),
        true);
    // Texture images come from the path given in the table and have the size of the file.
    EXPECT_EQ(TextureSetting::TEXTURES().get("c")->getImage().size(), QSize(4, 3));
    EXPECT_TRUE(TextureSetting::TEXTURES().get("missing")->getImage().isNull());
    EXPECT_TRUE(TextureSetting::TEXTURES().get("jpeg")->getImage().isNull()) << "only exact lower-case endings";

    // Map items: the path itself, then the image folder.
    const QString folder = dir.filePath("maps");
    writePng(folder + "/buildings/inn.png", QSize(6, 5), Qt::blue);
    // A relative file path is taken below the image folder passed as the second argument.
    MapItemSetting::parseSettings(props("mapitems=Inn\nInn.file=buildings/inn.png\n"), folder, true);
    const QImage inn = MapItemSetting::mapItems().get("Inn")->getImage();
    EXPECT_EQ(inn.size(), QSize(6, 5));
    // The ARGB PNG keeps its alpha channel when it is read.
    EXPECT_TRUE(inn.hasAlphaChannel());
}

TEST_F(StyleTables, ImageSearchFromTheLastFolderAndTheUser)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Link loops before the image (a/b/loop1 -> a, a/b/loop2 -> root): the search must end and
    // find the image; unguarded, the paths only stop growing at the system's length limit and
    // branch twice per level.
    QDir().mkpath(dir.filePath("root/a/b"));
    ASSERT_TRUE(QFile::link(dir.filePath("root/a"), dir.filePath("root/a/b/loop1")));
    ASSERT_TRUE(QFile::link(dir.filePath("root"), dir.filePath("root/a/b/loop2")));
    writePng(dir.filePath("root/z/deep/art/tree.png"), QSize(7, 7), Qt::green);
    // "art/tree.png" is matched by its trailing folders anywhere below the root:
    // root/z/deep/art/tree.png is found even though both links come earlier in the walk.
    EXPECT_EQ(MapItemSetting::recursiveLoadImage(dir.filePath("root"), "art/tree.png").size(), QSize(7, 7));
    EXPECT_TRUE(MapItemSetting::recursiveLoadImage(dir.filePath("root"), "art/none.png").isNull());
    // A start folder that does not exist gives a null image instead of an error.
    EXPECT_TRUE(MapItemSetting::recursiveLoadImage(dir.filePath("no-such-folder"), "art/tree.png").isNull());

    QString lastUsed = dir.filePath("root");
    QStringList asked;
    MapItemSetting::ImageSearch search;
    // The hooks stand in for the application's remembered folder and its folder dialog.
    // askForFolder gets the entry's file path and returns the folder to search, or an empty text
    // to cancel.
    search.lastUsedDirectory = [&] { return lastUsed; };
    search.setLastUsedDirectory = [&](const QString& f) { lastUsed = f; };
    search.askForFolder = [&](const QString& path) {
        asked << path;
        return dir.filePath("chosen");
    };
    // The hooks have to be installed before parseSettings, because the images are looked up during
    // the read.
    MapItemSetting::setImageSearch(search);
    writePng(dir.filePath("chosen/x/art/asked.png"), QSize(2, 9), Qt::black);
    // Found is met below the last used folder (root/z/deep/art). Asked is found only in the chosen
    // folder, under x/art. Gone is looked for below the chosen folder again without a second
    // question.
    MapItemSetting::parseSettings(props("mapitems=Found\tAsked\tGone\nFound.file=art/tree.png\n"
                                        "Asked.file=art/asked.png\nGone.file=art/gone.png\n"),
        QString(), true);
    EXPECT_EQ(MapItemSetting::mapItems().get("Found")->getImage().size(), QSize(7, 7));
    EXPECT_EQ(MapItemSetting::mapItems().get("Asked")->getImage().size(), QSize(2, 9));
    EXPECT_EQ(lastUsed, dir.filePath("chosen")) << "a folder that gave an image becomes the last used one";
    // Not found after asking: no image, and no stand-in that would draw a square for it.
    EXPECT_TRUE(MapItemSetting::mapItems().get("Gone")->getImage().isNull());
    EXPECT_EQ(asked, QStringList{"art/asked.png"}) << "the user is asked once per read, for the first missing image";
    // Looking at the entries again asks nothing more; a new read asks again.
    EXPECT_TRUE(MapItemSetting::mapItems().get("Gone")->getImage().isNull());
    EXPECT_EQ(asked.size(), 1);
    MapItemSetting::parseSettings(props("mapitems=Gone\nGone.file=art/gone.png\n"), QString(), true);
    EXPECT_EQ(asked, (QStringList{"art/asked.png", "art/gone.png"}));
}

// Each image is looked for when the table is read, in the order packaged resource, the path
// itself, beside the table, below the last used folder, and last below a folder the user is
// asked for once. The files are removed after the read: what the entries hold was read then.
TEST_F(StyleTables, CatalogueImagesAreLookedUpInOrderWhenTheTableIsRead)
{
    // Each file below sits at one place in the look-up order; the sizes tell which place an
    // entry's image came from.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString table = dir.filePath("table");
    const QString last = dir.filePath("last");
    const QString chosen = dir.filePath("chosen");
    const QString absolute = dir.filePath("abs/a.png");
    // Decoys further down the order must lose to the place that comes first.
    writePng(table + "/resources/buildings/Inn.png", QSize(1, 1), Qt::red);
    writePng(absolute, QSize(3, 3), Qt::red);
    writePng(table + "/art/beside.png", QSize(4, 4), Qt::red);
    writePng(last + "/x/art/beside.png", QSize(9, 9), Qt::red);
    writePng(last + "/one/two/art/below.png", QSize(5, 5), Qt::red);
    writePng(last + "/zz/art/below.png", QSize(6, 6), Qt::red);
    writePng(chosen + "/art/below.png", QSize(8, 8), Qt::red);
    writePng(chosen + "/deep/art/chosen.png", QSize(7, 7), Qt::red);
    writePng(chosen + "/art/elsewhere.png", QSize(2, 2), Qt::red);

    QString lastUsed = last;
    QStringList asked;
    QMap<QString, int> listings;
    MapItemSetting::ImageSearch search;
    search.lastUsedDirectory = [&] { return lastUsed; };
    search.setLastUsedDirectory = [&](const QString& f) { lastUsed = f; };
    search.askForFolder = [&](const QString& path) {
        asked << path;
        return chosen;
    };
    // Wraps the real file system lister and counts the listings of each folder, so the check after
    // the read can require one listing per folder.
    search.listFolder = [&](const QString& folder) {
        ++listings[folder];
        return ImageFolderIndex::listFileSystemFolder(folder);
    };
    // The last used folder is "last", so Below is found there before the user is ever asked.
    MapItemSetting::setImageSearch(search);
    MapItemSetting::parseSettings(
        props(QStringLiteral("mapitems=Packaged\tAbsolute\tBeside\tBelow\tChosen\tMissing\tAlsoChosen\n"
                             "Packaged.file=resources/buildings/Inn.png\nAbsolute.file=%1\n"
                             "Beside.file=art/beside.png\nBelow.file=art/below.png\nChosen.file=art/chosen.png\n"
                             "Missing.file=art/missing.png\nAlsoChosen.file=art/elsewhere.png\n")
                  .arg(absolute)),
        table, true);
    // With the folder gone, any image the entries hold must have been decoded during the read.
    ASSERT_TRUE(QDir(dir.path()).removeRecursively());

    // The expected picture comes from the same packaged cache the catalogue uses, so both are
    // compared by pixels.
    const QImage packaged = TableLoader::packagedImage("resources/buildings/Inn.png");
    ASSERT_FALSE(packaged.isNull());
    EXPECT_EQ(MapItemSetting::mapItems().get("Packaged")->getImage(), packaged);
    const struct {
        const char* key;
        QSize size;
    } cases[] = {
        {"Absolute", QSize(3, 3)},
        {"Beside", QSize(4, 4)},     // beside the table before below the last used folder
        {"Below", QSize(5, 5)},      // depth first: one/two before zz; the chosen folder is not needed
        {"Chosen", QSize(7, 7)},     // asked for
        {"AlsoChosen", QSize(2, 2)}, // found below the same chosen folder without a second question
        {"Missing", QSize()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const QImage image = MapItemSetting::mapItems().get(c.key)->getImage();
        // A null image is turned into QSize() so that the missing case fits the same comparison.
        EXPECT_EQ(image.isNull() ? QSize() : image.size(), c.size);
    }
    // One question for the whole read: Chosen triggers it, and AlsoChosen is then found below the
    // same folder.
    EXPECT_EQ(asked, QStringList{"art/chosen.png"});
    // The chosen folder gave an image, so it became the last used one.
    EXPECT_EQ(lastUsed, chosen);
    ASSERT_FALSE(listings.isEmpty());
    for (auto it = listings.cbegin(); it != listings.cend(); ++it)
        EXPECT_EQ(it.value(), 1) << it.key().toStdString() << " was listed more than once";
}

TEST_F(StyleTables, WithoutAnAnswerMissingImagesStayEmpty)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir().mkpath(dir.filePath("empty"));
    // Cancel, and a folder that holds none of the images: nothing found, the last used folder kept.
    for (const QString& answer : {QString(), dir.filePath("empty")}) {
        SCOPED_TRACE(answer.toStdString());
        QString lastUsed = dir.filePath("last");
        int asked = 0;
        MapItemSetting::ImageSearch search;
        search.lastUsedDirectory = [&] { return lastUsed; };
        search.setLastUsedDirectory = [&](const QString& f) { lastUsed = f; };
        search.askForFolder = [&](const QString&) {
            ++asked;
            return answer;
        };
        MapItemSetting::setImageSearch(search);
        MapItemSetting::parseSettings(props("mapitems=A\tB\tNone\nA.file=a.png\nB.file=b/b.png\n"), QString(), true);
        EXPECT_TRUE(MapItemSetting::mapItems().get("A")->getImage().isNull());
        EXPECT_TRUE(MapItemSetting::mapItems().get("B")->getImage().isNull());
        EXPECT_TRUE(MapItemSetting::mapItems().get("None")->getImage().isNull());
        // A and B are both missing, yet the question is asked only once in the read; "None" has no
        // file path and asks nothing.
        EXPECT_EQ(asked, 1);
        // No image was found, so the last used folder stays as it was.
        EXPECT_EQ(lastUsed, dir.filePath("last"));
    }
    // An entry without an image path is not a missing image: nobody is asked.
    int asked = 0;
    MapItemSetting::ImageSearch search;
    search.askForFolder = [&](const QString&) {
        ++asked;
        return QString();
    };
    MapItemSetting::setImageSearch(search);
    // A file value of blanks counts as no path, as a missing one does, so nobody is asked.
    MapItemSetting::parseSettings(props("mapitems=None\tBlank\nBlank.file=  \n"), QString(), true);
    EXPECT_EQ(asked, 0);
}

// A missing texture paints in its colour: nothing is searched and nobody is asked.
TEST_F(StyleTables, MissingTextureImageAsksNobody)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The image exists below the last used folder, under t/tile.png, yet the texture must not find
    // it there.
    writePng(dir.filePath("last/t/tile.png"), QSize(2, 2), Qt::red);
    int asked = 0;
    MapItemSetting::ImageSearch search;
    search.lastUsedDirectory = [&] { return dir.filePath("last"); };
    search.askForFolder = [&](const QString&) {
        ++asked;
        return dir.filePath("last");
    };
    MapItemSetting::setImageSearch(search);
    TextureSetting::parseSettings(props("textures=t\nt.image=t/tile.png\nt.color=-65536\n"), true);
    const auto texture = TextureSetting::TEXTURES().get("t");
    EXPECT_TRUE(texture->getImage().isNull());
    // The stored -65536 reads as opaque red, which is what the texture paints with in place of its
    // missing image.
    EXPECT_EQ(texture->getFallbackColor(), QColor(255, 0, 0));
    EXPECT_EQ(asked, 0);
}

// The look-up lists a folder tree once per read, however many images it looks for there.
TEST_F(StyleTables, ALargeFolderTreeIsListedOncePerRead)
{
    // A made-up tree of 1 + 40 + 40 x 40 folders; nothing in it is an image.
    int listings = 0;
    MapItemSetting::ImageSearch search;
    // A fake lister: the depth is the count of '/' in the folder path. "last" (depth 0) and its 40
    // sub-folders (depth 1) each list 40 folders, and those at depth 2 list none, giving 1 + 40 +
    // 1600 = 1641 folders per tree.
    search.listFolder = [&](const QString& folder) {
        ++listings;
        ImageFolderIndex::Listing listing;
        const int depth = int(folder.count(QLatin1Char('/')));
        if (depth < 2) {
            for (int i = 0; i < 40; ++i)
                listing.folders << QStringLiteral("f%1").arg(i);
        }
        // Every folder holds files, but no "art" folder exists, so none of the 154 names can match
        // anywhere.
        listing.files << QStringLiteral("readme.txt") << QStringLiteral("x.png");
        return listing;
    };
    int asked = 0;
    search.lastUsedDirectory = [] { return QStringLiteral("last"); };
    search.askForFolder = [&](const QString&) {
        ++asked;
        return QStringLiteral("chosen");
    };
    MapItemSetting::setImageSearch(search);
    QString text = QStringLiteral("mapitems=");
    QString body;
    for (int i = 0; i < 154; ++i) {
        const QString key = QStringLiteral("Item-%1").arg(i);
        text += (i ? QStringLiteral("\t") : QString()) + key;
        body += key + QStringLiteral(".file=art/missing-%1.png\n").arg(i);
    }
    // 154 missing images are looked for in the last used tree, then one question, then the chosen
    // tree. Each tree is listed once: 2 x 1641 = 3282 listings in all, not one walk per image.
    MapItemSetting::parseSettings(props(text + QStringLiteral("\n") + body), QString(), true);
    EXPECT_EQ(listings, 2 * (1 + 40 + 40 * 40)) << "the last used tree and the chosen tree, once each";
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(MapItemSetting::mapItems().get("Item-153")->getImage().isNull());
}

// A folder tree is searched depth first, each folder before the folders below it, and a path
// with folders of its own matches only where those folders are.
TEST_F(StyleTables, FolderIndexFindsCandidatesInDepthFirstOrder)
{
    // Each value lists the sub-folders, then the files, of the folder in the key. The order of
    // sub-folders given here ("b" before "a") is the order of the walk.
    const QMap<QString, ImageFolderIndex::Listing> tree{
        {"r", {{"b", "a", "art"}, {"x.png"}, {}}},
        {"r/a", {{"z", "art"}, {}, {}}},
        {"r/a/z", {{}, {"x.png"}, {}}},
        {"r/a/art", {{}, {"x.png"}, {}}},
        {"r/art", {{}, {"x.png"}, {}}},
        {"r/b", {{}, {"x.png"}, {}}},
    };
    // The index lists the tree when it is constructed, through the given lister function.
    const ImageFolderIndex index("r", [&](const QString& folder) { return tree.value(folder); });
    // Six folders: r, r/a, r/a/z, r/a/art, r/art and r/b.
    EXPECT_EQ(index.folderCount(), 6);
    const struct {
        const char* path;
        QStringList expected;
    } cases[] = {
        // The lister's order of sub-folders is the search order (b before a here).
        {"x.png", {"r/x.png", "r/b/x.png", "r/a/z/x.png", "r/a/art/x.png", "r/art/x.png"}},
        {"art/x.png", {"r/art/x.png", "r/a/art/x.png"}},
        {"./art//x.png", {"r/art/x.png", "r/a/art/x.png"}},
        {"z/x.png", {"r/a/z/x.png"}},
        {"y.png", {}},
        {"../x.png", {"r/../x.png"}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(index.candidates(c.path), c.expected) << c.path;
}

// A folder too deep or too large to list whole is listed only up to the bounds.
TEST_F(StyleTables, FolderIndexIsBounded)
{
    int listings = 0;
    // Every folder holds another "sub" folder, so only the depth limit stops the walk: the root
    // plus kMaxDepth levels gives kMaxDepth + 1 listings.
    const ImageFolderIndex deep("d", [&](const QString&) {
        ++listings;
        return ImageFolderIndex::Listing{{"sub"}, {"x.png"}, {}};
    });
    EXPECT_TRUE(deep.truncated());
    EXPECT_EQ(listings, ImageFolderIndex::kMaxDepth + 1);

    listings = 0;
    // Each listing adds 1000 folders, so the entry limit is spent after at most kMaxEntries / 1000
    // + 1 listings.
    const ImageFolderIndex wide("w", [&](const QString&) {
        ++listings;
        ImageFolderIndex::Listing listing;
        for (int i = 0; i < 1000; ++i)
            listing.folders << QStringLiteral("s%1").arg(i);
        return listing;
    });
    EXPECT_TRUE(wide.truncated());
    EXPECT_LE(listings, ImageFolderIndex::kMaxEntries / 1000 + 1);

    // Missing or not a folder: nothing is listed.
    EXPECT_EQ(ImageFolderIndex(QString()).folderCount(), 0);
    EXPECT_EQ(ImageFolderIndex("/no/such/folder/at/all").folderCount(), 0);
}

// A packaged picture is decoded once per process, whatever asks for it and from which thread:
// tables read again and again, and threads asking at once, share the one decoded picture. Names
// that are not resources are not kept.
TEST_F(StyleTables, PackagedPicturesAreDecodedOncePerProcess)
{
    // Empties the process-wide cache first, so the count checked below depends on this test alone.
    TableLoader::dropPackagedImages();
    const QString inn = QStringLiteral("resources/buildings/Inn.png");
    const QString shop = QStringLiteral("resources/buildings/Shop.png");
    std::vector<QImage> seen(16);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&, i] { seen[i] = TableLoader::packagedImage(i % 2 ? inn : shop); });
    for (auto& t : threads)
        t.join();
    for (size_t i = 0; i < seen.size(); ++i) {
        ASSERT_FALSE(seen[i].isNull());
        // An equal cacheKey means the QImage shares the same decoded data, so each picture was
        // decoded once even with eight threads asking at the same time.
        EXPECT_EQ(seen[i].cacheKey(), seen[i % 2].cacheKey()) << i;
    }
    // A leading '/' names the same cached picture.
    EXPECT_EQ(TableLoader::packagedImage(QLatin1Char('/') + inn).cacheKey(), seen[1].cacheKey());
    const QString table = QStringLiteral("mapitems=A\tB\nA.file=%1\nB.file=%2\n").arg(inn, shop);
    for (int read = 0; read < 3; ++read) {
        MapItemSetting::parseSettings(props(table), QString(), true);
        // Reads of the catalogue also get their packaged images from the cache, the same decoded
        // data each of the three times.
        EXPECT_EQ(MapItemSetting::mapItems().get("A")->getImage().cacheKey(), seen[1].cacheKey());
        EXPECT_EQ(MapItemSetting::mapItems().get("B")->getImage().cacheKey(), seen[0].cacheKey());
    }
    const int kept = TableLoader::packagedImagesKept();
    // Only the two names that decoded are kept.
    EXPECT_EQ(kept, 2);
    for (const char* name : {"resources/buildings/none.png", "resources/buildings/Inn.PNG", "nowhere/x.png"})
        EXPECT_TRUE(TableLoader::packagedImage(QString::fromLatin1(name)).isNull()) << name;
    // Names that are not resources, including a different case of the ending, give null and add
    // nothing to the cache.
    EXPECT_EQ(TableLoader::packagedImagesKept(), kept);
    TableLoader::dropPackagedImages();
    // After the cache is dropped, a new decode gives a new cacheKey.
    EXPECT_NE(TableLoader::packagedImage(inn).cacheKey(), seen[1].cacheKey()) << "dropped, then decoded again";
}

// Whether a file is there comes from one listing of its folder: folders that the listing of their
// parent lacks are not listed at all, and paths resolve as an open resolves them.
TEST_F(StyleTables, FolderListingsAnswerFromOneListingPerFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path();
    writePng(root + "/art/tree.png", QSize(1, 1), Qt::red);
    QDir().mkpath(root + "/art/folder.png");
    QDir().mkpath(root + "/other");
    // A link to a file, a link to nothing and a link to a folder; all three are seen through the
    // listing of the folder that holds the link.
    ASSERT_TRUE(QFile::link(root + "/art/tree.png", root + "/art/linked.png"));
    ASSERT_TRUE(QFile::link(root + "/art/none.png", root + "/art/broken.png"));
    ASSERT_TRUE(QFile::link(root + "/art", root + "/linked-art"));
    const struct {
        QString path;
        bool held;
    } cases[] = {
        {root + "/art/tree.png", true},
        {root + "/art/linked.png", true},
        {root + "/art/broken.png", true}, // there, though it opens to nothing
        {root + "/art/folder.png", false},
        {root + "/art/gone.png", false},
        {root + "/art/", false},
        {root + "/other/../art/tree.png", true},
        {root + "/linked-art/tree.png", true},
        {root + "/linked-art/../art/tree.png", true},
        {root + "/missing/deeper/tree.png", false},
        {root + "//art/tree.png", true},
    };
    // One instance keeps the listings it made, so every later question about the same folder is
    // answered from the listing already held.
    FolderListings listings;
    for (const auto& c : cases)
        EXPECT_EQ(listings.holdsFile(c.path), c.held) << c.path.toStdString();
    // A relative path is taken from the current folder.
    const QString current = QDir::currentPath();
    const auto back = qScopeGuard([&] { QDir::setCurrent(current); });
    // The relative paths below are resolved against the current folder at the time the instance
    // first asks.
    ASSERT_TRUE(QDir::setCurrent(root + "/other"));
    FolderListings relative;
    EXPECT_TRUE(relative.holdsFile("../art/tree.png"));
    EXPECT_FALSE(relative.holdsFile("tree.png"));
    ASSERT_TRUE(QDir::setCurrent(root + "/art"));
    // Still false: "tree.png" was resolved against "other" when this instance first asked, and its
    // listing of that folder is kept.
    EXPECT_FALSE(relative.holdsFile("tree.png")) << "the current folder was listed once, when first asked";
    // A new instance resolves against the current folder, now "art", and finds the file.
    EXPECT_TRUE(FolderListings().holdsFile("tree.png"));

    // Thousands of names in folders that are not there: the folders that are there (root, those
    // above it, and art), listed once.
    FolderListings many;
    // 10000 questions, yet "missing" is absent from root's listing, so none of its m folders is
    // ever listed. For a root of "/tmp/d", the folders listed are "/", "/tmp", "/tmp/d" and
    // "/tmp/d/art": 2 slashes + 2 = 4.
    for (int i = 0; i < 5000; ++i) {
        EXPECT_FALSE(many.holdsFile(root + QStringLiteral("/missing/m%1/tree.png").arg(i)));
        EXPECT_FALSE(many.holdsFile(root + QStringLiteral("/art/p%1.png").arg(i)));
    }
    EXPECT_LE(many.listed(), root.count(QLatin1Char('/')) + 2);
}

TEST_F(StyleTables, LazyImagesAreSafeAcrossThreads)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    writePng(dir.filePath("t.png"), QSize(3, 3), Qt::red);
    TextureSetting::parseSettings(props(QStringLiteral("textures=t\nt.image=%1\n").arg(dir.filePath("t.png"))), true);
    MapItemSetting::parseSettings(props(QStringLiteral("mapitems=m\nm.file=%1\n").arg(dir.filePath("t.png"))), QString(), true);
    const auto t = TextureSetting::TEXTURES().get("t");
    const auto m = MapItemSetting::mapItems().get("m");
    std::atomic<int> found{0};
    std::vector<std::thread> threads;
    // Four threads ask for the same two records' images at once; each of the 8 calls has to see a
    // loaded image.
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] { found += (!t->getImage().isNull()) + (!m->getImage().isNull()); });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(found.load(), 8);
}

TEST_F(StyleTables, LoadersReadFilesAndKeepTheTableOnFailure)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    // Replacement files are Latin-1.
    TableLoader::loadTextStylesFile(write("texts.properties", "textsettings=caf\xe9\ncaf\xe9.fontname=Serif\n"));
    EXPECT_EQ(TextSetting::TEXT_SETTINGS().get(QString::fromUtf8("café"))->getFontFace(), "Serif");

    TableLoader::loadTexturesFile(write("tex.properties", "textures=a\na.image=a.png\n"));
    // "c" has no image, so the file is refused, and the load leaves the table as it was, unlike
    // the partial table that a direct parseSettings leaves behind.
    EXPECT_THROW(TableLoader::loadTexturesFile(write("bad.properties", "textures=b\tc\nb.image=b.png\n")), SettingsException);
    EXPECT_EQ(TextureSetting::TEXTURES().keys(), QStringList{"a"}) << "a failed load changes nothing";
    // A file that is not there is refused with a runtime_error.
    EXPECT_THROW(TableLoader::loadLineStylesFile(dir.filePath("absent.properties")), std::runtime_error);
    EXPECT_THROW(TableLoader::loadLineStylesFile(write("esc.properties", "linesettings=\\u00zz\n")),
        compat::PropertiesFormatException);

    // Map items from a replacement file look for images beside it.
    writePng(dir.filePath("img/item.png"), QSize(5, 5), Qt::red);
    TableLoader::loadMapItemsFile(write("items.properties", "mapitems=It\nIt.file=img/item.png\n"));
    // The image folder of an entry is the absolute folder of the file it was loaded from.
    EXPECT_EQ(MapItemSetting::mapItems().get("It")->getImageFolder(), QFileInfo(dir.path()).absoluteFilePath());
    EXPECT_EQ(MapItemSetting::mapItems().get("It")->getImage().size(), QSize(5, 5));

    // A packaged table that is not there: trace, false, table kept.
    testing::internal::CaptureStderr();
    // A packaged table that is not there gives false and a trace on standard error naming the
    // resource path that was tried.
    EXPECT_FALSE(TableLoader::setupTextures("no-such-table.properties"));
    EXPECT_FALSE(TableLoader::setupLineStyles("no-such-table.properties"));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(":/mapgen/no-such-table.properties"), std::string::npos) << err;
    EXPECT_EQ(TextureSetting::TEXTURES().keys(), QStringList{"a"});
    // Resource paths are the given name under the ":/mapgen/" prefix.
    EXPECT_EQ(TableLoader::resourcePath("city-textures.properties"), ":/mapgen/city-textures.properties");
    EXPECT_EQ(TableLoader::resourcePath("resources/textures/dirt.png"), ":/mapgen/resources/textures/dirt.png");
}

// A number that is not a finite number within its field's range is a failed reading: it gets the
// fallback and the trace line, as text that is no number at all does.
TEST_F(StyleTables, NumbersOutsideTheirRangeFallBackWithATraceLine)
{
    struct Case {
        const char* value;
        bool kept;
    };
    // Widths and sizes are kept only from 1.0 to 100.0: 0.5 and 100.5 fall back to 3.0 as surely
    // as NaN does.
    const std::vector<Case> sizes = {
        {"NaN", false}, {"Infinity", false}, {"-Infinity", false}, {"-2.1e9", false}, {"2.1e9", false},
        {"0.0", false}, {"0.5", false}, {"100.5", false}, {"1.0", true}, {"55.5", true}, {"100.0", true},
    };
    for (const Case& c : sizes) {
        SCOPED_TRACE(c.value);
        // The expected value comes from the same parser, so kept values can be compared exactly.
        const float value = compat::parseFloat(QString::fromLatin1(c.value));
        testing::internal::CaptureStdout();
        LineSetting::parseSettings(
            props(QStringLiteral("linesettings=l\nl.style=SOLID\nl.width=%1\n").arg(QLatin1String(c.value))), true);
        TextSetting::parseSettings(
            props(QStringLiteral("textsettings=t\nt.size=%1\nt.outline-size=0.0\n").arg(QLatin1String(c.value))), true);
        const std::string out = testing::internal::GetCapturedStdout();
        // Each case reads both tables with the clearing flag, so the checks see only this case's
        // entries.
        EXPECT_EQ(LineSetting::LINE_SETTINGS().get("l")->getWidth(), c.kept ? value : 3.0f);
        EXPECT_EQ(TextSetting::TEXT_SETTINGS().get("t")->getSize(), c.kept ? value : 3.0f);
        const std::string width = std::string("Error parsing width (float) when importing line settings. String was:")
                                  + c.value + "\n";
        const std::string size = std::string("Error parsing size (float) when importing text settings. String was:")
                                 + c.value + "\n";
        // The trace line has to appear exactly when the value was refused, and never for a kept
        // one.
        EXPECT_EQ(out.find(width) != std::string::npos, !c.kept) << out;
        EXPECT_EQ(out.find(size) != std::string::npos, !c.kept) << out;
    }

    // An outline may be 0; a style is 0 to 3.
    const std::vector<std::pair<const char*, float>> outlines = {
        {"0.0", 0.0f}, {"0.5", 0.5f}, {"100.0", 100.0f}, {"-0.5", 3.0f}, {"NaN", 3.0f}, {"-Infinity", 3.0f},
        {"100.5", 3.0f}, {"-2.1e9", 3.0f}};
    for (const auto& [text, expected] : outlines) {
        SCOPED_TRACE(text);
        testing::internal::CaptureStdout();
        TextSetting::parseSettings(props(QStringLiteral("textsettings=t\nt.outline-size=%1\n").arg(QLatin1String(text))),
                                   true);
        // The captured output is discarded here; only the resulting outline size is checked.
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(TextSetting::TEXT_SETTINGS().get("t")->getOutlineSize(), expected);
    }
    const std::vector<std::pair<const char*, int>> styles = {{"0", 0}, {"3", 3}, {"4", 0}, {"-1", 0}, {"2147483647", 0}};
    for (const auto& [text, expected] : styles) {
        SCOPED_TRACE(text);
        testing::internal::CaptureStdout();
        TextSetting::parseSettings(props(QStringLiteral("textsettings=t\nt.style=%1\n").arg(QLatin1String(text))), true);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(TextSetting::TEXT_SETTINGS().get("t")->getStyle(), expected);
        // Out-of-range styles fall back to 0 with a trace; a stored "0" is a valid reading and
        // gives no trace.
        EXPECT_EQ(out.find("Error parsing style (int)") != std::string::npos, expected == 0 && text != std::string("0"));
    }
}
