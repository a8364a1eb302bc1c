/*
 * Builds the world-map window: generation settings above a scrolling map view, then terrain and
 * nation palette rows and file actions below. Long work (making a world, writing a PNG) goes
 * through runJob to one worker thread while the whole control is disabled. A 40 ms timer polls the
 * shared Job under its mutex, shows a progress window once the job has run 300 ms, and jobDone
 * hands the result to the job's done callback on the GUI thread. A new world is made in a fresh
 * Map and taken into m_ only on success. Saving, loading and the tile-map export run on the GUI
 * thread and report exceptions in message boxes.
 */
#include "world/MapControl.h"

#include "dialogs/ProgressWindow.h"
#include "dialogs/SaveChooser.h"
#include "base/FileChooser.h"
#include "base/Prompter.h"
#include "base/GenericFileFilter.h"
#include "compat/SaveFile.h"
#include "world/HexButton.h"
#include "world/Map.h"
#include "world/MapView.h"
#include "world/WorldMapFiles.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>

#include <cstdio>
#include <exception>
#include <mutex>

namespace worldbook {

namespace {

using mapgen::Prompter;

// Labels of the settings row get a 10-point Arial font; the palette rows' labels keep the default
// font.
QLabel* smallLabel(const QString& text)
{
    auto* label = new QLabel(text);
    label->setFont(QFont(QStringLiteral("Arial"), 10));
    return label;
}

QComboBox* levelBox()
{
    auto* box = new QComboBox;
    box->addItems({QStringLiteral("Min"), QStringLiteral("Low"), QStringLiteral("Med"), QStringLiteral("High"),
                   QStringLiteral("Max")});
    // Index 2 is "Med", which getFrequency maps to Map::MEDIUM, so every level box starts at the
    // middle setting.
    box->setCurrentIndex(2);
    return box;
}

// Writes through SaveFile and commits only after write returned every byte; a short write is
// cancelled. Each failure throws std::runtime_error naming the path. The error string is read
// before cancelWriting, so the message carries the write's own error.
void writeAtomically(const QString& path, const QByteArray& bytes)
{
    // The message names the file: the system's cause alone ("No such file or directory") does not
    // say which one.
    const auto failed = [&path](const QString& why) {
        return std::runtime_error(QStringLiteral("Cannot write \"%1\": %2").arg(path, why).toStdString());
    };
    mapgen::SaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw failed(file.errorString());
    if (file.write(bytes) != bytes.size()) {
        const QString why = file.errorString();
        file.cancelWriting();
        throw failed(why);
    }
    if (!file.commit())
        throw failed(file.errorString());
}

} // namespace

// One job on a worker thread. Everything the worker and the GUI thread share is handed over under
// `lock`, so the hand-over is visible to the thread sanitizer too.
struct MapControl::Job {
    // Guards work, phase, error and finished. The Job is held by both threads through a
    // shared_ptr, so it lives until the later of the two lets go.
    std::mutex lock;
    std::function<QString(const Report&)> work; // read by the worker
    QString phase;                 // written by the worker: what it is doing now
    QString error;                 // written by the worker: why it failed, empty on success
    // Set last by the worker, together with error. Once the GUI thread sees it true, the worker
    // only has to return.
    bool finished = false;
    // GUI thread only.
    std::function<void(const QString&)> done;
    QString title;
    QString text;
    // Started in runJob; pollJob compares its elapsed time with 300 ms before showing a progress
    // window.
    QElapsedTimer started;
};

QString MapControl::frameTitle()
{
    return QStringLiteral("Icosahedral World Map .5 - 2014 Jan 29");
}

// Maps a level box's text to a Map frequency. "Med" and any text not listed both give Map::MEDIUM;
// the temperature box uses the same scale.
int MapControl::getFrequency(const QString& text)
{
    if (text == QLatin1String("Min"))
        return Map::MINIMUM;
    if (text == QLatin1String("Low"))
        return Map::LOW;
    if (text == QLatin1String("High"))
        return Map::HIGH;
    if (text == QLatin1String("Max"))
        return Map::MAXIMUM;
    return Map::MEDIUM;
}

MapControl::MapControl(QWidget* parent)
    : QWidget(parent), m_(std::make_unique<Map>())
{
    // The first world is made here, synchronously, so the window opens with a map.
    m_->generateMap();
    view_ = new MapView(m_.get());
    scroll_ = new QScrollArea;
    scroll_->setWidget(view_);

    hexWidthBox_ = new QComboBox;
    for (int w : {18, 22, 26, 30, 34, 38, 40, 44, 48})
        hexWidthBox_->addItem(QString::number(w), w);
    // Set before the signals are connected below, so this starting choice of 22 does not call
    // setHexWidth.
    hexWidthBox_->setCurrentIndex(1);
    sizeBox_ = new QComboBox;
    for (int t = Map::kSmallestPlanet; t <= Map::kLargestPlanet; ++t)
        sizeBox_->addItem(QString::number(t), t);
    // Regenerate reads the size from the item data, not the text; index 2 is the third size from
    // Map::kSmallestPlanet.
    sizeBox_->setCurrentIndex(2);
    // The layout choice exists but is placed nowhere: the vertical net is unfinished.
    modeBox_ = new QComboBox(this);
    modeBox_->addItem(QStringLiteral("HORIZONTAL"));
    modeBox_->addItem(QStringLiteral("VERTICAL"));
    modeBox_->hide();
    landFrequencyBox_ = levelBox();
    mountainFrequencyBox_ = levelBox();
    vegetationFrequencyBox_ = levelBox();
    temperatureFrequencyBox_ = levelBox();
    typeCombo_ = new QComboBox;
    typeCombo_->addItems({QStringLiteral("Terrain"), QStringLiteral("Nations")});
    regenerateButton_ = new QPushButton(QStringLiteral("Recreate"));
    exportButton_ = new QPushButton(QStringLiteral("Export as Tilesketcher File"));
    exportImageButton_ = new QPushButton(QStringLiteral("Export PNG Image"));
    saveButton_ = new QPushButton(QStringLiteral("Save"));
    loadButton_ = new QPushButton(QStringLiteral("Load"));
    // One exclusive group for both palette rows: choosing a nation cell unchecks any terrain cell
    // and the reverse, so only one brush is active.
    buttonGroup_ = new QButtonGroup(this);
    buttonGroup_->setExclusive(true);

    auto* top = new QHBoxLayout;
    top->addWidget(smallLabel(QStringLiteral("HexWidth:")));
    top->addWidget(hexWidthBox_);
    top->addWidget(smallLabel(QStringLiteral("Size:")));
    top->addWidget(sizeBox_);
    top->addWidget(smallLabel(QStringLiteral("Land%:")));
    top->addWidget(landFrequencyBox_);
    top->addWidget(smallLabel(QStringLiteral("Mountains%:")));
    top->addWidget(mountainFrequencyBox_);
    top->addWidget(smallLabel(QStringLiteral("Vegetation%:")));
    top->addWidget(vegetationFrequencyBox_);
    top->addWidget(smallLabel(QStringLiteral("Temperature:")));
    top->addWidget(temperatureFrequencyBox_);
    top->addWidget(regenerateButton_);
    top->addStretch(1);

    auto* terrainRow = new QHBoxLayout;
    terrainRow->setSpacing(2);
    terrainRow->addWidget(new QLabel(QStringLiteral("Terrain:")));
    // One button per terrain type; the "Icy" sample also gets setIcy(true).
    for (const QString& type : Hex::TYPES()) {
        auto hex = std::make_shared<Hex>(type);
        hex->setSpecialPurpose(Hex::PURPOSE::TERRAIN);
        if (type == QLatin1String("Icy"))
            hex->setIcy(true);
        auto* button = new HexButton(hex);
        buttonGroup_->addButton(button);
        terrainRow->addWidget(button);
    }
    terrainRow->addStretch(1);

    auto* nationRow = new QHBoxLayout;
    nationRow->setSpacing(2);
    nationRow->addWidget(new QLabel(QStringLiteral("Nations:")));
    // Nation cells all use the Farmland type and differ only in background colour, which
    // paletteChosen passes to the map.
    for (const QColor& color : Map::NATION_COLORS()) {
        auto hex = std::make_shared<Hex>(QStringLiteral("Farmland"));
        hex->setSpecialPurpose(Hex::PURPOSE::NATIONS);
        hex->setBackgroundColor(color);
        auto* button = new HexButton(hex);
        buttonGroup_->addButton(button);
        nationRow->addWidget(button);
    }
    nationRow->addStretch(1);

    auto* viewRow = new QHBoxLayout;
    viewRow->addWidget(new QLabel(QStringLiteral("View:")));
    viewRow->addWidget(typeCombo_);
    viewRow->addWidget(exportButton_);
    viewRow->addWidget(exportImageButton_);
    viewRow->addWidget(loadButton_);
    viewRow->addWidget(saveButton_);
    viewRow->addStretch(1);

    auto* bottom = new QVBoxLayout;
    bottom->addLayout(terrainRow);
    bottom->addLayout(nationRow);
    bottom->addLayout(viewRow);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(top);
    layout->addWidget(scroll_, 1);
    layout->addLayout(bottom);

    // Started by runJob; stopped by jobDone, or by pollJob when it finds no job.
    poll_ = new QTimer(this);
    poll_->setInterval(40);
    connect(poll_, &QTimer::timeout, this, &MapControl::pollJob);

    connect(buttonGroup_, &QButtonGroup::buttonClicked, this, &MapControl::paletteChosen);
    connect(regenerateButton_, &QPushButton::clicked, this, &MapControl::regenerate);
    connect(typeCombo_, &QComboBox::currentIndexChanged, this, [this] {
        // setBgMode is called on the Map class, not on m_. Cell sizes do not change, so the view
        // is only repainted.
        Map::setBgMode(typeCombo_->currentText() == QLatin1String("Nations") ? Map::BG_MODE::NATIONS
                                                                              : Map::BG_MODE::TERRAIN);
        view_->update();
    });
    connect(hexWidthBox_, &QComboBox::currentIndexChanged, this, [this] {
        // A new width changes the map's pixel size, so the view recomputes its size rather than
        // just repainting.
        m_->setHexWidth(hexWidthBox_->currentData().toInt());
        view_->refreshSize();
    });
    connect(saveButton_, &QPushButton::clicked, this, &MapControl::saveDesign);
    connect(loadButton_, &QPushButton::clicked, this, &MapControl::loadDesign);
    connect(exportButton_, &QPushButton::clicked, this, &MapControl::exportTileMap);
    connect(exportImageButton_, &QPushButton::clicked, this, &MapControl::exportImage);
}

MapControl::~MapControl()
{
    // A joinable std::thread terminates the program when destroyed, so the destructor waits for
    // the worker. The join runs before the members are destroyed, so m_ still exists while a
    // worker reads it.
    if (worker_.joinable())
        worker_.join();
}

bool MapControl::isGenerating() const
{
    return job_ != nullptr;
}

void MapControl::paletteChosen(QAbstractButton* button)
{
    // Nation cells select their colour and every other cell selects its terrain type; a button
    // without a hex is ignored.
    auto* hexButton = qobject_cast<HexButton*>(button);
    if (!hexButton || !hexButton->getHex())
        return;
    const auto hex = hexButton->getHex();
    if (hex->getSpecialPurpose() == Hex::PURPOSE::NATIONS)
        m_->setSelectedHexNation(hex->getBackgroundColor());
    else
        m_->setSelectedHex(hex->getType());
}

// One job at a time: regenerate and exportImage return while job_ is set. The work function is
// stored under the lock and moved out by the worker under the same lock, so both threads see the
// hand-over in order.
void MapControl::runJob(const QString& title, const QString& text, std::function<QString(const Report&)> work,
                        std::function<void(const QString&)> done)
{
    job_ = std::make_shared<Job>();
    job_->done = std::move(done);
    job_->title = title;
    job_->text = text;
    job_->started.start();
    {
        const std::lock_guard<std::mutex> guard(job_->lock);
        job_->work = std::move(work);
    }
    // Editing stays off while the worker reads or replaces the map.
    setEnabled(false);
    const std::shared_ptr<Job> job = job_;
    // Assigning to a joinable std::thread terminates the program, so an earlier worker is joined
    // first. jobDone has normally joined it already.
    if (worker_.joinable())
        worker_.join();
    worker_ = std::thread([job] {
        std::function<QString(const Report&)> work;
        {
            const std::lock_guard<std::mutex> guard(job->lock);
            work = std::move(job->work);
        }
        // The reporter keeps only the latest phase; pollJob reads it on its next tick, so phases
        // reported between two ticks are never shown.
        const Report report = [&job](const QString& phase) {
            const std::lock_guard<std::mutex> guard(job->lock);
            job->phase = phase;
        };
        QString error;
        // An empty string from work means success; any exception becomes the error text instead of
        // leaving the thread.
        try {
            error = work(report);
        } catch (const std::exception& e) {
            error = QString::fromStdString(e.what());
        } catch (...) {
            error = QStringLiteral("unknown failure");
        }
        // The work function and what it captured are released on the worker before finished is
        // set.
        work = nullptr;
        const std::lock_guard<std::mutex> guard(job->lock);
        job->error = error;
        job->finished = true;
    });
    poll_->start();
}

// Copies finished and phase under the lock and works on the copies, so the worker is not held up
// while windows are made.
void MapControl::pollJob()
{
    if (!job_) {
        poll_->stop();
        return;
    }
    bool finished;
    QString phase;
    {
        const std::lock_guard<std::mutex> guard(job_->lock);
        finished = job_->finished;
        phase = job_->phase;
    }
    if (finished) {
        jobDone();
        return;
    }
    // Quick jobs are done at once; a progress window only when one takes longer than a moment.
    if (!progress_ && job_->started.elapsed() >= 300) {
        // Made at most once per job; jobDone closes it.
        progress_ = new mapgen::ProgressWindow(job_->title, job_->text, this);
        progress_->show();
    }
    // An empty phase leaves the window showing the text given to runJob.
    if (progress_ && !phase.isEmpty())
        progress_->setText(phase);
}

// Stops the timer, joins the worker, clears job_ and re-enables the control before calling done.
// So done can start another job, and isGenerating reports none running.
void MapControl::jobDone()
{
    poll_->stop();
    if (worker_.joinable())
        worker_.join();
    // Moved into a local, so the Job lives through the done call while job_ already reads as
    // empty.
    const std::shared_ptr<Job> job = std::move(job_);
    job_.reset();
    if (progress_) {
        progress_->close();
        progress_->deleteLater();
        progress_ = nullptr;
    }
    setEnabled(true);
    if (!job)
        return;
    QString error;
    {
        const std::lock_guard<std::mutex> guard(job->lock);
        error = job->error;
    }
    if (job->done)
        job->done(error);
}

void MapControl::regenerate()
{
    // Ignored while a job runs. The settings are read here on the GUI thread into a fresh Map; the
    // worker only calls generateMap on it.
    if (job_)
        return;
    auto fresh = std::make_shared<Map>();
    fresh->setTriangleSize(sizeBox_->currentData().toInt());
    fresh->setMode(modeBox_->currentIndex() == 1 ? Map::MODE::VERTICAL : Map::MODE::HORIZONTAL);
    fresh->setLandFrequency(getFrequency(landFrequencyBox_->currentText()));
    fresh->setMountainFrequency(getFrequency(mountainFrequencyBox_->currentText()));
    fresh->setVegetationFrequency(getFrequency(vegetationFrequencyBox_->currentText()));
    fresh->setTemperature(getFrequency(temperatureFrequencyBox_->currentText()));
    runJob(
        QStringLiteral("Creating Map"), QStringLiteral("Making the world..."),
        [fresh](const Report& report) {
            // The listener refers to report, which lives only during this call. It is cleared on
            // both the normal and the throwing path, because fresh outlives the call in the done
            // callback.
            fresh->setPhaseListener([&report](const QString& phase) {
                if (!phase.isEmpty())
                    report(QStringLiteral("Making the %1...").arg(phase));
            });
            try {
                fresh->generateMap();
            } catch (...) {
                fresh->setPhaseListener({});
                throw;
            }
            fresh->setPhaseListener({});
            return QString();
        },
        [this, fresh](const QString& error) {
            if (!error.isEmpty()) {
                Prompter::instance().message(this, Prompter::Kind::Error, QStringLiteral("Recreate Failed"),
                                             QStringLiteral("The world could not be made:\n\n") + error);
            } else {
                m_->adoptGenerated(*fresh);
                view_->refreshSize();
                // Only notes mentioning "no nations" are shown to the user.
                for (const QString& note : m_->generationNotes()) {
                    if (note.contains(QLatin1String("no nations")))
                        Prompter::instance().message(this, Prompter::Kind::Information, QStringLiteral("No Nations"),
                                                     note);
                }
            }
            // Emitted after failure as well as success.
            emit generationFinished();
        });
}

QString MapControl::chooseFileToWrite(const QString& title, const QString& presetName, const QString& extension)
{
    // Empty when the user cancels the chooser.
    return mapgen::SaveChooser::chooseAnyFile(this, title, presetName, extension).value_or(QString());
}

void MapControl::saveDesign()
{
    try {
        // Built before the chooser opens, so a map that cannot be written out fails before the
        // user picks a file.
        const QByteArray text = WorldMapFiles::designText(*m_);
        const QString path = chooseFileToWrite(QStringLiteral("Save Design"), QStringLiteral("mymap.tzx"), QStringLiteral("tzx"));
        if (path.isEmpty())
            return;
        writeAtomically(path, text);
        // Remembered only after the file was written.
        mapgen::FileChooser::rememberFile(path);
    } catch (const std::exception& e) {
        Prompter::instance().message(this, Prompter::Kind::Error, QStringLiteral("Save Failed"),
                                     QStringLiteral("The design could not be saved.\n\n") + QString::fromStdString(e.what()));
    }
}

void MapControl::loadDesign()
{
    try {
        // Every file of the folder: a design copied under another name loads too.
        const std::optional<QString> chosen = mapgen::FileChooser::openFile(this, QStringLiteral("Load Design"));
        // A cancelled chooser returns without touching the map.
        if (!chosen)
            return;
        WorldMapFiles::loadDesignFile(*m_, *chosen);
        // The design brings its own planet size; "Recreate" makes a planet of that size next.
        sizeBox_->setCurrentIndex(sizeBox_->findData(m_->getTriangelSize()));
        view_->refreshSize();
    } catch (const std::exception& e) {
        Prompter::instance().message(this, Prompter::Kind::Error, QStringLiteral("Load Failed"),
                                     QStringLiteral("The design could not be loaded; the map is unchanged.\n\n")
                                         + QString::fromStdString(e.what()));
    }
}

void MapControl::exportFailed(const QString& cause)
{
    // Each export failure is written to standard error as well as shown in a message box.
    std::fprintf(stderr, "%s\n", cause.toLocal8Bit().constData());
    Prompter::instance().message(this, Prompter::Kind::Error, QStringLiteral("Error exporting design"),
                                 QStringLiteral("There was an error while exporting your design.\n\n") + cause);
}

void MapControl::exportTileMap()
{
    try {
        const QString path = chooseFileToWrite(QStringLiteral("Export as Tilesketcher File"), QStringLiteral("mymap.tzk"),
                                               QStringLiteral("tzk"));
        if (path.isEmpty())
            return;
        // Unlike the PNG export, the tile map is built and written on the GUI thread, and a
        // success message names the file.
        writeAtomically(path, WorldMapFiles::tileMapBytes(*m_));
        mapgen::FileChooser::rememberFile(path);
        Prompter::instance().message(this, Prompter::Kind::Information, QStringLiteral("File Saved"),
                                     QStringLiteral("File saved successfully:\n") + path);
    } catch (const std::exception& e) {
        exportFailed(QString::fromStdString(e.what()));
    }
}

void MapControl::exportImage()
{
    // Ignored while a job runs, since the worker paints the map through a plain pointer to m_.
    if (job_)
        return;
    QString path;
    try {
        // Only the image chooser shows a filter.
        path = mapgen::SaveChooser::choose(this, QStringLiteral("Export PNG Image"), QStringLiteral("mymap.png"),
                                           util::GenericFileFilter::portableNetworkGraphic())
                   .value_or(QString());
    } catch (const std::exception& e) {
        exportFailed(QString::fromStdString(e.what()));
        return;
    }
    if (path.isEmpty())
        return;
    // A large planet at a large cell size takes seconds to paint and encode: off the GUI thread,
    // while the window is disabled so nothing changes the cells meanwhile.
    const QColor background = view_->palette().color(QPalette::Window);
    Map* map = m_.get();
    runJob(
        QStringLiteral("Exporting"), QStringLiteral("Writing the image..."),
        [map, background, path](const Report&) {
            util::GenericFileFilter::writePngFile(MapView::paintImage(*map, background), path, 300);
            return QString();
        },
        [this, path](const QString& error) {
            // A failed write goes to exportFailed; the file is remembered only when it was
            // written.
            if (!error.isEmpty())
                exportFailed(error);
            else
                mapgen::FileChooser::rememberFile(path);
            emit exportFinished();
        });
}

} // namespace worldbook
