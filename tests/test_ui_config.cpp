// The Configure windows: the four style-table dialogs (edit, export, import, refusals), the grid
// settings panel and the custom map object window with the catalogue image search.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <ostream>

// These PrintTo overloads sit in Qt's namespace, or the global one if Qt has none. Google Test
// finds them by argument-dependent lookup, so failed expectations print the text of a QString or
// QStringList rather than raw bytes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << '[' << l.join(QStringLiteral(" | ")).toStdString() << ']';
}
QT_END_NAMESPACE

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QGridLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOption>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include "app/EditorWindow.h"
#include "canvas/CityMapPanel.h"
#include "canvas/HexMapPanel.h"
#include "dialogs/config/HexBorderSettingsUI.h"
#include "dialogs/config/ImageNotFoundPrompt.h"
#include "dialogs/config/ImportMapObjectFrame.h"
#include "dialogs/config/LineSettingsUI.h"
#include "dialogs/config/MapItemSettingsUI.h"
#include "dialogs/config/TextSettingsUI.h"
#include "dialogs/config/TextureSettingsUI.h"
#include "dialogs/gen/GenBuildingsFrame.h"
#include "io/MapLoadSave.h"
#include "model/GeneratorData.h"
#include "model/Line.h"
#include "model/LineSetting.h"
#include "model/MapData.h"
#include "model/MapItem.h"
#include "model/MapItemSetting.h"
#include "model/Point.h"
#include "model/TableLoader.h"
#include "model/TextSetting.h"
#include "model/TextureSetting.h"
#include "palette/HexBar.h"
#include "panels/SettingsBar.h"
#include "panels/ShowHidePanel.h"
#include "util/ButtonGroupWithListener.h"
#include "util/ColorChooser.h"
#include "util/Settings.h"
#include "util/TableScrollArea.h"
#include "CityTestSupport.h"
#include "test_ui_colour_window.h"
#include "test_ui_shell_support.h"
#include "test_ui_config_support.h"

namespace {

// Builds a two-point solid black line of the given type, 10 wide, from 0,0 to 600,600. A test can
// then check that applying a style table restyles lines already on the map.
LinePtr road(const QString& type)
{
    auto line = std::make_shared<Line>(type, QStringLiteral("infrastructure road"), QColor(Qt::black), 10.0,
                                       Line::Style::SOLID, false, Line::Creation_Style::BASIC);
    line->addPtx(makePoint(QPoint(0, 0)));
    line->addPtx(makePoint(QPoint(600, 600)));
    return line;
}

// Builds a 100 by 100 map item for catalogue key `key` at 450,450. Its last text is ZZ followed by
// the key, for example ZZInn.
MapItemPtr placed(const QString& key)
{
    return std::make_shared<MapItem>(key, QString(), QPoint(450, 450), QColor(Qt::black), QColor(Qt::green), 100, 100,
                                     0, QColor(Qt::black), QColor(Qt::white), QStringLiteral("ZZ") + key);
}

} // namespace

// ---- table dialogs ----------------------------------------------------------------------------

TEST_F(Config, LineStyleEditedAppliedToTheMapAndExportedThenImportedBackEqual)
{
    // The road row is edited, exported, applied, and then imported with clearing into a freshly
    // loaded packaged table. The round trip must give back exactly the edited settings text.
    CityWindow w;
    const LinePtr line = road(QStringLiteral("road"));
    w.doc->getLinesx().append(line);
    const QString exported = dir.filePath("lines.properties");

    auto* ui = new LineSettingsUI;
    auto window = show(ui, w.canvas);
    EXPECT_EQ(ui->getSaveButton()->text(), QStringLiteral("Apply && Close")) << "one ampersand shown, no shortcut";
    // The table's rows are located by key, not by position, so this test does not depend on the
    // packaged order.
    const int r = rowOf(*ui, QStringLiteral("road"));
    // The colour is set before the chooser window opens, so the preview check compares against
    // 200,10,30.
    ui->getColorChoosers()[r]->setSelectedColor(QColor(200, 10, 30));
    colourwindow::expectPlainWindow(ui->getColorChoosers()[r], "line colour");
    ui->getWidthSpinners()[r]->setValue(12.5);
    ui->getStyleLists()[r]->setCurrentText(QStringLiteral("DASHED"));
    EXPECT_FALSE(ui->getTextureLists()[r]->isEnabled()) << "the texture list follows the style";
    const QString edited = ui->getSettingsAsString();
    // Only the road row is checked here. Its style and width lines come next to each other, and
    // the other rows keep their packaged values.
    EXPECT_TRUE(edited.contains(QStringLiteral("road.style=DASHED\nroad.width=12.5\n")));
    EXPECT_TRUE(edited.contains(QStringLiteral("shipping-route.texture=\n"))) << "no texture writes an empty value";

    // The fake prompter answers the next file chooser with this queued path. A path still queued
    // afterwards shows that no chooser was opened.
    prompter->files = {exported};
    ui->getSaveSettingsButton()->click();
    EXPECT_EQ(QString::fromLatin1(readFile(exported)), edited);
    // Exporting remembers the export file's folder as the last used directory, which every later
    // chooser opens at.
    EXPECT_EQ(Sketcher::lastUsedDirectory().value_or(QString()), dir.path());

    ui->getSaveButton()->click();
    EXPECT_FALSE(window->isVisible());
    // After Apply, the shared line style table holds the edited colour and style under the same
    // key.
    const auto roadType = LineSetting::LINE_SETTINGS().get(QStringLiteral("road"));
    EXPECT_EQ(roadType->getColor(), QColor(200, 10, 30));
    EXPECT_EQ(roadType->getStyle(), QStringLiteral("DASHED"));
    // The roads of the open map take the new look at once.
    EXPECT_EQ(line->getColor(), QColor(200, 10, 30));
    EXPECT_DOUBLE_EQ(line->getWidth(), 12.5);
    EXPECT_EQ(line->getStyle(), Line::Style::DASHED);

    // A fresh packaged table, then the exported file imported with clearing gives the edited one.
    LineSetting::resetForTests();
    ASSERT_TRUE(model::TableLoader::setupLineStyles());
    auto* again = new LineSettingsUI;
    auto window2 = show(again, w.canvas);
    // Option 0 answers the clear-or-merge question with Yes (clear), so only the imported entries
    // remain.
    prompter->options = {0};
    prompter->files = {exported};
    again->getLoadSettingsButton()->click();
    // The table in force equals the exported text, so nothing from the freshly loaded table
    // survived the clearing.
    EXPECT_EQ(LineSetting::settingsToString(), edited);
    EXPECT_FALSE(window2->isVisible());
}

TEST_F(Config, BadKeysAreRefusedAndTheWindowStaysOpen)
{
    // Each case pairs a refused key with the title of the box that refuses it. Spaces and '='
    // share the no-spaces title.
    struct Case {
        QString key;
        QString title;
    };
    const QString blank = QStringLiteral("No Spaces in Keys");
    const std::vector<Case> cases = {
        {QStringLiteral("a b"), blank},           {QStringLiteral("a=b"), blank},
        {QString(), QStringLiteral("Empty Key")}, {QStringLiteral("a\tb"), QStringLiteral("Invalid Key")},
        {QStringLiteral("a:b"), QStringLiteral("Invalid Key")}, {QStringLiteral("a\\b"), QStringLiteral("Invalid Key")},
        {QStringLiteral("a#b"), QStringLiteral("Invalid Key")}, {QStringLiteral("a!b"), QStringLiteral("Invalid Key")},
        {QStringLiteral("road"), QStringLiteral("Duplicate Keys")},
    };
    // The table text is taken before any attempt, so each refusal can be checked to leave the
    // table unchanged.
    const QString before = LineSetting::settingsToString();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        prompter->asked.clear();
        auto* ui = new LineSettingsUI;
        auto window = show(ui);
        // The highway row gets the bad key. "road" is refused as a duplicate because the packaged
        // road row still holds that key.
        ui->getKeyFields()[rowOf(*ui, QStringLiteral("highway"))]->setText(c.key);
        ui->getSaveButton()->click();
        // Exactly one box for each Save click: the refusal. The window stays open so the user can
        // correct the key.
        ASSERT_EQ(prompter->asked.size(), 1u);
        EXPECT_EQ(prompter->asked[0].title, c.title);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(LineSetting::settingsToString(), before);
        // Export refuses the same keys, with its own wording for blanks.
        ui->getSaveSettingsButton()->click();
        ASSERT_EQ(prompter->asked.size(), 2u);
        EXPECT_EQ(prompter->asked[1].title, c.title);
        EXPECT_EQ(prompter->asked[1].kind, QStringLiteral("message")) << "no file chooser after a refusal";
    }
    // Called directly, checkKeys returns the refusal box. Here it carries the wording for map item
    // keys.
    EXPECT_EQ(SettingsUI::checkKeys({QStringLiteral("a b")}, false)->text,
              QStringLiteral("Map Item Keys may not have spaces.\n\nAt least one of your map item keys has a "
                             "space.\nPlease remove it and try again."));
    // A removed row's key may repeat a kept one.
    auto* ui = new LineSettingsUI;
    auto window = show(ui);
    // Highway is renamed to road and the old road row is marked for removal. The duplicate check
    // only looks at kept rows, so Save goes through.
    ui->getKeyFields()[rowOf(*ui, QStringLiteral("highway"))]->setText(QStringLiteral("road"));
    ui->getRemoveButtons()[rowOf(*ui, QStringLiteral("road"))]->click();
    prompter->asked.clear();
    ui->getSaveButton()->click();
    EXPECT_TRUE(prompter->asked.empty());
    // Seven packaged styles less the removed row leaves 6. The key road now belongs to the row
    // that was highway.
    EXPECT_EQ(LineSetting::LINE_SETTINGS().size(), 6);
    EXPECT_TRUE(LineSetting::LINE_SETTINGS().contains(QStringLiteral("road")));
    EXPECT_FALSE(LineSetting::LINE_SETTINGS().contains(QStringLiteral("highway")));
}

TEST_F(Config, ImportIsAllOrNothingAndNeedsItsHeader)
{
    const QString before = LineSetting::settingsToString();
    // Two names are declared, but the second one's style WIGGLY makes the import fail. The valid
    // first entry must not get in either.
    const QString partial = writeFile(QStringLiteral("partial.properties"),
                                      "linesettings=one\ttwo\none.style=SOLID\ntwo.style=WIGGLY\n");
    const QString headless = writeFile(QStringLiteral("headless.properties"), "road.style=SOLID\nroad.width=3.0\n");
    const QString escaped = writeFile(QStringLiteral("escaped.properties"),
                                      "linesettings=odd\nodd.tags=a\\=b \\#c \\u00e9\nodd.style=RAIL\n");
    struct Case {
        QString file;
        int answer; // 0 Yes (clear), 1 No (merge), -1 closed (as No)
        QString title;
    };
    // The headless file is refused whether the question is answered Yes (0), No (1) or closed
    // (-1), because the missing header is found whichever way.
    for (const Case& c : {Case{partial, 0, QStringLiteral("Import Failed")},
                          Case{headless, 0, QStringLiteral("Not a Settings File")},
                          Case{headless, 1, QStringLiteral("Not a Settings File")},
                          Case{headless, -1, QStringLiteral("Not a Settings File")}}) {
        SCOPED_TRACE(c.file.toStdString());
        prompter->asked.clear();
        auto* ui = new LineSettingsUI;
        auto window = show(ui);
        // Each attempt queues the answer to the clear-or-merge question first and then the file
        // for the chooser that follows it.
        prompter->options = {c.answer};
        prompter->files = {c.file};
        ui->getLoadSettingsButton()->click();
        EXPECT_TRUE(prompter->titles().contains(c.title)) << prompter->titles().join(',').toStdString();
        EXPECT_EQ(LineSetting::settingsToString(), before);
        EXPECT_TRUE(window->isVisible());
    }
    // Cancel in the question reads nothing; No merges; escaped text reads back exactly and the
    // dialog writes it escaped again.
    auto* ui = new LineSettingsUI;
    auto window = show(ui);
    // Option 2 is Cancel. The question comes before the chooser, so the queued file stays unread.
    prompter->options = {2};
    prompter->files = {escaped};
    ui->getLoadSettingsButton()->click();
    EXPECT_EQ(prompter->files.size(), 1u);
    // Answering No merges the escaped file into the packaged table: seven entries plus odd gives
    // 8.
    prompter->options = {1};
    ui->getLoadSettingsButton()->click();
    ASSERT_EQ(LineSetting::LINE_SETTINGS().size(), 8);
    EXPECT_EQ(LineSetting::LINE_SETTINGS().get(QStringLiteral("odd"))->getTags(), QString::fromUtf8("a=b #c é"));
    auto* reopened = new LineSettingsUI;
    auto window2 = show(reopened);
    // The reopened dialog's text goes through Latin-1 bytes, as a written file would, and is
    // parsed again. The tags must come back unchanged.
    const auto reread = compat::Properties::fromLatin1(
        compat::Properties::fromText(reopened->getSettingsAsString()).toLatin1());
    EXPECT_EQ(reread.value(QStringLiteral("odd.tags")), QString::fromUtf8("a=b #c é"));
}

// Import reads only regular files within the table cap; a file it cannot read is refused with a
// box naming the file and the cause (never its content), and nothing changes.
TEST_F(Config, ImportRefusesFilesItCannotReadAndNamesThem)
{
    const QString big = dir.filePath(QStringLiteral("big.properties"));
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // One byte past the table cap, so this is refused by size without its content being read.
        ASSERT_TRUE(f.resize(model::TableLoader::MAX_TABLE_BYTES + 1));
    }
    const QString fifo = dir.filePath(QStringLiteral("pipe.properties"));
    // A named pipe is not a regular file, and reading it would wait for a writer, so it must be
    // refused before it is opened.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString escape = writeFile(QStringLiteral("escape.properties"),
                                     "linesettings=" + QByteArray(1 << 20, 'n') + "\\u00zz\n");
    const QString headless = writeFile(QStringLiteral("headless.properties"), "a=b\n");
    // More names than a map file may hold, under each table's header.
    QByteArray names;
    // The loop runs from 0 to MAX_SETTINGS_NAMES inclusive, so it makes one more name than the
    // cap. With a cap of 3 it would write n0, n1, n2 and n3.
    for (qsizetype i = 0; i <= mapgen::model::TableLoader::MAX_SETTINGS_NAMES; ++i)
        names += (i ? "\tn" : "n") + QByteArray::number(i);
    QByteArray crowdedText;
    // Every table's header gets the same long list, so each of the four dialogs finds its own
    // table crowded.
    for (const char* header : {"linesettings", "textsettings", "textures", "mapitems"})
        crowdedText += header + ("=" + names + "\n");
    const QString crowded = writeFile(QStringLiteral("crowded.properties"), crowdedText);
    struct Dialog {
        const char* word;
        std::function<SettingsUI*()> make;
        std::function<QString()> table;
    };
    // Each dialog is given with the word its refusal uses and a reader of its table, so the table
    // can be compared before and after each attempt.
    const std::vector<Dialog> dialogs = {
        {"line styles", [] { return new LineSettingsUI; }, [] { return LineSetting::settingsToString(); }},
        {"text styles", [] { return new TextSettingsUI; }, [] { return TextSetting::settingsToString(); }},
        {"textures", [] { return new TextureSettingsUI(TextureSetting::TEXTURES()); },
         [] { return TextureSetting::settingsToString(); }},
        {"map items", [] { return new MapItemSettingsUI; }, [] { return MapItemSetting::getSettingsAsString(); }},
    };
    struct Case {
        QString file;
        QString name;
        QString cause;
    };
    // The expected name is the file name alone, for example "zero" for /dev/zero. An empty cause
    // means only the opening words are checked.
    const std::vector<Case> cases = {
        {big, QStringLiteral("big.properties"), QStringLiteral("it is larger than 16 MB")},
        {fifo, QStringLiteral("pipe.properties"), QStringLiteral("it is not a regular file")},
        {QStringLiteral("/dev/zero"), QStringLiteral("zero"), QStringLiteral("it is not a regular file")},
        {dir.path(), QFileInfo(dir.path()).fileName(), QStringLiteral("it is not a regular file")},
        {escape, QStringLiteral("escape.properties"), {}},
        {crowded, QStringLiteral("crowded.properties"),
         QStringLiteral("with it, the style tables in force would hold more than the %1 entries a map file may "
                        "hold, and no map could be saved")
             .arg(mapgen::model::TableLoader::MAX_SETTINGS_NAMES)},
    };
    for (const Dialog& d : dialogs) {
        SCOPED_TRACE(d.word);
        const QString before = d.table();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.file.toStdString());
            prompter->asked.clear();
            SettingsUI* ui = d.make();
            auto window = show(ui);
            // Option 0 asks for clearing, the most destructive answer, so an unchanged table shows
            // that the refusal came before anything was cleared.
            prompter->options = {0};
            prompter->files = {c.file};
            ui->getLoadSettingsButton()->click();
            const auto boxes = prompter->boxes();
            // Two boxes: the clear-or-merge question, then the Import Failed error.
            ASSERT_EQ(boxes.size(), 2u) << prompter->titles().join(',').toStdString(); // the question, the refusal
            EXPECT_EQ(boxes[1].title, QStringLiteral("Import Failed"));
            EXPECT_EQ(boxes[1].type, Prompter::Kind::Error);
            // Every refusal begins "<name> cannot be used as <word>:" and a line break, for
            // example "zero cannot be used as line styles:".
            const QString start = c.name + QStringLiteral(" cannot be used as ") + QString::fromLatin1(d.word)
                                  + QStringLiteral(":\n");
            EXPECT_TRUE(boxes[1].text.startsWith(start)) << boxes[1].text.toStdString();
            if (!c.cause.isEmpty()) {
                EXPECT_EQ(boxes[1].text, start + c.cause + QStringLiteral(".\n\nNothing was changed."));
            }
            // The 300-character limit keeps the file's content out of the box, as the 1 MiB escape
            // case needs.
            EXPECT_LT(boxes[1].text.size(), 300);
            EXPECT_EQ(d.table(), before);
            EXPECT_TRUE(window->isVisible());
        }
    }
    // A readable file without the table's header line is named too.
    prompter->asked.clear();
    // The headless file is readable, so it gets its own wording naming the missing header line.
    auto* ui = new LineSettingsUI;
    auto window = show(ui);
    prompter->options = {0};
    prompter->files = {headless};
    ui->getLoadSettingsButton()->click();
    const auto boxes = prompter->boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, QStringLiteral("headless.properties does not hold line styles: its \"linesettings\" line "
                                            "is missing.\n\nNothing was changed."));
}

TEST_F(Config, TextStylesKeepBoldItalicAndFontsThatAreNotInstalled)
{
    // A font family that is not installed, with style 3, which the dialog shows as Bold Italic.
    // Applying must keep both as given.
    TextSetting::TEXT_SETTINGS().put(QStringLiteral("fancy"),
                                     std::make_shared<TextSetting>(QStringLiteral("fancy"), QStringLiteral("city"),
                                                                   QStringLiteral("No Such Font Family 123"),
                                                                   QColor(1, 2, 3), QColor(4, 5, 6), 20.5f, 1.5f, 3));
    const QString table = TextSetting::settingsToString();
    auto* ui = new TextSettingsUI;
    auto window = show(ui);
    const QString text = ui->getSettingsAsString();
    // The exported header lists fancy after the three packaged styles, in the order the entries
    // were put.
    EXPECT_TRUE(text.startsWith(QStringLiteral("textsettings=default\tsmall\tlarge\tfancy\n")));
    const int r = rowOf(*ui, QStringLiteral("fancy"));
    EXPECT_EQ(ui->getStyleLists()[r]->currentText(), QStringLiteral("Bold Italic"));
    EXPECT_EQ(ui->getFaceLists()[r]->currentText(), QStringLiteral("No Such Font Family 123"));
    // Standard output is captured because the dialog traces its settings text while it applies
    // them.
    testing::internal::CaptureStdout();
    ui->getSaveButton()->click();
    // The dialog's settings text is traced before and after it is applied.
    EXPECT_EQ(QString::fromStdString(testing::internal::GetCapturedStdout())
                  .count(QStringLiteral("TextSeetingsUI actionPerformed miprops:") + text),
              2);
    const auto fancy = TextSetting::TEXT_SETTINGS().get(QStringLiteral("fancy"));
    EXPECT_EQ(fancy->getStyle(), 3);
    EXPECT_EQ(fancy->getFontFace(), QStringLiteral("No Such Font Family 123"));
    EXPECT_FLOAT_EQ(fancy->getSize(), 20.5f);
    EXPECT_EQ(fancy->getOutlineColor(), QColor(4, 5, 6));
    // Applying without edits writes back the same table text, including the unknown font family.
    EXPECT_EQ(TextSetting::settingsToString(), table) << "an unedited apply changes nothing";
}

TEST_F(Config, AddRowAndMissingTextureStayChoices)
{
    // ghost-road names a texture that no entry provides. The texture list must still show it, and
    // Apply must keep it.
    LineSetting::LINE_SETTINGS().put(QStringLiteral("ghost-road"),
                                     std::make_shared<LineSetting>(QStringLiteral("ghost-road"), QString(),
                                                                   QColor(Qt::red), 8.0f, QStringLiteral("TEXTURED"),
                                                                   QStringLiteral("gone-texture")));
    auto* ui = new LineSettingsUI;
    auto window = show(ui);
    EXPECT_EQ(ui->getTextureLists()[rowOf(*ui, QStringLiteral("ghost-road"))]->currentText(),
              QStringLiteral("gone-texture"));
    // Seven packaged rows plus ghost-road plus the added row gives 9.
    ui->getAddButton()->click();
    ASSERT_EQ(ui->rowCount(), 9);
    // A new row starts with key new. Once renamed, it is applied with the default SOLID style and
    // width 3.
    EXPECT_EQ(ui->getKeyFields().last()->text(), QStringLiteral("new"));
    ui->getKeyFields().last()->setText(QStringLiteral("lane"));
    ui->getSaveButton()->click();
    const auto lane = LineSetting::LINE_SETTINGS().get(QStringLiteral("lane"));
    ASSERT_TRUE(lane);
    EXPECT_EQ(lane->getStyle(), QStringLiteral("SOLID"));
    EXPECT_FLOAT_EQ(lane->getWidth(), 3.0f);
    EXPECT_EQ(LineSetting::LINE_SETTINGS().get(QStringLiteral("ghost-road"))->getTexture(),
              QStringLiteral("gone-texture"));
}

TEST_F(Config, TexturesExportTheirCustomFlagAndShowTheirImages)
{
    // The entry has a null image, so its row shows the no-image text instead of a picture.
    TextureSetting::TEXTURES().put(QStringLiteral("old stone"),
                                   std::make_shared<TextureSetting>(QStringLiteral("old stone"), QImage(),
                                                                    QColor(Qt::blue), true, QStringLiteral("/resources/x.png")));
    auto* ui = new TextureSettingsUI(TextureSetting::TEXTURES());
    auto window = show(ui);
    // The packaged dirt texture shows its image as a pixmap in its row.
    EXPECT_FALSE(ui->getImageLabels()[rowOf(*ui, QStringLiteral("dirt"))]->pixmap().isNull());
    EXPECT_EQ(ui->getImageLabels()[rowOf(*ui, QStringLiteral("old stone"))]->text(), TextureSettingsUI::noImageText());
    colourwindow::expectPlainWindow(ui->getFallbackColorChoosers()[rowOf(*ui, QStringLiteral("old stone"))],
                                    "fallback colour");
    const QString text = ui->getSettingsAsString();
    EXPECT_TRUE(text.contains(QStringLiteral("dirt.iscustom=true\n")));
    // The key's space becomes an underscore in the exported keys. The colour is written as a
    // signed ARGB number: opaque blue is 0xFF0000FF, which is -16776961.
    EXPECT_TRUE(text.contains(QStringLiteral("old_stone.image=/resources/x.png\nold_stone.color=-16776961\n"
                                             "old_stone.iscustom=false\n")));
    testing::internal::CaptureStdout();
    // Close traces one line to standard output and nothing else.
    ui->getCloseButton()->click();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "TextureSettingsUI actionPerformed close\n");
}

TEST_F(Config, MapItemRemovalIsRefusedWhileAPlacedItemUsesIt)
{
    CityWindow w;
    w.doc->getMapItemsx().append(placed(QStringLiteral("Inn")));
    auto* ui = new MapItemSettingsUI;
    auto window = show(ui, w.canvas);
    // The remove button toggles. The first click marks the row, and the removal happens only on
    // Save.
    QPushButton* toggle = ui->getRemoveButtons()[rowOf(*ui, QStringLiteral("Inn"))];
    toggle->click();
    EXPECT_EQ(toggle->text(), SettingsUI::toBeRemovedText());
    ui->getSaveButton()->click();
    // Inn is used by a placed item, so Save shows one refusal, keeps the entry and leaves the
    // window open.
    EXPECT_EQ(prompter->titles(), QStringList{QStringLiteral("Can Not Remove Some Items")});
    EXPECT_TRUE(MapItemSetting::mapItems().contains(QStringLiteral("Inn")));
    EXPECT_TRUE(window->isVisible());

    // A second click unmarks Inn. Tavern, which nothing on the map uses, is removed instead.
    toggle->click();
    EXPECT_EQ(toggle->text(), SettingsUI::removeText());
    ui->getRemoveButtons()[rowOf(*ui, QStringLiteral("Tavern"))]->click();
    ui->getSaveButton()->click();
    EXPECT_FALSE(MapItemSetting::mapItems().contains(QStringLiteral("Tavern")));
    // 153 assumes that Tavern alone left the catalogue.
    EXPECT_EQ(MapItemSetting::mapItems().size(), 153);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(Config, MapItemImportOfTheOlderLayoutMergesWithImagesBesideTheFile)
{
    QImage art(30, 20, QImage::Format_ARGB32);
    art.fill(Qt::red);
    ASSERT_TRUE(art.save(dir.filePath("well.png")));
    // The older single-line layout: the key, then tab-separated values including a relative image
    // file name, with no mapitems header.
    const QString older = writeFile(QStringLiteral("older.properties"),
                                    "Well=Village Well\tother\twell.png\tby me\n");
    auto* ui = new MapItemSettingsUI;
    auto window = show(ui);
    // Option 1 merges, so the one new entry joins the packaged catalogue.
    prompter->options = {1};
    prompter->files = {older};
    testing::internal::CaptureStdout();
    ui->getLoadSettingsButton()->click();
    // The folder the relative image paths are read from is traced before the entries are read.
    EXPECT_TRUE(QString::fromStdString(testing::internal::GetCapturedStdout())
                    .split(QLatin1Char('\n'))
                    .contains(QStringLiteral("propsdir:") + QFileInfo(older).absolutePath()));
    // One more than the 154 entries this test assumes were loaded.
    EXPECT_EQ(MapItemSetting::mapItems().size(), 155);
    const auto well = MapItemSetting::mapItems().get(QStringLiteral("Well"));
    ASSERT_TRUE(well);
    EXPECT_EQ(well->getName(), QStringLiteral("Village Well"));
    // well.png is found beside the imported file, at 30 by 20.
    EXPECT_EQ(well->getImage().size(), QSize(30, 20));
}

// ---- custom map objects -----------------------------------------------------------------------

TEST_F(Config, CustomObjectsFromJpegAndPngArePlacedSavedAndReloaded)
{
    CityWindow w;
    QImage jpeg(40, 30, QImage::Format_RGB32);
    jpeg.fill(QColor(0, 0, 200));
    ASSERT_TRUE(jpeg.save(dir.filePath("castle.jpeg"), "JPEG"));
    QImage png(24, 24, QImage::Format_ARGB32);
    png.fill(QColor(0, 200, 0, 128));
    // Named in capitals: the content decides the format, not the name.
    ASSERT_TRUE(png.save(dir.filePath("tower.PNG"), "PNG"));

    auto* frame = new ImportMapObjectFrame(w.palette);
    frame->show();
    // Saving with an empty name is refused before any image is read.
    frame->getSaveButton()->click();
    EXPECT_EQ(prompter->titles(), QStringList{QStringLiteral("Error: Name required")});

    struct Case {
        QString name;
        QString file;
        QSize size;
    };
    for (const Case& c : {Case{QStringLiteral("My-Castle"), dir.filePath("castle.jpeg"), QSize(40, 30)},
                          Case{QStringLiteral("My-Tower"), dir.filePath("tower.PNG"), QSize(24, 24)}}) {
        prompter->asked.clear();
        frame->getNameField()->setText(c.name);
        prompter->files = {c.file};
        // Browse takes the queued path and shows it in the file name field, which Save reads.
        frame->getBrowseButton()->click();
        EXPECT_EQ(frame->getFilenameField()->text(), c.file);
        frame->getSaveButton()->click();
        EXPECT_EQ(prompter->titles(), QStringList{QStringLiteral("Import Complete")});
        const auto entry = MapItemSetting::mapItems().get(c.name);
        ASSERT_TRUE(entry);
        EXPECT_TRUE(entry->isCustom());
        EXPECT_EQ(entry->getImage().size(), c.size);
    }
    // Each import leaves the window open, so the second case reuses the same frame.
    EXPECT_TRUE(frame->isVisible()) << "the window stays open for another image";

    // A file that is not an image adds nothing.
    writeFile(QStringLiteral("notes.png"), "not a picture");
    prompter->asked.clear();
    frame->getNameField()->setText(QStringLiteral("Broken"));
    // The path is typed into the field directly, so no chooser is involved.
    frame->getFilenameField()->setText(dir.filePath("notes.png"));
    frame->getSaveButton()->click();
    EXPECT_EQ(prompter->titles(), QStringList{QStringLiteral("Error Loading Map Item Graphic")});
    EXPECT_TRUE(prompter->boxes()[0].text.startsWith(QStringLiteral("The image file could not be loaded.\n")));
    EXPECT_FALSE(MapItemSetting::mapItems().contains(QStringLiteral("Broken")));
    frame->close();

    // Placed, saved, and read back into a fresh catalogue: the images are found again.
    w.doc->getMapItemsx().append(placed(QStringLiteral("My-Castle")));
    w.doc->getMapItemsx().append(placed(QStringLiteral("My-Tower")));
    const QByteArray xml = MapLoadSave::toXml(*w.doc);
    // The catalogue is reset before loading, so the custom entries can only come back from the
    // saved map itself.
    resetTables();
    const auto loaded = MapLoadSave::loadFromBytes(xml, dir.filePath("city.twx"));
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->getMapItemsx().size(), 2);
    EXPECT_EQ(MapItemSetting::mapItems().get(QStringLiteral("My-Castle"))->getImage().size(), QSize(40, 30));
    EXPECT_EQ(MapItemSetting::mapItems().get(QStringLiteral("My-Tower"))->getImage().size(), QSize(24, 24));
}

TEST_F(Config, MissingCatalogueImagesAreAskedForOnceWhenTheTableIsRead)
{
    QImage art(9, 9, QImage::Format_ARGB32);
    art.fill(Qt::black);
    // The image sits at library/deep/art/found.png, while the table names it as art/found.png.
    QDir().mkpath(dir.filePath("library/deep/art"));
    ASSERT_TRUE(art.save(dir.filePath("library/deep/art/found.png")));
    // The last used folder points to a start folder that does not exist, so the chooser's opening
    // folder can be checked.
    Sketcher::setLastUsedDirectory(dir.filePath("start"));
    ImageNotFoundPrompt::install();
    const auto table = compat::Properties::fromText(
        QStringLiteral("mapitems=Found\tLost\nFound.file=art/found.png\nLost.file=art/lost.png\n"));
    // The folder chooser is answered with library, one level above the art folder that holds the
    // image.
    prompter->files = {dir.filePath("library")};
    // Found is missing at art/found.png relative to the working folder, which sets off the one
    // warning and the folder chooser.
    MapItemSetting::parseSettings(table, QString(), false);
    // One warning with the first missing path, then the folder chooser at the last used folder.
    EXPECT_EQ(prompter->titles(), QStringList{QStringLiteral("Image Not Found")});
    EXPECT_EQ(prompter->boxes()[0].text, ImageNotFoundPrompt::notFoundText(QStringLiteral("art/found.png")));
    ASSERT_EQ(prompter->asked.size(), 2u);
    EXPECT_EQ(prompter->asked[1].kind, QStringLiteral("folder"));
    EXPECT_EQ(prompter->asked[1].text, dir.filePath("start"));
    // Found is located beneath the chosen library folder. Lost is not there, so its image stays
    // null and no second warning is shown.
    EXPECT_EQ(MapItemSetting::mapItems().get(QStringLiteral("Found"))->getImage().size(), QSize(9, 9));
    EXPECT_TRUE(MapItemSetting::mapItems().get(QStringLiteral("Lost"))->getImage().isNull());
    // The chosen folder becomes the last used folder, which the second read below relies on.
    EXPECT_EQ(Sketcher::lastUsedDirectory().value_or(QString()), dir.filePath("library"));

    // Read again: Found comes from the last used folder now, Lost is asked for and cancelled;
    // nothing more is said about it.
    prompter->asked.clear();
    // With nothing queued, the folder chooser for Lost is cancelled. Found is resolved without
    // asking.
    MapItemSetting::parseSettings(table, QString(), false);
    EXPECT_EQ(MapItemSetting::mapItems().get(QStringLiteral("Found"))->getImage().size(), QSize(9, 9));
    EXPECT_TRUE(MapItemSetting::mapItems().get(QStringLiteral("Lost"))->getImage().isNull());
    EXPECT_EQ(prompter->titles(), QStringList{QStringLiteral("Image Not Found")});
    EXPECT_EQ(prompter->boxes()[0].text, ImageNotFoundPrompt::notFoundText(QStringLiteral("art/lost.png")));
    EXPECT_EQ(Sketcher::lastUsedDirectory().value_or(QString()), dir.filePath("library"));
}

// ---- grid settings ----------------------------------------------------------------------------

TEST_F(Config, GridSettingsShowTheMapsValuesAndSaveWritesThemBack)
{
    CityWindow w;
    w.doc->setBorderColor(QColor(10, 20, 30));
    w.doc->setBorderZSetting(util::Settings::HEX_BORDERS_TOP_ALL);
    w.doc->setIsSquareGrid(true);
    w.doc->setGeneratorDataFile(QStringLiteral("/data/gen.xml"));
    w.doc->setBuildingInteriorDir(QStringLiteral("/data/interiors"));

    // The panel is built from the map, so it shows the values set on the map just above.
    auto* ui = new HexBorderSettingsUI;
    ui->setMapPanel(w.canvas);
    // The panel widget is owned by a unique_ptr here, so it is destroyed at the end of the test.
    std::unique_ptr<QWidget> window(ui->getPanel());
    window->show();
    EXPECT_EQ(ui->getHexBorderColor(), QColor(10, 20, 30));
    EXPECT_EQ(ui->getHexBorderZSetting(), util::Settings::HEX_BORDERS_TOP_ALL);
    EXPECT_TRUE(ui->getSquareGridRButton()->isChecked());
    EXPECT_EQ(ui->getDataFileButton()->text(), QStringLiteral("/data/gen.xml"));
    EXPECT_EQ(ui->getInteriorMapsFileButton()->text(), QStringLiteral("/data/interiors"));

    // A folder chosen then Close: nothing reaches the map.
    QDir().mkpath(dir.filePath("rooms"));
    prompter->files = {dir.filePath("rooms")};
    // Choosing a folder updates only the panel. The last used folder becomes the chosen folder's
    // parent.
    ui->getInteriorMapsFileButton()->click();
    EXPECT_EQ(ui->getInteriorMapsLocation(), dir.filePath("rooms"));
    EXPECT_EQ(Sketcher::lastUsedDirectory().value_or(QString()), dir.path());
    // Close discards the choice: the map keeps its earlier interior folder.
    ui->getCloseButton()->click();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(w.doc->getBuildingInteriorDir(), QStringLiteral("/data/interiors"));

    // Save at once keeps every value of the map, then a change goes into it.
    auto* again = new HexBorderSettingsUI;
    again->setMapPanel(w.canvas);
    std::unique_ptr<QWidget> window2(again->getPanel());
    window2->show();
    // Saving at once must write back every value unchanged, including the square grid and the
    // generator data file.
    again->getSaveButton()->click();
    EXPECT_EQ(w.doc->getBorderColor(), QColor(10, 20, 30));
    EXPECT_EQ(w.doc->getBorderZSetting(), util::Settings::HEX_BORDERS_TOP_ALL);
    EXPECT_TRUE(w.doc->isSquareGrid());
    EXPECT_EQ(w.doc->getGeneratorDataFile(), QStringLiteral("/data/gen.xml"));
    again->getHexGridRButton()->setChecked(true);
    // Border z-setting index 1 corresponds to HEX_BORDERS_ABOVE_TERRAIN_ONLY. Saving also closes
    // the panel.
    again->getHexBorderZCombo()->setCurrentIndex(1);
    again->getSaveButton()->click();
    EXPECT_FALSE(w.doc->isSquareGrid());
    EXPECT_EQ(w.doc->getBorderZSetting(), util::Settings::HEX_BORDERS_ABOVE_TERRAIN_ONLY);
    EXPECT_FALSE(window2->isVisible());

    // A folder chosen and saved goes into the map file.
    auto* third = new HexBorderSettingsUI;
    third->setMapPanel(w.canvas);
    std::unique_ptr<QWidget> window3(third->getPanel());
    window3->show();
    prompter->files = {dir.filePath("rooms")};
    third->getInteriorMapsFileButton()->click();
    third->getSaveButton()->click();
    EXPECT_EQ(w.doc->getBuildingInteriorDir(), dir.filePath("rooms"));
    // The XML round trip shows that the interior folder is kept in the saved map file and not only
    // in memory.
    const auto reloaded = MapLoadSave::loadFromBytes(MapLoadSave::toXml(*w.doc));
    ASSERT_TRUE(reloaded);
    EXPECT_EQ(reloaded->getBuildingInteriorDir(), dir.filePath("rooms"));
}

TEST_F(Config, GridSettingsReadANewGeneratorDataFileAndTheSaveNamesIt)
{
    CityWindow w;
    // The generator data's current file name is recorded, so a refused load can be shown to leave
    // it in place.
    const auto previous = model::GeneratorData::filename();
    const QString bad = writeFile(QStringLiteral("bad.xml"), "<not closed");
    auto* ui = new HexBorderSettingsUI;
    ui->setMapPanel(w.canvas);
    std::unique_ptr<QWidget> window(ui->getPanel());
    window->show();
    prompter->files = {bad};
    ui->getDataFileButton()->click();
    // The button shows only the file name, not the whole path.
    EXPECT_EQ(ui->getDataFileButton()->text(), QStringLiteral("bad.xml"));
    ui->getSaveButton()->click();
    // The unreadable XML is refused at Save with one box. The map and the loaded generator data
    // keep their previous file.
    EXPECT_EQ(prompter->titles(), QStringList{QStringLiteral("Generator Data Not Read")});
    EXPECT_EQ(model::GeneratorData::filename(), previous);
    EXPECT_NE(w.doc->getGeneratorDataFile(), bad);
    EXPECT_TRUE(window->isVisible());
}

// ---- the Configure menu -----------------------------------------------------------------------

TEST_F(Config, ConfigureItemsOpenTheirWindows)
{
    CityWindow w;
    QMenu* configure = nullptr;
    // The Configure menu is found by its text among the canvas menu bar's actions.
    for (QAction* a : w.canvas->getMenuBar()->actions())
        if (a->text() == QLatin1String("Configure"))
            configure = a->menu();
    ASSERT_NE(configure, nullptr);
    // The table windows open that high, and wider where their columns need it (see
    // TableWindowsKeepTheirHeightAndGrowOnlyAsWideAsTheirColumns); the grid panel at exactly that size.
    const std::map<QString, std::pair<QString, QSize>> expected = {
        {QStringLiteral("Line Styles"), {QStringLiteral("Configure Line Styles"), QSize(800, 400)}},
        {QStringLiteral("Text Styles"), {QStringLiteral("Configure Text Styles"), QSize(800, 400)}},
        {QStringLiteral("Textures"), {QStringLiteral("Configure Textures"), QSize(800, 400)}},
        {QStringLiteral("Map Items"), {QStringLiteral("Configure Map Items"), QSize(800, 400)}},
        {QStringLiteral("Grid/Misc"), {QStringLiteral("Configure Grid"), QSize(800, 280)}},
    };
    for (QAction* a : configure->actions()) {
        SCOPED_TRACE(a->text().toStdString());
        const auto it = expected.find(a->text());
        ASSERT_NE(it, expected.end());
        // The window that opened is found among the visible top-level windows by its expected
        // title.
        a->trigger();
        QWidget* opened = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->windowTitle() == it->second.first)
                opened = top;
        ASSERT_NE(opened, nullptr);
        // Only the grid panel must match exactly. The table windows may be wider but keep the
        // height.
        if (a->text() == QLatin1String("Grid/Misc")) {
            EXPECT_EQ(opened->size(), it->second.second);
        } else {
            EXPECT_GE(opened->width(), it->second.second.width());
            EXPECT_EQ(opened->height(), it->second.second.height());
        }
        opened->close();
    }
    // No item may show the Beta Feature box.
    EXPECT_FALSE(prompter->titles().contains(QStringLiteral("Beta Feature")));
}

namespace {

// The room a text field gives its text: the style's contents rectangle less the field's text
// margins and the two pixels it keeps on each side of the text.
int fieldRoom(const QLineEdit* field)
{
    // The frame option is filled from the field itself, so the style measures the field's real
    // rectangle and frame.
    QStyleOptionFrame option;
    option.initFrom(field);
    option.rect = field->rect();
    // A framed field's border width comes from the style's default frame width. An unframed field
    // has none.
    option.lineWidth = field->hasFrame() ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field) : 0;
    const QRect contents = field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field);
    return contents.marginsRemoved(field->textMargins()).width() - 4;
}

// The texts a table cell shows (or may show: every choice of a list, the other text of a
// toggle, the ends of a number field's range) and the width its style lays out for them; no
// texts for a cell that shows none of its own (a colour button, an image).
struct CellText {
    QStringList texts;
    int room = 0;
};

CellText cellText(QWidget* cell)
{
    QStyle* style = cell->style();
    // A colour chooser shows a colour, not text, so it has nothing to measure.
    if (dynamic_cast<util::ColorChooser*>(cell))
        return {};
    // The range ends are measured too, so the widest value the field can hold must fit. A spin box
    // from 0 to 100 adds "0" and "100".
    if (auto* spinner = qobject_cast<QAbstractSpinBox*>(cell)) {
        QStringList texts{spinner->text()};
        if (auto* whole = qobject_cast<QSpinBox*>(cell))
            texts << QString::number(whole->minimum()) << QString::number(whole->maximum());
        if (auto* real = qobject_cast<QDoubleSpinBox*>(cell))
            texts << real->textFromValue(real->minimum()) << real->textFromValue(real->maximum());
        // A spin box draws its text in its inner line edit, so that field's room is used.
        return {texts, fieldRoom(spinner->findChild<QLineEdit*>())};
    }
    if (auto* field = qobject_cast<QLineEdit*>(cell))
        return {{field->text()}, fieldRoom(field) - 1}; // and the cursor after the last character
    // Every item of a list is measured, because any item may become the one shown.
    if (auto* list = qobject_cast<QComboBox*>(cell)) {
        QStyleOptionComboBox option;
        option.initFrom(list);
        option.rect = list->rect();
        option.editable = list->isEditable();
        option.frame = list->hasFrame();
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts << list->itemText(i);
        // The label is drawn one pixel in from each side of the edit field.
        return {texts,
                style->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list).width() - 2};
    }
    // A button without text is an icon or colour cell and is skipped.
    if (auto* button = qobject_cast<QAbstractButton*>(cell)) {
        if (button->text().isEmpty())
            return {};
        QStyleOptionButton option;
        option.initFrom(button);
        option.rect = button->rect();
        option.text = button->text();
        QStringList texts{button->text()};
        // A remove button toggles its text when clicked, so both texts must fit.
        if (button->text() == SettingsUI::removeText())
            texts << SettingsUI::toBeRemovedText();
        // A check box's text area lies beside its indicator, so it uses the check box contents
        // rectangle, not the push button's.
        const bool check = qobject_cast<QCheckBox*>(cell) != nullptr;
        const QRect contents =
            style->subElementRect(check ? QStyle::SE_CheckBoxContents : QStyle::SE_PushButtonContents, &option, button);
        return {texts, contents.width()};
    }
    if (auto* label = qobject_cast<QLabel*>(cell)) {
        if (label->text().isEmpty())
            return {};
        // A label's text gets its contents rectangle less its margin on both sides.
        return {{label->text()}, label->contentsRect().width() - 2 * label->margin()};
    }
    return {};
}

// The window a menu item opens.
QWidget* openFromMenu(QMenuBar* menus, const char* menu, const char* itemText)
{
    // If several items match, the last match is triggered. Null is returned when no item has the
    // text.
    QAction* item = nullptr;
    for (QAction* m : menus->actions())
        if (m->text() == QLatin1String(menu))
            for (QAction* a : m->menu()->actions())
                if (a->text() == QLatin1String(itemText))
                    item = a;
    if (!item)
        return nullptr;
    // The top-level windows are recorded before triggering, so the new window is the visible one
    // not in this list.
    const QWidgetList before = QApplication::topLevelWidgets();
    item->trigger();
    QWidget* window = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && !before.contains(top))
            window = top;
    return window;
}

// A layout request climbs the parents one event at a time.
void settleLayouts()
{
    // Five rounds of event processing let a nested layout request reach the top-level window.
    for (int settle = 0; settle < 5; ++settle)
        QApplication::processEvents();
}

// Every header and value of every column of the window's table shows whole, no cell reaches
// into the next column, and the window is on the screen and shows every column.
void expectWholeTable(QWidget* window, int leastTexts)
{
    // Each table window holds one TableScrollArea. Its widget's grid layout holds the cells.
    auto* scroll = window->findChild<TableScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    auto* grid = qobject_cast<QGridLayout*>(scroll->widget()->layout());
    ASSERT_NE(grid, nullptr);
    int checked = 0;
    // Cells are gathered by row and then by column. std::map keeps the columns in order, so
    // neighbours can be compared below.
    std::map<int, std::map<int, QWidget*>> rows;
    for (int i = 0; i < grid->count(); ++i) {
        QWidget* cell = grid->itemAt(i)->widget();
        // Spacers and hidden widgets have no visible text to check.
        if (!cell || !cell->isVisible())
            continue;
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
        rows[row][column] = cell;
        QList<QWidget*> parts{cell};
        // A header of a label and a check box.
        if (cell->metaObject() == &QWidget::staticMetaObject)
            parts = cell->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        for (QWidget* part : parts) {
            const CellText shown = cellText(part);
            for (const QString& text : shown.texts) {
                EXPECT_GE(shown.room, part->fontMetrics().horizontalAdvance(text))
                    << "\"" << text.toStdString() << "\" in a " << part->metaObject()->className();
                ++checked;
            }
        }
    }
    // A minimum number of checked texts keeps the test from passing on an empty or unlaid table.
    EXPECT_GE(checked, leastTexts);
    for (const auto& [row, cells] : rows)
        for (auto it = cells.begin(); std::next(it) != cells.end(); ++it)
            EXPECT_LT(it->second->geometry().right(), std::next(it)->second->x())
                << "row " << row << " column " << it->first;

    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(screen.contains(window->frameGeometry()))
        << window->frameGeometry().width() << "x" << window->frameGeometry().height();
    // No horizontal scroll bar, and the viewport is at least as wide as the table's minimum, so
    // every column shows.
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
    EXPECT_GE(scroll->viewport()->width(), scroll->widget()->minimumSizeHint().width());
    // A table taller than the screen scrolls.
    if (scroll->widget()->sizeHint().height() > screen.height()) {
        EXPECT_TRUE(scroll->verticalScrollBar()->isVisible());
    }
}

} // namespace

TEST_F(Config, TableWindowsShowEveryHeaderAndValueWhole)
{
    cityfixture::loadPackagedGeneratorData();
    CityWindow city;
    auto* hexFrame = new QMainWindow;
    auto hexDoc = std::make_shared<MapData>(20, 16, QString());
    hexDoc->setHexWidth(20);
    hexDoc->setHexHeight(18);
    hexFrame->setCentralWidget(new HexMapPanel(hexDoc, hexFrame, nullptr, nullptr, nullptr, QString()));
    hexFrame->resize(1000, 700);
    hexFrame->show();
    // The widths and screen checks below are judged against a known 1920 by 1080 screen.
    ASSERT_EQ(QGuiApplication::primaryScreen()->availableGeometry().size(), QSize(1920, 1080));

    struct Case {
        const char* tool;
        QMenuBar* menus;
        const char* menu;
        const char* item;
    };
    const Case cases[] = {
        {"city", city.canvas->getMenuBar(), "Configure", "Line Styles"},
        {"city", city.canvas->getMenuBar(), "Configure", "Text Styles"},
        {"city", city.canvas->getMenuBar(), "Configure", "Textures"},
        {"city", city.canvas->getMenuBar(), "Configure", "Map Items"},
        {"city", city.canvas->getMenuBar(), "Generate", "Buildings"},
        {"city", city.canvas->getMenuBar(), "Generate", "Vegetation"},
        {"hex", hexFrame->menuBar(), "Configure", "Line Styles"},
        {"hex", hexFrame->menuBar(), "Configure", "Map Items"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tool) + " " + c.menu + " > " + c.item);
        QWidget* window = openFromMenu(c.menus, c.menu, c.item);
        ASSERT_NE(window, nullptr);
        settleLayouts();
        // At least 20 texts per window, so a window that failed to build its rows cannot pass.
        expectWholeTable(window, 20);
        window->close();
    }
    delete hexFrame;
    model::GeneratorData::reset();
}

TEST_F(Config, TableWindowsKeepTheirHeightAndGrowOnlyAsWideAsTheirColumns)
{
    cityfixture::loadPackagedGeneratorData();
    CityWindow city;
    auto* hexFrame = new QMainWindow;
    auto hexDoc = std::make_shared<MapData>(20, 16, QString());
    hexFrame->setCentralWidget(new HexMapPanel(hexDoc, hexFrame, nullptr, nullptr, nullptr, QString()));
    hexFrame->resize(1000, 700);
    hexFrame->show();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();

    struct Case {
        const char* tool;
        QMenuBar* menus;
        const char* menu;
        const char* item;
        QSize given;
    };
    const Case cases[] = {
        {"city", city.canvas->getMenuBar(), "Configure", "Line Styles", {800, 400}},
        {"city", city.canvas->getMenuBar(), "Configure", "Text Styles", {800, 400}},
        {"city", city.canvas->getMenuBar(), "Configure", "Textures", {800, 400}},
        {"city", city.canvas->getMenuBar(), "Configure", "Map Items", {800, 400}},
        {"city", city.canvas->getMenuBar(), "Generate", "Buildings", {780, 400}},
        {"hex", hexFrame->menuBar(), "Configure", "Line Styles", {800, 400}},
        {"hex", hexFrame->menuBar(), "Configure", "Textures", {800, 400}},
        {"hex", hexFrame->menuBar(), "Configure", "Map Items", {800, 400}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tool) + " " + c.menu + " > " + c.item);
        QWidget* window = openFromMenu(c.menus, c.menu, c.item);
        ASSERT_NE(window, nullptr);
        settleLayouts();
        auto* scroll = window->findChild<TableScrollArea*>();
        ASSERT_NE(scroll, nullptr);
        // The table's preferred width, used both as what the window must fit and as the limit on
        // widening.
        const int need = scroll->widget()->sizeHint().width();
        // Each window's size and column need are printed to the test log for reference.
        std::printf("%s %s > %s: %d x %d, columns %d\n", c.tool, c.menu, c.item, window->width(), window->height(), need);
        // The height stays exactly as given. Taller tables scroll instead of growing.
        EXPECT_EQ(window->height(), c.given.height());
        if (scroll->widget()->sizeHint().height() > scroll->viewport()->height()) {
            EXPECT_TRUE(scroll->verticalScrollBar()->isVisible()) << "the rows scroll";
        }
        EXPECT_GE(window->width(), c.given.width());
        EXPECT_LE(window->frameGeometry().width(), screen.width());
        EXPECT_TRUE(screen.contains(window->frameGeometry()));
        EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible()) << "every column shows";
        EXPECT_GE(scroll->viewport()->width(), need);
        if (window->width() > c.given.width()) {
            // Room is kept for the vertical scroll bar whether or not the rows need it yet.
            const int bar = scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll->verticalScrollBar());
            // Spare room is the viewport less the scroll bar width if the bar is hidden, less the
            // need. With a viewport of 820, a hidden bar of 15 and a need of 805, spare is 0.
            const int spare = scroll->viewport()->width() + (scroll->verticalScrollBar()->isVisible() ? 0 : -bar) - need;
            EXPECT_LE(spare, 0) << "widened no further than the columns need";
        }
        window->close();
    }
    delete hexFrame;
    model::GeneratorData::reset();
}

TEST_F(Config, EscapeActsAsCancelOrCloseInEveryWindowOfTheMenus)
{
    cityfixture::loadPackagedGeneratorData();
    CityWindow city;
    // Two crossing highways give the wall and street windows their centre.
    for (const auto& ends : {std::pair{QPoint(0, 2400), QPoint(6000, 2400)}, std::pair{QPoint(3000, 0), QPoint(3000, 4800)}}) {
        auto road = std::make_shared<Line>(QStringLiteral("highway"), QStringLiteral("infrastructure"),
                                           QColor(Qt::black), 120.0, Line::Style::SOLID, false,
                                           Line::Creation_Style::BASIC);
        road->addPtx(makePoint(ends.first));
        road->addPtx(makePoint(ends.second));
        city.doc->addLine(road);
    }
    auto* hexFrame = new QMainWindow;
    auto hexDoc = std::make_shared<MapData>(20, 16, QString());
    hexFrame->setCentralWidget(new HexMapPanel(hexDoc, hexFrame, nullptr, nullptr, nullptr, QString()));
    hexFrame->resize(1000, 700);
    hexFrame->show();

    struct Case {
        QMenuBar* menus;
        const char* menu;
        const char* item;
    };
    QMenuBar* c = city.canvas->getMenuBar();
    const Case cases[] = {
        {c, "Configure", "Line Styles"}, {c, "Configure", "Text Styles"}, {c, "Configure", "Textures"},
        {c, "Configure", "Map Items"},   {c, "Configure", "Grid/Misc"},   {c, "Generate", "Harbor/Coast"},
        {c, "Generate", "River"},        {c, "Generate", "Highways"},     {c, "Generate", "Wall"},
        {c, "Generate", "Streets"},      {c, "Generate", "Buildings"},    {c, "Generate", "Vegetation"},
        {hexFrame->menuBar(), "Configure", "Line Styles"},
        {hexFrame->menuBar(), "Configure", "Grid"},
    };
    // The lines are copied so the end of the test can show that no generate window changed the
    // map.
    const auto linesBefore = city.doc->getLinesx();
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.menu) + " > " + k.item);
        // QPointer turns null if Escape deletes the window, so the checks below do not touch a
        // destroyed widget.
        QPointer<QWidget> window = openFromMenu(k.menus, k.menu, k.item);
        ASSERT_FALSE(window.isNull());
        settleLayouts();
        // Pressed in a field of the window (which has no use for it), or on the window itself.
        QWidget* from = window;
        // A spin box is tried first, then a list, then a line edit, so Escape is pressed inside a
        // field that has its own key handling.
        if (auto* spinner = window->findChild<QAbstractSpinBox*>())
            from = spinner;
        else if (auto* list = window->findChild<QComboBox*>())
            from = list;
        else if (auto* field = window->findChild<QLineEdit*>())
            from = field;
        const std::string kind = from->metaObject()->className();
        prompter->asked.clear();
        QTest::keyClick(from, Qt::Key_Escape);
        settleLayouts();
        // Deferred deletes are run so a window closed with deleteLater is gone before its pointer
        // is checked.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(window.isNull() || !window->isVisible()) << "pressed in a " << kind;
        // Escape must close without asking anything.
        EXPECT_TRUE(prompter->boxes().empty());
        if (window)
            window->close();
    }
    EXPECT_EQ(city.doc->getLinesx(), linesBefore) << "no phase ran";
    delete hexFrame;
    model::GeneratorData::reset();
}

TEST_F(Config, RowsAddedLaterFitTheirColumnsAndWidenTheWindow)
{
    cityfixture::loadPackagedGeneratorData();
    // An empty text-style table opens narrow; the rows' font lists are wider than its headers.
    TextSetting::TEXT_SETTINGS().clear();
    CityWindow city;
    struct Case {
        const char* menu;
        const char* item;
        int addedRows;
    };
    // Each case gives the menu item and how many rows to add before checking the table again.
    const Case cases[] = {{"Configure", "Text Styles", 2}, {"Configure", "Line Styles", 1}, {"Generate", "Vegetation", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.menu) + " > " + c.item);
        QWidget* window = openFromMenu(city.canvas->getMenuBar(), c.menu, c.item);
        ASSERT_NE(window, nullptr);
        settleLayouts();
        const int widthBefore = window->width();
        QPushButton* add = nullptr;
        // The add button is found by its text, since the windows reached from the menu do not
        // share a type.
        for (QPushButton* b : window->findChildren<QPushButton*>())
            if (b->text() == QLatin1String("Add Row"))
                add = b;
        ASSERT_NE(add, nullptr);
        for (int i = 0; i < c.addedRows; ++i)
            add->click();
        settleLayouts();
        expectWholeTable(window, 10);
        // Only the text style window must widen, because its added font lists are wider than its
        // headers.
        if (QLatin1String(c.item) == QLatin1String("Text Styles")) {
            EXPECT_GT(window->width(), widthBefore);
        }
        window->close();
    }
    model::GeneratorData::reset();
}

TEST_F(Config, ChoosersShowTheirTitleAndFilters)
{
    auto* textures = new TextureSettingsUI(TextureSetting::TEXTURES());
    auto texturesWindow = show(textures);
    auto* items = new MapItemSettingsUI();
    auto itemsWindow = show(items);
    auto* frame = new ImportMapObjectFrame(nullptr);
    frame->show();
    // Each entry gives a label, the click that opens the chooser, the chooser's kind and its
    // title.
    shelltest::expectChoosers(
        *prompter,
        {
            {"texture image", [&] { textures->getFileChooserButtons()[0]->click(); }, "open",
             "Click to select Image", {}},
            {"map item Select File", [&] { items->getFileChooserButtons()[0]->click(); }, "open",
             "Select graphic file:", {}},
            {"custom object Browse", [&] { frame->getBrowseButton()->click(); }, "open", "Select graphic file:", {}},
            {"Export Settings", [&] { textures->getSaveSettingsButton()->click(); }, "save", "Export Settings", {}},
            {"Import Settings",
             [&] {
                 // Option 1 merges, so the question lets the Import chooser open. Cancel would end
                 // the import before the chooser.
                 prompter->options = {1};
                 textures->getLoadSettingsButton()->click();
             },
             "open", "Import Settings", {}},
        });
    frame->close();
}

TEST_F(Config, RemoveCustomMapItemTakesTheEntryItsButtonAndItsItemsAsOneUndoStep)
{
    CityWindow w;
    // The palette's map item buttons are listed by their action commands, which are the catalogue
    // keys.
    const auto buttonKeys = [&] {
        QStringList keys;
        for (QToolButton* b : w.palette->getMapItemButtons())
            keys << util::actionCommand(b);
        return keys;
    };

    // Without custom entries there is nothing to choose from.
    EXPECT_EQ(w.palette->removeCustomMapItem(), std::nullopt);
    EXPECT_EQ(prompter->titles(), QStringList{QStringLiteral("Remove Custom Map Item")});
    EXPECT_EQ(prompter->boxes()[0].kind, QStringLiteral("message"));

    QImage art(12, 12, QImage::Format_ARGB32);
    art.fill(Qt::red);
    for (const QString& name : {QStringLiteral("My-Tower"), QStringLiteral("My-Well")}) {
        // Two custom entries with a 12 by 12 image. updateMapItems then gives each one a palette
        // button.
        auto entry = std::make_shared<MapItemSetting>(name, name, name, dir.filePath(name + ".png"), QString(),
                                                      QString(), QString(), art, QImage(), QImage());
        entry->setCustom(true);
        MapItemSetting::mapItems().put(name, entry);
    }
    w.palette->updateMapItems();
    const int entries = MapItemSetting::mapItems().size();
    auto* ui = new MapItemSettingsUI();
    auto window = show(ui, w.canvas);
    auto tower1 = placed(QStringLiteral("My-Tower"));
    auto tower2 = placed(QStringLiteral("My-Tower"));
    auto inn = placed(QStringLiteral("Inn"));
    for (const auto& item : {tower1, inn, tower2})
        w.doc->addMapItem(item);
    // The current map item is one of the towers, so removing My-Tower must clear it.
    MapItem::currentMapItem = tower2;
    // The undo stack's mark is recorded so the removal can be shown to add exactly one step.
    const int undoSteps = w.doc->getUndoStack().getCurrentMark();

    // Cancel changes nothing.
    prompter->asked.clear();
    // No item is queued, so the question is cancelled. It offers only the custom keys as choices.
    ui->getRemoveCustomButton()->click();
    ASSERT_EQ(prompter->boxes().size(), 1u);
    EXPECT_EQ(prompter->boxes()[0].kind, QStringLiteral("item"));
    EXPECT_EQ(prompter->boxes()[0].type, Prompter::Kind::Question);
    EXPECT_EQ(prompter->boxes()[0].text, HexBar::removeCustomMapItemText());
    EXPECT_EQ(prompter->boxes()[0].filters, (QStringList{QStringLiteral("My-Tower"), QStringLiteral("My-Well")}));
    EXPECT_EQ(MapItemSetting::mapItems().size(), entries);
    EXPECT_EQ(w.doc->getMapItemsx().size(), 3);

    // Choosing My-Tower removes its catalogue entry, its palette button and both placed towers,
    // leaving only the inn.
    prompter->items = {QStringLiteral("My-Tower")};
    ui->getRemoveCustomButton()->click();
    EXPECT_FALSE(MapItemSetting::mapItems().contains(QStringLiteral("My-Tower")));
    EXPECT_EQ(MapItemSetting::mapItems().size(), entries - 1);
    EXPECT_FALSE(buttonKeys().contains(QStringLiteral("My-Tower")));
    EXPECT_TRUE(buttonKeys().contains(QStringLiteral("My-Well")));
    EXPECT_EQ(w.doc->getMapItemsx(), (QList<MapItemPtr>{inn}));
    EXPECT_EQ(MapItem::currentMapItem, nullptr);
    EXPECT_EQ(w.doc->getUndoStack().getCurrentMark(), undoSteps + 1);

    // Applying the dialog afterwards does not bring the entry back.
    ui->getSaveButton()->click();
    EXPECT_FALSE(MapItemSetting::mapItems().contains(QStringLiteral("My-Tower")));
    EXPECT_TRUE(MapItemSetting::mapItems().contains(QStringLiteral("My-Well")));

    // One undo brings both towers back; redo takes them again.
    w.doc->undo();
    EXPECT_EQ(w.doc->getMapItemsx().size(), 3);
    EXPECT_TRUE(w.doc->getMapItemsx().contains(tower1));
    EXPECT_TRUE(w.doc->getMapItemsx().contains(tower2));
    w.doc->redo();
    EXPECT_EQ(w.doc->getMapItemsx(), (QList<MapItemPtr>{inn}));
}

TEST_F(Config, AddedTextureRowWithAJpegTileIsAppliedWithItsImage)
{
    QImage tile(16, 16, QImage::Format_RGB32);
    tile.fill(QColor(90, 60, 30));
    ASSERT_TRUE(tile.save(dir.filePath("mud.jpeg"), "JPEG"));
    auto* ui = new TextureSettingsUI(TextureSetting::TEXTURES());
    auto window = show(ui);
    ui->getAddButton()->click();
    // The added row is the last one.
    const int r = ui->rowCount() - 1;
    ui->getKeyFields()[r]->setText(QStringLiteral("mud"));
    prompter->files = {dir.filePath("mud.jpeg")};
    // The chooser's answer fills the row's file field, and Apply reads the tile from it.
    ui->getFileChooserButtons()[r]->click();
    EXPECT_EQ(ui->getFileFields()[r]->text(), dir.filePath("mud.jpeg"));
    ui->getSaveButton()->click();
    const auto mud = TextureSetting::TEXTURES().get(QStringLiteral("mud"));
    ASSERT_TRUE(mud);
    EXPECT_TRUE(mud->isCustomTexture());
    EXPECT_EQ(mud->getImage().size(), QSize(16, 16));
    // 18 entries, which takes the textures loaded before this test to be 17 plus mud.
    EXPECT_EQ(TextureSetting::TEXTURES().size(), 18);
}
