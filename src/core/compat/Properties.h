#pragma once
// Key=value properties text, read and written with the classic grammar: the style tables are
// packaged, exported, imported and embedded in map files in this form.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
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

    bool contains(const QString& key) const { return index_.contains(key); }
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
    std::vector<std::pair<QString, QString>> entries_;
    QHash<QString, int> index_;
};

} // namespace compat
