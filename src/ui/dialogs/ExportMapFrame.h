#pragma once
// The resolution-export dialog: renders the open map at the cell size that a print resolution and
// a number of cells per inch give and streams it to a PNG that records the resolution; in upload
// mode it sends the map's picture to the map-sharing service instead. "Quick Upload" uploads
// without a dialog. Rendering, writing and sending run on a worker while the dialog stays open.
#include <QImage>
#include <QString>
#include <QTransform>
#include <atomic>
#include <memory>

#include "dialogs/MapPictureFrame.h"

class QCheckBox;
class QPushButton;
class QTimer;

namespace mapgen {

class MapPanel;

class ExportMapFrame : public MapPictureFrame {
    Q_OBJECT
public:
    static const QString DPI300, DPI250, DPI200, DPI150, DPI72;
    static constexpr double SQRT_3_4 = 0.8660254037844386;

    // Builds and shows the dialog and turns the document's area selection on. `type` is the cell
    // word: "Hex" or "Square" for export, "Hexes" or "Squares" for upload.
    ExportMapFrame(MapPanel* mapPanel, const QString& type, bool isTrueColumns, bool isArea, bool isUpload);
    ~ExportMapFrame() override;

    // The menu items' entry points. "Resize and Export as PNG Image" (isArea false), "Select Area,
    // Resize and Export as PNG Image" (isArea true) and "Upload" (isUpload true, area selection
    // on): the dialog for the canvas with its cell word and layout. When that dialog is open
    // over the map window already, it is brought forward instead.
    static ExportMapFrame* open(MapPanel* mapPanel, bool isArea, bool isUpload);
    static ExportMapFrame* open(MapPanel* mapPanel, const QString& type, bool isArea, bool isUpload);
    // The dialog's title: the menu item that opens it.
    static QString titleFor(bool isArea, bool isUpload);
    // "Quick Upload": the last upload's area again, rescaled to the current cell size, sent
    // without a dialog; `type` is the upload cell word ("Hexes" or "Squares").
    static void quickUpload(MapPanel* mapPanel, const QString& type);
    // The upload step: renders the map (or its selected area) at the current cell size, at most
    // 1200 pixels on the longer side, sends it and reports; closes saveFrame and frame when given.
    static void upload(MapPanel* mapPanel, const QString& type, bool isArea, QWidget* saveFrame, QWidget* frame);

    // The image drawn through the transform, moved so that its bounds start at the origin.
    static QImage apply(const QImage& image, const QTransform& transform);

    // The service's base address (ends with "/") and the galleries; tests point them elsewhere.
    static QString uploadBase();
    static void setUploadBase(const QString& base);
    static QString galleryAddress(bool squares);

    // For tests and the menu owner.
    QCheckBox* getIsometricCheckBox() const { return isometricCheckBox; }
    // An upload runs as a job of its own, not the window's; it counts as the window's work.
    bool isWorking() const override;

protected:
    // Stops the progress text too.
    void closeSaveFrame() override;

private:
    void savePressed();
    void cancelPressed();
    // The export's GUI part: the values, the chooser, then the worker.
    void runExport();
    void exportFinished(std::exception_ptr failure, const QString& path, const QSize& picture);
    void showProgress();

    bool isUpload = false;
    // The upload started from this window runs; it disposes of the window when it has reported.
    bool uploading = false;
    QCheckBox* isometricCheckBox = nullptr;
    std::shared_ptr<std::atomic<int>> percent;
    QTimer* progressTimer = nullptr;
};

} // namespace mapgen
