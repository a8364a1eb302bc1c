#pragma once
// The values an undo entry holds: the edited object, the point of a point entry, the objects of a
// group addition, and the old and new values of a change (recorded as the kind the record keeps).
#include <QColor>
#include <QList>
#include <QPoint>
#include <QString>
#include <memory>
#include <stdexcept>
#include <variant>

#include "model/Fill.h"
#include "model/Line.h"
#include "model/Point.h"

namespace mapgen {
class Contour;
class MapItem;
class Text;
} // namespace mapgen

namespace mapgen::model {

using UndoValue = std::variant<std::monostate, // absent
                               int, double, float, bool, QString, QColor,
                               QPoint,              // a location value (map item or label)
                               Fill,                // a shape's fill or border
                               Line::Style,         // a line's style
                               Point,               // a point of a line or shape (shared)
                               std::shared_ptr<Line>, std::shared_ptr<Contour>, std::shared_ptr<MapItem>,
                               std::shared_ptr<Text>, QList<std::shared_ptr<Line>>,
                               QList<std::shared_ptr<Contour>>, QList<std::shared_ptr<MapItem>>>;

inline bool isAbsent(const UndoValue& v)
{
    return std::holds_alternative<std::monostate>(v);
}

// The value as the kind a setter needs; a value of another kind is a broken entry.
template <typename T>
const T& undoValueAs(const UndoValue& v)
{
    if (const T* p = std::get_if<T>(&v))
        return *p;
    throw std::logic_error("Undo entry holds a value of an unexpected kind");
}

} // namespace mapgen::model
