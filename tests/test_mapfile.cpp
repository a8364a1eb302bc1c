// City map file: writing and reading every kind of record, the file's exact shape, the settings
// blobs, the generator data fallbacks, refusal of broken files without touching the tables in
// force, and the dialogs of saving and loading.
#include <gtest/gtest.h>

#include <QDir>
#include <algorithm>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <csignal>
#include <iostream>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "FuzzEntries.h"
#include "HostileXml.h"
#include "TestSupport.h"
#include "compat/Base64.h"
#include "compat/ColorText.h"
#include "compat/VisibleText.h"
#include "io/MapLoadSave.h"
#include "model/GeneratorData.h"
#include "model/LineSetting.h"
#include "model/MapData.h"
#include "model/MapItemSetting.h"
#include "model/TableLoader.h"
#include "model/TextSetting.h"
#include "model/TextureSetting.h"

using namespace mapgen;
using model::GeneratorData;
using model::LineSetting;
using model::MapItemSetting;
using model::Note;
using model::NoteTabs;
using model::TextSetting;
using model::TextureSetting;
using model::TableLoader;

namespace {

// Resolves a name inside the mapfile fixture folder. Paths built here are the same strings a load
// stores, so they can be compared directly with filenames read back.
QString fixture(const QString& name)
{
    return testsupport::fixturePath(QStringLiteral("mapfile/") + name);
}

// Everything a load may put in force, as text, to compare before and after.
QString stateInForce()
{
    // Joins the settings text of all four style tables, so adding, removing or changing any entry
    // in any table changes the result.
    QString out = TextureSetting::settingsToString() + LineSetting::settingsToString()
        + TextSetting::settingsToString() + MapItemSetting::getSettingsAsString();
    out += QStringLiteral("|gd:") + GeneratorData::filename().value_or(QStringLiteral("<none>"));
    // This is the address of the generator data table, not its contents. A load that parses a file
    // and swaps in a new table changes it even when the new table holds the same data.
    out += QStringLiteral("|gdtable:") + QString::number(quintptr(GeneratorData::dataProps().get()));
    // Only the count of registered map item ids is compared. A load that registers ids, such as
    // ZZ1 from the small fixture, changes it.
    out += QStringLiteral("|ids:") + QString::number(qulonglong(MapItem::idSet.size()));
    return out;
}

// Records every dialog; choosers and questions answer from the lists (then cancel / no).
struct ScriptedUi : MapFileUi {
    // Each dialog call appends one line here, starting with its kind (choose-save, ask:, info:,
    // error:, progress:, text:, close). Tests then compare the exact sequence of dialogs a load or
    // save produced.
    QStringList events;
    // Answers are taken from the front, one per call. An empty queue means the user cancelled, so
    // the chooser returns no file.
    QList<std::optional<QString>> saveChoices, openChoices, dataChoices;
    // Answers to the OK/Cancel question. Once the queue is empty, every further question is
    // answered Cancel.
    QList<Answer> okCancel;
    // Answers to yes/no questions. Once the queue is empty, the answer is no.
    QList<bool> yesNo;

    std::optional<QString> chooseSaveFile() override
    {
        events << QStringLiteral("choose-save");
        return saveChoices.isEmpty() ? std::nullopt : saveChoices.takeFirst();
    }
    std::optional<QString> chooseOpenFile() override
    {
        events << QStringLiteral("choose-open");
        return openChoices.isEmpty() ? std::nullopt : openChoices.takeFirst();
    }
    std::optional<QString> chooseDataFile() override
    {
        events << QStringLiteral("choose-data");
        return dataChoices.isEmpty() ? std::nullopt : dataChoices.takeFirst();
    }
    // Title and text are both logged, so tests can match the whole overwrite question word for
    // word.
    Answer askOkCancel(const QString& title, const QString& text) override
    {
        events << QStringLiteral("ask:") + title + QLatin1Char(':') + text;
        return okCancel.isEmpty() ? Answer::Cancel : okCancel.takeFirst();
    }
    // Only the title is logged, so tests match questions such as Need Data File without depending
    // on their wording.
    bool askYesNo(const QString& title, const QString&) override
    {
        events << QStringLiteral("yes-no:") + title;
        return !yesNo.isEmpty() && yesNo.takeFirst();
    }
    void showInformation(const QString& title, const QString& text) override
    {
        events << QStringLiteral("info:") + title + QLatin1Char(':') + text;
    }
    void showError(const QString& title, const QString& text) override
    {
        events << QStringLiteral("error:") + title + QLatin1Char(':') + text;
    }
    void showProgress(const QString& title, const QString& text) override
    {
        events << QStringLiteral("progress:") + title + QLatin1Char(':') + text;
    }
    void setProgressText(const QString& text) override { events << QStringLiteral("text:") + text; }
    void closeProgress() override { events << QStringLiteral("close"); }
};

class MapFileTest : public ::testing::Test {
protected:
    // Before every test, a known set of tables is put in force: the packaged textures, line and
    // text styles, the fixture map items and the fixture generator data. Every before-and-after
    // comparison of stateInForce relies on this exact starting point.
    void SetUp() override
    {
        resetTables();
        TableLoader::loadTexturesFile(testsupport::resourcePath(QStringLiteral("city-textures.properties")));
        TableLoader::loadLineStylesFile(testsupport::resourcePath(QStringLiteral("city-linesettings.properties")));
        TableLoader::loadTextStylesFile(testsupport::resourcePath(QStringLiteral("city-textsettings.properties")));
        TableLoader::loadMapItemsFile(fixture(QStringLiteral("mapitems.properties")));
        GeneratorData::parseFile(fixture(QStringLiteral("gendata.xml")));
        // Saved files name this data; a load finds it as a file.
        GeneratorData::setFilename(fixture(QStringLiteral("gendata.xml")));
        // Every file a test writes goes into this folder, so a failure to create it ends the test
        // here.
        ASSERT_TRUE(dir.isValid());
    }
    // The tables are static and shared across tests. They are reset here as well, so one test's
    // load cannot leak into the next.
    void TearDown() override { resetTables(); }

    static void resetTables() { testsupport::resetTables(); }

    QString path(const QString& name) const { return dir.filePath(name); }

    // Installs a source with a fixed seed for the fixture's lifetime, so anything drawn from it
    // during saving or loading repeats from run to run.
    testsupport::RandomGuard random{std::make_shared<compat::SeededRandom>(7)};
    // Removed together with its contents when the fixture is destroyed.
    QTemporaryDir dir;
};

// A document as a map window leaves it: with a cell size, which a map file must hold.
void giveCellSize(MapData& doc)
{
    doc.setHexWidth(40);
    doc.setHexHeight(36);
}

NoteTabs staffTabs()
{
    // Two tab kinds are mixed here: a string holding a line break and a TAB, a list of rows with
    // one empty row and one row of XML special characters, and an empty string. Tests compare
    // loaded tabs against a fresh call, so every one of these must survive a save and a load.
    NoteTabs tabs;
    tabs.insert(QStringLiteral("Description"), QStringLiteral("A busy inn.\nTwo floors;\tcellar below."));
    tabs.insert(QStringLiteral("Staff"),
        QStringList{QStringLiteral("Name\tRole"), QStringLiteral("Ann\tCook"), QString(),
            QStringLiteral("Bo & <Cy>\tPot boy")});
    tabs.insert(QStringLiteral("Goods"), QStringLiteral(""));
    return tabs;
}

// A document with every kind of record the file holds.
std::unique_ptr<MapData> richDocument()
{
    // The document is 12 cells wide and 9 high. Its interior folder must come back unchanged after
    // a load.
    auto doc = std::make_unique<MapData>(12, 9, QStringLiteral("/maps/interiors"));
    // The title holds every character that must be escaped in an attribute, plus a TAB.
    doc->setTitle(QStringLiteral("Harbour <Town> & \"Sons\"\tEst. 1201"));
    doc->setHexWidth(44);
    doc->setHexHeight(40);

    // i counts lines across both loops and drives every varying field. id-type is empty when i is
    // even, red is 10*i, blue is 255-i, width is 2.5+i, snapping is on for even i, and hash
    // inversion is on for every third i. For i = 5 the points are (5,10), (305,-5) and
    // (100000,1005), which the round-trip test reads back.
    int i = 0;
    for (Line::Style style : Line::styleValues()) {
        for (Line::Creation_Style creation : Line::creationStyleValues()) {
            auto line = std::make_shared<Line>(i % 2 ? QStringLiteral("road") : QString(),
                QStringLiteral("infrastructure road"), QColor(10 * i, 20, 255 - i), 2.5 + i, style, i % 2 == 0,
                creation);
            // Only the textured styles get a texture name, so every other style is saved with an
            // empty one.
            if (style == Line::Style::TEXTURED || style == Line::Style::TEXTURED_W_SIDEWALK)
                line->setTexturex(QStringLiteral("cobblestone"));
            line->setHashInvertedx(i % 3 == 0);
            line->addAllPointsx({makePoint(i, 2 * i), makePoint(300 + i, -5), makePoint(100000, 1000 + i)});
            doc->getLinesx().append(line);
            ++i;
        }
    }
    // A line without points must still be written, and read back as an empty point list.
    doc->getLinesx().append(std::make_shared<Line>(QStringLiteral("empty"), QColor(Qt::black), 1.0,
        Line::Style::SOLID, false, Line::Creation_Style::BASIC)); // no points

    // A multi-line text with font style 3, size 12.5, location (900,-30) and a fractional rotation
    // of 45.5. The round-trip test reads each of these back.
    doc->getTextsx().append(std::make_shared<Text>(QStringLiteral("large"), QStringLiteral("Old\nTown"),
        QStringLiteral("label"), QStringLiteral("Serif"), 3, 12.5f, QColor(200, 10, 10), 1.5f, QColor(Qt::white), 900,
        -30, 45.5));
    // Empty id and tags, font style 0, and a rotation of 1.0e7. The written form of that rotation
    // must read back exactly for the byte comparison to hold.
    doc->getTextsx().append(std::make_shared<Text>(QString(), QStringLiteral("Quay"), QString(),
        QStringLiteral("Sans"), 0, 100.0f, QColor(Qt::black), 0.0f, QColor(Qt::black), 0, 0, 1.0e7));

    // The only item with every colour set and marked GM-only. Its id BA1 is also the text key of
    // the inn note below.
    auto full = std::make_shared<MapItem>(QStringLiteral("house-a"), QStringLiteral("The Anchor"), QPoint(450, 600),
        QColor(1, 2, 3), QColor(4, 5, 6), 120, 80, 270, QColor(7, 8, 9), QColor(250, 251, 252),
        QStringLiteral("BA1"));
    full->setGmOnlyx(true);
    doc->getMapItemsx().append(full);
    // Fill and outline are invalid QColor values here, and they must come back invalid after a
    // load, not as black.
    doc->getMapItemsx().append(std::make_shared<MapItem>(QStringLiteral("tree"), QString(), QPoint(-10, 3000),
        QColor(), QColor(), 100, 100, 0, QColor(), QColor(), QStringLiteral("CD2")));
    // The only colour set is the fill, (90,90,90), so fill and outline are shown to be written
    // independently.
    doc->getMapItemsx().append(std::make_shared<MapItem>(QStringLiteral("tower"), QStringLiteral("North tower"),
        QPoint(1, 1), QColor(), QColor(90, 90, 90), 50, 50, -15, QColor(), QColor(), QStringLiteral("AA3")));

    // Fill and border each hold one of three kinds: a colour, a texture name, or nothing. The four
    // contours between them cover every kind on both sides.
    auto land = std::make_shared<Contour>(Contour::POLYGON, Contour::BELOW, false, true, Fill(QColor(40, 120, 40)),
        Fill(QStringLiteral("dirt")), 1.0, 3.5, true, Line::Creation_Style::FRACTAL);
    land->getPoints().append({makePoint(0, 0), makePoint(3000, 0), makePoint(3000, 2500), makePoint(0, 2500)});
    doc->getContoursx().append(land);
    auto water = std::make_shared<Contour>(Contour::POLYGON, Contour::ABOVE, true, false,
        Fill(QStringLiteral("water-dark")), Fill(QColor(0, 0, 128)), 0.75, 0.0, false, Line::Creation_Style::CURVE);
    water->getPoints().append({makePoint(10, 10), makePoint(20, 40), makePoint(5, 70)});
    doc->getContoursx().append(water);
    auto oval = std::make_shared<Contour>(Contour::OVAL, Contour::ABOVE, false, true, Fill(QColor(255, 255, 0)),
        Fill(QColor(0, 0, 0)), 0.5, 2.0, false, Line::Creation_Style::BASIC);
    // An oval also keeps its closure and its start and end angles. The round trip reads these back
    // as 2, 30 and 240.
    oval->setClosurex(2);
    oval->setStartanglex(30);
    oval->setEndanglex(240);
    oval->getPoints().append({makePoint(100, 100), makePoint(400, 250)});
    doc->getContoursx().append(oval);
    // Neither fill nor border is set, and both must come back holding nothing.
    auto outline = std::make_shared<Contour>(Contour::POLYGON, Contour::BELOW, false, true, Fill(std::monostate{}),
        Fill(std::monostate{}), 1.0, 1.0, false, Line::Creation_Style::BASIC);
    outline->getPoints().append({makePoint(1, 1), makePoint(2, 2), makePoint(3, 1)});
    doc->getContoursx().append(outline);

    // Notes are keyed either by a cell or by text. Their description is a string, nothing, or
    // tabs, and all three kinds appear here.
    doc->getNotesMap()[QPoint(3, 4)] = std::make_shared<Note>(3, 4, QStringLiteral("Market square"), QString(),
        model::NoteDescription(QStringLiteral("Stalls every morning.\n\tFish on Fridays.\r\nEnd.")));
    doc->getNotesMap()[QPoint(0, 0)] = std::make_shared<Note>(0, 0, QStringLiteral("Corner"), QString(),
        model::NoteDescription(std::monostate{}));
    // This note is keyed by the map item id BA1 rather than by a cell, and its location is
    // (-1,-1).
    auto inn = std::make_shared<Note>(-1, -1, QStringLiteral("The Anchor"), model::NoteDescription(staffTabs()),
        QStringLiteral("Inn"), 4, Note::Note_Type::LOCATION_BASED, QStringLiteral("/maps/interiors/inn.png"));
    // The link holds an ampersand, which the writer must escape inside an attribute.
    inn->setLink(QStringLiteral("https://example.org/anchor?a=1&b=2"));
    doc->getNotesMap()[QStringLiteral("BA1")] = inn;
    // The notes placed before and after the map are kept in lists, not keyed. Each records its own
    // type and order.
    doc->getPreNotesMap().append(std::make_shared<Note>(-1, -1, QStringLiteral("Introduction"),
        model::NoteDescription(QStringLiteral("Read this first.")), QString(), 1, Note::Note_Type::PREPENDED,
        QString()));
    doc->getPostNotesMap().append(std::make_shared<Note>(-1, -1, QStringLiteral("Appendix"),
        model::NoteDescription(staffTabs()), QString(), 2, Note::Note_Type::POSTPENDED, QString()));
    return doc;
}

// The market note's text, kept so it can be compared after a load. It mixes LF, TAB and CRLF, so
// any change to line ends shows.
const QString kNoteStall = QStringLiteral("Stalls every morning.\n\tFish on Fridays.\r\nEnd.");

} // namespace

// Saves, loads and saves again. Equal text shows that everything written is read back, and the
// value checks below catch a field that was dropped both on writing and on reading.
TEST_F(MapFileTest, EveryKindOfRecordSavesLoadsAndSavesAgainByteIdentical)
{
    auto doc = richDocument();
    const QByteArray first = MapLoadSave::toXml(*doc);
    const QString mapPath = path(QStringLiteral("rich.twx"));
    // The path given becomes the loaded document's filename; the bytes are what is actually read.
    auto loaded = MapLoadSave::loadFromBytes(first, mapPath);
    ASSERT_TRUE(loaded);
    const QByteArray second = MapLoadSave::toXml(*loaded);
    EXPECT_EQ(QString::fromUtf8(first), QString::fromUtf8(second));

    // Values that matter, read back.
    EXPECT_EQ(loaded->getTitle(), doc->getTitle());
    EXPECT_EQ(loaded->getNumHexesWide(), 12);
    EXPECT_EQ(loaded->getNumHexesHigh(), 9);
    EXPECT_EQ(loaded->getHexWidth(), 44);
    EXPECT_EQ(loaded->getHexHeight(), 40);
    // Terrain holds one entry per column, so its size is the width of 12.
    EXPECT_EQ(loaded->getTerrain().size(), 12);
    EXPECT_EQ(loaded->getFilename(), mapPath);
    EXPECT_EQ(loaded->getBuildingInteriorDir(), QStringLiteral("/maps/interiors"));
    // toXml writes the GeneratorData filename in force, here the fixture set in SetUp, and the
    // load hands that name to the document.
    EXPECT_EQ(loaded->getGeneratorDataFile(), fixture(QStringLiteral("gendata.xml")));
    ASSERT_EQ(loaded->getLinesx().size(), doc->getLinesx().size());
    // Index 5 is i = 5 in richDocument. It is odd, so snapping is off, and 5 % 3 is not 0, so hash
    // inversion is off; those and the style and width must all match the original.
    const Line& l5 = *loaded->getLinesx()[5];
    const Line& o5 = *doc->getLinesx()[5];
    EXPECT_EQ(l5.getStyle(), o5.getStyle());
    EXPECT_EQ(l5.getCreationStyle(), o5.getCreationStyle());
    EXPECT_EQ(l5.getWidth(), o5.getWidth());
    EXPECT_EQ(l5.isHashInverted(), o5.isHashInverted());
    EXPECT_EQ(l5.isSnapToVertex(), o5.isSnapToVertex());
    EXPECT_EQ(l5.getColor(), o5.getColor());
    ASSERT_EQ(l5.getPoints().size(), 3);
    // The third point, 1000+5 on y, and an x of 100000, which is far beyond any map size, both
    // survive.
    EXPECT_EQ(*l5.getPoints()[2], QPoint(100000, 1005));
    EXPECT_TRUE(loaded->getLinesx().last()->getPoints().isEmpty());

    const Text& label = *loaded->getTextsx()[0];
    EXPECT_EQ(label.getText(), QStringLiteral("Old\nTown"));
    EXPECT_EQ(label.getFontSize(), 12.5f);
    EXPECT_EQ(label.getFontStyle(), 3);
    EXPECT_EQ(label.getRotation(), 45.5);
    EXPECT_EQ(label.getLocation(), QPoint(900, -30));

    const MapItem& item = *loaded->getMapItemsx()[0];
    EXPECT_EQ(item.getId(), QStringLiteral("BA1"));
    EXPECT_EQ(item.getLabelBGColor(), QColor(250, 251, 252));
    EXPECT_TRUE(item.isGmOnly());
    // Invalid colours stay invalid after a load.
    EXPECT_FALSE(loaded->getMapItemsx()[1]->getFillColor().isValid());
    EXPECT_FALSE(loaded->getMapItemsx()[1]->getOutlineColor().isValid());
    EXPECT_EQ(loaded->getMapItemsx()[2]->getFillColor(), QColor(90, 90, 90));

    const auto& shapes = loaded->getContoursx();
    EXPECT_EQ(std::get<QColor>(shapes[0]->getFill()), QColor(40, 120, 40));
    EXPECT_EQ(std::get<QString>(shapes[0]->getBorder()), QStringLiteral("dirt"));
    EXPECT_EQ(std::get<QString>(shapes[1]->getFill()), QStringLiteral("water-dark"));
    EXPECT_EQ(shapes[2]->getType(), Contour::OVAL);
    EXPECT_EQ(shapes[2]->getClosure(), 2);
    EXPECT_EQ(shapes[2]->getStartangle(), 30);
    EXPECT_EQ(shapes[2]->getEndangle(), 240);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(shapes[3]->getFill()));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(shapes[3]->getBorder()));

    auto& notes = loaded->getNotesMap();
    // Three keyed notes: two keyed by cells and one keyed by the item id.
    ASSERT_EQ(notes.size(), 3u);
    ASSERT_TRUE(notes.count(QPoint(3, 4)));
    EXPECT_EQ(std::get<QString>(notes[QPoint(3, 4)]->getDescription()), kNoteStall);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(notes[QPoint(0, 0)]->getDescription()));
    const Note& innNote = *notes[QStringLiteral("BA1")];
    EXPECT_EQ(innNote.getGraphicLink(), QStringLiteral("/maps/interiors/inn.png"));
    EXPECT_EQ(innNote.getLink(), QStringLiteral("https://example.org/anchor?a=1&b=2"));
    EXPECT_EQ(innNote.getOrder(), 4);
    EXPECT_EQ(innNote.getBuildingType(), QStringLiteral("Inn"));
    // Tabs compare equal only if the names, the order and every value kind match.
    EXPECT_TRUE(std::get<NoteTabs>(innNote.getDescription()) == staffTabs());
    ASSERT_EQ(loaded->getPreNotesMap().size(), 1);
    EXPECT_EQ(loaded->getPreNotesMap()[0]->getType(), Note::Note_Type::PREPENDED);
    ASSERT_EQ(loaded->getPostNotesMap().size(), 1);
    EXPECT_TRUE(std::get<NoteTabs>(loaded->getPostNotesMap()[0]->getDescription()) == staffTabs());
}

TEST_F(MapFileTest, TabsAndLineBreaksInAttributesAreWrittenAsCharacterReferences)
{
    auto doc = richDocument();
    const QString text = QString::fromUtf8(MapLoadSave::toXml(*doc));
    EXPECT_TRUE(text.contains(QStringLiteral(
        "text=\"Stalls every morning.&#10;&#9;Fish on Fridays.&#13;&#10;End.\"")));
    // The title shows all four named escapes, followed by the TAB as a numeric reference.
    EXPECT_TRUE(text.contains(QStringLiteral("title=\"Harbour &lt;Town&gt; &amp; &quot;Sons&quot;&#9;Est. 1201\"")));
    // Rows are element text: the TAB between cells stays literal.
    EXPECT_TRUE(text.contains(QStringLiteral("<tab-content>Ann\tCook</tab-content>")));
}

// Saving is tuned for speed; the text it writes stays, byte for byte, the reference text that the
// writer made before (numbers of every magnitude, escapes, text beyond Latin-1, every record kind).
TEST_F(MapFileTest, SavedTextMatchesTheReferenceByteForByte)
{
    // The rich document is extended below with values chosen to hit every number format and escape
    // path of the writer.
    auto doc = richDocument();
    GeneratorData::setFilename(QStringLiteral("gendata.xml")); // not a path of this checkout
    // Text beyond Latin-1, including a character outside the Basic Multilingual Plane, with a
    // translucent colour, a tiny font size and coordinates of a hundred million either way.
    doc->getTextsx().append(std::make_shared<Text>(QStringLiteral("small"),
        QStringLiteral("Caf\u00e9 \u4e2d \U0001F409 <&>\" '"), QStringLiteral("label"), QStringLiteral("Serif"), 1,
        0.001f, QColor(1, 2, 3, 4), 12345.678f, QColor(9, 8, 7), -100000000, 100000000, -0.000123));
    // Widths that cover repeating fractions, large values, values that need an exponent, and a
    // negative. Each width goes to one line and one contour.
    const double widths[] = {0.1, 1.0 / 3.0, 1.0e7, 9999999.5, 0.00099, 123.0, 2.5e-8, -7.25};
    int i = 0;
    for (double width : widths) {
        // The line colour steps up from one packed ARGB value by i, and the contour fill below
        // multiplies another packed value by i+1, so every record gets its own colour.
        auto line = std::make_shared<Line>(QStringLiteral("road"), QStringLiteral("t\u00e4gs"),
            QColor::fromRgba(0x80FF00FFu + i), width, Line::Style::SOLID, false, Line::Creation_Style::BASIC);
        // Points at both ends of the int range, moved inward by i.
        line->addAllPointsx({makePoint(-2147483647 + i, 2147483647 - i), makePoint(i, -i)});
        doc->getLinesx().append(line);
        auto shape = std::make_shared<Contour>(Contour::POLYGON, Contour::BELOW, false, true,
            Fill(QColor::fromRgba(0x01020304u * (i + 1))), Fill(QStringLiteral("dirt")), width / 8, width, false,
            Line::Creation_Style::BASIC);
        shape->getPoints().append({makePoint(i, i), makePoint(-i, 3 * i)});
        doc->getContoursx().append(shape);
        ++i;
    }
    // Cells are indexed [column][row]; [11][8] is the last cell of the 12 by 9 document.
    auto& cells = doc->getTerrain();
    cells[2][3].setType(QStringLiteral("Light Forest"));
    cells[5][1].setIcy(true);
    cells[11][8].setType(QStringLiteral("Mountains"));
    cells[11][8].setIcy(true);
    const QByteArray saved = MapLoadSave::toXml(*doc);
    QFile file(fixture(QStringLiteral("saved-reference.twx")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray reference = file.readAll();
    // Finds the first byte where the two texts differ, so a mismatch prints 40 bytes on either
    // side of it. std::max keeps the window from starting before byte 0.
    qsizetype at = 0;
    while (at < saved.size() && at < reference.size() && saved[at] == reference[at])
        ++at;
    EXPECT_TRUE(saved == reference) << "first difference at byte " << at << ": \""
                                    << saved.mid(std::max<qsizetype>(0, at - 40), 80).toStdString() << "\" against \""
                                    << reference.mid(std::max<qsizetype>(0, at - 40), 80).toStdString() << "\"";
}

// Builds the full expected text of an empty document: the root with title, cell size and cell
// counts, then four blobs, each the Base64 form of one table's settings text, in a fixed order.
TEST_F(MapFileTest, EmptyDocumentIsTheRootWithFiveAttributesAndFourTables)
{
    // With no generator data named, no generator-data-filename element is written.
    GeneratorData::setFilename(std::nullopt);
    // An empty interior folder writes no interior-map-dir element, and the document's default
    // title is written as title.
    MapData doc(10, 8, QString());
    doc.setHexWidth(33);
    doc.setHexHeight(30);
    const QString expected = QStringLiteral("<townsketcher-map title=\"title\" hex-width=\"33\" hex-height=\"30\" "
                                            "num-hexes-wide=\"10\" num-hexes-high=\"8\">\n")
        + QStringLiteral("<line-settings>") + util::Base64::encodeObject(LineSetting::settingsToString())
        + QStringLiteral("</line-settings>\n<text-settings>")
        + util::Base64::encodeObject(TextSetting::settingsToString())
        + QStringLiteral("</text-settings>\n<texture-settings>")
        + util::Base64::encodeObject(TextureSetting::settingsToString())
        + QStringLiteral("</texture-settings>\n<mapitem-settings>")
        + util::Base64::encodeObject(MapItemSetting::getSettingsAsString())
        + QStringLiteral("</mapitem-settings>\n</townsketcher-map>\n");
    EXPECT_EQ(QString::fromUtf8(MapLoadSave::toXml(doc)), expected);

    // The two optional settings come first when set.
    GeneratorData::setFilename(QStringLiteral("city-fantasy-gensettings.properties"));
    doc.setBuildingInteriorDir(QStringLiteral("/interiors"));
    // Setting both optional values changes the list of children checked below.
    QXmlStreamReader r(MapLoadSave::toXml(doc));
    QStringList children;
    // Steps into the root, then collects each child by name and skips its contents, so only the
    // order of the direct children is compared.
    r.readNextStartElement();
    while (r.readNextStartElement()) {
        children << r.name().toString();
        r.skipCurrentElement();
    }
    EXPECT_EQ(children, (QStringList{QStringLiteral("generator-data-filename"), QStringLiteral("interior-map-dir"),
                            QStringLiteral("line-settings"), QStringLiteral("text-settings"),
                            QStringLiteral("texture-settings"), QStringLiteral("mapitem-settings")}));
}

TEST_F(MapFileTest, NoteKeysCellsAndTexts)
{
    // Three notes whose keys test how a key is written and how it is read back as a cell or as
    // text.
    MapData doc(6, 6, QString());
    giveCellSize(doc);
    doc.getNotesMap()[QPoint(3, 4)] = std::make_shared<Note>(3, 4, QStringLiteral("Cell"), QString(),
        model::NoteDescription(QStringLiteral("x")));
    // A text key stays text after a load, even when it holds a comma.
    doc.getNotesMap()[QStringLiteral("a,b")] = std::make_shared<Note>(1, 1, QStringLiteral("Comma text"), QString(),
        model::NoteDescription(std::monostate{}));
    // A key that looks like a cell but is not the note's own cell stays text.
    doc.getNotesMap()[QStringLiteral("5,6")] = std::make_shared<Note>(3, 4, QStringLiteral("Elsewhere"), QString(),
        model::NoteDescription(std::monostate{}));
    // A cell key is written as x,y. Unset fields are written as empty attributes and the order as
    // -1.
    const QByteArray bytes = MapLoadSave::toXml(doc);
    EXPECT_TRUE(bytes.contains("<note key=\"3,4\" building-type=\"\" link=\"\" title=\"Cell\" hex-x=\"3\" "
                               "hex-y=\"4\" order=\"-1\" type=\"LOCATION_BASED\">\n<description text=\"x\"/>\n</note>"));
    // When a key does not match the note's own cell, it must not be turned into a cell on load.
    auto loaded = MapLoadSave::loadFromBytes(bytes);
    auto& notes = loaded->getNotesMap();
    ASSERT_EQ(notes.size(), 3u);
    ASSERT_TRUE(notes.count(QPoint(3, 4)));
    EXPECT_EQ(notes[QPoint(3, 4)]->getTitle(), QStringLiteral("Cell"));
    ASSERT_TRUE(notes.count(QStringLiteral("a,b")));
    ASSERT_TRUE(notes.count(QStringLiteral("5,6")));
    EXPECT_EQ(notes[QStringLiteral("5,6")]->getTitle(), QStringLiteral("Elsewhere"));
}

TEST_F(MapFileTest, NumberFormatsAndColours)
{
    MapData doc(4, 4, QString());
    giveCellSize(doc);
    // Colours are written as signed 32-bit ARGB values. 0x80FF0000 is 2164195328; minus 2^32 that
    // gives -2130771968, the text checked below.
    auto line = std::make_shared<Line>(QStringLiteral("t"), QColor::fromRgba(0x80FF0000), 0.1, Line::Style::DASHED,
        false, Line::Creation_Style::BASIC);
    line->addAllPointsx({makePoint(1, 2)});
    doc.getLinesx().append(line);
    doc.getTextsx().append(std::make_shared<Text>(QString(), QStringLiteral("x"), QString(), QStringLiteral("Serif"),
        0, 0.1f, QColor(Qt::black), 12.0f, QColor(Qt::black), 1, 2, 120.0));
    auto shape = std::make_shared<Contour>(Contour::POLYGON, Contour::BELOW, false, true,
        Fill(QColor::fromRgba(0x00123456)), Fill(QColor(Qt::black)), 0.001, 1.0e-4, false, Line::Creation_Style::BASIC);
    doc.getContoursx().append(shape);
    // Each check below pins one number form: plain decimals, a trailing .0 on whole reals, and an
    // exponent for very small widths.
    const QByteArray bytes = MapLoadSave::toXml(doc);
    EXPECT_TRUE(bytes.contains("color=\"-2130771968\" width=\"0.1\""));
    EXPECT_TRUE(bytes.contains("font-size=\"0.1\" font-style=\"0\" outline-size=\"12.0\""));
    EXPECT_TRUE(bytes.contains("rotation=\"120.0\""));
    // Qt::black packs to 0xFF000000, which is written as -16777216. The fill 0x00123456 has a zero
    // top byte, so it stays positive as 1193046.
    EXPECT_TRUE(bytes.contains("border=\"-16777216\" fill=\"1193046\""));
    // The contour width 1.0e-4 is written with an exponent, while the opacity 0.001 is written
    // plainly.
    EXPECT_TRUE(bytes.contains("width=\"1.0E-4\" opacity=\"0.001\""));

    auto loaded = MapLoadSave::loadFromBytes(bytes);
    const Line& back = *loaded->getLinesx()[0];
    // Line widths pass through a 32-bit real on load, so 0.1 comes back as the widened 0.1f, not
    // as the double 0.1.
    EXPECT_EQ(back.getWidth(), double(0.1f)); // a 32-bit real, widened
    // The alpha byte is dropped on load, so the colour comes back as opaque red.
    EXPECT_EQ(back.getColor(), QColor(255, 0, 0)); // opaque
    EXPECT_EQ(std::get<QColor>(loaded->getContoursx()[0]->getFill()), QColor(0x12, 0x34, 0x56));
    // Contour opacity keeps full double precision.
    EXPECT_EQ(loaded->getContoursx()[0]->getOpacity(), 0.001);
    EXPECT_EQ(loaded->getTextsx()[0]->getFontSize(), 0.1f);
}

TEST_F(MapFileTest, EmptyTabListComesBackAsEmptyValue)
{
    MapData doc(4, 4, QString());
    giveCellSize(doc);
    NoteTabs tabs;
    // A tab whose list of rows is empty.
    tabs.insert(QStringLiteral("Staff"), QStringList());
    doc.getNotesMap()[QPoint(1, 1)] =
        std::make_shared<Note>(1, 1, QStringLiteral("t"), QString(), model::NoteDescription(tabs));
    const QByteArray bytes = MapLoadSave::toXml(doc);
    // It is written as a description element that carries only its tab name, with no content.
    EXPECT_TRUE(bytes.contains("<description tab=\"Staff\"/>"));
    auto loaded = MapLoadSave::loadFromBytes(bytes);
    const auto& back = std::get<NoteTabs>(loaded->getNotesMap()[QPoint(1, 1)]->getDescription());
    ASSERT_TRUE(back.find(QStringLiteral("Staff")));
    // On load, the tab's value is an empty string.
    EXPECT_EQ(std::get<QString>(*back.find(QStringLiteral("Staff"))), QString());
}

TEST_F(MapFileTest, FixtureLoadsAndPutsItsTablesInForce)
{
    // The bytes and the path are passed separately. The path decides the folder where map item
    // images are looked for.
    auto loaded = MapLoadSave::loadFromBytes(testsupport::readFixture(QStringLiteral("mapfile/valid-small.twx")),
        fixture(QStringLiteral("valid-small.twx")));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->getTitle(), QStringLiteral("Fixture"));
    // Textures from the file replace the table in force, so only the fixture's one texture
    // remains.
    EXPECT_EQ(TextureSetting::TEXTURES().keys(), QStringList{QStringLiteral("fixture-tex")}); // cleared first
    EXPECT_TRUE(LineSetting::LINE_SETTINGS().contains(QStringLiteral("fixture-line")));
    // Line styles from the file are added to those already in force; highway comes from the
    // packaged table loaded in SetUp.
    EXPECT_TRUE(LineSetting::LINE_SETTINGS().contains(QStringLiteral("highway"))); // merged
    EXPECT_TRUE(TextSetting::TEXT_SETTINGS().contains(QStringLiteral("fixture-text")));
    ASSERT_TRUE(MapItemSetting::mapItems().contains(QStringLiteral("fixture-item")));
    // The image folder of each loaded item becomes the map file's own folder.
    EXPECT_EQ(MapItemSetting::mapItems().get(QStringLiteral("fixture-item"))->getImageFolder(),
        QFileInfo(fixture(QStringLiteral("valid-small.twx"))).absolutePath());
    // Loading registers the file's map item ids in the shared set.
    EXPECT_TRUE(MapItem::idSet.count(QStringLiteral("ZZ1")));
    // Point coordinates are reals cut toward zero.
    const auto& points = loaded->getLinesx()[0]->getPoints();
    ASSERT_EQ(points.size(), 2);
    EXPECT_EQ(*points[1], QPoint(30, -40));
    EXPECT_EQ(std::get<QString>(loaded->getNotesMap()[QPoint(1, 2)]->getDescription()),
        QStringLiteral("Line one\nLine two"));
}

TEST_F(MapFileTest, BytesThatAreNotUtf8AreReadAsLatin1)
{
    // The fixture's title bytes are not valid UTF-8, so the whole file is decoded as Latin-1.
    auto loaded = MapLoadSave::loadFromBytes(testsupport::readFixture(QStringLiteral("mapfile/latin1-title.twx")));
    EXPECT_EQ(loaded->getTitle(), QStringLiteral("Caf\u00e9 Stra\u00dfe"));

    MapData doc(2, 2, QString());
    giveCellSize(doc);
    doc.setTitle(QStringLiteral("Caf\u00e9 \U0001F3F0"));
    // A title with a character outside Latin-1 is saved as UTF-8 and read back unchanged, so the
    // Latin-1 reading applies only to bytes that fail as UTF-8.
    EXPECT_EQ(MapLoadSave::loadFromBytes(MapLoadSave::toXml(doc))->getTitle(), doc.getTitle());
}

TEST_F(MapFileTest, BrokenFilesAreRefusedAndChangeNothingInForce)
{
    struct Case {
        const char* file;
        const char* cause;
    };
    // Each fixture breaks one rule. cause is a piece of the message that the exception must
    // contain.
    const Case cases[] = {
        {"empty.twx", "Premature end of document"},
        {"truncated.twx", "not a well-formed XML file"},
        {"bad-xml.twx", "not a well-formed XML file"},
        {"trailing-garbage.twx", "not a well-formed XML file"},
        {"wrong-root.twx", "root element is \"datagen\""},
        {"missing-root-attribute.twx", "\"num-hexes-high\" of \"townsketcher-map\" is missing"},
        {"non-numeric-root-attribute.twx", "\"num-hexes-wide\" of \"townsketcher-map\" is not an integer: \"ten\""},
        {"huge-cell-count.twx", "\"num-hexes-wide\" of \"townsketcher-map\" is outside 1 to 500: \"10000\""},
        {"too-wide.twx", "\"num-hexes-wide\" of \"townsketcher-map\" is outside 1 to 500: \"2000000000\""},
        {"negative-cell-count.twx", "\"num-hexes-wide\" of \"townsketcher-map\" is outside 1 to 500: \"-5\""},
        {"unknown-line-style.twx", "\"style\" of \"line\" is not a known name: \"WAVY\""},
        {"unknown-note-type.twx", "\"type\" of \"note\" is not a known name: \"FOOTNOTE\""},
        {"bad-colour.twx", "\"fill\" of \"contour\" is not a colour: \"12-34\""},
        {"empty-colour-text.twx", "\"fill\" of \"contour\" is not a colour: \"-\""},
        {"blob-not-a-string.twx", "\"texture-settings\" element does not hold a settings text"},
        {"blob-not-base64.twx", "\"texture-settings\" element does not hold a settings text"},
        {"bad-point.twx", "\"y\" of \"point\" is not a number: \"two\""},
        {"bad-location.twx", "\"location\" of \"text\" is not a location"},
        {"bad-table.twx", "style tables of the file cannot be read"},
        // The generator data it names is read first and must be put back with the tables.
        {"bad-table-named-data.twx", "style tables of the file cannot be read"},
    };
    // The state is taken once, and every case must leave it exactly as it was, down to the
    // generator data table's address. A load that applied part of its tables is caught this way.
    const QString before = stateInForce();
    // The fixture texture must not already be in force, or a load that left its tables behind
    // could match the state by chance.
    ASSERT_FALSE(TextureSetting::TEXTURES().contains(QStringLiteral("fixture-tex")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString name = QString::fromLatin1(c.file);
        ScriptedUi ui;
        // Any case that loads without throwing counts as a failure.
        try {
            MapLoadSave::loadFromBytes(testsupport::readFixture(QStringLiteral("mapfile/") + name), fixture(name), ui);
            ADD_FAILURE() << "loaded";
        } catch (const MapFileException& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QString::fromLatin1(c.cause))) << e.what();
        }
        EXPECT_EQ(stateInForce(), before);
        // Only the bad-table files fail after the map has been constructed; every other refusal
        // must come before the Constructing map progress text.
        EXPECT_FALSE(ui.events.contains(QStringLiteral("text:Constructing map..."))
                     && !name.startsWith(QLatin1String("bad-table")));
    }
}

TEST_F(MapFileTest, GeneratorDataIsAppliedBeforeTheStyleTables)
{
    // The loader prints a marker line to standard output at each step. Capturing the output lets
    // the order of the steps be checked.
    testing::internal::CaptureStdout();
    const auto doc = MapLoadSave::loadPath(fixture(QStringLiteral("valid-small.twx")));
    // A leading line break lets the first marker, which is wrapped in line breaks, match at the
    // very start.
    const std::string out = "\n" + testing::internal::GetCapturedStdout();
    ASSERT_TRUE(doc);
    std::vector<size_t> at;
    // Each marker must appear in the output. The generator data markers are listed before those of
    // the style tables.
    for (const char* step : {"\ngdf:\n", "\nugdf:\n", "\nut:\n", "\nuls:\n", "\nudt:\n", "\nmis:\n"}) {
        at.push_back(out.find(step));
        EXPECT_NE(at.back(), std::string::npos) << step;
    }
    // Ascending positions mean the markers appeared in the listed order. A missing marker gives
    // npos, which sorts last, so the check above is what reports it.
    EXPECT_TRUE(std::is_sorted(at.begin(), at.end()));
}

TEST_F(MapFileTest, LoadFileReportsProgressAndFailures)
{
    {
        ScriptedUi ui;
        ui.openChoices << fixture(QStringLiteral("valid-small.twx"));
        // The fixture names no generator data: the packaged default is used without a question.
        auto doc = MapLoadSave::loadFile(ui);
        ASSERT_TRUE(doc);
        EXPECT_EQ(doc->getFilename(), fixture(QStringLiteral("valid-small.twx")));
        // The first eight events: the chooser, the progress window, then one text per record kind,
        // ending at construction.
        const QStringList head = ui.events.mid(0, 8);
        EXPECT_EQ(head, (QStringList{QStringLiteral("choose-open"),
                            QStringLiteral("progress:Loading Map:Loading initial data..."),
                            QStringLiteral("text:Loading lines..."), QStringLiteral("text:Loading text objects..."),
                            QStringLiteral("text:Loading map items..."), QStringLiteral("text:Loading contours..."),
                            QStringLiteral("text:Loading notes..."), QStringLiteral("text:Constructing map...")}));
        EXPECT_FALSE(ui.events.contains(QStringLiteral("yes-no:Need Data File")));
        // Whatever follows construction, the progress window is closed last.
        EXPECT_EQ(ui.events.last(), QStringLiteral("close"));
    }
    // The successful load put the fixture's tables in force. Calling SetUp again restores the
    // starting tables, so the failed load below is compared against them.
    SetUp();
    const QString before = stateInForce();
    {
        ScriptedUi ui;
        ui.openChoices << fixture(QStringLiteral("bad-table.twx"));
        EXPECT_FALSE(MapLoadSave::loadFile(ui));
        ASSERT_GE(ui.events.size(), 2);
        // On failure, the progress window closes before the error is shown.
        EXPECT_EQ(ui.events[ui.events.size() - 2], QStringLiteral("close"));
        const QString message = ui.events.last();
        EXPECT_TRUE(message.startsWith(QStringLiteral("error:Load Failed:The map \"")
            + fixture(QStringLiteral("bad-table.twx")) + QStringLiteral("\" could not be loaded:")))
            << message.toStdString();
        // The error also carries the table loader's own reason.
        EXPECT_TRUE(message.contains(QStringLiteral("Line type \"fixture-line\" has the unknown style")));
        EXPECT_EQ(stateInForce(), before);
    }
    {
        ScriptedUi ui;
        ui.openChoices << path(QStringLiteral("missing.twx"));
        EXPECT_FALSE(MapLoadSave::loadFile(ui));
        // A file that cannot be opened is reported through the same error, with the system's
        // reason after a line break.
        EXPECT_TRUE(ui.events.last().contains(QStringLiteral("missing.twx\" could not be loaded:\ncannot open")));
    }
    {
        ScriptedUi ui; // cancelled chooser: nothing else happens
        // With no queued choice, the chooser returns nothing and no other dialog follows.
        EXPECT_FALSE(MapLoadSave::loadFile(ui));
        EXPECT_EQ(ui.events, QStringList{QStringLiteral("choose-open")});
    }
}

TEST_F(MapFileTest, GeneratorDataFallbacks)
{
    MapData doc(3, 3, QString());
    giveCellSize(doc);
    // A named file is parsed, and its name is put in force so that the next save names it again.
    {
        // The saved bytes name the fixture generator data set in SetUp. The data in force is then
        // reset and another name set, so the load must parse the named file itself.
        const QByteArray bytes = MapLoadSave::toXml(doc);
        GeneratorData::reset();
        GeneratorData::setFilename(QStringLiteral("previous"));
        ScriptedUi ui;
        auto loaded = MapLoadSave::loadFromBytes(bytes, QString(), ui);
        EXPECT_EQ(loaded->getGeneratorDataFile(), fixture(QStringLiteral("gendata.xml")));
        EXPECT_TRUE(GeneratorData::dataProps()->count(QStringLiteral("cultures")));
        EXPECT_EQ(GeneratorData::filename(), fixture(QStringLiteral("gendata.xml")));
        EXPECT_FALSE(ui.events.contains(QStringLiteral("yes-no:Need Data File")));
    }
    // A name found nowhere: ask, and parse the chosen file.
    {
        // This name belongs to no file, so the load cannot find the data it names.
        GeneratorData::setFilename(QStringLiteral("no-such-generator-data.xml"));
        const QByteArray bytes = MapLoadSave::toXml(doc);
        GeneratorData::reset();
        GeneratorData::setFilename(QStringLiteral("previous"));
        ScriptedUi ui;
        // The user agrees to look for the data and picks the fixture file.
        ui.yesNo << true;
        ui.dataChoices << fixture(QStringLiteral("gendata.xml"));
        auto loaded = MapLoadSave::loadFromBytes(bytes, QString(), ui);
        EXPECT_EQ(loaded->getGeneratorDataFile(), QStringLiteral("no-such-generator-data.xml"));
        EXPECT_TRUE(ui.events.contains(QStringLiteral("yes-no:Need Data File")));
        EXPECT_TRUE(ui.events.contains(QStringLiteral("choose-data")));
        EXPECT_TRUE(GeneratorData::dataProps()->count(QStringLiteral("cultures")));
        // The name not found stays the map's data name: the next save writes it again.
        EXPECT_EQ(GeneratorData::filename(), QStringLiteral("no-such-generator-data.xml"));
    }
    // A chosen file that does not parse: reported, and the load goes on.
    {
        // GeneratorData is not reset here; the load still asks for a file because the named one
        // cannot be found.
        GeneratorData::setFilename(QStringLiteral("no-such-generator-data.xml"));
        const QByteArray bytes = MapLoadSave::toXml(doc);
        ScriptedUi ui;
        ui.yesNo << true;
        // A map fixture is not generator data, so parsing it fails.
        ui.dataChoices << fixture(QStringLiteral("bad-xml.twx"));
        auto loaded = MapLoadSave::loadFromBytes(bytes, QString(), ui);
        ASSERT_TRUE(loaded);
        ASSERT_FALSE(ui.events.isEmpty());
        // The failure is shown exactly once, and the load still returns a document.
        EXPECT_TRUE(ui.events.filter(QStringLiteral("error:Load Failed:Generator data still couldn't be "
                                                    "found/parsed.  Can not open city. \n"))
                        .size()
            == 1);
    }
    // Without the element the default name is used.
    {
        // With no name in force, no element is saved, and the load falls back to the default name.
        GeneratorData::setFilename(std::nullopt);
        const QByteArray bytes = MapLoadSave::toXml(doc);
        ScriptedUi ui;
        auto loaded = MapLoadSave::loadFromBytes(bytes, QString(), ui);
        EXPECT_EQ(loaded->getGeneratorDataFile(), QStringLiteral("city-medieval-gensettings.properties"));
    }
}

TEST_F(MapFileTest, SaveAsksForFilesConfirmsOverwriteAndAppendsExtension)
{
    // A fresh document has no filename, so even Save asks for one.
    MapData doc(3, 3, QString());
    // A new map asks for a file at every "Save"; cancel writes nothing.
    {
        ScriptedUi ui;
        // The chooser returns nothing, so save returns false after that single event and writes
        // nothing.
        EXPECT_FALSE(MapLoadSave::save(doc, true, ui));
        EXPECT_EQ(ui.events, QStringList{QStringLiteral("choose-save")});
    }
    const QString target = path(QStringLiteral("city"));
    {
        ScriptedUi ui;
        ui.saveChoices << target;
        // The .twx extension is appended to the chosen name.
        EXPECT_TRUE(MapLoadSave::save(doc, true, ui));
        EXPECT_EQ(ui.events, (QStringList{QStringLiteral("choose-save"),
                                 QStringLiteral("info:Save Complete:Save completed successfully.")}));
        EXPECT_TRUE(QFile::exists(target + QStringLiteral(".twx")));
        EXPECT_TRUE(doc.getFilename().isEmpty()); // saving never sets it
    }
    const QString ask = QStringLiteral(
        "ask:Overwrite File?:A file with the same name already exists.  Overwrite it?");
    // The document's own file (named without the extension): the question comes; closing it asks
    // again, Cancel goes to the chooser.
    {
        // The document's filename lacks the extension, but the file saved above has it. The
        // overwrite question therefore comes without a chooser.
        doc.setFilename(target);
        ScriptedUi ui;
        // Closed repeats the question, and Cancel opens the chooser. The chosen file also exists,
        // so the question comes again, and Ok saves.
        ui.okCancel << MapFileUi::Answer::Closed << MapFileUi::Answer::Cancel << MapFileUi::Answer::Ok;
        ui.saveChoices << path(QStringLiteral("city.twx"));
        EXPECT_TRUE(MapLoadSave::save(doc, true, ui));
        EXPECT_EQ(ui.events, (QStringList{ask, ask, QStringLiteral("choose-save"), ask,
                                 QStringLiteral("info:Save Complete:Save completed successfully.")}));
    }
    // "Save As" ignores the document's file.
    {
        ScriptedUi ui;
        ui.saveChoices << path(QStringLiteral("other.twx"));
        // With Save As, the chooser comes first even though the document has a filename.
        EXPECT_TRUE(MapLoadSave::save(doc, false, ui));
        EXPECT_EQ(ui.events.first(), QStringLiteral("choose-save"));
        EXPECT_TRUE(QFile::exists(path(QStringLiteral("other.twx"))));
    }
}

TEST_F(MapFileTest, FailedWriteLeavesThePreviousFileIntact)
{
    MapData doc(3, 3, QString());
    // 2000 text records make the saved text much larger than the 4 KiB limit set below.
    for (int i = 0; i < 2000; ++i)
        doc.getTextsx().append(std::make_shared<Text>(QString(), QStringLiteral("label %1").arg(i), QString(),
            QStringLiteral("Serif"), 0, 10.0f, QColor(Qt::black), 0.0f, QColor(Qt::black), i, i, 0.0));
    const QString target = path(QStringLiteral("kept.twx"));
    // The earlier contents, which must survive the failed save.
    const QByteArray previous = "<townsketcher-map previous=\"yes\"/>\n";
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(previous);
    }
    // Files may grow to 4 KiB only: the new text cannot be written.
    struct rlimit old {};
    // The current limit is kept so it can be restored right after the save.
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Going past RLIMIT_FSIZE sends SIGXFSZ, which would end the process. With the signal ignored,
    // the write fails with an error instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 4096;
    // Only the soft limit is lowered, so it can be raised back afterwards.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    ScriptedUi ui;
    doc.setFilename(target);
    // The target already exists, so the overwrite question comes first, and Ok lets the write go
    // ahead.
    ui.okCancel << MapFileUi::Answer::Ok;
    const bool saved = MapLoadSave::save(doc, true, ui);
    // The limit and the handler are restored before any expectation, so the test framework's own
    // output is not cut short.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    std::cout.clear(); // output to a file may have failed meanwhile
    std::cerr.clear();

    EXPECT_FALSE(saved);
    ASSERT_FALSE(ui.events.isEmpty());
    EXPECT_TRUE(ui.events.last().startsWith(QStringLiteral("error:Save Failed:An error occurred while saving:Cannot write")))
        << ui.events.last().toStdString();
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The old bytes are still in place.
    EXPECT_EQ(f.readAll(), previous);
    // After the failed write, the folder holds only the original file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("kept.twx")}); // no leftovers
}

// A pipe, a device or a folder at the chosen path stays what it is: the save is refused with a
// message naming the file, before the overwrite question and before anything is written.
TEST_F(MapFileTest, ASaveToSomethingOtherThanARegularFileIsRefusedAndLeavesItAlone)
{
    struct Target {
        QString path;
        mode_t type;
    };
    // Each target records the file type it must still have after the refused save.
    std::vector<Target> targets;
    const QString pipe = path(QStringLiteral("pipe.twx"));
    // A named pipe: opening it for writing would block until some reader opened it.
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    targets.push_back({pipe, S_IFIFO});
    // A control character in the name is quoted as its code, not as nothing.
    const QString folder = path(QStringLiteral("folder\u0001.twx"));
    ASSERT_TRUE(QDir().mkdir(folder));
    targets.push_back({folder, S_IFDIR});
    // Only without privileges: a fault here would replace the system's device with a file.
    struct stat full {};
    // /dev/full is used only when it exists as a character device and the process is not root.
    if (geteuid() != 0 && stat("/dev/full", &full) == 0 && S_ISCHR(full.st_mode))
        targets.push_back({QStringLiteral("/dev/full"), S_IFCHR});

    MapData doc(3, 3, QString());
    for (const Target& t : targets) {
        SCOPED_TRACE(t.path.toStdString());
        try {
            // writeFile on its own must refuse, naming the path in quotes as visibleText shows it.
            MapLoadSave::writeFile(t.path, MapLoadSave::toXml(doc));
            ADD_FAILURE() << "written";
        } catch (const MapFileException& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find("\"" + compat::visibleText(t.path).toStdString() + "\""), std::string::npos)
                << message;
            EXPECT_NE(message.find("not a regular file"), std::string::npos) << message;
        }
        ScriptedUi ui;
        ui.saveChoices << t.path;
        ui.okCancel << MapFileUi::Answer::Ok;
        // Through save, the chooser is the only dialog before the error, so no overwrite question
        // is asked.
        EXPECT_FALSE(MapLoadSave::save(doc, false, ui));
        ASSERT_EQ(ui.events.size(), 2) << ui.events.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(ui.events[1].startsWith(QStringLiteral("error:Save Failed:An error occurred while saving:Cannot write \"")
            + compat::visibleText(t.path) + QStringLiteral("\": it is ")))
            << ui.events[1].toStdString();
        struct stat after {};
        // The target still exists and keeps its original file type.
        ASSERT_EQ(stat(QFile::encodeName(t.path).constData(), &after), 0);
        EXPECT_EQ(after.st_mode & S_IFMT, t.type);
    }
    // The folder holds just the pipe and the created folder, so nothing was written beside them.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::System | QDir::Dirs | QDir::NoDotAndDotDot).size(), 2)
        << "no leftovers";
}

// Loading reads against a byte budget, never the size a file reports: a device, a pipe or a
// folder is refused without being read from or waited on.
TEST_F(MapFileTest, ALoadFromSomethingOtherThanARegularFileIsRefused)
{
    const QString pipe = path(QStringLiteral("pipe-load.twx"));
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString folder = path(QStringLiteral("folder-load.twx"));
    ASSERT_TRUE(QDir().mkdir(folder));
    // /dev/zero never ends, opening the pipe for reading would wait for a writer, and a folder has
    // no file contents. The refusal must come before any read.
    for (const QString& target : {QStringLiteral("/dev/zero"), pipe, folder}) {
        SCOPED_TRACE(target.toStdString());
        try {
            MapLoadSave::loadPath(target);
            ADD_FAILURE() << "loaded";
        } catch (const MapFileException& e) {
            EXPECT_NE(std::string(e.what()).find("not a regular file"), std::string::npos) << e.what();
        }
    }
}

// A full disk is reported with the system's own words. The disk is a tiny memory file system
// mounted in a child process of its own; where the system does not allow that, the test is skipped.
TEST_F(MapFileTest, AFullDiskIsReportedAsSuch)
{
    MapData doc(3, 3, QString());
    for (int i = 0; i < 2000; ++i)
        doc.getTextsx().append(std::make_shared<Text>(QString(), QStringLiteral("label %1").arg(i), QString(),
            QStringLiteral("Serif"), 0, 10.0f, QColor(Qt::black), 0.0f, QColor(Qt::black), i, i, 0.0));
    // The text holds 2000 text records and is built before the fork; the mount below holds 16 KiB.
    const QByteArray text = MapLoadSave::toXml(doc);
    const QString mountPoint = path(QStringLiteral("small"));
    ASSERT_TRUE(QDir().mkdir(mountPoint));
    // The child reports through this pipe: skip, written, or the exception's message.
    int channel[2];
    ASSERT_EQ(pipe(channel), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child tries for a mount namespace of its own, first directly and then inside a new user
    // namespace, so its mount is seen only by itself.
    if (child == 0) {
        close(channel[0]);
        std::string outcome = "skip";
        const QByteArray where = QFile::encodeName(mountPoint);
        const bool alone = unshare(CLONE_NEWNS) == 0 || unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0;
        // Root is made recursively private so the new mount does not propagate to the parent's
        // namespace. Then a 16 KiB tmpfs is mounted on the test folder.
        if (alone && mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
            && mount("tmpfs", where.constData(), "tmpfs", 0, "size=16k") == 0) {
            try {
                MapLoadSave::writeFile(mountPoint + QStringLiteral("/full.twx"), text);
                outcome = "written";
            } catch (const MapFileException& e) {
                outcome = e.what();
            }
        }
        [[maybe_unused]] const auto n = write(channel[1], outcome.data(), outcome.size());
        // _exit leaves without running destructors or exit handlers, so the child neither runs
        // test teardown nor flushes the parent's buffered output a second time.
        _exit(0);
    }
    close(channel[1]);
    std::string outcome;
    char buffer[512];
    // Reads until the child's end of the pipe closes, which happens when the child exits.
    for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;)
        outcome.append(buffer, size_t(n));
    close(channel[0]);
    int status = 0;
    // Reaps the child so it does not linger after the test.
    waitpid(child, &status, 0);
    if (outcome == "skip")
        GTEST_SKIP() << "no memory file system can be mounted here";
    // The message carries the system's text for ENOSPC.
    EXPECT_NE(outcome.find("No space left on device"), std::string::npos) << outcome;
}

TEST_F(MapFileTest, TextXmlCannotCarryIsRefusedOnSave)
{
    MapData doc(3, 3, QString());
    // U+0007 is a control character that XML 1.0 cannot hold, not even as a character reference.
    doc.getTextsx().append(std::make_shared<Text>(QString(), QStringLiteral("bell\u0007"), QString(),
        QStringLiteral("Serif"), 0, 10.0f, QColor(Qt::black), 0.0f, QColor(Qt::black), 0, 0, 0.0));
    EXPECT_THROW(MapLoadSave::toXml(doc), MapFileException);
    ScriptedUi ui;
    ui.saveChoices << path(QStringLiteral("bell.twx"));
    EXPECT_FALSE(MapLoadSave::save(doc, false, ui));
    // There is a single event because the text is built before the chooser. The refusal comes
    // before any file is chosen or created.
    ASSERT_EQ(ui.events.size(), 1);
    EXPECT_TRUE(ui.events[0].contains(QStringLiteral("\"text\" of a \"text\" element holds the character U+0007")))
        << ui.events[0].toStdString();
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("bell.twx"))));
}

// A character that prints as nothing is named by its code wherever a refusal quotes the file, by
// either XML reader.
TEST_F(MapFileTest, RefusalsShowInvisibleCharactersAsTheirCode)
{
    const QByteArray valid = testsupport::readFixture(QStringLiteral("mapfile/valid-small.twx"));
    struct Case {
        QByteArray from, to;
        const char* says;
    };
    // Each case replaces the first occurrence of from with to in the valid fixture. says is the
    // part of the message that both readers must produce.
    const Case cases[] = {
        {"title=\"Fixture\"", "title=\"Fix\x01ture\"", "line 1: not a well-formed XML file: Unexpected 'U+0001'."},
        {"<line id-type", "\x02<line id-type", "not a well-formed XML file: Unexpected 'U+0002'."},
        {"color=\"-16777216\"", "color=\"-1\xC2\x85\"",
            "the attribute \"color\" of \"line\" is not a colour: \"-1U+0085\""},
        {"style=\"SOLID\"", "style=\"SOLID\xE2\x80\x8B\"",
            "the attribute \"style\" of \"line\" is not a known name: \"SOLIDU+200B\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        QByteArray text = valid;
        // indexOf must find from in the fixture for the edit to take place.
        text.replace(text.indexOf(c.from), c.from.size(), c.to);
        // Automatic may use the quick reader, while GeneralOnly forces the general one. Both must
        // quote the character by its code in exactly the same words.
        for (const auto reading : {MapLoadSave::XmlReading::Automatic, MapLoadSave::XmlReading::GeneralOnly}) {
            ScriptedUi ui;
            try {
                MapLoadSave::loadFromBytes(text, QString(), ui, reading);
                ADD_FAILURE() << "loaded";
            } catch (const MapFileException& e) {
                EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
            }
        }
    }
}

TEST_F(MapFileTest, PointCoordinatesAreRealsCutTowardZero)
{
    struct Case {
        const char* text;
        int value;
    };
    // Leading zeros, signs, fractions cut toward zero, exponents and surrounding spaces are all
    // accepted. 1e8, the largest allowed magnitude, gives 100000000.
    const Case cases[] = {
        {"7", 7}, {"-7", -7}, {"007", 7}, {"-0", 0}, {"+7", 7}, {"7.9", 7}, {"-7.9", -7}, {"1e3", 1000},
        {" 12 ", 12}, {"99999999", 99999999}, {"-100000000", -100000000}, {"1e8", 100000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A minimal map with one line and one point, where only x varies.
        const QByteArray bytes = QByteArray("<townsketcher-map title=\"t\" hex-width=\"10\" hex-height=\"10\" "
                                            "num-hexes-wide=\"1\" num-hexes-high=\"1\">\n<line id-type=\"\" tags=\"\" "
                                            "texture=\"\" color=\"0\" width=\"1.0\" creation-style=\"BASIC\" "
                                            "style=\"SOLID\" snap-to-vertex=\"false\" hash-inverted=\"false\">\n"
                                            "<point x=\"")
            + c.text + "\" y=\"1\"/>\n</line>\n</townsketcher-map>\n";
        auto loaded = MapLoadSave::loadFromBytes(bytes);
        ASSERT_EQ(loaded->getLinesx()[0]->getPoints().size(), 1);
        EXPECT_EQ(loaded->getLinesx()[0]->getPoints()[0]->x(), c.value);
    }
    // Beyond 100,000,000 units (over thirty times the largest map) a coordinate is refused, and so is NaN.
    for (const char* bad : {"", "-", "7-", "x7", "1,5", "100000001", "1234567890", "2147483648", "-99999999999", "NaN"}) {
        SCOPED_TRACE(bad);
        const QByteArray bytes = QByteArray("<townsketcher-map title=\"t\" hex-width=\"10\" hex-height=\"10\" "
                                            "num-hexes-wide=\"1\" num-hexes-high=\"1\">\n<contour border=\"\" "
                                            "fill=\"\" creation-style=\"BASIC\" width=\"1.0\" opacity=\"1.0\" "
                                            "type=\"100\" layer=\"225\" closure=\"0\" start-angle=\"0\" "
                                            "end-angle=\"0\">\n<point x=\"1\" y=\"")
            + bad + "\"/>\n</contour>\n</townsketcher-map>\n";
        EXPECT_THROW(MapLoadSave::loadFromBytes(bytes), MapFileException);
    }
}

// The quick XML reader takes the plain XML this program writes and leaves everything else to the
// general reader. Around the edges of what it takes, a load must decide exactly as the general
// reader alone does: the same refusal, or the same document. Files the program writes, and the
// plain variations marked "quick", must be read by the quick reader itself.
TEST_F(MapFileTest, QuickXmlReaderDecidesEveryTextAsTheGeneralReader)
{
    // The rich document's text is the base that every case edits.
    const QByteArray reference = MapLoadSave::toXml(*richDocument());
    // The quick reader alone must read the program's own output. For a successful read the
    // decision string is read: followed by the text, so any refusal shows as a difference.
    ASSERT_EQ(fuzzentry::mapFileReading(reference, MapLoadSave::XmlReading::QuickOnly),
        "read: " + reference.toStdString());
    // Anchors where the edits are applied: the end of the title, a row of tabs, the first point,
    // and the start tag of the first line.
    const QByteArray title = "Est. 1201";
    const QByteArray row = "Ann\tCook";
    const QByteArray point = "<point x=\"0\" y=\"0\"/>";
    const QByteArray firstLine = "<line id-type=\"\"";
    struct Case {
        const char* name;
        QByteArray from, to; // the first "from" of the reference becomes "to"; an empty "from" prepends
        bool quick;
    };
    // quick marks the edits the quick reader must read by itself; the others it may hand to the
    // general reader. On depth, 255 nested x elements under the root reach depth 256 and are
    // taken, while 256 reach 257 and are refused, as is an empty element at depth 257.
    const Case cases[] = {
        // before and after the root element
        {"declaration", "", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", false},
        {"byte order mark", "", "\xEF\xBB\xBF", false},
        {"comment first", "", "<!-- saved -->\n", false},
        {"doctype", "", "<!DOCTYPE townsketcher-map>\n", false},
        {"white space first", "", " \t\r\n", true},
        {"text first", "", "x", false},
        {"comment last", "</townsketcher-map>\n", "</townsketcher-map>\n<!-- end -->", false},
        {"text last", "</townsketcher-map>\n", "</townsketcher-map>\nx", false},
        {"second root", "</townsketcher-map>\n", "</townsketcher-map>\n<townsketcher-map/>", false},
        {"white space last", "</townsketcher-map>\n", "</townsketcher-map>\n \r\n\t", true},
        {"unclosed root", "</townsketcher-map>\n", "", false},
        {"wrong root", "<townsketcher-map title", "<datagen title", false},
        // tags and names
        {"default namespace", "<townsketcher-map title", "<townsketcher-map xmlns=\"urn:t\" title", false},
        {"prefix declared", "<townsketcher-map title", "<townsketcher-map xmlns:t=\"urn:t\" title", false},
        {"xmlns-like name", "<townsketcher-map title", "<townsketcher-map xmlnsx=\"1\" title", false},
        {"prefixed element", firstLine, "<t:extra/>\n" + firstLine, false},
        {"declared prefix", firstLine, "<t:extra xmlns:t=\"urn:t\"/>\n" + firstLine, false},
        {"plain odd names", firstLine, "<_x.y-z a1.b-c_d=\"v\"/>\n" + firstLine, true},
        {"non-ASCII name", firstLine, "<stra\xC3\x9F" "e/>\n" + firstLine, false},
        {"digit first", firstLine, "<1a/>\n" + firstLine, false},
        {"duplicate attribute", "hex-width=\"44\"", "hex-width=\"44\" hex-width=\"45\"", false},
        {"attributes not parted", "hex-width=\"44\" hex-height", "hex-width=\"44\"hex-height", false},
        {"attribute without value", point, "<point x y=\"0\"/>", false},
        {"spaces and single quotes", "hex-width=\"44\"", "hex-width = '44'", true},
        {"quotes inside quotes", "title=\"Harbour &lt;Town&gt; &amp; &quot;Sons&quot;&#9;Est. 1201\"",
            "title='a \"b\" &apos;c&apos; d'", true},
        {"space before empty end", point, "<point x=\"0\" y=\"0\" />", true},
        {"space inside empty end", point, "<point x=\"0\" y=\"0\" / >", false},
        {"start and end tag", point, "<point x=\"0\" y=\"0\"></point>", true},
        {"comment in element", point, "<point x=\"0\" y=\"0\"><!-- c --></point>", false},
        {"space in end tag", "</line>", "</line >", true},
        {"mismatched end tag", "</line>", "</lines>", false},
        {"white space in tags", point, "<point\tx=\"0\"\r\ny = \"0\"/>", true},
        {"many attributes", firstLine, "<extra " + [] {
            QByteArray a;
            // 70 attributes on one element, more than the 32 allowed in the cases below.
            for (int i = 0; i < 70; ++i)
                a += "a" + QByteArray::number(i) + "=\"" + QByteArray::number(i) + "\" ";
            return a;
        }() + "/>\n" + firstLine, false},
        // Elements may nest 256 deep, the root at depth 1; deeper ones are refused by both readers.
        {"deep unknown element", firstLine, QByteArray("<x>").repeated(255) + QByteArray("</x>").repeated(255)
            + "\n" + firstLine, true},
        {"unknown element too deep", firstLine, QByteArray("<x>").repeated(256) + QByteArray("</x>").repeated(256)
            + "\n" + firstLine, false},
        {"too deep and empty", firstLine, QByteArray("<x>").repeated(255) + "<y/>" + QByteArray("</x>").repeated(255)
            + "\n" + firstLine, false},
        {"too many attributes", firstLine, "<extra" + hostilexml::attributes(33) + "/>\n" + firstLine, false},
        {"as many attributes as allowed", firstLine, "<extra" + hostilexml::attributes(32) + "/>\n" + firstLine, true},
        {"CRLF line ends", "\n", "\r\n", false},
        // attribute values
        {"character references", title, "&#65;&#x42;&#x1f3f0;&#0065;&#x10FFFF;&#13;&#10;", true},
        {"upper-case X reference", title, "&#X41;", false},
        {"reference to NUL", title, "&#0;", false},
        {"reference to a control", title, "&#1;", false},
        {"reference to a surrogate", title, "&#xD800;", false},
        {"reference to U+FFFE", title, "&#xFFFE;", false},
        {"reference beyond Unicode", title, "&#x110000;", false},
        {"reference with many zeros", title, "&#00000000065;", false},
        {"empty reference", title, "&#;", false},
        {"empty hex reference", title, "&#x;", false},
        {"undeclared entity", title, "&nbsp;", false},
        {"unterminated entity", title, "&amp", false},
        {"literal tab", title, "a\tb", false},
        {"literal line break", title, "a\nb", false},
        {"literal carriage return", title, "a\rb", false},
        {"less-than", title, "a<b", false},
        {"greater-than", title, "a>b", true},
        {"CDATA end in a value", title, "a]]>b", false},
        {"brackets", title, "a]]b]", true},
        {"control character", title, "a\x01" "b", false},
        {"DEL", title, "a\x7F" "b", true},
        {"U+0085", title, "a\xC2\x85" "b", true},
        {"U+FFFE", title, "a\xEF\xBF\xBE" "b", false},
        {"U+FFFF", title, "a\xEF\xBF\xBF" "b", false},
        {"U+FDD0", title, "a\xEF\xB7\x90" "b", true},
        {"astral character", title, "a\xF0\x9F\x8F\xB0" "b", true},
        {"U+1FFFE", title, "a\xF0\x9F\xBF\xBE" "b", true},
        {"not UTF-8", title, "Caf\xE9", true},
        {"lone C1 byte", title, "a\x85" "b", true},
        // element text
        {"references in text", row, "Ann &#x41; &apos;&#x1F3F0; Cook", true},
        {"CDATA", row, "<![CDATA[a<b]]>", false},
        {"comment in text", row, "A<!--x-->B", false},
        {"processing instruction", row, "A<?pi x?>B", false},
        {"CDATA end in text", row, "a]]>b", false},
        {"brackets in text", row, "a]]b]", true},
        {"carriage return in text", row, "a\rb", false},
        {"CRLF in text", row, "a\r\nb", false},
        {"element in text", row, "A<b>B<c/>C</b>D", true},
        {"entity in text", row, "&undeclared;", false},
        {"control in text", row, "a\x02" "b", false},
        {"line breaks in a blob", "rO0ABXQADy9tYXBzL2ludGVyaW9ycw==", "rO0ABXQADy9tYXBz\r\nL2ludGVyaW9ycw==", false},
        {"element in a blob", "rO0ABXQADy9tYXBzL2ludGVyaW9ycw==", "rO0ABXQADy9t<b>YXBzL2lu</b>dGVyaW9ycw==", true},
        // Read by either reader (the comment leaves it to the general one) as deep as elements may
        // nest, and refused by both beyond.
        {"deeply nested blob", "rO0ABXQADy9tYXBzL2ludGVyaW9ycw==",
            "rO0ABXQADy9t" + QByteArray("<b>").repeated(254) + QByteArray("</b>").repeated(254)
                + "YXBzL2ludGVyaW9ycw==", true},
        {"deeply nested blob and a comment", "rO0ABXQADy9tYXBzL2ludGVyaW9ycw==",
            "rO0ABXQADy9t" + QByteArray("<b>").repeated(254) + "<!-- c -->" + QByteArray("</b>").repeated(254)
                + "YXBzL2ludGVyaW9ycw==", false},
        {"blob nested too deep", "rO0ABXQADy9tYXBzL2ludGVyaW9ycw==",
            "rO0ABXQADy9t" + QByteArray("<b>").repeated(300000) + QByteArray("</b>").repeated(300000)
                + "YXBzL2ludGVyaW9ycw==", false},
        // faults of the map, not of the XML
        {"bad width", "width=\"2.5\"", "width=\"x\"", false},
        {"point without coordinates", point, point + "<point/>", false},
        {"bad colour", "color=\"-16771841\"", "color=\"red\"", false},
    };
    // general is the general reader's decision. Automatic must always match it, and QuickOnly must
    // match it only where the case is marked quick.
    const auto expectSameDecision = [](const QByteArray& text, bool quick) {
        const std::string general = fuzzentry::mapFileReading(text, MapLoadSave::XmlReading::GeneralOnly);
        EXPECT_EQ(fuzzentry::mapFileReading(text, MapLoadSave::XmlReading::Automatic), general);
        if (quick) {
            EXPECT_EQ(fuzzentry::mapFileReading(text, MapLoadSave::XmlReading::QuickOnly), general);
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray text = reference;
        // An empty from means the text is put in front of the reference.
        if (c.from.isEmpty()) {
            text.prepend(c.to);
        } else if (QByteArrayView(c.name) == "CRLF line ends") {
            text.replace(c.from, c.to);
        } else {
            const qsizetype at = text.indexOf(c.from);
            // A from that is missing from the reference would leave the case testing nothing.
            ASSERT_GE(at, 0);
            text.replace(at, c.from.size(), c.to);
        }
        expectSameDecision(text, c.quick);
    }

    // Every fixture, the program's own files through the quick reader.
    const QDir fixtures(testsupport::fixturePath(QStringLiteral("mapfile")));
    // Every fixture, valid or broken, must be decided the same by Automatic and by the general
    // reader. Only the two files written by the program also go through QuickOnly.
    for (const QString& name : fixtures.entryList({QStringLiteral("*.twx")}, QDir::Files)) {
        SCOPED_TRACE(name.toStdString());
        expectSameDecision(testsupport::readFixture(QStringLiteral("mapfile/") + name),
            name == QLatin1String("saved-reference.twx") || name == QLatin1String("valid-small.twx"));
    }
}
