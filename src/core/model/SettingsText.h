#pragma once
// The layout the style tables share in settings text: a header key whose value lists the entry
// names TAB-separated, then one "prefix.attribute" key per attribute of each entry.
#include <QLatin1String>
#include <QString>
#include <QStringList>
#include <optional>

#include "compat/Properties.h"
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

// Reads a line, text or texture table: makeEntry(name, prefix, attr) builds each entry the header lists,
// where attr("attribute") is that entry's value or none; false when the text has no such table.
template <typename Record, typename MakeEntry>
bool readEntries(StyleTable<Record>& table, const compat::Properties& props, const QString& headerKey, bool clear,
    MakeEntry makeEntry)
{
    const auto names = readHeader(table, props, headerKey, clear);
    if (!names)
        return false;
    for (const QString& name : *names) {
        const QString prefix = keyPrefix(name);
        const auto attr = [&](const char* a) { return props.get(attributeKey(prefix, a)); };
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
