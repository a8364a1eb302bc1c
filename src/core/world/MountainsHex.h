#pragma once
// The mountain painter: a peak outline through the quarter and half points of the box.
#include "world/HexTerrain.h"

namespace worldbook {

class MountainsHex : public HexTerrain {
public:
    MountainsHex();

    QColor getColor() const { return color; }
    void paint(QPainter& g, int x, int y, int width, int height) const override;

private:
    QColor color;
};

} // namespace worldbook
