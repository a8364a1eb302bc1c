/*
 * Runs the window that exports the map as a PNG file or uploads it, plus the static quick-upload
 * path. savePressed closes the area selection and shows a progress window. For a file, runExport
 * reads the resolution fields, asks for a path and starts a render job whose completion lands in
 * exportFinished. For an upload, upload renders a reduced picture in a job owned by an UploadRun
 * and posts it, reporting through a shared finish routine. A shared atomic percent carries
 * progress from the export job to a 250 ms timer that updates the progress window's text. apply
 * builds the isometric picture by mapping the whole image through an affine transform.
 */
#include "dialogs/ExportMapFrame.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <new>

#include "base/FileChooser.h"
#include "base/Prompter.h"
#include "base/WidgetUtil.h"
#include "canvas/HexMapPanel.h"
#include "canvas/MapPanel.h"
#include "compat/IntMath.h"
#include "compat/Trace.h"
#include "dialogs/MapRenderJob.h"
#include "dialogs/ProgressWindow.h"
#include "io/MapImageExport.h"
#include "io/PngStreamWriter.h"
#include "io/UploadRequest.h"
#include "io/Util.h"
#include "model/CellSize.h"
#include "model/MapData.h"
#include "render/MapRenderer.h"

namespace mapgen {

const QString ExportMapFrame::DPI300 = QStringLiteral("300 (printing resolution)");
const QString ExportMapFrame::DPI250 = QStringLiteral("250 ");
const QString ExportMapFrame::DPI200 = QStringLiteral("200 ");
const QString ExportMapFrame::DPI150 = QStringLiteral("150 (medium resolution)");
const QString ExportMapFrame::DPI72 = QStringLiteral("72 (typical screen resolution)");

namespace {

// The upload base lives in a function-local static, so setUploadBase changes the target of every
// later upload and gallery link.
QString& baseAddress()
{
    static QString base = QStringLiteral("https://maps.townsketcher.example/");
    return base;
}

// Formats sizes for the out-of-memory messages, e.g. "1200 x 800 pixels".
QString pictureText(QSize size)
{
    return QStringLiteral("%1 x %2 pixels").arg(size.width()).arg(size.height());
}

} // namespace

QString ExportMapFrame::uploadBase()
{
    return baseAddress();
}

void ExportMapFrame::setUploadBase(const QString& base)
{
    baseAddress() = base;
}

// The gallery page name is appended to the current upload base and depends only on whether the
// grid is squares.
QString ExportMapFrame::galleryAddress(bool squares)
{
    return baseAddress() + (squares ? QStringLiteral("squaregallery.jsp") : QStringLiteral("hexgallery.jsp"));
}

// The percent counter is shared with the export job's progress callback and the timer, so it
// outlives whichever of them finishes last.
ExportMapFrame::ExportMapFrame(MapPanel* panel, const QString& cellWord, bool trueColumns, bool area, bool uploadMode)
    : MapPictureFrame(panel, cellWord, trueColumns, area)
    , isUpload(uploadMode)
    , percent(std::make_shared<std::atomic<int>>(0))
{
    setWindowTitle(titleFor(isArea, isUpload));
    auto* layout = new QVBoxLayout(this);
    // The intro is assembled from fragments whose first letter depends on the branch ("Then s" or
    // "S", "Then c" or "C") before the common sentence continues.
    QString intro = QStringLiteral("<html>");
    if (!isUpload) {
        intro += isArea ? QStringLiteral("First, select the area of the map you wish to save by clicking in the <br>upper "
                                         "left corner of the desired area and dragging to the lower right "
                                         "corner.<br><br>Then s")
                        : QStringLiteral("S");
        intro += QStringLiteral("elect the following options for your map image:") + QStringLiteral("<ul>")
            + QStringLiteral("<li>") + type + QStringLiteral(" per inch will determine how many ") + type.toLower()
            + QStringLiteral(" will be in an inch of your image, <br>")
            + QStringLiteral("if it is printed at the specificied resolustion.</li>")
            + QStringLiteral("<li>Dots per inch is the resolution of the image.  The higher the number the better the <br>")
            + QStringLiteral("quality of the image but higher numbers require more memory and create larger files.</li>")
            + QStringLiteral("<li>Your map will temporarily resize during this process.</li>") + QStringLiteral("</ul></html>");
    } else {
        intro += isArea ? QStringLiteral("If you wish to only upload a portion of the image, select the area of the map you "
                                         "wish to upload by clicking in the <br>upper left corner of the desired area and "
                                         "dragging to the lower right corner.<br><br>Then c")
                        : QStringLiteral("C");
        intro += QStringLiteral("lick \"Upload Map\" to upload the map.") + QStringLiteral("</html>");
    }
    auto* north = new QLabel(intro);
    north->setTextFormat(Qt::RichText);
    layout->addWidget(north);

    makeResolutionFields();
    isometricCheckBox = new QCheckBox(QStringLiteral("Rotate & shear to make an isometric map"));
    isometricCheckBox->setChecked(false);
    // Upload mode shows no resolution fields; only export lays out the cells-per-inch field, the
    // DPI list and, for square canvases, the isometric box.
    if (!isUpload) {
        auto* center = new QWidget;
        auto* centerLayout = new QVBoxLayout(center);
        centerLayout->setContentsMargins(0, 0, 0, 0);
        auto* top = new QHBoxLayout;
        top->addWidget(new QLabel(QStringLiteral("#") + type + QStringLiteral("/inch:")));
        top->addWidget(squaresPerInchTF);
        top->addWidget(new QLabel(QStringLiteral("Entering a value < 1 (a ") + type + QStringLiteral(" larger than 1")
                                  + QStringLiteral("\"") + QStringLiteral(") can take a long time to save.")));
        top->addStretch();
        centerLayout->addLayout(top);
        auto* middle = new QHBoxLayout;
        middle->addWidget(new QLabel(QStringLiteral("Dots per inch:")));
        middle->addWidget(dotsPerInchList);
        middle->addStretch();
        centerLayout->addLayout(middle);
        // Only the square-grid canvas offers the isometric view (it is a hex canvas underneath,
        // so its cell word tells it apart).
        if (panel && type.startsWith(QLatin1String("Square")))
            centerLayout->addWidget(isometricCheckBox);
        layout->addWidget(center);
    }
    auto* south = new QHBoxLayout;
    cancelButton = new QPushButton(QStringLiteral("Cancel"));
    saveButton = new QPushButton(isUpload ? QStringLiteral("Upload Map") : QStringLiteral("Export Map"));
    south->setContentsMargins(10, 10, 10, 10);
    south->addWidget(cancelButton);
    south->addStretch();
    south->addWidget(saveButton);
    layout->addLayout(south);
    // Controls this mode does not show stay owned by the window, hidden.
    for (QWidget* w : {static_cast<QWidget*>(dotsPerInchList), static_cast<QWidget*>(squaresPerInchTF),
                       static_cast<QWidget*>(isometricCheckBox)}) {
        // A control placed in a layout already has a parent; only the ones left out are adopted
        // and hidden, so they are destroyed with this window.
        if (!w->parent()) {
            w->setParent(this);
            w->hide();
        }
    }
    connect(saveButton, &QPushButton::clicked, this, &ExportMapFrame::savePressed);
    connect(cancelButton, &QPushButton::clicked, this, &ExportMapFrame::cancelPressed);
    // Escape acts like the Cancel button.
    WidgetUtil::closeOnEscape(this, cancelButton);
    showOverMap();
}

// Stops the progress timer and closes any progress window that is still open.
ExportMapFrame::~ExportMapFrame()
{
    closeSaveFrame();
}

// Picks the cell word from the canvas class and the mode: plural for uploads ("Hexes" or
// "Squares") and singular for exports ("Hex" or "Square").
ExportMapFrame* ExportMapFrame::open(MapPanel* mapPanel, bool isArea, bool isUpload)
{
    if (!mapPanel)
        return nullptr;
    const bool hex = qobject_cast<HexMapPanel*>(mapPanel) != nullptr;
    const QString word = isUpload ? (hex ? QStringLiteral("Hexes") : QStringLiteral("Squares"))
                                  : (hex ? QStringLiteral("Hex") : QStringLiteral("Square"));
    return open(mapPanel, word, isArea, isUpload);
}

ExportMapFrame* ExportMapFrame::open(MapPanel* mapPanel, const QString& type, bool isArea, bool isUpload)
{
    if (!mapPanel)
        return nullptr;
    // The window title doubles as the key for finding an open window, so a second request raises
    // the existing window of that title instead of opening another.
    if (auto* shown = qobject_cast<ExportMapFrame*>(WidgetUtil::raiseOpenWindow(mapPanel->window(), titleFor(isArea, isUpload))))
        return shown;
    return new ExportMapFrame(mapPanel, type, mapPanel->isTrueColumns(), isArea, isUpload);
}

QString ExportMapFrame::titleFor(bool isArea, bool isUpload)
{
    return isUpload ? QStringLiteral("Upload")
           : isArea ? QStringLiteral("Select Area, Resize and Export as PNG Image")
                    : QStringLiteral("Resize and Export as PNG Image");
}

void ExportMapFrame::cancelPressed()
{
    close();
}

// Also counts an upload in flight, so savePressed ignores further presses until the upload
// reports.
bool ExportMapFrame::isWorking() const
{
    return uploading || MapPictureFrame::isWorking();
}

// Any earlier progress window is closed first, so at most one is open.
void ExportMapFrame::showProgress()
{
    closeSaveFrame();
    showProgressWindow(isUpload ? QStringLiteral("Creating image and uploading...")
                                : QStringLiteral("Creating image and saving..."));
}

void ExportMapFrame::closeSaveFrame()
{
    if (progressTimer)
        progressTimer->stop();
    MapPictureFrame::closeSaveFrame();
}

void ExportMapFrame::savePressed()
{
    // A press is ignored while this window or another job is already rendering on the same canvas.
    if (isWorking() || MapRenderJob::isBusy(mapPanel))
        return;
    try {
        if (!mapPanel)
            return;
        // Ends area selection on the document and repaints so the selection stops changing once
        // the export starts.
        mapPanel->getData()->setSelectingAreaForSave(false);
        mapPanel->update();
        showProgress();
        traceLine(QStringLiteral("ExportMapFrame run"));
        // The upload keeps Save disabled and the flag set; the upload routine closes this window
        // and the progress window when it reports.
        if (isUpload) {
            saveButton->setEnabled(false);
            uploading = true;
            upload(mapPanel, type, isArea, saveFrame, this);
            return;
        }
        runExport();
    } catch (const std::exception& e) {
        // Any exception while starting restores the window to its idle state: no progress window,
        // Save enabled, no upload flagged.
        uploading = false;
        closeSaveFrame();
        saveButton->setEnabled(true);
        Prompter::instance().message(this, Prompter::Kind::Error, QStringLiteral("Error exporting map"),
                                     QStringLiteral("There was an error while exporting your map.\n\n")
                                         + QString::fromUtf8(e.what()));
    }
}

void ExportMapFrame::runExport()
{
    // Steps, in order: read the resolution into a cell side, fit a cell size to it, ask for a
    // file, compute the picture area, then start the job. Each step can end the export by
    // returning empty, and a cancelled file chooser also closes the progress window.
    Prompter& prompter = Prompter::instance();
    const int dpi = MapImageExport::dotsPerInchOf(dotsPerInchList->currentText());
    const std::optional<double> side = cellSideFromFields(dpi, QStringLiteral("Squares"));
    if (!side)
        return;

    const int W0 = CellSize::getHexWidth();
    int H0 = CellSize::getHexHeight();
    traceLine(QStringLiteral("ExportMapFrame run: new width:") + QString::number(*side, 'g', 15));
    // Square output uses the width for both sides of the reference cell passed to pictureArea.
    if (isSquare())
        H0 = W0;
    const std::optional<QSize> fitting = cellThatFits(*side, true);
    if (!fitting)
        return;
    const QSize cell = *fitting;

    QString path;
    // Repeats until the user cancels, picks a new name, or agrees to overwrite; a name without
    // ".png" gets it appended before the existence check.
    for (;;) {
        const std::optional<QString> chosen = FileChooser::saveFile(
            this, QStringLiteral("Export Map"), QStringLiteral("mymap.png"),
            {util::GenericFileFilter::portableNetworkGraphic().nameFilter()});
        if (!chosen) {
            closeSaveFrame();
            return;
        }
        path = *chosen;
        if (!path.endsWith(QStringLiteral(".png")))
            path += QStringLiteral(".png");
        if (!QFileInfo::exists(path))
            break;
        if (prompter.askOkCancel(this, Prompter::Kind::Plain, QStringLiteral("Overwrite File?"),
                                 QStringLiteral("A file with that name already exists.  Overwrite it?")))
            break;
    }

    MapData& data = *mapPanel->getData();
    // The render state and whole-map rectangle are computed at the new cell size, so the chosen
    // area is in output pixels.
    RenderState state = MapRenderJob::renderStateFor(mapPanel, cell);
    const QRect whole(QPoint(0, 0), MapRenderer::mapSize(data, state, cell.width(), cell.height()));
    // pictureArea maps the on-screen selection from the current cell size (W0 x H0) to the new
    // one; an empty result abandons the export.
    const std::optional<QRect> chosenArea = pictureArea(whole, QSize(W0, H0), cell);
    if (!chosenArea)
        return;
    const QRect area = *chosenArea;
    traceLine(QStringLiteral("ExportMapFrame run: getting image"));

    const int dpiValue = dpi;
    const bool isometric = isometricCheckBox->isChecked();
    const QSize picture = area.size();
    // The job captures the document's shared pointer and plain values only, so it keeps the map
    // data alive and does not touch this window's widgets.
    std::shared_ptr<MapData> document = mapPanel->getData();
    auto progress = percent;
    progress->store(0);
    saveButton->setEnabled(false);
    // The timer is created on the first export and reused. It reads the atomic percent every 250
    // ms; closeSaveFrame stops it.
    if (!progressTimer) {
        progressTimer = new QTimer(this);
        progressTimer->setInterval(250);
        connect(progressTimer, &QTimer::timeout, this, [this] {
            if (saveFrame)
                saveFrame->setText(QStringLiteral("Creating image and saving... %1%").arg(percent->load()));
        });
    }
    progressTimer->start();
    // The first function does the work; the second receives the work's exception, null on success,
    // and reports through exportFinished.
    startJob(
        cell,
        [document, state, area, cell, path, dpiValue, isometric, progress] {
            // The isometric path renders the whole area into one image before shearing and writing
            // it row by row; the plain path lets writePng produce the file itself.
            if (isometric) {
                // The shear needs the whole picture at once.
                QImage image = MapRenderer::renderImage(*document, state, area, cell.width(), cell.height());
                if (image.isNull())
                    throw NotEnoughMemory("Not enough memory for a picture of " + pictureText(area.size()).toStdString());
                // Positional constructor: each point maps to x' = SQRT_3_4·x − SQRT_3_4·y and y' =
                // 0.5·x + 0.5·y, which apply then shifts into view.
                image = apply(image, QTransform(SQRT_3_4, 0.5, -SQRT_3_4, 0.5, 0, 0));
                PngStreamWriter writer(path, image.width(), image.height(), dpiValue);
                writer.writeRows(image);
                writer.finish();
                return;
            }
            MapImageExport::Options options;
            options.dpi = dpiValue;
            options.progress = [progress](int done, int total) {
                // The 64-bit product keeps large row counts from overflowing, and max(1, total)
                // avoids division by zero. For example, done 3 of total 8 stores 37.
                progress->store(int(qint64(done) * 100 / std::max(1, total)));
            };
            MapImageExport::writePng(*document, state, area, cell.width(), cell.height(), path, options);
        },
        [this, path, picture](std::exception_ptr failure) { exportFinished(failure, path, picture); });
}

// Runs when the job ends. It closes the progress window and re-enables Save, then classifies any
// failure into an out-of-memory or general message before showing it.
void ExportMapFrame::exportFinished(std::exception_ptr failure, const QString& path, const QSize& picture)
{
    traceLine(QStringLiteral("ExportMapFrame run: got image"));
    closeSaveFrame();
    saveButton->setEnabled(true);
    Prompter& prompter = Prompter::instance();
    if (failure) {
        QString title = QStringLiteral("Error exporting map");
        QString text;
        try {
            // Rethrowing lets the catch clauses tell allocation failures and NotEnoughMemory,
            // which get the out-of-memory advice, from other errors.
            std::rethrow_exception(failure);
        } catch (const std::bad_alloc&) {
            title = QStringLiteral("Out of Memory Error");
            text = QStringLiteral("The system ran out of memory.\n\nTry again with a smaller \"Dots per inch\" or "
                                  "\"Squares per inch\" setting.\n\nThe picture is ")
                + pictureText(picture) + QStringLiteral(".");
        } catch (const NotEnoughMemory& e) {
            title = QStringLiteral("Out of Memory Error");
            text = QStringLiteral("The system ran out of memory.\n\nTry again with a smaller \"Dots per inch\" or "
                                  "\"Squares per inch\" setting.\n\n")
                + QString::fromUtf8(e.what());
        } catch (const std::exception& e) {
            text = QStringLiteral("There was an error while exporting your map.\n\n") + QString::fromUtf8(e.what());
        } catch (...) {
            text = QStringLiteral("There was an error while exporting your map.");
        }
        traceLine(text);
        prompter.message(this, Prompter::Kind::Error, title, text);
        // Open for another try, unless it was closed meanwhile.
        disposeIfDismissed();
        return;
    }
    // Hidden before the success message so the dialog no longer sits over the map while the
    // message is shown.
    hide();
    prompter.message(this, Prompter::Kind::Information, QStringLiteral("File Saved"),
                     QStringLiteral("File saved successfully:\n") + path);
    FileChooser::rememberFile(path);
    // This runs inside the job's own end; it goes once that has returned.
    dispose();
}

// Maps the four corners through t, takes their bounding box and shifts the transform so the box
// starts at (0,0). The output is the box's size rounded up, with uncovered pixels left
// transparent.
QImage ExportMapFrame::apply(const QImage& image, const QTransform& t)
{
    const int w = image.width(), h = image.height();
    const QPointF first = t.map(QPointF(0, 0));
    double left = first.x(), top = first.y(), right = first.x(), bottom = first.y();
    for (const QPointF corner : {QPointF(0, h), QPointF(w, 0), QPointF(w, h)}) {
        const QPointF p = t.map(corner);
        left = std::min(left, p.x());
        top = std::min(top, p.y());
        right = std::max(right, p.x());
        bottom = std::max(bottom, p.y());
    }
    const QRectF bounds(left, top, right - left, bottom - top);
    const QTransform drawing = t * QTransform::fromTranslate(-bounds.x(), -bounds.y());
    // With the isometric transform, the corners of a w x h image give a width of SQRT_3_4·(w+h)
    // and a height of (w+h)/2. For example, 100x50 becomes ceil(150·SQRT_3_4) x 75, shifted right
    // by 50·SQRT_3_4.
    const int width = int(std::ceil(bounds.width()));
    const int height = int(std::ceil(bounds.height()));
    traceLine(QString(62, QLatin1Char('=')));
    traceLine(QStringLiteral("image: %1x%2, %3 bits per pixel").arg(w).arg(h).arg(image.depth()));
    traceLine(QStringLiteral("transform: [[%1, %2, %3], [%4, %5, %6]]")
                  .arg(drawing.m11())
                  .arg(drawing.m21())
                  .arg(drawing.dx())
                  .arg(drawing.m12())
                  .arg(drawing.m22())
                  .arg(drawing.dy()));
    traceLine(QStringLiteral("size=%1,%2").arg(width).arg(height));
    // A non-invertible transform or an output under one pixel returns the input image unchanged.
    if (!drawing.isInvertible() || width < 1 || height < 1)
        return image;
    QImage out(width, height, QImage::Format_ARGB32_Premultiplied);
    // A null image means the allocation failed; the size is reported in the message.
    if (out.isNull())
        throw NotEnoughMemory("Not enough memory for a picture of " + pictureText(QSize(width, height)).toStdString());
    out.fill(Qt::transparent);
    QPainter g(&out);
    g.setRenderHint(QPainter::SmoothPixmapTransform, true);
    g.setTransform(drawing);
    g.drawImage(0, 0, image);
    return out;
}

// ---------------------------------------------------------------- upload

namespace {

// One upload in flight per canvas; deletes itself when it has reported.
class UploadRun : public QObject {
public:
    // The job is created for the canvas with an empty size. The run object is parented to the
    // canvas, so it is destroyed with the canvas if not deleted earlier.
    explicit UploadRun(MapPanel* canvas)
        : job(canvas, QSize())
    {
    }
    MapRenderJob job;
};

} // namespace

void ExportMapFrame::quickUpload(MapPanel* mapPanel, const QString& type)
{
    // Repeats the last upload. If an area was stored with the cell size of that time, the area is
    // rescaled to the current cell size and becomes the save area.
    if (!mapPanel || MapRenderJob::isBusy(mapPanel))
        return;
    MapData& data = *mapPanel->getData();
    const auto start = data.getLastUploadAreaStartPt();
    const auto end = data.getLastUploadAreaEndPt();
    const auto sizes = data.getLastUploadSizes();
    if (start && end && sizes && sizes->x() > 0 && sizes->y() > 0) {
        const qint64 wd = data.getHexWidth(), hd = data.getHexHeight();
        // Scales by the ratio of current to stored cell size, in 64-bit before the division. For
        // example, (120,60) stored at 40x40 becomes (180,90) at 60x60.
        auto rescale = [&](QPoint p) {
            return QPoint(int(p.x() * wd / sizes->x()), int(p.y() * hd / sizes->y()));
        };
        data.setSaveAreaStartPt(rescale(*start));
        data.setSaveAreaEndPt(rescale(*end));
    }
    // Uploads the stored area when a save area is set, otherwise the whole map; no window is
    // passed, so nothing is closed besides the job itself.
    upload(mapPanel, type, data.getSaveAreaStartPt().has_value(), nullptr, nullptr);
}

void ExportMapFrame::upload(MapPanel* mapPanel, const QString& type, bool isArea, QWidget* saveFrame, QWidget* frame)
{
    // Shared by the dialog and quick upload. It renders the chosen area at an upload size in a
    // background job, posts it, and reports through finish, which also clears the save area and
    // closes the given windows.
    if (!mapPanel)
        return;
    QPointer<QWidget> progress(saveFrame), dialog(frame);
    // QPointer guards let the closing step skip windows that were destroyed meanwhile.
    auto closeWindows = [progress, dialog] {
        if (progress) {
            progress->hide();
            progress->deleteLater();
        }
        if (dialog) {
            dialog->hide();
            dialog->deleteLater();
        }
    };
    // A busy canvas ends the attempt quietly, only closing the windows.
    if (MapRenderJob::isBusy(mapPanel)) {
        closeWindows();
        return;
    }
    MapData& data = *mapPanel->getData();
    const int W = CellSize::getHexWidth(), H = CellSize::getHexHeight();
    RenderState state = MapRenderJob::renderStateFor(mapPanel, QSize(W, H));
    const QRect whole(QPoint(0, 0), MapRenderer::mapSize(data, state, W, H));
    QRect area = whole;
    const auto start = data.getSaveAreaStartPt();
    const auto end = data.getSaveAreaEndPt();
    // An area upload is remembered with the cell size of the moment so quickUpload can rescale it
    // later; a whole-map upload clears that memory.
    if (isArea && start && end) {
        data.setLastUploadAreaStartPt(start);
        data.setLastUploadAreaEndPt(end);
        data.setLastUploadSizes(QPoint(W, H));
        // With all scale factors at 1 the selection stays in current pixels, and intersecting with
        // the whole map drops any part outside it.
        area = MapImageExport::scaledArea(*start, *end, 1, 1, 1, 1) & whole;
    } else {
        data.setLastUploadAreaStartPt(std::nullopt);
        data.setLastUploadAreaEndPt(std::nullopt);
        data.setLastUploadSizes(std::nullopt);
    }
    // The cell word picks the ID's letter prefix ("D" for squares, "H" otherwise) and the gallery
    // named in the success message.
    const bool squares = type.toLower() == QLatin1String("squares");
    const QString id = (squares ? QStringLiteral("D") : QStringLiteral("H")) + QString::number(data.getUploadId());
    const int uploadId = data.getUploadId();
    const QString base = uploadBase();
    const bool elevation = state.showElevation;

    // The canvas is captured through a QPointer, so the save-area reset is skipped if the canvas
    // is gone by the time the reply arrives.
    auto finish = [mapPanel = QPointer<MapPanel>(mapPanel), closeWindows](const QString& reply, const QString& base,
                                                                         bool squares, int uploadId) {
        Prompter& prompter = Prompter::instance();
        // Success is recognised only by the reply starting with the base followed by "X"; any
        // other text, including error texts built here, is shown as a failure.
        if (reply.startsWith(base + QStringLiteral("X")))
            prompter.message(nullptr, Prompter::Kind::Information, QStringLiteral("Upload Successful"),
                             QStringLiteral("<html>Image uploaded. Go to the following address:<br>")
                                 + galleryAddress(squares) + QStringLiteral(" and enter ID: ") + QString::number(uploadId)
                                 + QStringLiteral("</html>"));
        else
            prompter.message(nullptr, Prompter::Kind::Information, QStringLiteral("Upload Failed"),
                             QStringLiteral("<html>Image failed to upload:<br>") + reply + QStringLiteral("</html>"));
        if (mapPanel) {
            mapPanel->getData()->setSaveAreaEndPt(std::nullopt);
            mapPanel->getData()->setSaveAreaStartPt(std::nullopt);
            mapPanel->update();
        }
        closeWindows();
    };
    // An empty intersection is reported as a failed upload without starting a job.
    if (area.width() < 1 || area.height() < 1) {
        finish(QStringLiteral("Error the selected area is empty"), base, squares, uploadId);
        return;
    }

    auto* run = new UploadRun(mapPanel);
    run->setParent(mapPanel);
    // The job writes the server reply here and the end function reads it; both hold the same
    // shared string.
    auto reply = std::make_shared<QString>();
    std::shared_ptr<MapData> document = mapPanel->getData();
    run->job.start(
        [document, state, area, W, H, base, id, elevation, reply] {
            // Rendered straight at the size that is sent, so a large map never exists whole.
            const QSize size = MapImageExport::uploadSize(area.size());
            QImage image(size, QImage::Format_ARGB32_Premultiplied);
            if (image.isNull())
                throw NotEnoughMemory("Not enough memory for the upload picture");
            image.fill(Qt::transparent);
            // The renderer is given the ratio of upload width to area width. For example, if
            // uploadSize returns 2000 pixels wide for a 4000-pixel area, the scale is 0.5.
            const double scale = double(size.width()) / area.width();
            MapRenderer::renderInto(image, *document, state, area, W, H, scale);
            if (elevation)
                image = Util::getPerspectiveImage(image);
            *reply = UploadRequest::postFile(Util::toBufferedImage(image), QStringLiteral("png"), base, id);
        },
        [run, reply, finish, base, squares, uploadId](std::exception_ptr failure) {
            // An exception replaces the reply with "Error " and its text, which finish then shows
            // as a failed upload. The run object is deleted once finish has reported.
            QString text = *reply;
            if (failure) {
                try {
                    std::rethrow_exception(failure);
                } catch (const std::exception& e) {
                    text = QStringLiteral("Error ") + QString::fromUtf8(e.what());
                } catch (...) {
                    text = QStringLiteral("Error");
                }
            }
            finish(text, base, squares, uploadId);
            run->deleteLater();
        });
}

} // namespace mapgen
