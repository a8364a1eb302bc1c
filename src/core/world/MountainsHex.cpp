/*
 * Paints a mountain cell as a brown peak outline over its box.
 */
#include "world/MountainsHex.h"

#include <QPainter>

namespace worldbook {

MountainsHex::MountainsHex()
    : HexTerrain(QStringLiteral("Mountains"), QColor(178, 128, 0)), color(178, 128, 0)
{
}

void MountainsHex::paint(QPainter& g, int x, int y, int width, int height) const
{
    g.setPen(QPen(color, 1));
    // The left slope rises from a quarter in, three quarters down, to the apex at the top centre;
    // the right slope mirrors it.
    g.drawLine(x + width / 4, y + 3 * height / 4, x + width / 2, y + height / 4);
    g.drawLine(x + width / 2, y + height / 4, x + 3 * width / 4, y + 3 * height / 4);
}

} // namespace worldbook
