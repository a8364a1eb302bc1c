#pragma once
// Everything the painters read from the widgets at paint time, gathered into one plain value so
// that the screen, image export, printing, the overview navigator and the notes export all paint
// a document the same way without a widget in sight.
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QSize>
#include <QString>
#include <functional>
#include <optional>

#include "model/Text.h"

namespace mapgen {

class MapData;

// Cell numbering options of a window that offers them (the hex-map tool's number settings).
struct NumberSettings {
    QString fontFace = QStringLiteral("Arial");
    int fontStyle = 0; // 0 plain, 1 bold, 2 italic, 3 both
    int fontSize = 10; // pixels
    QColor fontColor = Qt::black;
    QString separator = QStringLiteral(".");
    int firstColumn = 0;
    int firstRow = 0;
    QString order = QStringLiteral("Col Row"); // or "Row Col"
    QString place = QStringLiteral("Top");     // or "Bottom"
    QString prePadding = QStringLiteral("No"); // "No", "0" or "00"
};

// What the map key window hands to the painter: the key image and where it goes.
struct MapKeyImage {
    QImage image;
    bool belowMap = false; // "Below Map"; otherwise right of the map
};

// What the square-grid canvas draws over its squares ("Grid Overlay Type").
enum class SquareOverlay { Squares, HexTrueColumns, HexTrueRows };

struct RenderState {
    // Show/hide panel, with its switches as a new map window starts.
    bool showNatural = true;
    bool showInfrastructure = true;
    bool showPolitical = true;
    bool showLabels = true;      // map-item labels
    bool showGrid = false;       // "Hex Grid"
    bool showNotes = true;       // "Notes on Map"
    bool showGridNumbers = false;
    bool showElevation = false;
    bool showCenterDot = false;
    bool showUnderlay = false;

    // Settings bar.
    bool gmOnly = false;   // objects tagged gm_only are shown
    bool hasSettingsBar = true;
    double opacity = 1.0;  // 0..1, applied to everything painted after the underlay

    // Tracing image, already scaled by the underlay size spinners, and its offset in percent of a cell.
    QImage underlay;
    // Map pixels per image pixel: above 1 when a large scan was read scaled down, so that it
    // still covers the area its full size would.
    double underlayScale = 1.0;
    int underlayXPercent = 0;
    int underlayYPercent = 0;

    // The marks only the screen shows: selection boxes and handles, the label being edited, the
    // marking polygon, the point editors' decorations, the area being chosen for a picture and
    // the line of a feature being moved. Off for every picture that leaves the program.
    bool screenMarks = true;

    // Palette.
    TextPtr textBeingEdited;
    bool selectTextTool = false;
    bool selectingMapItem = false;

    // Grid and layout.
    bool trueColumns = true;
    bool icosahedralTemplate = false;
    // Grid line colour; invalid means the document's border colour.
    QColor borderColor;
    std::optional<NumberSettings> numberSettings;

    // The square-grid canvas: square cells, its overlay and room hiding instead of the hex paint.
    bool squareCanvas = false;
    SquareOverlay squareOverlay = SquareOverlay::Squares;
    bool showAllRooms = false; // "Show All Rooms/Areas" overrides the document's hidden rooms

    // Canvas colours.
    QColor mapBackground = QColor(255, 255, 255);
    QColor canvasBackground = QColor(238, 238, 238);

    // The panel's actual size, for the margin fill, the square grid and the template masks.
    // Empty: the map's own extent (plus the key), as when rendering into an image.
    QSize panelSize;

    // When the paint is a band of a larger picture (an export's), that picture's size in device
    // pixels: piles laid from the top down go as far down in each band as in the picture painted
    // whole, so that the bands together spend what the picture would. Empty: the paint is the
    // whole picture.
    QSize picture;

    // Hooks into the widget layer. The point editors decorate the line or shape being edited;
    // the map key window builds its key image (empty image: no key).
    std::function<void(QPainter&)> paintEditors;
    std::function<MapKeyImage(MapData&, int cellWidth, int cellHeight)> mapKey;
};

} // namespace mapgen
