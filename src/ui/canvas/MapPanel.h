#pragma once
// The abstract canvas: one map document shown in a widget that sits in a scroll area and paints
// through the renderer at the current cell size.
//
// Jobs: while a worker changes the document (a new city being generated), the canvas must not
// read it. beginJob() switches the canvas to the last snapshot taken; the worker stops between
// its phases and the GUI thread takes a new snapshot (takeSnapshot) while the worker waits;
// endJob() goes back to painting the document itself. Mouse and key input is ignored meanwhile.
//
// Side panels: the canvas listens to the settings bar's size, opacity, underlay, zoom and
// game-master-only controls (setDrawBar) and to the palette's custom-line widgets and selection
// buttons, and reads the show/hide panel, the bar and the palette on every paint.
#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

#include "panels/CanvasLink.h"
#include "util/ActionEvent.h"
#include "render/RenderState.h"

class QMouseEvent;
class QScrollArea;

namespace mapgen {

class HexBar;
class MapData;
namespace model {
class Note;
}
class SettingsBar;
class ShowHidePanel;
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
    HexBar* getHexBar() const;
    SettingsBar* getSettingsBar() const;
    ShowHidePanel* getShowHidePanel() const;
    // Keeps the settings bar and listens to its controls. Without a tracing image the opacity
    // spinner goes to 100, so the map is painted whole.
    void setDrawBar(SettingsBar* bar);
    // What the palette and the side panels need from this canvas.
    CanvasLink canvasLink();

    // The change handler of the bar's spinners and the palette's custom-line widgets and
    // selection buttons; `source` is the widget that changed.
    void stateChanged(QObject* source);
    // The zoom buttons: double or halve the cell size, refused past 600 or below 10 pixels.
    void zoomIn();
    void zoomOut();
    // The settings bar's "Show GM Only Objects" (false without a bar).
    bool isGMOnly() const;
    // The palette's select-map-item tool (false without a palette).
    bool isSelectingMapItem() const;
    // Map items are always drawn and measured with classic icons off.
    bool isClassicIconsSet() const { return false; }
    QScrollArea* getParentScrollPane() const { return parentScrollPane; }
    // The scroll area holding the canvas; the overview navigator hangs on it.
    virtual void finishOverviewSetup(QScrollArea* scrollPane);

    // The right-button action; column and row are -1 when no cell is under the pointer.
    virtual void rightMouseClicked(QMouseEvent* e, int column, int row);
    // The map window's one action handler: its menu items, the palette's editing buttons and the
    // settings bar's zoom buttons report here.
    virtual void actionPerformed(const util::ActionEvent& e);
    // The note tool: opens the note editor on the note and shows it.
    virtual void openNoteEditor(const std::shared_ptr<model::Note>& note);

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
    // A worker that owns the document renders its own snapshot (no widget read) and hands the
    // image to the GUI thread, which shows it while the job runs; scale is snapshot pixels per
    // map pixel.
    static QImage renderSnapshot(MapData& document, const RenderState& state, int cellWidth, int cellHeight,
                                 double& scale);
    void showSnapshot(const QImage& image, double scale);
    void endJob();
    bool isJobRunning() const { return jobRunning; }
    const QImage& getSnapshot() const { return snapshot; }
    // Paints the whole map (not the snapshot) into a new image at the current cell size.
    QImage renderWholeMap();

    // Releases what the canvas holds beyond the document: underlay images, snapshot, timers.
    virtual void release();

    QSize sizeHint() const override { return preferredSize; }

protected:
    MapPanel(std::shared_ptr<MapData> data, QWidget* parentFrame, HexBar* hexBar, Sketcher* sketcher,
             ShowHidePanel* showHidePanel);

    // Paints the part `clip` (widget pixels) of the document.
    virtual void paintMap(QPainter& g, const QRect& clip);
    void setPreferredSize(QSize size);

    void paintEvent(QPaintEvent* event) override;

    std::shared_ptr<MapData> data;
    QWidget* parentFrame = nullptr;
    QPointer<HexBar> hexBar;
    QPointer<SettingsBar> settingsBar;
    QPointer<ShowHidePanel> showHidePanel;
    QScrollArea* parentScrollPane = nullptr;
    QImage backgroundImageOrig;
    QImage backgroundImage;
    Sketcher* sketcher = nullptr;
    std::optional<QString> file;
    bool markingCityCenter = false;

private:
    void listenToPalette();
    // One refused cell-size change: the message box, then the old size everywhere again.
    void refuseSizeChange(const QString& title, const QString& message, int oldValue, bool width);
    void cellWidthChanged(int value);
    void cellHeightChanged(int value);
    void underlayChanged(QObject* source);
    void currentLineChanged(QObject* source);
    // The zoom step, run on the event thread after the button's handler: the new cell size in
    // the document, process-wide and in the bar's spinners, then the old view's centre scrolled
    // back into view.
    void applyZoom(bool in);
    // The part of the canvas the scroll area shows.
    QRect visibleRect() const;
    void scrollRectToVisible(const QRect& r);

    QSize preferredSize;
    bool jobRunning = false;
    QImage snapshot;
    double snapshotScale = 1.0; // snapshot pixels per map pixel
    // The frame the map is rendered into before it is copied onto the widget; kept between
    // paints so that scrolling does not allocate one per step.
    QImage frame;
};

} // namespace mapgen
