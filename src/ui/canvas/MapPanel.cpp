// The canvas's construction, its render state, its links to the palette and side panels, and the
// small accessors and geometry helpers the tools share. Painting, the side-panel handlers and the
// tools are in the MapPanel*.cpp files beside this one.
#include "canvas/MapPanel.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QScrollArea>
#include <cmath>
#include <limits>

#include "base/WidgetUtil.h"
#include "canvas/ContourEditor.h"
#include "canvas/LineEditor.h"
#include "compat/IntMath.h"
#include "compat/Trace.h"
#include "dialogs/NoteFrame.h"
#include "io/Util.h"
#include "model/CellSize.h"
#include "model/LineSetting.h"
#include "model/MapData.h"
#include "model/TextSetting.h"
#include "palette/HexBar.h"
#include "palette/ImageToggleButton.h"
#include "panels/SettingsBar.h"
#include "panels/ShowHidePanel.h"

namespace mapgen {

MapPanel::MapPanel(std::shared_ptr<MapData> d, QWidget* frame, HexBar* bar, ToolApplication* app, ShowHidePanel* showHide)
    : data(std::move(d))
    , parentFrame(frame)
    , hexBar(bar)
    , showHidePanel(showHide)
    , sketcher(app)
{
    // The paint handler must cover every pixel it is asked for, because with this attribute Qt
    // does not clear the widget's background before painting.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The keyboard comes here by Tab or by a click (mouseClicked asks for it); a press or a drag
    // leaves it where it was, so a field being typed in keeps it.
    setFocusPolicy(Qt::TabFocus);
    // The tool previews and the move-feature line follow the pointer without a button held.
    setMouseTracking(true);
    // No label drag is under way; a document built without the marks would move the text being
    // edited on the first drag.
    data->setTextstartx(NO_TEXT_DRAG);
    data->setTextstarty(NO_TEXT_DRAG);
    // The family set is static and shared by every canvas, so each construction rebuilds it from
    // the fonts installed now.
    fontset.clear();
    for (const QString& family : QFontDatabase::families())
        fontset.insert(family);
    // Palette listening starts last, once the document and the side-panel pointers are stored.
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
    // A press on the map would otherwise hand the keyboard to the scroll pane around it.
    if (scrollPane && (scrollPane->focusPolicy() & Qt::ClickFocus))
        scrollPane->setFocusPolicy(Qt::TabFocus);
}

RenderState MapPanel::renderState() const
{
    // Without the show/hide panel, settings bar or palette, the matching fields keep RenderState's
    // own defaults.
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
    // With neither editor made yet, paintEditors stays empty and the painters have nothing to
    // draw.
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

// Empty default for canvases that have no right-button action.
void MapPanel::rightMouseClicked(QMouseEvent*, int, int) {}

// Empty default: a canvas that handles no actions overrides nothing.
void MapPanel::actionPerformed(const util::ActionEvent&) {}

void MapPanel::openNoteEditor(const std::shared_ptr<model::Note>& note)
{
    if (!note)
        return;
    // Each call opens a new editor window; an editor already open for the same note is not reused.
    auto* editor = new NoteFrame(note, this, data->getHexNumberSettings());
    WidgetUtil::placeOverMapWindow(editor, this);
    editor->show();
    editor->raise();
}

CanvasLink MapPanel::canvasLink()
{
    CanvasLink link;
    link.canvas = this;
    // A QPointer turns null when the canvas is destroyed, so any link function called later does
    // nothing, or returns null or false.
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
        // The selected shape is static and shared, so this clears it for every canvas and not only
        // this one.
        Contour::currentShape.reset();
        self->update();
    };
    link.hasUnderlay = [self] { return self && !self->backgroundImageOrig.isNull(); };
    return link;
}

void MapPanel::setPreferredSize(QSize s)
{
    preferredSize = s;
    // sizeHint returns preferredSize, and updateGeometry tells the scroll area's layout that the
    // hint has changed.
    resize(s);
    updateGeometry();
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
    // Climbs to the top-level window; a canvas not yet placed in a window gets no title.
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
    // Only names ending in "png" or "gif" are read, and the test is case-sensitive, so "map.PNG"
    // yields a null image and a trace line.
    if (name.endsWith(QLatin1String("png")) || name.endsWith(QLatin1String("gif")))
        image = Util::readImage(QStringLiteral(":/mapgen/") + name);
    if (image.isNull())
        traceLine(QStringLiteral("NO read:") + name);
    return image;
}

double MapPanel::distancePtToLine(double x, double y, const QPoint& p1, const QPoint& p2)
{
    // The coordinates become doubles before the subtraction, so far-apart integer points cannot
    // overflow.
    const double dx = double(p2.x()) - p1.x();
    const double dy = double(p2.y()) - p1.y();
    // A zero-length segment reports the largest finite distance, so it never counts as the nearest
    // one.
    if (dx == 0 && dy == 0)
        return std::numeric_limits<double>::max();
    // t is the projection of (x, y) onto the segment, as a fraction of its length, clamped below
    // to its ends; for p1 (0,0) and p2 (10,0), the point (5,4) gives t 0.5 and distance 4, and
    // (15,3) gives t 1.5, so p2 is used and the distance is 5.83.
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
    // One cell is 300 model units on each axis, so pixel (50,25) at W 100 and H 50 becomes
    // (150,150).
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
    // The index is never below 1: an empty or one-point line is given index 1, and a three-point
    // line index 3, that is, after its last point.
    d.addPointToLine(line, std::max(1, size), point);
}

QPoint MapPanel::snapToQuadrant(QPoint p)
{
    auto snap = [](int v) {
        // The remainder within the 300-unit cell is rounded to the nearest of 0, 75, 150, 225 or
        // 300; for example, 400 has remainder 100, rounds to 75 and becomes 375, and 290 becomes
        // 300.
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
    // The editor is made on first use and stored on the document, so from then on it keeps its
    // state between tool uses and renderState paints its handles.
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
    // Holding space or choosing the settings bar's pan button each pans; without a settings bar,
    // only space does.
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
        // The differences are taken in 64 bits to avoid int overflow; the first item in the
        // document's order inside the box wins, not the closest.
        if (std::abs(qint64(at.x()) - p.x()) < reachX && std::abs(qint64(at.y()) - p.y()) < reachY)
            return item;
    }
    return nullptr;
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
            // A style whose stroke name fails to parse is skipped whole, so its lines keep their
            // present look.
            lineStyle = Line::styleValueOf(style->getStyle());
        } catch (const std::invalid_argument&) {
            traceLine(QStringLiteral("Line style ") + name + QStringLiteral(" has an unknown stroke; lines keep theirs."));
            continue;
        }
        const double width = static_cast<double>(style->getWidth());
        for (const LinePtr& line : data->getLinesx()) {
            if (line->getIdtype() != name)
                continue;
            // The lines take their style's look without undo steps.
            if (line->getColor() != style->getColor() || line->getWidth() != width || line->getStyle() != lineStyle)
                data->markChangedOutsideHistory();
            line->setColorx(style->getColor());
            line->setWidthx(width);
            line->setStylex(lineStyle);
        }
    }
    const int Hd = data->getHexHeight();
    for (const auto& [name, style] : model::TextSetting::TEXT_SETTINGS()) {
        for (const TextPtr& text : data->getTextsx()) {
            if (!text->getTags().contains(name))
                continue;
            // Unlike lines, labels are changed through the document's own setters.
            data->setTextColor(text, style->getColor());
            data->setTextFontName(text, style->getFontFace());
            // The style's size is scaled to model units by the cell height, for example size 12 at
            // Hd 60 gives 60; a zero height skips the font size and so avoids division by zero.
            if (Hd > 0)
                data->setTextFontSize(text, style->getSize() * 300 / Hd);
            data->setTextFontStyle(text, style->getStyle());
        }
    }
    // One repaint after every line and label has been updated.
    update();
}

} // namespace mapgen
