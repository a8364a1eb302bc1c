#pragma once
// Shared set-up of the wall and street suites: a small map-item catalogue with the wall pieces,
// hand-built highways, land and sea shapes and a text form of a document for comparing runs.
#include <QImage>
#include <QPainterPath>
#include <QPolygonF>
#include <QStringList>

#include "city/CityGenContext.h"
#include "model/Contour.h"
#include "model/LineSetting.h"
#include "model/MapData.h"
#include "model/MapItem.h"
#include "model/MapItemSetting.h"
#include "CityTestSupport.h"

namespace cityfixture {

using namespace mapgen;

inline void loadWallCatalogue(bool withGatehouse = true)
{
    model::MapItemSetting::resetForTests();
    const auto add = [](const QString& key, int w, int h) {
        QImage img(w, h, QImage::Format_ARGB32);
        img.fill(Qt::gray);
        putCatalogueEntry(key, QStringLiteral("infrastructure wall"), img);
    };
    add(QStringLiteral("Wall-Tower-No-Stairs"), 100, 100);
    if (withGatehouse)
        add(QStringLiteral("Gatehouse"), 150, 150);
}

// A straight highway through the given points.
inline LinePtr highwayThrough(std::initializer_list<QPoint> pts)
{
    auto line = CityGenContext::makeLineOfType(QStringLiteral("highway"), Line::Creation_Style::BASIC);
    for (const auto& p : pts)
        line->addPtx(makePoint(p));
    return line;
}

// A wiggled highway between two points, drawn from the installed random source.
inline LinePtr wiggledHighway(QPoint from, QPoint to)
{
    auto line = CityGenContext::makeLineOfType(QStringLiteral("highway"), Line::Creation_Style::FRACTAL);
    line->addPtx(makePoint(from));
    line->addPtx(makePoint(to), 1200, 5);
    return line;
}

inline ContourPtr polygonShape(const QList<QPoint>& pts, bool passable)
{
    auto c = std::make_shared<Contour>(Contour::POLYGON, Contour::ABOVE, false, passable,
                                       Fill(QColor(passable ? QColor(160, 215, 107) : QColor(153, 204, 255))),
                                       Fill(QColor(Qt::black)), 1.0, 0.0, false, Line::Creation_Style::BASIC);
    for (const auto& p : pts)
        c->addPtx(makePoint(p));
    return c;
}

// The land under the whole map, added first as the one-step city does.
inline void addLand(MapData& data)
{
    const QRect s = data.getMapSize();
    data.addContour(polygonShape({{-300, -300}, {-300, s.height() + 300}, {s.width() + 300, s.height() + 300},
                                  {s.width() + 300, -300}},
                                 true));
}

// A sea shape (impassable) and the matching outline for the wall phase.
inline void addSea(CityGenContext& ctx, const QList<QPoint>& pts)
{
    ctx.data().addContour(polygonShape(pts, false));
    QPolygonF poly;
    for (const auto& p : pts)
        poly.append(QPointF(p));
    QPainterPath path;
    path.addPolygon(poly);
    path.closeSubpath();
    ctx.harbor = path;
}

// Everything the phases write, as text, for comparing two runs.
inline QString describe(MapData& data)
{
    QString out;
    for (const auto& l : data.getLinesx())
        out += l->getIdtype() + QLatin1Char(' ') + pointListText(l->getPoints()) + QLatin1Char('\n');
    for (const auto& m : data.getMapItemsx())
        out += QStringLiteral("%1 %2 (%3,%4) %5x%6 r%7\n")
                   .arg(m->getShape(), m->getId())
                   .arg(m->getLocation().x())
                   .arg(m->getLocation().y())
                   .arg(m->getWidth())
                   .arg(m->getHeight())
                   .arg(m->getRotation());
    return out;
}

inline QList<LinePtr> linesOfType(MapData& data, const QString& type)
{
    QList<LinePtr> out;
    for (const auto& l : data.getLinesx()) {
        if (l->getIdtype() == type)
            out.append(l);
    }
    return out;
}

inline QList<MapItemPtr> itemsOfKey(MapData& data, const QString& key)
{
    QList<MapItemPtr> out;
    for (const auto& m : data.getMapItemsx()) {
        if (m->getShape() == key)
            out.append(m);
    }
    return out;
}

} // namespace cityfixture
