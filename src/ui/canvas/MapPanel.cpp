#include "canvas/MapPanel.h"

#include <QCursor>
#include <QEnterEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QtMath>
#include <cmath>
#include <limits>

#include "canvas/ContourEditor.h"
#include "canvas/LineEditor.h"
#include "compat/IntMath.h"
#include "dialogs/NoteFrame.h"
#include "util/WidgetUtil.h"
#include "dialogs/Prompter.h"
#include "model/Contour.h"
#include "model/Line.h"
#include "model/MapData.h"
#include "model/MapItem.h"
#include "model/LineSetting.h"
#include "model/TextSetting.h"
#include "model/Trace.h"
#include "io/Util.h"
#include "palette/HexBar.h"
#include "palette/ImageToggleButton.h"
#include "panels/EditShapePanel.h"
#include "panels/SettingsBar.h"
#include "panels/ShowHidePanel.h"
#include "model/CellSize.h"
#include "render/DrawingPrimitives.h"
#include "render/MapRenderer.h"
#include "util/ButtonGroupWithListener.h"
#include "util/ColorChooser.h"

namespace mapgen {

namespace {
// A snapshot larger than this many pixels is taken at a reduced scale: it stands in for the map
// only while a job runs.
constexpr double kMaxSnapshotPixels = 24.0e6;
} // namespace

MapPanel::MapPanel(std::shared_ptr<MapData> d, QWidget* frame, HexBar* bar, Sketcher* app, ShowHidePanel* showHide)
    : data(std::move(d))
    , parentFrame(frame)
    , hexBar(bar)
    , showHidePanel(showHide)
    , sketcher(app)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    // The tool previews and the move-feature line follow the pointer without a button held.
    setMouseTracking(true);
    // No label drag is under way; a document built without the marks would move the text being
    // edited on the first drag.
    data->setTextstartx(NO_TEXT_DRAG);
    data->setTextstarty(NO_TEXT_DRAG);
    fontset.clear();
    for (const QString& family : QFontDatabase::families())
        fontset.insert(family);
    listenToPalette();
}

MapPanel::~MapPanel() = default;

QString MapPanel::TYPE;

int MapPanel::getHexWidth()
{
    return CellSize::getHexWidth();
}

int MapPanel::getHexHeight()
{
    return CellSize::getHexHeight();
}

void MapPanel::finishOverviewSetup(QScrollArea* scrollPane)
{
    parentScrollPane = scrollPane;
}

RenderState MapPanel::renderState() const
{
    RenderState state;
    if (showHidePanel) {
        state.showNatural = showHidePanel->isShowNatural();
        state.showPolitical = showHidePanel->isShowPolitical();
        state.showInfrastructure = showHidePanel->isShowInfrastructure();
        state.showGrid = showHidePanel->isShowHexBorders();
        state.showNotes = showHidePanel->isShowNotes();
        state.showLabels = showHidePanel->isShowLabels();
        state.showGridNumbers = showHidePanel->isNumberHexes();
        state.showElevation = showHidePanel->isShowElevation();
        state.showCenterDot = showHidePanel->isShowCenterDot();
        state.showUnderlay = showHidePanel->isShowUnderlay();
    }
    state.hasSettingsBar = settingsBar != nullptr;
    if (settingsBar) {
        state.gmOnly = settingsBar->isGMOnly();
        state.opacity = settingsBar->getOpacity();
        state.underlayXPercent = settingsBar->getUnderlayXSpinner()->value();
        state.underlayYPercent = settingsBar->getUnderlayYSpinner()->value();
    }
    if (hexBar) {
        state.textBeingEdited = hexBar->getTextBeingEdited();
        state.selectTextTool = hexBar->getSelectTextButton()->isChecked();
        state.selectingMapItem = hexBar->isSelectingMapItem();
    }
    state.trueColumns = isTrueColumns();
    state.panelSize = size();
    // The point editors' handles, once an editor has been used on this document.
    const std::shared_ptr<LineEditor> lines = data->getLineEditor();
    const std::shared_ptr<ContourEditor> shapes = data->getContourEditor();
    if (lines || shapes) {
        state.paintEditors = [lines, shapes](QPainter& g) {
            if (lines)
                lines->decorateCurrentLine(g);
            if (shapes)
                shapes->decorateCurrentContour(g);
        };
    }
    return state;
}

HexBar* MapPanel::getHexBar() const
{
    return hexBar;
}

SettingsBar* MapPanel::getSettingsBar() const
{
    return settingsBar;
}

ShowHidePanel* MapPanel::getShowHidePanel() const
{
    return showHidePanel;
}

bool MapPanel::isGMOnly() const
{
    return settingsBar && settingsBar->isGMOnly();
}

bool MapPanel::isSelectingMapItem() const
{
    return hexBar && hexBar->isSelectingMapItem();
}

void MapPanel::rightMouseClicked(QMouseEvent*, int, int) {}

void MapPanel::actionPerformed(const util::ActionEvent&) {}

void MapPanel::openNoteEditor(const std::shared_ptr<model::Note>& note)
{
    if (!note)
        return;
    auto* editor = new NoteFrame(note, this, data->getHexNumberSettings());
    WidgetUtil::placeOverMapWindow(editor, this);
    editor->show();
    editor->raise();
}

CanvasLink MapPanel::canvasLink()
{
    CanvasLink link;
    link.canvas = this;
    QPointer<MapPanel> self(this);
    link.document = [self]() -> MapData* { return self ? self->data.get() : nullptr; };
    link.repaint = [self] {
        if (self)
            self->update();
    };
    link.clearCurrentLine = [self] {
        if (self)
            self->data->setCurrentLine(nullptr);
    };
    // A new tool in the group: no shape stays selected for editing.
    link.toolAction = [self](const util::ActionEvent&) {
        if (!self)
            return;
        Contour::currentShape.reset();
        self->update();
    };
    link.hasUnderlay = [self] { return self && !self->backgroundImageOrig.isNull(); };
    return link;
}

// ---- listening to the side panels ----

namespace {

// Runs a handler as a slot: a failure is reported and the program goes on.
template <typename Fn>
void guardedSlot(Fn&& fn)
{
    try {
        fn();
    } catch (const std::exception& e) {
        traceLine(QStringLiteral("canvas handler failed: ") + QString::fromUtf8(e.what()));
    }
}

} // namespace

void MapPanel::listenToPalette()
{
    if (!hexBar)
        return;
    HexBar* bar = hexBar;
    auto change = [this](QObject* source) { return [this, source] { guardedSlot([&] { stateChanged(source); }); }; };
    connect(bar->getArbLineWidthSpinner(), &QDoubleSpinBox::valueChanged, this,
            change(bar->getArbLineWidthSpinner()));
    for (QCheckBox* box : {bar->getLNaturalFeatureCB(), bar->getLPoliticalFeatureCB(),
                           bar->getLInfrastructureFeatureCB(), bar->getGMOnlyCheckBox()})
        connect(box, &QAbstractButton::toggled, this, change(box));
    util::ColorChooser* colour = bar->getArbLineColorChooser();
    colour->setActionListener([self = QPointer<MapPanel>(this), colour](const util::ActionEvent&) {
        if (self)
            guardedSlot([&] { self->stateChanged(colour); });
    });
    connect(bar->getSelectLineButton(), &QAbstractButton::toggled, this, change(bar->getSelectLineButton()));
    connect(bar->getSelectMapItemButton(), &QAbstractButton::toggled, this, change(bar->getSelectMapItemButton()));
}

void MapPanel::setDrawBar(SettingsBar* bar)
{
    settingsBar = bar;
    if (!bar)
        return;
    auto change = [this](QObject* source) { return [this, source] { guardedSlot([&] { stateChanged(source); }); }; };
    auto repaint = [this] { update(); };
    connect(bar->getShowGMOnlyCheckBox(), &QAbstractButton::clicked, this, repaint);
    connect(bar->getClassicIconsButton(), &QAbstractButton::clicked, this, repaint);
    connect(bar->getBattlematIconsButton(), &QAbstractButton::clicked, this, repaint);
    // The cell size follows a committed value, not every keystroke of a half-typed number.
    for (QSpinBox* s : {bar->getHexWidthSpinner(), bar->getHexHeightSpinner()}) {
        s->setKeyboardTracking(false);
        connect(s, &QSpinBox::valueChanged, this, change(s));
    }
    for (QSpinBox* s : {bar->getOpacitySpinner(), bar->getUnderlayXSpinner(), bar->getUnderlayYSpinner()})
        connect(s, &QSpinBox::valueChanged, this, change(s));
    for (QDoubleSpinBox* s : {bar->getUnderlayWidthSpinner(), bar->getUnderlayHeightSpinner()})
        connect(s, &QDoubleSpinBox::valueChanged, this, change(s));
    connect(bar->getZoomInButton(), &QAbstractButton::clicked, this, [this] { guardedSlot([this] { zoomIn(); }); });
    connect(bar->getZoomOutButton(), &QAbstractButton::clicked, this, [this] { guardedSlot([this] { zoomOut(); }); });

    if (!backgroundImageOrig.isNull())
        backgroundImage = backgroundImageOrig;
    else
        bar->getOpacitySpinner()->setValue(100);

    if (hexBar) {
        // A new line starts from nothing: no current line, no line editor.
        auto dropLine = [this] {
            data->setCurrentLine(nullptr);
            data->setLineEditor(nullptr);
            update();
        };
        connect(hexBar->getNewLineButton(), &QAbstractButton::clicked, this, dropLine);
        connect(hexBar->getFreehandLineButton(), &QAbstractButton::clicked, this, dropLine);
        connect(hexBar->getDeleteMapItemButton(), &QAbstractButton::clicked, this, [this] {
            guardedSlot([this] {
                if (const MapItemPtr item = MapItem::currentMapItem) {
                    data->removeMapItem(item);
                    MapItem::currentMapItem.reset();
                    update();
                }
            });
        });
    }
}

void MapPanel::stateChanged(QObject* source)
{
    if (!source)
        return;
    if (settingsBar) {
        if (source == settingsBar->getHexWidthSpinner()) {
            cellWidthChanged(settingsBar->getHexWidthSpinner()->value());
            return;
        }
        if (source == settingsBar->getHexHeightSpinner()) {
            cellHeightChanged(settingsBar->getHexHeightSpinner()->value());
            return;
        }
        if (source == settingsBar->getOpacitySpinner() || source == settingsBar->getUnderlayXSpinner()
            || source == settingsBar->getUnderlayYSpinner() || source == settingsBar->getUnderlayWidthSpinner()
            || source == settingsBar->getUnderlayHeightSpinner()) {
            underlayChanged(source);
            return;
        }
    }
    if (hexBar) {
        currentLineChanged(source);
        if (source == hexBar->getSelectLineButton() && hexBar->getSelectLineButton()->isChecked()) {
            data->setLineEditor(nullptr);
            data->setCurrentLine(nullptr);
            update();
        }
        if (source == hexBar->getSelectMapItemButton()) {
            MapItem::currentMapItem.reset();
            update();
        }
    }
}

void MapPanel::currentLineChanged(QObject* source)
{
    const LinePtr line = data->getCurrentLine();
    const bool unstyled = line && !line->isStyled();
    if (source == hexBar->getArbLineWidthSpinner()) {
        if (unstyled && data->getHexWidth() > 0)
            data->setLineWidth(line, hexBar->getArbLineWidth() * BASE_SIZE / data->getHexWidth());
        update();
        return;
    }
    const bool gmBox = source == hexBar->getGMOnlyCheckBox();
    if (source == hexBar->getLNaturalFeatureCB() || source == hexBar->getLPoliticalFeatureCB()
        || source == hexBar->getLInfrastructureFeatureCB() || gmBox) {
        if (unstyled)
            data->setLineTags(line, hexBar->getArbLineFeatureTypes());
        update();
    }
    if (source == hexBar->getArbLineColorChooser()) {
        if (unstyled)
            data->setLineColor(line, hexBar->getArbLineColorChooser()->getSelectedColor());
        update();
        return;
    }
    // The game-master-only box on a styled line adds or removes just that one tag.
    if (gmBox && line && line->isStyled()) {
        static const QString gm = SettingsBar::GM_ONLY_FEATURE;
        QString tags = line->getTags();
        const qsizetype at = tags.indexOf(gm);
        if (!hexBar->isGMOnly() && at >= 0) {
            tags.remove(at, gm.size());
            data->setLineTags(line, tags);
        } else if (hexBar->isGMOnly() && at < 0) {
            if (!tags.endsWith(QLatin1Char(' ')))
                tags += QLatin1Char(' ');
            data->setLineTags(line, tags + gm);
        }
    }
}

void MapPanel::refuseSizeChange(const QString& title, const QString& message, int oldValue, bool width)
{
    data->setErrorsizecond(true);
    Prompter::instance().message(parentFrame ? parentFrame : this, Prompter::Kind::Error, title, message);
    if (width) {
        data->setHexWidth(oldValue);
        CellSize::setHexWidth(oldValue);
        settingsBar->getHexWidthSpinner()->setValue(oldValue);
    } else {
        data->setHexHeight(oldValue);
        CellSize::setHexHeight(oldValue);
        settingsBar->getHexHeightSpinner()->setValue(oldValue);
    }
    data->setErrorsizecond(false);
    data->setSettingsizeratio(false);
}

std::optional<QPointF> MapPanel::viewCentre() const
{
    const int W = data->getHexWidth(), H = data->getHexHeight();
    if (!parentScrollPane || W <= 0 || H <= 0)
        return std::nullopt;
    const QPointF c = QRectF(visibleRect()).center();
    return QPointF(c.x() * 300.0 / W, c.y() * 300.0 / H);
}

void MapPanel::keepViewCentre(const std::optional<QPointF>& centre)
{
    if (!centre || !parentScrollPane || !parentScrollPane->viewport())
        return;
    const QSize view = parentScrollPane->viewport()->size();
    const QPoint c(compat::jtrunc(centre->x() * data->getHexWidth() / 300.0),
                   compat::jtrunc(centre->y() * data->getHexHeight() / 300.0));
    scrollRectToVisible(QRect(c.x() - view.width() / 2, c.y() - view.height() / 2, view.width(), view.height()));
}

void MapPanel::cellWidthChanged(int value)
{
    if (data->isErrorsizecond())
        return;
    const int old = data->getHexWidth();
    // A typed size keeps the part of the map the user was looking at in the middle of the view.
    const std::optional<QPointF> centre = value != old ? viewCentre() : std::nullopt;
    data->setHexWidth(value);
    CellSize::setHexWidth(value);
    if (settingsBar->isPreserveRatio() && !data->isSettingsizeratio()) {
        data->setSettingsizeratio(true);
        const CellSize::Change change = CellSize::changeWidth({old, data->getHexHeight()}, value, true);
        if (!change.accepted) {
            refuseSizeChange(change.title, change.message, old, true);
            return;
        }
        data->setHexHeight(change.size.height);
        CellSize::setHexHeight(change.size.height);
        // Its own change event finds the ratio guard set and only takes the height.
        settingsBar->getHexHeightSpinner()->setValue(change.size.height);
    }
    recalculateAndSetSizes();
    data->setSettingsizeratio(false);
    keepViewCentre(centre);
    update();
}

void MapPanel::cellHeightChanged(int value)
{
    if (data->isErrorsizecond())
        return;
    const int old = data->getHexHeight();
    const std::optional<QPointF> centre = value != old ? viewCentre() : std::nullopt;
    data->setHexHeight(value);
    CellSize::setHexHeight(value);
    if (settingsBar->isPreserveRatio() && !data->isSettingsizeratio()) {
        data->setSettingsizeratio(true);
        const CellSize::Change change = CellSize::changeHeight({data->getHexWidth(), old}, value, true);
        if (!change.accepted) {
            refuseSizeChange(change.title, change.message, old, false);
            return;
        }
        data->setHexWidth(change.size.width);
        CellSize::setHexWidth(change.size.width);
        settingsBar->getHexWidthSpinner()->setValue(change.size.width);
    }
    recalculateAndSetSizes();
    data->setSettingsizeratio(false);
    keepViewCentre(centre);
    update();
}

void MapPanel::underlayChanged(QObject* source)
{
    if (source != settingsBar->getOpacitySpinner() && !backgroundImageOrig.isNull()) {
        const int w = compat::jtrunc(backgroundImageOrig.width() * settingsBar->getUnderlayWidthSpinner()->value() / 100.0);
        const int h =
            compat::jtrunc(backgroundImageOrig.height() * settingsBar->getUnderlayHeightSpinner()->value() / 100.0);
        backgroundImage = backgroundImageOrig.scaled(w, h, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }
    update();
}

void MapPanel::zoomIn()
{
    zoom(true);
}

void MapPanel::zoomOut()
{
    zoom(false);
}

void MapPanel::zoom(bool in)
{
    const CellSize::Size old{data->getHexWidth(), data->getHexHeight()};
    const CellSize::Change change = in ? CellSize::zoomIn(old) : CellSize::zoomOut(old);
    if (!change.accepted) {
        Prompter::instance().message(parentFrame ? parentFrame : this, Prompter::Kind::Error, change.title,
                                     change.message);
        return;
    }
    if (zoomsAtOnce()) {
        setZoomedSize(change.size.width, change.size.height);
        return;
    }
    QTimer::singleShot(0, this, [this, in] { guardedSlot([this, in] { applyZoom(in); }); });
}

QRect MapPanel::visibleRect() const
{
    if (parentScrollPane && parentScrollPane->viewport())
        return QRect(-pos(), parentScrollPane->viewport()->size()) & rect();
    return rect();
}

void MapPanel::scrollRectToVisible(const QRect& r)
{
    if (!parentScrollPane)
        return;
    parentScrollPane->ensureVisible(r.center().x(), r.center().y(), r.width() / 2, r.height() / 2);
}

void MapPanel::applyZoom(bool in)
{
    // The sizes are read again here: the step runs after the handler, and the limits were tested
    // on the size in force then.
    const CellSize::Size old{data->getHexWidth(), data->getHexHeight()};
    const CellSize::Change change = in ? CellSize::zoomIn(old) : CellSize::zoomOut(old);
    if (!change.accepted)
        return;
    const QRect r = visibleRect();
    const QRect target = in ? QRect(2 * r.x() + (r.width() - 1) / 2 + 1, 2 * r.y() + (r.height() - 1) / 2 + 1,
                                    r.width() - 1, r.height() - 1)
                            : QRect((r.x() + r.width() / 2) / 2 - r.width() / 2,
                                    (r.y() + r.height() / 2) / 2 - r.height() / 2, r.width(), r.height());
    setZoomedSize(change.size.width, change.size.height);
    scrollRectToVisible(target);
    if (QWidget* p = parentWidget())
        p->update();
    if (!in)
        scrollRectToVisible(target);
}

void MapPanel::setZoomedSize(int width, int height)
{
    data->setSettingsizeratio(true);
    data->setHexWidth(width);
    data->setHexHeight(height);
    CellSize::setHexSize(width, height);
    if (settingsBar) {
        settingsBar->getHexWidthSpinner()->setValue(width);
        settingsBar->getHexHeightSpinner()->setValue(height);
    }
    recalculateAndSetSizes();
    data->setSettingsizeratio(false);
    update();
}

void MapPanel::setPreferredSize(QSize s)
{
    preferredSize = s;
    resize(s);
    updateGeometry();
}

void MapPanel::beginJob()
{
    jobRunning = true;
    snapshot = QImage();
    update();
}

void MapPanel::takeSnapshot(bool visibleOnly)
{
    // Allowed to read the document here: the worker is waiting for this to finish.
    const bool was = jobRunning;
    jobRunning = false;
    recalculateAndSetSizes();
    jobRunning = was;
    RenderState state = renderState();
    state.panelSize = QSize();
    snapshotOrigin = QPoint();
    if (visibleOnly) {
        const QRect mapArea(QPoint(0, 0), MapRenderer::mapSize(*data, state, getHexWidth(), getHexHeight()));
        const QRect shown = visibleRegion().boundingRect() & mapArea;
        if (!shown.isEmpty()) {
            snapshot = QImage(shown.size(), QImage::Format_ARGB32_Premultiplied);
            snapshot.fill(state.canvasBackground);
            MapRenderer::renderInto(snapshot, *data, state, shown, getHexWidth(), getHexHeight());
            snapshotScale = 1.0;
            snapshotOrigin = shown.topLeft();
            update();
            return;
        }
    }
    double scale = 1.0;
    snapshot = renderSnapshot(*data, state, getHexWidth(), getHexHeight(), scale);
    snapshotScale = scale;
    update();
}

QImage MapPanel::renderSnapshot(MapData& document, const RenderState& state, int cellWidth, int cellHeight,
                                double& scale)
{
    scale = 1.0;
    const QSize mapSize = MapRenderer::mapSize(document, state, cellWidth, cellHeight);
    if (mapSize.isEmpty())
        return QImage();
    const double pixels = double(mapSize.width()) * double(mapSize.height());
    scale = pixels > kMaxSnapshotPixels ? std::sqrt(kMaxSnapshotPixels / pixels) : 1.0;
    const QSize imageSize(std::max(1, int(mapSize.width() * scale)), std::max(1, int(mapSize.height() * scale)));
    QImage image(imageSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(state.canvasBackground);
    MapRenderer::renderInto(image, document, state, QRect(QPoint(0, 0), mapSize), cellWidth, cellHeight, scale);
    return image;
}

void MapPanel::showSnapshot(const QImage& image, double scale)
{
    if (!jobRunning)
        return;
    snapshot = image;
    snapshotScale = scale > 0 ? scale : 1.0;
    snapshotOrigin = QPoint();
    update();
}

void MapPanel::endJob()
{
    jobRunning = false;
    snapshot = QImage();
    recalculateAndSetSizes();
    update();
}

QImage MapPanel::renderWholeMap()
{
    RenderState state = renderState();
    state.panelSize = QSize();
    return MapRenderer::renderImage(*data, state, QRect(QPoint(0, 0), MapRenderer::mapSize(*data, state,
                                                                                          getHexWidth(), getHexHeight())),
                                    getHexWidth(), getHexHeight());
}

void MapPanel::release()
{
    backgroundImageOrig = QImage();
    backgroundImage = QImage();
    snapshot = QImage();
}

void MapPanel::paintMap(QPainter& g, const QRect& clip)
{
    if (getHexWidth() <= 0 || getHexHeight() <= 0)
        return;
    // Rendered into an image off the GUI thread (see MapRenderer::renderInto), then copied.
    const qreal ratio = devicePixelRatioF();
    const QSize pixels(qCeil(clip.width() * ratio), qCeil(clip.height() * ratio));
    if (frame.size() != pixels)
        frame = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(ratio);
    const RenderState state = renderState();
    if (data->isPaintingImage())
        frame.fill(Qt::transparent);
    MapRenderer::renderInto(frame, *data, state, clip, getHexWidth(), getHexHeight());
    g.drawImage(clip.topLeft(), frame);
    // Window-sized frames are kept for the next paint; a grab of the whole map is not.
    constexpr qint64 kKeptFramePixels = 4096LL * 2160LL;
    if (qint64(pixels.width()) * pixels.height() > kKeptFramePixels)
        frame = QImage();
}

void MapPanel::paintEvent(QPaintEvent* event)
{
    QPainter g(this);
    const QRect clip = event->rect();
    try {
        if (jobRunning) {
            g.fillRect(clip, QColor(238, 238, 238));
            if (!snapshot.isNull()) {
                const QRectF target(snapshotOrigin, QSizeF(snapshot.width() / snapshotScale,
                                                           snapshot.height() / snapshotScale));
                g.drawImage(target, snapshot);
            }
            return;
        }
        paintMap(g, clip);
    } catch (const std::exception& e) {
        traceLine(QStringLiteral("paint failed: ") + QString::fromUtf8(e.what()));
    }
}

// ---------------------------------------------------------------------------------------------
// Small accessors and geometry helpers.

QSet<QString> MapPanel::fontset;

QColor MapPanel::getBorderColor() const
{
    return data->getBorderColor();
}

void MapPanel::setBorderColor(const QColor& color)
{
    data->setBorderColor(color);
}

LinePtr MapPanel::getCurrentLine() const
{
    return data->getCurrentLine();
}

void MapPanel::setCurrentLine(const LinePtr& line)
{
    data->setCurrentLine(line);
}

void MapPanel::setTitle()
{
    QWidget* w = parentWidget();
    while (w && !w->isWindow())
        w = w->parentWidget();
    if (!w)
        return;
    const QString id = QString::number(data->getUploadId());
    QString title = QStringLiteral("Cryptsketcher Edit Map ");
    if (file)
        title += QStringLiteral("Filename:") + QFileInfo(*file).fileName() + QStringLiteral(" ID:") + id;
    else
        title += QStringLiteral("ID:") + id;
    w->setWindowTitle(title);
}

QImage MapPanel::getIcon(const QString& name)
{
    QImage image;
    if (name.endsWith(QLatin1String("png")) || name.endsWith(QLatin1String("gif")))
        image = Util::readImage(QStringLiteral(":/mapgen/") + name);
    if (image.isNull())
        traceLine(QStringLiteral("NO read:") + name);
    return image;
}

double MapPanel::distancePtToLine(double x, double y, const QPoint& p1, const QPoint& p2)
{
    const double dx = double(p2.x()) - p1.x();
    const double dy = double(p2.y()) - p1.y();
    if (dx == 0 && dy == 0)
        return std::numeric_limits<double>::max();
    const double t = ((x - p1.x()) * dx + (y - p1.y()) * dy) / (dx * dx + dy * dy);
    double nx, ny;
    if (t < 0) {
        nx = p1.x();
        ny = p1.y();
    } else if (t > 1) {
        nx = p2.x();
        ny = p2.y();
    } else {
        nx = p1.x() + t * dx;
        ny = p1.y() + t * dy;
    }
    return std::hypot(x - nx, y - ny);
}

QPoint MapPanel::modelPoint(QPointF pixel, int W, int H)
{
    return QPoint(compat::jtrunc(pixel.x() * 300.0 / W), compat::jtrunc(pixel.y() * 300.0 / H));
}

int MapPanel::buttonNumber(const QMouseEvent* e)
{
    switch (e->button()) {
    case Qt::LeftButton:
        return 1;
    case Qt::MiddleButton:
        return 2;
    case Qt::RightButton:
        return 3;
    default:
        return 0;
    }
}

void MapPanel::appendPointToLine(MapData& d, const LinePtr& line, const Point& point)
{
    const int size = static_cast<int>(line->getPoints().size());
    d.addPointToLine(line, std::max(1, size), point);
}

QPoint MapPanel::snapToQuadrant(QPoint p)
{
    auto snap = [](int v) {
        const double r = std::fmod(double(v), 300.0);
        double step;
        if (r < 37.5)
            step = 0;
        else if (r < 112.5)
            step = 75;
        else if (r < 187.5)
            step = 150;
        else if (r < 262.5)
            step = 225;
        else
            step = 300;
        return compat::jtrunc(v - r + step);
    };
    return QPoint(snap(p.x()), snap(p.y()));
}

std::shared_ptr<LineEditor> MapPanel::lineEditor()
{
    if (!data->getLineEditor())
        data->setLineEditor(std::make_shared<LineEditor>(this));
    return data->getLineEditor();
}

std::shared_ptr<ContourEditor> MapPanel::contourEditor()
{
    if (!data->getContourEditor())
        data->setContourEditor(std::make_shared<ContourEditor>(this));
    return data->getContourEditor();
}

bool MapPanel::isDrawingText() const
{
    if (!hexBar)
        return false;
    if (hexBar->getArbTextButton()->isChecked())
        return true;
    for (QToolButton* b : hexBar->getTextButtons())
        if (b->isChecked())
            return true;
    return false;
}

QAbstractButton* MapPanel::selectedStyledLineButton() const
{
    if (!hexBar)
        return nullptr;
    for (ImageToggleButton* b : hexBar->getLineButtons())
        if (b->isChecked())
            return b;
    return nullptr;
}

bool MapPanel::lineToolSelected() const
{
    return hexBar && (selectedStyledLineButton() || hexBar->getFreehandLineButton()->isChecked());
}

bool MapPanel::panning() const
{
    return data->isSpaceDown() || (settingsBar && settingsBar->getPanButton()->isChecked());
}

MapItemPtr MapPanel::mapItemAt(const QPoint& p, int W, int H) const
{
    if (W <= 0 || H <= 0)
        return nullptr;
    // 15 pixels at any zoom, in whole model units.
    const int reachX = 4500 / W;
    const int reachY = 4500 / H;
    for (const MapItemPtr& item : data->getMapItemsx()) {
        const QPoint at = item->getLocation();
        if (std::abs(qint64(at.x()) - p.x()) < reachX && std::abs(qint64(at.y()) - p.y()) < reachY)
            return item;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Input events: the widget's events become the tools' press, drag, release and click.

template <typename Fn>
void MapPanel::guardedInput(const char* what, Fn&& fn)
{
    try {
        fn();
    } catch (const std::exception& e) {
        traceLine(QStringLiteral("%1 failed: %2").arg(QString::fromLatin1(what), QString::fromUtf8(e.what())));
        Prompter::instance().message(parentFrame ? parentFrame : this, Prompter::Kind::Error,
                                     QStringLiteral("Error"),
                                     QStringLiteral("The edit could not be made.\n") + QString::fromUtf8(e.what()));
    }
}

namespace {
// A release this close to its press (in pixels, each way) with no drag between is a click.
constexpr int kClickSmudge = 4;
} // namespace

void MapPanel::mousePressEvent(QMouseEvent* event)
{
    if (jobRunning)
        return;
    pressPixel = event->position().toPoint();
    pressActive = true;
    dragStarted = false;
    guardedInput("press", [&] { mousePressed(event); });
}

void MapPanel::mouseMoveEvent(QMouseEvent* event)
{
    if (jobRunning)
        return;
    if (event->buttons() == Qt::NoButton) {
        guardedInput("move", [&] { mouseMoved(event); });
        return;
    }
    if (pressActive && !dragStarted) {
        // A hand that trembles during a click does not start a drag.
        const QPoint d = event->position().toPoint() - pressPixel;
        if (std::abs(d.x()) < kClickSmudge && std::abs(d.y()) < kClickSmudge)
            return;
        dragStarted = true;
    }
    guardedInput("drag", [&] { mouseDragged(event); });
}

void MapPanel::mouseReleaseEvent(QMouseEvent* event)
{
    if (jobRunning)
        return;
    const QPoint d = event->position().toPoint() - pressPixel;
    const bool click =
        pressActive && !dragStarted && std::abs(d.x()) < kClickSmudge && std::abs(d.y()) < kClickSmudge;
    pressActive = false;
    guardedInput("release", [&] { mouseReleased(event); });
    if (click)
        guardedInput("click", [&] { mouseClicked(event); });
}

void MapPanel::enterEvent(QEnterEvent*)
{
    if (jobRunning)
        return;
    guardedInput("enter", [&] { mouseEntered(); });
}

void MapPanel::leaveEvent(QEvent*)
{
    guardedInput("exit", [&] { mouseExited(); });
}

void MapPanel::keyPressEvent(QKeyEvent* event)
{
    if (jobRunning)
        return;
    QChar typed;
    if (event->key() == Qt::Key_Delete)
        typed = QChar(127);
    else if (event->key() == Qt::Key_Backspace)
        typed = QChar(8);
    else if (!event->text().isEmpty())
        typed = event->text().front();
    guardedInput("key", [&] {
        keyPressed(event);
        if (!typed.isNull())
            keyTyped(typed);
    });
    // Keys the tools do not use go on to the scroll area (arrow keys scroll).
    if (event->key() != Qt::Key_Space && typed.unicode() != 127 && typed.unicode() != 8)
        QWidget::keyPressEvent(event);
}

void MapPanel::keyReleaseEvent(QKeyEvent* event)
{
    // A held key repeats as release and press pairs; only the real release counts.
    if (jobRunning || event->isAutoRepeat())
        return;
    guardedInput("key", [&] { keyReleased(event); });
}

// ---------------------------------------------------------------------------------------------
// Click tools.

void MapPanel::mouseClicked(QMouseEvent* e)
{
    setFocus(Qt::MouseFocusReason);
    const QPoint pixel = e->position().toPoint();
    if (buttonNumber(e) == 3) {
        // A right click on a point chosen by the right press removes it; elsewhere it is the
        // canvas's right-button action.
        EditShapePanel* panel = hexBar ? hexBar->getEditShapePanel() : nullptr;
        if (hexBar && hexBar->getSelectLineButton()->isChecked() && data->getLineEditor()
            && data->getLineEditor()->hasPointToRemove()) {
            lineEditor()->mouseClicked(e);
            return;
        }
        if (panel && panel->getSelectShapeButton()->isChecked() && data->getContourEditor()
            && data->getContourEditor()->hasPointToRemove()) {
            contourEditor()->mouseClicked(e);
            return;
        }
        const std::optional<QPoint> cell = getSelectedHex(pixel.x(), pixel.y());
        rightMouseClicked(e, cell ? cell->x() : -1, cell ? cell->y() : -1);
        return;
    }
    const int W = getHexWidth(), H = getHexHeight();
    if (W <= 0 || H <= 0)
        return;
    const QPoint p = modelPoint(e->position(), W, H);
    if (markingCityCenter) {
        data->setIntersectionPt(p);
        traceLine(QStringLiteral("city center:(%1, %2)").arg(p.x()).arg(p.y()));
        markingCityCenter = false;
        return;
    }
    if (placeShapePoint(e, p, true))
        return;
    if (placeMapItem(e, p))
        return;
    if (hexBar && hexBar->getSelectLineButton()->isChecked()) {
        lineEditor()->mouseClicked(e);
        return;
    }
    if (hexBar && hexBar->getSelectTextButton()->isChecked() && selectText(p))
        return;
    if (hexBar && hexBar->getEditShapePanel() && hexBar->getEditShapePanel()->getSelectShapeButton()->isChecked()) {
        contourEditor()->mouseClicked(e);
        return;
    }
    if (settingsBar && settingsBar->getAddNoteButton()->isChecked() && mapItemNote(p))
        return;
    if (selectMapItem(p))
        return;
    if (isDrawingText()) {
        placeText(p);
        return;
    }
    lineAndCellClick(e);
}

ContourPtr MapPanel::newShape(bool fromClick)
{
    EditShapePanel* panel = hexBar->getEditShapePanel();
    if (fromClick)
        traceLine(QStringLiteral("new contour"));
    const bool oval = panel->getPlaceOvalButton()->isChecked();
    ContourPtr shape;
    if (data->isMarkingPolygon() && !data->getMarkingPolygon()) {
        shape = std::make_shared<Contour>(Contour::POLYGON, Contour::ABOVE, false, true, Fill(QColor(255, 255, 0)),
                                          Fill(QColor(255, 0, 0)), 0.3, 4.0, false, Line::Creation_Style::BASIC);
        data->setMarkingPolygon(shape);
    } else {
        const int H = data->getHexHeight();
        if (H <= 0)
            return nullptr;
        shape = std::make_shared<Contour>(oval ? Contour::OVAL : Contour::POLYGON, panel->getLayer(),
                                          panel->isRoomOrCorridor(), panel->isPassable(), panel->getSelectedFill(),
                                          panel->getSelectedBorder(), panel->getFillOpacitySpinner()->value() / 100.0,
                                          panel->getBorderWidthSpinner()->value() * 300.0 / H, panel->isSnap(),
                                          panel->getBorderCreationStyle());
    }
    contourEditor();
    if (oval) {
        // Set before the shape joins the document: its creation is then one undo step.
        shape->setStartanglex(panel->getStartAngleSpinner()->value());
        shape->setEndanglex(panel->getExtentAngleSpinner()->value());
        const QString closure = panel->getArcClosureList()->currentText();
        shape->setClosurex(closure == QLatin1String("Pie") ? 2 : closure == QLatin1String("Chord") ? 1 : 0);
        shape->invalidate();
    }
    Contour::currentShape = shape;
    data->addContour(shape);
    return shape;
}

bool MapPanel::placeShapePoint(QMouseEvent* e, const QPoint& p, bool fromClick)
{
    EditShapePanel* panel = hexBar ? hexBar->getEditShapePanel() : nullptr;
    if (!panel)
        return false;
    const bool oval = panel->getPlaceOvalButton()->isChecked();
    if (!data->isMarkingPolygon() && !panel->getPlacePolygonButton()->isChecked() && !oval)
        return false;
    ContourPtr shape = Contour::currentShape;
    if (!shape)
        shape = newShape(fromClick);
    if (!shape)
        return true;
    if (oval && shape->getPoints().size() > 1) {
        // An oval keeps its first corner; each new point replaces the opposite one. The removal
        // is recorded too, or redoing the oval would bring every corner back.
        const Point corner = shape->getPoints().takeAt(1);
        shape->invalidate();
        data->removePointToContour(shape, corner);
    }
    const QPoint at = shape->isSnap() ? normalizePoint(e->position()) : p;
    data->addPointToContour(shape, makePoint(at));
    update();
    return true;
}

bool MapPanel::placeMapItem(QMouseEvent* e, const QPoint& p)
{
    QAbstractButton* button = hexBar ? hexBar->getSelectedMapItemButton() : nullptr;
    if (!button)
        return false;
    const MapItemPtr item = hexBar->getNewBuilding(button);
    if (!item)
        return true;
    MapItem::currentMapItem = item;
    item->setLocationx(p);
    if (hexBar->isSnapToGridQuadrant())
        item->setLocationx(snapToQuadrant(p));
    data->addMapItem(item);
    const QSize size = item->calculateSize(isClassicIconsSet());
    if (!size.isEmpty()) {
        const QPoint pixel = e->position().toPoint();
        update(QRect(pixel.x() - size.width() / 2, pixel.y() - size.height() / 2, size.width(), size.height()));
    }
    // A snapped item lands away from the click; its new place is painted too.
    update(mapItemPixelRect(*item));
    MapItem::currentMapItem.reset();
    return true;
}

namespace {
// The font of a label at a given pixel size, as the hit tests measure it.
QFont labelFontAt(const Text& text, int pixels)
{
    QFont font(text.getFontName());
    font.setPixelSize(std::max(1, pixels));
    font.setBold((text.getFontStyle() & 1) != 0);
    font.setItalic((text.getFontStyle() & 2) != 0);
    return font;
}

// The string bounds of a text: from the baseline's start, ascent above and descent below.
QRectF stringBounds(const QString& text, const QFont& font, int pixels)
{
    if (pixels <= 0)
        return QRectF();
    const QFontMetricsF metrics(font);
    return QRectF(0, -metrics.ascent(), metrics.horizontalAdvance(text), metrics.ascent() + metrics.descent());
}
} // namespace

bool MapPanel::selectText(const QPoint& p)
{
    for (const TextPtr& t : data->getTextsx()) {
        const int size = compat::jtrunc(t->getFontSize());
        QRectF bounds = stringBounds(t->getText(), labelFontAt(*t, size), size);
        bounds.translate(t->getX(), t->getY());
        traceLine(QStringLiteral("%1,%2 bounds:%3,%4,%5,%6")
                      .arg(p.x())
                      .arg(p.y())
                      .arg(bounds.x())
                      .arg(bounds.y())
                      .arg(bounds.width())
                      .arg(bounds.height()));
        if (bounds.contains(p)) {
            hexBar->setTextBeingEdited(t);
            update();
            return true;
        }
    }
    return false;
}

bool MapPanel::mapItemNote(const QPoint& p)
{
    const MapItemPtr item = mapItemAt(p, getHexWidth(), getHexHeight());
    if (!item)
        return false;
    NotesMap& notes = data->getNotesMap();
    model::NotePtr note;
    if (auto it = notes.find(NoteKey(item->getId())); it != notes.end())
        note = it->second;
    if (!note) {
        const QStringList parts = item->getId().split(QLatin1Char('x'));
        bool okX = false, okY = false;
        const int cx = parts.size() > 1 ? parts[0].toInt(&okX) : 0;
        const int cy = parts.size() > 1 ? parts[1].toInt(&okY) : 0;
        if (okX && okY)
            if (auto it = notes.find(NoteKey(QPoint(cx, cy))); it != notes.end())
                note = it->second;
    }
    if (note)
        openNoteEditor(note);
    return true;
}

bool MapPanel::selectMapItem(const QPoint& p)
{
    if (!isSelectingMapItem())
        return false;
    const MapItemPtr item = mapItemAt(p, getHexWidth(), getHexHeight());
    if (!item)
        return false;
    MapItem::currentMapItem = item;
    hexBar->currentMapItemChanged();
    update();
    return true;
}

TextPtr MapPanel::newLabel(const QPoint& at) const
{
    const int Hd = data->getHexHeight();
    if (!hexBar || Hd <= 0)
        return nullptr;
    HexBar* bar = hexBar;
    if (bar->getArbTextButton()->isChecked()) {
        return std::make_shared<Text>(QString(""), bar->getText(), bar->getArbTextFeatureTypes(), bar->getArbFontFace(),
                                      bar->getArbFontStyle(), static_cast<float>(bar->getArbFontSize() * 300 / Hd),
                                      bar->getArbTextColorChooser()->getSelectedColor(),
                                      static_cast<float>(bar->getArbTextOutlineSize()),
                                      bar->getArbTextOutlineColorChooser()->getSelectedColor(), at.x(), at.y(),
                                      bar->getTextRotation());
    }
    for (QToolButton* b : bar->getTextButtons()) {
        if (!b->isChecked())
            continue;
        const QString name = util::actionCommand(b);
        const auto style = model::TextSetting::TEXT_SETTINGS().get(name);
        if (!style) {
            traceLine(QStringLiteral("No text style named ") + name + QStringLiteral("; the click is ignored."));
            return nullptr;
        }
        QString tags = style->getTags();
        if (bar->isGMOnly())
            tags += SettingsBar::GM_ONLY_FEATURE;
        return std::make_shared<Text>(name, bar->getText(), tags, style->getFontFace(), style->getStyle(),
                                      style->getSize() * 300 / Hd, style->getColor(), style->getOutlineSize(),
                                      style->getOutlineColor(), at.x(), at.y(), bar->getTextRotation());
    }
    return nullptr;
}

bool MapPanel::placeText(const QPoint& p)
{
    const int H = getHexHeight();
    for (const TextPtr& t : data->getTextsx()) {
        const int size = compat::jtrunc(t->getFontSize() * static_cast<float>(H) / 300.0f);
        QRectF bounds = stringBounds(t->getText(), labelFontAt(*t, size), size);
        bounds.translate(t->getX(), t->getY());
        if (bounds.contains(p)) {
            update();
            return true;
        }
    }
    const TextPtr label = newLabel(p);
    if (!label)
        return true;
    data->addText(label);
    hexBar->setTextBeingEdited(label);
    update();
    return true;
}

LinePtr MapPanel::startStyledLine(bool snapToVertex)
{
    auto* button = static_cast<ImageToggleButton*>(selectedStyledLineButton());
    if (!button)
        return nullptr;
    const QString id = button->getId();
    const auto style = model::LineSetting::LINE_SETTINGS().get(id);
    Line::Style lineStyle;
    try {
        if (!style)
            throw std::invalid_argument("missing");
        lineStyle = Line::styleValueOf(style->getStyle());
    } catch (const std::invalid_argument&) {
        traceLine(QStringLiteral("No line style named ") + id + QStringLiteral("; the click is ignored."));
        return nullptr;
    }
    QString tags = style->getTags();
    if (hexBar->isGMOnly())
        tags += SettingsBar::GM_ONLY_FEATURE;
    auto line = std::make_shared<Line>(id, tags, style->getColor(), static_cast<double>(style->getWidth()), lineStyle,
                                       snapToVertex, hexBar->getStyledLineCreationTypeCombo());
    // Set before the line joins the document, so that its creation is one undo step.
    if (lineStyle == Line::Style::HASHED)
        line->setHashInvertedx(hexBar->getStyledLineHashInvertButton()->isChecked());
    if (lineStyle == Line::Style::TEXTURED)
        line->setTexturex(style->getTexture());
    setCurrentLine(line);
    data->addLine(line);
    return line;
}

LinePtr MapPanel::startFreehandLine()
{
    const int Wd = data->getHexWidth();
    if (Wd <= 0)
        return nullptr;
    HexBar* bar = hexBar;
    const Line::Style style = bar->getArbLineStyle();
    auto line = std::make_shared<Line>(bar->getArbLineFeatureTypes(), bar->getArbLineColorChooser()->getSelectedColor(),
                                       bar->getArbLineWidth() * 300 / Wd, style, bar->isLineSnap(),
                                       bar->getArbLineCreationTypeCombo());
    if (style == Line::Style::HASHED)
        line->setHashInvertedx(bar->getStyledLineHashInvertButton()->isChecked());
    if (style == Line::Style::TEXTURED)
        line->setTexturex(bar->getArbLineTexture());
    setCurrentLine(line);
    data->addLine(line);
    return line;
}

void MapPanel::lineAndCellClick(QMouseEvent* e)
{
    const int Wd = data->getHexWidth(), Hd = data->getHexHeight();
    if (Wd <= 0 || Hd <= 0)
        return;
    if (hexBar && hexBar->isLineSnap()) {
        drawSnap(e);
        return;
    }
    const QPoint p = modelPoint(e->position(), Wd, Hd);
    if (selectedStyledLineButton()) {
        LinePtr line = getCurrentLine();
        if (!line)
            line = startStyledLine(true);
        if (line) {
            appendPointToLine(*data, line, makePoint(p));
            update();
        }
    }
    if (hexBar && hexBar->getFreehandLineButton()->isChecked()) {
        if (const LinePtr line = getCurrentLine()) {
            appendPointToLine(*data, line, makePoint(p));
            update();
        }
    }
    const QPoint pixel = e->position().toPoint();
    const std::optional<QPoint> cell = getSelectedHex(pixel.x(), pixel.y());
    if (!cell)
        return;
    data->setSelectedx(cell->x());
    data->setSelectedy(cell->y());
    if (!settingsBar)
        return;
    if (settingsBar->getSetElevationButton()->isChecked()) {
        update();
    } else if (buttonNumber(e) == 1 && settingsBar->getAddNoteButton()->isChecked()) {
        NotesMap& notes = data->getNotesMap();
        model::NotePtr note;
        if (auto it = notes.find(NoteKey(*cell)); it != notes.end())
            note = it->second;
        if (!note) {
            note = std::make_shared<model::Note>(cell->x(), cell->y(), QStringLiteral("New Note"), QString(),
                                                 model::NoteDescription(QStringLiteral("Enter description here.")));
            notes[NoteKey(*cell)] = note;
        }
        openNoteEditor(note);
        update();
    }
}

// ---------------------------------------------------------------------------------------------
// Press, drag and release tools.

void MapPanel::mousePressed(QMouseEvent* e)
{
    const QPoint pixel = e->position().toPoint();
    if (data->isSelectingAreaForSave()) {
        data->setSaveAreaStartPt(pixel);
        return;
    }
    const int Wd = data->getHexWidth(), Hd = data->getHexHeight();
    if (Wd <= 0 || Hd <= 0)
        return;
    const QPoint p = modelPoint(e->position(), Wd, Hd);
    // A pan starts from this press whatever tool is selected: no editor sees it, and no press
    // point left over from an earlier press can move the view.
    panAnchor = p;
    if (panning()) {
        data->setPressPoint(p);
        return;
    }
    if (hexBar && hexBar->getSelectLineButton()->isChecked()) {
        lineEditor()->mousePressed(e);
        return;
    }
    EditShapePanel* panel = hexBar ? hexBar->getEditShapePanel() : nullptr;
    if (data->getMarkingPolygon() || (panel && panel->getSelectShapeButton()->isChecked())) {
        contourEditor()->mousePressed(e);
        return;
    }
    data->setPressPoint(p);
    // While the marking polygon is being drawn no other tool starts anything.
    if (data->isMarkingPolygon())
        return;
    if (hexBar) {
        if (const TextPtr t = hexBar->getTextBeingEdited()) {
            const QRect anchor(compat::jtrunc(t->getX() * Wd / 300.0 - 4), compat::jtrunc(t->getY() * Hd / 300.0 - 4),
                               8, 8);
            if (anchor.contains(pixel)) {
                data->setTextstartx(p.x());
                data->setTextstarty(p.y());
                data->setTextorigx(t->getX());
                data->setTextorigy(t->getY());
                return;
            }
        }
    }
    if (!getCurrentLine() || buttonNumber(e) == 3) {
        if (lineToolSelected()) {
            if (selectedStyledLineButton())
                startStyledLine(hexBar->isLineSnap());
            if (hexBar->getFreehandLineButton()->isChecked())
                startFreehandLine();
            return;
        }
        // No line tool: a left press may still pick a map item to drag.
        if (buttonNumber(e) == 3)
            return;
    }
    if (!isSelectingMapItem() && !MapItem::currentMapItem)
        return;
    const MapItemPtr picked = mapItemAt(p, Wd, Hd);
    data->setDraggingMapItem(picked);
    // Each drag is an undo step of its own, also when the same item was dragged just before.
    if (picked)
        data->startMapItemMove();
}

void MapPanel::mouseDragged(QMouseEvent* e)
{
    const QPoint pixel = e->position().toPoint();
    if (data->isSelectingAreaForSave()) {
        data->setSaveAreaEndPt(pixel);
        update();
        return;
    }
    const int Wd = data->getHexWidth(), Hd = data->getHexHeight();
    if (Wd <= 0 || Hd <= 0)
        return;
    const QPoint p = modelPoint(e->position(), Wd, Hd);
    if (panning()) {
        const std::optional<QPoint> from = panAnchor;
        if (!from) {
            panAnchor = p;
            return;
        }
        // The view moves by the pointer's movement, so the press point stays under the pointer.
        if (parentScrollPane) {
            QScrollBar* h = parentScrollPane->horizontalScrollBar();
            QScrollBar* v = parentScrollPane->verticalScrollBar();
            h->setValue(h->value() + int((qint64(from->x()) - p.x()) * Wd / 300));
            v->setValue(v->value() + int((qint64(from->y()) - p.y()) * Hd / 300));
        }
        return;
    }
    if (const MapItemPtr item = data->getDraggingMapItem()) {
        const QPoint to = hexBar && hexBar->isSnapToGridQuadrant() ? snapToQuadrant(p) : p;
        const QRect before = mapItemPixelRect(*item);
        data->setMapItemLocation(item, to);
        update(before | mapItemPixelRect(*item));
    }
    EditShapePanel* panel = hexBar ? hexBar->getEditShapePanel() : nullptr;
    if (const ContourPtr marking = data->getMarkingPolygon()) {
        data->addPointToContour(marking, makePoint(p));
        update();
    } else if (panel && (data->isMarkingPolygon() || panel->getPlacePolygonButton()->isChecked()
                         || panel->getPlaceOvalButton()->isChecked())) {
        placeShapePoint(e, p, false);
    } else {
        if (hexBar && hexBar->getSelectLineButton()->isChecked())
            lineEditor()->mouseDragged(e);
        if (panel && panel->getSelectShapeButton()->isChecked())
            contourEditor()->mouseDragged(e);
        const LinePtr line = getCurrentLine();
        if (line && lineToolSelected()) {
            const double sx = Wd / 300.0, sy = Hd / 300.0;
            if (const std::optional<QPoint> press = data->getPressPoint()) {
                appendPointToLine(*data, line, makePoint(*press));
                const QRectF model = QRectF(QPointF(*press), QPointF(p)).normalized().adjusted(-25, -25, 25, 25);
                update(QRectF(model.x() * sx, model.y() * sy, model.width() * sx, model.height() * sy)
                           .toAlignedRect());
                data->setPressPoint(std::nullopt);
                data->setDragLineDraw(true);
            }
            appendPointToLine(*data, line, makePoint(p));
            const QList<Point>& points = line->getPoints();
            const QPoint a = *points[points.size() - 1];
            const QPoint b = points.size() > 1 ? *points[points.size() - 2] : a;
            const double widen = 10 * line->getWidth();
            QRectF model = QRectF(QPointF(a), QPointF(b)).normalized().adjusted(-widen, -widen, widen, widen);
            model.setLeft(std::max(0.0, model.left()));
            model.setTop(std::max(0.0, model.top()));
            update(QRectF(model.x() * sx, model.y() * sy, model.width() * sx, model.height() * sy).toAlignedRect());
        }
    }
    if (data->getTextstartx() != NO_TEXT_DRAG && data->getTextstarty() != NO_TEXT_DRAG && hexBar) {
        if (const TextPtr t = hexBar->getTextBeingEdited()) {
            data->setTextLocation(t, QPoint(compat::jtrunc(data->getTextorigx() - data->getTextstartx() + p.x()),
                                            compat::jtrunc(data->getTextorigy() - data->getTextstarty() + p.y())));
            update();
        }
    }
}

QRect MapPanel::mapItemPixelRect(const MapItem& item) const
{
    const int W = getHexWidth(), H = getHexHeight();
    const QSize size = item.calculateSize(isClassicIconsSet());
    // Turned by any angle, the item stays inside the circle round its diagonal.
    const int reach = compat::jtrunc(std::hypot(double(size.width()), double(size.height())) / 2) + 4;
    const QPoint at(compat::jtrunc(item.getLocation().x() * W / 300.0), compat::jtrunc(item.getLocation().y() * H / 300.0));
    // The selection handle sits beside the item.
    QRect r = QRect(at.x() - reach, at.y() - reach, 2 * reach, 2 * reach).adjusted(-12, -12, 12, 12);
    if (!item.getLabel().isEmpty()) {
        // The label is centred below the item at a quarter of the cell height.
        QFont font(QStringLiteral("Arial"));
        font.setPixelSize(std::max(1, H / 4));
        const int width = compat::jtrunc(QFontMetricsF(font).horizontalAdvance(item.getLabel())) + 16;
        const int height = std::max(1, H / 4) * 2 + 8;
        const int y = at.y() + size.height() / 2;
        r |= QRect(at.x() - width / 2, y - height / 2, width, height);
    }
    return r;
}

void MapPanel::mouseReleased(QMouseEvent* e)
{
    data->setTextstartx(NO_TEXT_DRAG);
    data->setTextstarty(NO_TEXT_DRAG);
    const QPoint pixel = e->position().toPoint();
    if (data->isSelectingAreaForSave()) {
        data->setSaveAreaEndPt(pixel);
        update();
        return;
    }
    data->setDraggingMapItem(nullptr);
    if (hexBar && hexBar->getSelectLineButton()->isChecked())
        lineEditor()->mouseReleased(e);
    EditShapePanel* panel = hexBar ? hexBar->getEditShapePanel() : nullptr;
    if (panel && panel->getSelectShapeButton()->isChecked())
        contourEditor()->mouseReleased(e);
    if (lineToolSelected()) {
        const int Wd = data->getHexWidth(), Hd = data->getHexHeight();
        const LinePtr line = getCurrentLine();
        if (data->isDragLineDraw() && line && Wd > 0 && Hd > 0) {
            appendPointToLine(*data, line, makePoint(modelPoint(e->position(), Wd, Hd)));
            setCurrentLine(nullptr);
            update();
        }
        data->setDragLineDraw(false);
    }
}

void MapPanel::mouseMoved(QMouseEvent* e)
{
    if (data->getMoveFeaturePt()) {
        data->setLastMousePt(e->position().toPoint());
        update();
    }
}

void MapPanel::mouseEntered()
{
    data->setMouseInPane(true);
    showToolPreview();
}

void MapPanel::showToolPreview()
{
    const int W = getHexWidth(), H = getHexHeight();
    const int Wd = data->getHexWidth(), Hd = data->getHexHeight();
    if (!hexBar || W <= 0 || H <= 0 || Wd <= 0 || Hd <= 0)
        return;
    const double sx = W / 300.0, sy = H / 300.0;
    // A preview larger than this many pixels a side is no cursor.
    constexpr int kMaxPreview = 2048;
    if (QAbstractButton* button = hexBar->getSelectedMapItemButton()) {
        const MapItemPtr item = hexBar->getNewBuilding(button, true);
        if (!item || 3 * Wd > kMaxPreview || 3 * Hd > kMaxPreview)
            return;
        item->setLocationx(QPoint(450, 450));
        QImage image(3 * Wd, 3 * Hd, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter g(&image);
            item->paintMapItem(g, isClassicIconsSet(), sx, sy, false);
        }
        data->setMouseImage(image);
        setPreviewCursor(image);
    } else if (isDrawingText()) {
        const TextPtr label = newLabel(QPoint());
        if (!label)
            return;
        const int size = compat::jtrunc(label->getFontSize());
        const QRectF bounds = stringBounds(label->getText(), labelFontAt(*label, size), size);
        const double d = bounds.width() * std::max(sx, sy);
        // An empty text or one scaled below a pixel has no preview.
        if (!(d >= 1.0) || d > kMaxPreview / 2)
            return;
        const int D = compat::jtrunc(d);
        label->setLocationx(compat::jtrunc(D / sx), compat::jtrunc(D / sy));
        QImage image(2 * D, 2 * D, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter g(&image);
            DrawingPrimitives::drawText(g, *label, sx, sy, DrawingPrimitives::TextOptions{}, std::nullopt);
        }
        data->setMouseImage(image);
        setPreviewCursor(image);
    }
}

void MapPanel::setPreviewCursor(const QImage& image)
{
    if (image.isNull() || image.width() < 6)
        return;
    // The size a cursor can take on the desktops the tool runs on.
    constexpr int kBestCursor = 64;
    const QSize best = image.size().boundedTo(QSize(kBestCursor, kBestCursor));
    if (best.isEmpty())
        return;
    const QPixmap pixmap = QPixmap::fromImage(image.scaled(best, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    if (pixmap.isNull())
        return;
    setCursor(QCursor(pixmap, pixmap.width() / 2, pixmap.height() / 2));
}

void MapPanel::mouseExited()
{
    unsetCursor();
    data->setMouseInPane(false);
    data->setMouseImage(QImage());
}

void MapPanel::keyPressed(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Space)
        data->setSpaceDown(true);
}

void MapPanel::keyReleased(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Space)
        data->setSpaceDown(false);
}

void MapPanel::keyTyped(QChar character)
{
    traceLine(QStringLiteral("MapPanel keyTyped:") + character);
    if (character.unicode() == 127) {
        if (const MapItemPtr item = MapItem::currentMapItem) {
            data->removeMapItem(item);
            MapItem::currentMapItem.reset();
            update();
        }
        if (const ContourPtr shape = Contour::currentShape) {
            data->removeContour(shape);
            Contour::currentShape.reset();
            update();
        }
        if (const LinePtr line = getCurrentLine()) {
            data->removeLine(line);
            setCurrentLine(nullptr);
            update();
        }
    } else if (character.unicode() == 8) {
        if (const ContourPtr shape = Contour::currentShape; shape && !shape->getPoints().isEmpty()) {
            shape->getPoints().removeLast();
            shape->invalidate();
            update();
        }
        if (const LinePtr line = getCurrentLine(); line && !line->getPoints().isEmpty()) {
            line->getPoints().removeLast();
            line->setShape(nullptr);
            update();
        }
    }
}

void MapPanel::updateTemplates()
{
    if (hexBar) {
        hexBar->updateImageButtons();
        hexBar->updateStyledTextButtons();
    }
    for (const auto& [name, style] : model::LineSetting::LINE_SETTINGS()) {
        Line::Style lineStyle;
        try {
            lineStyle = Line::styleValueOf(style->getStyle());
        } catch (const std::invalid_argument&) {
            traceLine(QStringLiteral("Line style ") + name + QStringLiteral(" has an unknown stroke; lines keep theirs."));
            continue;
        }
        for (const LinePtr& line : data->getLinesx()) {
            if (line->getIdtype() != name)
                continue;
            line->setColorx(style->getColor());
            line->setWidthx(static_cast<double>(style->getWidth()));
            line->setStylex(lineStyle);
        }
    }
    const int Hd = data->getHexHeight();
    for (const auto& [name, style] : model::TextSetting::TEXT_SETTINGS()) {
        for (const TextPtr& text : data->getTextsx()) {
            if (!text->getTags().contains(name))
                continue;
            data->setTextColor(text, style->getColor());
            data->setTextFontName(text, style->getFontFace());
            if (Hd > 0)
                data->setTextFontSize(text, style->getSize() * 300 / Hd);
            data->setTextFontStyle(text, style->getStyle());
        }
    }
    update();
}

} // namespace mapgen
