/*
 * Builds the map key as an image. drawnEntries picks the entries with a positive order and emits
 * them as terrain, then other features, then lines, each group stably sorted by order.
 * createMapKeyEast stacks the entries into columns beside the map, and eastColumns decides how
 * many columns the image is wide. createMapKeySouth instead wraps the entries into rows under a
 * one-line header. Both draw every entry through drawEntry. forMap picks one layout from the key
 * position and sizes it to the map's extent.
 */
#include "render/MapKeyPainter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>

#include "compat/IntMath.h"
#include "model/CellSize.h"
#include "model/MapData.h"
#include "render/DrawingPrimitives.h"
#include "render/HexGeometry.h"

using compat::jtrunc;

namespace mapgen {

namespace {

using Type = MapKeyEntry::MapKeyType;

// The index decides where drawnEntries puts an entry: terrain 0, line entries 2, everything else
// 1.
int group(const MapKeyEntry& e)
{
    if (e.type == Type::EE_TERRAIN)
        return 0;
    return e.isLine() ? 2 : 1;
}

// Draws one entry: the line sample for line entries, then the label.
void drawEntry(QPainter& g, const MapKeyEntry& e, int columnX, int rowTop, int baseline, int Wd, int Hd)
{
    if (e.isLine() && Wd > 0 && Hd > 0) {
        const int y = rowTop + Hd / 2;
        // The sample runs across the row's middle, from 12% to 90% of a cell width into the
        // column. Its points are given to sampleLine in units of 300 per cell.
        const Point from = makePoint(jtrunc((columnX + 0.12 * Wd) * 300.0 / Wd), jtrunc(y * 300.0 / Hd));
        const Point to = makePoint(jtrunc((columnX + 0.90 * Wd) * 300.0 / Wd), jtrunc(y * 300.0 / Hd));
        if (const LinePtr line = e.sampleLine(from, to)) {
            // save and restore keep the pen and brush that drawLine sets off the label drawn next.
            const float s = static_cast<float>(Hd / 300.0);
            g.save();
            DrawingPrimitives::drawLine(g, *line, s, s, true, true, true, Wd);
            g.restore();
        }
    }
    // The label starts 14 pixels past the cell-wide slot that holds the sample.
    g.drawText(QPoint(columnX + Wd + 14, baseline), e.label);
}

} // namespace

QList<MapKeyEntry> MapKeyPainter::drawnEntries(const MapKeySettings& settings)
{
    // Entries with an order of zero or less are left out.
    QList<MapKeyEntry> groups[3];
    for (const auto& [k, e] : settings.entries) {
        if (e.order > 0)
            groups[group(e)].append(e);
    }
    QList<MapKeyEntry> out;
    for (auto& list : groups) {
        // A stable sort keeps entries with equal orders in the order they come out of the settings
        // map.
        std::stable_sort(list.begin(), list.end(), [](const MapKeyEntry& a, const MapKeyEntry& b) {
            return a.order < b.order;
        });
        out += list;
    }
    return out;
}

int MapKeyPainter::eastColumns(int terrain, int features, int lines, int Hd, int header, int mapHeight,
                               int canvasHeight)
{
    // The heights are 64-bit, so a large count times Hd cannot overflow.
    const long long heights[3] = {1LL * terrain * Hd, 1LL * features * Hd, 1LL * lines * Hd};
    // One column is enough when the header and every entry fit within the map's height.
    if (header + heights[0] + heights[1] + heights[2] <= mapHeight)
        return 1;
    // A map lower than its key's header still gets one row per column.
    const long long usable = std::max<long long>(std::max(1, Hd), canvasHeight - header);
    long long columns = 0;
    long long roomLeft = 0;
    for (int i = 0; i < 3; ++i) {
        const long long h = heights[i];
        // Each group needs ceil(h/usable) columns. A later group that fits in the room left in the
        // previous group's last column costs one column less. For example, with usable 100,
        // terrain 250 takes 3 columns and leaves 50. Features of 40 then add none and leave 60,
        // and lines of 80 add one, for 4 columns.
        const long long need = (h + usable - 1) / usable;
        columns += need;
        if (i > 0 && h > 0 && h <= roomLeft)
            columns -= 1;
        if (need > 0) {
            const long long inLast = h - (need - 1) * usable;
            roomLeft = usable - inLast;
        }
    }
    // The count is clamped between 1 and MAX_SIDE.
    return static_cast<int>(std::clamp<long long>(columns, 1, MAX_SIDE));
}

QImage MapKeyPainter::createMapKeyEast(const MapKeySettings& settings, int Wd, int Hd, int numHigh,
                                       int canvasHeight)
{
    // Font sizes scale with Hd, relative to a cell 30 pixels high.
    const double tsz = settings.titleFontSize * Hd / 30.0, ssz = settings.scaleFontSize * Hd / 30.0;
    const int header = jtrunc(tsz + 25.0 + ssz);
    const int entryStart = jtrunc(ssz + 30.0 + tsz);
    const int mapHeight = numHigh * Hd;
    const int longest = settings.getLongestMapKeyWidth(Hd);
    const int pitch = Wd + longest + 14;
    const int columns = eastColumns(settings.getTerrainCount(), settings.getFeatureSymbolCount(),
                                    settings.getLineCount(), Hd, header, mapHeight, canvasHeight);
    // The image is one pitch per column plus a 10-pixel margin, clamped to between 1 and MAX_SIDE.
    const int width = static_cast<int>(std::clamp<long long>(1LL * columns * (longest + 14 + Wd) + 10, 1, MAX_SIDE));
    const int height = std::clamp(canvasHeight, 1, MAX_SIDE);
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter g(&image);
    g.setRenderHint(QPainter::Antialiasing, true);
    const QFont titleFont = settings.font(0, Hd), scaleFont = settings.font(1, Hd), itemFont = settings.font(2, Hd);
    g.setPen(settings.titleFontColor);
    g.setFont(titleFont);
    g.drawText(QPoint(10, titleFont.pixelSize() + 5), settings.titleText);
    g.setPen(settings.scaleFontColor);
    g.setFont(scaleFont);
    g.drawText(QPoint(10, titleFont.pixelSize() + 15 + scaleFont.pixelSize()), settings.scaleText);

    int column = 0, row = 0;
    for (const MapKeyEntry& e : drawnEntries(settings)) {
        // A new column starts when the next row would pass the map's height. row > 0 keeps at
        // least one entry in each column, even when Hd alone exceeds the room.
        if (row > 0 && entryStart + (row + 1) * Hd > mapHeight) {
            ++column;
            row = 0;
        }
        const int x = column * pitch;
        // Entries in columns beyond the image's width are dropped.
        if (x >= width)
            break;
        g.setFont(itemFont);
        g.setPen(settings.itemFontColor);
        // Each baseline sits three quarters of a row down.
        drawEntry(g, e, x, row * Hd + entryStart, row * Hd + (3 * Hd) / 4 + entryStart, Wd, Hd);
        ++row;
    }
    return image;
}

QImage MapKeyPainter::createMapKeySouth(const MapKeySettings& settings, int Wd, int Hd,
                                        int canvasWidth)
{
    const double tsz = settings.titleFontSize * Hd / 30.0;
    const int header = jtrunc(tsz + 15.0);
    const int longest = settings.getLongestMapKeyWidth(Hd);
    const int cell = std::max(1, Wd + longest + 14);
    const int width = std::clamp(canvasWidth, 1, MAX_SIDE);
    const QList<MapKeyEntry> entries = drawnEntries(settings);
    // perRow is at least one, even when one cell is wider than the image.
    const int perRow = std::max(1, width / cell);
    // The rows round up: 7 entries at 3 per row give 3 rows.
    const long long rows = (entries.size() + perRow - 1) / perRow;
    const int height = static_cast<int>(std::clamp<long long>(header + rows * Hd + 5, 1, MAX_SIDE));
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter g(&image);
    g.setRenderHint(QPainter::Antialiasing, true);
    const QFont titleFont = settings.font(0, Hd), scaleFont = settings.font(1, Hd), itemFont = settings.font(2, Hd);
    const int baseline = titleFont.pixelSize() + 7;
    g.setPen(settings.titleFontColor);
    g.setFont(titleFont);
    g.drawText(QPoint(10, baseline), settings.titleText);
    const int titleWidth = jtrunc(QFontMetricsF(titleFont).horizontalAdvance(settings.titleText));
    g.setPen(settings.scaleFontColor);
    g.setFont(scaleFont);
    // The scale text shares the title's baseline, one cell width after the title ends.
    g.drawText(QPoint(10 + titleWidth + Wd, baseline), settings.scaleText);

    int column = 0, row = 0;
    for (const MapKeyEntry& e : entries) {
        // Wraps to a new row when the next cell would cross the image's right edge; column > 0
        // keeps at least one entry per row.
        if (column > 0 && (column + 1) * cell > width) {
            column = 0;
            ++row;
        }
        const int top = row * Hd + header;
        // Stops once a row would start below the image, whose height was clamped.
        if (top >= height)
            break;
        g.setFont(itemFont);
        g.setPen(settings.itemFontColor);
        drawEntry(g, e, column * cell, top, top + (3 * Hd) / 4, Wd, Hd);
        ++column;
    }
    return image;
}

// Returns an empty key when the position is off or the cell size is not positive. Otherwise
// belowMap selects the south layout, fitted to the map extent's width; the east layout is fitted
// to its height.
MapKeyImage MapKeyPainter::forMap(const MapKeySettings& settings, MapData& data, int W, int H, bool trueColumns)
{
    MapKeyImage key;
    if (settings.keyPosition == MapKeySettings::positionOff() || W <= 0 || H <= 0)
        return key;
    const QSize extent =
        HexGeometry(W, H, W, H, data.getNumHexesWide(), data.getNumHexesHigh(), trueColumns).mapExtent();
    key.belowMap = settings.keyPosition == MapKeySettings::positionBelow();
    key.image = key.belowMap ? createMapKeySouth(settings, W, H, extent.width())
                             : createMapKeyEast(settings, W, H, data.getNumHexesHigh(), extent.height());
    return key;
}

} // namespace mapgen
