#pragma once
// One cell of a map's grid. In the city tool its live duty is drawing its own hexagonal outline.
#include <QColor>
#include <QPolygon>
#include <QString>
#include <QStringList>

class QPainter;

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
    virtual PURPOSE getSpecialPurpose() const { return specialPurpose; }
    virtual QString getType() const { return type; }
    virtual bool isIcy() const { return icy; }
    // Draws the closed outline of the cell in the box (x, y, w, h) in the current MAP_MODE.
    virtual void paintBorder(QPainter& g, int x, int y, float w, float h, const QColor& color) const;
    virtual void setBackgroundColor(const QColor& c) { backgroundColor = c; }
    virtual void setIcy(bool b) { icy = b; }
    virtual void setSpecialPurpose(PURPOSE p) { specialPurpose = p; }
    virtual void setType(const QString& t) { type = t; }

    // The six corners paintBorder draws, in order, for the given layout.
    static QPolygon outline(int x, int y, float w, float h, MODE mode);

private:
    QString type;
    QColor backgroundColor;
    PURPOSE specialPurpose = PURPOSE::NONE;
    bool icy = false;
};

} // namespace mapgen::terrain
