/*
 * Prints a map, or a selected area, over one or more pages through Qt's page set-up and print
 * dialogs. savePressed checks the margin fields; runPrint then works out the print cell size and
 * reads the paper after page set-up. It takes off the margins to get a printable rectangle in
 * points and builds a PrintPanel over the chosen part of the map. The pages are printed inside a
 * job from startJob, each through PrintPanel::print, which renders only that page's tile. A
 * completion callback reports the outcome; the dialogs come from a replaceable PrintService held
 * in one static slot.
 */
#include "dialogs/PrintMapFrame.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>
#include <new>

#include "base/Prompter.h"
#include "base/WidgetUtil.h"
#include "canvas/HexMapPanel.h"
#include "canvas/MapPanel.h"
#include "compat/MemoryCeiling.h"
#include "compat/NumberText.h"
#include "compat/Trace.h"
#include "dialogs/ExportMapFrame.h"
#include "dialogs/MapRenderJob.h"
#include "dialogs/ProgressWindow.h"
#include "io/MapImageExport.h"
#include "model/CellSize.h"
#include "model/MapData.h"
#include "render/MapRenderer.h"

namespace mapgen {

namespace {

// Holds the one PrintService shared by every PrintMapFrame; it starts as the plain Qt-dialog
// service until setPrintService replaces it.
std::shared_ptr<PrintMapFrame::PrintService>& installedService()
{
    static std::shared_ptr<PrintMapFrame::PrintService> service = std::make_shared<PrintMapFrame::PrintService>();
    return service;
}

QString pointText(const std::optional<QPoint>& p)
{
    // Formats an optional corner for the trace lines: "(3,4)" when set, "null" when not.
    return p ? QStringLiteral("(%1,%2)").arg(p->x()).arg(p->y()) : QStringLiteral("null");
}

// A real number as typed in a margin field; nothing when it is not one.
std::optional<double> marginOf(const QLineEdit* field)
{
    // The text goes through compat::parseDouble; a format error, an infinity or NaN gives nothing,
    // which savePressed reports as not a number.
    double v = 0.0;
    try {
        v = compat::parseDouble(field->text());
    } catch (const compat::NumberFormatException&) {
        return std::nullopt;
    }
    if (!std::isfinite(v))
        return std::nullopt;
    return v;
}

} // namespace

// ---------------------------------------------------------------- PrintPanel

PrintMapFrame::PrintPanel::PrintPanel(std::shared_ptr<MapData> data, RenderState state, QRect area, QSize cellSize)
    : data_(std::move(data))
    , state_(std::move(state))
    , area_(area)
    , cell_(cellSize)
{
}

// Returns false when pageIndex is past the last page of the tiling for this printable rectangle;
// otherwise paints that page's tile and returns true.
bool PrintMapFrame::PrintPanel::print(QPainter& g, const QRectF& printable, int pageIndex) const
{
    // Traced sizes are the printable rectangle in points and the picture area in pixels.
    traceLine(QStringLiteral("pp.getImageableWidth():") + QString::number(printable.width()));
    traceLine(QStringLiteral("pp.getImageableHeight():") + QString::number(printable.height()));
    traceLine(QStringLiteral("this.getWidth():") + QString::number(area_.width()));
    traceLine(QStringLiteral("this.getHeight():") + QString::number(area_.height()));
    const PrintTiling pages = tiling(printable);
    if (!pages.hasPage(pageIndex))
        return false;
    // Only this page's part of the picture is rendered.
    const QRect tile = pages.tile(pageIndex).toAlignedRect() & QRect(QPoint(0, 0), area_.size());
    // Saved so the clip, translation and scale apply to this page only; the memory-failure path
    // restores before throwing so the caller's save and restore stay paired.
    g.save();
    g.setClipRect(printable, Qt::IntersectClip);
    // Moves to this page's origin, then scales so one picture pixel covers kPointsPerPixel points.
    g.translate(pages.origin(pageIndex));
    g.scale(PrintTiling::kPointsPerPixel, PrintTiling::kPointsPerPixel);
    // A tile cut to nothing by the area leaves the page blank but still counts as printed.
    if (!tile.isEmpty()) {
        // The launcher's memory ceiling, when one is set, bounds the page picture too.
        QImage image = compat::MemoryCeiling::allows(qint64(tile.width()) * tile.height() * 4)
            ? QImage(tile.size(), QImage::Format_ARGB32_Premultiplied)
            : QImage();
        if (image.isNull()) {
            g.restore();
            throw NotEnoughMemory(QStringLiteral("Not enough memory for a page of %1 x %2 pixels.")
                                      .arg(tile.width())
                                      .arg(tile.height())
                                      .toStdString());
        }
        // Pixels the renderer does not paint print as white.
        image.fill(Qt::white);
        // The tile is relative to the area, so it is shifted by the area's corner into map pixels:
        // area at (120,60) and tile (0,0,500,400) render map pixels (120,60) to (620,460).
        MapRenderer::renderInto(image, *data_, state_, tile.translated(area_.topLeft()), cell_.width(), cell_.height());
        g.drawImage(tile.topLeft(), image);
    }
    g.restore();
    return true;
}

// ---------------------------------------------------------------- print service

bool PrintMapFrame::PrintService::pageSetup(QPrinter& printer, QWidget* parent)
{
    QPageSetupDialog dialog(&printer, parent);
    // True only when the user accepts; the dialog edits the printer in place.
    return dialog.exec() == QDialog::Accepted;
}

bool PrintMapFrame::PrintService::printDialog(QPrinter& printer, QWidget* parent)
{
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

void PrintMapFrame::setPrintService(std::shared_ptr<PrintService> service)
{
    // A null argument puts back a fresh default service, so printService always has one to return.
    installedService() = service ? std::move(service) : std::make_shared<PrintService>();
}

PrintMapFrame::PrintService& PrintMapFrame::printService()
{
    return *installedService();
}

// ---------------------------------------------------------------- dialog

double PrintMapFrame::unitFactor(const QString& unit)
{
    // Points per unit: 72 per inch, and 72/2.54 per centimetre for any other unit.
    return unit == QLatin1String("inch") ? 72.0 : 28.3464567;
}

QRectF PrintMapFrame::printableArea(QSizeF paper, double left, double right, double top, double bottom)
{
    // Margins arrive in points. Example: 612 x 792 paper with 72-point margins gives the rectangle
    // at (72,72) sized 468 x 648; margins wider than the paper give a negative size, which
    // runPrint refuses.
    return QRectF(left, top, paper.width() - left - right, paper.height() - top - bottom);
}

PrintMapFrame::PrintMapFrame(MapPanel* panel, const QString& cellWord, bool trueColumns, bool area)
    : MapPictureFrame(panel, cellWord, trueColumns, area)
{
    setWindowTitle(titleFor(isArea));
    auto* layout = new QVBoxLayout(this);
    QString intro = QStringLiteral("<html>");
    intro += isArea ? QStringLiteral("First, select the area of the map you wish to print by clicking in the <br>upper left "
                                     "corner of the desired area and dragging to the lower right corner.<br><br>Then s")
                    : QStringLiteral("S");
    // type is the cell word passed in, such as Hex or Square, used both as given and in lower
    // case.
    intro += QStringLiteral("elect the following options for your printed map:") + QStringLiteral("<ul>")
        + QStringLiteral("<li>") + type + QStringLiteral(" per inch will determine how many ") + type.toLower()
        + QStringLiteral(" will be in an inch of your image.</li>")
        + QStringLiteral("<li>Dots per inch is the resolution of the image.  The higher the number the better the <br>")
        + QStringLiteral("quality of the image but higher numbers require more memory.</li>")
        + QStringLiteral("<li>Your map will temporarily resize during this process.</li>") + QStringLiteral("</ul></html>");
    auto* north = new QLabel(intro);
    north->setTextFormat(Qt::RichText);
    layout->addWidget(north);

    // Runs before the rows that place squaresPerInchTF and dotsPerInchList.
    makeResolutionFields();
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(type + QStringLiteral(" size:")));
    top->addWidget(squaresPerInchTF);
    top->addWidget(new QLabel(QStringLiteral("Entering a value < 1 (a ") + type + QStringLiteral(" larger than 1")
                              + QStringLiteral("\"") + QStringLiteral(") can take a long time to print.")));
    top->addStretch();
    layout->addLayout(top);

    auto* grid = new QGridLayout;
    // Each margin starts at 1.0 in the first unit listed, inch.
    topMargin = new QLineEdit(QStringLiteral("1.0"));
    bottomMargin = new QLineEdit(QStringLiteral("1.0"));
    leftMargin = new QLineEdit(QStringLiteral("1.0"));
    rightMargin = new QLineEdit(QStringLiteral("1.0"));
    unitCombo = new QComboBox;
    unitCombo->addItems({QStringLiteral("inch"), QStringLiteral("cm")});
    const std::pair<QString, QWidget*> rows[] = {{QStringLiteral("Top Margin:"), topMargin},
                                                 {QStringLiteral("Bottom Margin:"), bottomMargin},
                                                 {QStringLiteral("Left Margin:"), leftMargin},
                                                 {QStringLiteral("Right Margin:"), rightMargin},
                                                 {QStringLiteral("Margin Units:"), unitCombo}};
    int r = 0;
    // One label and field per row, in the array's order.
    for (const auto& [label, field] : rows) {
        grid->addWidget(new QLabel(label), r, 0);
        grid->addWidget(field, r, 1);
        ++r;
    }
    layout->addLayout(grid);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("Dots per inch:")));
    bottom->addWidget(dotsPerInchList);
    bottom->addStretch();
    layout->addLayout(bottom);

    auto* south = new QHBoxLayout;
    cancelButton = new QPushButton(QStringLiteral("Cancel"));
    saveButton = new QPushButton(QStringLiteral("Print"));
    south->addWidget(cancelButton);
    south->addStretch();
    south->addWidget(saveButton);
    layout->addLayout(south);
    // Print goes to savePressed; Cancel and Escape close the window.
    connect(saveButton, &QPushButton::clicked, this, &PrintMapFrame::savePressed);
    connect(cancelButton, &QPushButton::clicked, this, &QWidget::close);
    WidgetUtil::closeOnEscape(this, cancelButton);
    showOverMap();
}

PrintMapFrame::~PrintMapFrame()
{
    // Makes the same closeSaveFrame call the error paths use, here when the dialog is destroyed.
    closeSaveFrame();
}

PrintMapFrame* PrintMapFrame::open(MapPanel* mapPanel, bool isArea)
{
    if (!mapPanel)
        return nullptr;
    // Hex panels are recognised by qobject_cast; every other panel prints as squares.
    const bool hex = qobject_cast<HexMapPanel*>(mapPanel) != nullptr;
    return open(mapPanel, hex ? QStringLiteral("Hex") : QStringLiteral("Square"), isArea);
}

PrintMapFrame* PrintMapFrame::open(MapPanel* mapPanel, const QString& type, bool isArea)
{
    if (!mapPanel)
        return nullptr;
    // An open window with this title is returned rather than making a second one.
    if (auto* shown = qobject_cast<PrintMapFrame*>(WidgetUtil::raiseOpenWindow(mapPanel->window(), titleFor(isArea))))
        return shown;
    return new PrintMapFrame(mapPanel, type, mapPanel->isTrueColumns(), isArea);
}

QString PrintMapFrame::titleFor(bool isArea)
{
    return isArea ? QStringLiteral("Select and Print Area") : QStringLiteral("Print");
}

void PrintMapFrame::savePressed()
{
    // Ignored while a job runs, once the panel is gone, or while a render job is busy on the
    // panel.
    if (isWorking() || !mapPanel || MapRenderJob::isBusy(mapPanel))
        return;
    const auto left = marginOf(leftMargin), right = marginOf(rightMargin), top = marginOf(topMargin),
               bottom = marginOf(bottomMargin);
    // All four fields are parsed before any is checked, so one message covers every failure.
    if (!left || !right || !top || !bottom) {
        Prompter::instance().message(nullptr, Prompter::Kind::Error, QStringLiteral("Margin is Not a Number"),
                                     QStringLiteral("At least one of your margins is not a number.\nPlease fix it and retry."));
        return;
    }
    // A negative margin would put the picture outside the paper; refused before any page set-up.
    if (*left < 0 || *right < 0 || *top < 0 || *bottom < 0) {
        Prompter::instance().message(nullptr, Prompter::Kind::Error, QStringLiteral("Margin is Negative"),
                                     QStringLiteral("At least one of your margins is negative.\nPlease fix it and retry."));
        return;
    }
    try {
        // Selection ends and the panel repaints before the progress window appears.
        mapPanel->getData()->setSelectingAreaForSave(false);
        mapPanel->update();
        showProgressWindow(QStringLiteral("Creating image and saving..."));
        runPrint(*left, *right, *top, *bottom);
    } catch (const std::exception& e) {
        closeSaveFrame();
        saveButton->setEnabled(true);
        Prompter::instance().message(this, Prompter::Kind::Error, QStringLiteral("Error printing map"),
                                     QStringLiteral("There was an error while printing your map.\n\n")
                                         + QString::fromUtf8(e.what()));
    }
}

void PrintMapFrame::runPrint(double left, double right, double top, double bottom)
{
    Prompter& prompter = Prompter::instance();
    const int dpi = MapImageExport::dotsPerInchOf(dotsPerInchList->currentText());
    // A missing cell side ends the print here; the same holds for cellThatFits and pictureArea
    // below.
    const std::optional<double> d = cellSideFromFields(dpi, QStringLiteral("Hexes"));
    if (!d)
        return;
    // The cell size before printing, passed to pictureArea with the selection; square maps use the
    // width for both sides.
    const int W0 = CellSize::getHexWidth();
    int H0 = CellSize::getHexHeight();
    if (isSquare())
        H0 = W0;
    const std::optional<QSize> fitting = cellThatFits(*d, false);
    if (!fitting)
        return;
    const QSize cell = *fitting;
    MapData& data = *mapPanel->getData();

    // Shared so both job callbacks can keep it alive until each has run.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    traceLine(QStringLiteral("got printer job"));
    printService().pageSetup(*printer, this);
    traceLine(QStringLiteral("pmf:isArea:") + (isArea ? QStringLiteral("true") : QStringLiteral("false")));
    traceLine(QStringLiteral("pmf:saveAreaStartPt:") + pointText(data.getSaveAreaStartPt()));
    traceLine(QStringLiteral("pmf:saveAreaEndPt:") + pointText(data.getSaveAreaEndPt()));

    // The paper as the page set-up left it (orientation applied), the margins taken off.
    const double f = unitFactor(unitCombo->currentText());
    // The full page in points, read after page set-up so a changed paper or orientation is used.
    const QSizeF paper = printer->pageLayout().fullRect(QPageLayout::Point).size();
    traceLine(QStringLiteral("got paper"));
    const QRectF printable = printableArea(paper, left * f, right * f, top * f, bottom * f);
    traceLine(QStringLiteral("set paper:%1,%2:%3,%4")
                  .arg(printable.x())
                  .arg(printable.y())
                  .arg(printable.width())
                  .arg(printable.height()));
    // Stops when the printable rectangle is under one pixel in either direction or starts off the
    // paper.
    if (printable.width() * PrintTiling::kPixelsPerPoint < 1.0 || printable.height() * PrintTiling::kPixelsPerPoint < 1.0
        || printable.x() < 0 || printable.y() < 0) {
        prompter.message(this, Prompter::Kind::Error, QStringLiteral("Margins Too Large"),
                         QStringLiteral("Your margins leave no room to print on the page.\nPlease make them smaller "
                                        "and retry."));
        closeSaveFrame();
        return;
    }

    RenderState state = MapRenderJob::renderStateFor(mapPanel, cell);
    const QRect whole(QPoint(0, 0), MapRenderer::mapSize(data, state, cell.width(), cell.height()));
    const std::optional<QRect> area = pictureArea(whole, QSize(W0, H0), cell);
    if (!area)
        return;
    // An empty map closes the progress frame without printing.
    if (whole.isEmpty()) {
        closeSaveFrame();
        return;
    }
    auto panel = std::make_shared<PrintPanel>(mapPanel->getData(), state, *area, cell);
    // The tiling's page count is what the print dialog offers.
    const PrintTiling pages = panel->tiling(printable);

    // Full-page mode puts page coordinates at the paper's corner, so the printable rectangle's
    // margin offsets land where they were computed.
    printer->setFullPage(true);
    printer->setResolution(300);
    printer->setFromTo(1, pages.pageCount());
    if (!printService().printDialog(*printer, this)) {
        // Declined: nothing is printed and the dialog closes.
        closeSaveFrame();
        dispose();
        return;
    }
    // Dialog pages count from 1 and tiles from 0: a range of 2 to 3 prints tiles 1 and 2; a
    // to-page of 0 keeps the last tile, and a range past the end is cut to it.
    int first = 0, last = pages.pageCount() - 1;
    if (printer->printRange() == QPrinter::PageRange && printer->fromPage() > 0) {
        first = std::max(0, printer->fromPage() - 1);
        last = std::min(last, printer->toPage() > 0 ? printer->toPage() - 1 : last);
    }
    // Print stays disabled until the completion callback runs.
    saveButton->setEnabled(false);
    startJob(
        cell,
        [printer, panel, printable, first, last] {
            QPainter g;
            if (!g.begin(printer.get()))
                throw std::runtime_error("The printer could not be started.");
            // Points to device pixels: at 300 dpi one point is 300/72, about 4.17 pixels, so
            // printable and the tiling, both in points, land on the page.
            const double toDevice = printer->resolution() / 72.0;
            for (int i = first; i <= last; ++i) {
                // A new page comes before every page but the first; a refusal stops the job.
                if (i > first && !printer->newPage())
                    throw std::runtime_error("The printer refused a new page.");
                g.save();
                g.scale(toDevice, toDevice);
                panel->print(g, printable, i);
                g.restore();
            }
            if (!g.end())
                throw std::runtime_error("The printer could not finish the job.");
        },
        // The printer and the pages go on the GUI thread, once the worker has let go of them.
        [this, printer, panel](std::exception_ptr failure) {
            // Whatever the outcome, the progress frame closes and Print is enabled again.
            closeSaveFrame();
            saveButton->setEnabled(true);
            Prompter& prompter = Prompter::instance();
            if (failure) {
                QString title = QStringLiteral("Error printing map"), text;
                try {
                    // Rethrown only to pick the message: out of memory gets its own title and
                    // advice, any other std::exception its what() text.
                    std::rethrow_exception(failure);
                } catch (const std::bad_alloc&) {
                    title = QStringLiteral("Out of Memory Error");
                    text = QStringLiteral("The system ran out of memory.\n\nTry again with a smaller \"Dots per inch\" "
                                          "or \"Squares per inch\" setting.");
                } catch (const std::exception& e) {
                    text = QStringLiteral("There was an error while printing your map.\n\n") + QString::fromUtf8(e.what());
                }
                traceLine(text);
                prompter.message(this, Prompter::Kind::Error, title, text);
                // Open for another try, unless it was closed meanwhile.
                disposeIfDismissed();
                return;
            }
            // Success closes the dialog.
            dispose();
        });
}

} // namespace mapgen
