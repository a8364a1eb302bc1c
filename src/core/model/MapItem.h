#pragma once
// One object placed on a map (building, tree, piece of wall, token): a catalogue key drawn at a
// location, scaled by two percentages and turned by whole degrees, optionally labelled.
#include <QColor>
#include <QPainterPath>
#include <QPoint>
#include <QSize>
#include <QString>
#include <memory>
#include <set>

#include "model/MapItemSetting.h"

class QPainter;

namespace mapgen {

class MapData;
namespace model {
class Note;
}

class MapItem {
public:
    // The item that the canvas and the palette treat as selected; absent at start.
    static std::shared_ptr<MapItem> currentMapItem;
    // Which items show a handle: "All", one catalogue key, or anything else for none.
    static QString selectType;
    // Every id given to the constructor in this process; ids are never reused. The constructor
    // makes no note: only whoever places an item calls generateData (a hover preview must not).
    static std::set<QString> idSet;
    // Back to the start values (for tests). The catalogue is not touched.
    static void resetStatics();

    // The map-item catalogue (the one kept with the catalogue records).
    static model::MapItemSetting::Table& mapItems() { return model::MapItemSetting::mapItems(); }

    // Lets generated names of types without name formats fall back to the catalogue's display
    // name. Called whenever the catalogue is read; the lookup reads the catalogue at call time.
    static void useCatalogueNames();

    MapItem(const QString& shape, const QString& label, const QPoint& location, const QColor& outlineColor,
            const QColor& fillColor, int width, int height, int rotation, const QColor& labelTextColor,
            const QColor& labelBGColor, const QString& id);
    virtual ~MapItem() = default;

    // A new id for an item at (x, y) on a map of the given size in model units: two letters
    // from the item's column and row band and the first counter not yet in use.
    static QString generateId(double x, double y, int mapWidth, int mapHeight);

    // Size in pixels at the current cell width (heights follow the width too). simple picks the
    // small icon (75 pixels per cell) instead of the detailed image (300 pixels per cell).
    virtual QSize calculateSize(bool simple) const;
    // Outline in model units: the sized rectangle centred on the location, turned the way the
    // item is drawn. Throws std::logic_error while the cell width is not set.
    virtual QPainterPath getFootprint(bool simple) const;
    // Draws the catalogue image centred on the location; sx and sy are pixels per model unit.
    // Nothing is drawn for a key without an entry or an entry without an image, or when the
    // painter's clip misses the item. Leaves the painter's pen in the fill colour (and in the label
    // text colour after a label).
    virtual void paintMapItem(QPainter& g, bool simple, double sx, double sy, bool showLabel) const;
    // The label centred on the pixel point, on a box in the label background colour.
    virtual void paintLabel(QPainter& g, int x, int y) const;
    // The small selection square, drawn when the item has a note and selectType picks it, while
    // the palette's select-map-item tool is on, or for the current item.
    virtual void paintMapItemHandle(QPainter& g, const MapData& data, bool selectingMapItem) const;

    // Makes the item's note from the generator data (a special building's tables, or people for
    // any other building) and stores it in the document's notes map under the id; null when the
    // item is no building. Call it when an item is placed on a map.
    virtual std::shared_ptr<model::Note> generateData(MapData& document);

    virtual QColor getFillColor() const { return fillColor; }
    virtual int getHeight() const { return height; }
    virtual QString getId() const { return id; }
    virtual QString getLabel() const { return label; }
    virtual QColor getLabelBGColor() const { return labelBGColor; }
    virtual QColor getLabelTextColor() const { return labelTextColor; }
    virtual QPoint getLocation() const { return location; }
    virtual QColor getOutlineColor() const { return outlineColor; }
    virtual int getRotation() const { return rotation; }
    virtual QString getShape() const { return shape; }
    virtual int getWidth() const { return width; }
    virtual bool isGmOnly() const { return gmOnly; }
    virtual void setFillColorx(const QColor& c) { fillColor = c; }
    virtual void setGmOnlyx(bool b) { gmOnly = b; }
    virtual void setHeightx(int h) { height = h; }
    virtual void setLabelBGColorx(const QColor& c) { labelBGColor = c; }
    virtual void setLabelTextColorx(const QColor& c) { labelTextColor = c; }
    virtual void setLabelx(const QString& s) { label = s; }
    virtual void setLocationx(const QPoint& p) { location = p; }
    virtual void setOutlineColorx(const QColor& c) { outlineColor = c; }
    virtual void setRotationx(int r) { rotation = r; }
    virtual void setShapex(const QString& s) { shape = s; }
    virtual void setWidthx(int w) { width = w; }

private:
    QString id;
    QString shape; // catalogue key
    QPoint location;
    QColor fillColor;      // invalid when absent
    QColor outlineColor;   // invalid when absent
    QColor labelTextColor; // invalid when absent
    QColor labelBGColor;   // invalid when absent
    int height;
    int width;
    int rotation;
    bool gmOnly = false;
    QString label; // null when absent
};

using MapItemPtr = std::shared_ptr<MapItem>;

} // namespace mapgen
