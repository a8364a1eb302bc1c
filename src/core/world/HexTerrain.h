#pragma once
// A cell painter per terrain: a type name, a background colour and one painting operation.
#include <QColor>
#include <QString>

class QPainter;

namespace worldbook {

class HexTerrain {
public:
    virtual ~HexTerrain() = default;

    QString getType() const { return type; }
    QColor getBgcolor() const { return bgcolor; }
    // Paints the terrain into the box (x, y, width, height).
    virtual void paint(QPainter& g, int x, int y, int width, int height) const = 0;

protected:
    HexTerrain(QString type, QColor bgcolor)
        : type(std::move(type)), bgcolor(std::move(bgcolor))
    {
    }

    QString type;
    QColor bgcolor;
};

} // namespace worldbook
