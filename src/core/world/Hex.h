#pragma once
// One cell of the world map: a terrain type, an icy flag and the colour of its nation. Cells on
// the seams of the triangle net are shared by several array positions, so a change shows at each.
#include <QColor>
#include <QString>
#include <QStringList>

#include "world/MapMode.h"

class QPainter;
class QXmlStreamWriter;

namespace worldbook {

class Hex {
public:
    enum class PURPOSE { NONE, TERRAIN, NATIONS };

    // The 24 type names, in palette order.
    static const QStringList& TYPES();
    // Index of a type name in TYPES, -1 for any other text.
    static int typeIndex(const QString& type);

    // Colours of the platform roles: new cells' background, "Empty" fill and glyphs, icy fill,
    // cell outlines (and everything outside the net), the volcano's crater.
    static QColor defaultCellColor();
    static QColor emptyColor();
    static QColor icyColor();
    static QColor outlineColor();
    static QColor lavaColor();
    // The fixed fill of a type in the terrain view; invalid for a type without one ("Empty", "Icy").
    static QColor terrainColor(const QString& type);

    explicit Hex(const QString& type);

    QString getType() const { return type_; }
    void setType(const QString& type);
    // TYPES index of the type, -1 when the type is none of them.
    int getTypeIndex() const { return typeIndex_; }
    QColor getBackgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const QColor& color) { backgroundColor_ = color; }
    bool isIcy() const { return icy_; }
    void setIcy(bool icy) { icy_ = icy; }
    PURPOSE getSpecialPurpose() const { return purpose_; }
    void setSpecialPurpose(PURPOSE purpose) { purpose_ = purpose; }

    // Starts a "hex" element with "type" and, only when icy, "icy"="true"; the caller adds the
    // position attributes and ends the element.
    void getXML(QXmlStreamWriter& writer) const;
    // Height class for the tile-map export: sea -3, mountains 5, hills 3, empty 0, else 1.
    int getElevation() const;

    // Paints the cell's hexagon, fill, glyph and outline with (x, y) the top-left of its box.
    // bgMode is the panel's view, used by cells whose purpose is NONE.
    void paint(QPainter& g, int x, int y, double width, double height, MapMode mode,
               MapBgMode bgMode = MapBgMode::TERRAIN) const;

private:
    void paintGlyph(QPainter& g, int x, int y, double width, double height, MapMode mode) const;

    QString type_;
    int typeIndex_ = -1;
    QColor backgroundColor_;
    bool icy_ = false;
    PURPOSE purpose_ = PURPOSE::NONE;
};

} // namespace worldbook
