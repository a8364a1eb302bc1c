/*
 * Builds the city canvas on top of the hex canvas: the constructor makes the city menu bar, and
 * actionPerformed dispatches its items. About and New are handled here alone; every other event
 * first goes through the hex canvas's handler, and then the city's own items are checked. Those
 * items open generation windows, mark the city centre, or refuse when no highway crossing exists.
 * Generation windows are top-level windows of the map window and are deleted when closed. New is
 * deferred to the event loop, and the notes export is handed to CityNotesExport.
 */
#include "canvas/CityMapPanel.h"
#include "canvas/CityNotesExport.h"

#include <QAction>
#include <QActionGroup>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>

#include "base/Prompter.h"
#include "base/ToolApplication.h"
#include "base/WidgetUtil.h"
#include "city/CityGenContext.h"
#include "city/CityGenReporter.h"
#include "compat/NumberText.h"
#include "compat/Trace.h"
#include "dialogs/gen/GenBuildingsFrame.h"
#include "dialogs/gen/GenHarborFrame.h"
#include "dialogs/gen/GenMainRoadsFrame.h"
#include "dialogs/gen/GenRiverFrame.h"
#include "dialogs/gen/GenStreetsFrame.h"
#include "dialogs/gen/GenVegetationFrame.h"
#include "dialogs/gen/GenWallFrame.h"
#include "model/MapData.h"
#include "util/TableSizer.h"

namespace mapgen {

CityMapPanel::CityMapPanel(std::shared_ptr<MapData> d, QWidget* frame, HexBar* bar, ToolApplication* app,
                           ShowHidePanel* showHide, const QString& tracingImageName)
    : HexMapPanel(std::move(d), frame, bar, app, showHide, tracingImageName, false)
{
    traceLine(QStringLiteral("creating Menu"));
    // qobject_cast yields null when the frame is not a QMainWindow, and that null is what
    // createMenu later hands to takeMenuBar.
    createMenu(qobject_cast<QMainWindow*>(frame));
    traceLine(QStringLiteral("creating CityMapPanel"));
    TYPE = QStringLiteral("CITY");
}

void CityMapPanel::setPopulation(const QString& text)
{
    // The parse runs before the assignment, so a text that makes it throw leaves the population as
    // it was.
    population = compat::parseInt(text);
}

void CityMapPanel::createMenu(QMainWindow* frame)
{
    // One bar holds every menu: takeMenuBar is called once Configure is filled, and Generate and
    // Help are added to the same bar after that.
    menuBar = new QMenuBar;
    QMenu* file = menuBar->addMenu(QStringLiteral("File"));
    addItem(file, QStringLiteral("New"), &newMI)->setShortcut(QKeySequence(QStringLiteral("Ctrl+N")));
    // The JPG export is made below but not offered in this menu.
    addFileMenuItems(file, false);

    QMenu* edit = menuBar->addMenu(QStringLiteral("Edit"));
    addItem(edit, QStringLiteral("Undo"), &undoMI)->setShortcut(QKeySequence(QStringLiteral("Ctrl+Z")));
    addItem(edit, QStringLiteral("Redo"), &redoMI)->setShortcut(QKeySequence(QStringLiteral("Ctrl+Y")));
    edit->addSeparator();
    addItem(edit, QStringLiteral("Select"), &selectMI, true);
    addItem(edit, QStringLiteral("Cut"), &cutMI)->setShortcut(QKeySequence(QStringLiteral("Ctrl+X")));
    addItem(edit, QStringLiteral("Copy"), &copyMI)->setShortcut(QKeySequence(QStringLiteral("Ctrl+C")));

    QMenu* configure = menuBar->addMenu(QStringLiteral("Configure"));
    // Each Configure item opens its dialog from its own triggered connection. The try keeps an
    // exception thrown by a dialog inside this slot, where it is only traced and never reaches Qt.
    auto opener = [this, configure](const QString& text, const std::function<void()>& open) {
        QAction* a = configure->addAction(text);
        connect(a, &QAction::triggered, this, [open] {
            try {
                open();
            } catch (const std::exception& e) {
                traceLine(QStringLiteral("configure failed: ") + QString::fromUtf8(e.what()));
            }
        });
    };
    opener(QStringLiteral("Line Styles"), [this] { openLineStylesDialog(); });
    opener(QStringLiteral("Text Styles"), [this] { openTextStylesDialog(); });
    opener(QStringLiteral("Textures"), [this] { openTexturesDialog(); });
    opener(QStringLiteral("Map Items"), [this] { openMapItemsDialog(); });
    opener(QStringLiteral("Grid/Misc"), [this] { openGridSettings(280); });
    takeMenuBar(frame);

    QMenu* generate = menuBar->addMenu(QStringLiteral("Generate"));
    addItem(generate, QStringLiteral("Mark City Center (if not highway intersection)"), &markCityCenterMI);
    addItem(generate, QStringLiteral("Harbor/Coast"), &genHarborMI);
    addItem(generate, QStringLiteral("River"), &genRiverMI);
    addItem(generate, QStringLiteral("Highways"), &genHighwaysMI);
    addItem(generate, QStringLiteral("Wall"), &genWallMI);
    addItem(generate, QStringLiteral("Streets"), &genStreetsMI);
    addItem(generate, QStringLiteral("Buildings"), &genBuildingsMI);
    addItem(generate, QStringLiteral("Vegetation"), &genVegetationMI);

    QMenu* help = menuBar->addMenu(QStringLiteral("Help"));
    addItem(help, QStringLiteral("About"), &aboutMI);
    addItem(help, QStringLiteral("Qt Version"), &versionMI);
    addItem(help, QStringLiteral("Report a Bug"), &bugReportMI);

    // Made for the shared handler and the window's set-up, but never offered in a menu.
    addItem(nullptr, QStringLiteral("Export as JPG Image"), &exportJpgMI);
    addItem(nullptr, QStringLiteral("Numbering"), &numberingMI);
    addItem(nullptr, QStringLiteral("Make New Line Widths Independent of Hex Size"), &lineWidthsIndependentMI, true)
        ->setChecked(true);
    // A QActionGroup is exclusive by default, so checking one layout unchecks the other; True
    // columns starts checked.
    layoutGroup = new QActionGroup(this);
    layoutGroup->addAction(addItem(nullptr, QStringLiteral("True columns"), &verticalStackHexesMI, true));
    layoutGroup->addAction(addItem(nullptr, QStringLiteral("True rows"), &horizontalRowHexesMI, true));
    verticalStackHexesMI->setChecked(true);
    addItem(nullptr, QStringLiteral("Use Icosahedral Template"), &icosahedralMI, true);

    // Connects the five visible menus to this canvas's event handling; the actions made with no
    // menu belong to none of them.
    for (QMenu* m : {file, edit, configure, generate, help})
        listenToMenu(m);
}

void CityMapPanel::actionPerformed(const util::ActionEvent& e)
{
    QObject* s = e.source;
    if (!s)
        return;
    if (s == aboutMI) {
        // The city's About box; the event goes no further.
        showAbout();
        return;
    }
    // New returns before the hex canvas's handler, so that handler never sees it; requestNew
    // defers the real work.
    if (s == newMI) {
        requestNew();
        return;
    }
    // Every remaining event, including the city items tested below, is given to the hex canvas's
    // handler before the city looks at it.
    HexMapPanel::actionPerformed(e);

    if (s == markCityCenterMI) {
        // OK arms the next map click to mark the centre. Cancel disarms it and also clears any
        // stored intersection point, as the prompt says.
        const bool ok = Prompter::instance().askOkCancel(
            this, Prompter::Kind::Question, QStringLiteral("Select City Center"),
            QStringLiteral("Click \"OK\" then click on the map where you'd like to center the city.\nClick "
                           "\"Cancel\" to cancel this action.  Cancel also removes any previously set city center."));
        if (ok) {
            markingCityCenter = true;
        } else {
            markingCityCenter = false;
            data->setIntersectionPt(std::nullopt);
        }
    } else if (s == genHarborMI) {
        // Harbor is the only window sized before it is centred, so it is centred at its final size
        // and not placed again.
        showGenerationWindow<GenHarborFrame>(true, QSize(), this);
    } else if (s == genRiverMI) {
        showGenerationWindow<GenRiverFrame>(false, QSize(), this, QString());
    } else if (s == genHighwaysMI) {
        showGenerationWindow<GenMainRoadsFrame>(false, QSize(), this, QString());
    } else if (s == genWallMI) {
        // Wall and Streets both need a highway crossing. Without one, an error box with no parent
        // widget is shown instead of the window.
        if (!hasCityCenter()) {
            Prompter::instance().message(
                nullptr, Prompter::Kind::Error, QStringLiteral("No Major Roads Intersect"),
                QStringLiteral("A wall is generated around a point where two major roads (highways) intersect.\n\n"
                               "You do not have any major roads that intersect."));
            return;
        }
        showGenerationWindow<GenWallFrame>(false, QSize(), this);
    } else if (s == genStreetsMI) {
        if (!hasCityCenter()) {
            Prompter::instance().message(
                nullptr, Prompter::Kind::Error, QStringLiteral("No Major Roads Intersect"),
                QStringLiteral("Streets are generated based on a major road intersection.\n\n"
                               "You do not have any major roads that intersect."));
            return;
        }
        showGenerationWindow<GenStreetsFrame>(false, QSize(), this);
    } else if (s == genBuildingsMI) {
        // Buildings opens at least 780 by 400, and larger if its table needs more room.
        showGenerationWindow<GenBuildingsFrame>(false, QSize(780, 400), this);
    } else if (s == genVegetationMI) {
        showGenerationWindow<GenVegetationFrame>(false, QSize(), this);
    }
}

bool CityMapPanel::hasCityCenter()
{
    // A highway crossing found here becomes the stored centre.
    TraceReporter reporter;
    // Each call builds a fresh generation context over the data with a tracing reporter and
    // answers from its intersection point, so this is more than a flag read.
    CityGenContext context(data, reporter);
    return context.getIntersectionPoint().has_value();
}

template <typename Frame, typename... Args>
Frame* CityMapPanel::showGenerationWindow(bool sizeBeforeCentring, QSize fixedSize, Args&&... args)
{
    // The arguments are forwarded to the window's constructor; every call here passes this canvas
    // first.
    auto* frame = new Frame(std::forward<Args>(args)...);
    // A window of the map window: it goes when the map goes, and never outlives its canvas.
    frame->setParent(parentFrame, frame->windowFlags() | Qt::Window);
    // The window deletes itself when closed, so the returned pointer must not be used after that.
    frame->setAttribute(Qt::WA_DeleteOnClose);
    // The window is centred over the canvas's parent widget when there is one, else over the map
    // window.
    QWidget* over = parentWidget() ? parentWidget() : parentFrame;
    if (sizeBeforeCentring) {
        frame->adjustSize();
        centerComponentOverContainer(frame, over);
    } else {
        centerComponentOverContainer(frame, over);
        if (fixedSize.isValid())
            // At least that size, and more for a table that needs it.
            TableSizer::fitWindow(frame, fixedSize);
        else
            frame->adjustSize();
        // Sized after centring, it may reach beyond the screen's edge now.
        WidgetUtil::placeOverMapWindow(frame, over, frame->pos());
    }
    frame->show();
    return frame;
}

void CityMapPanel::requestNew()
{
    // The question and the restart run after this handler has returned: "New" ends this window,
    // its menu and this canvas, which must not be torn down while one of them is still running.
    QPointer<ToolApplication> app(sketcher);
    if (!app)
        return;
    // app is the timer's context, so the call is dropped if the application is destroyed first; it
    // is checked again inside for the same reason.
    QTimer::singleShot(0, app, [app] {
        if (!app)
            return;
        try {
            // A failure to start the new map is traced and shown in an error box with no parent,
            // because this window is not used as its owner.
            app->requestNewMap();
        } catch (const std::exception& e) {
            traceLine(QStringLiteral("New failed: ") + QString::fromUtf8(e.what()));
            Prompter::instance().message(nullptr, Prompter::Kind::Error, QStringLiteral("Error"),
                                         QStringLiteral("A new map could not be started.\n\n")
                                             + QString::fromUtf8(e.what()));
        }
    });
}

void CityMapPanel::exportNotes()
{
    CityNotesExport::exportNotes(this);
}

} // namespace mapgen
