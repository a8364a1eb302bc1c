#pragma once
// What the export and print dialogs share: a tool window over the map window that turns the
// document's area selection on while it is open, the resolution fields, the progress window, the
// render job, and the checks that turn the fields and the selection into a cell size and the part
// of the map to draw, each refusing what cannot be drawn with its error dialog.
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>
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
    QComboBox* getDotsPerInchList() const { return dotsPerInchList; }
    QLineEdit* getSquaresPerInchTF() const { return squaresPerInchTF; }
    ProgressWindow* getSaveFrame() const { return saveFrame; }
    bool isWorking() const;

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

    // The cell side in pixels the fields give at `dpi`; nothing, after the error dialog and with
    // the progress window closed, when the typed number is not positive or makes a cell smaller
    // than a pixel. `fieldWord` names the field in the dialogs' titles.
    std::optional<int> cellSideFromFields(int dpi, const QString& fieldWord);
    // False, after the "Out of Memory Error" dialog (with the picture's size when `tellSize`) and
    // with the progress window closed, when a picture of the map at that cell size is larger than
    // any picture can be.
    bool pictureFits(QSize cell, bool tellSize);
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
};

} // namespace mapgen
