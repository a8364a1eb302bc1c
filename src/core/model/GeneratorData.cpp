#include "model/GeneratorData.h"

#include "compat/IntMath.h"
#include "compat/TextSplit.h"
#include "compat/NumberText.h"
#include "compat/Random.h"

#include <QFile>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <set>
#include <vector>

namespace mapgen::model {

GeneratorDataException::GeneratorDataException(const QString& file, const QString& cause)
    : std::runtime_error((file + QStringLiteral(": ") + cause).toStdString())
    , file_(file)
    , cause_(cause)
{
}

const QString GeneratorData::PERSON_HEADER =
    QStringLiteral("Name\tRace\tCulture\tSex/Age\tBackground\tPersonality\tOther");

namespace {

// ---------------------------------------------------------------------------------------------
// Process-wide state. The table is replaced as a whole, so a reader never sees half a reading.

struct State {
    std::mutex mutex;
    std::shared_ptr<const GeneratorData::Table> table = std::make_shared<GeneratorData::Table>();
    std::optional<QString> filename;
    GeneratorData::CatalogueNameLookup catalogue;
};

State& state()
{
    static State s;
    return s;
}

std::shared_ptr<const GeneratorData::Table> snapshot()
{
    std::lock_guard lock(state().mutex);
    return state().table;
}

QString errorSource()
{
    std::lock_guard lock(state().mutex);
    return state().filename.value_or(QStringLiteral("generator data"));
}

const QStringList kBuildingAttributes = {
    QStringLiteral("sv"),        QStringLiteral("size"),      QStringLiteral("onroad"),
    QStringLiteral("isfarm"),    QStringLiteral("placement"), QStringLiteral("distance"),
    QStringLiteral("densepack"),
};

// ---------------------------------------------------------------------------------------------
// A small element tree: the reader looks elements up by tag name anywhere below an element.

struct Element {
    QString name;
    QXmlStreamAttributes attributes;
    qint64 line = 0;
    std::vector<std::unique_ptr<Element>> children;

    std::optional<QString> attribute(const QString& key) const
    {
        if (!attributes.hasAttribute(key))
            return std::nullopt;
        return attributes.value(key).toString();
    }

    // Every element of that name below this one, in document order (this one excluded).
    std::vector<const Element*> descendants(const QString& tag) const
    {
        std::vector<const Element*> out;
        collect(tag, out);
        return out;
    }

private:
    void collect(const QString& tag, std::vector<const Element*>& out) const
    {
        for (const auto& child : children) {
            if (child->name == tag)
                out.push_back(child.get());
            child->collect(tag, out);
        }
    }
};

constexpr std::size_t kMaxDepth = 256;
// Most groups of one kind of person in a note, and most people in one group.
constexpr int kMaxPersonCount = 100;

class Reader {
public:
    Reader(QString source, GeneratorData::Table& table)
        : source_(std::move(source))
        , t_(table)
    {
    }

    void read(const QByteArray& xml)
    {
        parseTree(xml);
        for (const char* key : {"cultures", "occupations", "adventurer_backgrounds", "quirks",
                                "special_buildings"})
            addSimpleKeyValues(QString::fromLatin1(key), nullptr);
        parseBuildings();
        std::set<QString> words;
        if (auto buildings = stringValue(QStringLiteral("buildings"))) {
            for (const QString& type : compat::split(*buildings, QStringLiteral("\t"))) {
                if (!type.isEmpty())
                    addSimpleKeyValues(type.toLower() + QStringLiteral("_names"), &words);
            }
        }
        for (const QString& word : words)
            addSimpleKeyValues(word.toLower() + QStringLiteral("_words"), nullptr);
        parseRaces();
        parseNamesets();
        if (auto special = listValue(QStringLiteral("special_buildings"))) {
            for (const QString& entry : *special) {
                const QString b = compat::jtrim(entry).toLower();
                if (!b.isEmpty())
                    parseBuildingTabs(b);
            }
        }
    }

private:
    [[noreturn]] void fail(const QString& cause) const { throw GeneratorDataException(source_, cause); }

    [[noreturn]] void failAt(const Element& el, const QString& cause) const
    {
        fail(QStringLiteral("<%1> at line %2: %3").arg(el.name).arg(el.line).arg(cause));
    }

    void parseTree(const QByteArray& xml)
    {
        QXmlStreamReader xr(xml);
        std::vector<Element*> open;
        while (!xr.atEnd()) {
            const auto token = xr.readNext();
            if (token == QXmlStreamReader::StartElement) {
                auto el = std::make_unique<Element>();
                el->name = xr.name().toString();
                el->attributes = xr.attributes();
                el->line = xr.lineNumber();
                Element* raw = el.get();
                // The tree is walked recursively: refuse nesting no data file needs.
                if (open.size() >= kMaxDepth)
                    fail(QStringLiteral("elements nested deeper than %1 levels at line %2")
                             .arg(kMaxDepth)
                             .arg(xr.lineNumber()));
                if (open.empty())
                    root_ = std::move(el);
                else
                    open.back()->children.push_back(std::move(el));
                open.push_back(raw);
            } else if (token == QXmlStreamReader::EndElement) {
                open.pop_back();
            }
        }
        if (xr.hasError())
            fail(QStringLiteral("not well-formed XML at line %1, column %2: %3")
                     .arg(xr.lineNumber())
                     .arg(xr.columnNumber())
                     .arg(xr.errorString()));
        if (!root_)
            fail(QStringLiteral("the document has no root element"));
        if (root_->name != QLatin1String("datagen"))
            fail(QStringLiteral("the root element is <%1>, not <datagen>").arg(root_->name));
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
            failAt(el, QStringLiteral("attribute \"%1\" is not a whole number: \"%2\"").arg(key, value));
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
            failAt(el, QStringLiteral("attribute \"%1\" is not a number: \"%2\"").arg(key, value));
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
        for (const Element* el : root_->descendants(key)) {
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
            t_[key] = values;
        }
    }

    void parseBuildings()
    {
        const auto groups = root_->descendants(QStringLiteral("buildings"));
        if (!groups.empty()) {
            QStringList types;
            for (const Element* group : groups) {
                for (const Element* b : group->descendants(QStringLiteral("building"))) {
                    const QString type = requiredName(*b, QStringLiteral("type"));
                    types << type;
                    for (const QString& attr : kBuildingAttributes) {
                        QString v;
                        if (attr == QLatin1String("sv"))
                            v = optionalNumber(*b, attr, false);
                        else if (attr == QLatin1String("size") || attr == QLatin1String("distance"))
                            v = optionalNumber(*b, attr, true);
                        else
                            v = b->attribute(attr).value_or(QString());
                        t_[type + QLatin1Char('.') + attr] = v;
                    }
                }
            }
            t_[QStringLiteral("buildings")] = types.join(QLatin1Char('\t'));
        }
        for (const Element* el : root_->descendants(QStringLiteral("remaining_buildings")))
            t_[QStringLiteral("remaining_buildings")] = required(*el, QStringLiteral("types"));
    }

    void parseRaces()
    {
        const auto groups = root_->descendants(QStringLiteral("races"));
        if (groups.empty())
            return;
        QStringList races;
        for (const Element* group : groups) {
            for (const Element* race : group->descendants(QStringLiteral("race"))) {
                const QString name = requiredName(*race, QStringLiteral("name"));
                races << name;
                t_[name + QStringLiteral(".chance")] = requiredInt(*race, QStringLiteral("chance"));
                const QString minAge = optionalNumber(*race, QStringLiteral("minAge"), true);
                const QString maxAge = optionalNumber(*race, QStringLiteral("maxAge"), true);
                if (!minAge.isEmpty())
                    t_[QStringLiteral("nameset.") + name + QStringLiteral(".minAge")] = minAge;
                if (!maxAge.isEmpty())
                    t_[QStringLiteral("nameset.") + name + QStringLiteral(".maxAge")] = maxAge;
                QStringList cultures;
                for (const Element* culture : race->descendants(QStringLiteral("culture"))) {
                    const QString cname = requiredName(*culture, QStringLiteral("name"));
                    cultures << cname;
                    t_[name + QLatin1Char('.') + cname + QStringLiteral(".chance")] =
                        compat::parseInt(requiredInt(*culture, QStringLiteral("chance")));
                }
                t_[name + QStringLiteral(".cultures")] = cultures.join(QLatin1Char(','));
            }
        }
        t_[QStringLiteral("races")] = races.join(QLatin1Char(','));
    }

    void parseNamesets()
    {
        for (const Element* group : root_->descendants(QStringLiteral("person_names"))) {
            for (const Element* set : group->descendants(QStringLiteral("person_nameset"))) {
                const QString name = requiredName(*set, QStringLiteral("name"));
                t_[QStringLiteral("nameset.") + name] = required(*set, QStringLiteral("options"));
            }
        }
    }

    void parseBuildingTabs(const QString& b)
    {
        const auto groups = root_->descendants(b + QStringLiteral("_tabs"));
        if (groups.empty())
            return;
        QStringList tabs;
        for (const Element* group : groups) {
            for (const Element* tab : group->descendants(b + QStringLiteral("_tab"))) {
                const QString name = requiredName(*tab, QStringLiteral("name"));
                const QString type = required(*tab, QStringLiteral("type"));
                tabs << name;
                const QString prefix = b + QStringLiteral("_tab.") + name + QLatin1Char('.');
                t_[prefix + QStringLiteral("type")] = type;
                if (type == QLatin1String("person"))
                    parsePersons(*tab, prefix + QStringLiteral("person."));
                else if (type == QLatin1String("item"))
                    parseItems(*tab, prefix + QStringLiteral("item."));
            }
        }
        t_[b + QStringLiteral("_tabs")] = tabs;
    }

    void parsePersons(const Element& tab, const QString& prefix)
    {
        QStringList types;
        for (const Element* p : tab.descendants(QStringLiteral("person"))) {
            const QString type = requiredName(*p, QStringLiteral("type"));
            types << type;
            const QString pp = prefix + type + QLatin1Char('.');
            for (const char* attr : {"mingroups", "maxgroups", "minpergroup", "maxpergroup"})
                t_[pp + QLatin1String(attr)] = requiredCount(*p, QString::fromLatin1(attr));
            t_[pp + QStringLiteral("chanceadventurer")] = requiredReal(*p, QStringLiteral("chanceadventurer"));
            const QString female = optionalNumber(*p, QStringLiteral("chancefemale"), false);
            if (!female.isEmpty())
                t_[pp + QStringLiteral("chancefemale")] = female;
        }
        t_[prefix + QStringLiteral("persontypes")] = types;
    }

    void parseItems(const Element& tab, const QString& prefix)
    {
        QStringList types;
        for (const Element* item : tab.descendants(QStringLiteral("item"))) {
            const QString type = requiredName(*item, QStringLiteral("type"));
            types << type;
            const QString ip = prefix + type + QLatin1Char('.');
            t_[ip + QStringLiteral("min")] = requiredInt(*item, QStringLiteral("min"));
            t_[ip + QStringLiteral("max")] = requiredInt(*item, QStringLiteral("max"));
            t_[ip + QStringLiteral("unit")] = item->attribute(QStringLiteral("unit")).value_or(QString());
            t_[ip + QStringLiteral("availability")] = optionalNumber(*item, QStringLiteral("availability"), false);
            t_[ip + QStringLiteral("maxquantity")] = optionalNumber(*item, QStringLiteral("maxquantity"), true);
        }
        t_[prefix + QStringLiteral("itemtypes")] = types;
    }

    QString source_;
    GeneratorData::Table& t_;
    std::unique_ptr<Element> root_;
};

// ---------------------------------------------------------------------------------------------
// Query helpers over one snapshot of the table.

class Lookup {
public:
    explicit Lookup(std::shared_ptr<const GeneratorData::Table> t)
        : t_(std::move(t))
    {
    }

    std::optional<QString> str(const QString& key) const
    {
        auto it = t_->find(key);
        if (it == t_->end() || !std::holds_alternative<QString>(it->second))
            return std::nullopt;
        return std::get<QString>(it->second);
    }

    std::optional<QStringList> list(const QString& key) const
    {
        auto it = t_->find(key);
        if (it == t_->end() || !std::holds_alternative<QStringList>(it->second))
            return std::nullopt;
        return std::get<QStringList>(it->second);
    }

    std::optional<int> integer(const QString& key) const
    {
        auto it = t_->find(key);
        if (it == t_->end() || !std::holds_alternative<int>(it->second))
            return std::nullopt;
        return std::get<int>(it->second);
    }

    [[noreturn]] static void missing(const QString& key)
    {
        throw GeneratorDataException(errorSource(), QStringLiteral("no value for \"%1\"").arg(key));
    }

    QString needStr(const QString& key) const
    {
        auto v = str(key);
        if (!v)
            missing(key);
        return *v;
    }

    QStringList needList(const QString& key) const
    {
        auto v = list(key);
        if (!v || v->isEmpty())
            missing(key);
        return *v;
    }

    // A stored whole number (string or integer value).
    int needInt(const QString& key) const
    {
        if (auto i = integer(key))
            return *i;
        return toInt(key, needStr(key));
    }

    double needReal(const QString& key) const { return toReal(key, needStr(key)); }

    static int toInt(const QString& key, const QString& text)
    {
        try {
            return compat::parseInt(text);
        } catch (const compat::NumberFormatException&) {
            throw GeneratorDataException(errorSource(),
                                         QStringLiteral("\"%1\" is not a whole number: \"%2\"").arg(key, text));
        }
    }

    static double toReal(const QString& key, const QString& text)
    {
        try {
            return compat::parseDouble(text);
        } catch (const compat::NumberFormatException&) {
            throw GeneratorDataException(errorSource(),
                                         QStringLiteral("\"%1\" is not a number: \"%2\"").arg(key, text));
        }
    }

private:
    std::shared_ptr<const GeneratorData::Table> t_;
};

// One draw: an entry chosen uniformly at random.
QString pick(const QStringList& list)
{
    const double r = compat::mathRandom();
    const int index = compat::jtrunc(r * list.size());
    return list[std::clamp<qsizetype>(index, 0, list.size() - 1)];
}

// pick(compat::split(text, ",")) without building the list: the same one draw and the same entry.
// Name sets are long lists and every person draws from them.
QString pickFromCommaList(const QString& text)
{
    const QChar comma(u',');
    std::vector<qsizetype> ends; // where each piece ends (a comma or the end of the text)
    for (qsizetype i = text.indexOf(comma); i >= 0; i = text.indexOf(comma, i + 1))
        ends.push_back(i);
    if (ends.empty())
        return pick(QStringList{text});
    ends.push_back(text.size());
    const auto startOf = [&ends](size_t piece) { return piece == 0 ? qsizetype(0) : ends[piece - 1] + 1; };
    size_t count = ends.size();
    while (count > 0 && ends[count - 1] == startOf(count - 1))
        --count; // trailing empty pieces are dropped
    if (count == 0)
        return pick(compat::split(text, QStringLiteral(",")));
    const double r = compat::mathRandom();
    const size_t index = size_t(std::clamp<qsizetype>(compat::jtrunc(r * double(count)), 0, qsizetype(count) - 1));
    return text.mid(startOf(index), ends[index] - startOf(index));
}

// Cumulative chance draw (one draw for the roll, one more for the uniform fallback).
QString cumulativePick(const QStringList& names, const std::function<int(const QString&)>& chanceOf)
{
    const double r = compat::mathRandom();
    const int roll = compat::jtrunc(r * 100);
    // Wide enough that no sum of int chances overflows.
    qint64 sum = 0;
    for (const QString& name : names) {
        sum += chanceOf(name);
        if (roll < sum)
            return name;
    }
    return pick(names);
}

} // namespace

// -------------------------------------------------------------------------------------------------

QString GeneratorData::resourcePath(const QString& name)
{
    return QStringLiteral(":/mapgen/") + name;
}

void GeneratorData::parseSettings(const QByteArray& xml, const QString& source)
{
    // Read into a copy so that a failure part-way leaves the table in force untouched.
    auto next = std::make_shared<Table>(*snapshot());
    Reader reader(source.isEmpty() ? QStringLiteral("generator data") : source, *next);
    reader.read(xml);
    std::lock_guard lock(state().mutex);
    state().table = std::move(next);
}

void GeneratorData::parseFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw GeneratorDataException(path, QStringLiteral("cannot open: ") + file.errorString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw GeneratorDataException(path, QStringLiteral("cannot read: ") + file.errorString());
    parseSettings(bytes, path);
}

void GeneratorData::parseResource(const QString& name)
{
    parseFile(resourcePath(name));
}

std::shared_ptr<const GeneratorData::Table> GeneratorData::dataProps()
{
    return snapshot();
}

std::optional<QString> GeneratorData::filename()
{
    std::lock_guard lock(state().mutex);
    return state().filename;
}

void GeneratorData::setFilename(std::optional<QString> name)
{
    std::lock_guard lock(state().mutex);
    state().filename = std::move(name);
}

void GeneratorData::restore(std::shared_ptr<const Table> table, std::optional<QString> name)
{
    std::lock_guard lock(state().mutex);
    state().table = table ? std::move(table) : std::make_shared<const Table>();
    state().filename = std::move(name);
}

void GeneratorData::setCatalogueNameLookup(CatalogueNameLookup lookup)
{
    std::lock_guard lock(state().mutex);
    state().catalogue = std::move(lookup);
}

void GeneratorData::reset()
{
    std::lock_guard lock(state().mutex);
    state().table = std::make_shared<Table>();
    state().filename.reset();
    state().catalogue = nullptr;
}

std::optional<GeneratorData::Buildings> GeneratorData::getBuildings()
{
    const Lookup t(snapshot());
    const auto joined = t.str(QStringLiteral("buildings"));
    if (!joined)
        return std::nullopt;
    Buildings result;
    std::map<QString, std::size_t> position;
    for (const QString& type : compat::split(*joined, QStringLiteral("\t"))) {
        if (type.isEmpty())
            continue;
        Building b{type, {}};
        for (const QString& attr : kBuildingAttributes) {
            if (auto v = t.str(type + QLatin1Char('.') + attr))
                b.params[attr] = *v;
        }
        // A type listed twice keeps its first place, as a key of an insertion-ordered map would.
        auto [it, fresh] = position.emplace(type, result.size());
        if (fresh)
            result.push_back(std::move(b));
        else
            result[it->second] = std::move(b);
    }
    return result;
}

QStringList GeneratorData::getRemainingBuildings()
{
    const Lookup t(snapshot());
    if (auto v = t.str(QStringLiteral("remaining_buildings")))
        return compat::split(*v, QStringLiteral(","));
    return {QStringLiteral("House-Square-Wood"), QStringLiteral("House-L-Shaped-Wood"),
            QStringLiteral("House-Fat-L-Wood"), QStringLiteral("House-Very-Fat-L-Wood")};
}

QStringList GeneratorData::getVegetation()
{
    const Lookup t(snapshot());
    if (auto v = t.str(QStringLiteral("vegetation")))
        return compat::split(*v, QStringLiteral(","));
    return {QStringLiteral("Tree-Evergreen-Cluster"), QStringLiteral("Tree-Cluster"),
            QStringLiteral("Tree-Mixed-Cluster"), QStringLiteral("Tree-Mini-Cluster"),
            QStringLiteral("Tree-Evergreen-Mini-Cluster")};
}

QString GeneratorData::getName(const std::optional<QString>& type)
{
    if (!type)
        return QString();
    const Lookup t(snapshot());
    const auto formats = t.list(type->toLower() + QStringLiteral("_names"));
    if (!formats || formats->isEmpty()) {
        CatalogueNameLookup catalogue;
        {
            std::lock_guard lock(state().mutex);
            catalogue = state().catalogue;
        }
        if (catalogue) {
            if (auto display = catalogue(*type))
                return *display;
        }
        return *type;
    }
    const QString format = compat::jtrim(pick(*formats));
    QString name;
    for (const QString& word : compat::split(format, QStringLiteral(" "))) {
        // An empty piece comes from doubled blanks: it is kept as it stands, not looked up.
        if (!word.isEmpty() && word == word.toUpper()) {
            const auto words = t.list(word.toLower() + QStringLiteral("_words"));
            if (words && !words->isEmpty())
                name += compat::jtrim(pick(*words));
            else
                name += QLatin1Char('[') + word + QStringLiteral(" not found]");
        } else {
            name += word;
        }
        name += QLatin1Char(' ');
    }
    return name;
}

std::optional<GeneratorData::NoteTabs> GeneratorData::getNoteData(const QString& building)
{
    const QString b = building.toLower();
    const Lookup t(snapshot());
    const auto tabs = t.list(b + QStringLiteral("_tabs"));
    if (!tabs)
        return std::nullopt;

    NoteTabs result;
    auto put = [&result](const QString& name, TabContent content) {
        for (auto& entry : result) {
            if (entry.first == name) {
                entry.second = std::move(content);
                return;
            }
        }
        result.emplace_back(name, std::move(content));
    };
    put(QStringLiteral("Description"), QString());

    for (const QString& tab : *tabs) {
        const QString prefix = b + QStringLiteral("_tab.") + tab + QLatin1Char('.');
        const QString type = t.str(prefix + QStringLiteral("type")).value_or(QString());
        if (type == QLatin1String("item")) {
            QStringList rows;
            addItems(b, tab, QStringLiteral("item"), rows);
            put(tab, rows);
        } else if (type == QLatin1String("person")) {
            QStringList rows;
            const QStringList personTypes =
                t.list(prefix + QStringLiteral("person.persontypes")).value_or(QStringList());
            if (!personTypes.isEmpty())
                rows << PERSON_HEADER;
            for (const QString& p : personTypes) {
                const QString pp = prefix + QStringLiteral("person.") + p + QLatin1Char('.');
                const int minPerGroup = t.needInt(pp + QStringLiteral("minpergroup"));
                const int maxPerGroup = t.needInt(pp + QStringLiteral("maxpergroup"));
                const int minGroups = t.needInt(pp + QStringLiteral("mingroups"));
                const int maxGroups = t.needInt(pp + QStringLiteral("maxgroups"));
                const double chanceAdventurer = t.needReal(pp + QStringLiteral("chanceadventurer"));
                double chanceFemale = 0.5;
                const QString female = t.str(pp + QStringLiteral("chancefemale")).value_or(QString());
                if (!female.isEmpty())
                    chanceFemale = Lookup::toReal(pp + QStringLiteral("chancefemale"), female) / 100.0;

                const double rGroups = compat::mathRandom();
                const int groups = minGroups + compat::jtrunc(rGroups * (double(maxGroups) - minGroups + 0.999));
                for (int g = 0; g < groups; ++g) {
                    const double rSize = compat::mathRandom();
                    const int size = minPerGroup + compat::jtrunc(rSize * (double(maxPerGroup) - minPerGroup + 0.999));
                    const double rKind = compat::mathRandom();
                    const bool ordinary = rKind * 100 >= chanceAdventurer;
                    rows << getPerson(size, p, ordinary, chanceFemale);
                }
            }
            put(tab, rows);
        }
    }
    return result;
}

QStringList GeneratorData::getPerson(int count, const std::optional<QString>& personType, bool ordinary,
                                     double chanceFemale)
{
    const Lookup t(snapshot());

    const QStringList races = compat::split(t.needStr(QStringLiteral("races")), QStringLiteral(","));
    const QString race = cumulativePick(races, [&t](const QString& r) {
        return t.needInt(r + QStringLiteral(".chance"));
    });

    const QStringList cultures =
        compat::split(t.needStr(race + QStringLiteral(".cultures")), QStringLiteral(","));
    const QString culture = cumulativePick(cultures, [&t, &race](const QString& c) {
        // Looked up in lower case; a culture written with capitals is found as written too.
        const QString lower = race + QLatin1Char('.') + c.toLower() + QStringLiteral(".chance");
        if (t.integer(lower) || t.str(lower))
            return t.needInt(lower);
        return t.needInt(race + QLatin1Char('.') + c + QStringLiteral(".chance"));
    });

    const auto surnames = t.str(QStringLiteral("nameset.") + culture + QStringLiteral("_surname"));
    const QString minAgeText = t.str(QStringLiteral("nameset.") + race + QStringLiteral(".minAge")).value_or(QString());
    const QString maxAgeText = t.str(QStringLiteral("nameset.") + race + QStringLiteral(".maxAge")).value_or(QString());

    QStringList rows;
    QString previousSurname;
    for (int i = 0; i < count; ++i) {
        const double rSex = compat::mathRandom();
        const bool female = rSex < chanceFemale;
        const QString setKey = QStringLiteral("nameset.") + culture + QLatin1Char('_') +
                               (female ? QStringLiteral("female") : QStringLiteral("male"));
        const QString firstName = compat::jtrim(pickFromCommaList(t.needStr(setKey)));

        QString name = firstName;
        if (surnames) {
            QString surname;
            bool reuse = false;
            if (!previousSurname.isEmpty()) {
                const double rFamily = compat::mathRandom();
                reuse = rFamily < 0.8;
            }
            if (reuse) {
                surname = previousSurname;
            } else {
                surname = pickFromCommaList(*surnames);
                previousSurname = surname;
            }
            name = compat::jtrim(firstName + QLatin1Char(' ') + surname);
        }

        QString background;
        if (!ordinary) {
            background = pick(t.needList(QStringLiteral("adventurer_backgrounds")));
            if (personType)
                background = *personType + QLatin1Char('/') + background;
        } else if (personType) {
            background = *personType;
        } else {
            background = pick(t.needList(QStringLiteral("occupations")));
        }

        const QStringList quirks = t.needList(QStringLiteral("quirks"));
        const QString first = pick(quirks);
        QString personality = first;
        // Two different quirks when the list has them; a list of one kind gives that one alone.
        const bool hasOther = std::any_of(quirks.begin(), quirks.end(),
                                          [&first](const QString& q) { return q != first; });
        if (hasOther) {
            QString second;
            do {
                second = pick(quirks);
            } while (second == first);
            personality = first + QStringLiteral(" and ") + second;
        }

        QString ageText;
        if (!minAgeText.isEmpty() && !maxAgeText.isEmpty()) {
            const int minAge = Lookup::toInt(QStringLiteral("nameset.") + race + QStringLiteral(".minAge"), minAgeText);
            const int maxAge = Lookup::toInt(QStringLiteral("nameset.") + race + QStringLiteral(".maxAge"), maxAgeText);
            const int low = personType ? minAge : 0;
            // Later draws favour younger people.
            const double rAge = compat::mathRandom();
            const double span = double(maxAge) - low;
            const qint64 half = minAge + (qint64(maxAge) - minAge) / 2;
            const qint64 threeQuarters = minAge + 3 * (qint64(maxAge) - minAge) / 4;
            qint64 age = low + qint64(compat::jtrunc(rAge * span));
            if (age > half) {
                const double rAge2 = compat::mathRandom();
                age = low + qint64(compat::jtrunc(rAge2 * span));
                if (age > threeQuarters) {
                    const double rAge3 = compat::mathRandom();
                    age = low + qint64(compat::jtrunc(rAge3 * span));
                }
            }
            ageText = QString::number(age);
        }

        rows << name + QLatin1Char('\t') + race + QLatin1Char('\t') + culture + QLatin1Char('\t') +
                    (female ? QStringLiteral("Female") : QStringLiteral("Male")) + QLatin1Char(' ') + ageText +
                    QLatin1Char('\t') + background + QLatin1Char('\t') + personality + QStringLiteral("\t ");
    }
    return rows;
}

void GeneratorData::addItems(const QString& building, const QString& tab, const QString& tabType,
                             QStringList& rows)
{
    const Lookup t(snapshot());
    const QString prefix = building + QStringLiteral("_tab.") + tab + QLatin1Char('.') + tabType + QLatin1Char('.');
    const QStringList types = t.list(prefix + QStringLiteral("itemtypes")).value_or(QStringList());
    bool first = true;
    for (const QString& item : types) {
        const QString ip = prefix + item + QLatin1Char('.');

        // An item without an availability is always there.
        const QString availability = t.str(ip + QStringLiteral("availability")).value_or(QString());
        if (!availability.isEmpty()) {
            const double limit = Lookup::toReal(ip + QStringLiteral("availability"), availability);
            const double rAvail = compat::mathRandom();
            if (rAvail * 100 >= limit)
                continue;
        }

        const int min = t.needInt(ip + QStringLiteral("min"));
        const int max = t.needInt(ip + QStringLiteral("max"));
        QString price;
        if (max == 0) {
            price = QStringLiteral("varies");
        } else {
            int step = 1;
            if (min % 10 == 0 && max % 10 == 0)
                step = 10;
            if (min % 1000 == 0 && max % 1000 == 0)
                step = 1000;
            const int lo = min / step;
            const int hi = max / step;
            const double rPrice = compat::mathRandom();
            const qint64 value = qint64(step) * compat::jtrunc(rPrice * (double(hi) - lo + 1) + lo);
            price = QString::number(value) + t.str(ip + QStringLiteral("unit")).value_or(QString());
        }

        QString quantity;
        const QString maxQuantity = t.str(ip + QStringLiteral("maxquantity")).value_or(QString());
        if (!maxQuantity.isEmpty()) {
            const int mq = Lookup::toInt(ip + QStringLiteral("maxquantity"), maxQuantity);
            const double rQty = compat::mathRandom();
            quantity = QString::number(1 + compat::jtrunc(rQty * mq));
        }

        if (first) {
            rows << (quantity.isEmpty() ? QStringLiteral("Item\tPrice") : QStringLiteral("Item\tPrice\t#Avail"));
            first = false;
        }
        rows << item + QLatin1Char('\t') + price + QLatin1Char('\t') + quantity;
    }
}

} // namespace mapgen::model
