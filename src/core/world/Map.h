#pragma once
// A whole planet on the unfolded net of 20 triangles: the generation settings, the cell array
// indexed [column][row], the generator, painting onto any painter and the editing a mouse does.
// GUI-free: the widget that shows it (MapView) forwards paint and mouse events here.
#include <QColor>
#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "world/Hex.h"
#include "world/MapMode.h"

class QPainter;
class QRect;
class QXmlStreamWriter;

namespace worldbook {

class Map {
public:
    using MODE = MapMode;
    using BG_MODE = MapBgMode;
    using Cell = std::shared_ptr<Hex>;

    static constexpr int MINIMUM = 1;
    static constexpr int LOW = 3;
    static constexpr int MEDIUM = 5;
    static constexpr int HIGH = 7;
    static constexpr int MAXIMUM = 9;

    // The 17 nation colours, in capital order.
    static const QList<QColor>& NATION_COLORS();
    // The view every map cell is painted in (TERRAIN or NATIONS). GUI thread only.
    static BG_MODE bgMode();
    static void setBgMode(BG_MODE mode);

    // Columns and rows of the cell array for triangle size t.
    static int columnsFor(int t);
    static int rowsFor(int t);
    // Triangle sizes of the planets the builder makes and reads back from designs.
    static constexpr int kSmallestPlanet = 7;
    static constexpr int kLargestPlanet = 35;

    Map();

    // Makes a new planet from the current settings, replacing the cell array and the capitals.
    // Every phase first reports its name to the optional listener (progress, timing).
    void generateMap();
    void setPhaseListener(std::function<void(const QString&)> listener) { phaseListener_ = std::move(listener); }
    // What the last generation had to stop short of (a bounded phase, a world without land).
    const QStringList& generationNotes() const { return notes_; }
    // Ocean budget and land quota of the last generation.
    int getOceanBudget() const { return budget_; }
    int getLandQuota() const { return quota_; }

    void setLandFrequency(int v) { landFrequency_ = v; }
    void setMountainFrequency(int v) { mountainFrequency_ = v; }
    void setVegetationFrequency(int v) { vegetationFrequency_ = v; }
    void setTemperature(int v) { temperature_ = v; }
    void setTriangleSize(int v) { triangleSize_ = v; }
    void setMode(MODE mode) { mode_ = mode; }
    int getLandFrequency() const { return landFrequency_; }
    int getMountainFrequency() const { return mountainFrequency_; }
    int getVegetationFrequency() const { return vegetationFrequency_; }
    int getTemperature() const { return temperature_; }
    int getTriangelSize() const { return triangleSize_; }
    MODE getMode() const { return mode_; }
    int getHexWidth() const { return hexWidth_; }
    int getHexHeight() const { return hexHeight_; }

    // The cell array: columns() x rows(), empty before the first generation.
    int columns() const { return width_; }
    int rows() const { return height_; }
    bool hasHexes() const { return width_ > 0; }
    Cell getHex(int x, int y) const { return hexes_[index(x, y)]; }
    void setHex(int x, int y, Cell cell) { hexes_[index(x, y)] = std::move(cell); }
    // Replaces the whole array (a loaded design); cells must hold width x height entries, column by column.
    void replaceHexes(int width, int height, std::vector<Cell> cells);
    // Takes over a design made on the net of triangle size t: the triangle size, and with it the
    // net's outlines, together with the cells (columnsFor(t) x rowsFor(t), column by column), or
    // nothing when the cells do not fill that net. Capitals of a net of another size are dropped:
    // they would name positions on a different planet.
    void adoptDesign(int t, std::vector<Cell> cells);
    // Takes over the cells and capitals of another map (a planet generated elsewhere).
    void adoptGenerated(Map& other);

    const QVector<QPoint>& getCapitals() const { return capitals_; }

    // The three last steps of the generation; each changes the cells in place.
    void addVolcanoes(int budget);
    void applyClimate();
    void assignNations();

    // Palette choice: a cell type ("Icy" toggles the icy flag) or a nation colour, one at a time.
    void setSelectedHex(const QString& type);
    void setSelectedHexNation(const QColor& color);
    QString getSelectedHex() const { return selectedHex_; }
    std::optional<QColor> getSelectedColor() const { return selectedColor_; }

    // Cell size: widths 18..48 of the width box pair with their heights; any other width changes nothing.
    void setHexWidth(int width);

    // Pixel size of the painted panel for the current array and cell size.
    QSize panelSize() const;
    // Paints the cells that meet the clip and the two net outlines.
    void paint(QPainter& g, const QRect& clip) const;
    // Array position under a panel pixel, or nothing outside the array.
    std::optional<QPoint> cellAt(int px, int py) const;
    // A click applies the palette choice; true when the panel must repaint.
    bool mouseClicked(int px, int py);
    // A drag paints types only; nowMs is the event time. True when the panel must repaint.
    bool mouseDragged(int px, int py, int64_t nowMs);

    // Net outlines in pixels at the current cell size.
    QVector<int> getNorthXs() const;
    QVector<int> getNorthYs() const;
    QVector<int> getSouthXs() const;
    QVector<int> getSouthYs() const;

    // The "hexdata" element: sizes, then one "hex" or "hex-ref" per position, column by column.
    void getHexesXMLNode(QXmlStreamWriter& writer) const;

private:
    int index(int x, int y) const { return x * height_ + y; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
    void phase(const QString& name);
    void makeHorizontalNet();
    void makeVerticalNet();
    void newArray(int width, int height);
    int countType(int typeIndex) const;
    // Visits every position with |x - cx| + |y - cy| < d, column by column.
    template <typename F>
    void forDiamond(int cx, int cy, int d, F&& visit);
    // True when the rain-shadow look along the seed's row meets a type containing "Mountains".
    bool mountainsInLook(int cx, int cy) const;
    void growLand(int quota, double mc, int& landCount, double& mountains);
    void raiseMountains(int landCount, double mc, double& mountains);
    // Until counter reaches target: a tenth per try, at a random seed a diamond that turns
    // farmland into `first` (one more on the counter each) and `first` into `second`.
    void growOverFarmland(double& counter, int target, int first, int second);
    void plantForests(int quota);
    void spreadDeserts(int quota);
    void addGrasslandAndSwamps(int budget);
    void addBadlands(int budget);

    int landFrequency_ = MEDIUM;
    int mountainFrequency_ = MEDIUM;
    int vegetationFrequency_ = MEDIUM;
    int temperature_ = MEDIUM;
    int hexWidth_ = 26;
    int hexHeight_ = 28;
    int triangleSize_ = 9;
    MODE mode_ = MODE::HORIZONTAL;

    int width_ = 0;
    int height_ = 0;
    std::vector<Cell> hexes_;
    QVector<QPoint> capitals_;

    QString selectedHex_;
    std::optional<QColor> selectedColor_;
    int64_t lastchange_ = 0;
    int lastchangex_ = 0;
    int lastchangey_ = 0;

    QStringList notes_;
    int budget_ = 0;
    int quota_ = 0;
    std::function<void(const QString&)> phaseListener_;
};

} // namespace worldbook
