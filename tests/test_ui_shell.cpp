// The application shell: start-up and exits, the new-city dialogs, the editor window's life.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/stat.h>

#include "app/EditorWindow.h"
#include "base/PackagedImageCache.h"
#include "app/StartWindow.h"
#include "app/Townsketcher.h"
#include "canvas/CityMapPanel.h"
#include "panels/SettingsBar.h"
#include "dialogs/NewCityDialog.h"
#include "model/GeneratorData.h"
#include "model/MapData.h"
#include "model/MapItem.h"
#include "model/LineSetting.h"
#include "model/MapItemSetting.h"
#include "model/TableLoader.h"
#include "model/TextureSetting.h"
#include "util/ColorChooser.h"
#include "TestSupport.h"
#include "test_ui_shell_support.h"

using namespace mapgen;
using shelltest::Asked;
using shelltest::ShellGuard;
using shelltest::startApp;
using shelltest::waitFor;

TEST(ShellDialogs, DefaultsOfBothDialogs)
{
    ShellGuard guard;
    // Each pass builds a fresh dialog, first the blank variant and then the complete one, so the
    // expectations below run once per variant and neither dialog's state can leak into the other.
    for (const bool complete : {false, true}) {
        NewCityDialog dialog(complete);
        EXPECT_EQ(dialog.windowTitle(),
                  complete ? QStringLiteral("Create a New Complete City") : QStringLiteral("Create a New Blank City"));
        // Population is free text rather than a spinner, so its default is compared as the string
        // "5000"; it is parsed only when options() is asked for.
        EXPECT_EQ(dialog.populationField()->text(), QStringLiteral("5000"));
        // Width, height and hex height all share the range 10 to 300; only their starting values
        // differ (120, 100 and 10).
        for (auto [spinner, value] : {std::pair{dialog.widthSpinner(), 120}, std::pair{dialog.heightSpinner(), 100},
                                      std::pair{dialog.hexHeightSpinner(), 10}}) {
            EXPECT_EQ(spinner->value(), value);
            EXPECT_EQ(spinner->minimum(), 10);
            EXPECT_EQ(spinner->maximum(), 300);
        }
        // Only the complete variant has the four chance spinners, each a percentage from 0 to 100;
        // the blank dialog leaves them null, which the else branch checks through the harbour
        // spinner.
        if (complete) {
            const std::pair<QSpinBox*, int> chances[] = {{dialog.harborSpinner(), 85},
                                                         {dialog.riverSpinner(), 85},
                                                         {dialog.wallSpinner(), 5},
                                                         {dialog.forestSpinner(), 25}};
            for (auto [spinner, value] : chances) {
                ASSERT_NE(spinner, nullptr);
                EXPECT_EQ(spinner->value(), value);
                EXPECT_EQ(spinner->minimum(), 0);
                EXPECT_EQ(spinner->maximum(), 100);
            }
        } else {
            EXPECT_EQ(dialog.harborSpinner(), nullptr);
        }
        // The six override rows come in a fixed order: data, line styles, text styles, textures,
        // map items, interior maps. Each row starts on its default entry, so nothing is overridden
        // until the user picks otherwise.
        const char* firstEntries[] = {"Use Default Data",       "Use Default Line Styles", "Use Default Text Styles",
                                      "Use Default Textures",   "Use Default Map Items",   "Don't Setup Interior Maps"};
        for (int i = 0; i < 6; ++i) {
            const auto& row = dialog.overrideRow(i);
            EXPECT_EQ(row.choice->currentText(), QString::fromLatin1(firstEntries[i]));
            EXPECT_EQ(row.button->size(), QSize(300, 25));
            // Row 5, the interior maps row, picks a folder; every other row picks a single file,
            // and the button caption says which.
            EXPECT_EQ(row.button->text(), i == 5 ? QStringLiteral("Choose Folder...") : QStringLiteral("Choose File..."));
        }
        // With every field left at its default, options() succeeds: the population parses to 5000,
        // complete echoes the constructor flag, and the data row is not an override.
        const auto options = dialog.options();
        ASSERT_TRUE(options.has_value());
        EXPECT_EQ(options->population, 5000);
        EXPECT_EQ(options->complete, complete);
        EXPECT_FALSE(options->data.override);
    }
}

TEST(ShellDialogs, PopulationMustBeAWholeNumber)
{
    // parsePopulation accepts only a whole signed number in int range. A suffix, a leading space,
    // an empty string, a decimal point, or a value beyond 2147483647 such as 99999999999 all give
    // nullopt. Zero and negatives still parse here; refusing them is populationProblem's job,
    // tested further down.
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"5000", 5000}, {"-3", -3}, {"0", 0}, {"12a", std::nullopt}, {" 12", std::nullopt},
        {"", std::nullopt}, {"1.5", std::nullopt}, {"99999999999", std::nullopt}};
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(NewCityDialog::parsePopulation(QString::fromLatin1(text)), expected) << text;
}

TEST(ShellDialogs, ChooserButtonTakesTheFileNameAndMovesTheSharedFolder)
{
    ShellGuard guard;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString where = dir.filePath(QStringLiteral("some/where"));
    const QString interiors = dir.filePath(QStringLiteral("some/interiors"));
    ASSERT_TRUE(QDir().mkpath(where) && QDir().mkpath(interiors));
    const QString lines = where + QStringLiteral("/lines.properties");
    ASSERT_TRUE(QFile::copy(testsupport::resourcePath(QStringLiteral("city-linesettings.properties")), lines));
    // The scripted prompter answers choosers from this queue in order: the first click receives
    // the line-styles file and the second the interiors folder.
    guard.prompter->files.push_back(lines);
    guard.prompter->files.push_back(interiors);
    // The shared folder is seeded with a known value, so the test can see that the chooser opened
    // there.
    Sketcher::setLastUsedDirectory(QStringLiteral("/tmp/start"));
    NewCityDialog dialog(true);
    dialog.overrideRow(1).button->click();
    // For a chooser call, the recorded text is the folder it opened in.
    EXPECT_EQ(guard.prompter->asked.at(0).text, QStringLiteral("/tmp/start")); // opened in the shared folder
    // A file row shows only the chosen file's name, while the folder row further down shows the
    // whole path.
    EXPECT_EQ(dialog.overrideRow(1).button->text(), QStringLiteral("lines.properties"));
    // Choosing a file moves the shared folder to that file's directory, so the next chooser, in
    // this dialog or elsewhere, opens beside it.
    EXPECT_EQ(Sketcher::lastUsedDirectory(), where);
    dialog.overrideRow(5).button->click();
    EXPECT_EQ(dialog.overrideRow(5).button->text(), interiors);
    // The choice box alone decides: a chosen file with the default entry is not an override.
    auto options = dialog.options();
    EXPECT_FALSE(options->lineStyles.override);
    // The chosen path is kept even though the row is not an override, so switching the choice box
    // later would use it without asking again.
    EXPECT_EQ(options->lineStyles.path, lines);
}

namespace {

// Checks use EXPECT rather than ASSERT because gtest's ASSERT macros need a void function. On a
// failed write the failure is reported, and the path is still returned.
QString writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    EXPECT_EQ(f.write(bytes), bytes.size());
    return path;
}

// Tells the chooser's files apart from the boxes shown.
std::vector<Asked> messagesOf(const shelltest::ScriptedPrompter& prompter)
{
    std::vector<Asked> out;
    // Only entries of kind "message" are kept; chooser requests are recorded in the same list and
    // are dropped here.
    for (const Asked& a : prompter.asked)
        if (a.kind == QStringLiteral("message"))
            out.push_back(a);
    return out;
}

} // namespace

// A style table the user picks is read and checked at once; one that cannot be used is refused
// with a box naming the file and why, and the row keeps its earlier choice.
TEST(ShellDialogs, UnusableStyleTablesAreRefusedWhenChosen)
{
    ShellGuard guard;
    // The line-style table is reset first, so the check at the end that nothing was loaded cannot
    // be satisfied by an earlier test's data.
    model::LineSetting::resetForTests();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString good = dir.filePath(QStringLiteral("good.properties"));
    ASSERT_TRUE(QFile::copy(testsupport::resourcePath(QStringLiteral("city-linesettings.properties")), good));
    // An empty file lacks even the "linesettings" line, so it is refused for that reason rather
    // than for missing line types.
    const QString empty = writeBytes(dir.filePath(QStringLiteral("empty.properties")), {});
    // This table names only "road", so the refusal lists the required types it lacks, "highway"
    // and "stone-wall".
    const QString partial = writeBytes(dir.filePath(QStringLiteral("partial.properties")),
                                       "linesettings=road\nroad.style=SOLID\n");
    const QString big = dir.filePath(QStringLiteral("big.properties"));
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file is resized to one byte past MAX_TABLE_BYTES without any data being written;
        // that single extra byte is enough to trip the size check.
        ASSERT_TRUE(f.resize(model::TableLoader::MAX_TABLE_BYTES + 1));
    }
    const QString fifo = dir.filePath(QStringLiteral("pipe.properties"));
    // A named pipe exists on disk but is not a regular file. mkfifo returns 0 on success, and 0600
    // makes it readable and writable by the owner only.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Every refusal made at choosing time ends with this sentence, after a blank line.
    const QString keeps = QStringLiteral("\n\nThe row keeps its earlier choice.");

    // One scripted click per case. The row is the index passed to overrideRow, and an empty title
    // marks a file that must be accepted.
    struct Case {
        int row;
        QString file;
        QString title; // empty: accepted
        QString text;
    };
    // Order matters: the good file comes first, so row 1 already holds it when the later row-1
    // refusals must leave it in place.
    const std::vector<Case> cases = {
        {1, good, {}, {}},
        {1, empty, QStringLiteral("Line Styles Refused"),
         QStringLiteral("empty.properties cannot be used as line styles:\n"
                        "it holds no line styles: its \"linesettings\" line is missing.")},
        {1, partial, QStringLiteral("Line Styles Refused"),
         QStringLiteral("partial.properties cannot be used as line styles:\n"
                        "the line types \"highway\" and \"stone-wall\" are missing.")},
        {1, big, QStringLiteral("Line Styles Refused"),
         QStringLiteral("big.properties cannot be used as line styles:\nit is larger than 16 MB.")},
        {2, fifo, QStringLiteral("Text Styles Refused"),
         QStringLiteral("pipe.properties cannot be used as text styles:\nit is not a regular file.")},
        {3, QStringLiteral("/dev/zero"), QStringLiteral("Textures Refused"),
         QStringLiteral("zero cannot be used as textures:\nit is not a regular file.")},
        {4, big, QStringLiteral("Map Items Refused"),
         QStringLiteral("big.properties cannot be used as map items:\nit is larger than 16 MB.")},
    };
    // A single dialog serves all the cases, so each refusal can be checked against whatever the
    // row held before.
    NewCityDialog dialog(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        // The row's path and caption are captured before the click, so a refusal can be proved to
        // have left both unchanged.
        const QString pathBefore = dialog.overrideRow(c.row).path;
        const QString textBefore = dialog.overrideRow(c.row).button->text();
        // The record is cleared and the file queue replaced, so this click consumes exactly this
        // case's file and the boxes counted belong to it.
        guard.prompter->asked.clear();
        guard.prompter->files = {c.file};
        dialog.overrideRow(c.row).button->click();
        const auto boxes = messagesOf(*guard.prompter);
        if (c.title.isEmpty()) {
            EXPECT_TRUE(boxes.empty());
            // An accepted file is stored as an absolute path, however the chooser reported it.
            EXPECT_EQ(dialog.overrideRow(c.row).path, QFileInfo(c.file).absoluteFilePath());
            continue;
        }
        // Exactly one error box per refusal, titled for the kind of table, with the file name, the
        // cause and the closing sentence.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].type, Prompter::Kind::Error);
        EXPECT_EQ(boxes[0].title, c.title);
        EXPECT_EQ(boxes[0].text, c.text + keeps);
        EXPECT_EQ(dialog.overrideRow(c.row).path, pathBefore);
        EXPECT_EQ(dialog.overrideRow(c.row).button->text(), textBefore);
    }
    // After all the refusals, row 1 still shows the one file that was accepted.
    EXPECT_EQ(dialog.overrideRow(1).button->text(), QStringLiteral("good.properties"));
    EXPECT_TRUE(model::LineSetting::LINE_SETTINGS().isEmpty()) << "choosing checks, it does not load";
}

// The refusal is a real message box over the dialog, and it names the file.
TEST(ShellDialogs, ARefusedTableShowsAMessageBoxNamingTheFile)
{
    // Chooses from a script; messages go to the real box.
    class RealBoxes : public shelltest::ScriptedPrompter {
    public:
        // Records the call like the scripted prompter, then also shows a real box through the base
        // Prompter. That box is modal and does not return until it is dismissed.
        void message(QWidget* parent, Kind kind, const QString& title, const QString& text) override
        {
            shelltest::ScriptedPrompter::message(parent, kind, title, text);
            Prompter::message(parent, kind, title, text);
        }
    };
    ShellGuard guard;
    auto prompter = std::make_shared<RealBoxes>();
    // The custom prompter is installed in place of the one the guard set up, so message boxes
    // actually appear on screen.
    Prompter::setInstance(prompter);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString big = dir.filePath(QStringLiteral("huge-lines.properties"));
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // At 50 MB the file is far past the limit, and no data is written to make it that size.
        ASSERT_TRUE(f.resize(50 * 1024 * 1024));
    }
    prompter->files = {big};
    NewCityDialog dialog(true);
    // The dialog is shown so the refusal box has a visible parent to sit over.
    dialog.show();
    QString title;
    QString text;
    bool shown = false;
    QTimer poll;
    // The real box runs its own modal event loop, and timers keep firing inside it. The poll finds
    // the box as the active modal widget, records its title and text, and presses OK; without that
    // press the click below would never return.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown = box->isVisible();
            title = box->windowTitle();
            text = box->text();
            box->button(QMessageBox::Ok)->click();
        }
    });
    poll.start(20);
    // This call blocks inside the box's modal loop until the poll closes the box.
    dialog.overrideRow(1).button->click();
    poll.stop();
    ASSERT_TRUE(shown);
    EXPECT_EQ(title, QStringLiteral("Line Styles Refused"));
    EXPECT_TRUE(text.startsWith(QStringLiteral("huge-lines.properties cannot be used as line styles:\n"
                                               "it is larger than 16 MB.")))
        << text.toStdString();
    // The file name appears once in the text, so the message does not repeat it.
    EXPECT_EQ(text.count(QStringLiteral("huge-lines")), 1);
    // The row was still on its default before the refusal, so it keeps the default caption.
    EXPECT_EQ(dialog.overrideRow(1).button->text(), QStringLiteral("Choose File..."));
}

// A generator data file that cannot be used is refused where it is chosen, with a dialog, and a
// new city started with it anyway keeps the data in force.
TEST(ShellDialogs, AnUnusableGeneratorDataFileIsRefusedWithADialog)
{
    ShellGuard guard;
    // Generator data is reset so the closing check that choosing did not load anything starts from
    // empty.
    model::GeneratorData::reset();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString good = testsupport::fixturePath(QStringLiteral("gendata/small.xml"));
    const QString large = dir.filePath(QStringLiteral("large.xml"));
    const QString broken = dir.filePath(QStringLiteral("broken.xml"));
    {
        QFile file(large);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The payload alone is MAX_DATA_BYTES long, so with the XML wrapped around it the file is
        // larger than the limit by the wrapper's length.
        file.write(QByteArray("<datagen><quirks options=\"") + QByteArray(model::GeneratorData::MAX_DATA_BYTES, 'q')
                   + QByteArray("\"/></datagen>"));
        QFile bad(broken);
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        // The quirks element is never closed. The string is 27 characters long, and the reader
        // reports the mismatch at column 27, its last character.
        bad.write("<datagen><quirks></datagen>");
    }
    // Three files for three clicks on the data row. The good one is accepted first, and the two
    // refusals that follow leave the row on small.xml.
    guard.prompter->files = {good, large, broken};
    NewCityDialog dialog(true);
    for (int i = 0; i < 3; ++i)
        dialog.overrideRow(0).button->click();
    EXPECT_EQ(dialog.overrideRow(0).button->text(), QStringLiteral("small.xml"));
    EXPECT_EQ(dialog.overrideRow(0).path, QFileInfo(good).absoluteFilePath());
    // The same filter as messagesOf: only the boxes, not the chooser requests.
    std::vector<Asked> refusals;
    for (const Asked& a : guard.prompter->asked)
        if (a.kind == QStringLiteral("message"))
            refusals.push_back(a);
    ASSERT_EQ(refusals.size(), 2u);
    for (const Asked& a : refusals) {
        EXPECT_EQ(a.type, Prompter::Kind::Error);
        EXPECT_EQ(a.title, QStringLiteral("Generator Data Refused"));
    }
    EXPECT_EQ(refusals[0].text, QStringLiteral("large.xml cannot be used as generator data:\n"
                                               "the data is larger than 16 MB, the most generator data may hold.\n\n"
                                               "The generator data in use stays as it was."));
    // The XML reader's own sentence ends the cause: no second full stop after it.
    EXPECT_EQ(refusals[1].text.toStdString(), "broken.xml cannot be used as generator data:\n"
                                              "not well-formed XML at line 1, column 27: Opening and ending tag "
                                              "mismatch.\n\nThe generator data in use stays as it was.");
    EXPECT_TRUE(model::GeneratorData::dataProps()->empty()); // choosing reads, it does not load

    // The file is read again when the city starts: a refusal there is reported the same way.
    testing::internal::CaptureStdout();
    // The packaged data is loaded first, so there is data in force for the refused file to leave
    // untouched.
    Townsketcher::setupData(nullptr, {});
    // The data and file name in force are captured, so the refused start can be shown to change
    // neither.
    const auto before = model::GeneratorData::dataProps();
    const auto name = model::GeneratorData::filename();
    NewCityOptions options;
    options.data.override = true;
    options.data.path = large;
    QStringList reported;
    // The third argument receives each refusal as a title and a text; the lambda appends both, so
    // one refusal gives two entries.
    Townsketcher::setupData(&options, {}, [&](const QString& title, const QString& text) { reported << title << text; });
    // Captured output is thrown away; the capture only keeps set-up's printing out of the test
    // log.
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(reported.size(), 2);
    EXPECT_EQ(reported[0], QStringLiteral("Generator Data Refused"));
    EXPECT_EQ(reported[1], refusals[0].text);
    EXPECT_EQ(model::GeneratorData::dataProps(), before);
    EXPECT_EQ(model::GeneratorData::filename(), name);
    // The data is reset again so later tests do not inherit what this one loaded.
    model::GeneratorData::reset();
}

TEST(ShellStart, UnknownToolEndsWithMinusOne)
{
    ShellGuard guard;
    testing::internal::CaptureStderr();
    // An unknown tool name yields no window. The error goes to stderr, and the exit with -1 is
    // recorded by the guard instead of ending the process.
    EXPECT_EQ(Sketcher::startSketcher(std::nullopt, QStringLiteral("X"), QStringLiteral("mapgen.NoSuchTool")), nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("The main mapgen.NoSuchTool file was not found."), std::string::npos) << err;
    EXPECT_EQ(guard.exits, std::vector<int>{-1});
    // Standalone mode is still set after the failed start.
    EXPECT_TRUE(Sketcher::isStandalone());
}

TEST(ShellStart, BaseFrameGeometry)
{
    // On a 1366 by 768 screen the 400 by 630 frame is centred: (1366 - 400) / 2 = 483 and (768 -
    // 630) / 2 = 69.
    EXPECT_EQ(Sketcher::baseFrameSize(QSize(1366, 768)), QSize(400, 630));
    EXPECT_EQ(Sketcher::baseFramePosition(QSize(1366, 768)), QPoint(483, 69));
    // On a screen smaller than the frame, the frame shrinks to the screen's size and sits at the
    // origin.
    EXPECT_EQ(Sketcher::baseFrameSize(QSize(320, 240)), QSize(320, 240));
    EXPECT_EQ(Sketcher::baseFramePosition(QSize(320, 240)), QPoint(0, 0));
}

TEST(ShellStart, IconsByExactEnding)
{
    // Only an exact lower-case ".png" ending on an existing resource gives an icon. Upper case,
    // another extension, or a missing file each give a null icon.
    EXPECT_FALSE(Sketcher::getIcon(nullptr, QStringLiteral("resources/palette.png")).isNull());
    EXPECT_TRUE(Sketcher::getIcon(nullptr, QStringLiteral("resources/palette.PNG")).isNull());
    EXPECT_TRUE(Sketcher::getIcon(nullptr, QStringLiteral("resources/palette.jpeg")).isNull());
    EXPECT_TRUE(Sketcher::getIcon(nullptr, QStringLiteral("resources/missing.png")).isNull());
    // Index 2 of the product list is TILESKETCHER, and productValueOf maps a name back to its enum
    // value.
    EXPECT_EQ(Sketcher::productName(Sketcher::productValues().at(2)), QStringLiteral("TILESKETCHER"));
    EXPECT_EQ(Sketcher::productValueOf(QStringLiteral("CRYPTSKETCHER")), Sketcher::Product_List::CRYPTSKETCHER);
}

TEST(ShellStart, StartWindowWithItsThreeButtonsOverTheSplash)
{
    ShellGuard guard;
    testing::internal::CaptureStdout();
    Townsketcher* app = startApp();
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_NE(app, nullptr);
    // Start-up prints the version line to stdout, which is why stdout is captured around startApp.
    EXPECT_NE(out.find("version:1.0.12\n"), std::string::npos);
    StartWindow* start = app->getStartWindow();
    ASSERT_NE(start, nullptr);
    EXPECT_TRUE(start->isVisible());
    EXPECT_EQ(start->windowTitle(), QStringLiteral("Townsketcher Start"));
    EXPECT_EQ(start->size(), QSize(650, 600));
    // The start window is exactly the size of its background picture, 650 by 600.
    EXPECT_EQ(app->getBackground().size(), QSize(650, 600));
    EXPECT_EQ(start->oneStepButton()->text(), QStringLiteral("Create a New City in Just One Step"));
    EXPECT_FALSE(util::ColorChooser::paletteIcon().isNull()); // the colour buttons show the palette picture
    // Closing the start window ends the program.
    start->close();
    // Closing the start window requests exit code 0, which the guard records in place of ending
    // the process.
    EXPECT_EQ(guard.exits, std::vector<int>{0});
}

namespace {
// Overrides the start-window factory so the test can make it throw on demand; while fail is false
// it behaves exactly like the base class.
class FailingStart : public Townsketcher {
public:
    bool fail = false;

protected:
    StartWindow* buildStartWindow() override
    {
        if (fail)
            throw std::runtime_error("splash panel broke");
        return Townsketcher::buildStartWindow();
    }
};
} // namespace

TEST(ShellStart, AStartWindowThatFailsShowsTheErrorAndEnds)
{
    ShellGuard guard;
    FailingStart app;
    // The window the object already holds is deleted, and fail is set only afterwards, so
    // construction took the normal path and only firstPrompt meets the throw.
    delete app.getStartWindow();
    app.fail = true;
    // firstPrompt catches the exception, shows one error box with the exception's message as its
    // title and "Exception thrown:" as its text, and then requests exit -1.
    app.firstPrompt();
    ASSERT_EQ(guard.prompter->asked.size(), 1u);
    EXPECT_EQ(guard.prompter->asked[0].title, QStringLiteral("splash panel broke"));
    EXPECT_EQ(guard.prompter->asked[0].text, QStringLiteral("Exception thrown:"));
    EXPECT_EQ(guard.prompter->asked[0].type, Prompter::Kind::Error);
    EXPECT_EQ(guard.exits, std::vector<int>{-1});
}

TEST(ShellStart, NonNumberShowsParseErrorAndAFreshDialogThenCancelReturnsToStart)
{
    ShellGuard guard;
    Townsketcher* app = startApp();
    ASSERT_NE(app, nullptr);
    std::vector<QString> seenTexts;
    int round = 0;
    // Each modal dialog is driven from the event loop it runs.
    std::function<void()> drive = [&] {
        auto* dialog = qobject_cast<NewCityDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            QTimer::singleShot(10, drive);
            return;
        }
        seenTexts.push_back(dialog->populationField()->text());
        // Round 0 enters a non-number and presses OK. That records an error box, which the
        // scripted prompter answers at once, and a fresh dialog opens; round 1 cancels that fresh
        // dialog.
        if (round++ == 0) {
            dialog->populationField()->setText(QStringLiteral("12a"));
            dialog->buttons()->button(QDialogButtonBox::Ok)->click();
            QTimer::singleShot(10, drive);
        } else {
            dialog->buttons()->button(QDialogButtonBox::Cancel)->click();
        }
    };
    QTimer::singleShot(10, drive);
    // The click does not return until both dialogs have come and gone.
    app->getStartWindow()->oneStepButton()->click();

    ASSERT_EQ(seenTexts.size(), 2u);
    EXPECT_EQ(seenTexts[1], QStringLiteral("5000")); // the fresh dialog has its default again
    ASSERT_EQ(guard.prompter->asked.size(), 1u);
    EXPECT_EQ(guard.prompter->asked[0].title, QStringLiteral("Number Parse Error"));
    EXPECT_EQ(guard.prompter->asked[0].text, QStringLiteral("Your population field has a non-number."));
    EXPECT_EQ(guard.prompter->asked[0].type, Prompter::Kind::Error);
    EXPECT_FALSE(app->getConfirmedPopulation().has_value());
    // waitFor waits up to 5000 ms for the start window to be shown again after Cancel.
    ASSERT_TRUE(waitFor([&] { return app->getStartWindow() && app->getStartWindow()->isVisible(); }, 5000));
    // Cancelling a new city returns to the start window without ending the program.
    EXPECT_TRUE(guard.exits.empty());
}

// A population below one makes highways and trees but no streets or buildings: both new-city
// dialogs refuse it, saying it must be a positive whole number, with a fresh dialog afterwards.
TEST(ShellStart, PopulationBelowOneIsRefusedByBothNewCityDialogs)
{
    const QString nonNumber = QStringLiteral("Your population field has a non-number.");
    const QString notPositive = QStringLiteral("Your population must be a positive whole number.");
    // An empty problem string means accepted. Zero and every negative, down to -2147483648, get
    // the not-positive text; anything that does not parse gets the non-number text.
    const std::pair<const char*, QString> accepted[] = {
        {"1", QString()},   {"5000", QString()},  {"0", notPositive},   {"-5", notPositive}, {"-2147483648", notPositive},
        {"12a", nonNumber}, {"", nonNumber},      {"2.5", nonNumber}};
    for (const auto& [text, problem] : accepted) {
        EXPECT_EQ(NewCityDialog::populationProblem(QString::fromLatin1(text)).toStdString(), problem.toStdString())
            << text;
        for (const bool complete : {false, true}) {
            NewCityDialog dialog(complete);
            dialog.populationField()->setText(QString::fromLatin1(text));
            // options() has a value exactly when populationProblem finds nothing, in both the
            // blank and the complete dialog.
            EXPECT_EQ(dialog.options().has_value(), problem.isEmpty()) << text << (complete ? " complete" : " blank");
        }
    }

    struct Case {
        const char* population;
        bool oneStep;
    } cases[] = {{"-5", true}, {"0", true}, {"-5", false}, {"0", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.population) + (c.oneStep ? " one step" : " step by step"));
        // A guard per case gives each start a fresh prompter record and exit list.
        ShellGuard guard;
        Townsketcher* app = startApp();
        ASSERT_NE(app, nullptr);
        std::vector<QString> seenTexts;
        int round = 0;
        std::function<void()> drive = [&] {
            auto* dialog = qobject_cast<NewCityDialog*>(QApplication::activeModalWidget());
            if (!dialog) {
                QTimer::singleShot(10, drive);
                return;
            }
            seenTexts.push_back(dialog->populationField()->text());
            if (round++ == 0) {
                dialog->populationField()->setText(QString::fromLatin1(c.population));
                dialog->buttons()->button(QDialogButtonBox::Ok)->click();
                QTimer::singleShot(10, drive);
            } else {
                dialog->buttons()->button(QDialogButtonBox::Cancel)->click();
            }
        };
        QTimer::singleShot(10, drive);
        (c.oneStep ? app->getStartWindow()->oneStepButton() : app->getStartWindow()->stepByStepButton())->click();

        ASSERT_EQ(seenTexts.size(), 2u);
        EXPECT_EQ(seenTexts[1], QStringLiteral("5000"));
        ASSERT_EQ(guard.prompter->asked.size(), 1u);
        EXPECT_EQ(guard.prompter->asked[0].title, QStringLiteral("Number Parse Error"));
        EXPECT_EQ(guard.prompter->asked[0].text.toStdString(), notPositive.toStdString());
        EXPECT_EQ(guard.prompter->asked[0].type, Prompter::Kind::Error);
        EXPECT_FALSE(app->getConfirmedPopulation().has_value());
        // No job means the refused population never reached city generation.
        EXPECT_EQ(app->getJob(), nullptr); // no city was started
        ASSERT_TRUE(waitFor([&] { return app->getStartWindow() && app->getStartWindow()->isVisible(); }, 5000));
    }
}

TEST(ShellData, OverrideWithoutAFileLoadsThePackagedTable)
{
    ShellGuard guard;
    model::TextureSetting::resetForTests();
    model::GeneratorData::reset();
    NewCityOptions options;
    // Choosing the override entry with no path falls back to the packaged table and prints a note
    // saying so.
    options.textures.override = true; // the override entry, but no file picked
    options.data.override = true;
    QStringList statuses;
    testing::internal::CaptureStdout();
    // The status callback receives one progress line per table read, in the fixed order checked
    // below: generator data first, map items last.
    Townsketcher::setupData(&options, [&](const QString& s) { statuses << s; });
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_GT(model::TextureSetting::TEXTURES().size(), 0);
    // The generator data also falls back, to its packaged file.
    EXPECT_EQ(model::GeneratorData::filename(), QStringLiteral("city-medieval-gensettings.properties"));
    EXPECT_NE(out.find("No file was chosen for the textures; using the packaged table."), std::string::npos);
    EXPECT_NE(out.find("#############"), std::string::npos);
    EXPECT_EQ(statuses, (QStringList{QStringLiteral("Parsing Generator Data..."), QStringLiteral("Reading Textures..."),
                                     QStringLiteral("Reading Line Information..."),
                                     QStringLiteral("Reading Text Information..."),
                                     QStringLiteral("Reading Map Item Information...")}));
}

// The catalogue's images come decoded with the tables, and a second city takes the images the
// first one decoded; an entry whose image is not packaged keeps its own lookup beside its file.
// A chosen table that cannot be used when the city starts (it may have changed since it was
// chosen) is reported, and the packaged table is read instead: the city is never built on an
// empty or incomplete table.
TEST(ShellData, ARefusedTableAtTheStartIsReportedAndThePackagedOneRead)
{
    ShellGuard guard;
    model::LineSetting::resetForTests();
    model::TextureSetting::resetForTests();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    NewCityOptions options;
    options.lineStyles.override = true;
    // Unlike an empty file, this one has the "linesettings" key but with no value, so all three
    // required line types are reported missing.
    options.lineStyles.path = writeBytes(dir.filePath(QStringLiteral("lines.properties")), "linesettings=\n");
    options.textures.override = true;
    // A device file is refused as not a regular file; the message uses only its name, "zero".
    options.textures.path = QStringLiteral("/dev/zero");
    QStringList reported;
    testing::internal::CaptureStdout();
    Townsketcher::setupData(&options, {}, [&](const QString& title, const QString& text) { reported << title << text; });
    testing::internal::GetCapturedStdout();
    // Textures are reported before line styles, matching the order in which set-up reads the
    // tables.
    EXPECT_EQ(reported,
              (QStringList{QStringLiteral("Textures Refused"),
                           QStringLiteral("zero cannot be used as textures:\nit is not a regular file.\n\n"
                                          "The packaged textures are used instead."),
                           QStringLiteral("Line Styles Refused"),
                           QStringLiteral("lines.properties cannot be used as line styles:\nthe line types "
                                          "\"highway\", \"road\" and \"stone-wall\" are missing.\n\n"
                                          "The packaged line styles are used instead.")}));
    // The packaged tables replace both refused files: 17 textures and 7 line settings.
    EXPECT_EQ(model::TextureSetting::TEXTURES().size(), 17);
    EXPECT_EQ(model::LineSetting::LINE_SETTINGS().size(), 7);
}

TEST(ShellData, CatalogueImagesComeDecodedWithTheTablesOncePerProcess)
{
    ShellGuard guard;
    model::MapItemSetting::resetForTests();
    // The image cache is cleared and filled again, so every image in it was decoded in this test.
    PackagedImageCache::clear();
    PackagedImageCache::prefetch();
    testing::internal::CaptureStdout();
    Townsketcher::setupData(nullptr, {});
    const auto first = model::MapItemSetting::mapItems().get(QStringLiteral("Gatehouse"));
    ASSERT_NE(first, nullptr);
    const QImage gate = first->getImage();
    // An entry's image equals the packaged image decoded from the same location.
    EXPECT_EQ(gate, model::TableLoader::packagedImage(first->getImageFileLocation()));
    // Every packaged catalogue image is the one the process keeps, decoded once.
    QSet<QString> paths; // entries may share an image
    for (const auto& [key, entry] : model::MapItemSetting::mapItems()) {
        // Entries whose image is not a packaged resource are skipped; those are looked up beside
        // their own file instead.
        if (!QFile::exists(model::TableLoader::resourcePath(entry->getImageFileLocation())))
            continue;
        paths.insert(entry->getImageFileLocation());
        // QImage copies that share data have the same cacheKey, while a separate decode gets a new
        // one. Equal keys therefore show that the entry holds the cached image itself.
        EXPECT_EQ(entry->getImage().cacheKey(), PackagedImageCache::image(entry->getImageFileLocation()).cacheKey())
            << key.toStdString();
    }
    // More than 100 distinct packaged images are in use, so the check above covers far more than a
    // single entry.
    EXPECT_GT(paths.size(), 100);
    const int kept = PackagedImageCache::size();
    // The cache may hold images no entry uses, so its size is at least the number of distinct
    // paths, not equal to it.
    EXPECT_GE(kept, paths.size());

    // Only the catalogue is reset; the cache survives, so the second set-up can reuse its images.
    model::MapItemSetting::resetForTests();
    Townsketcher::setupData(nullptr, {});
    const auto second = model::MapItemSetting::mapItems().get(QStringLiteral("Gatehouse"));
    ASSERT_NE(second, nullptr);
    // The second set-up builds new entry objects, yet the image keys match, so no image was
    // decoded again.
    EXPECT_NE(second.get(), first.get());
    EXPECT_EQ(second->getImage().cacheKey(), gate.cacheKey()); // not decoded again

    // An override table naming an image beside it.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A 7 by 5 image whose size differs from the packaged ones, so the size check below proves it
    // was read from this file.
    QImage own(7, 5, QImage::Format_ARGB32);
    own.fill(QColor(200, 10, 10));
    ASSERT_TRUE(own.save(dir.filePath(QStringLiteral("own.png"))));
    QFile table(dir.filePath(QStringLiteral("items.properties")));
    ASSERT_TRUE(table.open(QIODevice::WriteOnly));
    // A one-entry table whose image name is relative, to be found beside the table.
    table.write("mapitems=Own\nOwn.name=Own\nOwn.tags=building\nOwn.file=own.png\n");
    table.close();
    model::MapItemSetting::resetForTests();
    NewCityOptions options;
    options.mapItems.override = true;
    options.mapItems.path = table.fileName();
    Townsketcher::setupData(&options, {});
    // This ends the stdout capture that began before the first set-up in this test.
    testing::internal::GetCapturedStdout();
    const auto entry = model::MapItemSetting::mapItems().get(QStringLiteral("Own"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->getImage().size(), QSize(7, 5));
    // Decoding the user's own image leaves the packaged cache the same size.
    EXPECT_EQ(PackagedImageCache::size(), kept) << "a user's image is not kept with the packaged ones";
}

TEST(ShellEditor, WindowTitleSecondMapAndConfirmClose)
{
    ShellGuard guard;
    Townsketcher* app = startApp();
    auto doc = std::make_shared<MapData>(20, 15, QString());
    doc->setHexWidth(11);
    doc->setHexHeight(10);
    // With no population given, the canvas falls back to 10000.
    CityMapPanel* canvas = app->createMap(doc, std::nullopt);
    ASSERT_NE(canvas, nullptr);
    EditorWindow* window = app->getEditorWindow();
    ASSERT_NE(window, nullptr);
    // The window title carries the document's upload id.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Townsketcher Edit Map ID:") + QString::number(doc->getUploadId()));
    EXPECT_EQ(canvas->getPopulation(), 10000); // no dialog confirmed a population
    EXPECT_TRUE(window->hasPalette());
    EXPECT_TRUE(window->hasSettingsBar());

    // A second map is refused.
    EXPECT_EQ(app->createMap(std::make_shared<MapData>(5, 5, QString()), std::nullopt), nullptr);
    ASSERT_EQ(guard.prompter->asked.size(), 1u);
    EXPECT_EQ(guard.prompter->asked[0].title, QStringLiteral("Existing Map Open"));

    // No keeps the window; Yes ends the program with 0.
    guard.prompter->answers = {false, true};
    window->close();
    // Answering No keeps the window shown and requests no exit.
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(guard.exits.empty());
    EXPECT_EQ(guard.prompter->asked.back().title, QStringLiteral("Confirm Close"));
    // A QPointer becomes null when the window is deleted, and the weak pointer expires once every
    // shared owner of the document is gone. doc.reset drops the test's own reference, so only the
    // application can keep the document alive.
    QPointer<EditorWindow> watch(window);
    std::weak_ptr<MapData> document = doc;
    doc.reset();
    window->close();
    EXPECT_EQ(guard.exits, std::vector<int>{0});
    // The window is deleted later through the event loop rather than inside close, so the test
    // waits for it.
    EXPECT_TRUE(waitFor([&] { return watch.isNull(); }, 5000));
    EXPECT_EQ(app->getCanvas(), nullptr);
    // Releasing the window also releases the last hold on the document.
    EXPECT_TRUE(document.expired());
}

TEST(ShellEditor, NewReleasesTheOldMapAndStartsAfresh)
{
    ShellGuard guard;
    Townsketcher* app = startApp();
    auto doc = std::make_shared<MapData>(10, 10, QString());
    doc->setHexWidth(11);
    doc->setHexHeight(10);
    QPointer<CityMapPanel> canvas = app->createMap(doc, std::nullopt);
    QPointer<EditorWindow> window = app->getEditorWindow();
    std::weak_ptr<MapData> document = doc;
    doc.reset();
    QPointer<Townsketcher> old(app);

    guard.prompter->answers = {false};
    // The answer No makes requestNew return null and leave the window, canvas and document in
    // place.
    EXPECT_EQ(app->requestNew(), nullptr); // Cancel keeps everything
    EXPECT_FALSE(window.isNull());
    // This prompt is titled with a lower-case "close", unlike the window's own "Confirm Close"
    // box.
    EXPECT_EQ(guard.prompter->asked.back().title, QStringLiteral("Confirm close"));
    EXPECT_EQ(guard.prompter->asked.back().type, Prompter::Kind::Question);

    guard.prompter->answers = {true};
    // After Yes, requestNew returns a new application object, which is cast here to reach its
    // start window.
    auto* next = qobject_cast<Townsketcher*>(app->requestNew());
    ASSERT_NE(next, nullptr);
    // The window goes through the event loop, with the canvas, the document and the old
    // application.
    EXPECT_FALSE(window->isVisible());
    ASSERT_TRUE(waitFor([&] { return old.isNull() && window.isNull(); }, 5000));
    EXPECT_TRUE(canvas.isNull());
    EXPECT_TRUE(document.expired());
    ASSERT_NE(next->getStartWindow(), nullptr);
    EXPECT_TRUE(next->getStartWindow()->isVisible());
}

// File > New chosen in the window's own menu: the handler releases the window whose menu is still
// delivering the click, so the window must outlive the click (a crash in the toolkit otherwise).
TEST(ShellEditor, NewFromTheFileMenuReplacesTheWindowAfterTheClick)
{
    ShellGuard guard;
    Townsketcher* app = startApp();
    auto doc = std::make_shared<MapData>(10, 10, QString());
    doc->setHexWidth(11);
    doc->setHexHeight(10);
    ASSERT_NE(app->createMap(doc, std::nullopt), nullptr);
    QPointer<EditorWindow> window = app->getEditorWindow();
    std::weak_ptr<MapData> document = doc;
    doc.reset();
    QPointer<Townsketcher> old(app);

    // The File menu and its New entry are found by their visible text.
    QMenuBar* bar = window->menuBar();
    QAction* fileAction = nullptr;
    for (QAction* a : bar->actions())
        if (a->text() == QStringLiteral("File"))
            fileAction = a;
    ASSERT_NE(fileAction, nullptr);
    QPointer<QMenu> fileMenu = fileAction->menu();
    ASSERT_FALSE(fileMenu.isNull());
    QAction* newAction = nullptr;
    for (QAction* a : fileMenu->actions())
        if (a->text() == QStringLiteral("New"))
            newAction = a;
    ASSERT_NE(newAction, nullptr);

    // Sends a synthetic mouse event straight to the widget. On release the button set is empty,
    // because the left button is no longer held.
    auto click = [](QWidget* w, QPoint at, QEvent::Type type) {
        QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    };
    // The menu bar opens File, then New is pressed and released in the open menu.
    click(bar, bar->actionGeometry(fileAction).center(), QEvent::MouseButtonPress);
    ASSERT_TRUE(waitFor([&] { return fileMenu->isVisible(); }, 5000));
    const QPoint at = fileMenu->actionGeometry(newAction).center();
    // Moving the pointer first puts New under it in the open menu before the press and release.
    click(fileMenu, at, QEvent::MouseMove);
    // The Yes answer is queued just before the click, so the close prompt that the click raises is
    // answered at once.
    guard.prompter->answers = {true};
    click(fileMenu, at, QEvent::MouseButtonPress);
    click(fileMenu, at, QEvent::MouseButtonRelease);

    // The window whose menu delivered the click is gone only after the click has been delivered,
    // and the old application with it.
    ASSERT_TRUE(waitFor([&] { return window.isNull() && old.isNull(); }, 5000));
    ASSERT_FALSE(guard.prompter->asked.empty());
    EXPECT_EQ(guard.prompter->asked.back().title, QStringLiteral("Confirm close"));
    EXPECT_TRUE(document.expired());
    StartWindow* start = nullptr;
    // The new application is not handed back here, so its start window is found among the visible
    // top-level widgets.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* s = qobject_cast<StartWindow*>(w); s && s->isVisible())
            start = s;
    ASSERT_NE(start, nullptr);
}

namespace {
// Counts the paint events reaching the watched widget. Returning false lets each paint go on as
// normal.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};
} // namespace

// The note tool's filter puts a handle on every building with a note. The handles follow the
// tool at once (not the next repaint for some other reason, such as a show/hide switch), and a
// filter left by a window that New released does not carry into the next map, whose note tool
// starts off.
TEST(ShellEditor, NoteHandlesFollowTheNoteToolOfTheirOwnWindow)
{
    ShellGuard guard;
    Townsketcher* app = startApp();
    auto doc = std::make_shared<MapData>(10, 10, QString());
    doc->setHexWidth(11);
    doc->setHexHeight(10);
    CityMapPanel* canvas = app->createMap(doc, std::nullopt);
    ASSERT_NE(canvas, nullptr);
    // The note selection is a static on MapItem and starts empty for a new map.
    EXPECT_EQ(MapItem::selectType, QString());
    // Pending events are flushed first, so paints from showing the window are not counted as
    // caused by the tool.
    QApplication::processEvents();
    PaintCounter counter;
    canvas->installEventFilter(&counter);
    QAbstractButton* noteTool = canvas->getSettingsBar()->getAddNoteButton();
    // Switching the note tool on sets the static selection to "All", and a repaint must follow
    // promptly.
    noteTool->click();
    ASSERT_TRUE(noteTool->isChecked());
    EXPECT_EQ(MapItem::selectType, QStringLiteral("All"));
    ASSERT_TRUE(waitFor([&] { return counter.paints > 0; }, 5000));
    // The filter is removed before New, so only paints caused by the tool were counted.
    canvas->removeEventFilter(&counter);

    // New is confirmed while the note tool is still on, so the old window leaves the static set to
    // "All".
    guard.prompter->answers = {true};
    auto* next = qobject_cast<Townsketcher*>(app->requestNew());
    ASSERT_NE(next, nullptr);
    doc.reset();
    auto fresh = std::make_shared<MapData>(10, 10, QString());
    fresh->setHexWidth(11);
    fresh->setHexHeight(10);
    CityMapPanel* nextCanvas = next->createMap(fresh, std::nullopt);
    ASSERT_NE(nextCanvas, nullptr);
    EXPECT_FALSE(nextCanvas->getSettingsBar()->getAddNoteButton()->isChecked());
    // The next map starts with the static selection cleared and no map-item selection in its
    // render state.
    EXPECT_EQ(MapItem::selectType, QString());
    EXPECT_FALSE(nextCanvas->renderState().selectingMapItem);
}

TEST(ShellEditor, LoadACityOpensTheFileAndACancelledChooserReturnsToStart)
{
    ShellGuard guard;
    Townsketcher* app = startApp();
    // Cancelled chooser: the start window again.
    app->loadCity();
    EXPECT_EQ(app->getEditorWindow(), nullptr);
    ASSERT_NE(app->getStartWindow(), nullptr);
    EXPECT_TRUE(app->getStartWindow()->isVisible());

    // With a file queued, the next load opens it in an editor window.
    guard.prompter->files.push_back(testsupport::fixturePath(QStringLiteral("mapfile/valid-small.twx")));
    app->loadCity();
    ASSERT_NE(app->getEditorWindow(), nullptr);
    ASSERT_NE(app->getCanvas(), nullptr);
    const auto& data = app->getCanvas()->getData();
    EXPECT_EQ(data->getNumHexesWide(), 4);
    EXPECT_EQ(app->getEditorWindow()->windowTitle(),
              QStringLiteral("Townsketcher Edit Map ID:") + QString::number(data->getUploadId()));
    // A loaded city also falls back to a population of 10000.
    EXPECT_EQ(app->getCanvas()->getPopulation(), 10000);
}

TEST(ShellFonts, TableFontsFallBackToMetricCompatibleFamilies)
{
    // Installs the font substitutions before any font below is resolved.
    Sketcher::installFontFallbacks();
    const std::pair<const char*, QStringList> cases[] = {
        {"Arial", {QStringLiteral("Arial"), QStringLiteral("Liberation Sans")}},
        {"Times New Roman", {QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif")}},
    };
    for (const auto& [family, acceptable] : cases) {
        QFont font(QString::fromLatin1(family));
        // QFont keeps the family name as requested, while QFontInfo reports the family actually
        // matched. That is either the named font, when installed, or its metric-compatible
        // Liberation substitute.
        EXPECT_EQ(font.family(), QString::fromLatin1(family)); // the stored name stays
        EXPECT_TRUE(acceptable.contains(QFontInfo(font).family())) << QFontInfo(font).family().toStdString();
    }
}
