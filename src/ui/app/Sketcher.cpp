/*
 * Keeps one process-wide state, built on first use, that holds the tool factories by qualified
 * name, the exit handler, a pending exit code and the hidden base frames. startSketcher sets
 * standalone mode and installs the image prompt, then createAppAndFrame builds the named tool
 * inside a screen-sized BaseFrame and records that frame. Any failure is printed to stderr and
 * ends through exitProcess(-1), which goes to an installed handler or to defaultExit. releaseAll
 * deletes the recorded frames, and resetForTests clears everything back to the start-up state.
 */
#include "app/Sketcher.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyleFactory>
#include <QThread>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>
#include <exception>
#include <map>
#include <vector>

#include "compat/Trace.h"

namespace mapgen {

namespace {

// Registering the same qualified name twice replaces the earlier factory.
struct ProcessState {
    std::map<QString, Sketcher::Factory> registry;
    std::function<void(int)> exitHandler;
    std::optional<int> pendingExit;
    // The base frames made by createAppAndFrame; each owns its application object.
    std::vector<QPointer<QWidget>> baseFrames;
};

// A function-local static is constructed on its first call, so it exists even when a tool
// registers during another file's static initialization.
ProcessState& state()
{
    static ProcessState s;
    return s;
}

// With no application, or when called outside a running loop on this thread, the code is only
// stored.
void defaultExit(int code)
{
    // Inside the event loop the loop ends and the entry point returns the code; before it runs
    // the entry point finds the code waiting and returns it without starting the loop.
    if (QCoreApplication::instance() && QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(code);
    else
        state().pendingExit = code;
}

// For example, "mapgen.Townsketcher" gives "Townsketcher", a name with no dot comes back whole,
// and a trailing dot gives an empty string.
QString simpleName(const QString& qualified)
{
    const qsizetype dot = qualified.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? qualified : qualified.mid(dot + 1);
}

// The close request of the hidden base frame, should the window system ever send one.
class BaseFrame : public QWidget {
protected:
    void closeEvent(QCloseEvent* event) override;
};

} // namespace

} // namespace mapgen

#include <QCloseEvent>

#include "base/Prompter.h"
#include "dialogs/config/ImageNotFoundPrompt.h"
#include "util/ColorChooser.h"

namespace mapgen {

namespace {

void BaseFrame::closeEvent(QCloseEvent* event)
{
    // The event is ignored first, so the frame stays open unless the user confirms. Quitting goes
    // through exitProcess, so an installed handler sees it.
    event->ignore();
    try {
        if (Prompter::instance().askYesNo(
                this, Prompter::Kind::Warning, QStringLiteral("Confirm Quit"),
                QStringLiteral("Closing this window will close your map \nediting session.  Do you still wish to quit?")))
            Sketcher::exitProcess(0);
    } catch (const std::exception& e) {
        // The exception is traced here rather than left to escape the event handler into Qt's
        // event dispatch.
        traceLine(QString::fromUtf8(e.what()));
    }
}

} // namespace

QList<Sketcher::Product_List> Sketcher::productValues()
{
    return {Product_List::TOWNSKETCHER, Product_List::CRYPTSKETCHER, Product_List::TILESKETCHER};
}

QString Sketcher::productName(Product_List product)
{
    switch (product) {
    case Product_List::TOWNSKETCHER:
        return QStringLiteral("TOWNSKETCHER");
    case Product_List::CRYPTSKETCHER:
        return QStringLiteral("CRYPTSKETCHER");
    case Product_List::TILESKETCHER:
        return QStringLiteral("TILESKETCHER");
    }
    // Reached only by a value outside the three enumerators, and returns an empty string.
    return QString();
}

std::optional<Sketcher::Product_List> Sketcher::productValueOf(const QString& name)
{
    // The match is exact and case-sensitive: "townsketcher" gives nullopt.
    for (Product_List p : productValues())
        if (productName(p) == name)
            return p;
    return std::nullopt;
}

Sketcher::Sketcher(Product_List product)
    : product(product)
{
}

Sketcher::~Sketcher() = default;

void Sketcher::initSketcher()
{
    traceLine(QStringLiteral("Sketcher"));
    try {
        for (const QString& key : QStyleFactory::keys())
            traceLine(QStringLiteral("laf:") + key);
    } catch (const std::exception& e) {
        traceLine(QString::fromUtf8(e.what()));
    }
    // Size and layout come before setupGuiWidgets. The hidden importFilename child exists by then,
    // so a tool's override can use it.
    resize(400, 1600);
    setLayout(new QVBoxLayout);
    importFilename = new QLabel(QStringLiteral("None Set"), this);
    importFilename->hide();
    setupGuiWidgets();
    setIcons();
}

void Sketcher::setIcons()
{
    const QImage palette = getIcon(this, QStringLiteral("resources/palette.png"));
    // A missing palette image gives the chooser an empty pixmap rather than a broken one.
    util::ColorChooser::setPaletteIcon(palette.isNull() ? QPixmap() : QPixmap::fromImage(palette));
}

void Sketcher::registerTool(const QString& qualifiedName, Factory factory)
{
    state().registry[qualifiedName] = std::move(factory);
}

Sketcher* Sketcher::startSketcher(const std::optional<QString>&, const QString&, const QString& className)
{
    // The first two arguments are not used; only className picks the tool.
    setStandalone(true);
    ImageNotFoundPrompt::install();
    return createAppAndFrame(className);
}

QSize Sketcher::baseFrameSize(QSize screen)
{
    // For example, 1920×1080 gives 400×630, and 800×600 gives 400×600.
    return QSize(std::min(screen.width(), 400), std::min(screen.height(), 630));
}

QPoint Sketcher::baseFramePosition(QSize screen)
{
    // Centres a 400×630 frame: 1920×1080 gives (760, 225). A screen 300 wide clamps x to 0.
    return QPoint(std::max(0, screen.width() / 2 - 200), std::max(0, screen.height() / 2 - 315));
}

Sketcher* Sketcher::createAppAndFrame(const QString& className)
{
    try {
        const auto it = state().registry.find(className);
        // An empty factory under a known name counts as unregistered.
        if (it == state().registry.end() || !it->second)
            throw std::runtime_error("no tool is registered under " + className.toStdString());
        auto* frame = new BaseFrame;
        frame->setWindowTitle(simpleName(className));
        auto* layout = new QVBoxLayout(frame);
        layout->setContentsMargins(0, 0, 0, 0);
        Sketcher* app = nullptr;
        try {
            app = it->second();
        } catch (...) {
            // The frame is deleted before rethrowing, so a failed tool leaves no orphan window.
            // The outer catch then reports the failure.
            delete frame;
            throw;
        }
        if (!app) {
            delete frame;
            throw std::runtime_error("the tool could not be created");
        }
        // Adding the tool to the layout makes the frame its parent, so deleting the frame deletes
        // the tool too.
        layout->addWidget(app);
        const QScreen* screen = QGuiApplication::primaryScreen();
        // Falls back to 1024×768 when there is no primary screen.
        const QSize screenSize = screen ? screen->size() : QSize(1024, 768);
        const QSize size = baseFrameSize(screenSize);
        frame->setMinimumSize(size);
        frame->resize(size);
        frame->move(baseFramePosition(screenSize));
        // The base frame is never shown: each tool works in windows of its own.
        state().baseFrames.emplace_back(frame);
        return app;
    } catch (const std::exception& e) {
        // The same text is printed whatever the cause, followed by the exception's own message.
        const QByteArray text = (QStringLiteral("The main ") + className + QStringLiteral(" file was not found.")).toUtf8();
        std::fprintf(stderr, "%s\n%s\n", text.constData(), e.what());
        std::fflush(stderr);
        exitProcess(-1);
        // exitProcess can return, either to a test handler or leaving a pending code, so the
        // caller gets null.
        return nullptr;
    }
}

void Sketcher::exitProcess(int code)
{
    if (state().exitHandler)
        state().exitHandler(code);
    else
        defaultExit(code);
}

void Sketcher::setExitHandler(std::function<void(int)> handler)
{
    state().exitHandler = std::move(handler);
}

std::optional<int> Sketcher::pendingExitCode()
{
    return state().pendingExit;
}

void Sketcher::releaseAll()
{
    // Moving the list out leaves the vector in an unspecified state, and the clear makes it
    // certainly empty before any frame is deleted.
    auto frames = std::move(state().baseFrames);
    state().baseFrames.clear();
    for (auto& frame : frames)
        delete frame.data();
}

void Sketcher::resetForTests()
{
    // Frames go first, while the tools they own can still see the old flags and folder.
    releaseAll();
    ProcessState& s = state();
    setStandalone(false);
    setLastUsedDirectory(std::nullopt);
    s.registry.clear();
    s.exitHandler = nullptr;
    s.pendingExit.reset();
    ImageNotFoundPrompt::uninstall();
}

Sketcher::BackgroundPanel::BackgroundPanel(QWidget* parent)
    : QWidget(parent)
{
}

void Sketcher::BackgroundPanel::setBackgroundImage(const QImage& img)
{
    image = img;
    update();
}

void Sketcher::BackgroundPanel::paintEvent(QPaintEvent* event)
{
    // The base paint runs first, then the image is drawn unscaled at the top-left. A null image
    // adds nothing.
    QWidget::paintEvent(event);
    if (image.isNull())
        return;
    QPainter g(this);
    g.drawImage(QPoint(0, 0), image);
}

Sketcher::TranslucentPanel::TranslucentPanel(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setAutoFillBackground(false);
}

void Sketcher::TranslucentPanel::paintEvent(QPaintEvent* event)
{
    {
        // The painter lives in its own scope, so it ends before the base paint runs.
        QPainter g(this);
        g.setCompositionMode(QPainter::CompositionMode_SourceOver);
        g.setOpacity(0.7);
        // Filling with SourceOver at 0.7 opacity blends the background colour with what is beneath
        // it.
        g.fillRect(rect(), palette().color(backgroundRole()));
    }
    QWidget::paintEvent(event);
}

QWidget* Sketcher::createSpinnerEditSubPanel(const QString& label, QWidget* spinner, const QString& unit)
{
    auto* text = new QLabel(label);
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(11);
    text->setFont(f);
    return createSpinnerEditSubPanel(text, spinner, unit);
}

QWidget* Sketcher::createSpinnerEditSubPanel(QWidget* label, QWidget* spinner, const QString& unit)
{
    auto* panel = new QWidget;
    panel->setAutoFillBackground(false);
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(2, 1, 2, 1);
    // The stretches on both sides centre the row. The label and spinner are optional, but the unit
    // label is always added, even when its text is empty.
    layout->addStretch();
    if (label)
        layout->addWidget(label);
    if (spinner) {
        QFont f(QStringLiteral("Arial"));
        f.setPointSize(10);
        spinner->setFont(f);
        layout->addWidget(spinner);
    }
    auto* unitLabel = new QLabel(unit);
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(11);
    unitLabel->setFont(f);
    layout->addWidget(unitLabel);
    layout->addStretch();
    return panel;
}

} // namespace mapgen
