#pragma once
// One object placed on a map (building, tree, piece of wall, token): a catalogue key drawn at a
// location, scaled by two percentages and turned by whole degrees, optionally labelled.
#include <QColor>
#include <QPoint>
#include <QString>
#include <functional>
#include <memory>
#include <set>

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
    // Every id given to the constructor in this process; ids are never reused.
    static std::set<QString> idSet;
    // Makes the note of a newly placed item from the generator data (building notes). Unset:
    // no note is made. Process-wide.
    static std::function<std::shared_ptr<model::Note>(MapItem&, MapData&)> generateDataHook;
    // Back to the start values (for tests).
    static void resetStatics();

    MapItem(const QString& shape, const QString& label, const QPoint& location, const QColor& outlineColor,
            const QColor& fillColor, int width, int height, int rotation, const QColor& labelTextColor,
            const QColor& labelBGColor, const QString& id);
    virtual ~MapItem() = default;

    // A new id for an item at (x, y) on a map of the given size in model units: two letters
    // from the item's column and row band and the first counter not yet in use.
    static QString generateId(double x, double y, int mapWidth, int mapHeight);

    // The item's note, stored in the document's notes map; null when none is made.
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
