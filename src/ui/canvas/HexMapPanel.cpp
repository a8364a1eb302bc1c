/*
 * Serves as the hex map canvas. It builds the menu bar, connects the palette, and sends each menu
 * item, palette button and shortcut through dispatch into actionPerformed. dispatch drops commands
 * while a job runs and turns exceptions into an error box. actionPerformed tries its cases in
 * order; those that do not return early end in afterEdit, which refreshes the window's unsaved
 * mark. Unsaved state combines the undo-history mark, changes made outside the history, and a
 * snapshot taken by markSaved of the map's sizes, settings text and setting-table revisions. The
 * file also writes the notes page as HTML and opens the configure and help windows.
 */
#include "canvas/HexMapPanel.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QFileInfo>
#include <QMouseEvent>
#include <QScreen>
#include <QSysInfo>
#include <QTimer>
#include <QVBoxLayout>

#include "base/AppServices.h"
#include "base/MapWindowControls.h"
#include "base/Prompter.h"
#include "base/WidgetUtil.h"
#include "canvas/CanvasImageExport.h"
#include "compat/SaveFile.h"
#include "compat/Trace.h"
#include "dialogs/ExportMapFrame.h"
#include "dialogs/PrintMapFrame.h"
#include "dialogs/SaveChooser.h"
#include "dialogs/WidgetMapFileUi.h"
#include "dialogs/config/HexBorderSettingsUI.h"
#include "dialogs/config/LineSettingsUI.h"
#include "dialogs/config/MapItemSettingsUI.h"
#include "dialogs/config/TextSettingsUI.h"
#include "dialogs/config/TextureSettingsUI.h"
#include "io/MapFileFormat.h"
#include "io/MapLoadSave.h"
#include "io/NotesHtml.h"
#include "model/CellSize.h"
#include "model/Contour.h"
#include "model/GeneratorData.h"
#include "model/Line.h"
#include "model/LineSetting.h"
#include "model/MapData.h"
#include "model/MapItem.h"
#include "model/MapItemSetting.h"
#include "model/Note.h"
#include "model/TableLoader.h"
#include "model/Text.h"
#include "model/TextSetting.h"
#include "model/TextureSetting.h"
#include "palette/HexBar.h"
#include "palette/ImageToggleButton.h"
#include "panels/EditShapePanel.h"
#include "panels/HexNumberSettings.h"
#include "panels/SettingsBar.h"
#include "render/MapRenderer.h"
#include "util/ButtonGroupWithListener.h"
#include "util/TableSizer.h"

namespace mapgen {

// Builds the canvas together with its menu bar.
HexMapPanel::HexMapPanel(std::shared_ptr<MapData> d, QWidget* frame, HexBar* bar, ToolApplication* app, ShowHidePanel* showHide,
                         const QString& tracingImageName)
    : HexMapPanel(std::move(d), frame, bar, app, showHide, tracingImageName, true)
{
}

// With buildMenu false no menu bar is made. setTrueColumns and the is() checks in actionPerformed
// test the menu fields before they use them.
HexMapPanel::HexMapPanel(std::shared_ptr<MapData> d, QWidget* frame, HexBar* bar, ToolApplication* app, ShowHidePanel* showHide,
                         const QString& tracingImageName, bool buildMenu)
    : MapPanel(std::move(d), frame, bar, app, showHide)
{
    TYPE = QStringLiteral("HEX");
    traceLine(QStringLiteral("Creating HexMapPanel"));
    setAutoFillBackground(false);
    traceLine(QStringLiteral("hexmappanel:") + QString::number(data->getHexHeight()));
    // The shared cell size is taken from the document before the palette is connected and the
    // preferred size is computed below.
    CellSize::setHexSize(data->getHexWidth(), data->getHexHeight());
    traceLine(QStringLiteral("HexMapPanel: past initial setup"));
    // The map tools show the detailed map-item pictures on the palette.
    if (hexBar)
        hexBar->useSimpleIcons(false);
    connectPalette();
    recalculateAndSetSizes();
    // The text "None Set" counts as no tracing image at all.
    if (!tracingImageName.isEmpty() && tracingImageName != QLatin1String("None Set")) {
        QSize fullSize;
        QString why;
        // The image may be read smaller than the file. The scale is the file's width over the
        // width read: a 4000-pixel file read at 1000 pixels gives 4.0, which renderState passes on
        // as underlayScale.
        const QImage image = model::TableLoader::readScaledImage(tracingImageName, &fullSize, &why);
        if (!image.isNull()) {
            backgroundImageOrig = backgroundImage = image;
            backgroundImageScale = double(fullSize.width()) / image.width();
        } else {
            // A failure leaves the canvas with no underlay. The reason is kept in
            // tracingImageError_, with a default text when the reader gave none.
            tracingImageError_ = why.isEmpty() ? QStringLiteral("The file could not be read.") : why;
            traceLine(QStringLiteral("NO read:") + tracingImageName + QStringLiteral(": ") + tracingImageError_);
        }
    }
    traceLine(QStringLiteral("HexMapPanel: past import"));
    // The style buttons were made at their styles' own sizes; bounded now so that they fit.
    if (hexBar)
        hexBar->updateStyledTextButtons();
    // The newly built document counts as saved. The history mark, the outside-history flag and the
    // settings snapshot are taken after the sizes and palette are set up.
    markSaved();
    if (buildMenu) {
        traceLine(QStringLiteral("creating Menu"));
        createMenu(qobject_cast<QMainWindow*>(frame));
    }
}

void HexMapPanel::setTrueColumns(bool columns)
{
    trueColumns = columns;
    // The radio items exist only when the menu was built; without them only the field and the size
    // change.
    if (verticalStackHexesMI && horizontalRowHexesMI)
        (columns ? verticalStackHexesMI : horizontalRowHexesMI)->setChecked(true);
    recalculateAndSetSizes();
    update();
}

RenderState HexMapPanel::renderState() const
{
    // Adds the hex-only parts to the base state: the template flag, the tracing image with its
    // scale, and the number settings, which depend on the hex height.
    RenderState state = MapPanel::renderState();
    state.icosahedralTemplate = icosahedral;
    state.underlay = backgroundImage;
    state.underlayScale = backgroundImageScale;
    if (numberSettings_)
        state.numberSettings = numberSettings_->values(getHexHeight());
    return state;
}

void HexMapPanel::recalculateAndSetSizes()
{
    // While a job runs the document is the worker's; the size is taken with the next snapshot.
    traceLine(QStringLiteral("recalc:") + QString::number(getHexWidth()));
    if (isJobRunning())
        return;
    RenderState state = renderState();
    state.panelSize = QSize();
    setPreferredSize(MapRenderer::mapSize(*data, state, getHexWidth(), getHexHeight()));
}

// ---- grid geometry and the snapped-line click ----

HexGeometry HexMapPanel::geometry() const
{
    // A new geometry is built on each call from the document's sizes and trueColumns, so the four
    // helpers below always follow the current layout.
    return HexGeometry::withCurrentCellSize(data->getHexWidth(), data->getHexHeight(), data->getNumHexesWide(),
                                            data->getNumHexesHigh(), trueColumns);
}

std::optional<QPoint> HexMapPanel::getSelectedHex(int x, int y) const
{
    return geometry().getSelectedHex(x, y);
}

int HexMapPanel::getHexPointX(int column, int row) const
{
    return geometry().getHexPointX(column, row);
}

int HexMapPanel::getHexPointY(int column, int row) const
{
    return geometry().getHexPointY(column, row);
}

QPoint HexMapPanel::normalizePoint(QPointF pixel) const
{
    return geometry().normalizePoint(pixel);
}

void HexMapPanel::drawSnap(QMouseEvent* e)
{
    // Without a line being drawn the snapped click has nothing to extend.
    const LinePtr line = data->getCurrentLine();
    // A positive cell size is also needed before a pixel can be normalized to a grid position.
    if (!line || data->getHexWidth() <= 0 || data->getHexHeight() <= 0)
        return;
    appendPointToLine(*data, line, makePoint(normalizePoint(e->position())));
    update();
}

// ---- the window's actions ----------------------------------------------------------------------

namespace {

// Added to and removed from text and line tags by restyleLine and setAllGMOnly. It is found by
// substring search, not as a whole word.
const QString kGmOnly = QStringLiteral("gm_only");

QString versionItemText()
{
    return QStringLiteral("Qt Version");
}

} // namespace

// Sends palette clicks through dispatch, with each button's action command as the command text.
void HexMapPanel::connectPalette()
{
    if (!hexBar)
        return;
    // The new-line, freehand, delete-map-item and zoom buttons are wired by the abstract canvas.
    auto report = [this](QAbstractButton* b) {
        // Null buttons are skipped, so a bar that lacks one still connects the rest.
        if (b)
            connect(b, &QAbstractButton::clicked, this, [this, b] { dispatch(b, util::actionCommand(b)); });
    };
    for (ImageToggleButton* b : hexBar->getLineButtons())
        report(b);
    for (QToolButton* b : hexBar->getTextButtons())
        report(b);
    for (QAbstractButton* b : {hexBar->getUndoLinePtButton(), hexBar->getStyledLineHashInvertButton(),
                               hexBar->getDeleteTextButton(), hexBar->getDeleteLineButton(),
                               hexBar->getToFrontButton(), hexBar->getToBackButton()})
        report(b);
    if (EditShapePanel* shapes = hexBar->getEditShapePanel()) {
        report(shapes->getDeleteShapeButton());
        report(shapes->getMoveShapeToFrontButton());
        report(shapes->getMoveShapeToBackButton());
    }
    QComboBox* strokes = hexBar->getArbLineStrokeList();
    // QComboBox::activated fires only on a user's choice; the command is the list's current text.
    connect(strokes, &QComboBox::activated, this, [this, strokes] { dispatch(strokes, strokes->currentText()); });
}

// The action is parented to the menu, or to the canvas when no menu is given. Triggering it sets
// menuChoiceMade before dispatch, and the hide check in listenToMenu reads that flag; the command
// is the action's own text.
QAction* HexMapPanel::addItem(QMenu* menu, const QString& text, QAction** field, bool checkable)
{
    auto* action = new QAction(text, menu ? static_cast<QObject*>(menu) : static_cast<QObject*>(this));
    action->setCheckable(checkable);
    if (menu)
        menu->addAction(action);
    connect(action, &QAction::triggered, this, [this, action] {
        menuChoiceMade = true;
        dispatch(action, action->text());
    });
    if (field)
        *field = action;
    return action;
}

void HexMapPanel::dispatch(QObject* source, const QString& command)
{
    // While a job changes the document nothing else may touch it; the menus are greyed out then,
    // but their shortcuts still arrive here.
    if (isJobRunning())
        return;
    // Only std::exception is caught, and its what() text goes into the box.
    try {
        actionPerformed(util::ActionEvent{source, util::ActionEvent::ACTION_PERFORMED, command});
    } catch (const std::exception& e) {
        traceLine(QStringLiteral("action failed: ") + QString::fromUtf8(e.what()));
        Prompter::instance().message(parentFrame, Prompter::Kind::Error, QStringLiteral("Error"),
                                     QStringLiteral("The action could not be completed.\n\n")
                                         + QString::fromUtf8(e.what()));
    }
}

void HexMapPanel::listenToMenu(QMenu* menu)
{
    // Showing a menu resets the flag. If the menu hides and no item was triggered, menuCanceled
    // clears the selected cell to (-1, -1).
    connect(menu, &QMenu::aboutToShow, this, [this] { menuChoiceMade = false; });
    // A menu hides before its item's action runs; the check waits for that.
    connect(menu, &QMenu::aboutToHide, this, [this] {
        QTimer::singleShot(0, this, [this] {
            if (!menuChoiceMade)
                menuCanceled();
        });
    });
}

// Ownership passes to the map window's controls when there are any, else to the QMainWindow. With
// neither, unownedMenuBar holds the bar.
void HexMapPanel::takeMenuBar(QMainWindow* frame)
{
    // The bar belongs to the window from now on; the canvas keeps pointing at it.
    if (auto* window = MapWindowControls::of(frame))
        window->installMenuBar(menuBar);
    else if (frame)
        frame->setMenuBar(menuBar);
    else
        unownedMenuBar.reset(menuBar);
}

// withJpgExport adds the JPG item. The notes-export item is added only in the standalone
// application.
void HexMapPanel::addFileMenuItems(QMenu* file, bool withJpgExport)
{
    addItem(file, QStringLiteral("Save"), &saveMI)->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    addItem(file, QStringLiteral("Save As..."), &saveAsMI)->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+S")));
    file->addSeparator();
    addItem(file, QStringLiteral("Export Current Size as PNG Image"), &exportPngAsIsMI);
    addItem(file, QStringLiteral("Resize and Export as PNG Image"), &exportPngMI);
    addItem(file, QStringLiteral("Select Area, Resize and Export as PNG Image"), &exportAreaPngMI);
    if (withJpgExport)
        addItem(file, QStringLiteral("Export as JPG Image"), &exportJpgMI);
    if (AppServices::isStandalone())
        addItem(file, QStringLiteral("Export Notes as basic HTML"), &exportHtmlMI);
    file->addSeparator();
    addItem(file, QStringLiteral("Upload"), &uploadMI);
    addItem(file, QStringLiteral("Quick Upload"), &quickUploadMI);
    file->addSeparator();
    addItem(file, QStringLiteral("Print"), &printMI)->setShortcut(QKeySequence(QStringLiteral("Ctrl+P")));
    addItem(file, QStringLiteral("Select and Print Area"), &printAreaMI);
}

void HexMapPanel::menuCanceled()
{
    data->setSelectedx(-1);
    data->setSelectedy(-1);
}

bool HexMapPanel::getShowHexTerrainIcons()
{
    // No window of this program has the terrain-icon item.
    return true;
}

void HexMapPanel::createMenu(QMainWindow* frame)
{
    menuBar = new QMenuBar;
    QMenu* file = menuBar->addMenu(QStringLiteral("File"));
    addFileMenuItems(file, true);

    QMenu* edit = menuBar->addMenu(QStringLiteral("Edit"));
    addItem(edit, QStringLiteral("Undo"), &undoMI)->setShortcut(QKeySequence(QStringLiteral("Ctrl+Z")));
    addItem(edit, QStringLiteral("Redo"), &redoMI)->setShortcut(QKeySequence(QStringLiteral("Ctrl+Y")));
    addItem(edit, QStringLiteral("Select"), &selectMI, true);

    QMenu* options = menuBar->addMenu(QStringLiteral("Options"));
    QMenu* gm = options->addMenu(QStringLiteral("Toggle GM Only"));
    addItem(gm, QStringLiteral("On for All (Hexes, Shapes, Items, etc.)"), &setAllGMOnlyMI);
    addItem(gm, QStringLiteral("Off for All (Hexes, Shapes, Items, etc.)"), &unsetAllGMOnlyMI);
    // Makes exclusive checkable items parented in a QActionGroup on the menu, with the first item
    // checked.
    auto radioGroup = [this](QMenu* menu, const QStringList& texts) {
        auto* group = new QActionGroup(menu);
        for (int i = 0; i < texts.size(); ++i) {
            QAction* a = addItem(menu, texts[i], nullptr, true);
            group->addAction(a);
            a->setChecked(i == 0);
        }
        return group;
    };
    radioGroup(options->addMenu(QStringLiteral("Terrain Placement")),
               {QStringLiteral("One-to-One"), QStringLiteral("Freeform"), QStringLiteral("Freeform, Icon only")});
    radioGroup(options->addMenu(QStringLiteral("Feature Placement")),
               {QStringLiteral("One-to-One"), QStringLiteral("Snap to Even Spots"), QStringLiteral("Freeform")});
    addItem(options, QStringLiteral("Draw Large Area Terrain"), nullptr, true);
    addItem(options, QStringLiteral("Use Icosahedral Template"), &icosahedralMI, true);
    // New line widths start out independent of hex size.
    addItem(options, QStringLiteral("Make New Line Widths Independent of Hex Size"), &lineWidthsIndependentMI, true)
        ->setChecked(true);
    QMenu* orientation = options->addMenu(QStringLiteral("Hex Orientation"));
    // The group makes the two orientation items exclusive. True columns starts checked, and
    // setTrueColumns keeps the pair in step later.
    layoutGroup = new QActionGroup(orientation);
    layoutGroup->addAction(addItem(orientation, QStringLiteral("True columns"), &verticalStackHexesMI, true));
    layoutGroup->addAction(addItem(orientation, QStringLiteral("True rows"), &horizontalRowHexesMI, true));
    verticalStackHexesMI->setChecked(true);

    QMenu* tools = menuBar->addMenu(QStringLiteral("Tools"));
    addItem(tools, QStringLiteral("Expand/Shrink Number of Hexes..."), &resizeNumHexesMI);
    addItem(tools, QStringLiteral("Configure Map Key..."), &mapKeySetupMI);
    addItem(tools, QStringLiteral("Make Child Map"), &makeChildMapMI);
    tools->addSeparator();
    addItem(tools, QStringLiteral("Run Terrain Wizard"), &terrainWizardMI);
    addItem(tools, QStringLiteral("Run Terrain Wizard w/Randomness"), &terrainWizardRandomMI);
    addItem(tools, QStringLiteral("Undo/Redo Last Terrain Wizard"), &undoTerrainWizardMI)->setEnabled(false);
    addItem(tools, QStringLiteral("Add Random Features..."));

    QMenu* configure = menuBar->addMenu(QStringLiteral("Configure"));
    // Configure items do not go through dispatch. Each opens its window directly, and a failure is
    // traced without an error box.
    auto opener = [this, configure](const QString& text, void (HexMapPanel::*open)()) {
        QAction* a = configure->addAction(text);
        connect(a, &QAction::triggered, this, [this, open] {
            menuChoiceMade = true;
            try {
                (this->*open)();
            } catch (const std::exception& e) {
                traceLine(QStringLiteral("configure failed: ") + QString::fromUtf8(e.what()));
            }
        });
    };
    opener(QStringLiteral("Line Styles"), &HexMapPanel::openLineStylesDialog);
    opener(QStringLiteral("Text Styles"), &HexMapPanel::openTextStylesDialog);
    opener(QStringLiteral("Textures"), &HexMapPanel::openTexturesDialog);
    opener(QStringLiteral("Map Items"), &HexMapPanel::openMapItemsDialog);
    configure->addAction(QStringLiteral("Numbering"));
    QAction* grid = configure->addAction(QStringLiteral("Grid"));
    connect(grid, &QAction::triggered, this, [this] {
        menuChoiceMade = true;
        openGridSettings(250);
    });

    QMenu* help = menuBar->addMenu(QStringLiteral("Help"));
    addItem(help, QStringLiteral("About"), &aboutMI);
    addItem(help, versionItemText(), &versionMI);
    addItem(help, QStringLiteral("Report a Bug"), &bugReportMI);

    // All six menus get the cancel check that listenToMenu installs.
    for (QMenu* m : {file, edit, options, tools, configure, help})
        listenToMenu(m);
    takeMenuBar(frame);
}

// Cases 1 to 5 return when they match. Case 2 and the matches in case 6 fall through to case 7 and
// to the afterEdit call at the end. The source is matched by comparing pointers with the stored
// fields.
void HexMapPanel::actionPerformed(const util::ActionEvent& e)
{
    QObject* s = e.source;
    if (!s)
        return;
    auto* action = qobject_cast<QAction*>(s);
    // For a checkable item this is the state after the click.
    const bool checked = action ? action->isChecked() : false;

    // 1. A tool change in the palette: no shape stays selected.
    if (hexBar && s == hexBar->getButtonGroup()) {
        Contour::currentShape.reset();
        update();
        return;
    }
    if (hexBar) {
        // 2. A text style button restyles the label being edited.
        for (QToolButton* b : hexBar->getTextButtons()) {
            if (s == b && hexBar->getTextBeingEdited()) {
                restyleText(util::actionCommand(b));
                update();
            }
        }
        // 3. A line style button restyles the current line.
        if (restyleLine(s))
            return;
    }
    // 4. Layout, template and the game-master-only view.
    const bool gmBox = settingsBar && s == settingsBar->getShowGMOnlyCheckBox();
    if ((s == horizontalRowHexesMI || s == verticalStackHexesMI || s == icosahedralMI || gmBox) && s) {
        if (s == horizontalRowHexesMI || s == verticalStackHexesMI) {
            // The vertical-stack item means true columns; the size is recalculated because the
            // layout changes the map's extent.
            trueColumns = s == verticalStackHexesMI;
            recalculateAndSetSizes();
        }
        if (s == icosahedralMI)
            icosahedral = checked;
        update();
        return;
    }
    // 5. Game-master-only for everything.
    if (s == setAllGMOnlyMI || s == unsetAllGMOnlyMI) {
        setAllGMOnly(s == setAllGMOnlyMI);
        update();
        return;
    }
    // 6. The first item that matches.
    auto is = [s](QAction* item) { return item && s == item; };
    if (is(makeChildMapMI)) {
        showNotImplemented();
    } else if (is(mapKeySetupMI)) {
        openMapKeySetup();
    } else if (is(resizeNumHexesMI)) {
        showNotImplemented();
    } else if (is(undoMI)) {
        data->undo();
        update();
    } else if (is(redoMI)) {
        data->redo();
        update();
    } else if (is(selectMI)) {
        // Select turns polygon marking on or off and starts with no polygon in both cases.
        data->setMarkingPolygonFlag(checked);
        data->setMarkingPolygon(nullptr);
        update();
    } else if (is(cutMI) || is(copyMI)) {
        // After a cut or copy, marking ends and the Select item is unchecked, so the next
        // selection starts from nothing.
        if (is(cutMI))
            data->cut();
        else
            data->copy();
        if (selectMI)
            selectMI->setChecked(false);
        data->setMarkingPolygonFlag(false);
        data->setMarkingPolygon(nullptr);
        update();
    } else if (hexBar && s == hexBar->getDeleteTextButton()) {
        // Returns early only when a text was removed; with no text being edited, the event goes on
        // to case 7.
        if (const TextPtr text = hexBar->getTextBeingEdited()) {
            data->removeText(text);
            hexBar->setTextBeingEdited(nullptr);
            update();
            return;
        }
    } else if (hexBar && hexBar->getEditShapePanel() && s == hexBar->getEditShapePanel()->getDeleteShapeButton()) {
        // Nothing selected: nothing removed and nothing recorded.
        if (const ContourPtr shape = Contour::currentShape) {
            data->removeContour(shape);
            Contour::currentShape.reset();
        }
        update();
    } else if (hexBar && hexBar->getEditShapePanel()
               && (s == hexBar->getEditShapePanel()->getMoveShapeToFrontButton()
                   || s == hexBar->getEditShapePanel()->getMoveShapeToBackButton())) {
        const auto& shapes = data->getContoursx();
        // A current shape that is not in the document's list is left where it is.
        const qsizetype at = Contour::currentShape ? shapes.indexOf(Contour::currentShape) : -1;
        if (at >= 0) {
            const ContourPtr shape = shapes.at(at);
            if (s == hexBar->getEditShapePanel()->getMoveShapeToFrontButton())
                data->moveContourToFront(shape);
            else
                data->moveContourToBack(shape);
        }
        update();
    } else if (is(aboutMI)) {
        showAbout();
    } else if (is(versionMI)) {
        showVersion();
    } else if (is(bugReportMI)) {
        showBugReport();
    } else if (is(exportAreaPngMI)) {
        openExportDialog(QStringLiteral("Hex"), true, false);
    } else if (is(exportPngMI)) {
        openExportDialog(QStringLiteral("Hex"), false, false);
    } else if (is(printAreaMI)) {
        openPrintDialog(QStringLiteral("Hex"), true);
    } else if (is(printMI)) {
        openPrintDialog(QStringLiteral("Hex"), false);
    } else if (is(exportPngAsIsMI)) {
        exportImage(QStringLiteral("png"), AppServices::PNGFileFilter());
    } else if (is(exportJpgMI)) {
        exportImage(QStringLiteral("jpg"), JPGFileFilter());
    } else if (is(uploadMI)) {
        openExportDialog(QStringLiteral("Hexes"), true, true);
    } else if (is(quickUploadMI)) {
        quickUpload();
    } else if (is(exportHtmlMI)) {
        exportNotes();
    } else if (is(saveMI)) {
        // true saves to the current file; Save As passes false.
        save(true);
    } else if (is(saveAsMI)) {
        save(false);
    }

    // 7. The palette's line and item buttons and the zoom buttons.
    if (hexBar) {
        const LinePtr line = data->getCurrentLine();
        if (s == hexBar->getUndoLinePtButton() && line && !line->getPoints().isEmpty()) {
            // Removing the last point makes no undo step; the map is only marked as unsaved.
            line->getPoints().removeLast();
            data->markChangedOutsideHistory();
            update();
        }
        if (s == hexBar->getSelectLineButton()) {
            data->setCurrentLine(nullptr);
            data->setLineEditor(nullptr);
            update();
        }
        if (s == hexBar->getStyledLineHashInvertButton() && line) {
            data->setLineHashInvert(line, hexBar->getStyledLineHashInvertButton()->isChecked());
            update();
        }
        if (s == hexBar->getDeleteMapItemButton() && MapItem::currentMapItem) {
            data->removeMapItem(MapItem::currentMapItem);
            MapItem::currentMapItem.reset();
            update();
        }
        if (s == hexBar->getNewLineButton() || s == hexBar->getFreehandLineButton()) {
            data->setCurrentLine(nullptr);
            data->setLineEditor(nullptr);
            update();
        }
        // Reached only when restyleLine did not handle the button, either because there is no
        // current line or because no style has the button's id; the line editor is dropped.
        for (ImageToggleButton* b : hexBar->getLineButtons()) {
            if (s == b) {
                data->setLineEditor(nullptr);
                update();
            }
        }
        // A styled line keeps its style; only an unstyled current line takes the chosen stroke.
        if (s == hexBar->getArbLineStrokeList() && line && !line->isStyled()) {
            data->setLineStyle(line, hexBar->getArbLineStyle());
            update();
        }
        if (s == hexBar->getDeleteLineButton() && line) {
            data->removeLine(line);
            data->setCurrentLine(nullptr);
            update();
        }
        const bool front = s == hexBar->getToFrontButton();
        // To front and to back act on both the current line and the current map item when both
        // exist.
        if (front || s == hexBar->getToBackButton()) {
            if (line) {
                front ? data->moveLineToFront(line) : data->moveLineToBack(line);
                update();
            }
            if (const MapItemPtr item = MapItem::currentMapItem) {
                front ? data->moveMapItemToFront(item) : data->moveMapItemToBack(item);
                update();
            }
        }
    }
    if (settingsBar) {
        if (s == settingsBar->getZoomInButton())
            zoomIn();
        if (s == settingsBar->getZoomOutButton())
            zoomOut();
    }
    if (is(terrainWizardMI) || is(terrainWizardRandomMI) || is(undoTerrainWizardMI))
        showNotImplemented();
    // Runs for every case that did not return, so the window's unsaved mark follows each edit.
    afterEdit();
}

// Does nothing when no text is being edited or when the key names no style.
void HexMapPanel::restyleText(const QString& key)
{
    const TextPtr text = hexBar->getTextBeingEdited();
    const auto style = model::TextSetting::TEXT_SETTINGS().get(key);
    if (!text || !style)
        return;
    data->setTextFontName(text, style->getFontFace());
    data->setTextColor(text, style->getColor());
    data->setTextOutlineColor(text, style->getOutlineColor());
    // The font size is kept relative to the cell height: style size × BASE_SIZE / hex height. Size
    // 12 at a height of BASE_SIZE stays 12, and at twice that height it becomes 6. The size is
    // skipped at zero height.
    if (data->getHexHeight() > 0)
        data->setTextFontSize(text, static_cast<float>(style->getSize() * BASE_SIZE / data->getHexHeight()));
    data->setTextOutlineSize(text, style->getOutlineSize());
    data->setTextTags(text, style->getTags());
    data->setTextFontStyle(text, style->getStyle());
}

// Returns true when it restyled the current line for the button; false lets actionPerformed go on
// to its other cases. Because it returns before actionPerformed's afterEdit, it calls afterEdit
// itself.
bool HexMapPanel::restyleLine(QObject* s)
{
    const LinePtr line = data->getCurrentLine();
    if (!line)
        return false;
    for (ImageToggleButton* b : hexBar->getLineButtons()) {
        if (s != b)
            continue;
        const QString key = b->getId();
        traceLine(QStringLiteral("Switching line style:") + key + QLatin1Char(' ') + Line::styleName(line->getStyle()));
        const auto style = model::LineSetting::LINE_SETTINGS().get(key);
        if (!style)
            return false;
        data->setLineIdType(line, key);
        // Vertex snapping is taken from the palette's current setting, not from the style.
        data->setLineSnapToVertex(line, hexBar->isLineSnap());
        // The tag is appended as it stands, without a separator.
        data->setLineTags(line, style->getTags() + (hexBar->isGMOnly() ? kGmOnly : QString()));
        data->setLineColor(line, style->getColor());
        data->setLineWidth(line, style->getWidth());
        data->setLineStyle(line, Line::styleValueOf(style->getStyle()));
        // A texture is set only when the style just applied made the line textured.
        if (line->getStyle() == Line::Style::TEXTURED)
            data->setLineTexture(line, style->getTexture());
        update();
        afterEdit();
        return true;
    }
    return false;
}

void HexMapPanel::setAllGMOnly(bool on)
{
    for (const MapItemPtr& item : data->getMapItemsx())
        item->setGmOnlyx(on);
    // An empty result means the tags stay as they are, so no setter runs and nothing is recorded.
    // Turning off removes the first occurrence only and leaves any spaces: "road gm_only" becomes
    // "road ". Turning on adds one space unless the tags already end in one: "road" becomes "road
    // gm_only", and "" becomes " gm_only".
    auto retag = [on](QString tags) -> std::optional<QString> {
        const qsizetype at = tags.indexOf(kGmOnly);
        if (!on) {
            if (at < 0)
                return std::nullopt;
            return tags.remove(at, kGmOnly.size());
        }
        if (at >= 0)
            return std::nullopt;
        return tags.endsWith(QLatin1Char(' ')) ? tags + kGmOnly : tags + QLatin1Char(' ') + kGmOnly;
    };
    // Copies: the setters record entries, not changes to the lists themselves.
    const QList<TextPtr> texts = data->getTextsx();
    for (const TextPtr& text : texts)
        if (const auto tags = retag(text->getTags()))
            data->setTextTags(text, *tags);
    const QList<LinePtr> lines = data->getLinesx();
    for (const LinePtr& line : lines)
        if (const auto tags = retag(line->getTags()))
            data->setLineTags(line, *tags);
    // Map items change without an undo entry.
    if (!data->getMapItemsx().isEmpty())
        data->markChangedOutsideHistory();
}

// Pairs the absolute mark with the action just below the current position; there is none at
// position 0. savedMark is compared with this pair in hasUnsavedChanges.
HexMapPanel::HistoryMark HexMapPanel::historyMark() const
{
    const auto& stack = data->getUndoStack();
    HistoryMark m;
    m.mark = stack.getAbsoluteMark();
    const int inList = stack.getCurrentMark();
    if (inList > 0)
        m.top = stack.getActions().at(inList - 1);
    return m;
}

// The revision counters of the four shared setting tables, in a fixed order, so the arrays can be
// compared directly.
std::array<quint64, 4> HexMapPanel::tableRevisions()
{
    return {model::LineSetting::LINE_SETTINGS().revision(), model::TextSetting::TEXT_SETTINGS().revision(),
            model::TextureSetting::TEXTURES().revision(), model::MapItemSetting::mapItems().revision()};
}

// withSettings false leaves out the settings text, which is costly to build;
// valuesChangedSinceSave builds it only when a revision has changed.
HexMapPanel::SavedValues HexMapPanel::currentValues(bool withSettings) const
{
    SavedValues v;
    v.title = data->getTitle();
    v.hexWidth = data->getHexWidth();
    v.hexHeight = data->getHexHeight();
    v.numHexesWide = data->getNumHexesWide();
    v.numHexesHigh = data->getNumHexesHigh();
    v.generatorData = model::GeneratorData::filename();
    v.interiorDir = data->getBuildingInteriorDir();
    v.tableRevisions = tableRevisions();
    if (withSettings)
        v.settings = mapfile::settingsBlobs(*data);
    return v;
}

// Decides in three steps: a changed root value counts at once; equal table revisions mean nothing
// changed; otherwise the settings text decides.
bool HexMapPanel::valuesChangedSinceSave() const
{
    if (!savedValues.sameRoot(currentValues(false)))
        return true;
    const auto revisions = tableRevisions();
    if (revisions == savedValues.tableRevisions)
        return false;
    // A table was read again (an "Apply & Close" that changed nothing reads it all): only a
    // different settings text counts. Compared once per change of the tables.
    if (revisions != comparedRevisions) {
        // The result is cached per set of revisions, so repeated asks, such as each afterEdit, do
        // not rebuild the settings text.
        comparedRevisions = revisions;
        comparedSettingsDiffer = mapfile::settingsBlobs(*data) != savedValues.settings;
    }
    return comparedSettingsDiffer;
}

bool HexMapPanel::hasUnsavedChanges() const
{
    // While a job runs the history is the worker's; its changes count once it is done.
    if (isJobRunning())
        return true;
    // Unsaved when any of these holds: an edit made outside the history, a history position other
    // than the saved one, or changed sizes or settings.
    return data->isChangedOutsideHistory() || !(historyMark() == savedMark) || valuesChangedSinceSave();
}

void HexMapPanel::markSaved()
{
    savedMark = historyMark();
    data->clearChangedOutsideHistory();
    savedValues = currentValues(true);
    // The cache is reset to the saved revisions, so no comparison is pending right after a save.
    comparedRevisions = savedValues.tableRevisions;
    comparedSettingsDiffer = false;
}

void HexMapPanel::afterEdit()
{
    // The window's title shows the unsaved-changes mark; it asks the canvas.
    if (auto* window = MapWindowControls::of(parentFrame))
        window->updateUnsavedMark();
}

void HexMapPanel::save(bool useCurrentFile)
{
    WidgetMapFileUi ui(parentFrame);
    // markSaved runs only when the save reports success, so a cancelled or failed save keeps the
    // unsaved mark.
    if (MapLoadSave::save(*data, useCurrentFile, ui))
        markSaved();
}

QMenu* HexMapPanel::getPastePopup() const
{
    return pastePopup.data();
}

void HexMapPanel::rightMouseClicked(QMouseEvent* e, int, int)
{
    // The popup is made once, on the first right click, and parented to the canvas. Its Paste
    // action reads pastePoint when it fires, and each right click sets that point below.
    if (!pastePopup) {
        pastePopup = new QMenu(this);
        QAction* paste = pastePopup->addAction(QStringLiteral("Paste"));
        connect(paste, &QAction::triggered, this, [this] {
            if (isJobRunning())
                return;
            try {
                // pastePoint is in widget pixels and is scaled to model units by BASE_SIZE over
                // the cell size with integer division: x = 60 at width 30 gives 2 × BASE_SIZE.
                data->paste(pastePoint.x() * BASE_SIZE / getHexWidth(), pastePoint.y() * BASE_SIZE / getHexHeight());
                update();
                traceLine(QStringLiteral("paste complete"));
                afterEdit();
            } catch (const std::exception& ex) {
                traceLine(QStringLiteral("paste failed: ") + QString::fromUtf8(ex.what()));
                Prompter::instance().message(parentFrame, Prompter::Kind::Error, QStringLiteral("Error"),
                                             QStringLiteral("The clipboard could not be pasted.\n\n")
                                                 + QString::fromUtf8(ex.what()));
            }
        });
    }
    // With no event the paste point is the origin and the menu opens at the canvas's top-left
    // corner.
    pastePoint = e ? e->position().toPoint() : QPoint();
    pastePopup->popup(e ? e->globalPosition().toPoint() : mapToGlobal(QPoint()));
}

QWidget* HexMapPanel::popupFrame(const QString& title, QWidget* component, int width, int height)
{
    // A top-level window owned by the map window and deleted when closed; the component fills it
    // with no margins.
    auto* window = new QWidget(parentFrame, Qt::Window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(title);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(component);
    // A table asks for more when it has more columns or rows; the placement keeps the window on
    // the screen.
    TableSizer::fitWindow(window, QSize(width, height));
    centerComponentOverContainer(window, parentFrame);
    window->show();
    return window;
}

void HexMapPanel::centerComponentOverContainer(QWidget* component, QWidget* container)
{
    WidgetUtil::placeOverMapWindow(component, container);
}

// ---- targets made elsewhere --------------------------------------------------------------------

void HexMapPanel::showNotImplemented()
{
    Prompter::instance().message(parentFrame, Prompter::Kind::Information, QStringLiteral("Beta Feature"),
                                 notImplementedText());
}

void HexMapPanel::openExportDialog(const QString& cellWord, bool areaSelection, bool upload)
{
    ExportMapFrame::open(this, cellWord, areaSelection, upload);
}

void HexMapPanel::openPrintDialog(const QString& cellWord, bool areaSelection)
{
    PrintMapFrame::open(this, cellWord, areaSelection);
}

void HexMapPanel::exportImage(const QString&, const util::GenericFileFilter& filter)
{
    CanvasImageExport::exportImage(this, filter);
}

void HexMapPanel::quickUpload()
{
    ExportMapFrame::quickUpload(this, QStringLiteral("Hexes"));
}

void HexMapPanel::setNumberSettings(HexNumberSettings* settings)
{
    numberSettings_ = settings;
    update();
}

HexNumberSettings* HexMapPanel::getNumberSettings() const
{
    return numberSettings_.data();
}

// Column and row are offset by the first numbers, padded to two digits below 10, and joined with
// no separator; "Row Col" puts the row first. Column 3 and row 12 with firstColumn 1 and firstRow
// 0 give "0412", or "1204" in Row Col order. The sums are taken in long long so large first
// numbers cannot overflow int.
QString HexMapPanel::noteCellLabel(const NumberSettings& numbers, int column, int row)
{
    auto padded = [](long long n) {
        return n < 10 ? QStringLiteral("0") + QString::number(n) : QString::number(n);
    };
    const QString c = padded(static_cast<long long>(column) + numbers.firstColumn);
    const QString r = padded(static_cast<long long>(row) + numbers.firstRow);
    return numbers.order == QLatin1String("Row Col") ? r + c : c + r;
}

namespace {

// A description as page text: a plain text as it stands, tabs one after another with their
// names, table rows one per line; an absent one is empty.
QString descriptionHtml(const model::NoteDescription& d)
{
    if (const auto* text = std::get_if<QString>(&d))
        return NotesHtml::escaped(*text);
    if (const auto* tabs = std::get_if<model::NoteTabs>(&d)) {
        QStringList parts;
        // Each tab holds either one text or a list of rows, and the rows are joined with line
        // breaks.
        for (const auto& [name, content] : tabs->entries()) {
            QString body;
            if (const auto* t = std::get_if<QString>(&content)) {
                body = NotesHtml::escaped(*t);
            } else {
                QStringList rows;
                for (const QString& row : std::get<QStringList>(content))
                    rows << NotesHtml::escaped(row);
                body = rows.join(QStringLiteral("<br>\n"));
            }
            parts << QStringLiteral("<b>") + NotesHtml::escaped(name) + QStringLiteral("</b><br>\n") + body;
        }
        return parts.join(QStringLiteral("<br>\n"));
    }
    return QString();
}

} // namespace

// One escaped heading per note, in the notes map's order: the title, then the cell label in
// parentheses, then the description as a paragraph. Null entries are skipped.
QString HexMapPanel::notesHtml(const MapData& data, const NumberSettings& numbers)
{
    QString html = QStringLiteral("<html>\n<head>\n<title>Notes from Tilesketcher</title>\n</head>\n<body>\n\n");
    for (const auto& [key, note] : data.getNotesMap()) {
        if (!note)
            continue;
        html += QStringLiteral("<h3>") + NotesHtml::escaped(note->getTitle()) + QStringLiteral(" (")
                + noteCellLabel(numbers, note->getHexX(), note->getHexY()) + QStringLiteral(")</h3>\n");
        html += QStringLiteral("<p>") + descriptionHtml(note->getDescription()) + QStringLiteral("</p>\n\n");
    }
    html += QStringLiteral("</body>\n</html>");
    return html;
}

void HexMapPanel::exportNotes()
{
    // The page is the hex canvas's own; a derived canvas without an export of its own keeps the
    // not-implemented box rather than writing hex cell labels for its notes.
    if (metaObject() != &HexMapPanel::staticMetaObject) {
        showNotImplemented();
        return;
    }
    const std::optional<QString> chosen = SaveChooser::choose(parentFrame, QStringLiteral("Export Notes as basic HTML"),
                                                              QStringLiteral("mymap.html"), htmlFileFilter());
    if (!chosen)
        return;
    // Without number settings, the default NumberSettings labels the cells.
    const NumberSettings numbers = numberSettings_ ? numberSettings_->values(getHexHeight()) : NumberSettings();
    const QByteArray bytes = notesHtml(*data, numbers).toUtf8();
    // Written whole or not at all: a failed write leaves any earlier file as it was.
    SaveFile file(*chosen);
    QString error;
    if (!file.open(QIODevice::WriteOnly))
        error = file.errorString();
    else if (file.write(bytes) != bytes.size()) {
        error = file.errorString();
        file.cancelWriting();
    } else if (!file.commit())
        error = file.errorString();
    if (!error.isEmpty()) {
        Prompter::instance().message(parentFrame, Prompter::Kind::Error, QStringLiteral("Error writing notes"),
                                     QStringLiteral("There was an error while writing your notes.\n\n") + error);
        return;
    }
    Prompter::instance().message(parentFrame, Prompter::Kind::Information, QStringLiteral("File Saved"),
                                 QStringLiteral("File saved successfully:\n") + *chosen);
    // The last-used directory changes only after a successful write.
    AppServices::setLastUsedDirectory(QFileInfo(*chosen).absolutePath());
}

void HexMapPanel::openMapKeySetup()
{
    showNotImplemented();
}

void HexMapPanel::openLineStylesDialog()
{
    // Each configure window gives the canvas to its settings UI before popupFrame shows the panel.
    auto* ui = new LineSettingsUI;
    ui->setMapPanel(this);
    popupFrame(QStringLiteral("Configure Line Styles"), ui->getPanel());
}

void HexMapPanel::openTextStylesDialog()
{
    auto* ui = new TextSettingsUI;
    ui->setMapPanel(this);
    popupFrame(QStringLiteral("Configure Text Styles"), ui->getPanel());
}

void HexMapPanel::openTexturesDialog()
{
    auto* ui = new TextureSettingsUI(model::TextureSetting::TEXTURES());
    ui->setMapPanel(this);
    popupFrame(QStringLiteral("Configure Textures"), ui->getPanel());
}

void HexMapPanel::openMapItemsDialog()
{
    auto* ui = new MapItemSettingsUI;
    ui->setMapPanel(this);
    popupFrame(QStringLiteral("Configure Map Items"), ui->getPanel());
}

void HexMapPanel::openGridSettings(int height)
{
    auto* ui = new HexBorderSettingsUI;
    ui->setMapPanel(this);
    popupFrame(QStringLiteral("Configure Grid"), ui->getPanel(), 800, height);
}

// ---- help boxes --------------------------------------------------------------------------------

void HexMapPanel::showAbout() const
{
    // The help boxes have no parent, unlike the error boxes, which use parentFrame.
    Prompter::instance().message(nullptr, Prompter::Kind::Information, QStringLiteral("About"),
                                 QStringLiteral("Townsketcher\nversion 1.0.12\n\nA map maker for tabletop "
                                                "role-playing games: hex maps and cities, drawn by hand or "
                                                "generated step by step."));
}

void HexMapPanel::showVersion() const
{
    // The Qt version is read at run time with qVersion, together with the operating system's name.
    Prompter::instance().message(
        nullptr, Prompter::Kind::Information, versionItemText(),
        QStringLiteral("Qt ") + QString::fromLatin1(qVersion()) + QStringLiteral(" from ")
            + QSysInfo::prettyProductName()
            + QStringLiteral("\n\nAn older Qt version may have difficulty exporting large map images as PNG "
                             "files."));
}

void HexMapPanel::showBugReport() const
{
    Prompter::instance().message(nullptr, Prompter::Kind::Information, QStringLiteral("Report a Bug"),
                                 QStringLiteral("To report a bug, write down what you did, what you expected "
                                                "and what happened instead, and keep the map file that shows "
                                                "it."));
}

} // namespace mapgen
