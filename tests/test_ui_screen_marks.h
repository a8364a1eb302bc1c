#pragma once
// The marks that only the screen shows, put on a canvas's map and taken off again, so that a
// suite can check that a picture of the map leaves them out: a label selected with the
// select-label tool, the current map item with the select-item tool on, a marking polygon being
// drawn, a line and a shape in their point editors, an area being chosen for a picture and the
// line that follows a feature being moved.
#include <QAbstractButton>
#include <QImage>
#include <QPoint>
#include <optional>

#include "canvas/ContourEditor.h"
#include "canvas/LineEditor.h"
#include "canvas/MapPanel.h"
#include "model/Contour.h"
#include "model/Line.h"
#include "model/MapData.h"
#include "model/MapItem.h"
#include "model/Text.h"
#include "palette/HexBar.h"

namespace screenmarks {

// The corners of the area being chosen, in map pixels.
inline constexpr QPoint areaStart(5, 5), areaEnd(300, 280);

// The objects the marks go on.
struct Content {
    mapgen::TextPtr label;
    mapgen::MapItemPtr item;
    mapgen::LinePtr line;
    mapgen::ContourPtr shape;
};

// A label, a map item of the catalogue's first kind, a line and a shape near the map's top-left
// corner (model units: 300 to a cell).
inline Content addContent(mapgen::MapData& data)
{
    using namespace mapgen;
    Content c;
    c.label = std::make_shared<Text>(QStringLiteral("town"), QStringLiteral("Oakford"), QStringLiteral("political"),
                                     QStringLiteral("Serif"), 1, 60.0f, QColor(Qt::black), 2.0f, QColor(Qt::white),
                                     900, 600, 0.0);
    data.addText(c.label);
    const QStringList kinds = MapItem::mapItems().keys();
    if (!kinds.isEmpty()) {
        c.item = std::make_shared<MapItem>(kinds.front(), QString(), QPoint(600, 1200), QColor(Qt::black),
                                           QColor(Qt::green), 100, 100, 0, QColor(Qt::black), QColor(Qt::white),
                                           QStringLiteral("marked"));
        data.addMapItem(c.item);
    }
    c.line = std::make_shared<Line>(QStringLiteral("road"), QStringLiteral("infrastructure road"), QColor(Qt::black),
                                    10.0, Line::Style::SOLID, false, Line::Creation_Style::BASIC);
    for (const QPoint p : {QPoint(300, 1800), QPoint(1500, 1800), QPoint(2100, 2400)})
        c.line->addPtx(makePoint(p));
    data.addLine(c.line);
    c.shape = std::make_shared<Contour>(Contour::POLYGON, Contour::ABOVE, false, true, Fill(QColor(0, 128, 0)),
                                        Fill(QColor(0, 0, 0)), 1.0, 2.0, false, Line::Creation_Style::BASIC);
    for (const QPoint p : {QPoint(1800, 300), QPoint(2700, 300), QPoint(2700, 1200)})
        c.shape->addPtx(makePoint(p));
    data.addContour(c.shape);
    return c;
}

inline void putOn(mapgen::MapPanel* canvas, const Content& c)
{
    using namespace mapgen;
    MapData& data = *canvas->getData();
    HexBar* bar = canvas->getHexBar();
    bar->getSelectTextButton()->setChecked(true);
    bar->getSelectMapItemButton()->setChecked(true);
    bar->setTextBeingEdited(c.label);
    MapItem::currentMapItem = c.item;
    MapItem::selectType = QStringLiteral("All");
    data.setLineEditor(std::make_shared<LineEditor>(canvas));
    data.setCurrentLine(c.line);
    auto marking = std::make_shared<Contour>(Contour::POLYGON, Contour::ABOVE, false, true, Fill(QColor(255, 255, 0)),
                                             Fill(QColor(255, 0, 0)), 0.3, 4.0, false, Line::Creation_Style::BASIC);
    for (const QPoint p : {QPoint(150, 150), QPoint(2400, 200), QPoint(1200, 2700)})
        marking->addPtx(makePoint(p));
    data.setMarkingPolygonFlag(true);
    data.setMarkingPolygon(marking);
    data.addContour(marking);
    // Set after the marking polygon, which drops the shape editor.
    data.setContourEditor(std::make_shared<ContourEditor>(canvas));
    Contour::currentShape = c.shape;
    data.setSelectingAreaForSave(true);
    data.setSaveAreaStartPt(areaStart);
    data.setSaveAreaEndPt(areaEnd);
    data.setMoveFeaturePt(QPoint(10, 60));
    data.setLastMousePt(QPoint(70, 20));
    canvas->update();
}

inline void takeOff(mapgen::MapPanel* canvas)
{
    using namespace mapgen;
    MapData& data = *canvas->getData();
    HexBar* bar = canvas->getHexBar();
    bar->setTextBeingEdited(nullptr);
    bar->getSelectTextButton()->setChecked(false);
    bar->getSelectMapItemButton()->setChecked(false);
    MapItem::currentMapItem.reset();
    MapItem::selectType = QString();
    data.setCurrentLine(nullptr);
    data.setLineEditor(nullptr);
    data.setMarkingPolygon(nullptr);
    data.setMarkingPolygonFlag(false);
    Contour::currentShape.reset();
    data.setContourEditor(nullptr);
    data.setSelectingAreaForSave(false);
    data.setSaveAreaStartPt(std::nullopt);
    data.setSaveAreaEndPt(std::nullopt);
    data.setMoveFeaturePt(std::nullopt);
    data.setLastMousePt(std::nullopt);
    canvas->update();
}

// The first pixel where two pictures differ, or none when they are the same.
inline std::optional<QPoint> firstDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return QPoint(-1, -1);
    const QImage x = a.convertToFormat(QImage::Format_ARGB32), y = b.convertToFormat(QImage::Format_ARGB32);
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col)
            if (x.pixel(col, row) != y.pixel(col, row))
                return QPoint(col, row);
    return std::nullopt;
}

} // namespace screenmarks
