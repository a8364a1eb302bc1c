// The file choosers every window shares: where they open, which folder they leave behind, and a
// window wide enough that no column of the file list is cut off.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QCompleter>
#include <QAbstractItemView>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <memory>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include "TestSupport.h"
#include "app/Tilesketcher.h"
#include "base/AppServices.h"
#include "base/FileChooser.h"
#include "dialogs/NewCityDialog.h"
#include "dialogs/SaveChooser.h"
#include "dialogs/WidgetMapFileUi.h"
#include "dialogs/config/ImageNotFoundPrompt.h"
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

void writeText(const QString& path, const QByteArray& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(text), text.size());
}

// The list shows at least `rows` entries, each with its text in `column` (the details come a
// little after the names).
bool detailsShown(const QTreeView& tree, int rows, int column)
{
    const QAbstractItemModel* model = tree.model();
    if (model->rowCount(tree.rootIndex()) < rows)
        return false;
    for (int row = 0; row < model->rowCount(tree.rootIndex()); ++row)
        if (model->index(row, column, tree.rootIndex()).data().toString().isEmpty())
            return false;
    return true;
}

// Names of the files (not folders) in one folder that anything opened since it was made.
class OpenedFiles {
public:
    explicit OpenedFiles(const QString& folder)
        : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (fd_ >= 0)
            inotify_add_watch(fd_, QFile::encodeName(folder).constData(), IN_OPEN);
    }
    ~OpenedFiles()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    OpenedFiles(const OpenedFiles&) = delete;
    OpenedFiles& operator=(const OpenedFiles&) = delete;
    bool valid() const { return fd_ >= 0; }
    QStringList names()
    {
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t got = ::read(fd_, buffer, sizeof buffer);
            if (got <= 0)
                break;
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0 && !(event->mask & IN_ISDIR))
                    names_ << QString::fromLocal8Bit(event->name);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return names_;
    }

private:
    int fd_;
    QStringList names_;
};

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
        ASSERT_TRUE(waitFor([&] { return detailsShown(*tree, expectedRows, 3); }, 10000));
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
        {"before any folder was used, a save", [&] { ui.chooseSaveFile(); }, QString(),
         QDir::homePath(), QString()},
        {"before any folder was used", [&] { ui.chooseOpenFile(); }, a + QStringLiteral("/one.twx"), QDir::homePath(), a},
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

// The choosers of the start windows too: the new-city dialog's six override choosers, the
// hex-map tool's Import Map and the catalogue's Image Not Found open in the home folder until a
// folder has been used, wherever the program was started from, and at the last folder after that.
TEST(FileChoosers, StartWindowChoosersOpenAtHomeUntilAFolderWasUsed)
{
    ShellGuard guard;
    QTemporaryDir startedIn, used;
    ASSERT_TRUE(startedIn.isValid() && used.isValid());
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(startedIn.path()));
    NewCityDialog dialog(true);
    Tilesketcher::registerTool();
    auto* hexTool = static_cast<Tilesketcher*>(
        Sketcher::startSketcher(std::nullopt, QStringLiteral("Tilesketcher"), Tilesketcher::qualifiedName()));
    ASSERT_NE(hexTool, nullptr);

    std::vector<std::pair<QString, std::function<void()>>> choosers;
    for (int i = 0; i < 6; ++i)
        choosers.emplace_back(dialog.overrideRow(i).choice->itemText(1), [&dialog, i] { dialog.overrideRow(i).button->click(); });
    choosers.emplace_back(QStringLiteral("Import Map"), [hexTool] { hexTool->actionPerformed(hexTool->getImportButton()); });
    choosers.emplace_back(QStringLiteral("Image Not Found"),
                          [] { ImageNotFoundPrompt::askForFolder(nullptr, QStringLiteral("images/a.png")); });
    for (const QString& expected : {QDir::homePath(), used.path()}) {
        if (expected == used.path())
            AppServices::setLastUsedDirectory(used.path());
        for (const auto& [name, open] : choosers) {
            SCOPED_TRACE(name.toStdString() + " expected at " + expected.toStdString());
            guard.prompter->asked.clear();
            open(); // and cancelled
            const auto chooser = std::find_if(guard.prompter->asked.begin(), guard.prompter->asked.end(),
                                              [](const shelltest::Asked& a) { return a.kind != QLatin1String("message"); });
            ASSERT_NE(chooser, guard.prompter->asked.end());
            EXPECT_EQ(chooser->text, expected);
        }
    }
    EXPECT_TRUE(QDir::setCurrent(before));
    Sketcher::resetForTests();
    testsupport::resetTables();
}

// Listing a folder never opens the files in it: a file whose reading blocks (a pipe, or a kernel
// file such as the message log, which waits for news) would otherwise hang the program for good.
// The folder is typed into the name field, as a user does, and then entered; each file's type
// comes from its name, and Escape and Cancel still close the window.
TEST(FileChoosers, ListingAFolderOpensNoFileInIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    writeText(dir.filePath(QStringLiteral("notes")), "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n"); // content says PDF
    writeText(dir.filePath(QStringLiteral("harbour-town.twx")), "<map/>");
    writeText(dir.filePath(QStringLiteral("picture.png")), "not a picture at all");
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("pipe"))).constData(), 0600), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());

    const struct {
        FileChooser::Mode mode;
        QString title;
        bool typed;    // the folder typed into the name field before it is entered
        bool byEscape; // closed with Escape, else with Cancel
    } cases[] = {
        {FileChooser::Mode::OpenFile, QStringLiteral("Load Map"), true, true},
        {FileChooser::Mode::SaveFile, QStringLiteral("Save Design"), true, false},
        // A folder chooser selects each typed folder in the list as it goes.
        {FileChooser::Mode::OpenFolder, QStringLiteral("Interior Map Folder:"), false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        OpenedFiles opened(dir.path());
        ASSERT_TRUE(opened.valid());
        std::unique_ptr<QFileDialog> dialog(
            FileChooser::make(nullptr, c.title, elsewhere.path(), Prompter::nameFilters({}), c.mode));
        dialog->setFilter(dialog->filter() | QDir::System); // the pipe is listed too
        dialog->show();
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* tree = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_NE(edit, nullptr);
        ASSERT_NE(tree, nullptr);
        if (c.typed) {
            // The name field offers the folder's entries while the user types.
            for (const QChar ch : dir.path() + QLatin1Char('/')) {
                QTest::keyClicks(edit, QString(ch));
                QApplication::processEvents();
            }
            ASSERT_NE(edit->completer(), nullptr);
            QAbstractItemView* offered = edit->completer()->popup();
            ASSERT_TRUE(waitFor([&] { return offered->isVisible() && offered->model()->rowCount() >= 5; }, 10000));
            QTest::keyClick(offered, Qt::Key_Escape);
            EXPECT_TRUE(dialog->isVisible()); // Escape closed only the offered names
            EXPECT_EQ(opened.names().join(u',').toStdString(), "");
        }
        dialog->setDirectory(dir.path());
        QAbstractItemModel* model = tree->model();
        const auto typeOf = [&](const QString& name) {
            for (int row = 0; row < model->rowCount(tree->rootIndex()); ++row)
                if (model->index(row, 0, tree->rootIndex()).data().toString() == name)
                    return model->index(row, 2, tree->rootIndex()).data().toString();
            return QString();
        };
        const int expectedRows = c.mode == FileChooser::Mode::OpenFolder ? 1 : 5;
        ASSERT_TRUE(waitFor([&] { return detailsShown(*tree, expectedRows, 2); }, 10000));
        EXPECT_EQ(typeOf(QStringLiteral("sub")).toStdString(), "Folder");
        if (c.mode != FileChooser::Mode::OpenFolder) {
            EXPECT_EQ(typeOf(QStringLiteral("notes")).toStdString(), "File"); // not its content's type
            EXPECT_EQ(typeOf(QStringLiteral("picture.png")).toStdString(), "PNG image");
            EXPECT_FALSE(typeOf(QStringLiteral("pipe")).isEmpty());
        }
        EXPECT_EQ(opened.names().join(u',').toStdString(), "");

        if (c.byEscape) {
            QTest::keyClick(dialog.get(), Qt::Key_Escape);
        } else {
            auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
            ASSERT_NE(buttons, nullptr);
            ASSERT_NE(buttons->button(QDialogButtonBox::Cancel), nullptr);
            buttons->button(QDialogButtonBox::Cancel)->click();
        }
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->result(), QDialog::Rejected);
    }
}
