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
#include <QPoint>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

#include "model/Contour.h"
#include "model/Line.h"
#include "model/MapItem.h"
#include "model/Text.h"
#include "panels/CanvasLink.h"
#include "util/ActionEvent.h"
#include "render/RenderState.h"

class QAbstractButton;
class QFocusEvent;
class QKeyEvent;
class QMouseEvent;
class QScrollArea;
class QSpinBox;

namespace mapgen {

class CanvasBrush;
class HexBar;
class LineEditor;
class ContourEditor;
class MapData;
namespace model {
class Note;
}
class SettingsBar;
class ShowHidePanel;
class ToolApplication;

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
    ToolApplication* getSketcher() const { return sketcher; }
    void setSketcher(ToolApplication* app) { sketcher = app; }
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
    // GUI thread, while the worker waits: renders the document as it stands. visibleOnly: only
    // the part of the map the window shows (the rest shows grey until the next snapshot), which
    // costs the waiting worker a fraction of a whole large map.
    void takeSnapshot(bool visibleOnly = false);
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

    // ---- geometry, supplied by the grid canvas ----
    // The cell (column, row) under a pixel point, or none.
    virtual std::optional<QPoint> getSelectedHex(int x, int y) const = 0;
    // Left and top edge of a cell's box in pixels.
    virtual int getHexPointX(int column, int row) const = 0;
    virtual int getHexPointY(int column, int row) const = 0;
    // A pixel point snapped to the grid's lattice, in model units.
    virtual QPoint normalizePoint(QPointF pixel) const = 0;
    // The snapped-line click: the snapped point joins the current line (nothing without one).
    virtual void drawSnap(QMouseEvent* e) = 0;

    // ---- small accessors ----
    QColor getBorderColor() const;
    void setBorderColor(const QColor& color);
    LinePtr getCurrentLine() const;
    void setCurrentLine(const LinePtr& line);
    // Titles the window that holds the canvas after the document's upload number and the file.
    void setTitle();
    // A packaged image by name (".png" or ".gif"); a null image, with a trace line, otherwise.
    static QImage getIcon(const QString& name);
    // The installed font families; every canvas built refreshes it.
    static QSet<QString> fontset;
    // Distance from (x, y) to the segment p1-p2; the largest finite real for a degenerate one.
    static double distancePtToLine(double x, double y, const QPoint& p1, const QPoint& p2);
    // A pixel position in model units at the cell size W x H (truncated).
    static QPoint modelPoint(QPointF pixel, int W, int H);
    // The event's button: 1 left, 2 middle, 3 right, 0 none.
    static int buttonNumber(const QMouseEvent* e);
    // Appends a point at the end of a line through the document (one undo step); the document
    // reads index 0 as "first", so a one-point line must not be given its last index.
    static void appendPointToLine(MapData& data, const LinePtr& line, const Point& point);
    // A model point moved to the nearest quarter-cell mark (the "Snap to Grid Quadrant" rule).
    static QPoint snapToQuadrant(QPoint p);
    // The label drag start's "no drag" value.
    static constexpr double NO_TEXT_DRAG = -9876.0;

    // ---- tools: the mouse and key handlers, routed by the one tool group ----
    virtual void mouseClicked(QMouseEvent* e);
    virtual void mousePressed(QMouseEvent* e);
    virtual void mouseDragged(QMouseEvent* e);
    virtual void mouseReleased(QMouseEvent* e);
    virtual void mouseMoved(QMouseEvent* e);
    virtual void mouseEntered();
    virtual void mouseExited();
    virtual void keyPressed(QKeyEvent* e);
    virtual void keyReleased(QKeyEvent* e);
    // `character`: the typed character (127 delete, 8 backspace).
    virtual void keyTyped(QChar character);
    // Applies changed style tables to the lines and labels of the document.
    virtual void updateTemplates();
    // The text tool is selected (the custom-text button or a styled-text button).
    bool isDrawingText() const;
    // The brush that paints where a tool would act (the hex tool's terrain brushes); the brush
    // takes itself away again before it goes.
    void setBrush(CanvasBrush* b) { brush = b; }
    // Hands the editors to the painters.
    std::shared_ptr<LineEditor> lineEditor();
    std::shared_ptr<ContourEditor> contourEditor();

protected:
    // A canvas that zooms at once sizes itself inside the button's handler and scrolls nowhere;
    // the others zoom after the handler and keep the view's centre.
    virtual bool zoomsAtOnce() const { return false; }

    MapPanel(std::shared_ptr<MapData> data, QWidget* parentFrame, HexBar* hexBar, ToolApplication* sketcher,
             ShowHidePanel* showHidePanel);

    // Paints the part `clip` (widget pixels) of the document.
    virtual void paintMap(QPainter& g, const QRect& clip);
    void setPreferredSize(QSize size);

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

    std::shared_ptr<MapData> data;
    QWidget* parentFrame = nullptr;
    QPointer<HexBar> hexBar;
    QPointer<SettingsBar> settingsBar;
    QPointer<ShowHidePanel> showHidePanel;
    QScrollArea* parentScrollPane = nullptr;
    QImage backgroundImageOrig;
    QImage backgroundImage;
    // The tracing image's full width over backgroundImageOrig's (a large scan is held scaled down).
    double backgroundImageScale = 1.0;
    ToolApplication* sketcher = nullptr;
    std::optional<QString> file;
    bool markingCityCenter = false;

private:
    void listenToPalette();
    // One refused cell-size change: the message box, then the old size everywhere again.
    void refuseSizeChange(const QString& title, const QString& message, int oldValue, bool width);
    // Sets the cell's width (width true) or height in the document and for the process.
    void setCellSide(bool width, int value);
    // The settings bar's spinner of the cell's width (width true) or height.
    QSpinBox* cellSideSpinner(bool width) const;
    // A typed cell width (width true) or height; with the ratio kept, the other side follows.
    void cellSideChanged(int value, bool width);
    // The map point (model units) in the middle of the view, and the scroll that puts it back
    // there at the current cell size; nothing without a scroll area.
    std::optional<QPointF> viewCentre() const;
    void keepViewCentre(const std::optional<QPointF>& centre);
    void underlayChanged(QObject* source);
    void currentLineChanged(QObject* source);
    void zoom(bool in);
    // The zoom step, run on the event thread after the button's handler: the new cell size
    // (setZoomedSize), then the old view's centre scrolled back into view.
    void applyZoom(bool in);
    // The new cell size in the document, process-wide and in the bar's spinners; sizes and
    // repaints the canvas.
    void setZoomedSize(int width, int height);
    // The part of the canvas the scroll area shows.
    QRect visibleRect() const;
    void scrollRectToVisible(const QRect& r);

    // ---- tool steps ----
    // Runs one input handler: a failure is shown to the user and the document keeps its state.
    template <typename Fn>
    void guardedInput(const char* what, Fn&& fn);
    bool placeShapePoint(QMouseEvent* e, const QPoint& p, bool fromClick);
    ContourPtr newShape(bool fromClick);
    bool placeMapItem(QMouseEvent* e, const QPoint& p);
    bool selectText(const QPoint& p);
    bool mapItemNote(const QPoint& p);
    bool selectMapItem(const QPoint& p);
    bool placeText(const QPoint& p);
    void lineAndCellClick(QMouseEvent* e);
    // The first hit map item: its location within 15 pixels of p (model units at W x H).
    MapItemPtr mapItemAt(const QPoint& p, int W, int H) const;
    // A new styled line for the first selected styled-line button, added to the document and made
    // current; null when no such button is selected or its style is missing from the table.
    LinePtr startStyledLine(bool snapToVertex);
    LinePtr startFreehandLine();
    // The label the palette would place now (custom or first selected styled one); null when the
    // style is missing from the table.
    TextPtr newLabel(const QPoint& at) const;
    QAbstractButton* selectedStyledLineButton() const;
    bool lineToolSelected() const;
    bool panning() const;
    // The pixels a map item may cover at the current cell size, rotation and handle included.
    QRect mapItemPixelRect(const MapItem& item) const;
    void showToolPreview();
    void setPreviewCursor(const QImage& image);

    // The space pan ends (key released, or the focus gone); a pan button still chosen goes on.
    void endSpacePan();

    // Click synthesis: a press and a release within a few pixels, with no drag between.
    QPoint pressPixel;
    bool pressActive = false;
    bool dragStarted = false;
    // The pointer's last position over the canvas (pixels), where a pan begun by space starts.
    QPoint lastPointerPixel;
    // What took the press of the gesture under way: the area selection, the pan or the tools. Its
    // drags, release and click go only where the press went.
    enum class Gesture { None, Area, Pan, Tools };
    Gesture gesture = Gesture::None;
    // The map point (model units) held under the pointer while the view pans; set by the press
    // or the key that starts the pan, or by its first drag, and cleared when the pan ends.
    std::optional<QPoint> panAnchor;
    CanvasBrush* brush = nullptr;

    QSize preferredSize;
    bool jobRunning = false;
    QImage snapshot;
    double snapshotScale = 1.0; // snapshot pixels per map pixel
    QPoint snapshotOrigin;      // where the snapshot's top left lies on the canvas
    // The frame the map is rendered into before it is copied onto the widget; kept between
    // paints so that scrolling does not allocate one per step.
    QImage frame;
};

} // namespace mapgen
