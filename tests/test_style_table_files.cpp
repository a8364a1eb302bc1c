// Style table files from anyone: read within a byte budget and only from regular files, refused
// when they are not tables of their kind or could fit no map, refusals that never repeat huge
// texts, and image readers that refuse claims their data cannot keep.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <functional>

#include <sys/stat.h>

#include "compat/ColorText.h"
#include "compat/NumberText.h"
#include "compat/Trace.h"
#include "io/MapLoadSave.h"
#include "model/TableLoader.h"
#include "TestSupport.h"
#include "test_style_tables_fixture.h"

namespace {

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    QFile f(dir.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    EXPECT_EQ(f.write(bytes), bytes.size());
    return f.fileName();
}

// A properties text of exactly `size` bytes: a table header, then one long comment.
QByteArray tableOfSize(const QByteArray& header, qint64 size)
{
    QByteArray text = header + "\n#";
    text.append(QByteArray(size - text.size(), 'x'));
    return text;
}

} // namespace

// Table files from anyone are read within a byte budget and only when they are regular files: a
// device or a pipe reports the size 0 and may never end.
TEST_F(StyleTables, TableFilesAreBoundedAndOnlyRegularFilesAreRead)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const qint64 cap = TableLoader::MAX_TABLE_BYTES;
    ASSERT_EQ(cap, 16 * 1024 * 1024);
    const QString fifo = dir.filePath("fifo.properties");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    // Tables in force before each attempt; a refusal must leave them so.
    TableLoader::loadTexturesFile(writeFile(dir, "t.properties", "textures=a\na.image=a.png\n"));
    TableLoader::loadLineStylesFile(writeFile(dir, "l.properties", "linesettings=road\nroad.style=SOLID\n"));
    TableLoader::loadTextStylesFile(writeFile(dir, "x.properties", "textsettings=plain\n"));
    TableLoader::loadMapItemsFile(writeFile(dir, "m.properties", "mapitems=Tree\n"));

    struct Loader {
        const char* name;
        QByteArray header;
        void (*load)(const QString&);
        void (*check)(const QString&);
        std::function<QStringList()> keys;
    };
    const std::vector<Loader> loaders = {
        {"textures", "textures=big\nbig.image=b.png", &TableLoader::loadTexturesFile, &TableLoader::checkTexturesFile,
         [] { return TextureSetting::TEXTURES().keys(); }},
        {"line styles", "linesettings=big\nbig.style=SOLID",
         [](const QString& p) { TableLoader::loadLineStylesFile(p); },
         [](const QString& p) { TableLoader::checkLineStylesFile(p); }, [] { return LineSetting::LINE_SETTINGS().keys(); }},
        {"text styles", "textsettings=big", &TableLoader::loadTextStylesFile, &TableLoader::checkTextStylesFile,
         [] { return TextSetting::TEXT_SETTINGS().keys(); }},
        {"map items", "mapitems=big", &TableLoader::loadMapItemsFile, &TableLoader::checkMapItemsFile,
         [] { return MapItemSetting::mapItems().keys(); }},
    };
    for (const Loader& l : loaders) {
        SCOPED_TRACE(l.name);
        const QStringList before = l.keys();
        // At the cap: read. A sparse file one byte over it: refused before it is parsed.
        const QString atCap = writeFile(dir, "at-cap.properties", tableOfSize(l.header, cap));
        const QString overCap = dir.filePath("over-cap.properties");
        {
            QFile f(overCap);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_TRUE(f.resize(cap + 1));
        }
        struct Case {
            const char* what;
            QString path;
            QString cause;
        };
        const std::vector<Case> refused = {
            {"one byte over the cap", overCap, QStringLiteral("it is larger than 16 MB")},
            {"/dev/zero", QStringLiteral("/dev/zero"), QStringLiteral("it is not a regular file")},
            {"a FIFO", fifo, QStringLiteral("it is not a regular file")},
            {"a folder", dir.path(), QStringLiteral("it is not a regular file")},
        };
        for (const Case& c : refused) {
            SCOPED_TRACE(c.what);
            for (auto read : {l.check, l.load}) {
                try {
                    read(c.path);
                    ADD_FAILURE() << "no refusal";
                } catch (const mapgen::FileReadError& e) {
                    EXPECT_EQ(e.cause(), c.cause);
                }
                EXPECT_EQ(l.keys(), before);
            }
        }
        l.check(atCap);
        EXPECT_EQ(l.keys(), before) << "a check changes nothing";
        l.load(atCap);
        EXPECT_TRUE(l.keys().contains(QStringLiteral("big")));
        QFile::remove(atCap);
        QFile::remove(overCap);
    }
}

// A replacement file that is not a table of its kind is refused rather than emptying (textures) or
// silently not changing (the others) the table; a line-style file must hold the types asked for.
TEST_F(StyleTables, ReplacementFilesMustBeTablesOfTheirKind)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TableLoader::loadTexturesFile(writeFile(dir, "t.properties", "textures=a\na.image=a.png\n"));
    const QString texts = writeFile(dir, "texts.properties", "textsettings=plain\n");
    const QString empty = writeFile(dir, "empty.properties", "");
    const QStringList needed = {"highway", "road", "stone-wall"};
    const QString partial =
        writeFile(dir, "partial.properties", "linesettings=road\troute\nroad.style=SOLID\nroute.style=DOTTED\n");
    const QString complete = writeFile(dir, "complete.properties",
        "linesettings=highway\troad\tstone-wall\nhighway.style=SOLID\nroad.style=SOLID\nstone-wall.style=SOLID\n");

    struct Case {
        const char* what;
        std::function<void()> read;
        QString message; // empty: accepted
    };
    const std::vector<Case> cases = {
        {"text styles as textures", [&] { TableLoader::checkTexturesFile(texts); },
         "it holds no textures: its \"textures\" line is missing"},
        {"text styles as textures, loaded", [&] { TableLoader::loadTexturesFile(texts); },
         "it holds no textures: its \"textures\" line is missing"},
        {"an empty file as line styles", [&] { TableLoader::checkLineStylesFile(empty, needed); },
         "it holds no line styles: its \"linesettings\" line is missing"},
        {"an empty file as text styles", [&] { TableLoader::loadTextStylesFile(empty); },
         "it holds no text styles: its \"textsettings\" line is missing"},
        {"two of three line types missing", [&] { TableLoader::checkLineStylesFile(partial, needed); },
         "the line types \"highway\" and \"stone-wall\" are missing"},
        {"two of three line types missing, loaded", [&] { TableLoader::loadLineStylesFile(partial, needed); },
         "the line types \"highway\" and \"stone-wall\" are missing"},
        {"one missing", [&] { TableLoader::checkLineStylesFile(partial, {"road", "highway"}); },
         "the line type \"highway\" is missing"},
        {"a header naming nothing", [&] {
             TableLoader::checkLineStylesFile(writeFile(dir, "none.properties", "linesettings=\n"), needed);
         }, "the line types \"highway\", \"road\" and \"stone-wall\" are missing"},
        {"nothing needed", [&] { TableLoader::checkLineStylesFile(partial); }, {}},
        {"all there", [&] { TableLoader::checkLineStylesFile(complete, needed); }, {}},
        // Map items have an older layout without a header: any properties text is one.
        {"an empty file as map items", [&] { TableLoader::checkMapItemsFile(empty); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.read();
            EXPECT_TRUE(c.message.isEmpty()) << "no refusal";
        } catch (const SettingsException& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), c.message);
        }
    }
    EXPECT_EQ(TextureSetting::TEXTURES().keys(), QStringList{"a"});
    EXPECT_TRUE(LineSetting::LINE_SETTINGS().isEmpty()) << "checks and refusals change nothing";
    TableLoader::loadLineStylesFile(complete, needed);
    EXPECT_EQ(LineSetting::LINE_SETTINGS().keys(), needed);
}

// Refusals quote at most a short piece of what a hostile file holds, and name the file once.
TEST_F(StyleTables, RefusalsNeverRepeatHugeTexts)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray huge(1 << 20, 'n');
    struct Case {
        const char* what;
        QByteArray text;
        void (*load)(const QString&);
    };
    const std::vector<Case> cases = {
        {"a texture without image", "textures=" + huge + "\n", &TableLoader::loadTexturesFile},
        {"a line type without style", "linesettings=" + huge + "\n",
         [](const QString& p) { TableLoader::loadLineStylesFile(p); }},
        {"a line type with a huge style", "linesettings=a\na.style=" + huge + "\n",
         [](const QString& p) { TableLoader::loadLineStylesFile(p); }},
        {"a bad escape", "textsettings=" + huge + "\\u00zz" + huge + "\n", &TableLoader::loadTextStylesFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = writeFile(dir, "hostile.properties", c.text);
        try {
            c.load(path);
            ADD_FAILURE() << "no refusal";
        } catch (const std::exception& e) {
            const QString text = TableLoader::refusedText(path, "line styles", QString::fromUtf8(e.what()));
            EXPECT_LT(text.size(), 400) << text.left(400).toStdString();
            EXPECT_TRUE(text.startsWith("hostile.properties cannot be used as line styles:\n")) << text.toStdString();
            EXPECT_EQ(text.count("hostile.properties"), 1);
            const QString named =
                TableLoader::refusedText(dir.filePath("bad\u0001name"), "line styles", QString::fromUtf8(e.what()));
            EXPECT_TRUE(named.startsWith("badU+0001name cannot be used as")) << named.toStdString();
            EXPECT_TRUE(text.endsWith('.') && !text.endsWith("..")) << text.toStdString();
        }
    }
}

// Attributes are found by their entry's key prefix, whatever else the text holds: names with dots,
// prefixes shared by many keys, keys without a dot and names listed twice.
TEST_F(StyleTables, AttributesAreFoundAmongManyOtherKeys)
{
    QString text = "textsettings=a.b\tplain\tcrowded\tplain\tmissing\n"
                   "a.b.size=11.0\na.size=99.0\nb.size=98.0\nplain.size=12.0\nplain.fontname=Serif\nsize=97.0\n";
    // More keys under one prefix than are searched one by one, around the two that count.
    for (int i = 0; i < 40; ++i)
        text += QStringLiteral("crowded.extra%1=%2\n").arg(i).arg(i);
    text += "crowded.size=13.0\ncrowded.tags=busy\n";
    for (int i = 0; i < 40; ++i)
        text += QStringLiteral("crowded.zz%1=%2\n").arg(i).arg(i);
    text += "plain.size=14.0\n"; // a later key replaces the earlier value
    TextSetting::parseSettings(props(text), true);
    const auto& table = TextSetting::TEXT_SETTINGS();
    EXPECT_EQ(table.keys(), (QStringList{"a.b", "plain", "crowded", "missing"}));
    EXPECT_EQ(table.get("a.b")->getSize(), 11.0f);
    EXPECT_EQ(table.get("plain")->getSize(), 14.0f);
    EXPECT_EQ(table.get("plain")->getFontFace(), "Serif");
    EXPECT_EQ(table.get("crowded")->getSize(), 13.0f);
    EXPECT_EQ(table.get("crowded")->getTags(), "busy");
    EXPECT_EQ(table.get("missing")->getSize(), 3.0f) << "an absent attribute takes its fallback";
    EXPECT_TRUE(table.get("missing")->getFontFace().isNull());
}

// A table that would leave more entries in force than a map file may hold is refused before it is
// read: accepted, it would make every later save of a map fail. Names already in force, and names
// listed twice, are not counted again.
TEST_F(StyleTables, TablesThatNoMapCouldHoldAreRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Tens of thousands of entries would each print a trace line.
    mapgen::traceEnabled() = false;
    const auto traceBack = qScopeGuard([] { mapgen::traceEnabled() = true; });
    const qsizetype limit = mapgen::model::TableLoader::MAX_SETTINGS_NAMES;
    const auto textTable = [&](const QString& name, qsizetype from, qsizetype count, const QString& extraName) {
        QStringList names;
        for (qsizetype i = from; i < from + count; ++i)
            names << QStringLiteral("t%1").arg(i);
        if (!extraName.isEmpty())
            names << extraName;
        return writeFile(dir, name, ("textsettings=" + names.join('\t') + "\n").toLatin1());
    };
    TableLoader::loadTexturesFile(writeFile(dir, "t.properties", "textures=a\tb\na.image=a.png\nb.image=b.png\n"));
    const QString atLimit = textTable("at.properties", 0, limit - 2, "t0"); // t0 twice
    const QString oneMore = textTable("over.properties", 1, limit - 2, {}); // t1 .. t49998: one new
    const QString message = QStringLiteral("with it, the style tables in force would hold more than the %1 entries "
                                           "a map file may hold, and no map could be saved")
                                .arg(limit);
    EXPECT_NO_THROW(TableLoader::checkTextStylesFile(atLimit));
    TableLoader::loadTextStylesFile(atLimit);
    EXPECT_EQ(TextSetting::TEXT_SETTINGS().size(), limit - 2);
    EXPECT_NO_THROW(TableLoader::loadTextStylesFile(atLimit)) << "the same names again add nothing";
    for (const auto& read : std::vector<std::function<void()>>{[&] { TableLoader::checkTextStylesFile(oneMore); },
             [&] { TableLoader::loadTextStylesFile(oneMore); },
             [&] { TableLoader::loadMapItemsFile(writeFile(dir, "m.properties", "one=a\tb\tc\td\n")); }}) {
        try {
            read();
            ADD_FAILURE() << "accepted";
        } catch (const SettingsException& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), message);
        }
    }
    EXPECT_EQ(TextSetting::TEXT_SETTINGS().size(), limit - 2) << "a refusal changes nothing";
    EXPECT_TRUE(MapItemSetting::mapItems().isEmpty());
    // Textures replace their table: a file as large as the one in force fits.
    EXPECT_NO_THROW(TableLoader::loadTexturesFile(writeFile(dir, "t2.properties", "textures=c\tb\nc.image=c.png\nb.image=b.png\n")));
}

// Pictures whose headers claim what their data cannot keep: a side of no pixels, or a first frame
// far smaller than the canvas the format then fills. Both readers refuse them, read an ordinary
// picture, and leave the allocation limit that Qt's readers share in the process as they found it.
TEST(ImageReaders, ClaimsTheyCannotKeepAreRefusedAndTheSharedLimitIsKept)
{
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImage(20, 10, QImage::Format_RGB32).save(&buffer, "PNG");
    }
    const struct {
        const char* name;
        QByteArray bytes;
        bool read;
    } rows[] = {
        {"a 20 x 10 picture", png, true},
        {"a frame 15649 x 0 on a 5889 x 7169 screen",
         QByteArray::fromBase64("R0lGODlhARcBHAAAACwhPQAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAEAQAAACcBOw=="),
         false},
        {"a frame 15649 x 6 on a 5889 x 7169 screen",
         QByteArray::fromBase64("R0lGODlhARcBHAAAACwhPQYAAAAAAAAVAAAAAAAAAAQBAAAAJwE7"), false},
    };
    const int kept = QImageReader::allocationLimit();
    const auto restore = qScopeGuard([kept] { QImageReader::setAllocationLimit(kept); });
    QImageReader::setAllocationLimit(200);
    for (const auto& row : rows) {
        QByteArray bytes = row.bytes;
        QBuffer scan(&bytes), picture(&bytes);
        scan.open(QIODevice::ReadOnly);
        picture.open(QIODevice::ReadOnly);
        QString scanWhy, pictureWhy;
        QSize full;
        EXPECT_EQ(!TableLoader::readScaledImage(scan, &full, &scanWhy).isNull(), row.read) << row.name;
        EXPECT_EQ(QImageReader::allocationLimit(), 200) << row.name;
        EXPECT_EQ(!TableLoader::readImageByContent(picture, &pictureWhy).isNull(), row.read) << row.name;
        EXPECT_EQ(QImageReader::allocationLimit(), 200) << row.name;
        if (!row.read) {
            EXPECT_FALSE(scanWhy.isEmpty()) << row.name;
            EXPECT_FALSE(pictureWhy.isEmpty()) << row.name;
        }
    }
}
