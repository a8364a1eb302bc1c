#pragma once
// Keys of a document's notes map: a cell (column, row) for a located note, or a string
// (a map item's id) for a building note. The map is sorted: cells first, then strings.
#include <QPoint>
#include <QString>
#include <map>
#include <memory>
#include <variant>

namespace mapgen {

namespace model {
class Note;
}

using NoteKey = std::variant<QPoint, QString>;

struct NoteKeyLess {
    bool operator()(const NoteKey& a, const NoteKey& b) const
    {
        if (a.index() != b.index())
            return a.index() < b.index();
        if (const auto* pa = std::get_if<QPoint>(&a)) {
            const QPoint& pb = std::get<QPoint>(b);
            return pa->x() != pb.x() ? pa->x() < pb.x() : pa->y() < pb.y();
        }
        return std::get<QString>(a) < std::get<QString>(b);
    }
};

using NotesMap = std::map<NoteKey, std::shared_ptr<model::Note>, NoteKeyLess>;

} // namespace mapgen
