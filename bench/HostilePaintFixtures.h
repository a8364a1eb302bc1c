#pragma once
// Map files that stay inside the reader's limits but are built to be expensive to paint: a huge
// outlined label, a huge self-crossing polygon with a wide textured border, and the longest label
// the editor accepts. Generated as text, the way such a file would arrive; shared by the paint
// benchmark and the tests.
#include <QByteArray>
#include <QColor>
#include <QString>
#include <cstdint>
#include <memory>

#include "io/MapLoadSave.h"
#include "model/Contour.h"
#include "model/MapData.h"
#include "model/Point.h"
#include "model/Text.h"

namespace hostilepaint {

// The cell size at which the first window of these maps is painted.
constexpr int kCellPixels = 10;

inline std::shared_ptr<mapgen::MapData> emptyMap()
{
    auto data = std::make_shared<mapgen::MapData>(120, 100, QString());
    data->setHexWidth(kCellPixels);
    data->setHexHeight(kCellPixels);
    return data;
}

// A label of `length` characters at the given size and outline, near the map's top-left corner.
inline QByteArray labelMap(int length, float size, float outline, double rotation = 0.0)
{
    auto data = emptyMap();
    QString text;
    const QString words = QStringLiteral("Harbour Ward of the Old Keep ");
    while (text.size() < length)
        text += words;
    text.truncate(length);
    data->addText(std::make_shared<mapgen::Text>(QStringLiteral("default"), text, QString(), QStringLiteral("Arial"), 1,
        size, QColor(Qt::black), outline, QColor(Qt::white), 600, 900, rotation));
    return mapgen::MapLoadSave::toXml(*data);
}

// A 1,000-character label at size 30,000 with an outline of 30,000.
inline QByteArray hugeLabelMap()
{
    return labelMap(1000, 30000.0f, 30000.0f);
}

// A polygon of `count` points spread over +-1e8 model units in both directions, crossing itself
// at nearly every edge, with a 30,000-wide textured border.
inline QByteArray hugePolygonMap(int count = 5000)
{
    using namespace mapgen;
    auto data = emptyMap();
    auto shape = std::make_shared<Contour>(Contour::POLYGON, Contour::ABOVE, false, true, Fill(QColor(Qt::darkGreen)),
        Fill(QStringLiteral("cobblestone")), 1.0, 30000.0, false, Line::Creation_Style::BASIC);
    uint64_t state = 0x9E3779B97F4A7C15ull;
    auto next = [&state] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return int((state >> 33) % 200000001ull) - 100000000;
    };
    for (int i = 0; i < count; ++i) {
        const int x = next();
        const int y = next();
        shape->getPoints().append(makePoint(x, y));
    }
    data->addContour(shape);
    return MapLoadSave::toXml(*data);
}

} // namespace hostilepaint
