#pragma once
// One cell of a map's grid. In the city tool its live duty is drawing its own hexagonal outline.
#include <QColor>
#include <QPolygon>
#include <QString>
#include <QStringList>

class QPainter;
class QXmlStreamWriter;

namespace mapgen::terrain {

class Hex {
public:
    enum class PURPOSE { NONE, TERRAIN, NATIONS };
    // VERTICAL: true columns (flat top and bottom); HORIZONTAL: true rows (points up and down).
    enum class MODE { VERTICAL, HORIZONTAL };

    static const QStringList TYPES;
    // The orientation every cell draws itself in; process-wide.
    static MODE MAP_MODE;
    // The default cell colour, also the document's default border colour.
    static QColor defaultCellColor();
    static void resetStatics();

    static PURPOSE purposeValueOf(const QString& name); // throws std::invalid_argument
    static QList<PURPOSE> purposeValues();
    static MODE modeValueOf(const QString& name); // throws std::invalid_argument
    static QList<MODE> modeValues();

    explicit Hex(const QString& type);
    virtual ~Hex() = default;

    virtual QColor getBackgroundColor() const { return backgroundColor; }
    // Height class of the terrain: ocean -3, mountains 5, hills 3, empty 0, anything else 1.
    virtual int getElevation() const { return elevationOf(type); }
    virtual PURPOSE getSpecialPurpose() const { return specialPurpose; }
    virtual QString getType() const { return type; }
    // Writes the cell as a "hex" element: its type, and "icy" only when set.
    virtual void getXML(QXmlStreamWriter& w) const;
    // The same element with the cell's place first ("x", "y"), as the map files keep it.
    void getXML(QXmlStreamWriter& w, int column, int row) const;
    virtual bool isIcy() const { return icy; }
    // Fills the cell in its terrain colour and draws the type's symbol over it, in the box of
    // paintBorder.
    virtual void paint(QPainter& g, int x, int y, float w, float h) const;
    // The same in a given layout, for painters that do not follow the process-wide MAP_MODE.
    void paint(QPainter& g, int x, int y, float w, float h, MODE mode) const;
    // Draws the closed outline of the cell in the box (x, y, w, h) in the current MAP_MODE.
    virtual void paintBorder(QPainter& g, int x, int y, float w, float h, const QColor& color) const;
    virtual void setBackgroundColor(const QColor& c) { backgroundColor = c; }
    virtual void setIcy(bool b) { icy = b; }
    virtual void setSpecialPurpose(PURPOSE p) { specialPurpose = p; }
    virtual void setType(const QString& t) { type = t; }

    // The fill of a terrain type in the terrain view; invalid for a type without one ("Empty",
    // "Icy"). The world map's cells use the same fills.
    static QColor terrainColor(const QString& type);
    // The height class getElevation gives for a type name, shared with the world map's cells.
    static int elevationOf(const QString& type);
    // Whether the name is one of TYPES.
    static bool isKnownType(const QString& type);

    // The six corners paintBorder draws, in order, for the given layout.
    static QPolygon outline(int x, int y, float w, float h, MODE mode);

private:
    QString type;
    QColor backgroundColor;
    PURPOSE specialPurpose = PURPOSE::NONE;
    bool icy = false;
};

} // namespace mapgen::terrain
