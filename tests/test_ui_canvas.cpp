// The city canvas in its editor window, and a complete city built by the real worker while the
// canvas repaints (the suite the thread-sanitizer build runs).
#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include "app/EditorWindow.h"
#include "app/Townsketcher.h"
#include "canvas/CityMapPanel.h"
#include "compat/Random.h"
#include "dialogs/ProgressWindow.h"
#include "dialogs/config/ImageNotFoundPrompt.h"
#include "model/MapItem.h"
#include "model/MapItemSetting.h"
#include "model/Contour.h"
#include "model/Line.h"
#include "model/LineSetting.h"
#include "model/TableLoader.h"
#include "model/TextSetting.h"
#include "palette/HexBar.h"
#include "model/MapData.h"
#include "model/CellSize.h"
#include "render/MapRenderer.h"
#include "TestSupport.h"
#include "test_ui_shell_support.h"

using namespace mapgen;
using shelltest::ShellGuard;
using shelltest::startApp;
using shelltest::waitFor;

namespace {

// Counts the paint events a widget receives.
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

// A red diagonal line from the map's corner to `to` (model units).
void addRedLine(MapData& doc, QPoint to)
{
    auto line = std::make_shared<Line>("", QColor(200, 0, 0), 40.0, Line::Style::SOLID, false,
                                       Line::Creation_Style::BASIC);
    line->setPointsx({makePoint(QPoint(0, 0)), makePoint(to)});
    doc.getLinesx() << line;
}

// Opens the map window on a small blank city; the palette of that window.
HexBar* paletteOfSmallCity(Townsketcher* app)
{
    auto doc = std::make_shared<MapData>(20, 16, QString());
    doc->setHexWidth(22);
    doc->setHexHeight(20);
    CityMapPanel* canvas = app->createMap(doc, std::nullopt);
    return canvas ? canvas->getHexBar() : nullptr;
}

} // namespace

TEST(CityCanvas, SizedToTheMapAtTheCellSizeAndScrollable)
{
    ShellGuard guard;
    Townsketcher* app = startApp();
    auto doc = std::make_shared<MapData>(120, 100, QString());
    doc->setHexWidth(22);
    doc->setHexHeight(20);
    CityMapPanel* canvas = app->createMap(doc, std::nullopt);
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(CellSize::current(), (CellSize::Size{22, 20}));
    RenderState state = canvas->renderState();
    state.panelSize = QSize();
    const QSize extent = MapRenderer::mapSize(*doc, state, 22, 20);
    EXPECT_EQ(canvas->size(), extent);
    EXPECT_TRUE(canvas->isTrueColumns());
    QScrollArea* scroll = app->getEditorWindow()->getScrollPane();
    EXPECT_EQ(scroll->widget(), canvas);
    scroll->resize(400, 300);
    QApplication::processEvents();
    EXPECT_GT(scroll->horizontalScrollBar()->maximum(), 0);
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
    // What the canvas paints is what the renderer draws for the same area, also for an area away
    // from the corner (the canvas renders into a frame of its own and copies it into place).
    addRedLine(*doc, QPoint(3000, 2500));
    for (const QRect area : {QRect(0, 0, 200, 150), QRect(37, 23, 200, 150)}) {
        const QImage painted = canvas->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
        const QImage rendered = MapRenderer::renderImage(*doc, canvas->renderState(), area, 22, 20)
                                    .convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(painted, rendered) << area.x() << "," << area.y();
    }
}

// The styled-text buttons are made at their styles' own sizes; the canvas bounds them as the
// window opens, so a large label style still gives a button that fits the palette.
TEST(CityCanvas, StyledTextButtonsAreBoundedWhenTheWindowOpens)
{
    ShellGuard guard;
    Townsketcher* app = startApp();
    model::TextSetting::resetForTests();
    auto& styles = model::TextSetting::TEXT_SETTINGS();
    styles.put(QStringLiteral("small"), std::make_shared<model::TextSetting>(QStringLiteral("small"), QString(),
                                                                             QStringLiteral("Arial"), QColor(Qt::black),
                                                                             QColor(Qt::white), 12.0f, 0.0f, 0));
    styles.put(QStringLiteral("large"), std::make_shared<model::TextSetting>(QStringLiteral("large"), QString(),
                                                                             QStringLiteral("Arial"), QColor(Qt::black),
                                                                             QColor(Qt::white), 30.0f, 0.0f, 1));
    HexBar* palette = paletteOfSmallCity(app);
    ASSERT_NE(palette, nullptr);
    QMap<QString, int> sizes;
    for (QToolButton* b : palette->getTextButtons())
        sizes.insert(b->text(), b->font().pixelSize());
    EXPECT_EQ(sizes.value(QStringLiteral("small")), 12);
    EXPECT_EQ(sizes.value(QStringLiteral("large")), 28);
    model::TextSetting::resetForTests();
}

// The canvas gives the palette the detailed map-item pictures; an entry with neither picture nor
// name then shows its key, so that its button is never blank.
TEST(CityCanvas, MapItemButtonWithoutPictureOrNameShowsItsKey)
{
    ShellGuard guard;
    Townsketcher* app = startApp();
    model::MapItemSetting::resetForTests();
    MapItem::mapItems().put(QStringLiteral("Nameless-Shed"),
                            std::make_shared<model::MapItemSetting>(QStringLiteral("Nameless-Shed"), QString(),
                                                                    QStringLiteral("building"), QString(), QString(),
                                                                    QString(), QString(), QImage(), QImage(), QImage()));
    HexBar* palette = paletteOfSmallCity(app);
    ASSERT_NE(palette, nullptr);
    QStringList texts;
    for (QToolButton* b : palette->getMapItemButtons())
        texts << b->text();
    EXPECT_EQ(texts, QStringList{QStringLiteral("Nameless-Shed")});
    model::MapItemSetting::resetForTests();
}

// The building phase's bar in the menu bar shows its whole status text inside the window (it was
// a stub at the window's edge, its text cut to a few letters), and goes again at the end.
TEST(CityCanvas, PhaseProgressInTheMenuBarShowsItsWholeText)
{
    ShellGuard guard;
    Townsketcher* app = startApp();
    auto doc = std::make_shared<MapData>(30, 20, QString());
    doc->setHexWidth(11);
    doc->setHexHeight(10);
    ASSERT_NE(app->createMap(doc, std::nullopt), nullptr);
    EditorWindow* window = app->getEditorWindow();
    QProgressBar* bar = window->getProgressBar();
    const QString status = QStringLiteral("Adding Spice-Merchant(s)");
    window->progressStart(200, QStringLiteral("Starting building generation..."));
    window->progressUpdate(40, status);
    QApplication::processEvents();
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->text(), status);
    EXPECT_GE(bar->width(), 320);
    EXPECT_GT(bar->width(), bar->fontMetrics().horizontalAdvance(status) + 20);
    const QRect inWindow(bar->mapTo(window, QPoint(0, 0)), bar->size());
    EXPECT_TRUE(window->rect().contains(inWindow)) << inWindow.x() << "," << inWindow.y() << " " << inWindow.width();
    window->progressEnd();
    QApplication::processEvents();
    EXPECT_FALSE(bar->isVisible());
}

TEST(CityCanvas, BlankCityThroughTheWorker)
{
    ShellGuard guard;
    Townsketcher* app = startApp();
    NewCityOptions options;
    options.complete = false;
    options.width = 30;
    options.height = 20;
    options.hexSize = 25;
    NewCityJob* job = app->startNewCity(options);
    ASSERT_TRUE(waitFor([&] { return job->isFinished(); }));
    CityMapPanel* canvas = app->getCanvas();
    ASSERT_NE(canvas, nullptr);
    const auto& doc = canvas->getData();
    EXPECT_EQ(doc->getHexHeight(), 25);
    EXPECT_EQ(doc->getHexWidth(), 27);
    ASSERT_EQ(doc->getContoursx().size(), 1);
    EXPECT_EQ(doc->getContoursx().front()->getFill(), Fill(QStringLiteral("greensward")));
    EXPECT_FALSE(canvas->isJobRunning());
    EXPECT_FALSE(app->getEditorWindow()->isEditingBlocked());
    EXPECT_EQ(doc->getUndoStack().getCurrentMark(), 1);
}

// A new city whose override map-item table names images that are nowhere: the worker asks once,
// through the GUI thread, and the folder chosen there is searched for the other missing images.
TEST(CityCanvas, MissingCatalogueImagesOfANewCityAreAskedForOnceOnTheGuiThread)
{
    ShellGuard guard;
    class ThreadPrompter : public shelltest::ScriptedPrompter {
    public:
        std::vector<QThread*> threads;
        void message(QWidget* parent, Kind kind, const QString& title, const QString& text) override
        {
            threads.push_back(QThread::currentThread());
            ScriptedPrompter::message(parent, kind, title, text);
        }
        std::optional<QString> chooseOpen(QWidget* parent, const QString& title, const QString& start,
                                          const QStringList& filters, bool foldersOnly) override
        {
            threads.push_back(QThread::currentThread());
            return ScriptedPrompter::chooseOpen(parent, title, start, filters, foldersOnly);
        }
    };
    auto prompter = std::make_shared<ThreadPrompter>();
    Prompter::setInstance(prompter);
    Townsketcher* app = startApp();

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto png = [&](const QString& path, int side) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QImage image(side, side, QImage::Format_ARGB32);
        image.fill(Qt::darkGreen);
        ASSERT_TRUE(image.save(path));
    };
    png(dir.filePath("library/sub/art/one.png"), 6);
    png(dir.filePath("library/other/art/two.png"), 4);
    QDir().mkpath(dir.filePath("tables"));
    QFile table(dir.filePath("tables/items.properties"));
    ASSERT_TRUE(table.open(QIODevice::WriteOnly));
    table.write("mapitems=One\tTwo\tThree\tInn\nOne.file=art/one.png\nTwo.file=art/two.png\n"
                "Three.file=art/three.png\nInn.file=resources/buildings/Inn.png\n");
    table.close();
    prompter->files = {dir.filePath("library")};

    NewCityOptions options;
    options.complete = false;
    options.width = 20;
    options.height = 15;
    options.hexSize = 20;
    options.mapItems.override = true;
    options.mapItems.path = table.fileName();
    NewCityJob* job = app->startNewCity(options);
    ASSERT_TRUE(waitFor([&] { return job->isFinished(); }));

    ASSERT_EQ(prompter->asked.size(), 2u);
    EXPECT_EQ(prompter->asked[0].title, QStringLiteral("Image Not Found"));
    EXPECT_EQ(prompter->asked[0].text, ImageNotFoundPrompt::notFoundText(QStringLiteral("art/one.png")));
    EXPECT_EQ(prompter->asked[1].kind, QStringLiteral("folder"));
    for (QThread* thread : prompter->threads)
        EXPECT_EQ(thread, qApp->thread());
    const auto image = [](const char* key) { return model::MapItemSetting::mapItems().get(key)->getImage(); };
    EXPECT_EQ(image("One").size(), QSize(6, 6));
    EXPECT_EQ(image("Two").size(), QSize(4, 4));
    EXPECT_TRUE(image("Three").isNull());
    EXPECT_FALSE(image("Inn").isNull());
    EXPECT_EQ(Sketcher::lastUsedDirectory().value_or(QString()), dir.filePath("library"));
}

TEST(CityCanvas, CompleteCityByTheWorkerWhileTheCanvasRepaints)
{
    ShellGuard guard;
    testsupport::RandomGuard random(std::make_shared<compat::SeededRandom>(20240611));
    Townsketcher* app = startApp();
    NewCityOptions options;
    options.complete = true;
    options.population = 1500;
    options.width = 50;
    options.height = 40;
    options.hexSize = 10;
    options.harborChance = 100;
    options.riverChance = 100;
    options.wallChance = 100;

    int ticks = 0;
    int blockedTicks = 0;
    PaintCounter progressPaints;
    bool watchingProgress = false;
    NewCityJob* job = app->startNewCity(options);
    // Every repaint request of the phases gets its own snapshot.
    job->setSnapshotInterval(0);
    // The GUI thread keeps going: a timer repaints the canvas (snapshot while the job runs) and
    // watches the progress window.
    QTimer pulse;
    QObject::connect(&pulse, &QTimer::timeout, [&] {
        ++ticks;
        if (job->progressWindow() && !watchingProgress) {
            job->progressWindow()->label()->installEventFilter(&progressPaints);
            watchingProgress = true;
        }
        if (CityMapPanel* canvas = app->getCanvas()) {
            if (canvas->isJobRunning()) {
                ++blockedTicks;
                EXPECT_TRUE(app->getEditorWindow()->isEditingBlocked());
            }
            canvas->repaint();
        }
    });
    pulse.start(1);
    ASSERT_TRUE(waitFor([&] { return job->isFinished(); }, 300000));
    pulse.stop();

    CityMapPanel* canvas = app->getCanvas();
    ASSERT_NE(canvas, nullptr);
    const auto& doc = canvas->getData();
    EXPECT_EQ(canvas->getPopulation(), 1500);
    // The generated city is unsaved: "* " in front of the title the application gave.
    EXPECT_EQ(app->getEditorWindow()->plainTitle(),
              QStringLiteral("Townsketcher Edit Map ID:") + QString::number(doc->getUploadId()));
    EXPECT_GE(doc->getContoursx().size(), 2); // land and sea at least
    EXPECT_FALSE(doc->getLinesx().isEmpty());
    EXPECT_FALSE(doc->getMapItemsx().isEmpty());
    // Land, then every phase that ran, each shown as its own snapshot.
    EXPECT_GE(job->snapshotCount(), 4);
    EXPECT_GT(ticks, 10);
    EXPECT_GT(blockedTicks, 0);
    EXPECT_TRUE(watchingProgress);
    EXPECT_GT(progressPaints.paints, 0);
    EXPECT_EQ(job->progressWindow(), nullptr); // closed by the job itself
    EXPECT_FALSE(app->getEditorWindow()->isEditingBlocked());

    // After the job the canvas paints the document itself, and sees all of it.
    const QImage whole = canvas->renderWholeMap();
    EXPECT_EQ(whole.size(), canvas->size());
}

// The new-city job's snapshots cover what the window shows, not the whole map: a large city's
// whole map took the waiting worker a third of its run. What the window shows is the map as the
// renderer draws it.
TEST(CityCanvas, AVisibleOnlySnapshotCoversTheWindowsPartOfTheMap)
{
    ShellGuard guard;
    Townsketcher* app = startApp();
    auto doc = std::make_shared<MapData>(120, 100, QString());
    doc->setHexWidth(22);
    doc->setHexHeight(20);
    CityMapPanel* canvas = app->createMap(doc, std::nullopt);
    ASSERT_NE(canvas, nullptr);
    addRedLine(*doc, QPoint(30000, 25000));
    QScrollArea* scroll = app->getEditorWindow()->getScrollPane();
    // The window's own layout sizes the scroll area: make the window small, not the scroll area.
    app->getEditorWindow()->resize(500, 400);
    app->getEditorWindow()->show();
    QApplication::processEvents();
    scroll->horizontalScrollBar()->setValue(500);
    scroll->verticalScrollBar()->setValue(400);
    QApplication::processEvents();
    const QRect shown = canvas->visibleRegion().boundingRect();
    ASSERT_FALSE(shown.isEmpty());
    ASSERT_LT(qint64(shown.width()) * shown.height(), qint64(canvas->width()) * canvas->height() / 4);

    canvas->beginJob();
    canvas->takeSnapshot(true);
    EXPECT_EQ(canvas->getSnapshot().size(), shown.size());
    const QImage painted = canvas->grab(shown).toImage().convertToFormat(QImage::Format_RGB32);
    RenderState state = canvas->renderState();
    state.panelSize = QSize();
    const QImage rendered = MapRenderer::renderImage(*doc, state, shown, 22, 20).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(painted, rendered);
    // Without a visible part (or asked for all of it) the whole map is rendered.
    canvas->takeSnapshot(false);
    EXPECT_EQ(canvas->getSnapshot().size(), canvas->size());
    canvas->endJob();
}

// A one-step city keeps its "Creating Map" window open over the map window until the last phase
// has ended, saying which phase runs and, while items are placed, how many of how many.
TEST(CityCanvas, OneStepCityShowsItsPhaseAndCountInTheProgressWindow)
{
    ShellGuard guard;
    testsupport::RandomGuard random(std::make_shared<compat::SeededRandom>(20240611));
    Townsketcher* app = startApp();
    NewCityOptions options;
    options.complete = true;
    options.population = 3000;
    options.width = 60;
    options.height = 50;
    NewCityJob* job = app->startNewCity(options);
    job->setSnapshotInterval(0);

    QStringList seen;
    bool shownOverTheMap = false;
    bool openWhileBlocked = false;
    ASSERT_TRUE(waitFor(
        [&] {
            if (ProgressWindow* progress = job->progressWindow()) {
                const QString text = progress->text();
                if (seen.isEmpty() || seen.back() != text)
                    seen << text;
                if (app->getEditorWindow() && app->getCanvas() && app->getCanvas()->isJobRunning()) {
                    openWhileBlocked = openWhileBlocked || progress->isVisible();
                    shownOverTheMap = shownOverTheMap || progress->parentWidget() == app->getEditorWindow();
                }
            }
            return job->isFinished();
        },
        300000));
    EXPECT_TRUE(openWhileBlocked);
    EXPECT_TRUE(shownOverTheMap);
    EXPECT_EQ(job->progressWindow(), nullptr);
    // Every phase that ran was announced in order; the placing phases count their items.
    QStringList phases;
    for (const auto& step : job->steps())
        if (step.what.startsWith(QStringLiteral("phase ")))
            phases << step.what.mid(6);
    QStringList ran;
    for (const auto& phase : job->phases())
        if (phase.ran)
            ran << QStringLiteral("Adding the ") + phase.name + QStringLiteral("...");
    EXPECT_EQ(phases, ran);
    EXPECT_TRUE(ran.contains(QStringLiteral("Adding the streets...")));
    const QRegularExpression counting(QStringLiteral("^Adding .+\\(s\\)\\nStep [78] of 8: [0-9,]+ of [0-9,]+$"));
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [&](const QString& t) { return counting.match(t).hasMatch(); }))
        << seen.join(QStringLiteral(" | ")).toStdString();
    EXPECT_FALSE(app->getEditorWindow()->isEditingBlocked());
}

// The building phase asks for a repaint after every row; a snapshot for each would keep the
// worker waiting on the GUI thread most of the time. With the default interval the land is shown
// at once and later requests are merged: at most one snapshot per interval of the run.
TEST(CityCanvas, RepaintRequestsOfThePhasesAreMergedIntoFewSnapshots)
{
    ShellGuard guard;
    testsupport::RandomGuard random(std::make_shared<compat::SeededRandom>(20240611));
    Townsketcher* app = startApp();
    NewCityOptions options;
    options.complete = true;
    options.population = 1500;
    options.width = 50;
    options.height = 40;
    NewCityJob* job = app->startNewCity(options);
    EXPECT_EQ(job->snapshotInterval(), NewCityJob::kSnapshotIntervalMs);
    ASSERT_TRUE(waitFor([&] { return job->isFinished(); }, 300000));
    ASSERT_FALSE(job->steps().empty());
    const double runMs = job->steps().back().endMs;
    EXPECT_GE(job->snapshotCount(), 1); // the land
    EXPECT_LE(job->snapshotCount(), 1 + int(runMs / NewCityJob::kSnapshotIntervalMs)) << runMs << " ms";
    // Every phase ran and the city is whole even though most repaints were merged.
    ASSERT_NE(app->getCanvas(), nullptr);
    EXPECT_FALSE(app->getCanvas()->getData()->getMapItemsx().isEmpty());
    EXPECT_FALSE(app->getCanvas()->isJobRunning());
}

TEST(CityCanvas, ClosingWhileTheWorkerRunsStopsIt)
{
    ShellGuard guard;
    Townsketcher* app = startApp();
    NewCityOptions options;
    options.complete = true;
    options.population = 3000;
    options.width = 60;
    options.height = 50;
    NewCityJob* job = app->startNewCity(options);
    QPointer<NewCityJob> watch(job);
    ASSERT_TRUE(waitFor([&] { return app->getEditorWindow() != nullptr; }));
    guard.prompter->answers = {true};
    app->getEditorWindow()->close();
    EXPECT_EQ(guard.exits, std::vector<int>{0});
    EXPECT_TRUE(watch.isNull()); // the worker was stopped and waited for
    EXPECT_EQ(app->getCanvas(), nullptr);
}

TEST(CityCanvas, GeneratorMessagesReachTheUserInOrderThroughTheWorker)
{
    ShellGuard guard;
    // A one-cell map leaves the highways no room: the generator gives up on them and then reports
    // the missing centre, each time waiting for the user.
    testsupport::RandomGuard random(std::make_shared<compat::SeededRandom>(2));
    Townsketcher* app = startApp();
    NewCityOptions options;
    options.complete = true;
    options.population = 200;
    options.width = 1;
    options.height = 1;
    NewCityJob* job = app->startNewCity(options);
    ASSERT_TRUE(waitFor([&] { return job->isFinished(); }));
    ASSERT_EQ(guard.prompter->asked.size(), 2u);
    EXPECT_EQ(guard.prompter->asked[0].kind, QStringLiteral("message"));
    EXPECT_EQ(guard.prompter->asked[0].type, Prompter::Kind::Error);
    EXPECT_EQ(guard.prompter->asked[0].title, QStringLiteral("Highways Not Generated"));
    EXPECT_EQ(guard.prompter->asked[1].title, QStringLiteral("No Highways or City Center"));
    ASSERT_NE(app->getCanvas(), nullptr);
    EXPECT_FALSE(app->getCanvas()->isJobRunning());
    EXPECT_FALSE(app->getEditorWindow()->isEditingBlocked());
}

// A city whose generation fails part-way keeps its window open with what was made, and the user
// is told why: here the highway type goes missing once the window has opened.
TEST(CityCanvas, AFailedGenerationIsShownInAMessageBox)
{
    ShellGuard guard;
    Townsketcher* app = startApp();
    class DroppingHost : public NewCityJob::Host {
    public:
        explicit DroppingHost(Townsketcher& app) : app_(app) {}
        MapPanel* createMapForJob(const std::shared_ptr<MapData>& document) override
        {
            // The worker waits for this answer, so the table is changed while nothing reads it.
            MapPanel* canvas = app_.createMapForJob(document);
            model::LineSetting::LINE_SETTINGS().remove(QStringLiteral("highway"));
            return canvas;
        }
        EditorWindow* editorWindowForJob() override { return app_.editorWindowForJob(); }

    private:
        Townsketcher& app_;
    } host(*app);
    NewCityOptions options;
    options.complete = true;
    options.population = 500;
    options.width = 30;
    options.height = 30;
    testing::internal::CaptureStdout();
    NewCityJob job(host, options);
    job.start();
    ASSERT_TRUE(waitFor([&] { return job.isFinished(); }));
    testing::internal::GetCapturedStdout();
    std::vector<shelltest::Asked> boxes;
    for (const auto& a : guard.prompter->asked)
        if (a.kind == QStringLiteral("message"))
            boxes.push_back(a);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].type, Prompter::Kind::Error);
    EXPECT_EQ(boxes[0].title, QStringLiteral("New City Failed"));
    EXPECT_EQ(boxes[0].text, QStringLiteral("The new city could not be finished:\n"
                                            "The line type \"highway\" is missing from the line styles.\n\n"
                                            "The map keeps what was made before the failure and stays open for "
                                            "editing."));
    ASSERT_NE(app->getCanvas(), nullptr);
    EXPECT_FALSE(app->getCanvas()->isJobRunning());
    EXPECT_FALSE(app->getEditorWindow()->isEditingBlocked());
    EXPECT_EQ(job.progressWindow(), nullptr);
    EXPECT_TRUE(NewCityJob::failedText(QStringLiteral("x"), false).endsWith(QStringLiteral("No map was made.")));
    EXPECT_LT(NewCityJob::failedText(QString(100000, QLatin1Char('y')), true).size(), 700);
    model::TableLoader::setupLineStyles();
}
