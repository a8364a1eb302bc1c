/*
 * Generates, edits, paints and saves the world map: a width-by-height array of shared Hex cells
 * laid out as a triangle net, with five triangles in each polar band and one closed strip between
 * them. generateMap checks the triangle size and builds the net, which marks the in-net positions
 * Ocean and makes seam positions share one Hex. It then runs the land, mountain, forest, desert,
 * grassland, badland, volcano, climate and nation passes in that order, and each pass reads the
 * types the earlier passes left. phase reports each step to an optional listener. Editing goes
 * through cellAt, and getHexesXMLNode writes each shared Hex once, with references at its other
 * positions.
 */
#include "world/Map.h"

#include "compat/IntMath.h"
#include "compat/NumberText.h"
#include "compat/Random.h"
#include "compat/Trace.h"

#include <QHash>
#include <QPainter>
#include <QPolygon>
#include <QRect>
#include <QXmlStreamWriter>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace worldbook {

namespace {

using compat::jtrunc;
using mapgen::traceLine;

// TYPES indexes the generator compares against.
enum T : int {
    EMPTY = 0,
    OCEAN = 1,
    FARMLAND = 2,
    GRASSLAND = 3,
    HILLS = 4,
    MOUNTAINS = 5,
    LIGHT_FOREST = 6,
    HEAVY_FOREST = 7,
    FORESTED_HILLS = 8,
    FORESTED_MOUNTAINS = 9,
    // The evergreen and jungle types (indexes 10 to 17) are not set by index here; applyClimate
    // reaches them by renaming forest types.
    BADLANDS = 18,
    ROCKY_DESERT = 19,
    SANDY_DESERT = 20,
    SWAMP = 21,
    VOLCANO = 22,
};

// A uniform draw in [0, 1).
double draw()
{
    return compat::mathRandom();
}

// A draw times n with the fraction dropped.
int draw(int n)
{
    // Example: draw(5) gives 0 to 4, and addVolcanoes subtracts 2 from it to get an offset of -2
    // to 2.
    return jtrunc(compat::mathRandom() * n);
}

// Substring test on the type name, so "Mountains" also matches Forested, Evergreen and Jungle
// Mountains, and "Forest" also matches "Forested".
bool contains(const Hex& h, const char* text)
{
    return h.getType().contains(QLatin1String(text));
}

// Goes through setType so the cell's cached index follows; type must be a valid TYPES index.
void setTypeIndex(Hex& h, int type)
{
    h.setType(Hex::TYPES()[type]);
}

// "Forested X" -> "<to> X", then "... Forest" -> "... <to>": evergreen or jungle.
void replaceForest(Hex& h, const QString& to)
{
    // Example with "Evergreen": "Forested Hills" becomes "Evergreen Hills" at the first step and
    // then no longer contains "Forest"; "Heavy Forest" skips the first step and becomes "Heavy
    // Evergreen"; a name containing neither word is left as it is.
    QString type = h.getType();
    if (type.contains(QLatin1String("Forested")))
        type.replace(QLatin1String("Forested"), to);
    if (type.contains(QLatin1String("Forest")))
        type.replace(QLatin1String("Forest"), to);
    // setType is called only when the name actually changed.
    if (type != h.getType())
        h.setType(type);
}

// The panel's view is one value for the whole process, shared by every Map; it is atomic so a
// paint on one thread reads a whole value stored by another.
std::atomic<MapBgMode> currentBgMode{MapBgMode::TERRAIN};

// Largest triangle size the generator accepts; the window offers 7..35.
constexpr int kMaxTriangleSize = 200;

} // namespace

// Seventeen colours. Once any land exists, assignNations picks one capital per colour, so there
// are 17 capitals, and colour j is given to the cells nearest capital j.
const QList<QColor>& Map::NATION_COLORS()
{
    static const QList<QColor> colors = {
        QColor(255, 0, 0),     QColor(255, 255, 0),   QColor(51, 102, 0),    QColor(0, 0, 155),
        QColor(255, 0, 255),   QColor(255, 153, 0),   QColor(153, 0, 0),     QColor(255, 255, 153),
        QColor(0, 255, 0),     QColor(0, 0, 153),     QColor(153, 51, 153),  QColor(153, 153, 51),
        QColor(255, 153, 153), QColor(153, 255, 153), QColor(153, 153, 255), QColor(255, 153, 255),
        QColor(0, 255, 255),
    };
    return colors;
}

Map::BG_MODE Map::bgMode()
{
    return currentBgMode.load();
}

void Map::setBgMode(BG_MODE mode)
{
    currentBgMode.store(mode);
}

// Example: t = 7 gives jtrunc(40.5) = 40 columns, and rowsFor gives 22 rows.
int Map::columnsFor(int t)
{
    return jtrunc(5.5 * t + 2.0);
}

int Map::rowsFor(int t)
{
    return 3 * t + 1;
}

Map::Map() = default;

// With no listener set this does nothing; generateMap ends its run with an empty name.
void Map::phase(const QString& name)
{
    if (phaseListener_)
        phaseListener_(name);
}

// Each position gets its own new Empty cell, so any sharing comes only from what the net builders
// set up afterwards; the product is formed in size_t rather than int.
void Map::newArray(int width, int height)
{
    width_ = width;
    height_ = height;
    hexes_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), nullptr);
    for (Cell& c : hexes_)
        c = std::make_shared<Hex>(QStringLiteral("Empty"));
}

// The size check comes before any member changes, so a mismatched array throws and leaves the map
// as it was; any sharing among the given cells is kept as passed.
void Map::replaceHexes(int width, int height, std::vector<Cell> cells)
{
    if (width < 0 || height < 0 || cells.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
        throw std::invalid_argument("cell array does not match its size");
    width_ = width;
    height_ = height;
    hexes_ = std::move(cells);
}

// Both range checks throw before anything changes. Capitals are dropped only when the triangle
// size changes, because their positions belong to the old array size.
void Map::adoptDesign(int t, std::vector<Cell> cells)
{
    if (t < 1 || t > kMaxTriangleSize)
        throw std::invalid_argument("triangle size out of range");
    const int width = columnsFor(t);
    const int height = rowsFor(t);
    replaceHexes(width, height, std::move(cells));
    if (t != triangleSize_)
        capitals_.clear();
    triangleSize_ = t;
}

// Moves in the cells, capitals and notes and copies the settings; afterwards the source reports a
// width and height of 0 for the arrays it handed over.
void Map::adoptGenerated(Map& other)
{
    width_ = other.width_;
    height_ = other.height_;
    hexes_ = std::move(other.hexes_);
    capitals_ = std::move(other.capitals_);
    notes_ = std::move(other.notes_);
    budget_ = other.budget_;
    quota_ = other.quota_;
    triangleSize_ = other.triangleSize_;
    mode_ = other.mode_;
    landFrequency_ = other.landFrequency_;
    mountainFrequency_ = other.mountainFrequency_;
    vegetationFrequency_ = other.vegetationFrequency_;
    temperature_ = other.temperature_;
    other.width_ = other.height_ = 0;
}

// Counts array positions, not distinct cells: a Hex shared by three seam positions counts three
// times.
int Map::countType(int typeIndex) const
{
    int n = 0;
    for (const Cell& c : hexes_)
        if (c->getTypeIndex() == typeIndex)
            ++n;
    return n;
}

// Visits, column by column and top to bottom, every in-array position whose |x - cx| + |y - cy| is
// at most d - 1. Example: d = 3 around a centre away from the edges visits 13 positions (five in
// column cx, three each in cx ± 1, one each in cx ± 2). A Hex shared by two visited positions is
// visited twice.
template <typename F>
void Map::forDiamond(int cx, int cy, int d, F&& visit)
{
    // Only the diamond's bounding box can hold such positions; the order stays column by column.
    const int x0 = std::max(0, cx - d + 1);
    const int x1 = std::min(width_ - 1, cx + d - 1);
    for (int x = x0; x <= x1; ++x) {
        const int rest = d - std::abs(x - cx);
        const int y0 = std::max(0, cy - rest + 1);
        const int y1 = std::min(height_ - 1, cy + rest - 1);
        for (int y = y0; y <= y1; ++y)
            visit(x, y, *hexes_[index(x, y)]);
    }
}

// ---------------------------------------------------------------------------------------------
// The nets

void Map::makeHorizontalNet()
{
    const int t = triangleSize_;
    const int w = columnsFor(t);
    const int h = rowsFor(t);
    newArray(w, h);
    // mark sets the type on the Hex at that position, so marking one position of a shared cell
    // marks all its positions; a position outside the array is skipped.
    auto mark = [this](int col, int row) {
        if (inside(col, row))
            hexes_[index(col, row)]->setType(QStringLiteral("Ocean"));
    };
    // share makes col point at fromCol's Hex in the same row, dropping col's own cell; nothing
    // happens unless both positions lie in the array.
    auto share = [this](int col, int row, int fromCol) {
        if (inside(col, row) && inside(fromCol, row))
            hexes_[index(col, row)] = hexes_[index(fromCol, row)];
    };

    // North band: five triangles whose last cell is the next triangle's first.
    for (int y = 1; y <= t; ++y) {
        // With odd t, rows whose 1-based number y is odd start one column further right, and a
        // centres the row's y cells in each triangle. Example: t = 7, y = 1 gives s = 1 and a = 3,
        // so triangle i's single cell sits at column 7i + 4.
        const int s = (t % 2 == 1 && y % 2 == 1) ? 1 : 0;
        const int a = (t - (y - 1)) / 2;
        const int row = y - 1;
        for (int i = 0; i < 5; ++i) {
            for (int k = 0; k < y; ++k) {
                const int col = t * i + a + s + k;
                // Each triangle row's last cell takes the Hex of the next triangle's first cell in
                // that row; for i = 4 the modulo wraps to triangle 0, so the band closes all the
                // way round.
                if (k == y - 1)
                    share(col, row, ((i + 1) * t) % (5 * t) + a + s);
                mark(col, row);
            }
        }
        // The top row's apexes of triangles 1 to 4 are then all tied to triangle 0's apex at
        // column t - t/2. For t = 7 that joins columns 11, 18, 25 and 32 to column 4, the same
        // columns the loop above marked.
        if (y == 1) {
            for (int i = 1; i <= 4; ++i)
                share((i + 1) * t - t / 2, 0, t - t / 2);
        }
    }

    // Middle band: one strip that closes on itself.
    for (int y = t + 1; y <= 2 * t + 1; ++y) {
        const int s = (t % 2 == 1 && y % 2 == 1) ? 1 : 0;
        const int row = y - 1;
        // m moves the strip's start one column right every two rows (for t = 7: 0, 1, 1, 2, ...).
        // Each row marks 5t + 1 positions, and the last is given the first one's Hex, so the strip
        // closes on itself.
        const int m = ((y - 1) - t) / 2 + s;
        for (int k = 0; k <= 5 * t; ++k)
            mark(m + k, row);
        share(m + 5 * t, row, m);
    }

    // South band: five triangles narrowing to the pole.
    for (int y = 2 * t + 2; y <= 3 * t + 1; ++y) {
        // With even t, the rows whose 1-based number y is even start one column further left.
        int s = 0;
        if (t % 2 == 0)
            s = (y % 2 == 0) ? -1 : 0;
        const int row = y - 1;
        // Each triangle's row holds n + 1 cells: t cells in the first southern row, down to a
        // single cell in the last row, where y = h and n is 0.
        const int n = h - y;
        // In the last row the southern apexes of triangles 1 to 4, at columns (i + 1)t, are tied
        // to triangle 0's apex at column t before the row is marked.
        if (y == 3 * t + 1) {
            for (int i = 1; i <= 4; ++i)
                share((i + 1) * t, row, t);
        }
        for (int i = 0; i < 5; ++i) {
            for (int j = 0; j <= n; ++j) {
                const int col = t * i + (t - n / 2) + s + j;
                mark(col, row);
                // Each row's last cell takes the Hex one triangle width further on; a column past
                // 5t wraps back by the modulo.
                if (j == n) {
                    int c = t * i + (t - n / 2) + t + s;
                    if (c > 5 * t)
                        c %= 5 * t;
                    share(col, row, c);
                }
            }
        }
    }
}

void Map::makeVerticalNet()
{
    // Only the northern rows of this layout exist; columns left of the array are skipped.
    const int t = triangleSize_;
    newArray(columnsFor(t), rowsFor(t));
    for (int y = 0; y <= t; ++y) {
        const int a = (t - (y - 1)) / 2;
        const int b = t / 2;
        // hh widens the row's span by about three cells every four rows, rounded to nearest: y = 0
        // gives 0 (column b alone), and y = 4 gives 3 (columns b - 3 to b + 3).
        const int hh = jtrunc(3 * y / 4.0 + 0.5);
        for (int i = 0; i < 5; ++i) {
            for (int k = b - hh; k <= b + hh; ++k) {
                const int col = t * i + k;
                if (!inside(col, y))
                    continue;
                // At offset a + y - 1 the position takes the Hex at column a of the next triangle,
                // wrapping from the fifth triangle to the first; it is then marked Ocean like the
                // rest of the row.
                if (k == a + y - 1) {
                    const int from = ((i + 1) * t) % (5 * t) + a;
                    if (inside(from, y))
                        hexes_[index(col, y)] = hexes_[index(from, y)];
                }
                hexes_[index(col, y)]->setType(QStringLiteral("Ocean"));
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Generation

void Map::generateMap()
{
    // The range is checked before any state changes, so a bad size throws and leaves the map and
    // its notes untouched.
    if (triangleSize_ < 1 || triangleSize_ > kMaxTriangleSize)
        throw std::invalid_argument("triangle size must lie between 1 and " + std::to_string(kMaxTriangleSize)
                                    + ", not " + std::to_string(triangleSize_));
    // Notes are cleared so that they describe only this run.
    notes_.clear();
    traceLine(QStringLiteral("land:%1 mountain:%2 veg:%3 temp:%4")
                  .arg(landFrequency_)
                  .arg(mountainFrequency_)
                  .arg(vegetationFrequency_)
                  .arg(temperature_));
    phase(QStringLiteral("net"));
    if (mode_ == MODE::VERTICAL)
        makeVerticalNet();
    else
        makeHorizontalNet();

    // mc is the mountain frequency as a fraction: a frequency of 5 gives 0.5. It serves both as
    // the chance that a land stroke also raises relief and as the share of land that
    // raiseMountains aims to make mountainous.
    const double mc = 0.1 * mountainFrequency_;
    // budget is the net's Ocean positions (shared seam cells counted once per position) less 11
    // per unit of triangle size; quota is landFrequency_ tenths of it. Example: a budget of 800
    // with frequency 4 gives a quota of 320. Both values are kept in budget_ and quota_.
    const int budget = countType(OCEAN) - 11 * triangleSize_;
    const int quota = jtrunc(landFrequency_ / 10.0 * budget);
    traceLine(QStringLiteral("quota:%1").arg(quota));
    budget_ = budget;
    quota_ = quota;

    int landCount = 0;
    double mountains = 0.0;
    phase(QStringLiteral("land"));
    // growLand leaves its land count and its running mountain count in these locals, and
    // raiseMountains continues from them.
    growLand(quota, mc, landCount, mountains);
    phase(QStringLiteral("mountains"));
    raiseMountains(landCount, mc, mountains);
    phase(QStringLiteral("forests"));
    plantForests(quota);
    phase(QStringLiteral("deserts"));
    spreadDeserts(quota);
    phase(QStringLiteral("grassland"));
    addGrasslandAndSwamps(budget);
    addBadlands(budget);
    phase(QStringLiteral("volcanoes"));
    addVolcanoes(budget);
    phase(QStringLiteral("climate"));
    applyClimate();
    phase(QStringLiteral("nations"));
    assignNations();
    // An empty name tells the listener that generation has finished.
    phase(QString());
}

// Repeats random strokes until landCount reaches quota. Every stroke adds one to landCount up
// front, plus one for each counted conversion, so landCount only roughly tracks the cells turned
// to land.
void Map::growLand(int quota, double mc, int& landCount, double& mountains)
{
    const int w = width_;
    const int h = height_;
    while (landCount < quota) {
        landCount += 1;
        // r is landFrequency_ with a floor of 5, less one above 5: frequencies 3 and 5 give 5, 6
        // gives 5, and 8 gives 7.
        int r = landFrequency_ > 5 ? landFrequency_ : 5;
        if (r > 5)
            r -= 1;
        const double f = draw();
        // A draw below 0.333 makes one diamond of radius r, a draw between 0.333 and 0.666 makes
        // two of radius r - 1, and a draw above 0.666 touches ten single positions; a draw of
        // exactly 0.333 or 0.666 makes no stroke but still counts toward the quota.
        if (f < 0.333) {
            // flag is drawn once per diamond: when set, land already there rises (Farmland to
            // Hills, Hills to Mountains). The centre lies at least 4 positions inside each edge of
            // the array.
            const bool flag = draw() < mc;
            const int cx = 4 + draw(w - 8);
            const int cy = 4 + draw(h - 8);
            forDiamond(cx, cy, r, [&](int x, int y, Hex& c) {
                const int type = c.getTypeIndex();
                if (type == OCEAN) {
                    setTypeIndex(c, FARMLAND);
                    // In this stroke only positions off the centre's row and column add to
                    // landCount.
                    if (x != cx && y != cy)
                        landCount += 1;
                } else if (type == FARMLAND && flag) {
                    setTypeIndex(c, HILLS);
                    mountains += 1;
                } else if (type == HILLS && flag) {
                    setTypeIndex(c, MOUNTAINS);
                }
            });
        } else if (f > 0.333 && f < 0.666) {
            for (int blob = 0; blob < 2; ++blob) {
                const bool flag = draw() < mc;
                const int cx = 3 + draw(w - 6);
                const int cy = 3 + draw(h - 6);
                forDiamond(cx, cy, r - 1, [&](int, int, Hex& c) {
                    const int type = c.getTypeIndex();
                    if (type == OCEAN) {
                        setTypeIndex(c, FARMLAND);
                        landCount += 1;
                    } else if (type == FARMLAND && flag) {
                        setTypeIndex(c, HILLS);
                        mountains += 1;
                    } else if (type == HILLS && flag) {
                        setTypeIndex(c, MOUNTAINS);
                    }
                });
            }
        } else if (f > 0.666) {
            // Ten random positions: an Ocean one becomes Farmland, or Mountains on an even chance,
            // while Farmland and Hills rise one step.
            for (int k = 0; k < 10; ++k) {
                const int x = draw(w);
                const int y = draw(h);
                if (!inside(x, y))
                    continue;
                Hex& c = *hexes_[index(x, y)];
                const int type = c.getTypeIndex();
                if (type == OCEAN) {
                    if (draw() < 0.5) {
                        setTypeIndex(c, FARMLAND);
                    } else {
                        setTypeIndex(c, MOUNTAINS);
                        mountains += 1;
                    }
                    landCount += 1;
                } else if (type == FARMLAND) {
                    setTypeIndex(c, HILLS);
                    mountains += 1;
                } else if (type == HILLS) {
                    setTypeIndex(c, MOUNTAINS);
                }
            }
        }
    }
}

// Turns Farmland to first and first to second in radius-3 diamonds until counter reaches target.
// Each diamond adds 0.1 even when it changes nothing, so the loop stops after at most about ten
// diamonds per unit of the starting gap, even on a map with no Farmland left.
void Map::growOverFarmland(double& counter, int target, int first, int second)
{
    while (counter < target) {
        counter += 0.1;
        const int cx = 3 + draw(width_ - 6);
        const int cy = 3 + draw(height_ - 6);
        forDiamond(cx, cy, 3, [&](int, int, Hex& c) {
            const int type = c.getTypeIndex();
            if (type == FARMLAND) {
                setTypeIndex(c, first);
                counter += 1;
            } else if (type == first) {
                setTypeIndex(c, second);
            }
        });
    }
}

void Map::raiseMountains(int landCount, double mc, double& mountains)
{
    // target is landCount times mc: 200 land at mc 0.5 gives 100. mountains already holds the
    // Hills and Mountains counted in growLand, so only the remaining gap is grown here.
    const int target = jtrunc(landCount * mc);
    const QString trace = QStringLiteral("mntns:%1/%2");
    traceLine(trace.arg(compat::doubleToString(mountains)).arg(target));
    growOverFarmland(mountains, target, HILLS, MOUNTAINS);
    traceLine(trace.arg(compat::doubleToString(mountains)).arg(target));
}

// For rows above 5 and rows 9 to 12 it looks one and two columns to the right, otherwise one and
// two to the left, and reports whether any of those positions holds any Mountains type; the column
// tests keep the look within the array.
bool Map::mountainsInLook(int cx, int cy) const
{
    auto mountainAt = [this](int x, int y) { return inside(x, y) && contains(*hexes_[index(x, y)], "Mountains"); };
    bool seen = false;
    if (cy < 5 || (cy >= 9 && cy <= 12)) {
        if (cx < width_ - 2 && mountainAt(cx + 1, cy))
            seen = true;
        if (cx < width_ - 3 && mountainAt(cx + 2, cy))
            seen = true;
    } else {
        if (cx > 1 && mountainAt(cx - 1, cy))
            seen = true;
        if (cx > 2 && mountainAt(cx - 2, cy))
            seen = true;
    }
    return seen;
}

void Map::plantForests(int quota)
{
    // Example: quota 200 with vegetationFrequency_ 5 gives a target of 200 x 0.35 = 70
    // conversions.
    const int target = jtrunc(quota * (vegetationFrequency_ * 0.07));
    // A small land under mountains that block every seed would keep this loop going for ever;
    // the pass limit is far above what a planet that can take its forests needs.
    const int64_t maxPasses = 20 * static_cast<int64_t>(target) + 1000;
    int count = 0;
    int64_t passes = 0;
    while (count < target) {
        if (passes >= maxPasses) {
            const QString note = QStringLiteral("forests: stopped after %1 seeds at %2 of %3 conversions")
                                     .arg(passes)
                                     .arg(count)
                                     .arg(target);
            traceLine(note);
            notes_ << note;
            break;
        }
        ++passes;
        const int cx = 3 + draw(width_ - 6);
        const int cy = 3 + draw(height_ - 6);
        // A seed with mountains in its look is skipped but still uses up one pass.
        if (mountainsInLook(cx, cy))
            continue;
        // Each change counts once, so Farmland that becomes Light Forest and later Heavy Forest
        // counts twice toward the target.
        forDiamond(cx, cy, 3, [&](int, int, Hex& c) {
            switch (c.getTypeIndex()) {
            case FARMLAND:
                setTypeIndex(c, LIGHT_FOREST);
                ++count;
                break;
            case LIGHT_FOREST:
                setTypeIndex(c, HEAVY_FOREST);
                ++count;
                break;
            case HILLS:
                setTypeIndex(c, FORESTED_HILLS);
                ++count;
                break;
            case MOUNTAINS:
                setTypeIndex(c, FORESTED_MOUNTAINS);
                ++count;
                break;
            default:
                break;
            }
        });
    }
}

void Map::spreadDeserts(int quota)
{
    const int v = vegetationFrequency_;
    double counter = 0.0;
    // (10 - v) x 7 seeds: a vegetation frequency of 7 gives 21.
    const int seeds = (10 - v) * 7;
    for (int k = 0; k < seeds; ++k) {
        const int cx = 3 + draw(width_ - 6);
        const int cy = 3 + draw(height_ - 6);
        // Below 5 every seed converts, and forest types burn to Rocky Desert as well; from 5 up, a
        // seed converts only when mountains lie in its look.
        const bool converts = mountainsInLook(cx, cy) || v < 5;
        if (!converts)
            continue;
        forDiamond(cx, cy, 3, [&](int, int, Hex& c) {
            const int type = c.getTypeIndex();
            if (type == FARMLAND) {
                setTypeIndex(c, ROCKY_DESERT);
                counter += 1;
            } else if (v < 5 && contains(c, "Forest")) {
                setTypeIndex(c, ROCKY_DESERT);
                counter += 1;
            } else if (type == ROCKY_DESERT) {
                setTypeIndex(c, SANDY_DESERT);
            }
        });
    }

    // Example: quota 200 with v = 6 gives 200 x 0.14 = 28. counter carries the seeded conversions
    // over, so growOverFarmland grows only the rest.
    const int target = jtrunc(quota * ((10 - v) * 0.035));
    traceLine(QStringLiteral("desert:%1/%2").arg(compat::doubleToString(counter)).arg(target));
    growOverFarmland(counter, target, ROCKY_DESERT, SANDY_DESERT);
}

void Map::addGrasslandAndSwamps(int budget)
{
    // budget / 20 random picks; only a pick that lands on Farmland does anything.
    const int picks = budget / 20;
    for (int n = 0; n < picks; ++n) {
        const int px = 3 + draw(width_ - 6);
        const int py = 3 + draw(height_ - 6);
        if (!inside(px, py) || hexes_[index(px, py)]->getTypeIndex() != FARMLAND)
            continue;
        // The first four offsets are the edge neighbours, which the swamp spread below uses; the
        // last four are the diagonals.
        static constexpr int kNeighbours[8][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
        bool oceanNear = false;
        for (const auto& d : kNeighbours) {
            const int x = px + d[0];
            const int y = py + d[1];
            if (inside(x, y) && hexes_[index(x, y)]->getTypeIndex() == OCEAN) {
                oceanNear = true;
                break;
            }
        }
        // Away from Ocean, every non-Empty position in the radius-2 diamond (the pick and its four
        // edge neighbours) becomes Grassland, whatever its type was.
        if (!oceanNear) {
            forDiamond(px, py, 2, [&](int, int, Hex& c) {
                if (c.getTypeIndex() != EMPTY)
                    setTypeIndex(c, GRASSLAND);
            });
        } else if (n < 24) {
            // Next to Ocean the pick becomes Swamp, and each non-Empty edge neighbour follows on
            // an even chance; this happens only for the first 24 picks.
            setTypeIndex(*hexes_[index(px, py)], SWAMP);
            for (int k = 0; k < 4; ++k) {
                const int x = px + kNeighbours[k][0];
                const int y = py + kNeighbours[k][1];
                const bool chance = draw() < 0.5;
                if (chance && inside(x, y) && hexes_[index(x, y)]->getTypeIndex() != EMPTY)
                    setTypeIndex(*hexes_[index(x, y)], SWAMP);
            }
        }
    }
}

void Map::addBadlands(int budget)
{
    // budget / 60 random positions; the test compares indexes, so only plain Mountains, Hills and
    // Rocky Desert turn to Badlands, while their forested forms stay.
    const int picks = budget / 60;
    for (int n = 0; n < picks; ++n) {
        const int x = draw(width_);
        const int y = draw(height_);
        if (!inside(x, y))
            continue;
        Hex& c = *hexes_[index(x, y)];
        const int type = c.getTypeIndex();
        if (type == MOUNTAINS || type == HILLS || type == ROCKY_DESERT)
            setTypeIndex(c, BADLANDS);
    }
}

void Map::addVolcanoes(int budget)
{
    const int w = width_;
    const int h = height_;
    // budget / 40 random positions, each turning any Mountains type (substring match) into a
    // Volcano.
    for (int n = 0; n < budget / 40; ++n) {
        const int x = draw(w);
        const int y = draw(h);
        if (inside(x, y) && contains(*hexes_[index(x, y)], "Mountains"))
            setTypeIndex(*hexes_[index(x, y)], VOLCANO);
    }
    // (w x h) / 300 island attempts: a 40 x 22 array gives 2. An Ocean pick becomes a Volcano, and
    // a second Volcano may appear up to 2 positions away if that position is Ocean too.
    for (int n = 0; n < (w * h) / 300; ++n) {
        const int x = draw(w);
        const int y = draw(h);
        if (!inside(x, y) || !contains(*hexes_[index(x, y)], "Ocean"))
            continue;
        setTypeIndex(*hexes_[index(x, y)], VOLCANO);
        const int dx = draw(5) - 2;
        const int dy = draw(5) - 2;
        const int px = x + dx;
        const int py = y + dy;
        // The partner's bounds leave out column 0 and row 0 as well as positions past the far
        // edges.
        if (0 < px && px < w && 0 < py && py < h && contains(*hexes_[index(px, py)], "Ocean"))
            setTypeIndex(*hexes_[index(px, py)], VOLCANO);
    }
}

void Map::applyClimate()
{
    struct Step {
        int below;
        double chance;
        bool icy;
    };
    // One list of steps per polar band, each ordered by rising temperature limit: below is the
    // exclusive temperature limit, chance is the hit chance, and icy chooses between icing with
    // evergreen and evergreen alone.
    static const std::vector<Step> kBands[8] = {
        {{8, 1, true}, {10, 0.75, true}},
        {{6, 1, true}, {8, 0.75, true}, {10, 0.35, true}},
        {{4, 1, true}, {6, 0.75, true}, {8, 0.35, true}, {10, 0.75, false}},
        {{2, 1, true}, {4, 0.75, true}, {6, 0.35, true}, {8, 0.75, false}, {10, 0.35, false}},
        {{2, 0.75, true}, {4, 0.35, true}, {6, 0.75, false}, {8, 0.35, false}},
        {{2, 0.35, true}, {4, 0.75, false}, {6, 0.35, false}},
        {{2, 0.75, false}, {4, 0.35, false}},
        {{2, 0.35, false}},
    };
    const int t = triangleSize_;
    const int h = height_;
    const int temp = temperature_;
    const QString evergreen = QStringLiteral("Evergreen");
    const QString jungle = QStringLiteral("Jungle");
    for (int x = 0; x < width_; ++x) {
        for (int y = 0; y < h; ++y) {
            Hex& c = *hexes_[index(x, y)];
            int band = 0;
            for (int b = 1; b <= 8; ++b) {
                // The band is the smallest b from 1 to 8 with y or h - y within b*t/7, or 0 when
                // none fits. Example: t = 7, y = 0 gives band 1, where temperature 9 passes the
                // step limited to 10, so the cell turns icy three times in four.
                if (y <= (b * t) / 7 || (h - y) <= (b * t) / 7) {
                    band = b;
                    break;
                }
            }
            if (band > 0) {
                // The first step whose temperature test passes is the one taken.
                for (const Step& s : kBands[band - 1]) {
                    // A step whose limit the temperature does not reach is skipped. An icy step
                    // turns forests evergreen even without a hit; a non-icy step does so only on a
                    // hit.
                    if (!(temp < s.below))
                        continue;
                    const bool hit = s.chance >= 1 || draw() < s.chance;
                    if (s.icy) {
                        if (hit)
                            c.setIcy(true);
                        replaceForest(c, evergreen);
                    } else if (hit) {
                        replaceForest(c, evergreen);
                    }
                    break;
                }
            }

            // d is the distance from the middle row: with h = 22, row 11 gives 0 and row 9 gives
            // 2. Hotter worlds turn forests to jungle up to five rows from the middle, for certain
            // or on a draw. A shared seam cell is handled once per position, so it gets a draw at
            // each of them.
            const double d = std::abs(y - h / 2.0);
            bool makeJungle = false;
            if (d < 1) {
                if (temp >= 5)
                    makeJungle = true;
                else if (temp >= 3)
                    makeJungle = draw() < 0.65;
            } else if (d < 2) {
                if (temp >= 7)
                    makeJungle = true;
                else if (temp >= 5)
                    makeJungle = draw() < 0.75;
                else if (temp >= 3)
                    makeJungle = draw() < 0.35;
            } else if (d < 3) {
                if (temp >= 9)
                    makeJungle = true;
                else if (temp >= 7)
                    makeJungle = draw() < 0.75;
                else if (temp >= 5)
                    makeJungle = draw() < 0.35;
            } else if (d < 4) {
                if (temp >= 9)
                    makeJungle = draw() < 0.75;
                else if (temp >= 7)
                    makeJungle = draw() < 0.35;
            } else if (d < 5) {
                if (temp >= 9)
                    makeJungle = draw() < 0.35;
            }
            // A cell turned evergreen above no longer contains "Forest", so it stays evergreen.
            if (makeJungle)
                replaceForest(c, jungle);
        }
    }
}

// Clears the old capitals, places one land capital per nation colour, then gives each
// still-uncoloured land cell the colour of its nearest capital; every cell other than Empty and
// Ocean counts as land.
void Map::assignNations()
{
    const int w = width_;
    const int h = height_;
    capitals_.clear();
    auto isLand = [](const Hex& c) { return c.getTypeIndex() != EMPTY && c.getTypeIndex() != OCEAN; };
    const bool anyLand = std::any_of(hexes_.begin(), hexes_.end(), [&](const Cell& c) { return isLand(*c); });
    if (!anyLand) {
        const QString note = QStringLiteral("This world has no land, so it has no nations.");
        traceLine(note);
        notes_ << note;
        return;
    }

    // A few land cells among many still end the search; past the limit the first land cell is taken.
    const int64_t maxTries = 1000 * static_cast<int64_t>(w) * h + 1000;
    capitals_.reserve(NATION_COLORS().size());
    for (int j = 0; j < NATION_COLORS().size(); ++j) {
        QPoint capital(-1, -1);
        for (int64_t tries = 0; tries < maxTries; ++tries) {
            const int x = draw(w);
            const int y = draw(h);
            if (inside(x, y) && isLand(*hexes_[index(x, y)])) {
                capital = QPoint(x, y);
                break;
            }
        }
        if (capital.x() < 0) {
            // The fallback scans the cells in storage order and turns storage index i into column
            // i / h and row i % h.
            for (int i = 0; i < w * h && capital.x() < 0; ++i)
                if (isLand(*hexes_[i]))
                    capital = QPoint(i / h, i % h);
        }
        // Capitals may repeat; two nations on one cell both keep their entries, and the distance
        // test below gives ties to the lower index.
        capitals_ << capital;
    }

    // Only land cells still in the default colour are coloured, so colours already set, by hand or
    // by an earlier run, stay; a shared cell coloured at one position is skipped at its others.
    const QColor fresh = Hex::defaultCellColor();
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) {
            Hex& c = *hexes_[index(x, y)];
            if (c.getBackgroundColor() != fresh || !isLand(c))
                continue;
            int best = -1;
            long long bestDistance = 0;
            for (int j = 0; j < capitals_.size(); ++j) {
                const int cx = capitals_[j].x();
                const int cy = capitals_[j].y();
                // dx is the shorter of the direct distance and the distance shifted once by the
                // width: with w = 40, x = 38 and a capital at column 1, dx is min(37, 3) = 3. dy
                // does not wrap.
                long long dx = std::abs(x - cx);
                const long long wrapped = std::abs((x - w) - cx);
                if (wrapped < dx)
                    dx = wrapped;
                const long long dy = y - cy;
                const long long distance = dx * dx + dy * dy;
                // Squared distances are compared in long long; the strict less-than keeps the
                // first capital on a tie.
                if (best < 0 || distance < bestDistance) {
                    best = j;
                    bestDistance = distance;
                }
            }
            c.setBackgroundColor(NATION_COLORS()[best]);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Palette choice and editing

void Map::setSelectedHex(const QString& type)
{
    // A terrain choice and a nation colour exclude each other: choosing one clears the other, and
    // mouseClicked applies whichever is set.
    selectedHex_ = type;
    selectedColor_.reset();
}

void Map::setSelectedHexNation(const QColor& color)
{
    selectedColor_ = color;
    selectedHex_.clear();
}

// Only the nine listed widths are accepted, each with its matching height (22 gives 24); any other
// width is ignored and the current size kept.
void Map::setHexWidth(int width)
{
    static const QHash<int, int> kHeights = {{18, 20}, {22, 24}, {26, 28}, {30, 32}, {34, 36},
                                              {38, 40}, {40, 44}, {44, 48}, {48, 52}};
    const auto it = kHeights.constFind(width);
    if (it == kHeights.constEnd())
        return;
    hexWidth_ = width;
    hexHeight_ = it.value();
}

QSize Map::panelSize() const
{
    // Example: 40 x 22 cells of 22 x 24 pixels give 880 + 11 = 891 wide and 396 + 6 = 402 high.
    return QSize(width_ * hexWidth_ + hexWidth_ / 2, (height_ * hexHeight_ * 3) / 4 + hexHeight_ / 4);
}

// Inverts the cell placement that paint uses.
std::optional<QPoint> Map::cellAt(int px, int py) const
{
    int col;
    int row;
    if (mode_ == MODE::VERTICAL) {
        // Vertical layout: the column comes from the width steps scaled by three quarters, and odd
        // columns take off the half-height shift before the row is found.
        col = ((px / hexWidth_) * 3) / 4;
        row = col % 2 == 0 ? py / hexHeight_ : (py - hexHeight_ / 2) / hexHeight_;
    } else {
        // Horizontal layout: rows step by three quarters of the height. With 22 x 24 cells, py 40
        // gives row 40 / 18 = 2, an even row, so px 50 gives column 2.
        row = py / ((3 * hexHeight_) / 4);
        col = row % 2 == 0 ? px / hexWidth_ : (px - hexWidth_ / 2) / hexWidth_;
    }
    if (!inside(col, row))
        return std::nullopt;
    return QPoint(col, row);
}

// "Icy" toggles the flag rather than setting a type. With a nation colour chosen, the cell's
// background changes instead. Returns true whether or not the click hit a cell.
bool Map::mouseClicked(int px, int py)
{
    const auto pos = cellAt(px, py);
    if (pos) {
        Hex& c = *hexes_[index(pos->x(), pos->y())];
        if (!selectedHex_.isEmpty()) {
            if (selectedHex_ == QLatin1String("Icy"))
                c.setIcy(!c.isIcy());
            else
                c.setType(selectedHex_);
        } else if (selectedColor_) {
            c.setBackgroundColor(*selectedColor_);
        }
    }
    return true;
}

// Returns true only when a cell changed. Nation colours are not applied while dragging.
bool Map::mouseDragged(int px, int py, int64_t nowMs)
{
    if (selectedHex_.isEmpty())
        return false;
    const auto pos = cellAt(px, py);
    if (!pos)
        return false;
    Hex& c = *hexes_[index(pos->x(), pos->y())];
    if (selectedHex_ == QLatin1String("Icy")) {
        // A drag that stays on the same cell does not toggle it again within 500 ms of the last
        // toggle, so lingering over a cell does not make it flicker.
        const bool sameCell = pos->x() == lastchangex_ && pos->y() == lastchangey_;
        if (sameCell && nowMs - lastchange_ < 500)
            return false;
        c.setIcy(!c.isIcy());
        lastchange_ = nowMs;
        lastchangex_ = pos->x();
        lastchangey_ = pos->y();
        return true;
    }
    if (c.getType() == selectedHex_)
        return false;
    c.setType(selectedHex_);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Painting and outlines

void Map::paint(QPainter& g, const QRect& clip) const
{
    g.setRenderHint(QPainter::Antialiasing, true);
    const int hw = hexWidth_;
    const int hh = hexHeight_;
    // The view is read once, so every cell in this paint uses the same one.
    const BG_MODE view = bgMode();
    for (int x = 0; x < width_; ++x) {
        for (int y = 0; y < height_; ++y) {
            int px;
            int py;
            // Vertical layout: columns are a cell width apart and odd columns drop by half a
            // height. Horizontal layout: rows are three quarters of a height apart and odd rows
            // shift right by half a width.
            if (mode_ == MODE::VERTICAL) {
                px = hw * x;
                py = hh * y + (x % 2 == 1 ? hh / 2 : 0);
            } else {
                px = hw * x + (y % 2 == 1 ? hw / 2 : 0);
                py = (3 * hh * y) / 4;
            }
            // Cells wholly outside the clip cannot change a pixel in it.
            if (!clip.intersects(QRect(px - 2, py - 2, hw + 5, hh + 5)))
                continue;
            // A Hex shared by several positions is painted at each of them.
            hexes_[index(x, y)]->paint(g, px, py, hw, hh, mode_, view);
        }
    }
    QPolygon north;
    QPolygon south;
    const QVector<int> nx = getNorthXs();
    const QVector<int> ny = getNorthYs();
    const QVector<int> sx = getSouthXs();
    const QVector<int> sy = getSouthYs();
    // Builds the two polygons that run along the northern and southern edges of the net from the
    // corner lists below.
    for (int i = 0; i < 15; ++i) {
        north << QPoint(nx[i], ny[i]);
        south << QPoint(sx[i], sy[i]);
    }
    // In the vertical layout the two polygons are only outlined; in the horizontal layout they are
    // filled in the outline colour with no edge.
    if (mode_ == MODE::VERTICAL) {
        g.setPen(QPen(Hex::outlineColor(), 1));
        g.setBrush(Qt::NoBrush);
    } else {
        g.setPen(Qt::NoPen);
        g.setBrush(Hex::outlineColor());
    }
    g.drawPolygon(north);
    g.drawPolygon(south);
}

namespace {

// Outline corner arithmetic: o is the start offset (a whole cell width for odd t, half a width
// otherwise), and u is the row step of three quarters of a cell height. y(k) is the pixel line of
// row k's centre plus 3, x(f) is f cell widths plus o, and c() lies three cell widths right of
// x(5.5t). Example: hh = 24 gives u = 18 and y(7) = 138.
struct Outline {
    int o;
    int u;
    int t;
    int hw;
    int y(double k) const { return jtrunc((k + 0.5) * u + 3.0); }
    int b() const { return jtrunc(0.5 * u + 3.0); }
    int x(double f) const { return jtrunc(hw * f) + o; }
    int c() const { return x(5.5 * t) + 3 * hw; }
};

} // namespace

// Both lists of each pair are built from the same values, so their corners line up.
static Outline outlineOf(int t, int hw, int hh)
{
    return Outline{t % 2 == 1 ? hw : hw / 2, (3 * hh) / 4, t, hw};
}

// The northern polygon runs along row t's line, rises to each triangle apex at 0.5t, 1.5t and so
// on up to 4.5t cell widths on the first row's line, and falls back between them. It then drops to
// row 2t's line at the right, goes out to c() and closes along the panel's top edge.
QVector<int> Map::getNorthXs() const
{
    const int t = triangleSize_;
    const int hw = hexWidth_;
    const Outline ol = outlineOf(t, hw, hexHeight_);
    return {0,
            ol.o,
            ol.x(0.5 * t),
            t * hw + ol.o,
            ol.x(1.5 * t),
            2 * t * hw + ol.o,
            ol.x(2.5 * t),
            3 * t * hw + ol.o,
            ol.x(3.5 * t),
            4 * t * hw + ol.o,
            ol.x(4.5 * t),
            ol.x(5.5 * t),
            ol.c(),
            ol.c(),
            0};
}

// Example: t = 7 with hh = 24 gives yt = 138 for the band line and b = 12 for the apexes.
QVector<int> Map::getNorthYs() const
{
    const int t = triangleSize_;
    const Outline ol = outlineOf(t, hexWidth_, hexHeight_);
    const int yt = ol.y(t);
    const int b = ol.b();
    return {yt, yt, b, yt, b, yt, b, yt, b, yt, b, ol.y(2 * t), ol.y(2 * t), 0, 0};
}

// The southern polygon starts on row t's line, dips to row 3t's line at each whole triangle width
// from t to 5t, rises to row 2t's line halfway between, then goes out to c() and down to the line
// of row 3t + 1.
QVector<int> Map::getSouthXs() const
{
    const int t = triangleSize_;
    const int hw = hexWidth_;
    const Outline ol = outlineOf(t, hw, hexHeight_);
    return {0,
            ol.o,
            t * hw + ol.o,
            ol.x(1.5 * t),
            2 * t * hw + ol.o,
            ol.x(2.5 * t),
            3 * t * hw + ol.o,
            ol.x(3.5 * t),
            4 * t * hw + ol.o,
            ol.x(4.5 * t),
            5 * t * hw + ol.o,
            ol.x(5.5 * t),
            ol.c(),
            ol.c(),
            0};
}

// yEnd is the line of row 3t + 1, one row below the southern apexes.
QVector<int> Map::getSouthYs() const
{
    const int t = triangleSize_;
    const Outline ol = outlineOf(t, hexWidth_, hexHeight_);
    const int y1 = ol.y(t);
    const int y2 = ol.y(2 * t);
    const int y3 = ol.y(3 * t);
    const int yEnd = ol.y(3 * t + 1);
    return {y1, y1, y3, y2, y3, y2, y3, y2, y3, y2, y3, y2, y2, yEnd, yEnd, yEnd};
}

// ---------------------------------------------------------------------------------------------
// Design XML

void Map::getHexesXMLNode(QXmlStreamWriter& writer) const
{
    // Writes the array column by column. The first position of each Hex gets a full hex element,
    // with x and y added after Hex::getXML's attributes; each later position of the same Hex gets
    // a hex-ref whose equals attribute names that Hex's previous position.
    writer.writeStartElement(QStringLiteral("hexdata"));
    writer.writeAttribute(QStringLiteral("width"), QString::number(width_));
    writer.writeAttribute(QStringLiteral("height"), QString::number(height_));
    // Keyed by cell identity rather than content, so two separate cells of the same type are both
    // written in full; each entry is updated after every write, so a third position refers to the
    // second.
    QHash<const Hex*, QPoint> lastSeen;
    for (int x = 0; x < width_; ++x) {
        for (int y = 0; y < height_; ++y) {
            const Hex* cell = hexes_[index(x, y)].get();
            const auto seen = lastSeen.constFind(cell);
            if (seen != lastSeen.constEnd()) {
                writer.writeStartElement(QStringLiteral("hex-ref"));
                writer.writeAttribute(QStringLiteral("x"), QString::number(x));
                writer.writeAttribute(QStringLiteral("y"), QString::number(y));
                writer.writeAttribute(QStringLiteral("equals"),
                                      QString::number(seen->x()) + QLatin1Char(',') + QString::number(seen->y()));
                writer.writeEndElement();
            } else {
                cell->getXML(writer);
                writer.writeAttribute(QStringLiteral("x"), QString::number(x));
                writer.writeAttribute(QStringLiteral("y"), QString::number(y));
                writer.writeEndElement();
            }
            lastSeen.insert(cell, QPoint(x, y));
        }
    }
    writer.writeEndElement();
}

} // namespace worldbook
