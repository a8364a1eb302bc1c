// Reading the generator data XML into the table, within its bounds of size, nesting and memory.
#include "model/GeneratorData.h"
#include "model/GeneratorDataState.h"

#include "compat/BoundedFile.h"
#include "compat/NumberText.h"
#include "compat/TextSplit.h"
#include "compat/VisibleText.h"
#include "compat/XmlLimits.h"
#include "compat/XmlText.h"

#include <QHash>
#include <QVarLengthArray>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

namespace mapgen::model {

using generatordata::snapshot;
using generatordata::state;

namespace {

using generatordata::kBuildingAttributes;

// The same names sorted, as their keys sort in the table.
const QStringList kSortedBuildingAttributes = [] {
    QStringList sorted = kBuildingAttributes;
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}();

// ---------------------------------------------------------------------------------------------
// The elements the reader uses, flat in document order, with an index by tag name. Every
// lookup is a walk over the index, so reading costs what the document holds, not its square.

// Attributes any element of the data may need; others are not kept.
const QStringList kKeptAttributes = {
    QStringLiteral("options"),     QStringLiteral("type"),        QStringLiteral("types"),
    QStringLiteral("name"),        QStringLiteral("chance"),      QStringLiteral("minAge"),
    QStringLiteral("maxAge"),      QStringLiteral("sv"),          QStringLiteral("size"),
    QStringLiteral("onroad"),      QStringLiteral("isfarm"),      QStringLiteral("placement"),
    QStringLiteral("distance"),    QStringLiteral("densepack"),   QStringLiteral("min"),
    QStringLiteral("max"),         QStringLiteral("unit"),        QStringLiteral("availability"),
    QStringLiteral("maxquantity"), QStringLiteral("mingroups"),   QStringLiteral("maxgroups"),
    QStringLiteral("minpergroup"), QStringLiteral("maxpergroup"), QStringLiteral("chanceadventurer"),
    QStringLiteral("chancefemale"),
};

// Element names the reader looks up; the rest of a document only counts for nesting.
bool isUsedTag(QStringView tag)
{
    static const QStringList fixed = {
        QStringLiteral("buildings"),   QStringLiteral("building"),   QStringLiteral("remaining_buildings"),
        QStringLiteral("cultures"),    QStringLiteral("occupations"), QStringLiteral("adventurer_backgrounds"),
        QStringLiteral("quirks"),      QStringLiteral("special_buildings"), QStringLiteral("races"),
        QStringLiteral("race"),        QStringLiteral("culture"),    QStringLiteral("person_nameset"),
        QStringLiteral("person"),      QStringLiteral("item"),
    };
    for (const char* suffix : {"_names", "_words", "_tabs", "_tab"}) {
        if (tag.endsWith(QLatin1String(suffix)))
            return true;
    }
    return fixed.contains(tag);
}

struct Element {
    QString name;
    qint64 line = 0;
    // Position among all start tags of the document, and the position of its last descendant:
    // b lies below a exactly when a.pre < b.pre <= a.last.
    qint64 pre = 0;
    qint64 last = 0;
    // The kept attributes' values one after another in one string, each found by its name's place
    // in kKeptAttributes: one allocation per element however many attributes it has (a value is at
    // most MAX_DATA_BYTES long). A value is made a string of its own when it is first asked for,
    // and shared from then on.
    struct Span {
        qint32 key;
        qint32 from;
        qint32 size;
    };
    QString values;
    QVarLengthArray<Span, 8> spans;
    mutable std::vector<QString> made; // per span, once asked for

    qsizetype span(QStringView key) const
    {
        for (qsizetype i = 0; i < spans.size(); ++i) {
            if (kKeptAttributes[spans[i].key] == key)
                return i;
        }
        return -1;
    }
    std::optional<QString> attribute(const QString& key) const
    {
        const qsizetype i = span(key);
        if (i < 0)
            return std::nullopt;
        if (made.empty())
            made.resize(std::size_t(spans.size()));
        QString& value = made[std::size_t(i)];
        if (value.size() != spans[i].size)
            value = QStringView(values).sliced(spans[i].from, spans[i].size).toString();
        return value;
    }
    qsizetype attributeSize(QStringView key) const
    {
        const qsizetype i = span(key);
        return i < 0 ? 0 : spans[i].size;
    }
};

using Elements = std::vector<const Element*>;

// Most groups of one kind of person in a note, and most people in one group.
constexpr int kMaxPersonCount = 100;
// What one kept element or one stored entry costs beyond its characters, for the memory budget.
constexpr qsizetype kEntryBytes = 96;

class Reader {
public:
    Reader(QString source, GeneratorData::Table& table)
        : source_(std::move(source))
        , t_(table)
    {
    }

    void read(const QByteArray& xml)
    {
        if (xml.size() > GeneratorData::MAX_DATA_BYTES)
            fail(tooLarge());
        parseTree(xml);
        for (const char* key : {"cultures", "occupations", "adventurer_backgrounds", "quirks",
                                "special_buildings"})
            addSimpleKeyValues(QString::fromLatin1(key), nullptr);
        parseBuildings();
        std::set<QString> words;
        if (auto buildings = stringValue(QStringLiteral("buildings"))) {
            // A type listed many times has one name list: read it once.
            std::set<QString> done;
            for (const QString& type : compat::split(*buildings, QStringLiteral("\t"))) {
                if (type.isEmpty())
                    continue;
                const QString key = type.toLower() + QStringLiteral("_names");
                if (done.insert(key).second)
                    addSimpleKeyValues(key, &words);
            }
        }
        for (const QString& word : words)
            addSimpleKeyValues(word.toLower() + QStringLiteral("_words"), nullptr);
        parseRaces();
        parseNamesets();
        if (auto special = listValue(QStringLiteral("special_buildings"))) {
            std::set<QString> done;
            for (const QString& entry : *special) {
                const QString b = compat::jtrim(entry).toLower();
                if (!b.isEmpty() && done.insert(b).second)
                    parseBuildingTabs(b);
            }
        }
    }

    static QString tooLarge()
    {
        return QStringLiteral("the data is larger than %1 MB, the most generator data may hold")
            .arg(GeneratorData::MAX_DATA_BYTES / (1024 * 1024));
    }

private:
    [[noreturn]] void fail(const QString& cause) const { throw GeneratorDataException(source_, cause); }

    [[noreturn]] void failAt(const Element& el, const QString& cause) const
    {
        fail(QStringLiteral("<%1> at line %2: %3").arg(compat::visibleText(el.name)).arg(el.line).arg(cause));
    }

    // Everything read is charged to one budget, so that neither a huge value copied into many
    // keys nor elements nested inside each other can make the table outgrow the memory budget.
    // What the building rows will be charged once stored is held back from the budget while the
    // document is read, so that a document too large for it is refused before its rows are made.
    void charge(qsizetype bytes)
    {
        spent_ += bytes + kEntryBytes;
        if (spent_ + reserved_ > GeneratorData::MAX_MEMORY_BYTES)
            fail(QStringLiteral("the data would take more than %1 MB of memory")
                     .arg(GeneratorData::MAX_MEMORY_BYTES / (1024 * 1024)));
    }

    // What parseBuildings will charge for a "building" inside a "buildings" element: each of its
    // attributes under type + "." + name, and its type in the list of types.
    static qsizetype buildingCharge(const Element& building)
    {
        const qsizetype type = building.attributeSize(u"type");
        qsizetype bytes = 2 * (type + 1);
        for (const QString& attr : kSortedBuildingAttributes) {
            const qsizetype value = building.attributeSize(attr);
            bytes += 2 * (type + 1 + attr.size() + value) + kEntryBytes;
        }
        return bytes;
    }

    // Stores a value; with a hint (the entry stored just before, whose key sorts right before
    // this one) the table finds the place without a search.
    GeneratorData::Table::iterator store(const QString& key, GeneratorData::Value value,
                                         std::optional<GeneratorData::Table::iterator> after = std::nullopt)
    {
        qsizetype chars = key.size();
        if (const auto* text = std::get_if<QString>(&value)) {
            chars += text->size();
        } else if (const auto* list = std::get_if<QStringList>(&value)) {
            for (const QString& entry : *list)
                chars += entry.size() + 12;
        }
        charge(2 * chars);
        if (after)
            return t_.insert_or_assign(std::next(*after), key, std::move(value));
        return t_.insert_or_assign(key, std::move(value)).first;
    }

    void parseTree(const QByteArray& xml)
    {
        // Shapes whose cost in QXmlStreamReader outgrows the text are refused before it reads.
        if (const auto excess = compat::XmlLimits::find(xml)) {
            if (excess->kind == compat::XmlLimits::Excess::Kind::Depth)
                fail(QStringLiteral("elements nested deeper than %1 levels at line %2")
                         .arg(excess->limit)
                         .arg(excess->line));
            fail(QStringLiteral("the element <%1> at line %2 %3")
                     .arg(excess->element)
                     .arg(excess->line)
                     .arg(compat::XmlLimits::said(*excess)));
        }
        QXmlStreamReader xr(xml);
        enum class Open { Skipped, Kept, Buildings };
        std::vector<std::size_t> open; // kept elements still open, as positions in elements_
        std::vector<Open> kept;        // per open element: whether it was kept
        int buildingGroups = 0;        // "buildings" elements open
        qint64 count = 0;
        // Names of kept elements share one string each.
        QHash<QString, QString> names;
        QString lastName;
        while (!xr.atEnd()) {
            const auto token = xr.readNext();
            if (token == QXmlStreamReader::StartElement) {
                const qint64 pre = count++;
                const QStringView tag = xr.name();
                const bool keep = pre == 0 || isUsedTag(tag);
                const bool group = keep && pre > 0 && tag == QLatin1String("buildings");
                kept.push_back(group ? Open::Buildings : keep ? Open::Kept : Open::Skipped);
                buildingGroups += group;
                if (!keep)
                    continue;
                Element el;
                // Elements of one name mostly come in runs.
                if (tag != lastName) {
                    const QString tagText = tag.toString();
                    auto known = names.constFind(tagText);
                    if (known == names.constEnd())
                        known = names.insert(tagText, tagText);
                    lastName = *known;
                }
                el.name = lastName;
                el.line = xr.lineNumber();
                el.pre = pre;
                qsizetype bytes = el.name.size();
                const QXmlStreamAttributes attributes = xr.attributes();
                qsizetype chars = 0;
                for (const QXmlStreamAttribute& a : attributes)
                    chars += a.value().size();
                if (chars > 0)
                    el.values.reserve(chars);
                for (const QXmlStreamAttribute& a : attributes) {
                    if (!a.namespaceUri().isEmpty())
                        continue;
                    const qsizetype at = kKeptAttributes.indexOf(a.name());
                    if (at < 0)
                        continue;
                    el.spans.append({qint32(at), qint32(el.values.size()), qint32(a.value().size())});
                    el.values += a.value();
                    bytes += 2 * a.value().size() + 48;
                }
                if (buildingGroups > 0 && el.name == QLatin1String("building"))
                    reserved_ += buildingCharge(el);
                charge(bytes);
                open.push_back(elements_.size());
                elements_.push_back(std::move(el));
            } else if (token == QXmlStreamReader::EndElement) {
                if (kept.empty())
                    continue;
                if (kept.back() != Open::Skipped) {
                    elements_[open.back()].last = count - 1;
                    open.pop_back();
                }
                buildingGroups -= kept.back() == Open::Buildings;
                kept.pop_back();
            }
        }
        if (xr.hasError())
            fail(QStringLiteral("not well-formed XML at line %1, column %2: %3")
                     .arg(xr.lineNumber())
                     .arg(xr.columnNumber())
                     .arg(compat::XmlText::errorString(xr, QByteArrayView(xml))));
        if (elements_.empty())
            fail(QStringLiteral("the document has no root element"));
        if (elements_.front().name != QLatin1String("datagen"))
            fail(QStringLiteral("the root element is <%1>, not <datagen>")
                     .arg(compat::visibleText(elements_.front().name)));
        // The index points into elements_, which no longer grows.
        for (std::size_t i = 1; i < elements_.size(); ++i)
            byTag_[elements_[i].name].push_back(&elements_[i]);
    }

    // Every element of that name below the root, in document order.
    const Elements& all(const QString& tag) const
    {
        static const Elements none;
        auto it = byTag_.find(tag);
        return it == byTag_.end() ? none : it->second;
    }

    // Every element of that name below one element, in document order.
    Elements below(const Element& parent, const QString& tag) const
    {
        const Elements& candidates = all(tag);
        auto first = std::upper_bound(candidates.begin(), candidates.end(), parent.pre,
                                      [](qint64 pre, const Element* e) { return pre < e->pre; });
        Elements out;
        for (auto it = first; it != candidates.end() && (*it)->pre <= parent.last; ++it)
            out.push_back(*it);
        return out;
    }

    // Every element of that name inside any element named group, in document order and each
    // once, however the groups nest.
    Elements inside(const QString& group, const QString& tag) const
    {
        const Elements& groups = all(group);
        Elements out;
        std::size_t g = 0;
        qint64 reach = -1; // the furthest last descendant of the groups that started so far
        for (const Element* e : all(tag)) {
            for (; g < groups.size() && groups[g]->pre < e->pre; ++g)
                reach = std::max(reach, groups[g]->last);
            if (e->pre <= reach)
                out.push_back(e);
        }
        return out;
    }

    QString required(const Element& el, const QString& key) const
    {
        auto v = el.attribute(key);
        if (!v)
            failAt(el, QStringLiteral("missing attribute \"%1\"").arg(key));
        return *v;
    }

    QString requiredName(const Element& el, const QString& key) const
    {
        QString v = required(el, key);
        if (v.isEmpty())
            failAt(el, QStringLiteral("empty attribute \"%1\"").arg(key));
        return v;
    }

    void checkInt(const Element& el, const QString& key, const QString& value) const
    {
        try {
            compat::parseInt(value);
        } catch (const compat::NumberFormatException&) {
            failAt(el, QStringLiteral("attribute \"%1\" is not a whole number: \"%2\"")
                           .arg(key, compat::visibleText(value)));
        }
    }

    void checkReal(const Element& el, const QString& key, const QString& value) const
    {
        bool ok = true;
        try {
            ok = std::isfinite(compat::parseDouble(value));
        } catch (const compat::NumberFormatException&) {
            ok = false;
        }
        if (!ok)
            failAt(el, QStringLiteral("attribute \"%1\" is not a number: \"%2\"").arg(key, compat::visibleText(value)));
    }

    QString requiredInt(const Element& el, const QString& key) const
    {
        QString v = required(el, key);
        checkInt(el, key, v);
        return v;
    }

    // A count of generated people: a note makes that many rows, so a huge one would hang the program.
    QString requiredCount(const Element& el, const QString& key) const
    {
        QString v = requiredInt(el, key);
        if (compat::parseInt(v) > kMaxPersonCount)
            failAt(el, QStringLiteral("attribute \"%1\" is %2; at most %3 is possible").arg(key, v).arg(kMaxPersonCount));
        return v;
    }

    QString requiredReal(const Element& el, const QString& key) const
    {
        QString v = required(el, key);
        checkReal(el, key, v);
        return v;
    }

    // An optional number: absent or empty gives the empty string.
    QString optionalNumber(const Element& el, const QString& key, bool whole) const
    {
        QString v = el.attribute(key).value_or(QString());
        if (!v.isEmpty()) {
            if (whole)
                checkInt(el, key, v);
            else
                checkReal(el, key, v);
        }
        return v;
    }

    std::optional<QString> stringValue(const QString& key) const
    {
        auto it = t_.find(key);
        if (it == t_.end() || !std::holds_alternative<QString>(it->second))
            return std::nullopt;
        return std::get<QString>(it->second);
    }

    std::optional<QStringList> listValue(const QString& key) const
    {
        auto it = t_.find(key);
        if (it == t_.end() || !std::holds_alternative<QStringList>(it->second))
            return std::nullopt;
        return std::get<QStringList>(it->second);
    }

    // Option list: "options" cut at "," with each piece trimmed; the last element of the name wins.
    // With a word set, collects the all-capitals words of every piece (the name formats' slots).
    void addSimpleKeyValues(const QString& key, std::set<QString>* words)
    {
        for (const Element* el : all(key)) {
            QStringList values;
            for (const QString& piece : compat::split(required(*el, QStringLiteral("options")), QStringLiteral(","))) {
                const QString value = compat::jtrim(piece);
                values << value;
                if (words) {
                    for (const QString& word : compat::split(value, QStringLiteral(" "))) {
                        if (!word.isEmpty() && word == word.toUpper())
                            words->insert(word);
                    }
                }
            }
            store(key, std::move(values));
        }
    }

    void parseBuildings()
    {
        // The rows are charged as they are stored now.
        reserved_ = 0;
        if (!all(QStringLiteral("buildings")).empty()) {
            QStringList types;
            for (const Element* b : inside(QStringLiteral("buildings"), QStringLiteral("building"))) {
                const QString type = requiredName(*b, QStringLiteral("type"));
                types << type;
                // In key order, so that each key is stored right after the one before it.
                std::optional<GeneratorData::Table::iterator> previous;
                for (const QString& attr : kSortedBuildingAttributes) {
                    QString v;
                    if (attr == QLatin1String("sv"))
                        v = optionalNumber(*b, attr, false);
                    else if (attr == QLatin1String("size") || attr == QLatin1String("distance"))
                        v = optionalNumber(*b, attr, true);
                    else
                        v = b->attribute(attr).value_or(QString());
                    previous = store(type + QLatin1Char('.') + attr, v, previous);
                }
            }
            store(QStringLiteral("buildings"), types.join(QLatin1Char('\t')));
        }
        for (const Element* el : all(QStringLiteral("remaining_buildings")))
            store(QStringLiteral("remaining_buildings"), required(*el, QStringLiteral("types")));
    }

    void parseRaces()
    {
        if (all(QStringLiteral("races")).empty())
            return;
        QStringList races;
        for (const Element* race : inside(QStringLiteral("races"), QStringLiteral("race"))) {
            const QString name = requiredName(*race, QStringLiteral("name"));
            races << name;
            store(name + QStringLiteral(".chance"), requiredInt(*race, QStringLiteral("chance")));
            const QString minAge = optionalNumber(*race, QStringLiteral("minAge"), true);
            const QString maxAge = optionalNumber(*race, QStringLiteral("maxAge"), true);
            if (!minAge.isEmpty())
                store(QStringLiteral("nameset.") + name + QStringLiteral(".minAge"), minAge);
            if (!maxAge.isEmpty())
                store(QStringLiteral("nameset.") + name + QStringLiteral(".maxAge"), maxAge);
            QStringList cultures;
            for (const Element* culture : below(*race, QStringLiteral("culture"))) {
                const QString cname = requiredName(*culture, QStringLiteral("name"));
                cultures << cname;
                store(name + QLatin1Char('.') + cname + QStringLiteral(".chance"),
                      compat::parseInt(requiredInt(*culture, QStringLiteral("chance"))));
            }
            store(name + QStringLiteral(".cultures"), cultures.join(QLatin1Char(',')));
        }
        store(QStringLiteral("races"), races.join(QLatin1Char(',')));
    }

    void parseNamesets()
    {
        for (const Element* set : inside(QStringLiteral("person_names"), QStringLiteral("person_nameset"))) {
            const QString name = requiredName(*set, QStringLiteral("name"));
            store(QStringLiteral("nameset.") + name, required(*set, QStringLiteral("options")));
        }
    }

    void parseBuildingTabs(const QString& b)
    {
        const QString groupTag = b + QStringLiteral("_tabs");
        if (all(groupTag).empty())
            return;
        QStringList tabs;
        for (const Element* tab : inside(groupTag, b + QStringLiteral("_tab"))) {
            const QString name = requiredName(*tab, QStringLiteral("name"));
            const QString type = required(*tab, QStringLiteral("type"));
            tabs << name;
            const QString prefix = b + QStringLiteral("_tab.") + name + QLatin1Char('.');
            store(prefix + QStringLiteral("type"), type);
            if (type == QLatin1String("person"))
                parsePersons(*tab, prefix + QStringLiteral("person."));
            else if (type == QLatin1String("item"))
                parseItems(*tab, prefix + QStringLiteral("item."));
        }
        store(groupTag, tabs);
    }

    void parsePersons(const Element& tab, const QString& prefix)
    {
        QStringList types;
        for (const Element* p : below(tab, QStringLiteral("person"))) {
            const QString type = requiredName(*p, QStringLiteral("type"));
            types << type;
            const QString pp = prefix + type + QLatin1Char('.');
            for (const char* attr : {"mingroups", "maxgroups", "minpergroup", "maxpergroup"})
                store(pp + QLatin1String(attr), requiredCount(*p, QString::fromLatin1(attr)));
            store(pp + QStringLiteral("chanceadventurer"), requiredReal(*p, QStringLiteral("chanceadventurer")));
            const QString female = optionalNumber(*p, QStringLiteral("chancefemale"), false);
            if (!female.isEmpty())
                store(pp + QStringLiteral("chancefemale"), female);
        }
        store(prefix + QStringLiteral("persontypes"), types);
    }

    void parseItems(const Element& tab, const QString& prefix)
    {
        QStringList types;
        for (const Element* item : below(tab, QStringLiteral("item"))) {
            const QString type = requiredName(*item, QStringLiteral("type"));
            types << type;
            const QString ip = prefix + type + QLatin1Char('.');
            store(ip + QStringLiteral("min"), requiredInt(*item, QStringLiteral("min")));
            store(ip + QStringLiteral("max"), requiredInt(*item, QStringLiteral("max")));
            store(ip + QStringLiteral("unit"), item->attribute(QStringLiteral("unit")).value_or(QString()));
            store(ip + QStringLiteral("availability"), optionalNumber(*item, QStringLiteral("availability"), false));
            store(ip + QStringLiteral("maxquantity"), optionalNumber(*item, QStringLiteral("maxquantity"), true));
        }
        store(prefix + QStringLiteral("itemtypes"), types);
    }

    QString source_;
    GeneratorData::Table& t_;
    std::vector<Element> elements_;
    std::map<QString, Elements> byTag_;
    qsizetype spent_ = 0;
    qsizetype reserved_ = 0;
};

} // namespace

QString GeneratorData::resourcePath(const QString& name)
{
    return QStringLiteral(":/mapgen/") + name;
}

namespace {

// Packaged data never changes, yet every map load and every new city reads it again. The last
// few readings of packaged data are kept: the same bytes read over an equal table give an equal
// table, so that table comes back into force instead of being read again (and the query plans
// made for it stay). A load reads over an empty table or over what the last load read, hence a
// few. Only packaged data is kept, so what is kept stays small.
struct PackagedReading {
    QByteArray bytes;
    std::shared_ptr<const GeneratorData::Table> from;
    std::shared_ptr<const GeneratorData::Table> result;
};

struct PackagedReadings {
    static constexpr std::size_t kKept = 4;
    std::mutex mutex;
    std::vector<PackagedReading> newestFirst;
};

PackagedReadings& packagedReadings()
{
    static PackagedReadings readings;
    return readings;
}

bool isPackaged(const QString& source)
{
    return source.startsWith(GeneratorData::resourcePath(QString()));
}

} // namespace

void GeneratorData::parseSettings(const QByteArray& xml, const QString& source)
{
    const auto current = snapshot();
    const bool packaged = isPackaged(source);
    if (packaged) {
        PackagedReadings& kept = packagedReadings();
        std::lock_guard lock(kept.mutex);
        for (const PackagedReading& r : kept.newestFirst) {
            if (r.bytes == xml && (r.from == current || *r.from == *current)) {
                std::lock_guard stateLock(state().mutex);
                state().table = r.result;
                return;
            }
        }
    }
    // Read into a copy so that a failure part-way leaves the table in force untouched.
    auto next = std::make_shared<Table>(*current);
    Reader reader(source.isEmpty() ? QStringLiteral("generator data") : source, *next);
    reader.read(xml);
    if (packaged) {
        PackagedReadings& kept = packagedReadings();
        std::lock_guard lock(kept.mutex);
        // A copy of the bytes: the caller's may be borrowed.
        kept.newestFirst.insert(kept.newestFirst.begin(),
                                PackagedReading{QByteArray(xml.constData(), xml.size()), current, next});
        if (kept.newestFirst.size() > PackagedReadings::kKept)
            kept.newestFirst.pop_back();
    }
    std::lock_guard lock(state().mutex);
    state().table = std::move(next);
}

namespace {

QByteArray readBounded(const QString& path)
{
    try {
        return BoundedFile::read(path, GeneratorData::MAX_DATA_BYTES);
    } catch (const FileReadError& e) {
        throw GeneratorDataException(path, e.reason() == FileReadError::Reason::TooLarge ? Reader::tooLarge() : e.cause());
    }
}

} // namespace

void GeneratorData::parseFile(const QString& path)
{
    parseSettings(readBounded(path), path);
}

void GeneratorData::checkFile(const QString& path)
{
    Table scratch;
    Reader(path, scratch).read(readBounded(path));
}

void GeneratorData::parseResource(const QString& name)
{
    parseFile(resourcePath(name));
}

} // namespace mapgen::model
