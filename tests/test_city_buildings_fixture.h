#pragma once
// Shared set-up of the building, generation and invariant suites: a map-item catalogue with known
// image sizes, a suite base over the packaged tables, and independent geometry for checking
// placed items.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QTransform>
#include <cmath>
#include <memory>

#include "model/GeneratorData.h"
#include "model/LineSetting.h"
#include "model/MapData.h"
#include "model/MapItem.h"
#include "model/MapItemSetting.h"
#include "model/CellSize.h"
#include "CityTestSupport.h"

namespace cityfixture {

inline void putCatalogueEntry(const QString& key, const QString& tags, int w, int h)
{
    putCatalogueEntry(key, tags, QImage(w, h, QImage::Format_Mono));
}

// Every key the one-step city names, with image sizes like the packaged art's.
inline void loadCatalogue()
{
    mapgen::model::MapItemSetting::mapItems().clear();
    const QString building = QStringLiteral("medieval building shop");
    const char* types[] = {"Academy", "Alchemist", "Baker", "Barber", "Barracks", "Brothel", "Buckle-Maker",
                           "Casters-Tower", "Cooper", "Doctor", "Furrier", "Granary", "Guildhouse", "Hatmaker",
                           "Herbalist", "Inn", "Jail", "Locksmith", "Magic-Shop", "Old-Clothes", "Pursemaker",
                           "Ropemaker", "Saddler", "Scabbardmaker", "Shoemaker", "Shop", "Spice-Merchant", "Tailor",
                           "Tavern", "Temple", "Wineseller", "Woodseller", "Weaponsmith", "Armorer", "Black-Market",
                           "Blacksmith", "Brewery", "Butcher", "Chicken-Butcher", "Fishmonger", "Lumber-Yard",
                           "Tannery", "Bookseller", "Jeweler", "Library"};
    for (const char* t : types)
        putCatalogueEntry(QString::fromLatin1(t), building, 150, 140);
    putCatalogueEntry(QStringLiteral("Market"), building, 180, 150);
    putCatalogueEntry(QStringLiteral("Castle"), building, 420, 380);
    putCatalogueEntry(QStringLiteral("Cathedral"), building, 460, 300);
    putCatalogueEntry(QStringLiteral("Barn"), building, 200, 150);
    putCatalogueEntry(QStringLiteral("Farm-Large"), building, 600, 480);
    putCatalogueEntry(QStringLiteral("House-Square-Wood"), QStringLiteral("medieval building house"), 118, 118);
    putCatalogueEntry(QStringLiteral("House-L-Shaped-Wood"), QStringLiteral("medieval building house"), 140, 120);
    putCatalogueEntry(QStringLiteral("House-Fat-L-Wood"), QStringLiteral("medieval building house"), 150, 140);
    putCatalogueEntry(QStringLiteral("House-Very-Fat-L-Wood"), QStringLiteral("medieval building house"), 164, 150);
    for (const char* t : {"Tree-Evergreen-Cluster", "Tree-Cluster", "Tree-Mixed-Cluster"})
        putCatalogueEntry(QString::fromLatin1(t), QStringLiteral("tree vegetation"), 300, 300);
    for (const char* t : {"Tree-Mini-Cluster", "Tree-Evergreen-Mini-Cluster"})
        putCatalogueEntry(QString::fromLatin1(t), QStringLiteral("tree vegetation"), 170, 170);
    putCatalogueEntry(QStringLiteral("Wall-Tower-No-Stairs"), QStringLiteral("wall tower"), 50, 50);
    putCatalogueEntry(QStringLiteral("Gatehouse"), QStringLiteral("wall gate"), 110, 80);
}

// A suite that generates whole cities from the packaged tables, loaded once, and leaves
// nothing of them behind.
template <typename Base = ::testing::Test>
class PackagedCitySuite : public Base {
protected:
    static void SetUpTestSuite() { loadPackagedTables(); }
    static void TearDownTestSuite()
    {
        mapgen::model::MapItemSetting::mapItems().clear();
        mapgen::model::GeneratorData::reset();
        mapgen::CellSize::reset();
        mapgen::MapItem::resetStatics();
    }
};

// The item's footprint with every side moved in a little: the generator checks the
// outline centred on the exact trial position, the item keeps that position truncated, so
// outlines that merely touched may overlap by less than a unit afterwards.
inline QPainterPath shrunkFootprint(const mapgen::MapItem& item, double by = 2.0)
{
    QPolygonF poly = item.getFootprint(false).toFillPolygon();
    if (poly.size() > 1 && poly.first() == poly.last())
        poly.removeLast();
    QPainterPath out;
    if (poly.size() != 4)
        return out;
    auto unit = [](QPointF d) {
        const double len = std::hypot(d.x(), d.y());
        return len > 0 ? d / len : QPointF();
    };
    const QPointF u = unit(poly[1] - poly[0]);
    const QPointF v = unit(poly[3] - poly[0]);
    QPolygonF inset;
    inset << poly[0] + by * (u + v) << poly[1] + by * (v - u) << poly[2] - by * (u + v) << poly[3] + by * (u - v);
    out.addPolygon(inset);
    out.closeSubpath();
    return out;
}

inline QPainterPath strokedSegment(const QLineF& segment, double width)
{
    QPainterPath path;
    path.moveTo(segment.p1());
    path.lineTo(segment.p2());
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(path);
}

// One line per placed item: what a document comparison needs to see.
inline QStringList itemSignature(mapgen::MapData& data)
{
    QStringList out;
    for (const auto& item : data.getMapItemsx())
        out << QStringLiteral("%1 %2 %3,%4 r%5 %6%%")
                   .arg(item->getId(), item->getShape())
                   .arg(item->getLocation().x())
                   .arg(item->getLocation().y())
                   .arg(item->getRotation())
                   .arg(item->getWidth());
    return out;
}

} // namespace cityfixture
