#pragma once
// A piece of game text attached to a map: a cell's or a building's description, or a free page
// printed before or after the located notes.
#include <QMap>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "model/NoteDescription.h"

namespace mapgen::model {

class Note {
public:
    enum class Note_Type { LOCATION_BASED, PREPENDED, POSTPENDED, MAP_ITEM };
    static Note_Type valueOf(const QString& name); // throws std::invalid_argument
    static QList<Note_Type> values();
    static QString typeName(Note_Type t);

    // The room-description table, loaded on the first construction in the process; null before.
    static std::shared_ptr<QMap<QString, QString>> cryptsketcher_props;
    // Where the room-description table is read from.
    static QString roomDescriptionResource;
    // Forget the table so that the next construction loads it again (for tests).
    static void resetStatics();

    // Reads a room-description table; nothing when the file cannot be opened or read.
    static std::optional<QMap<QString, QString>> readRoomDescriptions(const QString& path);
    // One random room description from the table: for each choice point of prefix + ".points"
    // one alternative is drawn, its sentence (when not empty) appended with a line feed, then
    // the alternative's own choice points. Empty when the prefix has no points.
    static QString buildRoomDesc(const QMap<QString, QString>& table, const QString& prefix);

    Note(int hexX, int hexY, const QString& title, const NoteDescription& description, const QString& buildingType,
         int order, Note_Type type, const QString& graphicLink);
    // Order -1, LOCATION_BASED, no graphic link. Mind the order of the last two values.
    Note(int hexX, int hexY, const QString& title, const QString& buildingType, const NoteDescription& description);
    virtual ~Note() = default;

    virtual QString getBuildingType() const { return buildingType; }
    virtual const NoteDescription& getDescription() const { return description; }
    virtual QString getGraphicLink() const { return graphicLink; }
    virtual int getHexX() const { return hexX; }
    virtual int getHexY() const { return hexY; }
    virtual QString getLink() const { return link; }
    virtual std::optional<int> getOrder() const { return order; }
    virtual QString getTitle() const { return title; }
    virtual Note_Type getType() const { return type; }
    virtual void setBuildingType(const QString& s) { buildingType = s; }
    virtual void setDescription(const NoteDescription& d) { description = d; }
    virtual void setGraphicLink(const QString& s) { graphicLink = s; }
    virtual void setHexX(int x) { hexX = x; }
    virtual void setHexY(int y) { hexY = y; }
    virtual void setLink(const QString& s) { link = s; }
    virtual void setOrder(std::optional<int> o) { order = o; }
    virtual void setTitle(const QString& s) { title = s; }
    virtual void setType(Note_Type t) { type = t; }

private:
    static void loadRoomDescriptions();

    int hexX;
    int hexY;
    QString title;       // null when absent
    QString link;        // null when absent
    NoteDescription description;
    Note_Type type;
    std::optional<int> order;
    QString buildingType; // null when absent
    QString graphicLink;  // null when absent
};

using NotePtr = std::shared_ptr<Note>;

} // namespace mapgen::model
