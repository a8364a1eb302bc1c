/*
 * Exports a map as a one-page handout: a PNG picture at a chosen print scale, then an HTML page
 * built from the map's data that names that picture. While the window is open the map data is in
 * area-selection mode, and both exportMap and closeEvent turn it off. On Export, exportMap reads
 * the two lists and asks for the PNG path. It then sets the global and per-map cell size to the
 * export scale, has renderPicture cut and draw the picture, and restores the sizes. Finally it
 * writes the PNG and only then asks for the HTML path.
 */
#include "dialogs/OnePageDungeonFrame.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "base/AppServices.h"
#include "base/Prompter.h"
#include "base/WidgetUtil.h"
#include "canvas/MapPanel.h"
#include "compat/Trace.h"
#include "dialogs/SaveChooser.h"
#include "io/MapImageExport.h"
#include "io/NotesHtml.h"
#include "io/Util.h"
#include "model/CellSize.h"
#include "model/MapData.h"
#include "render/MapRenderer.h"

namespace mapgen {

// The leading number of each entry is what entryNumber reads; the words after it are shown to the
// user only.
QStringList OnePageDungeonFrame::squaresPerInchEntries()
{
    return {QStringLiteral("10 (tiny)"), QStringLiteral("9"), QStringLiteral("8"), QStringLiteral("7"),
            QStringLiteral("6"), QStringLiteral("5 (matches some graph paper)"),
            QStringLiteral("4 (matches some other graph paper)"), QStringLiteral("3"), QStringLiteral("2"),
            QStringLiteral("1 (battlemats)")};
}

QStringList OnePageDungeonFrame::dotsPerInchEntries()
{
    return {QStringLiteral("300 (printing resolution)"), QStringLiteral("150 (medium resolution)"),
            QStringLiteral("72 (typical screen resolution)")};
}

int OnePageDungeonFrame::entryNumber(const QString& entry)
{
    // Only the text before the first space is parsed, so "300 (printing resolution)" gives 300 and
    // a bare "9" gives 9; text that is not a number gives 0, as QString::toInt does.
    const qsizetype blank = entry.indexOf(QLatin1Char(' '));
    return (blank < 0 ? entry : entry.left(blank)).toInt();
}

QString OnePageDungeonFrame::introText(bool isArea)
{
    // The area version ends with "Then s" and the other with "S", so either one joins the shared
    // "elect the following..." into a full sentence.
    return QStringLiteral("<html>")
        + (isArea ? QStringLiteral("First, select the area of the map you wish to save by clicking in the <br>upper "
                                   "left corner of the desired area and dragging to the lower right corner.<br><br>"
                                   "Then s")
                  : QStringLiteral("S"))
        + QStringLiteral("elect the following options for your map image:<ul>"
                         "<li>Squares per inch will determine how many squares will be in an inch of your image, <br>"
                         "if it is printed at the specificied resolustion.</li>"
                         "<li>Dots per inch is the resolution of the image.  The higher the number the better the <br>"
                         "quality of the image but higher numbers require more memory and create larger files.</li>"
                         "</ul></html>");
}

// Parented to the panel's frame but shown as its own top-level window through Qt::Window; mapPanel
// is a QPointer, so it reads as null if the panel is destroyed while this window is open.
OnePageDungeonFrame::OnePageDungeonFrame(MapPanel* panel, bool area)
    : QWidget(panel ? panel->getParentFrame() : nullptr, Qt::Window), mapPanel(panel), isArea(area)
{
    // Closing deletes the window; closeEvent runs first on every close path and switches selection
    // mode off.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("One Page Dungeon Wizard"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(introText(isArea)));
    auto* center = new QVBoxLayout;
    auto* spiRow = new QHBoxLayout;
    spiRow->addWidget(new QLabel(QStringLiteral("Squares per inch:")));
    squaresPerInchList = new QComboBox;
    squaresPerInchList->addItems(squaresPerInchEntries());
    spiRow->addWidget(squaresPerInchList);
    auto* dpiRow = new QHBoxLayout;
    dpiRow->addWidget(new QLabel(QStringLiteral("Dots per inch:")));
    dotsPerInchList = new QComboBox;
    dotsPerInchList->addItems(dotsPerInchEntries());
    dpiRow->addWidget(dotsPerInchList);
    center->addLayout(spiRow);
    center->addLayout(dpiRow);
    layout->addLayout(center);
    auto* south = new QHBoxLayout;
    cancelButton = new QPushButton(QStringLiteral("Cancel"));
    saveButton = new QPushButton(QStringLiteral("Export Map"));
    south->addWidget(cancelButton);
    south->addStretch(1);
    south->addWidget(saveButton);
    layout->addLayout(south);
    WidgetUtil::closeOnEscape(this, cancelButton);
    // Both buttons go through actionPerformed, which picks the action by comparing the source
    // pointer; any std::exception thrown on the way is shown as an error message instead of
    // leaving the slot.
    for (QPushButton* b : {cancelButton, saveButton}) {
        connect(b, &QPushButton::clicked, this, [this, b] {
            try {
                actionPerformed(util::ActionEvent{b, util::ActionEvent::ACTION_PERFORMED, b->text()});
            } catch (const std::exception& e) {
                Prompter::instance().message(this, Prompter::Kind::Error, QStringLiteral("Error"),
                                             QString::fromUtf8(e.what()));
            }
        });
    }
    // Selection mode lets the user drag out the area; it stays on until exportMap or closeEvent
    // ends it.
    if (mapPanel)
        mapPanel->getData()->setSelectingAreaForSave(true);
    adjustSize();
    WidgetUtil::placeOverMapWindow(this, panel);
    show();
}

void OnePageDungeonFrame::closeEvent(QCloseEvent* e)
{
    if (mapPanel)
        mapPanel->getData()->setSelectingAreaForSave(false);
    QWidget::closeEvent(e);
}

void OnePageDungeonFrame::actionPerformed(const util::ActionEvent& e)
{
    if (e.source == cancelButton) {
        close();
    } else if (e.source == saveButton) {
        exportMap();
    }
}

// Draws from a copy of the panel's render state with panelSize cleared and screenMarks off, and
// takes the whole map's size at c pixels per cell.
QImage OnePageDungeonFrame::renderPicture(int c, int w0)
{
    MapData& data = *mapPanel->getData();
    RenderState state = mapPanel->renderState();
    state.panelSize = QSize();
    state.screenMarks = false;
    const QRect whole(QPoint(0, 0), MapRenderer::mapSize(data, state, c, c));
    QRect area = whole;
    const auto start = data.getSaveAreaStartPt();
    const auto end = data.getSaveAreaEndPt();
    // The selection is used only in area mode, with both corners set and a positive old width;
    // otherwise the whole map is drawn.
    if (isArea && start && end && w0 > 0) {
        // The corners were marked at the old cell size; the cut is the export's, to the pixel.
        const QRect marked = MapImageExport::scaledArea(*start, *end, w0, w0, c, c) & whole;
        // An empty area, or one outside the map, gives the whole map.
        if (!marked.isEmpty())
            area = marked;
    }
    // Refuses an empty picture or one above MAX_PIXELS (16384 x 16384 = 268435456); the product is
    // taken in 64 bits so large sides cannot overflow int. Example: 20000 x 15000 is 300000000
    // pixels, so it throws.
    if (area.isEmpty() || qint64(area.width()) * area.height() > MAX_PIXELS)
        throw std::runtime_error("The picture would be " + std::to_string(area.width()) + " x "
                                 + std::to_string(area.height())
                                 + " pixels, too large to write; choose fewer dots or more squares per inch.");
    return MapRenderer::renderImage(data, state, area, c, c);
}

void OnePageDungeonFrame::exportMap()
{
    // Does nothing once the panel is gone.
    if (!mapPanel)
        return;
    const std::shared_ptr<MapData> data = mapPanel->getData();
    // Selection ends as soon as Export is pressed, even if the file chooser is then cancelled.
    data->setSelectingAreaForSave(false);
    const int dpi = entryNumber(dotsPerInchList->currentText());
    const int spi = entryNumber(squaresPerInchList->currentText());

    const auto picture = SaveChooser::choose(
        this, QStringLiteral("Export Map"), QStringLiteral("mymap.png"),
        util::GenericFileFilter::portableNetworkGraphic());
    // A cancelled PNG chooser returns with the window still open.
    if (!picture)
        return;

    // The picture is drawn at c pixels per cell; the map's own cell size comes back afterwards.
    const int w0 = CellSize::getHexWidth();
    const int h0 = CellSize::getHexHeight();
    const int dw0 = data->getHexWidth(), dh0 = data->getHexHeight();
    // Pixels per cell is dpi over squares per inch in integer division: 300 and 5 give 60, 72 and
    // 10 give 7; a zero squares-per-inch value falls back to one cell per inch.
    const int c = spi > 0 ? dpi / spi : dpi;
    // Sets the global cell size and the map's own width and height together, then recalculates
    // sizes and repaints the panel.
    auto setCellSize = [&](int w, int h, int dw, int dh) {
        CellSize::setHexSize(w, h);
        data->setHexWidth(dw);
        data->setHexHeight(dh);
        mapPanel->recalculateAndSetSizes();
        mapPanel->update();
    };
    setCellSize(c, c, c, c);
    QSize pictureSize;
    try {
        QImage image = renderPicture(c, w0);
        pictureSize = image.size();
        // The sizes come back before the write, so a slow or failing write does not leave the map
        // at export scale.
        setCellSize(w0, h0, dw0, dh0);
        Util::writePngFile(std::move(image), *picture, dpi);
    } catch (const std::exception& e) {
        traceLine(QStringLiteral("one-page picture failed: ") + QString::fromUtf8(e.what()));
        // Restores here too because renderPicture can throw while the export size is still set;
        // after a failed write it sets the same values again.
        setCellSize(w0, h0, dw0, dh0);
        // The picture could not be written: say so rather than closing silently.
        Prompter::instance().message(this, Prompter::Kind::Error, QStringLiteral("Error writing file"),
                                     QStringLiteral("Error writing image file: ") + QString::fromUtf8(e.what()));
        close();
        return;
    }

    const auto page = SaveChooser::choose(
        this, QStringLiteral("Export Map"), QStringLiteral("mymap.html"),
        util::GenericFileFilter(QStringLiteral("html"), QStringLiteral("HTML Web Page")));
    // Cancelling the HTML chooser keeps the window open, with the PNG already written.
    if (!page)
        return;
    try {
        // The page names the picture by file name only, with its pixel size and dpi, so it links
        // to a PNG in the same folder.
        SaveChooser::writeText(*page,
                               NotesHtml::onePagePage(*data, QFileInfo(*picture).fileName(), pictureSize, dpi));
        Prompter::instance().message(this, Prompter::Kind::Information, QStringLiteral("File Saved"),
                                     QStringLiteral("File saved successfully:\n") + *page);
    } catch (const std::exception& e) {
        Prompter::instance().message(this, Prompter::Kind::Error, QStringLiteral("Error writing file"),
                                     QStringLiteral("Error writing html file: ") + QString::fromUtf8(e.what()));
    }
    // Runs whether or not the HTML write succeeded; the window then closes.
    AppServices::setLastUsedDirectory(QFileInfo(*page).absolutePath());
    close();
}

} // namespace mapgen
