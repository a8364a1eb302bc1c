/*
 * Converts note type names to and from Note_Type, loads the room-description table once per
 * process, and builds random room descriptions from such a table by recursive choice. The static
 * table pointer doubles as the loaded flag: the constructors load it when it is null, and
 * resetStatics clears it so the next construction loads it again. buildRoomDesc works only on the
 * table it is given and does not touch the static one.
 */
#include "model/Note.h"

#include "compat/IntMath.h"
#include "compat/NumberText.h"
#include "compat/Properties.h"
#include "compat/Random.h"
#include "compat/TextSplit.h"

#include <QFile>
#include <stdexcept>

#include "compat/Trace.h"

namespace mapgen::model {

namespace {
// Listed in the order of Note_Type's enumerators, so an index casts straight to the enum and back;
// valueOf and typeName both depend on this order.
const char* const kTypeNames[] = {"LOCATION_BASED", "PREPENDED", "POSTPENDED", "MAP_ITEM"};

} // namespace

std::shared_ptr<QMap<QString, QString>> Note::cryptsketcher_props;
QString Note::roomDescriptionResource = QStringLiteral(":/mapgen/cryptsketcher.properties");

void Note::resetStatics()
{
    cryptsketcher_props.reset();
}

Note::Note_Type Note::valueOf(const QString& name)
{
    // Exact, case-sensitive match against the four names, so "PREPENDED" gives index 1 and
    // "prepended" throws.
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
    // There is no range check here: t must be one of the four enumerators, or the array is read
    // out of bounds.
    return QString::fromLatin1(kTypeNames[static_cast<int>(t)]);
}

std::optional<QMap<QString, QString>> Note::readRoomDescriptions(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    // A read error after a successful open is treated like a missing file, so a table is never
    // built from part of the data.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    try {
        QMap<QString, QString> table;
        // The bytes are taken as Latin-1. A format exception gives nothing at all rather than the
        // entries parsed before it; QMap::insert replaces, so a key given twice keeps the later
        // value.
        const compat::Properties props = compat::Properties::fromLatin1(bytes);
        for (const auto& [key, value] : props.entries())
            table.insert(key, value);
        return table;
    } catch (const compat::PropertiesFormatException&) {
        return std::nullopt;
    }
}

QString Note::buildRoomDesc(const QMap<QString, QString>& table, const QString& prefix)
{
    // A missing key gives an empty string, and that ends the descent along this branch.
    const QString points = table.value(prefix + QStringLiteral(".points"));
    if (points.isEmpty())
        return QString();
    QString result;
    // Each point name p becomes the key base prefix.p; a point without a ".num" entry adds
    // nothing.
    for (const QString& p : compat::split(points, QStringLiteral(","))) {
        const QString base = prefix + QLatin1Char('.') + p;
        const auto num = table.constFind(base + QStringLiteral(".num"));
        if (num == table.constEnd())
            continue;
        int n = 0;
        try {
            n = compat::parseInt(num.value());
        } catch (const std::exception&) {
            continue; // a count that is no number is a point without alternatives
        }
        // The alternative is 1-based: with n = 3 and a random value of 0.5, jtrunc(1.5) + 1 gives
        // alternative 2, key base.2.
        const int i = compat::jtrunc(n * compat::mathRandom()) + 1;
        const QString choice = base + QLatin1Char('.') + QString::number(i);
        const QString sentence = table.value(choice);
        // An alternative with no sentence of its own is still descended into, so its own choice
        // points are still drawn.
        if (!sentence.isEmpty())
            result += sentence + QLatin1Char('\n');
        // Keys only grow along the way, so the descent ends with the table's longest key.
        result += buildRoomDesc(table, choice);
    }
    return result;
}

void Note::loadRoomDescriptions()
{
    // The table is in place before it is read, so a failed load is not retried.
    cryptsketcher_props = std::make_shared<QMap<QString, QString>>();
    // Read from roomDescriptionResource, a Qt resource path unless it is changed before the first
    // note is built.
    auto table = readRoomDescriptions(roomDescriptionResource);
    if (!table) {
        traceLine(QStringLiteral("Unable to load properties."));
        return;
    }
    *cryptsketcher_props = std::move(*table);
}

Note::Note(int hexX_, int hexY_, const QString& title_, const NoteDescription& description_,
           const QString& buildingType_, int order_, Note_Type type_, const QString& graphicLink_)
{
    // Only the first construction after start-up or resetStatics loads the table.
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
