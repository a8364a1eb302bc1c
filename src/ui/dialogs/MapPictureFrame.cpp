/*
 * Shared base of the export and print windows: it opens as a tool window of the map window, turns
 * the document's area-selection mode on while shown and off again on close, and owns the render
 * job it starts. The checks run in a fixed order, cellSideFromFields, then cellThatFits, then
 * pictureArea, each taking the previous result, and each refusal shows its dialog and closes the
 * progress window so the user can edit and try again. A close during a running job only marks the
 * object dismissed and keeps it alive; the job's end then calls disposeIfDismissed, and dispose
 * hands both objects to deleteLater.
 */
#include "dialogs/MapPictureFrame.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <cmath>

#include "canvas/MapPanel.h"
#include "dialogs/ExportMapFrame.h"
#include "dialogs/MapRenderJob.h"
#include "dialogs/ProgressWindow.h"
#include "base/Prompter.h"
#include "io/MapImageExport.h"
#include "model/MapData.h"
#include "base/WidgetUtil.h"

namespace mapgen {

// Without a panel the window has no parent and stands on its own.
MapPictureFrame::MapPictureFrame(MapPanel* panel, const QString& cellWord, bool trueColumns, bool area)
    : QWidget(panel ? panel->window() : nullptr, Qt::Tool)
    , mapPanel(panel)
    , type(cellWord)
    , isTrueColumns(trueColumns)
    , isArea(area)
{
    // closeEvent switches this off while a job is running, so the object outlives its closed
    // window.
    setAttribute(Qt::WA_DeleteOnClose);
}

MapPictureFrame::~MapPictureFrame() = default;

void MapPictureFrame::makeResolutionFields()
{
    dotsPerInchList = new QComboBox;
    dotsPerInchList->addItems({ExportMapFrame::DPI300, ExportMapFrame::DPI250, ExportMapFrame::DPI200,
                               ExportMapFrame::DPI150, ExportMapFrame::DPI72});
    // Index 0 is the first entry, ExportMapFrame::DPI300, which is the default.
    dotsPerInchList->setCurrentIndex(0);
    squaresPerInchTF = new QLineEdit(QStringLiteral("4"));
    // Wide enough for about four digits plus 16 pixels of margin.
    squaresPerInchTF->setMaximumWidth(squaresPerInchTF->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 4 + 16);
}

void MapPictureFrame::showOverMap()
{
    if (mapPanel) {
        // closeEvent switches this mode off again, and pictureArea switches it back on after
        // refusing a selection.
        mapPanel->getData()->setSelectingAreaForSave(true);
        mapPanel->update();
    }
    adjustSize();
    WidgetUtil::placeOverMapWindow(this, mapPanel);
    WidgetUtil::showActive(this);
}

void MapPictureFrame::showProgressWindow(const QString& text)
{
    // A tool window of the map window, not of this one: it stays over the map while the job
    // runs, also once this window has been closed, and leaves the keyboard to this window.
    QWidget* owner = mapPanel ? mapPanel->window() : static_cast<QWidget*>(this);
    saveFrame = new ProgressWindow(QStringLiteral("Exporting"), text, owner);
    saveFrame->setWindowFlag(Qt::Tool);
    saveFrame->adjustSize();
    saveFrame->show();
    // The requested point is at x 400, 10 pixels below this window's frame; where it finally lands
    // is up to placeOverMapWindow.
    WidgetUtil::placeOverMapWindow(saveFrame, mapPanel, QPoint(400, y() + frameGeometry().height() + 10));
}

void MapPictureFrame::closeSaveFrame()
{
    if (saveFrame) {
        saveFrame->hide();
        // Deleted once the event loop is back, and the pointer is cleared now, so a second call
        // does nothing.
        saveFrame->deleteLater();
        saveFrame = nullptr;
    }
}

void MapPictureFrame::startJob(QSize cell, std::function<void()> work, std::function<void(std::exception_ptr)> done)
{
    // Any earlier job is destroyed here, and its destructor waits for its worker and puts the
    // canvas back.
    job = std::make_unique<MapRenderJob>(mapPanel, cell);
    job->start(std::move(work), std::move(done));
    // A closed, dismissed window is not brought back to the front.
    if (isVisible()) {
        raise();
        activateWindow();
    }
}

bool MapPictureFrame::isWorking() const
{
    return job && job->isRunning();
}

void MapPictureFrame::closeEvent(QCloseEvent* event)
{
    if (mapPanel) {
        mapPanel->getData()->setSelectingAreaForSave(false);
        mapPanel->update();
    }
    // The window goes from the screen now; a running job still reports through this object at
    // its end, so the object waits for that.
    if (isWorking()) {
        // Keeps the object alive past the close; the job's end finds the flag through
        // disposeIfDismissed.
        dismissed = true;
        setAttribute(Qt::WA_DeleteOnClose, false);
    }
    event->accept();
}

void MapPictureFrame::dispose()
{
    hide();
    // Released rather than reset, because dispose may run inside the job's own done callback; the
    // job is deleted only after control returns to the event loop.
    if (job)
        job.release()->deleteLater();
    deleteLater();
}

bool MapPictureFrame::disposeIfDismissed()
{
    if (!dismissed)
        return false;
    dispose();
    return true;
}

bool MapPictureFrame::isSquare() const
{
    // Exact, case-sensitive match; any other cell word counts as hexes.
    return type == QLatin1String("Square");
}

std::optional<double> MapPictureFrame::cellSideFromFields(int dpi, const QString& fieldWord)
{
    Prompter& prompter = Prompter::instance();
    // Nothing here means the text is not a positive number.
    const std::optional<double> p = MapImageExport::cellsPerInchOf(squaresPerInchTF->text());
    if (!p) {
        prompter.message(nullptr, Prompter::Kind::Error, fieldWord + QStringLiteral(" Per Inch Is Not a Positive Number"),
                         fieldWord + QStringLiteral(" per inch must be a positive number. Please edit it and try again."));
        closeSaveFrame();
        return std::nullopt;
    }
    const double d = MapImageExport::exactCellSide(dpi, *p);
    if (d < 1) {
        prompter.message(nullptr, Prompter::Kind::Error, fieldWord + QStringLiteral(" Per Inch Too High"),
                         QStringLiteral("At %1 dots per inch, %2 %3 per inch make each %3 smaller than one pixel.\n"
                                        "Please enter a smaller number or choose more dots per inch.")
                             .arg(dpi)
                             .arg(squaresPerInchTF->text().trimmed(), type.toLower()));
        closeSaveFrame();
        return std::nullopt;
    }
    return d;
}

std::optional<QSize> MapPictureFrame::cellThatFits(double d, bool tellSize)
{
    const MapData& data = *mapPanel->getData();
    // The picture's size is known before anything is rendered: refuse what no file can hold.
    // Worked out in reals, so that no size wraps around into one that looks small.
    const QSizeF cell = MapImageExport::exactCellSize(d, isSquare(), isTrueColumns);
    // Covers the whole map in cells, even in area mode, since the area is cut out of it later.
    const QSizeF estimate = MapImageExport::estimatedSize(cell, data.getNumHexesWide(), data.getNumHexesHigh());
    // A picture that fits has a cell far below the integers' limit (the map is a cell more).
    if (MapImageExport::fits(estimate))
        return cell.toSize();
    QString text = QStringLiteral("The system ran out of memory.\n\nTry again with a smaller \"Dots per inch\" or "
                                  "\"Squares per inch\" setting.");
    const double estW = estimate.width(), estH = estimate.height();
    // An estimate that overflowed to infinity leaves the size out of the message, and the dialog
    // is still shown.
    if (tellSize && std::isfinite(estW) && std::isfinite(estH))
        text += QStringLiteral("\n\nThe picture would be about %1 x %2 pixels.")
                    .arg(QString::number(estW, 'g', 15), QString::number(estH, 'g', 15));
    Prompter::instance().message(this, Prompter::Kind::Error, QStringLiteral("Out of Memory Error"), text);
    closeSaveFrame();
    return std::nullopt;
}

std::optional<QRect> MapPictureFrame::pictureArea(const QRect& whole, QSize mapCell, QSize cell)
{
    MapData& data = *mapPanel->getData();
    const auto start = data.getSaveAreaStartPt();
    const auto end = data.getSaveAreaEndPt();
    // Falls back to the whole map outside area mode or when either corner of the selection is
    // missing.
    if (!isArea || !start || !end)
        return whole;
    // Only what the map covers can be drawn.
    const QRect area =
        MapImageExport::scaledArea(*start, *end, mapCell.width(), mapCell.height(), cell.width(), cell.height()) & whole;
    if (area.width() < 1 || area.height() < 1) {
        Prompter::instance().message(this, Prompter::Kind::Error, QStringLiteral("No Area Selected"),
                                     QStringLiteral("The selected area is empty or lies outside the map.\n"
                                                    "Please drag from the upper left corner of the area to its lower "
                                                    "right corner and try again."));
        closeSaveFrame();
        // Switches selection back on, since the user is asked to drag a new area.
        data.setSelectingAreaForSave(true);
        return std::nullopt;
    }
    return area;
}

} // namespace mapgen
