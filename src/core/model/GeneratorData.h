#pragma once
// The generator data: building types and how they are placed, filler houses, name formats,
// races, cultures and first names, and the staff and goods tables of special buildings.
// One process-wide key table, filled from the generator data XML and queried by the city
// generator and the note tools.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <variant>
#include <vector>

namespace mapgen::model {

// A reading or a query that cannot go on: names the data file (or "generator data") and the cause.
class GeneratorDataException : public std::runtime_error {
public:
    GeneratorDataException(const QString& file, const QString& cause);
    const QString& file() const { return file_; }
    const QString& cause() const { return cause_; }

private:
    QString file_;
    QString cause_;
};

class GeneratorData {
public:
    // A table value: a string, an array of strings or an integer, by key.
    using Value = std::variant<QString, QStringList, int>;
    // Ordered by key so that every walk over it is repeatable.
    using Table = std::map<QString, Value>;

    // One building type with its parameters ("sv", "size", "onroad", "isfarm", "placement",
    // "distance", "densepack" as stored; a parameter the table lacks is left out).
    struct Building {
        QString type;
        std::map<QString, QString> params;
    };
    using Buildings = std::vector<Building>;

    // Content of one note tab: a text, or rows whose cells are TAB-separated (header first).
    using TabContent = std::variant<QString, QStringList>;
    // Tabs in order, "Description" first; a tab name occurs once.
    using NoteTabs = std::vector<std::pair<QString, TabContent>>;

    // Display name of a map-item catalogue entry, or nothing when the catalogue lacks the key.
    using CatalogueNameLookup = std::function<std::optional<QString>(const QString& key)>;

    GeneratorData() = delete;

    // Packaged resources are compiled in under this prefix.
    static QString resourcePath(const QString& name);

    // Reading. Each reading adds keys and replaces equal ones; keys of earlier readings stay.
    // A failure throws GeneratorDataException and leaves the table exactly as it was.
    static void parseSettings(const QByteArray& xml, const QString& source = QString());
    static void parseFile(const QString& path);         // a file path or a ":/..." resource path
    static void parseResource(const QString& name);     // a packaged resource by name
    // Reads a file as parseFile does and throws what it would, but changes nothing: a file the
    // user picks is refused while they can still pick another.
    static void checkFile(const QString& path);

    // Generator data may come from anyone: larger documents are refused, and so are documents
    // whose table would take more memory than this once read.
    static constexpr qsizetype MAX_DATA_BYTES = qsizetype(16) * 1024 * 1024;
    static constexpr qsizetype MAX_MEMORY_BYTES = qsizetype(128) * 1024 * 1024;

    // The table and the name of the data last chosen (set by the callers, stored in map files).
    static std::shared_ptr<const Table> dataProps();
    static std::optional<QString> filename();
    static void setFilename(std::optional<QString> name);
    // Puts a table and name taken earlier (dataProps, filename) back in force: a reader that
    // fails after parsing undoes what it parsed.
    static void restore(std::shared_ptr<const Table> table, std::optional<QString> name);

    // Where getName finds a catalogue entry's display name for types without name formats.
    static void setCatalogueNameLookup(CatalogueNameLookup lookup);

    // Empties the table, the file name and the catalogue lookup (tests only).
    static void reset();

    // Queries. They never change the table.
    static std::optional<Buildings> getBuildings();
    static QStringList getRemainingBuildings();
    static QStringList getVegetation();
    static QString getName(const std::optional<QString>& type);
    static std::optional<NoteTabs> getNoteData(const QString& building);
    static QStringList getPerson(int count, const std::optional<QString>& personType, bool ordinary,
                                 double chanceFemale);
    static void addItems(const QString& building, const QString& tab, const QString& tabType,
                         QStringList& rows);

    static const QString PERSON_HEADER;   // "Name\tRace\tCulture\tSex/Age\tBackground\tPersonality\tOther"
};

} // namespace mapgen::model
