#include "SettingsText.h"

#include <algorithm>

namespace mapgen::model::detail {

namespace {

// Groups up to this size are left in file order and searched one by one.
constexpr int kScanned = 16;

} // namespace

AttributeIndex::AttributeIndex(const compat::Properties& props, QStringList prefixes)
    : props_(props)
    , prefixes_(std::move(prefixes))
{
    // Only the prefixes asked for are indexed: the lookups then stay in a table the size of the
    // entries read, however many other keys the text holds.
    groups_.reserve(prefixes_.size());
    std::vector<int> counts;
    for (const QString& prefix : std::as_const(prefixes_)) {
        if (!groups_.contains({prefix})) {
            groups_.insert({prefix}, static_cast<int>(counts.size()));
            counts.push_back(0);
        }
    }
    const auto& entries = props.entries();
    const int n = static_cast<int>(entries.size());
    std::vector<int> groupOf(entries.size(), -1);
    attributeStart_.assign(entries.size(), 0);
    // The attributes of one entry usually stand together, so a run of one prefix costs one lookup.
    QStringView runPrefix;
    int runGroup = -1;
    bool inRun = false;
    for (int i = 0; i < n; ++i) {
        const QString& key = entries[static_cast<size_t>(i)].first;
        const qsizetype dot = key.lastIndexOf(QLatin1Char('.'));
        if (dot < 0)
            continue;
        const QStringView prefix = QStringView(key).first(dot);
        if (!inRun || prefix != runPrefix) {
            const auto it = groups_.constFind({prefix});
            runGroup = it == groups_.constEnd() ? -1 : *it;
            runPrefix = prefix;
            inRun = true;
        }
        if (runGroup < 0)
            continue;
        attributeStart_[static_cast<size_t>(i)] = static_cast<int>(dot + 1);
        groupOf[static_cast<size_t>(i)] = runGroup;
        ++counts[static_cast<size_t>(runGroup)];
    }
    offsets_.assign(counts.size() + 1, 0);
    for (size_t g = 0; g < counts.size(); ++g)
        offsets_[g + 1] = offsets_[g] + counts[g];
    order_.resize(static_cast<size_t>(offsets_.back()));
    std::vector<int> next(offsets_.begin(), offsets_.end() - 1);
    for (int i = 0; i < n; ++i) {
        const int g = groupOf[static_cast<size_t>(i)];
        if (g >= 0)
            order_[static_cast<size_t>(next[static_cast<size_t>(g)]++)] = i;
    }
    // Sorted by attribute, a large group answers in logarithmic time however many keys share its
    // prefix; the few attributes of an ordinary entry are searched one by one.
    for (size_t g = 0; g + 1 < offsets_.size(); ++g) {
        if (offsets_[g + 1] - offsets_[g] <= kScanned)
            continue;
        std::sort(order_.begin() + offsets_[g], order_.begin() + offsets_[g + 1],
            [this](int a, int b) { return attributeOf(a).compare(attributeOf(b)) < 0; });
    }
}

QStringView AttributeIndex::attributeOf(int entry) const
{
    const QString& key = props_.entries()[static_cast<size_t>(entry)].first;
    return QStringView(key).sliced(attributeStart_[static_cast<size_t>(entry)]);
}

AttributeIndex::Attributes AttributeIndex::of(const QString& prefix) const
{
    Attributes a;
    a.index_ = this;
    const auto it = groups_.constFind({prefix});
    if (it != groups_.constEnd()) {
        a.begin_ = offsets_[static_cast<size_t>(*it)];
        a.end_ = offsets_[static_cast<size_t>(*it) + 1];
    }
    return a;
}

std::optional<QString> AttributeIndex::Attributes::get(const char* attribute) const
{
    const QLatin1String wanted(attribute);
    const auto first = index_->order_.begin() + begin_;
    const auto last = index_->order_.begin() + end_;
    if (end_ - begin_ <= kScanned) {
        for (auto it = first; it != last; ++it)
            if (index_->attributeOf(*it).compare(wanted) == 0)
                return index_->props_.entries()[static_cast<size_t>(*it)].second;
        return std::nullopt;
    }
    const auto it = std::lower_bound(first, last, wanted,
        [this](int entry, QLatin1String w) { return index_->attributeOf(entry).compare(w) < 0; });
    if (it == last || index_->attributeOf(*it).compare(wanted) != 0)
        return std::nullopt;
    return index_->props_.entries()[static_cast<size_t>(*it)].second;
}

} // namespace mapgen::model::detail
