#pragma once
// A note's description: absent, a plain text, or tabs in their order, each holding a text or
// TAB-separated rows whose first row is the header.
#include <QList>
#include <QString>
#include <QStringList>
#include <utility>
#include <variant>

namespace mapgen::model {

using NoteTabContent = std::variant<QString, QStringList>;

// Tabs kept in insertion order; putting an existing tab name replaces its content in place.
class NoteTabs {
public:
    void insert(const QString& name, const NoteTabContent& content)
    {
        for (auto& entry : entries_) {
            if (entry.first == name) {
                entry.second = content;
                return;
            }
        }
        entries_.append({name, content});
    }
    bool contains(const QString& name) const { return find(name) != nullptr; }
    // The tab's content, or null when there is no such tab.
    const NoteTabContent* find(const QString& name) const
    {
        for (const auto& entry : entries_) {
            if (entry.first == name)
                return &entry.second;
        }
        return nullptr;
    }
    bool remove(const QString& name)
    {
        for (qsizetype i = 0; i < entries_.size(); ++i) {
            if (entries_[i].first == name) {
                entries_.removeAt(i);
                return true;
            }
        }
        return false;
    }
    QStringList keys() const
    {
        QStringList out;
        for (const auto& entry : entries_)
            out.append(entry.first);
        return out;
    }
    qsizetype size() const { return entries_.size(); }
    bool isEmpty() const { return entries_.isEmpty(); }
    const QList<std::pair<QString, NoteTabContent>>& entries() const { return entries_; }
    bool operator==(const NoteTabs& other) const { return entries_ == other.entries_; }

private:
    QList<std::pair<QString, NoteTabContent>> entries_;
};

using NoteDescription = std::variant<std::monostate, QString, NoteTabs>;

} // namespace mapgen::model
