/*
 * Runs the Tilesketcher tool. The constructor fills the start screen with a splash background,
 * size and terrain settings, and load and import buttons. Every button click goes through
 * actionPerformed inside guarded, which turns exceptions into error dialogs. Generate Map builds
 * the MapData on a worker thread and returns it by a queued call to finishMapCreation. Loading
 * reads a tile-map or map file on the GUI thread. Both paths end in createMap, which builds the
 * editor window; hmp and editorWindow_ mark the open map until confirmClose clears them.
 */
#include "app/Tilesketcher.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QSpinBox>
#include <QSysInfo>
#include <QElapsedTimer>
#include <QThread>
#include <QVBoxLayout>
#include <new>
#include <utility>

#include "app/EditorWindow.h"
#include "app/MapEditorSetup.h"
#include "app/TerrainBar.h"
#include "base/FileChooser.h"
#include "base/Prompter.h"
#include "canvas/HexMapPanel.h"
#include "canvas/OverviewNavigator.h"
#include "compat/Trace.h"
#include "dialogs/ProgressWindow.h"
#include "dialogs/WidgetMapFileUi.h"
#include "io/MapLoadSave.h"
#include "io/TzkFile.h"
#include "model/MapData.h"
#include "model/MapItem.h"
#include "model/MapItemSetting.h"
#include "model/TableLoader.h"
#include "palette/HexBar.h"
#include "panels/SettingsBar.h"
#include "panels/ShowHidePanel.h"
#include "terrain/Hex.h"
#include "util/ButtonGroupWithListener.h"

namespace mapgen {

namespace {

// The map file's dialogs, with the start screen's own "Load Map" chooser.
class LoadMapUi : public WidgetMapFileUi {
public:
    using WidgetMapFileUi::WidgetMapFileUi;
    // The file already chosen, handed to the map file reader instead of a second chooser.
    std::optional<QString> chosen;
    // Returns the pre-chosen file once and clears it, so any later call opens a real chooser.
    std::optional<QString> chooseOpenFile() override
    {
        if (chosen)
            return std::exchange(chosen, std::nullopt);
        // The world map's tile maps first; the maps this tool saves load here too.
        return chooseOpen(QStringLiteral("Load Map"),
                          {util::GenericFileFilter(QStringLiteral("tzk"), QStringLiteral("Tilesketcher files")).nameFilter(),
                           Sketcher::MapFileFilter().nameFilter()});
    }
};

// Font for the settings panel's labels, lists and terrain toggles.
QFont arial11()
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(11);
    return f;
}

// Runs fn and reports any std::exception to the trace and as an error dialog over parent.
// Exceptions not derived from std::exception are not caught here.
template <typename Fn>
void guarded(QWidget* parent, Fn&& fn)
{
    try {
        fn();
    } catch (const std::exception& e) {
        traceLine(QStringLiteral("Exception thrown: ") + QString::fromUtf8(e.what()));
        Prompter::instance().message(parent, Prompter::Kind::Error, QStringLiteral("Error"), QString::fromUtf8(e.what()));
    }
}

// The range is set before the value because setValue clamps to the current range. Under the
// default 0 to 99 range, a value of 120 would become 99.
QSpinBox* spinner(int value, int min, int max, int step)
{
    auto* s = new QSpinBox;
    s->setRange(min, max);
    s->setSingleStep(step);
    s->setValue(value);
    return s;
}

} // namespace

int Tilesketcher::main(const QStringList& arguments)
{
    // The tool is registered with the base before startSketcher is asked to create it by its
    // qualified name.
    registerTool();
    installFontFallbacks();
    // Only the first argument after the program name is used, as the file to open.
    const std::optional<QString> first =
        arguments.size() > 1 ? std::optional<QString>(arguments.at(1)) : std::nullopt;
    Sketcher* app = startSketcher(first, QStringLiteral("Tilesketcher"), qualifiedName());
    // If startSketcher left an exit code, resources are released and that code is returned without
    // entering the event loop.
    if (const auto code = pendingExitCode()) {
        releaseAll();
        return *code;
    }
    // The start screen sits in the base frame; it is the tool's first window.
    if (app)
        app->window()->show();
    // releaseAll runs after exec on this path as well as the early-exit path.
    const int code = QApplication::exec();
    releaseAll();
    return code;
}

void Tilesketcher::registerTool()
{
    // The factory lets the base create this tool on demand under qualifiedName.
    Sketcher::registerTool(qualifiedName(), [] { return new Tilesketcher; });
}

Tilesketcher::Tilesketcher()
    : Sketcher(Product_List::TILESKETCHER)
{
    initSketcher();
    traceLine(QStringLiteral("version:") + VERSION());
    traceLine(QStringLiteral("Qt ") + QString::fromLatin1(qVersion()));
    // Fills background, which the panel below uses. If loading fails, background keeps its earlier
    // value.
    loadBackground(QStringLiteral("terrain/images/tilesketcher-splash.png"));

    // bp carries everything on the start screen. The 120-pixel blank label keeps the top of the
    // splash image clear.
    bp = new BackgroundPanel(this);
    bp->setBackgroundImage(background);
    auto* bpLayout = new QVBoxLayout(bp);
    bpLayout->setContentsMargins(0, 0, 0, 0);
    auto* top = new QLabel(QStringLiteral(" "));
    top->setMinimumSize(400, 120);
    top->setFixedHeight(120);
    bpLayout->addWidget(top);
    // Reuses the layout the base installed if it is a box layout; otherwise the widget gets a new
    // margin-free one.
    if (auto* own = qobject_cast<QBoxLayout*>(layout()))
        own->addWidget(bp);
    else {
        auto* l = new QVBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(bp);
    }

    iconImage = getIcon(this, QStringLiteral("terrain/images/logo.png"));
    // Lays out the buttons and the terrain group from setupGuiWidgets, so these must exist by now.
    // It appends to bp's layout, so bp must be built first.
    createSettingsPanel();

    auto* versionPanel = new TranslucentPanel;
    auto* versionLayout = new QVBoxLayout(versionPanel);
    QFont small(QStringLiteral("Arial"));
    small.setPointSize(11);
    auto* version = new QLabel(QStringLiteral("Tilesketcher Version: ") + VERSION() + QStringLiteral(":Qt Version: ")
                               + QString::fromLatin1(qVersion()));
    version->setFont(small);
    version->setAlignment(Qt::AlignCenter);
    versionLayout->addWidget(version);
    // Added after createSettingsPanel, so the version line sits below the settings scroll area.
    bpLayout->addWidget(versionPanel);

    // A missing or unreadable item table is only traced; the start screen is built either way.
    try {
        if (!model::TableLoader::setupMapItems(QStringLiteral("hex-mapitems.properties")))
            traceLine(QStringLiteral("hex-mapitems.properties could not be read"));
    } catch (const std::exception& e) {
        traceLine(QString::fromUtf8(e.what()));
    }
}

Tilesketcher::~Tilesketcher()
{
    // A running worker is joined before its thread object is deleted. Deleting the editor and
    // progress windows through null QPointers does nothing.
    if (worker_) {
        worker_->wait();
        delete worker_;
    }
    reset();
    delete editorWindow_.data();
    delete progress_.data();
}

void Tilesketcher::setupGuiWidgets()
{
    startButton = new QPushButton(QStringLiteral("Generate Map"));
    // The start screen's one main action stands out; the custom terrain window's twin stays plain.
    QFont emphasised = startButton->font();
    emphasised.setBold(true);
    startButton->setFont(emphasised);
    // These two belong to the custom terrain window, which is not built: owned here, never shown.
    afStartButton = new QPushButton(QStringLiteral("Generate Map"), this);
    afHelpButton = new QPushButton(QStringLiteral("Help/Instructions"), this);
    afStartButton->hide();
    afHelpButton->hide();
    loadButton = new QPushButton(QStringLiteral("Load Map"));
    importButton = new QPushButton(QStringLiteral("Import Map"));
    importFilename = new QLabel(QStringLiteral("None Set"));
    normalTerrainTButton = new QPushButton(QStringLiteral("Normal Terrain"));
    islandsTerrainTButton = new QPushButton(QStringLiteral("Many Islands"));
    lowOceanTerrainTButton = new QPushButton(QStringLiteral("Few Oceans"));
    customTerrainTButton = new QPushButton(QStringLiteral("Custom Terrain"));
    solidTerrainTButton = new QPushButton(QStringLiteral("Solid Terrain"));
    // QButtonGroup is exclusive by default, so checking one terrain toggle unchecks the others.
    terrainGroup = new QButtonGroup(this);
    for (QPushButton* b : {normalTerrainTButton, islandsTerrainTButton, lowOceanTerrainTButton, customTerrainTButton,
                           solidTerrainTButton}) {
        b->setCheckable(true);
        terrainGroup->addButton(b);
    }
    normalTerrainTButton->setChecked(true);
    // The custom terrain window is not part of this tool: its toggle cannot be chosen.
    customTerrainTButton->setEnabled(false);
    // Each click passes its button to actionPerformed inside guarded, so an exception becomes a
    // dialog rather than leaving the slot.
    for (QPushButton* b : {startButton, afStartButton, afHelpButton, loadButton, importButton, normalTerrainTButton,
                           islandsTerrainTButton, lowOceanTerrainTButton, customTerrainTButton, solidTerrainTButton})
        connect(b, &QAbstractButton::clicked, this, [this, b] { guarded(this, [this, b] { actionPerformed(b); }); });
}

void Tilesketcher::setIcons()
{
    Sketcher::setIcons();
    traceLine(QStringLiteral("hex icons setting"));
}

void Tilesketcher::loadBackground(const QString& name)
{
    const QImage image = getIcon(this, name);
    if (image.isNull()) {
        traceLine(QStringLiteral("Couldn't read background"));
        return;
    }
    // Stretched to exactly 400 by 600, ignoring the aspect ratio.
    background = image.scaled(400, 600, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    traceLine(QStringLiteral("background scaled"));
}

void Tilesketcher::createSettingsPanel()
{
    // Defaults are 80 by 60 hexes of 48 by 42 pixels. Map size steps by 5, cell size by 1.
    widthSpinner = spinner(80, 5, 500, 5);
    heightSpinner = spinner(60, 5, 500, 5);
    hexWidthSpinner = spinner(48, 10, 500, 1);
    hexHeightSpinner = spinner(42, 10, 500, 1);
    rowsColumnsList = new QComboBox;
    rowsColumnsList->addItems({QStringLiteral("True Columns"), QStringLiteral("True Rows")});
    solidTerrainList = new QComboBox;
    for (QComboBox* list : {rowsColumnsList, solidTerrainList}) {
        list->setFont(arial11());
        list->setFixedSize(150, 30);
    }

    auto* settings = new TranslucentPanel;
    auto* settingsLayout = new QVBoxLayout(settings);
    settingsLayout->setContentsMargins(2, 2, 2, 2);

    auto* create = new QGroupBox(QStringLiteral("Create New Map"));
    auto* createLayout = new QGridLayout(create);
    createLayout->setContentsMargins(2, 2, 2, 2);
    createLayout->setHorizontalSpacing(2);
    auto* size = new QGroupBox(QStringLiteral("Size Settings"));
    auto* sizeLayout = new QVBoxLayout(size);
    sizeLayout->setContentsMargins(2, 2, 2, 2);
    sizeLayout->addWidget(createSpinnerEditSubPanel(QStringLiteral("Width:"), widthSpinner, QStringLiteral("hexes")));
    sizeLayout->addWidget(createSpinnerEditSubPanel(QStringLiteral("Height:"), heightSpinner, QStringLiteral("hexes")));
    sizeLayout->addWidget(createSpinnerEditSubPanel(QStringLiteral("Hex Width:"), hexWidthSpinner, QStringLiteral("px")));
    sizeLayout->addWidget(
        createSpinnerEditSubPanel(QStringLiteral("Hex Height:"), hexHeightSpinner, QStringLiteral("px")));
    auto* orientationLabel = new QLabel(QStringLiteral("Map Orientation:"));
    orientationLabel->setFont(arial11());
    orientationLabel->setAlignment(Qt::AlignCenter);
    sizeLayout->addWidget(orientationLabel);
    sizeLayout->addWidget(rowsColumnsList, 0, Qt::AlignHCenter);

    auto* terrainBox = new QGroupBox(QStringLiteral("Terrain Settings"));
    auto* terrainLayout = new QVBoxLayout(terrainBox);
    terrainLayout->setContentsMargins(2, 2, 2, 2);
    for (QAbstractButton* b : terrainGroup->buttons()) {
        b->setFont(arial11());
        terrainLayout->addWidget(b);
    }
    auto* solidLabel = new QLabel(QStringLiteral("Select Solid Terrain:"));
    solidLabel->setFont(arial11());
    terrainLayout->addWidget(solidLabel);
    terrainLayout->addWidget(solidTerrainList);

    createLayout->addWidget(size, 0, 0);
    createLayout->addWidget(terrainBox, 0, 1);
    // Generate Map spans both columns under the size and terrain boxes.
    createLayout->addWidget(startButton, 1, 0, 1, 2);
    settingsLayout->addWidget(create);

    auto* load = new QGroupBox(QStringLiteral("Load a Map"));
    (new QVBoxLayout(load))->addWidget(loadButton);
    settingsLayout->addWidget(load);
    auto* import = new QGroupBox(QStringLiteral("Import a Map (to trace)"));
    auto* importLayout = new QHBoxLayout(import);
    importFilename->setFont(arial11());
    importLayout->addWidget(importButton);
    importLayout->addWidget(importFilename, 1);
    settingsLayout->addWidget(import);

    auto* scroll = new QScrollArea;
    scroll->setWidget(settings);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    // bp's layout is the QVBoxLayout from the constructor. Stretch 1 gives the scroll area the
    // room left under the fixed 120-pixel top label.
    static_cast<QVBoxLayout*>(bp->layout())->addWidget(scroll, 1);
}

QAbstractButton* Tilesketcher::getTerrainToggle(int index) const
{
    // Index 0 (Normal) through 4 (Solid) map to the toggles; any other index, such as -1 or 5,
    // gives null.
    const QList<QAbstractButton*> all = {normalTerrainTButton, islandsTerrainTButton, lowOceanTerrainTButton,
                                         customTerrainTButton, solidTerrainTButton};
    return index >= 0 && index < all.size() ? all[index] : nullptr;
}

void Tilesketcher::actionPerformed(QObject* s)
{
    // Both Generate Map buttons start the same creation.
    if (s == startButton || s == afStartButton) {
        startMapCreation();
    } else if (s == importButton) {
        const auto chosen = Prompter::instance().chooseOpen(window(), QStringLiteral("Import Map"),
                                                            FileChooser::startPath(),
                                                            {PNGFileFilter().nameFilter()}, false);
        if (!chosen)
            return;
        // A PNG named without its ending is one too: the tracing reads pictures by their content.
        if (!PNGFileFilter().accept(QFileInfo(*chosen)) && !model::TableLoader::isPngFile(*chosen)) {
            Prompter::instance().message(window(), Prompter::Kind::Error, QStringLiteral("Import Map"),
                                         QStringLiteral("Please choose a PNG image to trace."));
            return;
        }
        // The label's text is the tracing path that createMap later hands to the canvas; "None
        // Set" means nothing was chosen.
        importFilename->setText(*chosen);
        setLastUsedDirectory(QFileInfo(*chosen).absolutePath());
    } else if (s == loadButton) {
        loadMap();
    }
    // The terrain toggles need nothing beyond their selection.
}

void Tilesketcher::stateChanged()
{
    // No terrain-mix spinners exist; every row sums to 0.
    for (int row = 0; row < 11; ++row)
        updateSubtotal({}, row);
}

// Sums the values; the row argument is not read.
double Tilesketcher::updateSubtotal(const QList<double>& values, int)
{
    double sum = 0.0;
    for (double v : values)
        sum += v;
    return sum;
}

QList<double> Tilesketcher::getTerrainProbabilities(int) const
{
    return {};
}

bool Tilesketcher::isCreatingMap() const
{
    // worker_ is set only between startMapCreation and finishMapCreation.
    return worker_ != nullptr;
}

// Spins the event loop in 20 ms slices with 2 ms sleeps until the queued finish clears worker_ or
// ms passes. finishMapCreation only runs when events are processed, so the loop must pump them.
// Returns true once creation has finished.
bool Tilesketcher::waitForMapCreation(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (worker_ && timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    QCoreApplication::processEvents();
    return worker_ == nullptr;
}

void Tilesketcher::startMapCreation()
{
    // A second Generate Map while the worker runs is ignored.
    if (worker_)
        return;
    progress_ = new ProgressWindow(QStringLiteral("Creating Map"), QStringLiteral("Creating map.  Please wait..."));
    progress_->adjustSize();
    HexMapPanel::centerComponentOverContainer(progress_, window());
    progress_->show();

    // Process-wide tables change on the GUI thread, where the open windows read them.
    auto& items = MapItem::mapItems();
    QStringList custom;
    // Keys are collected first and removed afterwards, so the map is not changed while it is being
    // iterated.
    for (const auto& [key, setting] : items)
        if (setting && setting->isCustom())
            custom << key;
    for (const QString& key : custom)
        items.remove(key);
    // Spinner values are read on the GUI thread and copied into the lambda, so the worker never
    // touches widgets.
    const int wide = widthSpinner->value();
    const int high = heightSpinner->value();
    const int cellWidth = hexWidthSpinner->value();
    const int cellHeight = hexHeightSpinner->value();
    // Style tables are set before the worker starts, while still on the GUI thread.
    useToolTables();

    // The document is built on the worker; the window around it on the GUI thread.
    worker_ = QThread::create([wide, high, cellWidth, cellHeight, this] {
        std::shared_ptr<MapData> document;
        bool outOfMemory = false;
        QString error;
        try {
            document = std::make_shared<MapData>(wide, high, QString());
            document->setHexWidth(cellWidth);
            document->setHexHeight(cellHeight);
        } catch (const std::bad_alloc&) {
            document.reset();
            outOfMemory = true;
        } catch (const std::exception& e) {
            document.reset();
            error = QString::fromUtf8(e.what());
        }
        // The application waits for this thread before it goes, so it is still there.
        QMetaObject::invokeMethod(
            this, [this, document, outOfMemory, error] { finishMapCreation(document, outOfMemory, error); },
            Qt::QueuedConnection);
    });
    worker_->start();
}

void Tilesketcher::finishMapCreation(const std::shared_ptr<MapData>& document, bool outOfMemory, const QString& error)
{
    // The thread has already posted its result before ending, so this wait is brief. Clearing
    // worker_ makes isCreatingMap false and lets Generate Map run again.
    if (worker_) {
        worker_->wait();
        delete worker_;
        worker_ = nullptr;
    }
    // Out of memory is reported first, then an error message, else the document goes to createMap.
    // createMap may still refuse if a map is already open.
    guarded(window(), [&] {
        if (outOfMemory)
            Prompter::instance().message(window(), Prompter::Kind::Error, QStringLiteral("Out of Memory"),
                                         QStringLiteral("There is not enough memory for a map of this size.\n\n"
                                                        "Please choose fewer hexes."));
        else if (!error.isEmpty())
            Prompter::instance().message(window(), Prompter::Kind::Error, QStringLiteral("Error"),
                                         QStringLiteral("The map could not be created.\n\n") + error);
        else if (document)
            createMap(document, std::nullopt);
    });
    if (progress_) {
        progress_->hide();
        // deleteLater defers the deletion to the event loop; progress_ reads null once it is gone.
        progress_->deleteLater();
    }
}

// Returns true and shows the one-map notice when hmp is set; otherwise returns false with no
// dialog.
bool Tilesketcher::refuseSecondMap() const
{
    if (!hmp)
        return false;
    Prompter::instance().message(
        nullptr, Prompter::Kind::Information, QStringLiteral("Existing Map Open"),
        QStringLiteral("You may only have one open map at a time.\nYou currently already have a map open.\n\n"
                       "Please close it before starting/loading a new map."));
    return true;
}

HexMapPanel* Tilesketcher::loadMap()
{
    // Reading a file puts its style tables in force, so a second map is refused before it is read.
    if (refuseSecondMap())
        return nullptr;
    LoadMapUi ui(window());
    // The user is asked once here. The file reader's later chooseOpenFile gets this same choice
    // back.
    ui.chosen = ui.chooseOpenFile();
    if (!ui.chosen)
        return nullptr;
    // The world map's tile-map export becomes a new map; anything else is read as a map file.
    if (QFileInfo(*ui.chosen).suffix().compare(QLatin1String("tzk"), Qt::CaseInsensitive) == 0)
        return loadTileMap(ui, *std::exchange(ui.chosen, std::nullopt));
    // A file that is not a readable map is reported ("Load Failed" with the cause) and changes nothing.
    std::unique_ptr<MapData> loaded = MapLoadSave::loadFile(ui);
    if (!loaded)
        return nullptr;
    // The filename is read before loaded is moved into the shared pointer.
    const QString path = loaded->getFilename();
    createMap(std::shared_ptr<MapData>(std::move(loaded)), path);
    return hmp;
}

HexMapPanel* Tilesketcher::loadTileMap(MapFileUi& ui, const QString& path)
{
    TzkFile::Map map;
    try {
        // On failure the error is traced and shown. Nothing else changes, since useToolTables runs
        // only after a successful read.
        map = TzkFile::readPath(path);
    } catch (const std::exception& e) {
        traceLine(QStringLiteral("Tile map refused: ") + QString::fromUtf8(e.what()));
        ui.showError(QStringLiteral("Load Failed"), QStringLiteral("The map \"%1\" could not be loaded:\n%2")
                                                        .arg(path, QString::fromUtf8(e.what())));
        return nullptr;
    }
    // The file holds cells and outlines only: the tool's own tables, as for a generated map.
    useToolTables();
    // Not a map file of this tool: "Save" asks where to keep it.
    createMap(std::shared_ptr<MapData>(std::move(map.data)), std::nullopt);
    // hmp stays null if createMap refused. The file's orientation overrides the true columns that
    // createMap sets.
    if (hmp)
        hmp->setTrueColumns(map.trueColumns);
    return hmp;
}

void Tilesketcher::useToolTables()
{
    setupLineStyles(QStringLiteral("hex-linesettings.properties"));
    // The tool's own text styles and textures, so that the palette's styled text and the
    // Configure tables offer them (a loaded map brings its own).
    setupTextStyles(QStringLiteral("hex-textsettings.properties"));
    setupTextures(QStringLiteral("hex-textures.properties"));
}

MapPanel* Tilesketcher::createMap(const std::shared_ptr<MapData>& data, const std::optional<QString>& file)
{
    // Checked again here because generated maps reach createMap without going through loadMap.
    if (refuseSecondMap())
        return nullptr;
    auto* frame = new EditorWindow;
    frame->setWindowTitle(mapEditorTitle());
    if (!iconImage.isNull())
        frame->setWindowIcon(QIcon(QPixmap::fromImage(iconImage)));
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Falls back to 1024 by 768 when there is no primary screen.
    frame->resize(EditorWindow::frameSizeFor(screen ? screen->size() : QSize(1024, 768)));
    // The hex tool's window has no refresh key.
    for (QShortcut* key : frame->findChildren<QShortcut*>())
        if (key->key() == QKeySequence(QStringLiteral("*")))
            key->setEnabled(false);

    auto* palette = new HexBar(0, false);
    auto* showHide = new ShowHidePanel;
    // The import label's text, possibly "None Set", goes to the canvas as the image to trace.
    auto* canvas = new HexMapPanel(data, frame, palette, this, showHide, importFilename->text());
    // Set at once, so refuseSecondMap blocks any further map from here on.
    hmp = canvas;
    // With no file given, the filename is set to empty.
    data->setFilename(file.value_or(QString()));

    frame->setWindowTitle(MapEditorSetup::title(QStringLiteral("Tilesketcher"), file, *data));

    // The overview navigator heads the show/hide list, as in the city editor.
    const auto [link, navigator, bar] = MapEditorSetup::linkSidePanels(canvas, palette, showHide, frame, *data);
    // Every new canvas starts with true columns and non-icosahedral before sizes are recalculated.
    canvas->setTrueColumns(true);
    canvas->setIcosahedral(false);
    canvas->recalculateAndSetSizes();
    palette->setToolGuide(bar->getToolGuide());

    frame->setCanvas(canvas);
    showHide->setMapPanel(link);
    // The terrain brushes sit above the palette.
    auto* side = new QWidget;
    auto* sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    // The brushes join the palette's tool group, and terrainBar_ keeps them for the tool.
    auto* terrain = new TerrainBar(canvas, palette->getButtonGroup());
    terrainBar_ = terrain;
    sideLayout->addWidget(terrain);
    sideLayout->addWidget(palette, 1);
    frame->setPalette(side);
    // Both are finished with the frame's scroll pane, after setCanvas has placed the canvas in the
    // frame.
    canvas->finishOverviewSetup(frame->getScrollPane());
    navigator->finishSetup(frame->getScrollPane());
    frame->setSettingsBar(bar);
    if (canvas->getMenuBar())
        frame->installMenuBar(canvas->getMenuBar());

    // Closing the editor runs confirmClose inside guarded, with the editor window as the dialogs'
    // parent.
    frame->setCloseHandler([this] { guarded(editorWindow_, [this] { confirmClose(); }); });
    editorWindow_ = frame;
    // The settings bar stands fixed on the left; only the map and the palette share a divider.
    frame->fixSettingsBar();
    frame->show();
    // Dividers are placed after show, once the window has been shown at its size.
    frame->placeDividers();
    traceLine(QStringLiteral("*") + importFilename->text() + QStringLiteral("*"));
    // A tracing read error is reported first. Otherwise the tip appears only when a real file was
    // named, not for an empty label or "None Set".
    if (!canvas->tracingImageError().isEmpty())
        Prompter::instance().message(frame, Prompter::Kind::Error, QStringLiteral("Import Failed"),
                                     QStringLiteral("The map to trace, \"%1\", could not be read: %2")
                                         .arg(importFilename->text(), canvas->tracingImageError()));
    else if (!importFilename->text().isEmpty() && importFilename->text() != QLatin1String("None Set"))
        Prompter::instance().message(
            frame, Prompter::Kind::Information, QStringLiteral("Tracing Tip"),
            QStringLiteral("Your imported map is shown under the hexes. Use the \"Opacity\" setting on the left "
                           "to see more or less of it, and turn it on or off with \"Map Traced/Underlay\"."));
    return canvas;
}

void Tilesketcher::reset()
{
    if (hmp) {
        // The panel is released before hmp is cleared, which allows a new map again.
        hmp->release();
        hmp = nullptr;
    }
}

void Tilesketcher::confirmClose()
{
    // The map is cleared only once the user has said Yes.
    const bool yes = Prompter::instance().askYesNo(editorWindow_, Prompter::Kind::Warning,
                                                   QStringLiteral("Confirm Close"), confirmCloseText());
    if (!yes)
        return;
    // Checked again after the dialog, since editorWindow_ may have gone null while it was open.
    if (!editorWindow_)
        return;
    EditorWindow* window = editorWindow_;
    // Cleared before hiding and reset, so a repeated close finds no window. deleteLater defers the
    // deletion until control returns to the event loop.
    editorWindow_ = nullptr;
    window->hide();
    reset();
    window->deleteLater();
}

} // namespace mapgen
