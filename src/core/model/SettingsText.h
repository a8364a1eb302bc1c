#pragma once
// The layout the style tables share in settings text: a header key whose value lists the entry
// names TAB-separated, then one "prefix.attribute" key per attribute of each entry.
#include <QHash>
#include <QLatin1String>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>
#include <vector>

#include "compat/Properties.h"
#include "compat/TextHash.h"
#include "model/StyleTable.h"

namespace mapgen::model::detail {

// The start of reading a table: clear empties it first (also when the text has no such table), then
// the entry names its header lists, or none when the header key is absent. An empty piece (a doubled
// or trailing TAB) names no entry.
template <typename Record>
std::optional<QStringList> readHeader(StyleTable<Record>& table, const compat::Properties& props,
    const QString& headerKey, bool clear)
{
    const auto header = props.get(headerKey);
    if (clear)
        table.clear();
    if (!header)
        return std::nullopt;
    return header->split(QLatin1Char('\t'), Qt::SkipEmptyParts);
}

// The header line: the key, then the names TAB-joined.
inline QString headerLine(const QString& key, const QStringList& names)
{
    return compat::Properties::formatLine(key, names.join(QLatin1Char('\t')));
}

// The key prefix of an entry of the line, text and texture tables: its name with blanks as underscores.
inline QString keyPrefix(QString name)
{
    return name.replace(QLatin1Char(' '), QLatin1Char('_'));
}

inline QString attributeKey(const QString& prefix, const char* attribute)
{
    return prefix + QLatin1Char('.') + QLatin1String(attribute);
}

// The keys of settings text grouped by prefix (the key up to its last '.'), so that reading a table
// costs one hash lookup per entry rather than one per attribute: a table of many tiny entries
// otherwise spends most of its time hashing. Valid while the properties it was built from are.
class AttributeIndex {
public:
    // Indexes the keys "prefix.attribute" of the given prefixes.
    AttributeIndex(const compat::Properties& props, QStringList prefixes);

    // The attributes of one prefix.
    class Attributes {
    public:
        // The value of "prefix.attribute", or none; the attribute holds no '.'.
        std::optional<QString> get(const char* attribute) const;

    private:
        friend class AttributeIndex;
        const AttributeIndex* index_ = nullptr;
        int begin_ = 0;
        int end_ = 0;
    };
    Attributes of(const QString& prefix) const;

private:
    QStringView attributeOf(int entry) const;

    const compat::Properties& props_;
    const QStringList prefixes_;
    QHash<compat::TextViewKey, int> groups_; // prefix -> group; the views point into prefixes_
    std::vector<int> offsets_; // group g's entries are order_[offsets_[g]] .. order_[offsets_[g + 1] - 1]
    std::vector<int> order_; // entry numbers, each group's sorted by attribute
    std::vector<int> attributeStart_; // per entry: where its attribute begins, after the last '.'
};

// Reads a line, text or texture table: makeEntry(name, prefix, attr) builds each entry the header lists,
// where attr("attribute") is that entry's value or none; false when the text has no such table.
template <typename Record, typename MakeEntry>
bool readEntries(StyleTable<Record>& table, const compat::Properties& props, const QString& headerKey, bool clear,
    MakeEntry makeEntry)
{
    const auto names = readHeader(table, props, headerKey, clear);
    if (!names)
        return false;
    QStringList prefixes;
    prefixes.reserve(names->size());
    for (const QString& name : *names)
        prefixes.append(keyPrefix(name));
    const AttributeIndex index(props, prefixes);
    table.reserveMore(names->size());
    for (qsizetype i = 0; i < names->size(); ++i) {
        const QString& name = names->at(i);
        const QString& prefix = prefixes.at(i);
        const AttributeIndex::Attributes attributes = index.of(prefix);
        const auto attr = [&](const char* a) { return attributes.get(a); };
        table.put(name, makeEntry(name, prefix, attr));
    }
    return true;
}

// One "prefix.attribute=value" line.
inline QString attributeLine(const QString& prefix, const char* attribute, const QString& value)
{
    return compat::Properties::formatLine(attributeKey(prefix, attribute), value);
}

} // namespace mapgen::model::detail
