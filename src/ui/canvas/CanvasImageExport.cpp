/*
 * Exports the canvas's map as a PNG or JPG file. exportImage asks for a path, then on the GUI
 * thread takes the shared map data, a render state and the map area at the current cell size. A
 * MapRenderJob worker renders and writes the file, and a completion callback on the job reports
 * success or the failure, sorted by type, and then deletes the job. withExtension and
 * outOfMemoryText are the text helpers: the second builds the memory-failure message from the
 * ceiling that MemoryCeiling reports, or from its absence.
 */
#include "canvas/CanvasImageExport.h"

#include <QFileInfo>
#include <QPainter>
#include <memory>
#include <new>

#include "base/AppServices.h"
#include "base/Prompter.h"
#include "canvas/MapPanel.h"
#include "compat/MemoryCeiling.h"
#include "compat/Trace.h"
#include "dialogs/MapRenderJob.h"
#include "dialogs/SaveChooser.h"
#include "io/MapImageExport.h"
#include "io/Util.h"
#include "model/CellSize.h"
#include "model/MapData.h"
#include "render/MapRenderer.h"

namespace mapgen {

QString CanvasImageExport::withExtension(const QString& chosen, const QString& ext)
{
    const QString suffix = QStringLiteral(".") + ext;
    // The extension is added only when missing: "city" with "png" gives "city.png", and "city.png"
    // stays as it is; "city.PNG" still gets ".png" appended, because the comparison is
    // case-sensitive.
    return chosen.endsWith(suffix) ? chosen : chosen + suffix;
}

QString CanvasImageExport::outOfMemoryText(const QString& detail)
{
    QString text = QStringLiteral("Tilesketcher doesn't have enough memory to export your map as an image file.\n");
    if (!detail.isEmpty())
        text += detail + QLatin1Char('\n');
    // The launcher's largest choice, as its list shows it; a ceiling below it can still be raised.
    constexpr qint64 largestChoiceMb = 16000;
    const std::optional<qint64> ceiling = compat::MemoryCeiling::bytes();
    // Bytes shifted right by 20 are mebibytes: a ceiling of 2147483648 gives 2048, which is at
    // least 1000 and is written as 2048 / 1000.0 to one decimal, "2.0 GB".
    const qint64 ceilingMb = ceiling ? *ceiling >> 20 : 0;
    // Three texts: a ceiling below the largest choice, a ceiling at or above it, and no ceiling at
    // all.
    if (ceiling && ceilingMb < largestChoiceMb) {
        // Written the way the launcher's list writes its amounts: "750 MB", "2.5 GB".
        const QString amount = ceilingMb >= 1000 ? QString::number(double(ceilingMb) / 1000.0, 'f', 1) + " GB"
                                                 : QString::number(ceilingMb) + " MB";
        text += QStringLiteral("\nThis program was started by the memory-size launcher with %1 of memory. To give it "
                               "more, save your map, close this program and start the launcher, townsketcherpb, "
                               "again: in its box \"Launch Townsketcher\" choose a larger amount under \"Select "
                               "the amount of memory to use:\", up to \"16.0 GB\", and press OK.\n")
                    .arg(amount);
    } else if (ceiling) {
        // At the largest ceiling the launcher cannot give more: the computer's own memory ran out.
        text += QStringLiteral("\nThis program was started by the memory-size launcher, townsketcherpb, with its "
                               "largest amount, \"16.0 GB\": close other programs to free memory and export "
                               "again.\n");
    } else {
        // Started without the launcher there is no ceiling of the program's own; the launcher is
        // still the one place where its memory is chosen.
        text += QStringLiteral("\nThe memory Townsketcher may use is chosen in its memory-size launcher: start "
                               "townsketcherpb, in its box \"Launch Townsketcher\" choose the largest amount your "
                               "computer has under \"Select the amount of memory to use:\", and press OK. Started "
                               "without the launcher, as now, it may already use all the memory your computer has "
                               "free: close other programs as well and export again.\n");
    }
    text += QStringLiteral("\nYou can also make the cells smaller (zoom out) and export again, or use \"Resize and "
                           "Export as PNG Image\", which needs far less memory.");
    return text;
}

void CanvasImageExport::exportImage(MapPanel* canvas, const util::GenericFileFilter& filter)
{
    // When a render job is already running on this canvas the call returns silently, without
    // opening the chooser.
    if (!canvas || MapRenderJob::isBusy(canvas))
        return;
    const QString ext = filter.getExtension();
    const bool png = ext == QLatin1String("png");
    // Titled by the menu item that asked for it.
    const std::optional<QString> chosen = SaveChooser::choose(
        canvas, png ? QStringLiteral("Export Current Size as PNG Image") : QStringLiteral("Export as JPG Image"),
        QStringLiteral("mymap.") + ext, filter);
    if (!chosen)
        return;
    const QString path = *chosen;

    // The cell size is read once here and captured by value, so the worker renders at these sizes
    // even if the zoom changes during the export.
    const int W = CellSize::getHexWidth(), H = CellSize::getHexHeight();
    std::shared_ptr<MapData> document = canvas->getData();
    const RenderState state = MapRenderJob::renderStateFor(canvas, QSize(W, H));
    const QRect area(QPoint(0, 0), MapRenderer::mapSize(*document, state, W, H));
    // An empty map area ends the export silently: no file is written and no message is shown.
    if (area.isEmpty())
        return;
    const bool jpg = !png;
    // JPG keeps no transparency: the picture is laid on the map's background first.
    const QColor ground = jpg ? state.mapBackground : QColor();
    // The QPointer lets the report appear without a parent when the canvas is gone by the time the
    // job ends.
    QPointer<MapPanel> owner(canvas);
    auto* job = new MapRenderJob(canvas, QSize());
    job->setParent(canvas);
    job->start(
        [document, state, area, W, H, path, ext, jpg, ground] {
            // Set only for the worker's paint: the window's snapshot is taken before it starts.
            document->setPaintingImage(true);
            // The guard resets the flag on every exit from the worker: the early PNG return, the
            // normal end, or an exception thrown by the render or the write.
            struct Clear {
                MapData& d;
                ~Clear() { d.setPaintingImage(false); }
            } clear{*document};
            // PNG without elevation goes straight to writePng with default options and skips the
            // full-size QImage below; only elevation or JPG needs the whole picture in memory at
            // once.
            if (!state.showElevation && !jpg) {
                MapImageExport::Options options;
                MapImageExport::writePng(*document, state, area, W, H, path, options);
                return;
            }
            QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
            // A null image means the allocation failed; it is thrown as NotEnoughMemory with the
            // size, so the message can name it.
            if (image.isNull())
                throw NotEnoughMemory(QStringLiteral("A picture of %1 x %2 pixels could not be allocated.")
                                          .arg(area.width())
                                          .arg(area.height())
                                          .toStdString());
            image.fill(Qt::transparent);
            MapRenderer::renderInto(image, *document, state, area, W, H);
            if (state.showElevation)
                image = Util::getPerspectiveImage(image);
            if (jpg) {
                // RGB32 has no alpha: drawing the ARGB picture over the filled background lays its
                // transparent pixels onto the map background instead of leaving them undefined.
                QImage flat(image.size(), QImage::Format_RGB32);
                flat.fill(ground);
                QPainter g(&flat);
                g.drawImage(0, 0, image);
                g.end();
                image = flat;
            }
            Util::saveBufferedImage(image, ext, path);
        },
        [job, owner, path](std::exception_ptr failure) {
            QWidget* parent = owner;
            Prompter& prompter = Prompter::instance();
            if (!failure) {
                prompter.message(parent, Prompter::Kind::Information, QStringLiteral("File Saved"),
                                 QStringLiteral("File saved successfully."));
                // The last used folder is updated only after a successful save.
                AppServices::setLastUsedDirectory(QFileInfo(path).absolutePath());
            } else {
                try {
                    // The failure is rethrown to sort it by type: bad_alloc gets the memory text
                    // without detail, NotEnoughMemory the memory text with its size, and any other
                    // std::exception the general message with its text.
                    std::rethrow_exception(failure);
                } catch (const std::bad_alloc&) {
                    traceLine(QStringLiteral("out of memory exporting the map"));
                    prompter.message(parent, Prompter::Kind::Error, QStringLiteral("Error exporting map"),
                                     outOfMemoryText(QString()));
                } catch (const NotEnoughMemory& e) {
                    traceLine(QString::fromUtf8(e.what()));
                    prompter.message(parent, Prompter::Kind::Error, QStringLiteral("Error exporting map"),
                                     outOfMemoryText(QString::fromUtf8(e.what())));
                } catch (const std::exception& e) {
                    traceLine(QString::fromUtf8(e.what()));
                    prompter.message(parent, Prompter::Kind::Error, QStringLiteral("Error exporting map"),
                                     QStringLiteral("There was an error while exporting your map.\n\n")
                                         + QString::fromUtf8(e.what()));
                }
            }
            // The job is released after the report in both outcomes, through the event loop rather
            // than inside its own callback.
            job->deleteLater();
        });
}

} // namespace mapgen
