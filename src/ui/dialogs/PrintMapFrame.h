#pragma once
// The print dialog: renders the map at the cell size that a resolution and a number of cells per
// inch give and lays it on pages with the user's margins, one picture pixel to 0.24 points
// (300 per inch), through the system's page set-up and print dialogs; printing to a PDF file goes
// the same way. In area mode only the selected area is printed. The pages are painted tile by tile
// on a worker, so no picture larger than one page is ever held.
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>
#include <memory>

#include "dialogs/MapPictureFrame.h"
#include "io/PrintTiling.h"
#include "render/RenderState.h"

class QComboBox;
class QLineEdit;
class QPainter;
class QPrinter;
class QPushButton;

namespace mapgen {

class MapData;
class MapPanel;

class PrintMapFrame : public MapPictureFrame {
    Q_OBJECT
public:
    // The printable: a picture of the map (its part `area` in map pixels at a cell size) that
    // paints itself page by page.
    class PrintPanel {
    public:
        PrintPanel(std::shared_ptr<MapData> data, RenderState state, QRect area, QSize cellSize);
        QSize size() const { return area_.size(); }
        // Paints page `pageIndex` of the picture laid on pages whose printable area is
        // `printable` (points) onto g, whose unit is the point; false when there is no such page.
        bool print(QPainter& g, const QRectF& printable, int pageIndex) const;
        // The pages the picture needs on that printable area.
        PrintTiling tiling(const QRectF& printable) const { return PrintTiling(size(), printable); }

    private:
        std::shared_ptr<MapData> data_;
        RenderState state_;
        QRect area_;
        QSize cell_;
    };

    // The system's page set-up and print dialogs; tests install their own.
    class PrintService {
    public:
        virtual ~PrintService() = default;
        // May change the paper and orientation; the result is not consulted (a declined page
        // set-up keeps the page as it was).
        virtual bool pageSetup(QPrinter& printer, QWidget* parent);
        // True when the user confirms printing.
        virtual bool printDialog(QPrinter& printer, QWidget* parent);
    };
    static void setPrintService(std::shared_ptr<PrintService> service);
    static PrintService& printService();

    // Builds and shows the dialog and turns the document's area selection on.
    PrintMapFrame(MapPanel* mapPanel, const QString& type, bool isTrueColumns, bool isArea);
    ~PrintMapFrame() override;
    // "Print" (isArea false) and "Select and Print Area" (isArea true) for the canvas. When that
    // dialog is open over the map window already, it is brought forward instead.
    static PrintMapFrame* open(MapPanel* mapPanel, bool isArea);
    static PrintMapFrame* open(MapPanel* mapPanel, const QString& type, bool isArea);
    // The dialog's title: the menu item that opens it.
    static QString titleFor(bool isArea);

    // Points per margin unit: 72 for "inch", 28.3464567 for "cm".
    static double unitFactor(const QString& unit);
    // The printable area (points) of paper of the given size with the margins (points) taken off.
    static QRectF printableArea(QSizeF paperInPoints, double left, double right, double top, double bottom);

    QLineEdit* getTopMargin() const { return topMargin; }
    QLineEdit* getBottomMargin() const { return bottomMargin; }
    QLineEdit* getLeftMargin() const { return leftMargin; }
    QLineEdit* getRightMargin() const { return rightMargin; }
    QComboBox* getUnitCombo() const { return unitCombo; }

private:
    void savePressed();
    void runPrint(double left, double right, double top, double bottom);

    QLineEdit* topMargin = nullptr;
    QLineEdit* bottomMargin = nullptr;
    QLineEdit* leftMargin = nullptr;
    QLineEdit* rightMargin = nullptr;
    QComboBox* unitCombo = nullptr;
};

} // namespace mapgen
