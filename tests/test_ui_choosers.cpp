// The file choosers every window shares: where they open, which folder they leave behind, and a
// window wide enough that no column of the file list is cut off.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QScreen>
#include <QTemporaryDir>
#include <QTreeView>
#include <memory>

#include "base/AppServices.h"
#include "base/FileChooser.h"
#include "dialogs/SaveChooser.h"
#include "dialogs/WidgetMapFileUi.h"
#include "test_ui_shell_support.h"

using namespace mapgen;
using shelltest::ShellGuard;
using shelltest::waitFor;

namespace {

void writeBytes(const QString& path, qint64 size)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(size));
}

} // namespace

TEST(FileChoosers, OpeningSizeIsWideButNeverBeyondTheScreen)
{
    const struct {
        QSize hint;
        QRect screen;
        QSize expected;
    } cases[] = {
        {{500, 300}, {0, 0, 1920, 1080}, {900, 500}},    // small hint: the minimum
        {{1100, 700}, {0, 0, 1920, 1080}, {1100, 700}},  // larger hint kept
        {{500, 300}, {0, 0, 800, 600}, {800, 500}},      // a narrow screen bounds the width
        {{1300, 900}, {0, 30, 1024, 738}, {1024, 738}},  // and the height
        {{500, 300}, QRect(), {900, 500}},               // no screen known
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileChooser::openingSize(c.hint, c.screen), c.expected) << c.hint.width() << "x" << c.hint.height();
}

// The window itself: its title, the folder it opens at, the proposed name, and columns wide enough
// for the sizes, types and dates of the files it lists.
TEST(FileChoosers, ChooserWindowOpensAtItsFolderWithRoomForEveryColumn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    writeBytes(dir.filePath(QStringLiteral("harbour-town.twx")), 293 * 1024 + 400); // about 286 KiB
    writeBytes(dir.filePath(QStringLiteral("tiny.properties")), 12);
    writeBytes(dir.filePath(QStringLiteral("huge.png")), qint64(1023) * 1024 * 1024 + 77);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));

    const struct {
        FileChooser::Mode mode;
        QString title;
        QString start;
        QString selected; // the proposed file, for the save chooser
    } cases[] = {
        {FileChooser::Mode::OpenFile, QStringLiteral("Open Map"), dir.path(), QString()},
        {FileChooser::Mode::OpenFolder, QStringLiteral("Interior Map Folder:"), dir.path(), QString()},
        {FileChooser::Mode::SaveFile, QStringLiteral("Save Design"), dir.filePath(QStringLiteral("mymap.tzx")),
         dir.filePath(QStringLiteral("mymap.tzx"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        std::unique_ptr<QFileDialog> dialog(
            FileChooser::make(nullptr, c.title, c.start, Prompter::nameFilters({}), c.mode));
        EXPECT_EQ(dialog->windowTitle(), c.title);
        EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(dir.path()).canonicalPath());
        if (!c.selected.isEmpty()) {
            ASSERT_FALSE(dialog->selectedFiles().isEmpty());
            EXPECT_EQ(QFileInfo(dialog->selectedFiles().first()).fileName(), QFileInfo(c.selected).fileName());
        }
        QScreen* screen = QGuiApplication::primaryScreen();
        EXPECT_EQ(dialog->size(), FileChooser::openingSize(dialog->sizeHint(), screen ? screen->availableGeometry() : QRect()));
        EXPECT_GE(dialog->width(), std::min(FileChooser::kMinimumWidth, screen ? screen->availableGeometry().width() : 9999));

        auto* tree = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_NE(tree, nullptr);
        dialog->show();
        QAbstractItemModel* model = tree->model();
        const int expectedRows = c.mode == FileChooser::Mode::OpenFolder ? 1 : 4;
        // Rows come first, their details (size, type, date) a little later.
        const auto detailed = [&] {
            if (model->rowCount(tree->rootIndex()) < expectedRows)
                return false;
            for (int row = 0; row < model->rowCount(tree->rootIndex()); ++row)
                if (model->index(row, 3, tree->rootIndex()).data().toString().isEmpty())
                    return false;
            return true;
        };
        ASSERT_TRUE(waitFor(detailed, 10000));
        // A cell's text is drawn inside the focus frame's margins (4 pixels each side at most).
        const QFontMetrics fm(tree->font());
        const auto cutTexts = [&] {
            QStringList cut;
            for (int row = 0; row < model->rowCount(tree->rootIndex()); ++row)
                for (int column = 1; column < 4; ++column) {
                    const QString text = model->index(row, column, tree->rootIndex()).data().toString();
                    if (fm.horizontalAdvance(text) + 8 > tree->header()->sectionSize(column))
                        cut << text;
                }
            return cut;
        };
        waitFor([&] { return cutTexts().isEmpty(); }, 3000);
        EXPECT_EQ(cutTexts(), QStringList());
        dialog->hide();
    }
}

// Every chooser opens at the last folder used anywhere; an open chooser moves it to the chosen
// file's folder, a folder chooser to the folder's parent, and a save chooser only once the file
// has been written.
TEST(FileChoosers, EveryChooserOpensAtTheLastFolderUsed)
{
    ShellGuard guard;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString a = dir.filePath(QStringLiteral("a"));
    const QString b = dir.filePath(QStringLiteral("b"));
    const QString c = dir.filePath(QStringLiteral("c"));
    for (const QString& folder : {a, b, c})
        ASSERT_TRUE(QDir().mkpath(folder));
    WidgetMapFileUi ui;

    const struct {
        const char* name;
        std::function<void()> choose;
        QString answer;        // what the user picks
        QString expectedStart; // where the chooser opened
        QString lastAfter;     // the shared folder afterwards
    } cases[] = {
        {"before any folder was used", [&] { ui.chooseOpenFile(); }, a + QStringLiteral("/one.twx"), QString(), a},
        {"open map", [&] { ui.chooseOpenFile(); }, b + QStringLiteral("/two.twx"), a, b},
        {"data file", [&] { ui.chooseDataFile(); }, c + QStringLiteral("/data.xml"), b, c},
        {"save map", [&] { ui.chooseSaveFile(); }, a + QStringLiteral("/three.twx"), c, a},
        {"folder", [&] { FileChooser::openFolder(nullptr, QStringLiteral("Interior Map Folder:")); },
         b + QStringLiteral("/inner"), a, b},
        {"export proposes its name in the last folder",
         [&] {
             SaveChooser::choose(nullptr, QStringLiteral("Export Map"), QStringLiteral("mymap.png"),
                                 util::GenericFileFilter::portableNetworkGraphic());
         },
         c + QStringLiteral("/picture.png"), b + QStringLiteral("/mymap.png"), b},
        {"cancelled", [&] { ui.chooseOpenFile(); }, QString(), b, b},
    };
    for (const auto& step : cases) {
        SCOPED_TRACE(step.name);
        guard.prompter->asked.clear();
        guard.prompter->files.clear();
        if (!step.answer.isEmpty())
            guard.prompter->files.push_back(step.answer);
        step.choose();
        ASSERT_FALSE(guard.prompter->asked.empty());
        EXPECT_EQ(guard.prompter->asked.front().text, step.expectedStart);
        EXPECT_EQ(AppServices::lastUsedDirectory().value_or(QString()), step.lastAfter);
    }
    // A written file moves the folder.
    FileChooser::rememberFile(c + QStringLiteral("/picture.png"));
    EXPECT_EQ(AppServices::lastUsedDirectory().value_or(QString()), c);
}
