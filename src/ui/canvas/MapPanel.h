#pragma once
// The abstract canvas: one map document shown in a widget that sits in a scroll area and paints
// through the renderer at the current cell size.
//
// Jobs: while a worker changes the document (a new city being generated), the canvas must not
// read it. beginJob() switches the canvas to the last snapshot taken; the worker stops between
// its phases and the GUI thread takes a new snapshot (takeSnapshot) while the worker waits;
// endJob() goes back to painting the document itself. Mouse and key input is ignored meanwhile.
#include <QImage>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

#include "render/RenderState.h"

class QScrollArea;

namespace mapgen {

class MapData;
class Sketcher;

class MapPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr double BASE_SIZE = 300.0;

    ~MapPanel() override;

    // The process-wide current cell size in pixels.
    static int getHexWidth();
    static int getHexHeight();
    // The map type of the canvas built last: "HEX", "CITY" or "SQUARE".
    static QString TYPE;

    const std::shared_ptr<MapData>& getData() const { return data; }
    QWidget* getParentFrame() const { return parentFrame; }
    Sketcher* getSketcher() const { return sketcher; }
    void setSketcher(Sketcher* app) { sketcher = app; }
    std::optional<QString> getFile() const { return file; }
    void setFile(const std::optional<QString>& f) { file = f; }
    QWidget* getSettingsBar() const { return settingsBar; }
    void setDrawBar(QWidget* bar) { settingsBar = bar; }
    QScrollArea* getParentScrollPane() const { return parentScrollPane; }
    // The scroll area holding the canvas; the overview navigator hangs on it.
    virtual void finishOverviewSetup(QScrollArea* scrollPane);

    // The preferred size from the cell counts, the cell size and the layout.
    virtual void recalculateAndSetSizes() = 0;
    virtual bool isTrueColumns() const = 0;

    // What the painters read at paint time; the show/hide panel and settings bar fill it once
    // they exist.
    virtual RenderState renderState() const;

    // ---- jobs ----
    void beginJob();
    // GUI thread, while the worker waits: renders the document as it stands.
    void takeSnapshot();
    void endJob();
    bool isJobRunning() const { return jobRunning; }
    const QImage& getSnapshot() const { return snapshot; }
    // Paints the whole map (not the snapshot) into a new image at the current cell size.
    QImage renderWholeMap();

    // Releases what the canvas holds beyond the document: underlay images, snapshot, timers.
    virtual void release();

    QSize sizeHint() const override { return preferredSize; }

protected:
    MapPanel(std::shared_ptr<MapData> data, QWidget* parentFrame, QWidget* hexBar, Sketcher* sketcher,
             QWidget* showHidePanel);

    // Paints the part `clip` (widget pixels) of the document.
    virtual void paintMap(QPainter& g, const QRect& clip);
    void setPreferredSize(QSize size);

    void paintEvent(QPaintEvent* event) override;

    std::shared_ptr<MapData> data;
    QWidget* parentFrame = nullptr;
    QWidget* hexBar = nullptr;
    QWidget* settingsBar = nullptr;
    QWidget* showHidePanel = nullptr;
    QScrollArea* parentScrollPane = nullptr;
    QImage backgroundImageOrig;
    QImage backgroundImage;
    Sketcher* sketcher = nullptr;
    std::optional<QString> file;
    bool markingCityCenter = false;

private:
    QSize preferredSize;
    bool jobRunning = false;
    QImage snapshot;
    double snapshotScale = 1.0; // snapshot pixels per map pixel
};

} // namespace mapgen
