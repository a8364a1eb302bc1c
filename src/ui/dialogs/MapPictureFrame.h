#pragma once
// What the export and print dialogs share: a tool window over the map window that turns the
// document's area selection on while it is open, the resolution fields, the progress window, the
// render job, and the checks that turn the fields and the selection into a cell size and the part
// of the map to draw, each refusing what cannot be drawn with its error dialog.
//
// Cancel, the close box and Escape close the window at once, also while its job runs. The job
// then runs on to its own end (progress window, cell size put back, its closing message) and the
// window's object goes only after that, since the job's end still reports through it.
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace mapgen {

class MapPanel;
class MapRenderJob;
class ProgressWindow;

class MapPictureFrame : public QWidget {
    Q_OBJECT
public:
    ~MapPictureFrame() override;

    QPushButton* getSaveButton() const { return saveButton; }
    QPushButton* getCancelButton() const { return cancelButton; }
    QComboBox* getDotsPerInchList() const { return dotsPerInchList; }
    QLineEdit* getSquaresPerInchTF() const { return squaresPerInchTF; }
    ProgressWindow* getSaveFrame() const { return saveFrame; }
    // Whether the window's job (rendering, writing, sending, printing) is running.
    virtual bool isWorking() const;

protected:
    // A tool window of the map window: it stays above the map while an area is chosen there.
    MapPictureFrame(MapPanel* mapPanel, const QString& type, bool isTrueColumns, bool isArea);

    // The resolution fields: the dots-per-inch choice and the cells-per-inch field.
    void makeResolutionFields();
    // Turns the area selection on, sizes the window and shows it over the map window, active.
    void showOverMap();
    // Shows the progress window with the given text below this window.
    void showProgressWindow(const QString& text);
    virtual void closeSaveFrame();
    // Starts the window's job at that cell size (MapRenderJob::start) and gives this window the
    // keyboard back from the choosers and print dialogs before it, so that Escape reaches it.
    void startJob(QSize cell, std::function<void()> work, std::function<void(std::exception_ptr)> done);
    // The window is done with: hidden now, and it and its job go once the event loop is back
    // (this may run inside the job's own end).
    void dispose();
    // At a job's end that would keep the window open for another try: a window closed
    // meanwhile is disposed of instead. True when it was.
    bool disposeIfDismissed();

    // Whether the cells are squares (the cell word "Square"), else hexes.
    bool isSquare() const;
    // The cell side in pixels the fields give at `dpi`, as a real, however large; nothing, after
    // the error dialog and with the progress window closed, when the typed number is not
    // positive or makes a cell smaller than a pixel. `fieldWord` names the field in the dialogs'
    // titles.
    std::optional<double> cellSideFromFields(int dpi, const QString& fieldWord);
    // The export cell for side d in this window's cells and layout. Nothing, after the "Out of
    // Memory Error" dialog (with the picture's size when `tellSize`) and with the progress window
    // closed, when a picture of the map at that cell size is larger than any picture can be.
    std::optional<QSize> cellThatFits(double d, bool tellSize);
    // The part of the map to draw, in picture pixels at that cell size: the whole map, or in area
    // mode the selected area within it. Nothing, after the "No Area Selected" dialog and with the
    // selection turned back on, when the selection misses the map. `whole` is the whole map,
    // `mapCell` the cell size the selection was made at.
    std::optional<QRect> pictureArea(const QRect& whole, QSize mapCell, QSize cell);

    void closeEvent(QCloseEvent* event) override;

    QPointer<MapPanel> mapPanel;
    QString type;
    bool isTrueColumns = true;
    bool isArea = false;
    QComboBox* dotsPerInchList = nullptr;
    QLineEdit* squaresPerInchTF = nullptr;
    QPushButton* saveButton = nullptr;
    QPushButton* cancelButton = nullptr;
    QPointer<ProgressWindow> saveFrame;
    std::unique_ptr<MapRenderJob> job;
    // Closed while its job ran: off the screen, waiting for the job's end to go.
    bool dismissed = false;
};

} // namespace mapgen
