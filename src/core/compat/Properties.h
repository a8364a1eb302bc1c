#pragma once
// Key=value properties text, read and written with the classic grammar: the style tables are
// packaged, exported, imported and embedded in map files in this form.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace compat {

// Raised for text the grammar cannot read (a malformed \uXXXX escape).
class PropertiesFormatException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An ordered list of properties. Keys keep the order of their first appearance; setting a key
// that is already present replaces its value in place.
class Properties {
public:
    Properties() = default;

    // Reads a byte stream in ISO 8859-1 (each byte one character).
    static Properties fromLatin1(const QByteArray& bytes);
    // Reads text that is already decoded.
    static Properties fromText(const QString& text);

    // Adds the entries of the text to this list (later keys replace earlier values in place).
    void load(const QString& text);

    bool contains(const QString& key) const { return find(key) >= 0; }
    // The value, or nothing when the key is absent (an empty value is present).
    std::optional<QString> get(const QString& key) const;
    // The value, or fallback when the key is absent.
    QString value(const QString& key, const QString& fallback = QString()) const;
    void setProperty(const QString& key, const QString& value);
    bool remove(const QString& key);

    QStringList keys() const;
    int size() const { return static_cast<int>(entries_.size()); }
    bool isEmpty() const { return entries_.empty(); }
    const std::vector<std::pair<QString, QString>>& entries() const { return entries_; }

    // Every entry as one escaped "key=value" line with LF, in order.
    QString toText() const;
    // toText() in ISO 8859-1; escaping guarantees that every character fits.
    QByteArray toLatin1() const;

    // Escapes so that the reader gives back exactly the given key or value.
    static QString escapeKey(const QString& key);
    static QString escapeValue(const QString& value);
    // One line: escaped key, "=", escaped value, LF.
    static QString formatLine(const QString& key, const QString& value);

private:
    // The position of the key in entries_, or -1.
    int find(QStringView key) const;
    // The slot holding the key, or the empty slot where it would go; the index is not empty.
    size_t slotOf(QStringView key, std::uint32_t hash) const;
    // setProperty with the key's hash known.
    void put(QString key, QString value, std::uint32_t hash);
    void prefetchSlot(std::uint32_t hash) const;
    // Records the key at `position`, which the index does not hold yet.
    void index(size_t position);
    // Makes room for `entries` keys at a load of at most one half.
    void reserveIndex(size_t entries);
    static size_t positionIn(std::uint64_t slot) { return static_cast<std::uint32_t>(slot) - 1; }
    static std::uint64_t slotFor(std::uint32_t hash, size_t position)
    {
        return (std::uint64_t(hash) << 32) | (static_cast<std::uint32_t>(position) + 1);
    }

    std::vector<std::pair<QString, QString>> entries_;
    // Key positions, open addressing: each slot is 0 or (hash << 32 | position + 1). Probing reads
    // only this table, and a key's text is compared only when its hash matches: a table of many
    // small entries is read at about one cache miss per key.
    std::vector<std::uint64_t> slots_;
};

} // namespace compat
