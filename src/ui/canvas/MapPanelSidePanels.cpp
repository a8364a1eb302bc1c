// The canvas's answers to the settings bar and the palette: the cell size spinners, the zoom
// buttons, the underlay controls and the custom-line widgets.
#include "canvas/MapPanel.h"

#include <QScrollArea>
#include <QTimer>

#include "base/Prompter.h"
#include "compat/IntMath.h"
#include "compat/Trace.h"
#include "model/CellSize.h"
#include "model/MapData.h"
#include "palette/HexBar.h"
#include "palette/ImageToggleButton.h"
#include "panels/SettingsBar.h"
#include "util/ColorChooser.h"

namespace mapgen {

// ---- listening to the side panels ----

namespace {

// Runs a handler as a slot: a failure is reported and the program goes on.
template <typename Fn>
void guardedSlot(Fn&& fn)
{
    // Only std::exception is caught, and it is only traced. Unlike guardedInput, no dialog is
    // shown.
    try {
        fn();
    } catch (const std::exception& e) {
        traceLine(QStringLiteral("canvas handler failed: ") + QString::fromUtf8(e.what()));
    }
}

} // namespace

// Connects each palette control to stateChanged, passing the control itself as the source, so one
// handler tells them apart by pointer. Without a palette, nothing is connected.
void MapPanel::listenToPalette()
{
    if (!hexBar)
        return;
    HexBar* bar = hexBar;
    // change builds one slot per control, capturing that control as the source that stateChanged
    // receives.
    auto change = [this](QObject* source) { return [this, source] { guardedSlot([&] { stateChanged(source); }); }; };
    connect(bar->getArbLineWidthSpinner(), &QDoubleSpinBox::valueChanged, this,
            change(bar->getArbLineWidthSpinner()));
    for (QCheckBox* box : {bar->getLNaturalFeatureCB(), bar->getLPoliticalFeatureCB(),
                           bar->getLInfrastructureFeatureCB(), bar->getGMOnlyCheckBox()})
        connect(box, &QAbstractButton::toggled, this, change(box));
    util::ColorChooser* colour = bar->getArbLineColorChooser();
    // The colour chooser reports through its own listener rather than a Qt signal. The QPointer
    // lets a callback that comes after the canvas is destroyed do nothing.
    colour->setActionListener([self = QPointer<MapPanel>(this), colour](const util::ActionEvent&) {
        if (self)
            guardedSlot([&] { self->stateChanged(colour); });
    });
    connect(bar->getSelectLineButton(), &QAbstractButton::toggled, this, change(bar->getSelectLineButton()));
    connect(bar->getSelectMapItemButton(), &QAbstractButton::toggled, this, change(bar->getSelectMapItemButton()));
}

// Stores the settings bar and wires its controls. A null bar connects nothing, and that includes
// the palette buttons below.
void MapPanel::setDrawBar(SettingsBar* bar)
{
    settingsBar = bar;
    if (!bar)
        return;
    auto change = [this](QObject* source) { return [this, source] { guardedSlot([&] { stateChanged(source); }); }; };
    auto repaint = [this] { update(); };
    // These controls only change how the map is drawn, so a repaint is all they need.
    connect(bar->getShowGMOnlyCheckBox(), &QAbstractButton::clicked, this, repaint);
    connect(bar->getClassicIconsButton(), &QAbstractButton::clicked, this, repaint);
    connect(bar->getBattlematIconsButton(), &QAbstractButton::clicked, this, repaint);
    // The cell size follows a committed value, not every keystroke of a half-typed number.
    for (QSpinBox* s : {bar->getHexWidthSpinner(), bar->getHexHeightSpinner()}) {
        // With keyboard tracking off, valueChanged fires on Enter, on loss of focus or on an arrow
        // step, rather than on each digit.
        s->setKeyboardTracking(false);
        connect(s, &QSpinBox::valueChanged, this, change(s));
    }
    for (QSpinBox* s : {bar->getOpacitySpinner(), bar->getUnderlayXSpinner(), bar->getUnderlayYSpinner()})
        connect(s, &QSpinBox::valueChanged, this, change(s));
    for (QDoubleSpinBox* s : {bar->getUnderlayWidthSpinner(), bar->getUnderlayHeightSpinner()})
        connect(s, &QDoubleSpinBox::valueChanged, this, change(s));
    connect(bar->getZoomInButton(), &QAbstractButton::clicked, this, [this] { guardedSlot([this] { zoomIn(); }); });
    connect(bar->getZoomOutButton(), &QAbstractButton::clicked, this, [this] { guardedSlot([this] { zoomOut(); }); });

    // An underlay that is already loaded is shown at its original size. Without one, the opacity
    // spinner is reset to 100.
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
                // This is the same removal as the delete key in keyTyped, but only for the current
                // map item.
                if (const MapItemPtr item = MapItem::currentMapItem) {
                    data->removeMapItem(item);
                    MapItem::currentMapItem.reset();
                    update();
                }
            });
        });
    }
}

// Routes a change by comparing the source against each known control. The settings bar's size and
// underlay controls are handled and return early. Every other source goes to currentLineChanged
// when a palette exists, and is then checked against the two select buttons.
void MapPanel::stateChanged(QObject* source)
{
    if (!source)
        return;
    if (settingsBar) {
        if (source == settingsBar->getHexWidthSpinner()) {
            cellSideChanged(settingsBar->getHexWidthSpinner()->value(), true);
            return;
        }
        if (source == settingsBar->getHexHeightSpinner()) {
            cellSideChanged(settingsBar->getHexHeightSpinner()->value(), false);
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
        // Turning line selection on drops the current line and its editor, so nothing is selected
        // until a line is picked.
        if (source == hexBar->getSelectLineButton() && hexBar->getSelectLineButton()->isChecked()) {
            data->setLineEditor(nullptr);
            data->setCurrentLine(nullptr);
            update();
        }
        // Either state of the map-item select button clears the current map item.
        if (source == hexBar->getSelectMapItemButton()) {
            MapItem::currentMapItem.reset();
            update();
        }
    }
}

// A palette edit reaches the current line only when that line is unstyled. A styled line takes
// only the GM-only toggle below. Each branch repaints, even when there is no current line.
void MapPanel::currentLineChanged(QObject* source)
{
    const LinePtr line = data->getCurrentLine();
    const bool unstyled = line && !line->isStyled();
    if (source == hexBar->getArbLineWidthSpinner()) {
        // The on-screen width is multiplied by BASE_SIZE and divided by the current hex width.
        // With no positive hex width, the line is left unchanged.
        if (unstyled && data->getHexWidth() > 0)
            data->setLineWidth(line, hexBar->getArbLineWidth() * BASE_SIZE / data->getHexWidth());
        update();
        return;
    }
    // There is no return after the tag branch, so the GM-only box also reaches the styled-line
    // case below.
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
        // indexOf finds the first occurrence, including one inside a longer tag. Turning the box
        // off cuts out only those characters, and any space before them stays.
        const qsizetype at = tags.indexOf(gm);
        if (!hexBar->isGMOnly() && at >= 0) {
            tags.remove(at, gm.size());
            data->setLineTags(line, tags);
        } else if (hexBar->isGMOnly() && at < 0) {
            // A space is added only when the tags do not already end in one. An empty tag string
            // therefore becomes a space followed by the tag.
            if (!tags.endsWith(QLatin1Char(' ')))
                tags += QLatin1Char(' ');
            data->setLineTags(line, tags + gm);
        }
    }
}

// Shows the refusal and restores oldValue for that side. errorsizecond stays raised while the
// spinner is reset, so the change event that setValue sends returns at once in cellSideChanged.
// The ratio guard is cleared last.
void MapPanel::refuseSizeChange(const QString& title, const QString& message, int oldValue, bool width)
{
    data->setErrorsizecond(true);
    Prompter::instance().message(parentFrame ? parentFrame : this, Prompter::Kind::Error, title, message);
    setCellSide(width, oldValue);
    cellSideSpinner(width)->setValue(oldValue);
    data->setErrorsizecond(false);
    data->setSettingsizeratio(false);
}

// Returns the centre of the view in units of 300 per cell; at hex width 60, pixel x 600 becomes
// 3000. It returns nothing without a scroll area or without a positive cell size.
std::optional<QPointF> MapPanel::viewCentre() const
{
    const int W = data->getHexWidth(), H = data->getHexHeight();
    if (!parentScrollPane || W <= 0 || H <= 0)
        return std::nullopt;
    const QPointF c = QRectF(visibleRect()).center();
    return QPointF(c.x() * 300.0 / W, c.y() * 300.0 / H);
}

// Converts back with the new cell size and scrolls that point to the middle of the viewport; 3000
// at width 120 is pixel 1200. An empty centre does nothing.
void MapPanel::keepViewCentre(const std::optional<QPointF>& centre)
{
    if (!centre || !parentScrollPane || !parentScrollPane->viewport())
        return;
    const QSize view = parentScrollPane->viewport()->size();
    const QPoint c(compat::jtrunc(centre->x() * data->getHexWidth() / 300.0),
                   compat::jtrunc(centre->y() * data->getHexHeight() / 300.0));
    scrollRectToVisible(QRect(c.x() - view.width() / 2, c.y() - view.height() / 2, view.width(), view.height()));
}

// The document and the CellSize statics are set together, so both hold the same size.
void MapPanel::setCellSide(bool width, int value)
{
    if (width) {
        data->setHexWidth(value);
        CellSize::setHexWidth(value);
    } else {
        data->setHexHeight(value);
        CellSize::setHexHeight(value);
    }
}

QSpinBox* MapPanel::cellSideSpinner(bool width) const
{
    // settingsBar must be set. The callers shown here run only from its spinners' events.
    return width ? settingsBar->getHexWidthSpinner() : settingsBar->getHexHeightSpinner();
}

void MapPanel::cellSideChanged(int value, bool width)
{
    if (data->isErrorsizecond())
        return;
    const CellSize::Size before{data->getHexWidth(), data->getHexHeight()};
    const int old = width ? before.width : before.height;
    // A typed size keeps the part of the map the user was looking at in the middle of the view.
    const std::optional<QPointF> centre = value != old ? viewCentre() : std::nullopt;
    setCellSide(width, value);
    // With preserve ratio on, the other side follows. settingsizeratio is raised first, so the
    // change event that setValue sends for the other spinner skips this block and does not rescale
    // this side again.
    if (settingsBar->isPreserveRatio() && !data->isSettingsizeratio()) {
        data->setSettingsizeratio(true);
        const CellSize::Change change =
            width ? CellSize::changeWidth(before, value, true) : CellSize::changeHeight(before, value, true);
        if (!change.accepted) {
            refuseSizeChange(change.title, change.message, old, width);
            return;
        }
        const int other = width ? change.size.height : change.size.width;
        setCellSide(!width, other);
        // Its own change event finds the ratio guard set and only takes that side.
        cellSideSpinner(!width)->setValue(other);
    }
    recalculateAndSetSizes();
    data->setSettingsizeratio(false);
    keepViewCentre(centre);
    update();
}

// Rescales the underlay from its original by the width and height percentages; a 1000 by 500 image
// at 150 and 40 becomes 1500 by 200. An opacity change only repaints.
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

// Tests the step against the current size and reports a refusal. zoomsAtOnce decides between
// setting the new size now and running applyZoom on a later pass of the event loop through a
// zero-delay timer.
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

// The canvas's negated position inside the viewport is the scroll offset, so this gives the part
// of the canvas on screen, clipped to the canvas.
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
    // ensureVisible is asked for the centre with half-size margins, so the whole rectangle is
    // brought into view when it fits.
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
    // The target keeps the same map point in the middle. Zooming in doubles coordinates: a view at
    // x 100 of width 400 has centre 300, and the target starts at 200 + 199 + 1 = 400 with width
    // 399, centre near 600. Zooming out halves them: (100 + 200) / 2 - 200 = -50, centre 150.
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

// Sets both sides at once. The ratio guard is up while the spinners are set, so their change
// events apply only their own side and skip the ratio step.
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

} // namespace mapgen
