#include "app/Townsketcher.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>

#include "app/EditorWindow.h"
#include "app/MapEditorSetup.h"
#include "app/StartWindow.h"
#include "base/PackagedImageCache.h"
#include "base/Prompter.h"
#include "canvas/CityMapPanel.h"
#include "canvas/OverviewNavigator.h"
#include "city/CityGeneration.h"
#include "compat/Trace.h"
#include "dialogs/NewCityDialog.h"
#include "dialogs/WidgetMapFileUi.h"
#include "io/MapLoadSave.h"
#include "model/GeneratorData.h"
#include "model/MapData.h"
#include "model/MapItem.h"
#include "model/MapItemSetting.h"
#include "model/TableLoader.h"
#include "palette/HexBar.h"
#include "panels/SettingsBar.h"
#include "panels/ShowHidePanel.h"
#include "util/ButtonGroupWithListener.h"

namespace mapgen {

namespace {

// Runs a user action's slot: a failure is shown as a message and the program goes on.
template <typename Fn>
void guarded(QWidget* parent, Fn&& fn)
{
    try {
        fn();
    } catch (const std::exception& e) {
        traceLine(QStringLiteral("Exception thrown: ") + QString::fromUtf8(e.what()));
        Prompter::instance().message(parent, Prompter::Kind::Error, QString::fromUtf8(e.what()),
                                     QStringLiteral("Exception thrown:"));
    }
}

} // namespace

int Townsketcher::main(const QStringList& arguments)
{
    registerTool();
    // Windows come and go between the steps (start window, dialog, progress, editor); the program
    // ends only through its exits.
    QApplication::setQuitOnLastWindowClosed(false);
    installFontFallbacks();
    // The catalogue's images are decoded while the user reads the start window.
    PackagedImageCache::prefetch();
    const std::optional<QString> first =
        arguments.size() > 1 ? std::optional<QString>(arguments.at(1)) : std::nullopt;
    startSketcher(first, QStringLiteral("Townsketcher"), qualifiedName());
    if (const auto code = pendingExitCode()) {
        releaseAll();
        PackagedImageCache::finish();
        return *code;
    }
    const int code = QApplication::exec();
    // A map window released just before the loop ended is still waiting for its deletion.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    releaseAll();
    PackagedImageCache::finish();
    return code;
}

void Townsketcher::registerTool()
{
    Sketcher::registerTool(qualifiedName(), [] { return new Townsketcher; });
}

Townsketcher::Townsketcher()
    : Sketcher(Product_List::TOWNSKETCHER)
{
    initSketcher();
    traceLine(versionLine());
    traceLine(QString::fromLatin1(qVersion()));
    firstPrompt();
}

Townsketcher::~Townsketcher()
{
    releaseMap(false);
    delete startWindow_.data();
    PackagedImageCache::finish();
}

void Townsketcher::setupGuiWidgets()
{
    // The shared start-screen widgets; the city tool shows none of them.
    startButton = new QPushButton(QStringLiteral("Generate City"), this);
    afStartButton = new QPushButton(QStringLiteral("Generate City"), this);
    afHelpButton = new QPushButton(QStringLiteral("Help/Instructions"), this);
    loadButton = new QPushButton(QStringLiteral("Load Map"), this);
    importButton = new QPushButton(QStringLiteral("Import Map"), this);
    for (QPushButton* b : {startButton, afStartButton, afHelpButton, loadButton, importButton})
        b->hide();
}

void Townsketcher::setIcons()
{
    Sketcher::setIcons();
    traceLine(QStringLiteral("hex icons setting"));
}

void Townsketcher::loadBackground(const QString& resourceName)
{
    background = getIcon(this, resourceName);
    if (background.isNull())
        traceLine(QStringLiteral("Couldn't read background"));
}

StartWindow* Townsketcher::buildStartWindow()
{
    loadBackground(QStringLiteral("resources/splashscreen.png"));
    auto* window = new StartWindow(background);
    connect(window, &StartWindow::closedByUser, this, [] { exitProcess(0); });
    auto leave = [window] {
        window->hide();
        window->deleteLater();
    };
    connect(window->stepByStepButton(), &QPushButton::clicked, this, [this, leave] {
        leave();
        guarded(nullptr, [this] { createNewBlank(); });
    });
    connect(window->oneStepButton(), &QPushButton::clicked, this, [this, leave] {
        leave();
        guarded(nullptr, [this] { createNewFull(); });
    });
    connect(window->loadButton(), &QPushButton::clicked, this, [this, leave] {
        leave();
        guarded(nullptr, [this] { loadCity(); });
    });
    return window;
}

void Townsketcher::firstPrompt()
{
    try {
        StartWindow* window = buildStartWindow();
        startWindow_ = window;
        window->show();
    } catch (const std::exception& e) {
        Prompter::instance().message(nullptr, Prompter::Kind::Error, QString::fromUtf8(e.what()),
                                     QStringLiteral("Exception thrown:"));
        // Without its start window the process would have no window at all.
        exitProcess(-1);
    }
}

void Townsketcher::createNewBlank()
{
    runNewCityDialog(false);
}

void Townsketcher::createNewFull()
{
    runNewCityDialog(true);
}

void Townsketcher::runNewCityDialog(bool complete)
{
    // Whatever the start window left undecoded goes on while the dialog is open.
    PackagedImageCache::prefetch();
    for (;;) {
        NewCityDialog dialog(complete);
        if (dialog.exec() != QDialog::Accepted) {
            firstPrompt();
            return;
        }
        const auto options = dialog.options();
        if (!options) {
            Prompter::instance().message(&dialog, Prompter::Kind::Error, QStringLiteral("Number Parse Error"),
                                         NewCityDialog::populationProblem(dialog.populationField()->text()));
            continue; // a fresh dialog with its defaults
        }
        confirmedPopulation_ = options->population;
        startNewCity(*options);
        return;
    }
}

NewCityJob* Townsketcher::startNewCity(const NewCityOptions& options)
{
    confirmedPopulation_ = options.population;
    auto* job = new NewCityJob(*this, options, this);
    job_ = job;
    job->start();
    return job;
}

void Townsketcher::loadCity()
{
    WidgetMapFileUi ui;
    std::unique_ptr<MapData> loaded = MapLoadSave::loadFile(ui);
    if (!loaded) {
        firstPrompt();
        return;
    }
    // Only a population confirmed in a new-city dialog reaches the canvas; a cancelled dialog
    // leaves none.
    CityMapPanel* canvas = createMap(std::shared_ptr<MapData>(std::move(loaded)), std::nullopt);
    if (canvas)
        canvas->update();
    else
        firstPrompt();
}

void Townsketcher::setupData(const NewCityOptions* options, const std::function<void(const QString&)>& status,
                             const std::function<void(const QString&, const QString&)>& refused)
{
    auto step = [&](const char* text, const std::function<void()>& fn) {
        if (status)
            status(QString::fromLatin1(text));
        try {
            fn();
        } catch (const std::exception& e) {
            traceLine(QString::fromLatin1(text) + QStringLiteral(" failed: ") + QString::fromUtf8(e.what()));
        }
    };
    // An override row set to its override entry but without a chosen file falls back to the
    // packaged table rather than leaving the table empty.
    auto chosen = [&](const OverrideChoice& choice, const char* what) -> std::optional<QString> {
        if (!options || !choice.override)
            return std::nullopt;
        if (choice.path.isEmpty()) {
            traceLine(QStringLiteral("No file was chosen for the ") + QString::fromLatin1(what)
                      + QStringLiteral("; using the packaged table."));
            return std::nullopt;
        }
        return choice.path;
    };
    const NewCityOptions defaults;
    const NewCityOptions& o = options ? *options : defaults;

    step("Parsing Generator Data...", [&] {
        if (const auto file = chosen(o.data, "generator data")) {
            // The name changes only with the table, so a refused file leaves both as they were.
            try {
                model::GeneratorData::parseFile(*file);
            } catch (const model::GeneratorDataException& e) {
                if (refused)
                    refused(NewCityDialog::dataRefusedTitle(), NewCityDialog::dataRefusedText(*file, e.cause()));
                throw;
            }
            model::GeneratorData::setFilename(*file);
        } else {
            setupRandomData(QStringLiteral("city-medieval-gensettings.properties"));
        }
    });
    // A table from the chosen file, else the packaged one. A chosen file that cannot be used (it
    // was checked when chosen, but may have changed since) is refused with a message, and the
    // packaged table is read instead, so that the city is never built on an empty table.
    auto readTable = [&](int row, const OverrideChoice& choice, const char* what,
                         const std::function<void(const QString&)>& readFile, bool (*readPackaged)(const QString&),
                         const QString& packaged) {
        if (const auto file = chosen(choice, what)) {
            try {
                readFile(*file);
                return;
            } catch (const std::exception& e) {
                if (refused)
                    refused(NewCityDialog::tableRefusedTitle(row),
                            model::TableLoader::refusedText(*file, NewCityDialog::tableWord(row),
                                                            QString::fromUtf8(e.what()))
                                + QStringLiteral("\n\nThe packaged %1 are used instead.")
                                      .arg(NewCityDialog::tableWord(row)));
                traceLine(QString::fromLatin1(what) + QStringLiteral(" refused: ") + QString::fromUtf8(e.what()));
            }
        }
        readPackaged(packaged);
    };
    step("Reading Textures...", [&] {
        readTable(3, o.textures, "textures", &model::TableLoader::loadTexturesFile, &setupTextures,
                  QStringLiteral("city-textures.properties"));
    });
    step("Reading Line Information...", [&] {
        readTable(
            1, o.lineStyles, "line styles",
            [](const QString& file) {
                model::TableLoader::loadLineStylesFile(file, CityGeneration::requiredLineTypes());
            },
            &setupLineStyles, QStringLiteral("city-linesettings.properties"));
    });
    step("Reading Text Information...", [&] {
        readTable(2, o.textStyles, "text styles", &model::TableLoader::loadTextStylesFile, &setupTextStyles,
                  QStringLiteral("city-textsettings.properties"));
    });
    step("Reading Map Item Information...", [&] {
        // The catalogue's packaged images come decoded from the cache.
        model::MapItemSetting::ImageSearch packaged;
        packaged.packagedImage = &PackagedImageCache::image;
        const model::MapItemSetting::ScopedImageSearch scope(std::move(packaged));
        readTable(4, o.mapItems, "map items", &model::TableLoader::loadMapItemsFile, &model::TableLoader::setupMapItems,
                  QStringLiteral("city-mapitems.properties"));
    });
    traceLine(QStringLiteral("#############"));
}

CityMapPanel* Townsketcher::createMap(const std::shared_ptr<MapData>& data, const std::optional<QString>& file)
{
    if (hmp) {
        Prompter::instance().message(
            nullptr, Prompter::Kind::Information, QStringLiteral("Existing Map Open"),
            QStringLiteral("You may only have one open map at a time.\nYou currently already have a map open.\n\n"
                           "Please close it before starting/loading a new map."));
        return nullptr;
    }
    auto* frame = new EditorWindow;
    const QScreen* screen = QGuiApplication::primaryScreen();
    frame->resize(EditorWindow::frameSizeFor(screen ? screen->size() : QSize(1024, 768)));

    // The side panels first: the canvas listens to the palette from its construction on.
    auto* palette = new HexBar(0, false);
    auto* showHide = new ShowHidePanel;
    auto* canvas = new CityMapPanel(data, frame, palette, this, showHide, importFilename->text());
    hmp = canvas;
    canvas->setSketcher(this);
    canvas->setFile(file);
    if (confirmedPopulation_)
        canvas->setPopulation(*confirmedPopulation_);

    frame->setWindowTitle(MapEditorSetup::title(QStringLiteral("Townsketcher"), file, *data));

    const auto [link, navigator, bar] = MapEditorSetup::linkSidePanels(canvas, palette, showHide, frame, *data);
    // The note filter belongs to the note tool of the window that set it; a new window starts
    // with that tool off, so a filter left by a released window would put a handle on every
    // building while no tool asks for one.
    if (!bar->getAddNoteButton()->isChecked())
        MapItem::selectType = QString();
    // The handles come and go with the tool, not with the next unrelated repaint.
    connect(bar->getAddNoteButton(), &QAbstractButton::toggled, canvas, [canvas] { canvas->update(); });
    canvas->setTrueColumns(true);
    canvas->setIcosahedral(false);
    canvas->recalculateAndSetSizes();
    palette->setToolGuide(bar->getToolGuide());

    frame->setCanvas(canvas);
    showHide->setMapPanel(link);
    frame->setPalette(palette);
    canvas->finishOverviewSetup(frame->getScrollPane());
    navigator->finishSetup(frame->getScrollPane());
    frame->setSettingsBar(bar);
    // The show/hide panel put the navigator at the top of its list; the window moves it to the
    // top of the settings bar, above the zoom buttons.
    frame->setOverviewNavigator(navigator);

    // The canvas brings the window's menu bar, "New" among its items.
    frame->setCloseHandler([this] { guarded(editorWindow_, [this] { confirmClose(); }); });
    editorWindow_ = frame;
    frame->show();
    frame->placeDividers();
    traceLine(QStringLiteral("*") + importFilename->text() + QStringLiteral("*"));
    return canvas;
}

MapPanel* Townsketcher::createMapForJob(const std::shared_ptr<MapData>& document)
{
    return createMap(document, std::nullopt);
}

EditorWindow* Townsketcher::editorWindowForJob()
{
    return editorWindow_;
}

void Townsketcher::reset()
{
    if (hmp) {
        hmp->release();
        hmp = nullptr;
    }
}

void Townsketcher::restart()
{
    reset();
    firstPrompt();
}

void Townsketcher::confirmClose()
{
    const bool yes = Prompter::instance().askYesNo(
        editorWindow_, Prompter::Kind::Warning, QStringLiteral("Confirm Close"),
        QStringLiteral("Closing this window will close this Tilesketcher map \nand you will lose any changes since "
                       "you last saved. \n\nDo you still wish to close the window?"));
    if (!yes)
        return;
    releaseMap();
    exitProcess(0);
}

void Townsketcher::releaseMap(bool deferred)
{
    // A running worker stops at its next report; the document is ours again after that.
    delete job_.data();
    job_ = nullptr;
    reset();
    if (editorWindow_) {
        EditorWindow* window = editorWindow_;
        editorWindow_ = nullptr;
        window->hide();
        // The window owns the canvas, which owns the document with its history. From a user
        // action it goes once the event loop is back: its own File menu or close event may be
        // what brought us here, and they still touch the window after this handler returns.
        if (deferred)
            window->deleteLater();
        else
            delete window;
    }
}

Sketcher* Townsketcher::requestNew()
{
    const bool ok = Prompter::instance().askOkCancel(
        hmp, Prompter::Kind::Question, QStringLiteral("Confirm close"),
        QStringLiteral("Are you sure you wish to start a new map?\nChanges since your last save will be lost."));
    if (!ok)
        return nullptr;
    // The old map goes before the new application starts: window, canvas, document, history and
    // worker are released, not left behind.
    QWidget* oldFrame = window();
    releaseMap();
    Sketcher* next = startSketcher(QString(), QStringLiteral("Townsketcher"), qualifiedName());
    if (oldFrame && oldFrame != this)
        oldFrame->deleteLater();
    return next;
}

} // namespace mapgen
