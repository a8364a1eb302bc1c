#include "canvas/MapPanel.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QtMath>
#include <cmath>

#include "compat/IntMath.h"
#include "dialogs/NoteFrame.h"
#include "dialogs/Prompter.h"
#include "model/Contour.h"
#include "model/Line.h"
#include "model/MapData.h"
#include "model/MapItem.h"
#include "model/Trace.h"
#include "palette/HexBar.h"
#include "palette/ImageToggleButton.h"
#include "panels/SettingsBar.h"
#include "panels/ShowHidePanel.h"
#include "model/CellSize.h"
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

void MapPanel::cellWidthChanged(int value)
{
    if (data->isErrorsizecond())
        return;
    const int old = data->getHexWidth();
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
    update();
}

void MapPanel::cellHeightChanged(int value)
{
    if (data->isErrorsizecond())
        return;
    const int old = data->getHexHeight();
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
    const CellSize::Change change = CellSize::zoomIn({data->getHexWidth(), data->getHexHeight()});
    if (!change.accepted) {
        Prompter::instance().message(parentFrame ? parentFrame : this, Prompter::Kind::Error, change.title,
                                     change.message);
        return;
    }
    QTimer::singleShot(0, this, [this] { guardedSlot([this] { applyZoom(true); }); });
}

void MapPanel::zoomOut()
{
    const CellSize::Change change = CellSize::zoomOut({data->getHexWidth(), data->getHexHeight()});
    if (!change.accepted) {
        Prompter::instance().message(parentFrame ? parentFrame : this, Prompter::Kind::Error, change.title,
                                     change.message);
        return;
    }
    QTimer::singleShot(0, this, [this] { guardedSlot([this] { applyZoom(false); }); });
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
    data->setSettingsizeratio(true);
    data->setHexWidth(change.size.width);
    data->setHexHeight(change.size.height);
    CellSize::setHexSize(change.size.width, change.size.height);
    if (settingsBar) {
        settingsBar->getHexWidthSpinner()->setValue(change.size.width);
        settingsBar->getHexHeightSpinner()->setValue(change.size.height);
    }
    recalculateAndSetSizes();
    data->setSettingsizeratio(false);
    update();
    scrollRectToVisible(target);
    if (QWidget* p = parentWidget())
        p->update();
    if (!in)
        scrollRectToVisible(target);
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

void MapPanel::takeSnapshot()
{
    // Allowed to read the document here: the worker is waiting for this to finish.
    const bool was = jobRunning;
    jobRunning = false;
    recalculateAndSetSizes();
    jobRunning = was;
    const int W = getHexWidth();
    const int H = getHexHeight();
    RenderState state = renderState();
    state.panelSize = QSize();
    const QSize mapSize = MapRenderer::mapSize(*data, state, W, H);
    if (mapSize.isEmpty()) {
        snapshot = QImage();
        update();
        return;
    }
    const double pixels = double(mapSize.width()) * double(mapSize.height());
    snapshotScale = pixels > kMaxSnapshotPixels ? std::sqrt(kMaxSnapshotPixels / pixels) : 1.0;
    const QSize imageSize(std::max(1, int(mapSize.width() * snapshotScale)),
                          std::max(1, int(mapSize.height() * snapshotScale)));
    QImage image(imageSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(state.canvasBackground);
    MapRenderer::renderInto(image, *data, state, QRect(QPoint(0, 0), mapSize), W, H, snapshotScale);
    snapshot = image;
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
                const QRectF target(0, 0, snapshot.width() / snapshotScale, snapshot.height() / snapshotScale);
                g.drawImage(target, snapshot);
            }
            return;
        }
        paintMap(g, clip);
    } catch (const std::exception& e) {
        traceLine(QStringLiteral("paint failed: ") + QString::fromUtf8(e.what()));
    }
}

} // namespace mapgen
