#include "model/Note.h"

#include "compat/Properties.h"

#include <QFile>
#include <stdexcept>

#include "model/Trace.h"

namespace mapgen::model {

namespace {
const char* const kTypeNames[] = {"LOCATION_BASED", "PREPENDED", "POSTPENDED", "MAP_ITEM"};

} // namespace

std::shared_ptr<QMap<QString, QString>> Note::cryptsketcher_props;
QString Note::roomDescriptionResource = QStringLiteral(":/mapgen/resources/cryptsketcher.properties");

void Note::resetStatics()
{
    cryptsketcher_props.reset();
}

Note::Note_Type Note::valueOf(const QString& name)
{
    for (int i = 0; i < 4; ++i) {
        if (name == QLatin1String(kTypeNames[i]))
            return static_cast<Note_Type>(i);
    }
    throw std::invalid_argument("No note type named " + name.toStdString());
}

QList<Note::Note_Type> Note::values()
{
    return {Note_Type::LOCATION_BASED, Note_Type::PREPENDED, Note_Type::POSTPENDED, Note_Type::MAP_ITEM};
}

QString Note::typeName(Note_Type t)
{
    return QString::fromLatin1(kTypeNames[static_cast<int>(t)]);
}

void Note::loadRoomDescriptions()
{
    // The table is in place before it is read, so a failed load is not retried.
    cryptsketcher_props = std::make_shared<QMap<QString, QString>>();
    QFile file(roomDescriptionResource);
    if (!file.open(QIODevice::ReadOnly)) {
        traceLine(QStringLiteral("Unable to load properties."));
        return;
    }
    const auto props = compat::Properties::fromLatin1(file.readAll());
    for (const auto& [key, value] : props.entries())
        cryptsketcher_props->insert(key, value);
}

Note::Note(int hexX_, int hexY_, const QString& title_, const NoteDescription& description_,
           const QString& buildingType_, int order_, Note_Type type_, const QString& graphicLink_)
{
    if (!cryptsketcher_props)
        loadRoomDescriptions();
    hexX = hexX_;
    hexY = hexY_;
    title = title_;
    description = description_;
    buildingType = buildingType_;
    order = order_;
    type = type_;
    graphicLink = graphicLink_;
}

Note::Note(int hexX_, int hexY_, const QString& title_, const QString& buildingType_,
           const NoteDescription& description_)
    : Note(hexX_, hexY_, title_, description_, buildingType_, -1, Note_Type::LOCATION_BASED, QString())
{
}

} // namespace mapgen::model
