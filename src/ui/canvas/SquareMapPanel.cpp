/*
 * Implements the square-grid canvas on top of the hex canvas. Construction writes the cell counts
 * and cell size onto the document, creating one if none is given. It then records the cell size
 * globally, creates the map key window, sizes the panel and builds its own menu bar. Each geometry
 * question goes to a SquareGeometry built fresh from the document's current sizes, so resizes take
 * effect at once. Menu items and the settings bar's icon buttons report to actionPerformed, which
 * handles the square-only cases and passes the rest to the hex canvas. A right click finds the
 * topmost room or corridor and offers a one-item popup that toggles it in the document's hide
 * list.
 */
#include "canvas/SquareMapPanel.h"

#include <QAction>
#include <QActionGroup>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QRadioButton>

#include "base/AppServices.h"
#include "base/Prompter.h"
#include "compat/IntMath.h"
#include "compat/Trace.h"
#include "dialogs/ExportMapFrame.h"
#include "dialogs/MapKeyFrame.h"
#include "dialogs/OnePageDungeonFrame.h"
#include "dialogs/ProgressWindow.h"
#include "dialogs/SaveChooser.h"
#include "dialogs/SelectNoteFrame.h"
#include "io/NotesHtml.h"
#include "model/CellSize.h"
#include "model/Contour.h"
#include "model/MapData.h"
#include "palette/HexBar.h"
#include "panels/SettingsBar.h"
#include "render/MapRenderer.h"

namespace mapgen {

namespace {
// Runs inside the base-class initializer, so the hex canvas already sees the requested counts and
// cell size. A null document is replaced by a new numWide x numHigh one with an empty string
// argument; a given document keeps its contents but has its counts and cell size overwritten.
std::shared_ptr<MapData> sized(std::shared_ptr<MapData> data, int numWide, int numHigh, int cellWidth, int cellHeight)
{
    if (!data)
        data = std::make_shared<MapData>(numWide, numHigh, QString());
    data->setNumHexesWide(numWide);
    data->setNumHexesHigh(numHigh);
    data->setHexWidth(cellWidth);
    data->setHexHeight(cellHeight);
    return data;
}
} // namespace

// The steps run in order. The document is sized before the base constructor, the global cell size
// is taken from it, and the map key window gets the saved values. Sizing follows, and the menu
// comes last, once every part of the canvas exists.
SquareMapPanel::SquareMapPanel(int numWide, int numHigh, int cellWidth, int cellHeight, QWidget* frame, HexBar* bar,
                               ToolApplication* app, std::shared_ptr<MapData> d, std::optional<NumberSettings> numbers,
                               const MapKeySettings::SavedValues* mapKeyValues, ShowHidePanel* showHide,
                               const QString& tracingImageName)
    : HexMapPanel(sized(std::move(d), numWide, numHigh, cellWidth, cellHeight), frame, bar, app, showHide,
                  tracingImageName, false),
      numberSettings(std::move(numbers))
{
    TYPE = QStringLiteral("SQUARE");
    // ExportMapFrame reads this global cell size through CellSize::getHexWidth and getHexHeight
    // when it renders or uploads.
    CellSize::setHexSize(data->getHexWidth(), data->getHexHeight());
    mapKeyFrame = new MapKeyFrame(this, mapKeyValues);
    recalculateAndSetSizes();
    createMenu(qobject_cast<QMainWindow*>(frame));
}

// The map key window is created by the constructor with new and deleted only here.
SquareMapPanel::~SquareMapPanel()
{
    delete mapKeyFrame;
}

// Held in a QPointer, so this is null once the last wizard opened from the menu has been
// destroyed.
OnePageDungeonFrame* SquareMapPanel::getOnePageDungeonFrame() const
{
    return onePageFrame;
}

// Nothing is cached: every call reads the document's current cell size and counts.
SquareGeometry SquareMapPanel::geometry() const
{
    return SquareGeometry::withCurrentCellSize(data->getHexWidth(), data->getHexHeight(), data->getNumHexesWide(),
                                               data->getNumHexesHigh());
}

int SquareMapPanel::getHexPointX(int column, int row) const
{
    return geometry().getHexPointX(column, row);
}

int SquareMapPanel::getHexPointY(int column, int row) const
{
    return geometry().getHexPointY(column, row);
}

// Reports no cell when either cell side is zero or negative, so the geometry is never asked with a
// degenerate cell.
std::optional<QPoint> SquareMapPanel::getSelectedHex(int x, int y) const
{
    if (data->getHexWidth() <= 0 || data->getHexHeight() <= 0)
        return std::nullopt;
    return geometry().getSelectedHex(x, y);
}

QPoint SquareMapPanel::normalizePoint(QPointF pixel) const
{
    const QPoint p = geometry().normalizePoint(pixel);
    // Traces each conversion as "x,y normalized:x,y".
    traceLine(QString::number(pixel.x()) + QLatin1Char(',') + QString::number(pixel.y()) + QStringLiteral(" normalized:")
              + QString::number(p.x()) + QLatin1Char(',') + QString::number(p.y()));
    return p;
}

void SquareMapPanel::drawSnap(QMouseEvent* e)
{
    // A null event is ignored.
    if (e)
        drawSnap(e->position());
}

void SquareMapPanel::drawSnap(QPointF pixel)
{
    // Without a line being drawn the click adds nothing and causes no repaint.
    const LinePtr line = data->getCurrentLine();
    if (!line)
        return;
    appendPointToLine(*data, line, makePoint(geometry().snapPoint(pixel)));
    update();
}

// Column hexes win over row hexes, which win over plain squares. Before createMenu has run the
// items are null and the result is Squares. The action group keeps the three choices exclusive in
// practice.
SquareOverlay SquareMapPanel::gridOverlay() const
{
    if (hexColumnsOverlayMI && hexColumnsOverlayMI->isChecked())
        return SquareOverlay::HexTrueColumns;
    if (hexRowsOverlayMI && hexRowsOverlayMI->isChecked())
        return SquareOverlay::HexTrueRows;
    return SquareOverlay::Squares;
}

// False until the menu exists.
bool SquareMapPanel::isShowAllRooms() const
{
    return overrideHideMI && overrideHideMI->isChecked();
}

RenderState SquareMapPanel::renderState() const
{
    // Starts from the hex canvas's state and overrides only the fields that differ for squares.
    RenderState state = HexMapPanel::renderState();
    state.squareCanvas = true;
    // This canvas stretches its tracing image to the panel itself.
    state.underlayScale = 1.0;
    state.trueColumns = false;
    state.icosahedralTemplate = false;
    state.squareOverlay = gridOverlay();
    state.showAllRooms = isShowAllRooms();
    state.numberSettings = numberSettings;
    // The square canvas draws no key: its window only edits the key's settings.
    state.mapKey = nullptr;
    return state;
}

CanvasLink SquareMapPanel::squareCanvasLink()
{
    CanvasLink link = canvasLink();
    link.squareGrid = true;
    return link;
}

void SquareMapPanel::recalculateAndSetSizes()
{
    if (isJobRunning())
        return;
    // The extent is taken from the document before the underlay is rescaled; the early return
    // above leaves both untouched while a render job runs.
    const QSize extent = geometry().mapExtent();
    if (!backgroundImageOrig.isNull() && settingsBar) {
        // The tracing image follows the panel's size before the new size is set.
        const int w = compat::jtrunc(width() * settingsBar->getUnderlayWidthSpinner()->value() / 100.0);
        const int h = compat::jtrunc(height() * settingsBar->getUnderlayHeightSpinner()->value() / 100.0);
        if (w > 0 && h > 0)
            backgroundImage = backgroundImageOrig.scaled(w, h, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }
    setPreferredSize(extent);
}

void SquareMapPanel::createMenu(QMainWindow* frame)
{
    // The base constructor builds no menu for this canvas; this runs once the canvas is complete.
    if (menuBar)
        return;
    menuBar = new QMenuBar;
    QMenu* file = menuBar->addMenu(QStringLiteral("File"));
    addItem(file, QStringLiteral("Save"), &saveMI);
    addItem(file, QStringLiteral("Save As..."), &saveAsMI);
    addItem(file, QStringLiteral("Export Current Size as PNG Image"), &exportPngAsIsMI);
    addItem(file, QStringLiteral("Resize and Export as PNG Image"), &exportPngMI);
    addItem(file, QStringLiteral("Select Area, Resize and Export Area as PNG Image"), &exportAreaPngMI);
    addItem(file, QStringLiteral("Upload"), &uploadMI);
    addItem(file, QStringLiteral("Quick Upload"), &quickUploadMI);
    addItem(file, QStringLiteral("Print"), &printMI);
    addItem(file, QStringLiteral("Select and Print Area"), &printAreaMI);
    addItem(file, QStringLiteral("Export Notes as basic HTML"), &exportHtmlMI);
    addItem(file, QStringLiteral("1-Page Dungeon Wizard"), &onePageDungeonMI);

    QMenu* options = menuBar->addMenu(QStringLiteral("Options"));
    addItem(options, QStringLiteral("Edit Title"), &editTitleMI);
    addItem(options, QStringLiteral("Edit Note (w/o Location)"), &editNoteMI);
    addItem(options, QStringLiteral("Show All Rooms/Areas"), &overrideHideMI, true);
    QMenu* overlay = options->addMenu(QStringLiteral("Grid Overlay Type"));
    // The group is parented to the overlay submenu and makes the three overlay items mutually
    // exclusive; Squares is checked to match gridOverlay's default.
    layoutGroup = new QActionGroup(overlay);
    layoutGroup->addAction(addItem(overlay, QStringLiteral("Squares"), &squareOverlayMI, true));
    layoutGroup->addAction(addItem(overlay, QStringLiteral("Hexes: True Columns"), &hexColumnsOverlayMI, true));
    layoutGroup->addAction(addItem(overlay, QStringLiteral("Hexes: True Rows"), &hexRowsOverlayMI, true));
    squareOverlayMI->setChecked(true);
    addItem(options, QStringLiteral("Make New Line Widths Independent of Grid Size"), &lineWidthsIndependentMI, true);
    addItem(options, QStringLiteral("Expand/Shrink Number of Squares..."), &resizeNumHexesMI);

    QMenu* help = menuBar->addMenu(QStringLiteral("Help"));
    addItem(help, QStringLiteral("About"), &aboutMI);
    addItem(help, QStringLiteral("Qt Version"), &versionMI);
    addItem(help, QStringLiteral("Report a Bug"), &bugReportMI);

    // Made and listened to, but in no menu.
    addItem(nullptr, QStringLiteral("Draw 9 Tiles at Once"), &largeDrawTerrainMI, true);
    addItem(nullptr, QStringLiteral("Export as JPG Image"), &exportJpgMI);
    addItem(nullptr, QStringLiteral("Configure Map Key..."), &mapKeySetupMI);

    for (QMenu* m : {file, options, help})
        listenToMenu(m);
    takeMenuBar(frame);
}

void SquareMapPanel::listenToIconButtons()
{
    // Each settings bar is wired once. iconButtonsOf remembers the bar already connected, and a
    // different bar set later is connected anew.
    if (!settingsBar || iconButtonsOf == settingsBar)
        return;
    iconButtonsOf = settingsBar;
    for (QAbstractButton* b : {static_cast<QAbstractButton*>(settingsBar->getClassicIconsButton()),
                               static_cast<QAbstractButton*>(settingsBar->getBattlematIconsButton())}) {
        if (b)
            connect(b, &QAbstractButton::clicked, this, [this, b] { dispatch(b, b->text()); });
    }
}

void SquareMapPanel::showEvent(QShowEvent* e)
{
    // Wires the icon buttons before the base class shows the canvas, since the bar may only have
    // been set after construction.
    listenToIconButtons();
    HexMapPanel::showEvent(e);
}

void SquareMapPanel::editTitle()
{
    const QString title = data->getTitle();
    const QString question = QStringLiteral("Please enter a new map title")
        + (title.isEmpty() ? QStringLiteral(":")
                           : QStringLiteral(" (or click cancel to keep \"") + title + QStringLiteral("\"):"));
    // No answer (cancel) leaves the title unchanged; an empty answer is stored as given.
    if (const auto answer = Prompter::instance().askText(parentFrame, Prompter::Kind::Plain,
                                                         QStringLiteral("Enter Map Title"), question))
        data->setTitle(*answer);
}

void SquareMapPanel::actionPerformed(const util::ActionEvent& e)
{
    QObject* s = e.source;
    if (!s)
        return;
    // Matches the event source by identity. A null item, such as one not yet created, never
    // matches.
    auto is = [s](QAction* item) { return item && s == item; };
    // The icon style lives on the palette bar, so the whole window is repainted, not just the
    // canvas.
    if (settingsBar && s == settingsBar->getBattlematIconsButton()) {
        if (hexBar)
            hexBar->useSimpleIcons(false);
        window()->update();
    } else if (settingsBar && s == settingsBar->getClassicIconsButton()) {
        if (hexBar)
            hexBar->useSimpleIcons(true);
        window()->update();
    } else if (is(squareOverlayMI) || is(hexColumnsOverlayMI) || is(hexRowsOverlayMI) || is(overrideHideMI)) {
        update();
    } else if (is(editTitleMI)) {
        editTitle();
    } else if (is(editNoteMI)) {
        new SelectNoteFrame(this);
    } else if (is(resizeNumHexesMI) || is(saveMI) || is(saveAsMI)) {
        showNotImplemented();
    } else if (is(onePageDungeonMI)) {
        onePageFrame = new OnePageDungeonFrame(this, true);
    } else if (is(exportAreaPngMI)) {
        openExportDialog(QStringLiteral("Square"), true, false);
    } else if (is(exportPngMI)) {
        openExportDialog(QStringLiteral("Square"), false, false);
    } else if (is(printAreaMI)) {
        openPrintDialog(QStringLiteral("Square"), true);
    } else if (is(printMI)) {
        openPrintDialog(QStringLiteral("Square"), false);
    } else if (is(uploadMI)) {
        // Upload passes the plural word "Squares" while export and print pass "Square";
        // ExportMapFrame::upload compares the word against "squares" to choose the gallery and ID
        // prefix.
        openExportDialog(QStringLiteral("Squares"), true, true);
    } else if (is(largeDrawTerrainMI) || is(exportJpgMI) || is(mapKeySetupMI)) {
        // Items in no menu: nothing to do.
    } else {
        // Palette buttons, shapes, help boxes, image export, quick upload and the notes export
        // behave as on the hex canvas.
        HexMapPanel::actionPerformed(e);
    }
}

void SquareMapPanel::quickUpload()
{
    // Repeats the last upload with the same plural cell word as the Upload item.
    ExportMapFrame::quickUpload(this, QStringLiteral("Squares"));
}

void SquareMapPanel::exportNotes()
{
    const auto path = SaveChooser::choose(this, QStringLiteral("Export Notes as basic HTML"),
                                        QStringLiteral("mymap.html"), HexMapPanel::htmlFileFilter());
    // A cancelled chooser ends the export silently.
    if (!path)
        return;
    // On a write error the message is shown and the method returns before the last-used directory
    // is changed; only a successful write records the file's folder.
    try {
        SaveChooser::writeText(*path, NotesHtml::squareNotesPage(*data));
    } catch (const std::exception& e) {
        Prompter::instance().message(parentFrame, Prompter::Kind::Error, QStringLiteral("Error writing notes"),
                                     QStringLiteral("There was an error while writing your notes.\n\n")
                                         + QString::fromUtf8(e.what()));
        return;
    }
    Prompter::instance().message(parentFrame, Prompter::Kind::Information, QStringLiteral("File Saved"),
                                 QStringLiteral("File saved successfully:\n") + *path);
    AppServices::setLastUsedDirectory(QFileInfo(*path).absolutePath());
}

ContourPtr SquareMapPanel::roomAt(QPointF pixel) const
{
    // Scale factors handed to each shape's contains test, derived from the current cell size. For
    // example, a 60-pixel-wide cell gives 0.2.
    const double sx = data->getHexWidth() / 300.0, sy = data->getHexHeight() / 300.0;
    const QList<ContourPtr>& shapes = data->getContoursx();
    // Walks the list from its end so that the most recently added shape under the point wins; null
    // shapes and ones that are neither rooms nor corridors are skipped.
    for (qsizetype i = shapes.size() - 1; i >= 0; --i) {
        const ContourPtr& shape = shapes[i];
        if (shape && shape->isRoomOrCorridor() && shape->contains(pixel, sx, sy))
            return shape;
    }
    return nullptr;
}

void SquareMapPanel::rightMouseClicked(QMouseEvent* e, int, int)
{
    traceLine(QStringLiteral("rightmouse"));
    // Without an event the point (0,0) is tested, and any popup opens at the canvas's top-left
    // corner.
    const QPointF at = e ? e->position() : QPointF();
    const ContourPtr room = roomAt(at);
    roomPopupShape = room;
    // A click away from any room forgets the previous popup's item and schedules the old popup for
    // deletion; the QPointer then reads null.
    if (!room) {
        roomPopupItem = nullptr;
        if (roomPopup)
            roomPopup->deleteLater();
        return;
    }
    QList<ContourPtr>& hidden = data->getRoomsToHide();
    // The label reflects the hide list. It reads "Hide All But This Room" when the list is empty,
    // "Hide Room/Area" when this room is in it, and "Show Room/Area" otherwise.
    QString text = QStringLiteral("Show Room/Area");
    if (hidden.isEmpty())
        text = QStringLiteral("Hide All But This Room");
    else if (hidden.contains(room))
        text = QStringLiteral("Hide Room/Area");
    if (roomPopup)
        roomPopup->deleteLater();
    roomPopup = new QMenu(this);
    roomPopupItem = roomPopup->addAction(text);
    // The handler reads roomPopupShape when triggered, not the room at creation; a later right
    // click replaces both the shape and the popup. It does nothing while a render job runs, and
    // otherwise adds or removes the shape in the hide list and repaints.
    connect(roomPopupItem, &QAction::triggered, this, [this] {
        const ContourPtr shape = roomPopupShape;
        if (!shape || isJobRunning())
            return;
        QList<ContourPtr>& list = data->getRoomsToHide();
        if (list.contains(shape))
            list.removeAll(shape);
        else
            list.append(shape);
        update();
    });
    roomPopup->popup(e ? e->globalPosition().toPoint() : mapToGlobal(QPoint()));
}

} // namespace mapgen
