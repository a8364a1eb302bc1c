#pragma once
// A process-wide style table: name -> shared record, in a defined order (insertion order, or
// sorted by key in plain code-unit order for the map-item catalogue).
#include <QHash>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <atomic>
#include <memory>
#include <utility>
#include <vector>

#include "compat/TextHash.h"

namespace mapgen::model {

// The source of the tables' revisions, shared so that no two table states get the same one.
inline std::atomic<quint64> styleTableRevisions{0};

template <typename Record>
class StyleTable {
public:
    enum class Order { Insertion, SortedByKey };
    using Entry = std::pair<QString, std::shared_ptr<Record>>;

    explicit StyleTable(Order order = Order::Insertion) : order_(order) {}

    // The record under the key, or null.
    std::shared_ptr<Record> get(const QString& key) const
    {
        const auto it = index_.constFind({key});
        return it == index_.constEnd() ? nullptr : entries_[static_cast<size_t>(*it)].second;
    }
    bool contains(const QString& key) const { return index_.contains({key}); }

    // Adds the record, or replaces the record of an equal key where it stands.
    void put(const QString& key, std::shared_ptr<Record> record)
    {
        touch();
        const auto it = index_.constFind({key});
        if (it != index_.constEnd()) {
            entries_[static_cast<size_t>(*it)].second = std::move(record);
            return;
        }
        if (order_ == Order::Insertion) {
            setIndex(key, entries_.size());
            entries_.emplace_back(key, std::move(record));
            return;
        }
        const auto pos = std::lower_bound(entries_.begin(), entries_.end(), key,
            [](const Entry& e, const QString& k) { return e.first < k; });
        const size_t at = static_cast<size_t>(pos - entries_.begin());
        entries_.insert(pos, Entry(key, std::move(record)));
        // Only the entries behind the new one move; appending in key order touches one index.
        for (size_t i = at; i < entries_.size(); ++i)
            setIndex(entries_[i].first, i);
    }

    // Adds or replaces many records, as put() one after the other would, with one sort and one
    // index build for the whole batch: a table read from settings text may hold many thousands.
    void putAll(std::vector<Entry> batch)
    {
        touch();
        bool appended = false;
        for (Entry& e : batch) {
            const auto it = index_.constFind({e.first});
            if (it != index_.constEnd()) {
                entries_[static_cast<size_t>(*it)].second = std::move(e.second);
                continue;
            }
            setIndex(e.first, entries_.size());
            entries_.push_back(std::move(e));
            appended = true;
        }
        if (appended && order_ == Order::SortedByKey) {
            std::sort(entries_.begin(), entries_.end(),
                [](const Entry& a, const Entry& b) { return a.first < b.first; });
            reindex();
        }
    }

    bool remove(const QString& key)
    {
        const auto it = index_.constFind({key});
        if (it == index_.constEnd())
            return false;
        touch();
        entries_.erase(entries_.begin() + *it);
        reindex();
        return true;
    }

    void clear()
    {
        touch();
        entries_.clear();
        index_.clear();
    }

    // Room for `more` entries beyond those held, so that reading a large table grows neither the
    // list nor its index step by step.
    void reserveMore(qsizetype more)
    {
        entries_.reserve(entries_.size() + static_cast<size_t>(more));
        index_.reserve(static_cast<qsizetype>(entries_.size()) + more);
    }

    // How many times an entry's position was written into the key index since the table was
    // made: the work of filling it, which grows with the entries put in and not with their
    // square when a large table is read in one batch.
    long long indexWrites() const { return indexWrites_; }

    // Changes whenever entries are put, removed or cleared, to a value no table had before; a
    // copy keeps it, so a table put back from a copy reads as the state the copy was taken of.
    quint64 revision() const { return revision_; }

    int size() const { return static_cast<int>(entries_.size()); }
    bool isEmpty() const { return entries_.empty(); }
    QStringList keys() const
    {
        QStringList out;
        out.reserve(size());
        for (const auto& e : entries_)
            out.append(e.first);
        return out;
    }
    const std::vector<Entry>& entries() const { return entries_; }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

private:
    void touch() { revision_ = ++styleTableRevisions; }

    void reindex()
    {
        index_.clear();
        for (size_t i = 0; i < entries_.size(); ++i)
            setIndex(entries_[i].first, i);
    }

    void setIndex(const QString& key, size_t position)
    {
        index_.insert({key}, static_cast<int>(position));
        ++indexWrites_;
    }

    Order order_;
    std::vector<Entry> entries_;
    QHash<compat::TextKey, int> index_; // hashed so that a table read from a file can hold many short names
    long long indexWrites_ = 0;
    quint64 revision_ = 0;
};

} // namespace mapgen::model
