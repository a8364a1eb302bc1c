#include "model/MapItem.h"

#include "compat/JavaMath.h"
#include "compat/Random.h"
#include "model/MapData.h"
#include "model/Note.h"

namespace mapgen {

std::shared_ptr<MapItem> MapItem::currentMapItem;
QString MapItem::selectType = QStringLiteral("");
std::set<QString> MapItem::idSet;
std::function<std::shared_ptr<model::Note>(MapItem&, MapData&)> MapItem::generateDataHook;

void MapItem::resetStatics()
{
    currentMapItem.reset();
    selectType = QStringLiteral("");
    idSet.clear();
}

MapItem::MapItem(const QString& shape_, const QString& label_, const QPoint& location_, const QColor& outlineColor_,
                 const QColor& fillColor_, int width_, int height_, int rotation_, const QColor& labelTextColor_,
                 const QColor& labelBGColor_, const QString& id_)
    : id(id_)
    , shape(shape_)
    , location(location_)
    , fillColor(fillColor_)
    , outlineColor(outlineColor_)
    , labelTextColor(labelTextColor_)
    , labelBGColor(labelBGColor_)
    , height(height_)
    , width(width_)
    , rotation(rotation_)
{
    idSet.insert(id_);
    setLabelx(label_);
}

QString MapItem::generateId(double x, double y, int mapWidth, int mapHeight)
{
    if (x < 0 || y < 0 || x > mapWidth || y > mapHeight) {
        const double r1 = compat::mathRandom();
        const QString first = QString::number(-compat::jtrunc(r1 * 100000000));
        const double r2 = compat::mathRandom();
        const QString second = QString::number(-compat::jtrunc(r2 * 100000000));
        return first + QStringLiteral("x") + second;
    }
    static const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    const int col = compat::jtrunc(x / (double(mapWidth) + 1) * 26);
    const int row = compat::jtrunc(y / (double(mapHeight) + 1) * 26);
    const QString prefix = QString(letters.at(col)) + letters.at(row);
    for (int n = 1;; ++n) {
        QString candidate = prefix + QString::number(n);
        if (idSet.find(candidate) == idSet.end())
            return candidate;
    }
}

std::shared_ptr<model::Note> MapItem::generateData(MapData& document)
{
    if (!generateDataHook)
        return nullptr;
    return generateDataHook(*this, document);
}

} // namespace mapgen
