// How a map leaves the program: the resolution export dialog (PNG with its resolution block, the
// cell size put back, the refusals), upload against a local server, printing a city to a PDF
// whose pages follow the tiling, the picture dialogs and the keyboard, pictures without the
// screen's marks, the city notes export with its pictures, the canvas's own image export and the
// overview navigator following the view.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QPrinter>
#include <QUrl>
#include <QtEndian>
#include <algorithm>

#include "app/EditorWindow.h"
#include "app/Townsketcher.h"
#include "canvas/CanvasImageExport.h"
#include "canvas/CityMapPanel.h"
#include "canvas/CityNotesExport.h"
#include "canvas/OverviewNavigator.h"
#include "city/CityGenReporter.h"
#include "city/CityGeneration.h"
#include "compat/Base64.h"
#include "compat/MemoryCeiling.h"
#include "compat/Random.h"
#include "dialogs/ExportMapFrame.h"
#include "dialogs/MapRenderJob.h"
#include "dialogs/PrintMapFrame.h"
#include "dialogs/ProgressWindow.h"
#include "io/MapImageExport.h"
#include "io/PrintTiling.h"
#include "io/Util.h"
#include "model/CellSize.h"
#include "model/MapData.h"
#include "model/MapItem.h"
#include "model/Note.h"
#include "model/TableLoader.h"
#include "model/TextureSetting.h"
#include "render/MapRenderer.h"
#include "base/WidgetUtil.h"
#include "TestSupport.h"
#include "UploadServer.h"
#include "test_city_buildings_fixture.h"
#include "test_ui_screen_marks.h"
#include "test_ui_shell_support.h"

using namespace mapgen;
using shelltest::ShellGuard;
using shelltest::startApp;
using shelltest::waitFor;
using testsupport::UploadServer;

namespace {

quint32 physOf(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray bytes = f.readAll();
    const qsizetype at = bytes.indexOf("pHYs");
    return at < 0 ? 0 : qFromBigEndian<quint32>(bytes.constData() + at + 4);
}

bool asked(const shelltest::ScriptedPrompter& p, const QString& title)
{
    for (const auto& a : p.asked)
        if (a.title == title)
            return true;
    return false;
}

QString textOf(const shelltest::ScriptedPrompter& p, const QString& title)
{
    for (const auto& a : p.asked)
        if (a.title == title)
            return a.text;
    return QString();
}

class Output : public cityfixture::PackagedCitySuite<> {
protected:
    static void SetUpTestSuite()
    {
        PackagedCitySuite::SetUpTestSuite();
        model::TableLoader::setupTextures();
    }
    static void TearDownTestSuite()
    {
        model::TextureSetting::resetForTests();
        PackagedCitySuite::TearDownTestSuite();
    }

    static std::shared_ptr<MapData> city(int wide, int high, int population, uint64_t seed = 5)
    {
        MapItem::resetStatics();
        testsupport::RandomGuard random(std::make_shared<compat::SeededRandom>(seed));
        auto data = std::make_shared<MapData>(wide, high, QString());
        TraceReporter reporter;
        CityGeneration::Parameters params;
        params.population = population;
        CityGeneration::generateCompleteCity(data, params, reporter);
        data->setHexWidth(22);
        data->setHexHeight(20);
        return data;
    }

    // The city in the editor window, at cell 22 x 20.
    CityMapPanel* open(const std::shared_ptr<MapData>& data)
    {
        data->setHexWidth(22);
        data->setHexHeight(20);
        app = startApp();
        CityMapPanel* canvas = app->createMap(data, std::nullopt);
        QApplication::processEvents();
        return canvas;
    }

    enum class PictureJob { Export, Upload, Print };
    // Opens the picture dialog of that File menu item, starts its job and closes the dialog while
    // the job runs, by Cancel, by the close box and by Escape in turn.
    void closeEachWayWhileTheJobRuns(CityMapPanel* canvas, const char* menuItem, PictureJob job);

    ShellGuard guard;
    Townsketcher* app = nullptr;
};

} // namespace

// ---------------------------------------------------------------- export dialog

TEST_F(Output, ExportWritesThePngAtTheResolutionAndPutsTheCellSizeBack)
{
    CityMapPanel* canvas = open(city(30, 24, 1000));
    ASSERT_NE(canvas, nullptr);
    const auto data = canvas->getData();
    QTemporaryDir dir;
    auto* frame = ExportMapFrame::open(canvas, false, false);
    EXPECT_TRUE(data->isSelectingAreaForSave());
    frame->getDotsPerInchList()->setCurrentIndex(3); // 150
    guard.prompter->files.push_back(dir.filePath(QStringLiteral("city")));
    frame->getSaveButton()->click();
    // The job runs: the window shows its snapshot, refuses edits, and a second press does nothing.
    EXPECT_TRUE(canvas->isJobRunning());
    EXPECT_TRUE(app->getEditorWindow()->isEditingBlocked());
    EXPECT_FALSE(frame->getSaveButton()->isEnabled());
    EXPECT_EQ(CellSize::current(), (CellSize::Size{42, 38}));
    ASSERT_TRUE(waitFor([&] { return asked(*guard.prompter, QStringLiteral("File Saved")); }));

    const QString path = dir.filePath(QStringLiteral("city.png"));
    EXPECT_EQ(textOf(*guard.prompter, QStringLiteral("File Saved")), QStringLiteral("File saved successfully:\n") + path);
    RenderState state;
    EXPECT_EQ(QImage(path).size(), MapRenderer::mapSize(*data, state, 42, 38));
    EXPECT_EQ(physOf(path), 5906u);
    EXPECT_EQ(CellSize::current(), (CellSize::Size{22, 20}));
    EXPECT_EQ(data->getHexWidth(), 22);
    EXPECT_EQ(data->getHexHeight(), 20);
    EXPECT_FALSE(canvas->isJobRunning());
    EXPECT_FALSE(app->getEditorWindow()->isEditingBlocked());
    EXPECT_FALSE(data->isSelectingAreaForSave());
    EXPECT_EQ(Sketcher::lastUsedDirectory(), QDir(dir.path()).absolutePath());
    EXPECT_EQ(canvas->size(), MapRenderer::mapSize(*data, state, 22, 20));
}

TEST_F(Output, ExportOfTheSelectedAreaAndAnOverwriteDeclinedOnce)
{
    CityMapPanel* canvas = open(city(30, 24, 1000));
    const auto data = canvas->getData();
    QTemporaryDir dir;
    const QString taken = dir.filePath(QStringLiteral("taken.png"));
    QImage(2, 2, QImage::Format_RGB32).save(taken);
    auto* frame = ExportMapFrame::open(canvas, true, false);
    data->setSaveAreaStartPt(QPoint(120, 90));
    data->setSaveAreaEndPt(QPoint(20, 30));
    frame->getDotsPerInchList()->setCurrentIndex(4); // 72: cell 20 x 18
    guard.prompter->files = {taken, dir.filePath(QStringLiteral("area.png"))};
    guard.prompter->answers = {false};
    frame->getSaveButton()->click();
    ASSERT_TRUE(waitFor([&] { return asked(*guard.prompter, QStringLiteral("File Saved")); }));
    EXPECT_TRUE(asked(*guard.prompter, QStringLiteral("Overwrite File?")));
    EXPECT_EQ(QImage(taken).size(), QSize(2, 2));
    const QImage area(dir.filePath(QStringLiteral("area.png")));
    EXPECT_EQ(area.size(), QSize(100 * 20 / 22, 60 * 18 / 20));
    EXPECT_EQ(physOf(dir.filePath(QStringLiteral("area.png"))), 2834u);
    // The area stays selected after an export.
    EXPECT_TRUE(data->getSaveAreaStartPt().has_value());
}

TEST_F(Output, ExportRefusesBadValuesWithoutResizingTheMap)
{
    CityMapPanel* canvas = open(std::make_shared<MapData>(12, 10, QString()));
    const auto data = canvas->getData();
    const CellSize::Size before = CellSize::current();
    struct Case {
        const char* perInch;
        int dpiIndex;
        const char* title;
    } cases[] = {{"0", 0, "Squares Per Inch Is Not a Positive Number"},
                 {"-2", 0, "Squares Per Inch Is Not a Positive Number"},
                 {"four", 0, "Squares Per Inch Is Not a Positive Number"},
                 {"100", 4, "Squares Per Inch Too High"},
                 // A cell of millions of pixels: no picture could hold the map.
                 {"0.000001", 0, "Out of Memory Error"},
                 // Cells beyond the integers, and one beyond the reals: refused the same way.
                 {"1e-7", 0, "Out of Memory Error"},
                 {"1e-300", 0, "Out of Memory Error"},
                 {"1e-323", 0, "Out of Memory Error"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.perInch);
        guard.prompter->asked.clear();
        auto* frame = ExportMapFrame::open(canvas, false, false);
        frame->getSquaresPerInchTF()->setText(QString::fromLatin1(c.perInch));
        frame->getDotsPerInchList()->setCurrentIndex(c.dpiIndex);
        frame->getSaveButton()->click();
        ASSERT_FALSE(guard.prompter->asked.empty()) << c.perInch;
        EXPECT_EQ(guard.prompter->asked.front().title, QString::fromLatin1(c.title));
        EXPECT_FALSE(guard.prompter->asked.front().text.contains(u'-')) << "no negative size";
        EXPECT_FALSE(asked(*guard.prompter, QString())); // no chooser
        EXPECT_FALSE(canvas->isJobRunning());
        EXPECT_EQ(CellSize::current(), before);
        EXPECT_EQ(frame->getSaveFrame(), nullptr);
        EXPECT_TRUE(frame->isVisible()); // open for another try
        frame->close();
    }
    // An area of no width is refused once the file is chosen.
    QTemporaryDir dir;
    guard.prompter->asked.clear();
    auto* frame = ExportMapFrame::open(canvas, true, false);
    data->setSaveAreaStartPt(QPoint(40, 30));
    data->setSaveAreaEndPt(QPoint(40, 90));
    guard.prompter->files.push_back(dir.filePath(QStringLiteral("none.png")));
    frame->getSaveButton()->click();
    EXPECT_TRUE(asked(*guard.prompter, QStringLiteral("No Area Selected")));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("none.png"))));
    EXPECT_EQ(CellSize::current(), before);
    frame->close();
}

TEST_F(Output, ExportFailureIsExplainedAndTheDialogStays)
{
    CityMapPanel* canvas = open(std::make_shared<MapData>(12, 10, QString()));
    auto* frame = ExportMapFrame::open(canvas, false, false);
    frame->getDotsPerInchList()->setCurrentIndex(4);
    guard.prompter->files.push_back(QStringLiteral("/nonexistent-folder/deeper/map.png"));
    frame->getSaveButton()->click();
    ASSERT_TRUE(waitFor([&] { return asked(*guard.prompter, QStringLiteral("Error exporting map")); }));
    EXPECT_TRUE(textOf(*guard.prompter, QStringLiteral("Error exporting map"))
                    .startsWith(QStringLiteral("There was an error while exporting your map.\n\n")));
    EXPECT_FALSE(asked(*guard.prompter, QStringLiteral("File Saved")));
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(frame->getSaveButton()->isEnabled());
    EXPECT_EQ(CellSize::current(), (CellSize::Size{22, 20}));
    frame->close();
}

// ---------------------------------------------------------------- upload

TEST_F(Output, UploadAgainstALocalServer)
{
    auto data = std::make_shared<MapData>(90, 40, QString());
    data->setUploadId(123456);
    CityMapPanel* canvas = open(data);
    RenderState state;
    const QSize whole = MapRenderer::mapSize(*data, state, 22, 20);
    ASSERT_GT(whole.width(), 1200);

    struct Case {
        QByteArray reply;
        const char* title;
        QString text;
    } cases[] = {
        {"OK\r\n", "Upload Successful", QString()},
        {"line one\n***ERROR*** bad id\n", "Upload Failed", QStringLiteral("<html>Image failed to upload:<br>Server Error</html>")},
        {QByteArray(), "Upload Failed", QString()},
    };
    for (const Case& c : cases) {
        UploadServer server(c.reply);
        ExportMapFrame::setUploadBase(server.base());
        guard.prompter->asked.clear();
        auto* frame = ExportMapFrame::open(canvas, true, true);
        QPointer<ExportMapFrame> alive(frame);
        EXPECT_EQ(frame->getSaveButton()->text(), QStringLiteral("Upload Map"));
        frame->getSaveButton()->click();
        ASSERT_TRUE(waitFor([&] { return asked(*guard.prompter, QString::fromLatin1(c.title)); }, 60000)) << c.title;
        const QString text = textOf(*guard.prompter, QString::fromLatin1(c.title));
        if (!c.text.isEmpty()) {
            EXPECT_EQ(text, c.text);
        }
        if (c.reply == "OK\r\n") {
            EXPECT_EQ(text, QStringLiteral("<html>Image uploaded. Go to the following address:<br>")
                                + ExportMapFrame::galleryAddress(false) + QStringLiteral(" and enter ID: 123456</html>"));
        }
        if (c.reply.isEmpty()) {
            EXPECT_TRUE(text.startsWith(QStringLiteral("<html>Image failed to upload:<br>Error IOException")))
                << text.toStdString();
        }
        // The request: the id with its letter and the picture, scaled to 1200 on the longer side.
        ASSERT_TRUE(server.body.startsWith("id=H123456&content=")) << server.body.left(40).toStdString();
        QByteArray content = server.body.mid(19);
        ASSERT_TRUE(content.endsWith("\r\n"));
        content.chop(2);
        const QImage sent = QImage::fromData(util::Base64::decode(QString::fromLatin1(content), util::Base64::URL_SAFE).value_or(QByteArray()), "PNG");
        EXPECT_EQ(sent.size(), MapImageExport::uploadSize(whole));
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(alive.isNull()); // the dialog is gone
        EXPECT_FALSE(canvas->isJobRunning());
    }
    // Quick Upload with a remembered area: the area, rescaled to the current cell size, is sent.
    UploadServer server("OK");
    ExportMapFrame::setUploadBase(server.base());
    data->setLastUploadAreaStartPt(QPoint(0, 0));
    data->setLastUploadAreaEndPt(QPoint(200, 100));
    data->setLastUploadSizes(QPoint(11, 10));
    guard.prompter->asked.clear();
    ExportMapFrame::quickUpload(canvas, QStringLiteral("Hexes"));
    ASSERT_TRUE(waitFor([&] { return asked(*guard.prompter, QStringLiteral("Upload Successful")); }, 60000));
    QByteArray content = server.body.mid(19);
    content.chop(2);
    const QImage sent = QImage::fromData(util::Base64::decode(QString::fromLatin1(content), util::Base64::URL_SAFE).value_or(QByteArray()), "PNG");
    EXPECT_EQ(sent.size(), QSize(400, 200));
    // An upload clears the selected area and remembers the one it sent.
    EXPECT_FALSE(data->getSaveAreaStartPt().has_value());
    EXPECT_EQ(data->getLastUploadAreaEndPt(), QPoint(400, 200));
    EXPECT_EQ(data->getLastUploadSizes(), QPoint(22, 20));
    ExportMapFrame::setUploadBase(QStringLiteral("https://maps.townsketcher.example/"));
}

// ---------------------------------------------------------------- printing

namespace {

class PdfService : public PrintMapFrame::PrintService {
public:
    explicit PdfService(QString file)
        : path(std::move(file))
    {
    }
    bool pageSetup(QPrinter& printer, QWidget*) override
    {
        printer.setPageSize(QPageSize(QPageSize::Letter));
        printer.setPageOrientation(QPageLayout::Portrait);
        ++setups;
        return true;
    }
    bool printDialog(QPrinter& printer, QWidget*) override
    {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        ++dialogs;
        return confirm;
    }
    QString path;
    bool confirm = true;
    int setups = 0, dialogs = 0;
};

// The pages of a PDF the print service wrote: each page object names its type on a line of its own.
// Read here rather than by a PDF tool in a child process, which would leave the thread sanitizer's
// view of this process unsound.
int pdfPages(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    int pages = 0;
    for (const QByteArray& line : file.readAll().split('\n'))
        pages += line.trimmed() == "/Type /Page" ? 1 : 0;
    return pages;
}

} // namespace

TEST_F(Output, PrintingACityToPdfFollowsTheTiling)
{
    CityMapPanel* canvas = open(city(40, 30, 2000, 8));
    const auto data = canvas->getData();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("city.pdf"));
    auto service = std::make_shared<PdfService>(pdf);
    PrintMapFrame::setPrintService(service);

    struct Case {
        bool area;
        QString unit;
        QString margin;
        int dpiIndex;
    } cases[] = {{false, QStringLiteral("inch"), QStringLiteral("1.0"), 0},
                 {false, QStringLiteral("cm"), QStringLiteral("2.54"), 0},
                 {true, QStringLiteral("inch"), QStringLiteral("0.5"), 0}};
    for (const Case& c : cases) {
        QFile::remove(pdf);
        guard.prompter->asked.clear();
        auto* frame = PrintMapFrame::open(canvas, c.area);
        QPointer<PrintMapFrame> alive(frame);
        data->setSaveAreaStartPt(QPoint(50, 40));
        data->setSaveAreaEndPt(QPoint(600, 500));
        for (QLineEdit* m : {frame->getTopMargin(), frame->getBottomMargin(), frame->getLeftMargin(), frame->getRightMargin()})
            m->setText(c.margin);
        frame->getUnitCombo()->setCurrentText(c.unit);
        frame->getDotsPerInchList()->setCurrentIndex(c.dpiIndex);
        frame->getSaveButton()->click();
        QPointer<ProgressWindow> progress = frame->getSaveFrame();
        EXPECT_FALSE(progress.isNull());
        // Printing ends quietly: the progress window and the dialog go, and nothing is said.
        ASSERT_TRUE(waitFor([&] { return alive.isNull(); }, 120000));
        EXPECT_TRUE(progress.isNull());
        EXPECT_TRUE(guard.prompter->asked.empty()) << guard.prompter->asked.front().title.toStdString();
        const QSize cell = MapImageExport::exportCellSize(
            MapImageExport::cellSide(300, 4), false, true);
        RenderState state;
        QSize picture = MapRenderer::mapSize(*data, state, cell.width(), cell.height());
        if (c.area)
            picture = MapImageExport::scaledArea({50, 40}, {600, 500}, 22, 20, cell.width(), cell.height()).size();
        const double m = c.margin.toDouble() * PrintMapFrame::unitFactor(c.unit);
        const PrintTiling tiling(picture, QRectF(m, m, 612 - 2 * m, 792 - 2 * m));
        EXPECT_GT(tiling.pageCount(), c.area ? 0 : 1);
        EXPECT_EQ(pdfPages(pdf), tiling.pageCount()) << c.unit.toStdString() << " " << c.margin.toStdString();
        EXPECT_EQ(CellSize::current(), (CellSize::Size{22, 20}));
        EXPECT_FALSE(canvas->isJobRunning());
    }
    PrintMapFrame::setPrintService(nullptr);
}

TEST_F(Output, PrintRefusesBadMarginsAndCellsPerInch)
{
    CityMapPanel* canvas = open(std::make_shared<MapData>(12, 10, QString()));
    QTemporaryDir dir;
    auto service = std::make_shared<PdfService>(dir.filePath(QStringLiteral("x.pdf")));
    PrintMapFrame::setPrintService(service);
    struct Case {
        const char* left;
        const char* right;
        const char* perInch;
        const char* title;
        bool progressShown;
    } cases[] = {{"1,5", "1.0", "4", "Margin is Not a Number", false},
                 {"x", "1.0", "4", "Margin is Not a Number", false},
                 {"-1", "1.0", "4", "Margin is Negative", false},
                 {"1.0", "-0.01", "4", "Margin is Negative", false},
                 {"-0.5", "x", "4", "Margin is Not a Number", false},
                 {"4.25", "4.25", "4", "Margins Too Large", true},
                 {"5", "5", "4", "Margins Too Large", true},
                 {"4.25d", "4.25F", "4", "Margins Too Large", true}, // reals may end in a type letter
                 {"2.5 cm", "1.0", "4", "Margin is Not a Number", false},
                 {"1.0", "1.0", "0", "Hexes Per Inch Is Not a Positive Number", true},
                 {"1.0", "1.0", "0.000001", "Out of Memory Error", true},
                 {"1.0", "1.0", "1e-7", "Out of Memory Error", true},
                 {"1.0", "1.0", "1e-300", "Out of Memory Error", true}};
    for (const Case& c : cases) {
        guard.prompter->asked.clear();
        const int setups = service->setups;
        auto* frame = PrintMapFrame::open(canvas, false);
        frame->getLeftMargin()->setText(QString::fromLatin1(c.left));
        frame->getRightMargin()->setText(QString::fromLatin1(c.right));
        frame->getSquaresPerInchTF()->setText(QString::fromLatin1(c.perInch));
        frame->getSaveButton()->click();
        ASSERT_FALSE(guard.prompter->asked.empty()) << c.left;
        EXPECT_EQ(guard.prompter->asked.front().title, QString::fromLatin1(c.title)) << c.left;
        EXPECT_EQ(guard.prompter->asked.front().type, Prompter::Kind::Error);
        EXPECT_EQ(canvas->getData()->isSelectingAreaForSave(), !c.progressShown);
        if (!c.progressShown) { // refused before the page set-up
            EXPECT_EQ(service->setups, setups) << c.left;
        }
        EXPECT_EQ(frame->getSaveFrame(), nullptr);
        EXPECT_FALSE(canvas->isJobRunning());
        EXPECT_FALSE(QFile::exists(service->path));
        frame->close();
    }
    // Declining the print dialog prints nothing and closes the dialog.
    service->confirm = false;
    auto* frame = PrintMapFrame::open(canvas, false);
    QPointer<PrintMapFrame> alive(frame);
    frame->getSaveButton()->click();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
    EXPECT_FALSE(QFile::exists(service->path));
    PrintMapFrame::setPrintService(nullptr);
}

// ---------------------------------------------------------------- the dialogs and the keyboard

namespace {

QAction* fileMenuItem(QMenuBar* bar, const QString& item)
{
    for (QAction* m : bar->actions())
        if (m->menu() && m->text() == QLatin1String("File"))
            for (QAction* a : m->menu()->actions())
                if (a->text() == item)
                    return a;
    return nullptr;
}

// The dialogs of the map window with that title that are on the screen.
QList<QWidget*> shownDialogs(QWidget* mapWindow, const QString& title)
{
    QList<QWidget*> found;
    for (QWidget* w : mapWindow->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w->isWindow() && w->isVisible() && w->windowTitle() == title)
            found.append(w);
    return found;
}

} // namespace

// Each picture dialog takes the keyboard when it opens, so that Escape closes it rather than
// reaching the map; its menu item again brings the open one forward instead of a second.
TEST_F(Output, PictureDialogsOpenActiveOnceAndCloseOnEscape)
{
    CityMapPanel* canvas = open(std::make_shared<MapData>(12, 10, QString()));
    const auto data = canvas->getData();
    QWidget* mapWindow = canvas->window();
    mapWindow->show();
    for (const QString& title : {QStringLiteral("Resize and Export as PNG Image"),
                                 QStringLiteral("Select Area, Resize and Export as PNG Image"), QStringLiteral("Upload"),
                                 QStringLiteral("Print"), QStringLiteral("Select and Print Area")}) {
        SCOPED_TRACE(title.toStdString());
        QAction* item = fileMenuItem(canvas->getMenuBar(), title);
        ASSERT_NE(item, nullptr);
        item->trigger();
        QApplication::processEvents();
        const QList<QWidget*> opened = shownDialogs(mapWindow, title);
        ASSERT_EQ(opened.size(), 1);
        QPointer<QWidget> dialog = opened.front();
        EXPECT_EQ(QApplication::activeWindow(), dialog.data());
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->window(), dialog.data());
        EXPECT_TRUE(data->isSelectingAreaForSave());

        // The map window has the keyboard again; the menu item brings the dialog back to it.
        mapWindow->activateWindow();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::activeWindow(), mapWindow);
        item->trigger();
        QApplication::processEvents();
        EXPECT_EQ(shownDialogs(mapWindow, title), QList<QWidget*>{dialog.data()});
        EXPECT_EQ(QApplication::activeWindow(), dialog.data());

        // Escape where the keyboard is closes the dialog and ends the area selection.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(dialog.isNull());
        EXPECT_TRUE(shownDialogs(mapWindow, title).isEmpty());
        EXPECT_FALSE(data->isSelectingAreaForSave());
    }
    // Different items still open their own dialogs.
    auto* print = PrintMapFrame::open(canvas, false);
    auto* exportFrame = ExportMapFrame::open(canvas, false, false);
    EXPECT_NE(static_cast<QWidget*>(print), static_cast<QWidget*>(exportFrame));
    EXPECT_EQ(PrintMapFrame::open(canvas, false), print);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), print);
    print->close();
    exportFrame->close();
}

// Cancel, the close box and Escape close a picture dialog at once, also while its job runs. The
// job runs on to its own end as if the dialog had stayed: its progress window, the cell size put
// back, its closing message (none for a print). The dialog's object goes only after that, and the
// menu item chosen meanwhile starts no second job on the map. The uploads have a test of their own,
// since the network layer's threads cannot run under the thread sanitizer.
namespace {

void Output::closeEachWayWhileTheJobRuns(CityMapPanel* canvas, const char* menuItem, PictureJob job)
{
    const auto data = canvas->getData();
    data->setUploadId(77);
    QWidget* mapWindow = canvas->window();
    mapWindow->show();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("map.pdf"));
    auto service = std::make_shared<PdfService>(pdf);
    PrintMapFrame::setPrintService(service);
    const QString title = QString::fromLatin1(menuItem);

    enum class Way { Cancel, CloseBox, Escape };
    int run = 0;
    for (const Way way : {Way::Cancel, Way::CloseBox, Way::Escape}) {
        SCOPED_TRACE(title.toStdString() + " closed by " + std::to_string(int(way)));
        const QString png = dir.filePath(QStringLiteral("map%1.png").arg(++run));
        guard.prompter->asked.clear();
        guard.prompter->files = {png};
        UploadServer server("OK");
        ExportMapFrame::setUploadBase(server.base());
        QFile::remove(pdf);
        QAction* item = fileMenuItem(canvas->getMenuBar(), title);
        ASSERT_NE(item, nullptr);
        item->trigger();
        QApplication::processEvents();
        const QList<QWidget*> shown = shownDialogs(mapWindow, title);
        ASSERT_EQ(shown.size(), 1);
        auto* frame = qobject_cast<MapPictureFrame*>(shown.front());
        ASSERT_NE(frame, nullptr);
        QPointer<MapPictureFrame> alive(frame);
        data->setSaveAreaStartPt(QPoint(20, 30));
        data->setSaveAreaEndPt(QPoint(300, 200));
        frame->getDotsPerInchList()->setCurrentIndex(4); // 72: cells of 20 x 18
        frame->getSaveButton()->click();
        ASSERT_TRUE(canvas->isJobRunning());
        QPointer<ProgressWindow> progress = frame->getSaveFrame();
        ASSERT_FALSE(progress.isNull());
        const CellSize::Size jobCell =
            job == PictureJob::Upload ? CellSize::Size{22, 20} : CellSize::Size{20, 18};
        EXPECT_EQ(CellSize::current(), jobCell);

        EXPECT_TRUE(frame->getCancelButton()->isEnabled());
        if (way == Way::Cancel)
            frame->getCancelButton()->click();
        else if (way == Way::CloseBox)
            frame->close();
        else
            QTest::keyClick(frame, Qt::Key_Escape);
        // Gone from the screen at once, the area selection with it; the object waits for the job.
        EXPECT_FALSE(frame->isVisible());
        EXPECT_TRUE(shownDialogs(mapWindow, title).isEmpty());
        EXPECT_FALSE(data->isSelectingAreaForSave());
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(alive.isNull());
        EXPECT_TRUE(canvas->isJobRunning());
        ASSERT_FALSE(progress.isNull());
        EXPECT_TRUE(progress->isVisible());
        EXPECT_EQ(CellSize::current(), jobCell);
        // The export's chooser was asked; no closing message yet.
        EXPECT_EQ(guard.prompter->asked.size(), job == PictureJob::Export ? 1u : 0u);

        // The menu is greyed out meanwhile, and its item, chosen anyway (a shortcut), opens
        // nothing; a dialog opened another way starts no second job on the map. (No events are
        // processed until the wait below, so the job cannot have ended before.)
        EXPECT_FALSE(canvas->getMenuBar()->isEnabled());
        const size_t askedBefore = guard.prompter->asked.size();
        const int setups = service->setups;
        item->trigger();
        EXPECT_TRUE(shownDialogs(mapWindow, title).isEmpty());
        const bool area = title.startsWith(QLatin1String("Select"));
        MapPictureFrame* second = job == PictureJob::Print
            ? static_cast<MapPictureFrame*>(PrintMapFrame::open(canvas, area))
            : ExportMapFrame::open(canvas, area, job == PictureJob::Upload);
        ASSERT_NE(second, frame);
        second->getSaveButton()->click();
        EXPECT_EQ(second->getSaveFrame(), nullptr);
        EXPECT_EQ(guard.prompter->asked.size(), askedBefore); // no chooser, no message
        EXPECT_EQ(service->setups, setups);
        EXPECT_EQ(CellSize::current(), jobCell);
        second->close();
        EXPECT_FALSE(data->isSelectingAreaForSave());

        // The job ends on its own, and only then does the dialog's object go.
        bool releasedEarly = false;
        ASSERT_TRUE(waitFor([&] {
            releasedEarly = releasedEarly || (alive.isNull() && canvas->isJobRunning());
            return alive.isNull() && !canvas->isJobRunning();
        }));
        EXPECT_FALSE(releasedEarly);
        EXPECT_TRUE(progress.isNull());
        EXPECT_EQ(CellSize::current(), (CellSize::Size{22, 20}));
        EXPECT_EQ(data->getHexWidth(), 22);
        EXPECT_EQ(data->getHexHeight(), 20);
        EXPECT_FALSE(app->getEditorWindow()->isEditingBlocked());
        switch (job) {
        case PictureJob::Export:
            ASSERT_EQ(guard.prompter->asked.size(), 2u); // the chooser, then the message
            EXPECT_EQ(guard.prompter->asked.back().title, QStringLiteral("File Saved"));
            EXPECT_EQ(guard.prompter->asked.back().text, QStringLiteral("File saved successfully:\n") + png);
            EXPECT_FALSE(QImage(png).isNull());
            break;
        case PictureJob::Upload:
            ASSERT_EQ(guard.prompter->asked.size(), 1u);
            EXPECT_EQ(guard.prompter->asked.back().title, QStringLiteral("Upload Successful"));
            EXPECT_TRUE(server.body.startsWith("id=H77&content="));
            break;
        case PictureJob::Print: {
            EXPECT_TRUE(guard.prompter->asked.empty());
            // A whole document, read without a second process (which the thread sanitizer cannot
            // follow while jobs run).
            QFile printed(pdf);
            ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
            const QByteArray bytes = printed.readAll();
            EXPECT_TRUE(bytes.startsWith("%PDF"));
            EXPECT_TRUE(bytes.trimmed().endsWith("%%EOF"));
            break;
        }
        }
    }
    PrintMapFrame::setPrintService(nullptr);
    ExportMapFrame::setUploadBase(QStringLiteral("https://maps.townsketcher.example/"));
}

} // namespace

TEST_F(Output, ClosingAPictureDialogLetsItsExportOrPrintRunToItsEnd)
{
    CityMapPanel* canvas = open(city(30, 24, 1000));
    for (const char* item : {"Resize and Export as PNG Image", "Select Area, Resize and Export as PNG Image"})
        closeEachWayWhileTheJobRuns(canvas, item, PictureJob::Export);
    for (const char* item : {"Print", "Select and Print Area"})
        closeEachWayWhileTheJobRuns(canvas, item, PictureJob::Print);
}

// A job that fails after its dialog was closed still says why, and the dialog's object goes then
// instead of waiting, hidden, for another try.
TEST_F(Output, ClosingAPictureDialogStillShowsItsJobsError)
{
    CityMapPanel* canvas = open(std::make_shared<MapData>(12, 10, QString()));
    auto service = std::make_shared<PdfService>(QStringLiteral("/nonexistent-folder/deeper/map.pdf"));
    PrintMapFrame::setPrintService(service);
    for (const bool print : {false, true}) {
        SCOPED_TRACE(print ? "print" : "export");
        guard.prompter->asked.clear();
        guard.prompter->files = {QStringLiteral("/nonexistent-folder/deeper/map.png")};
        MapPictureFrame* frame = print ? static_cast<MapPictureFrame*>(PrintMapFrame::open(canvas, false))
                                       : ExportMapFrame::open(canvas, false, false);
        QPointer<MapPictureFrame> alive(frame);
        frame->getDotsPerInchList()->setCurrentIndex(4);
        frame->getSaveButton()->click();
        ASSERT_TRUE(canvas->isJobRunning());
        frame->getCancelButton()->click();
        EXPECT_FALSE(frame->isVisible());
        const QString title = print ? QStringLiteral("Error printing map") : QStringLiteral("Error exporting map");
        ASSERT_TRUE(waitFor([&] { return asked(*guard.prompter, title); }));
        ASSERT_TRUE(waitFor([&] { return alive.isNull(); }, 5000));
        EXPECT_FALSE(canvas->isJobRunning());
        EXPECT_EQ(CellSize::current(), (CellSize::Size{22, 20}));
    }
    PrintMapFrame::setPrintService(nullptr);
}

TEST_F(Output, ClosingTheUploadDialogLetsItsUploadRunToItsEnd)
{
    closeEachWayWhileTheJobRuns(open(city(30, 24, 1000)), "Upload", PictureJob::Upload);
}

// ---------------------------------------------------------------- pictures without the screen's marks

namespace {

// The first page of a PDF as a picture, at 300 dots per inch.
QImage pdfPage(const QString& pdf)
{
    QProcess render;
    const QString stem = pdf + QStringLiteral("-page");
    render.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"),
                                              QStringLiteral("-singlefile"), pdf, stem});
    if (!render.waitForFinished(60000))
        return QImage();
    return QImage(stem + QStringLiteral(".png"));
}

} // namespace

// A selected label, the current map item, a marking polygon, a line and a shape in their point
// editors and the area being chosen are the screen's: no picture that leaves the program shows
// them. Each way out is taken without the marks and with them; the pictures must be the same.
TEST_F(Output, PicturesLeaveOutTheMarksOnlyTheScreenShows)
{
    CityMapPanel* canvas = open(std::make_shared<MapData>(12, 10, QString()));
    const auto data = canvas->getData();
    const screenmarks::Content content = screenmarks::addContent(*data);
    ASSERT_NE(content.item, nullptr);
    QTemporaryDir dir;
    int run = 0;
    const auto fileName = [&](const char* ext) {
        return dir.filePath(QStringLiteral("out%1.").arg(++run) + QString::fromLatin1(ext));
    };
    const auto saved = [&] {
        return waitFor([&] { return asked(*guard.prompter, QStringLiteral("File Saved")); }, 60000);
    };

    struct Way {
        const char* name;
        std::function<QImage()> take;
    } ways[] = {
        {"Export Current Size as PNG Image",
         [&] {
             const QString path = fileName("png");
             guard.prompter->files.push_back(path);
             CanvasImageExport::exportImage(canvas, util::GenericFileFilter(QStringLiteral("png"), QStringLiteral("PNG")));
             return saved() ? QImage(path) : QImage();
         }},
        {"Resize and Export as PNG Image",
         [&] {
             const QString path = fileName("png");
             guard.prompter->files.push_back(path);
             QPointer<ExportMapFrame> frame = ExportMapFrame::open(canvas, false, false);
             frame->getDotsPerInchList()->setCurrentIndex(4);
             frame->getSaveButton()->click();
             return saved() && waitFor([&] { return frame.isNull(); }, 5000) ? QImage(path) : QImage();
         }},
        {"Upload",
         [&] {
             UploadServer server("OK\r\n");
             ExportMapFrame::setUploadBase(server.base());
             ExportMapFrame::open(canvas, false, true)->getSaveButton()->click();
             const bool ok = waitFor([&] { return asked(*guard.prompter, QStringLiteral("Upload Successful")); }, 60000);
             ExportMapFrame::setUploadBase(QStringLiteral("https://maps.townsketcher.example/"));
             QByteArray sent = server.body.mid(server.body.indexOf("content=") + 8);
             sent.chop(2);
             return ok ? QImage::fromData(util::Base64::decode(QString::fromLatin1(sent), util::Base64::URL_SAFE).value_or(QByteArray()), "PNG")
                       : QImage();
         }},
        {"Print",
         [&] {
             const QString pdf = fileName("pdf");
             PrintMapFrame::setPrintService(std::make_shared<PdfService>(pdf));
             QPointer<PrintMapFrame> frame = PrintMapFrame::open(canvas, false);
             frame->getSaveButton()->click();
             const bool ok = waitFor([&] { return frame.isNull(); }, 60000);
             PrintMapFrame::setPrintService(nullptr);
             return ok ? pdfPage(pdf) : QImage();
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        guard.prompter->asked.clear();
        const QImage plain = way.take();
        ASSERT_FALSE(plain.isNull());
        screenmarks::putOn(canvas, content);
        guard.prompter->asked.clear();
        const QImage marked = way.take();
        screenmarks::takeOff(canvas);
        ASSERT_FALSE(marked.isNull());
        const std::optional<QPoint> differs = screenmarks::firstDifference(plain, marked);
        EXPECT_FALSE(differs.has_value()) << "first difference at " << differs->x() << ", " << differs->y();
        EXPECT_FALSE(canvas->isJobRunning());
    }
    // The canvas itself still shows them.
    screenmarks::putOn(canvas, content);
    const RenderState shown = canvas->renderState();
    EXPECT_TRUE(shown.screenMarks);
    EXPECT_EQ(shown.textBeingEdited, content.label);
    EXPECT_FALSE(MapRenderJob::renderStateFor(canvas, QSize(22, 20)).screenMarks);
    screenmarks::takeOff(canvas);
}

// ---------------------------------------------------------------- notes export

TEST_F(Output, NotesPageAndPicturesStayInTheChosenFolder)
{
    auto data = std::make_shared<MapData>(20, 16, QString());
    auto addItem = [&](const QString& label, const QString& id, QPoint at, const QString& title) {
        auto item = std::make_shared<MapItem>(QStringLiteral("Inn"), label, at, QColor(), QColor(), 100, 100, 0, QColor(),
                                              QColor(), id);
        data->getMapItemsx().append(item);
        if (!title.isEmpty())
            data->getNotesMap()[NoteKey(id)] = std::make_shared<model::Note>(
                -1, -1, title, QString(), model::NoteDescription(QStringLiteral("About ") + title));
    };
    addItem(QStringLiteral("../../x"), QStringLiteral("AA1"), {900, 900}, QStringLiteral("Inn"));
    addItem(QStringLiteral("  "), QStringLiteral("AB2"), {1500, 1200}, QStringLiteral("Smithy"));
    addItem(QStringLiteral("7"), QStringLiteral("AC3"), {600, 600}, QString()); // no note: no entry
    addItem(QStringLiteral("12"), QStringLiteral("AD4"), {300, 300}, QStringLiteral("Shop"));
    addItem(QStringLiteral("12"), QStringLiteral("AE5"), {3000, 2400}, QStringLiteral("Shop")); // same key: replaces
    // Keys that a file name holds as they are, though a link reads some of their characters
    // otherwise: a generated title ends in a blank, a label starts with one.
    addItem(QStringLiteral("Smithy"), QStringLiteral("AF6"), {1200, 900}, QStringLiteral("The Ivory Tankard "));
    addItem(QStringLiteral(" 3"), QStringLiteral("AG7"), {2100, 1500}, QStringLiteral("Inn: 100% #1? \"Q\""));
    // A key longer than a file name may be: cut to fit.
    addItem(QString(300, u'L'), QStringLiteral("AH8"), {2400, 1800}, QStringLiteral("Hall"));
    data->getNotesMap()[NoteKey(QPoint(2, 3))] = std::make_shared<model::Note>(2, 3, QStringLiteral("Cell note"), QString(),
                                                                                model::NoteDescription(QStringLiteral("x")));
    CityMapPanel* canvas = open(data);

    QTemporaryDir root;
    QDir(root.path()).mkpath(QStringLiteral("a/b/notes"));
    const QString folder = root.filePath(QStringLiteral("a/b/notes"));
    guard.prompter->files.push_back(folder + QStringLiteral("/city"));
    CityNotesExport::exportNotes(canvas);
    ASSERT_TRUE(waitFor([&] { return CityNotesExport::running(canvas) == nullptr; }));
    const QString page = folder + QStringLiteral("/city.html");
    EXPECT_EQ(textOf(*guard.prompter, QStringLiteral("File Saved")), QStringLiteral("File saved successfully:\n") + page);

    QFile file(page);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(html.contains(QStringLiteral("<h2>../../x Inn</h2>\n<img src=\".._.._x Inn.png\" width=\"88\" height=\"66\"/>\n")))
        << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("<h2>AB2 Smithy</h2>")));
    EXPECT_FALSE(html.contains(QStringLiteral("Cell note")));
    EXPECT_EQ(html.count(QStringLiteral("<h2>")), 6);
    EXPECT_TRUE(html.contains(QStringLiteral("<h2>12 Shop</h2>\n<img src=\"12 Shop.png\"")));
    // Every picture lies in the chosen folder, none above it.
    QStringList pictures = QDir(folder).entryList({QStringLiteral("*.png")}, QDir::Files | QDir::Hidden, QDir::Name);
    EXPECT_EQ(pictures, (QStringList{QStringLiteral(" 3 Inn: 100% #1? \"Q\".png"), QStringLiteral(".._.._x Inn.png"),
                                     QStringLiteral("12 Shop.png"), QStringLiteral("AB2 Smithy.png"),
                                     QString(251, u'L') + QStringLiteral(".png"),
                                     QStringLiteral("Smithy The Ivory Tankard .png")}));
    // Each image tag, read as a browser reads it, leads from the page to its picture.
    QStringList found;
    static const QRegularExpression tag(QStringLiteral("<img src=\"([^\"]*)\""));
    for (const QRegularExpressionMatch& m : tag.globalMatch(html)) {
        const QString read = m.captured(1).replace(QStringLiteral("&quot;"), QStringLiteral("\"")).replace(
            QStringLiteral("&amp;"), QStringLiteral("&"));
        const QString file = QUrl::fromLocalFile(page).resolved(QUrl(read)).toLocalFile();
        EXPECT_FALSE(QImage(file).isNull()) << m.captured(1).toStdString();
        found << QFileInfo(file).fileName();
    }
    found.sort();
    EXPECT_EQ(found, pictures);
    EXPECT_TRUE(QDir(root.path()).entryList({QStringLiteral("*.png")}, QDir::Files).isEmpty());
    EXPECT_TRUE(QDir(root.filePath(QStringLiteral("a"))).entryList({QStringLiteral("*.png")}, QDir::Files).isEmpty());
    const QImage shop(folder + QStringLiteral("/12 Shop.png"));
    EXPECT_EQ(shop.size(), QSize(88, 66));
    EXPECT_FALSE(data->isPaintingImage());
    EXPECT_EQ(Sketcher::lastUsedDirectory(), QDir(folder).absolutePath());
}

// The pictures of a large city take seconds: the export runs as the other long jobs do (worker,
// a progress window that counts and can cancel, editing blocked, the map shown) and says when it
// is done. A cancelled export writes no page.
TEST_F(Output, NotesExportRunsAsAJobThatCountsAndCanBeCancelled)
{
    auto data = std::make_shared<MapData>(40, 30, QString());
    for (int i = 0; i < 60; ++i) {
        const QString id = QStringLiteral("AA%1").arg(i + 1);
        auto item = std::make_shared<MapItem>(QStringLiteral("Inn"), QString(), QPoint(300 + 150 * i, 300 + 100 * i),
                                              QColor(), QColor(), 100, 100, 0, QColor(), QColor(), id);
        data->getMapItemsx().append(item);
        data->getNotesMap()[NoteKey(id)] = std::make_shared<model::Note>(
            -1, -1, QStringLiteral("Inn %1").arg(i), QString(), model::NoteDescription(QStringLiteral("An inn")));
    }
    CityMapPanel* canvas = open(data);
    EditorWindow* window = app->getEditorWindow();
    ASSERT_NE(window, nullptr);
    QTemporaryDir folder;

    // Its close box and Escape cancel it as its Cancel button does.
    enum class Way { None, Cancel, CloseBox, Escape };
    int run = 0;
    for (const Way way : {Way::None, Way::Cancel, Way::CloseBox, Way::Escape}) {
        const bool cancel = way != Way::None;
        SCOPED_TRACE(int(way));
        guard.prompter->asked.clear();
        const QString page = folder.filePath(QStringLiteral("notes%1.html").arg(++run));
        guard.prompter->files.push_back(page);
        CityNotesExport::exportNotes(canvas);
        ASSERT_NE(CityNotesExport::running(canvas), nullptr);
        EXPECT_TRUE(canvas->isJobRunning());
        EXPECT_TRUE(window->isEditingBlocked());
        // A second export waits for the first: not even its chooser opens.
        CityNotesExport::exportNotes(canvas);
        EXPECT_EQ(std::count_if(guard.prompter->asked.begin(), guard.prompter->asked.end(),
                                [](const auto& a) { return a.kind == QStringLiteral("save"); }),
                  1);
        QPointer<ProgressWindow> progress;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<ProgressWindow*>(w); p && p->isVisible())
                progress = p;
        ASSERT_NE(progress, nullptr);
        EXPECT_EQ(progress->windowTitle(), QStringLiteral("Exporting"));
        QPushButton* cancelButton = progress->findChild<QPushButton*>();
        ASSERT_NE(cancelButton, nullptr);
        EXPECT_EQ(cancelButton->text(), QStringLiteral("Cancel"));
        if (way == Way::Cancel)
            cancelButton->click();
        else if (way == Way::CloseBox)
            progress->close();
        else if (way == Way::Escape)
            QTest::keyClick(progress, Qt::Key_Escape);
        if (cancel) {
            // The window says so and stays until the job has stopped.
            EXPECT_TRUE(progress->isVisible());
            EXPECT_FALSE(cancelButton->isEnabled());
            EXPECT_EQ(progress->text(), QStringLiteral("Cancelling..."));
        }
        ASSERT_TRUE(waitFor([&] { return CityNotesExport::running(canvas) == nullptr; }));
        EXPECT_TRUE(progress.isNull() || !progress->isVisible());
        EXPECT_FALSE(canvas->isJobRunning());
        EXPECT_FALSE(window->isEditingBlocked());
        EXPECT_FALSE(data->isPaintingImage());
        if (cancel) {
            EXPECT_FALSE(QFileInfo::exists(page));
            EXPECT_FALSE(asked(*guard.prompter, QStringLiteral("File Saved")));
        } else {
            EXPECT_TRUE(QFileInfo::exists(page));
            EXPECT_EQ(textOf(*guard.prompter, QStringLiteral("File Saved")),
                      QStringLiteral("File saved successfully:\n") + page);
            EXPECT_EQ(QDir(folder.path()).entryList({QStringLiteral("*.png")}, QDir::Files).size(), 60);
        }
    }
}

// ---------------------------------------------------------------- canvas image export

TEST_F(Output, CanvasExportNamesAndAJpgLaidOnTheBackground)
{
    EXPECT_EQ(CanvasImageExport::withExtension(QStringLiteral("map"), QStringLiteral("png")), QStringLiteral("map.png"));
    EXPECT_EQ(CanvasImageExport::withExtension(QStringLiteral("map.png"), QStringLiteral("png")), QStringLiteral("map.png"));
    EXPECT_EQ(CanvasImageExport::withExtension(QStringLiteral("map.PNG"), QStringLiteral("png")),
              QStringLiteral("map.PNG.png"));

    CityMapPanel* canvas = open(std::make_shared<MapData>(12, 10, QString()));
    QTemporaryDir dir;
    for (const QString& ext : {QStringLiteral("jpg"), QStringLiteral("png")}) {
        guard.prompter->asked.clear();
        guard.prompter->files.push_back(dir.filePath(QStringLiteral("shown")));
        CanvasImageExport::exportImage(canvas, util::GenericFileFilter(ext, ext.toUpper() + QStringLiteral(" Files")));
        ASSERT_TRUE(waitFor([&] { return asked(*guard.prompter, QStringLiteral("File Saved")); }));
        EXPECT_EQ(textOf(*guard.prompter, QStringLiteral("File Saved")), QStringLiteral("File saved successfully."));
        const QImage image(dir.filePath(QStringLiteral("shown.") + ext));
        EXPECT_EQ(image.size(), canvas->size());
        const QColor corner = image.pixelColor(3, 3);
        if (ext == QLatin1String("jpg")) {
            // The empty map is transparent; laid on the white ground it stays white, not black.
            EXPECT_GT(corner.red(), 240);
            EXPECT_GT(corner.green(), 240);
        } else {
            EXPECT_EQ(corner.alpha(), 0);
        }
    }
    EXPECT_FALSE(canvas->getData()->isPaintingImage());
}

// A picture that does not fit under the launcher's memory ceiling is refused with a box that says
// how to give the program more: start the launcher again and choose a larger amount.
TEST_F(Output, CanvasExportOverTheMemoryCeilingExplainsTheLauncher)
{
    const QByteArray variable = compat::MemoryCeiling::variableName().toLatin1();
    struct Unset {
        QByteArray name;
        ~Unset() { qunsetenv(name.constData()); }
    } unset{variable};
    qputenv(variable.constData(), "1m");
    CityMapPanel* canvas = open(std::make_shared<MapData>(120, 100, QString()));
    QTemporaryDir dir;
    guard.prompter->files.push_back(dir.filePath(QStringLiteral("big.png")));
    CanvasImageExport::exportImage(canvas, util::GenericFileFilter(QStringLiteral("png"), QStringLiteral("PNG Files")));
    ASSERT_TRUE(waitFor([&] { return asked(*guard.prompter, QStringLiteral("Error exporting map")); }));
    const QString text = textOf(*guard.prompter, QStringLiteral("Error exporting map"));
    EXPECT_TRUE(text.startsWith(
        QStringLiteral("Tilesketcher doesn't have enough memory to export your map as an image file.\nNot enough memory")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("with 1 MB of memory"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("start the launcher, townsketcherpb, again"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("up to \"16.0 GB\""))) << text.toStdString();
    EXPECT_FALSE(asked(*guard.prompter, QStringLiteral("File Saved")));

    // The amount as the launcher's list writes it. Every box names the launcher as it is started;
    // without a ceiling, or at the largest one, it also says to close other programs.
    const QString opening =
        QStringLiteral("Tilesketcher doesn't have enough memory to export your map as an image file.\n");
    const QString zoomOut = QStringLiteral("\nYou can also make the cells smaller (zoom out) and export again, or use "
                                           "\"Resize and Export as PNG Image\", which needs far less memory.");
    struct Case {
        const char* ceiling; // nullptr: none set
        const char* amount;  // nullptr: no smaller ceiling to raise
    };
    for (const Case& c : {Case{"750m", "750 MB"}, Case{"2500m", "2.5 GB"}, Case{"2g", "2.0 GB"},
                          Case{"14000m", "14.0 GB"}, Case{"16000m", nullptr}, Case{nullptr, nullptr}}) {
        if (c.ceiling)
            qputenv(variable.constData(), c.ceiling);
        else
            qunsetenv(variable.constData());
        const QString boxText = CanvasImageExport::outOfMemoryText(QString());
        const QString label = QString::fromLatin1(c.ceiling ? c.ceiling : "none");
        EXPECT_TRUE(boxText.startsWith(opening)) << label.toStdString();
        EXPECT_TRUE(boxText.endsWith(zoomOut)) << label.toStdString();
        if (c.amount) {
            EXPECT_TRUE(boxText.contains(QStringLiteral("started by the memory-size launcher with %1 of memory")
                                             .arg(QLatin1String(c.amount))))
                << boxText.toStdString();
        } else {
            EXPECT_TRUE(boxText.contains(QStringLiteral("close other programs"))) << label.toStdString();
        }
        EXPECT_TRUE(boxText.contains(QStringLiteral("townsketcherpb"))) << label.toStdString();
    }
    qunsetenv(variable.constData());
    EXPECT_TRUE(CanvasImageExport::outOfMemoryText(QString())
                    .contains(QStringLiteral("choose the largest amount your computer has under \"Select the amount "
                                             "of memory to use:\"")));
}

// ---------------------------------------------------------------- navigator

TEST_F(Output, NavigatorFollowsTheViewAndOutlivesItsCanvas)
{
    auto data = std::make_shared<MapData>(60, 50, QString());
    data->setHexWidth(22);
    data->setHexHeight(20);
    QScrollArea scroll;
    auto* canvas = new CityMapPanel(data, nullptr, nullptr, nullptr, nullptr, QString());
    scroll.setWidget(canvas);
    scroll.resize(500, 400);
    scroll.show();
    QApplication::processEvents();
    auto* navigator = new OverviewNavigator(canvas);
    navigator->finishSetup(&scroll);
    const QSize extent = canvas->size();
    ASSERT_GT(extent.width(), 500);
    EXPECT_EQ(navigator->size(), OverviewNavigator::sizeFor(extent));
    navigator->refresh();
    EXPECT_EQ(navigator->thumbnail().size(), navigator->size());
    testing::internal::CaptureStdout();
    navigator->grab();
    EXPECT_NE(testing::internal::GetCapturedStdout().find(QStringLiteral("%1,%2 horiz:%1 vert:%2\n")
                                                              .arg(extent.width() / 25)
                                                              .arg(extent.height() / 25)
                                                              .toStdString()),
              std::string::npos);
    EXPECT_EQ(scroll.horizontalScrollBar()->singleStep(), extent.width() / 25);
    EXPECT_EQ(scroll.verticalScrollBar()->singleStep(), extent.height() / 25);
    // A press in the middle centres the view there.
    navigator->recenter(navigator->width() / 2, navigator->height() / 2);
    const int viewW = scroll.viewport()->width();
    const int hmax = scroll.horizontalScrollBar()->maximum() + scroll.horizontalScrollBar()->pageStep();
    EXPECT_EQ(hmax, extent.width());
    EXPECT_NEAR(scroll.horizontalScrollBar()->value(), hmax * (50 - (100 * viewW / hmax) / 2) / 100, 1);
    // The canvas goes first: the navigator stays harmless.
    delete canvas;
    navigator->refresh();
    navigator->grab();
    delete navigator;
}
