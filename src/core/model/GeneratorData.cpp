/*
 * Reads a shared key/value table of generator data, whose values are strings, string lists or
 * integers, and draws random place names, people rows and building note tabs from it. Each query
 * first takes a snapshot of the table under the state mutex, so a restore or reset during the
 * query does not change what that query reads. People and note queries first ask currentPlans for
 * a plan read once from that same snapshot. When no plan can be made, they fall back to
 * step-by-step reading through Lookup, which throws GeneratorDataException naming the file on a
 * missing or malformed entry. All randomness comes from compat::mathRandom, so the order of draws
 * decides the output for a given random sequence.
 */
#include "model/GeneratorData.h"
#include "model/GeneratorDataState.h"

#include "compat/IntMath.h"
#include "compat/TextSplit.h"
#include "compat/NumberText.h"
#include "compat/Random.h"
#include "compat/VisibleText.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

namespace mapgen::model {

// The message passed to runtime_error is "file: cause"; file and cause are also kept apart for
// callers that want them separately.
GeneratorDataException::GeneratorDataException(const QString& file, const QString& cause)
    : std::runtime_error((file + QStringLiteral(": ") + cause).toStdString())
    , file_(file)
    , cause_(cause)
{
}

// Seven tab-separated columns that line up with personRow: sex and age share one column, and the
// last column, Other, is always a single blank.
const QString GeneratorData::PERSON_HEADER =
    QStringLiteral("Name\tRace\tCulture\tSex/Age\tBackground\tPersonality\tOther");

namespace generatordata {

// A function-local static, built on first use; its mutex guards the table pointer, the filename
// and the catalogue lookup together.
State& state()
{
    static State s;
    return s;
}

// Only the pointer is copied under the lock. The table is reached through a pointer to const, and
// restore and reset swap the pointer rather than edit the table, so the caller reads its snapshot
// without holding the lock.
std::shared_ptr<const GeneratorData::Table> snapshot()
{
    std::lock_guard lock(state().mutex);
    return state().table;
}

} // namespace generatordata

using generatordata::snapshot;
using generatordata::state;

namespace {

using generatordata::kBuildingAttributes;

// Names the source in error messages, or "generator data" when no filename is set. It takes the
// state lock itself, so it must not be reached while that lock is held, because std::mutex is not
// recursive.
QString errorSource()
{
    std::lock_guard lock(state().mutex);
    return state().filename.value_or(QStringLiteral("generator data"));
}

// ---------------------------------------------------------------------------------------------
// Query helpers over one snapshot of the table.

class Lookup {
public:
    // Holding the snapshot's shared pointer keeps that table alive for the Lookup's whole life,
    // even if the state's table is replaced meanwhile.
    explicit Lookup(std::shared_ptr<const GeneratorData::Table> t)
        : t_(std::move(t))
    {
    }

    // Each getter matches one value kind only: a key holding another kind of value reads as
    // absent, just like a key that is not there.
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

    // Shows the key through visibleText and names the current source; this is the single error for
    // every absent or wrong-kind entry.
    [[noreturn]] static void missing(const QString& key)
    {
        throw GeneratorDataException(errorSource(),
                                     QStringLiteral("no value for \"%1\"").arg(compat::visibleText(key)));
    }

    QString needStr(const QString& key) const
    {
        auto v = str(key);
        if (!v)
            missing(key);
        return *v;
    }

    // An empty list counts as missing, so pick never receives an empty list from here.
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
        // An integer value is used as is; otherwise the string is parsed, and a key holding a list
        // falls through to needStr, which reports it as missing.
        if (auto i = integer(key))
            return *i;
        return toInt(key, needStr(key));
    }

    // Only string values are accepted, so a real number stored as an integer value is reported as
    // missing.
    double needReal(const QString& key) const { return toReal(key, needStr(key)); }

    // Turns a parse failure into GeneratorDataException, so attempt() and every caller deal with a
    // single exception type.
    static int toInt(const QString& key, const QString& text)
    {
        try {
            return compat::parseInt(text);
        } catch (const compat::NumberFormatException&) {
            throw GeneratorDataException(errorSource(),
                                         QStringLiteral("\"%1\" is not a whole number: \"%2\"")
                                             .arg(compat::visibleText(key), compat::visibleText(text)));
        }
    }

    static double toReal(const QString& key, const QString& text)
    {
        try {
            return compat::parseDouble(text);
        } catch (const compat::NumberFormatException&) {
            throw GeneratorDataException(errorSource(),
                                         QStringLiteral("\"%1\" is not a number: \"%2\"")
                                             .arg(compat::visibleText(key), compat::visibleText(text)));
        }
    }

private:
    std::shared_ptr<const GeneratorData::Table> t_;
};

// One draw: an entry chosen uniformly at random.
QString pick(const QStringList& list)
{
    // Scales the draw by the size and truncates. For three entries, r = 0.7 gives jtrunc(2.1) = 2,
    // the third entry; the clamp keeps an index equal to the size on the last entry.
    const double r = compat::mathRandom();
    const int index = compat::jtrunc(r * list.size());
    return list[std::clamp<qsizetype>(index, 0, list.size() - 1)];
}

// pick(compat::split(text, ",")) without building the list: the same one draw and the same entry.
// Name sets are long lists and every person draws from them.
QString pickFromCommaList(const QString& text)
{
    // Example: for "a,b,," the ends are 1, 3, 4 and 5, so the pieces are "a", "b" and two empty
    // ones. The trailing empties are dropped, leaving count 2, and r = 0.6 gives index 1, which is
    // mid(2, 1) = "b".
    const QChar comma(u',');
    std::vector<qsizetype> ends; // where each piece ends (a comma or the end of the text)
    for (qsizetype i = text.indexOf(comma); i >= 0; i = text.indexOf(comma, i + 1))
        ends.push_back(i);
    // With no comma the whole text is the only entry, and it still costs exactly one draw, so
    // later draws are not shifted.
    if (ends.empty())
        return pick(QStringList{text});
    ends.push_back(text.size());
    const auto startOf = [&ends](size_t piece) { return piece == 0 ? qsizetype(0) : ends[piece - 1] + 1; };
    size_t count = ends.size();
    while (count > 0 && ends[count - 1] == startOf(count - 1))
        --count; // trailing empty pieces are dropped
    // Every piece is empty, as in ",,"; the choice is left to compat::split and pick.
    if (count == 0)
        return pick(compat::split(text, QStringLiteral(",")));
    const double r = compat::mathRandom();
    const size_t index = size_t(std::clamp<qsizetype>(compat::jtrunc(r * double(count)), 0, qsizetype(count) - 1));
    return text.mid(startOf(index), ends[index] - startOf(index));
}

// Cumulative chance draw (one draw for the roll, one more for the uniform fallback).
QString cumulativePick(const QStringList& names, const std::function<int(const QString&)>& chanceOf)
{
    // The roll runs from 0 to 99 and is compared against running sums in list order. With chances
    // 60 and 30, roll 75 passes 60 but falls under 90 and gives the second name; roll 95 passes
    // every sum and costs a second, uniform draw. chanceOf may throw partway, after the roll has
    // been drawn.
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

// The parts of a drawn person and a drawn item, shared by the plans and the step-by-step reading.

// One quirk, or two different ones when the list has more than one kind.
QString drawPersonality(const QStringList& quirks, bool kinds)
{
    // When kinds is true at least one entry differs from another, so the redraw loop can stop.
    // Callers set kinds to whether any quirk differs from the first one.
    const QString first = pick(quirks);
    if (!kinds)
        return first;
    QString second;
    do {
        second = pick(quirks);
    } while (second == first);
    return first + QStringLiteral(" and ") + second;
}

// Later draws favour younger people; a person of a type is at least the lowest age.
QString drawAge(int minAge, int maxAge, bool typed)
{
    // The thresholds always come from minAge and maxAge, even when an untyped person starts from
    // 0. With 16 to 80 and a type, half is 48 and three quarters is 64; a first age of 70 is
    // redrawn, and if the redraw is 66 a third draw is kept whatever it gives. The 64-bit values
    // keep maxAge - minAge from overflowing.
    const int low = typed ? minAge : 0;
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
    return QString::number(age);
}

// The sex and the age share one column, as in "Female 34". Without ages it reads "Female " with a
// trailing space, and the row ends in a tab and a blank for the Other column.
QString personRow(const QString& name, const QString& race, const QString& culture, bool female,
                  const QString& ageText, const QString& background, const QString& personality)
{
    QString row;
    row.reserve(name.size() + race.size() + culture.size() + ageText.size() + background.size() + personality.size()
                + 16);
    row += name;
    row += QLatin1Char('\t');
    row += race;
    row += QLatin1Char('\t');
    row += culture;
    row += QLatin1Char('\t');
    row += female ? QStringLiteral("Female") : QStringLiteral("Male");
    row += QLatin1Char(' ');
    row += ageText;
    row += QLatin1Char('\t');
    row += background;
    row += QLatin1Char('\t');
    row += personality;
    row += QStringLiteral("\t ");
    return row;
}

// Prices step by 10 or 1000 when both ends do; an item whose top price is 0 varies (no draw).
QString drawPrice(int min, int max, const QString& unit)
{
    // Leaving before any draw matters, because it changes which random values the later draws
    // receive.
    if (max == 0)
        return QStringLiteral("varies");
    int step = 1;
    if (min % 10 == 0 && max % 10 == 0)
        step = 10;
    if (min % 1000 == 0 && max % 1000 == 0)
        step = 1000;
    // The range is drawn in steps: for 2000 to 5000 the step is 1000, so lo 2 and hi 5 give
    // jtrunc(r * 4 + 2), which is 2 to 5, that is 2000 to 5000. For 20 to 45 the step stays 1,
    // since 45 is not a multiple of 10.
    const int lo = min / step;
    const int hi = max / step;
    const double rPrice = compat::mathRandom();
    const qint64 value = qint64(step) * compat::jtrunc(rPrice * (double(hi) - lo + 1) + lo);
    return QString::number(value) + unit;
}

// An item row; the header goes before the first one.
void appendItemRow(QStringList& rows, bool& first, const QString& item, const QString& price, const QString& quantity)
{
    // The header has the #Avail column only if the first row written has a quantity. Every row
    // still gets a third field, which is empty when there is no quantity.
    if (first) {
        rows << (quantity.isEmpty() ? QStringLiteral("Item\tPrice") : QStringLiteral("Item\tPrice\t#Avail"));
        first = false;
    }
    rows << item + QLatin1Char('\t') + price + QLatin1Char('\t') + quantity;
}

// ---------------------------------------------------------------------------------------------
// Note and person plans. A city draws notes for tens of thousands of buildings; each note used to
// build its keys, find them in the table, split the name lists and parse the numbers again. A plan
// holds what one table says for a building's notes, or for the people, ready to draw from. Plans
// are made only from entries that are all well formed; anything else (a missing key, a bad
// number, an empty list) leaves the query to the step-by-step reading, which fails where and as
// it always did. The draws are the same, one by one, either way.

// A name list as pickFromCommaList reads it: one piece when it has no comma.
struct NameList {
    // Never empty once read has returned true, which draw relies on.
    std::vector<QString> pieces;

    // False for a list whose pieces are all empty (the plain reading handles it).
    bool read(const QString& text, bool trimmed)
    {
        const QChar comma(u',');
        if (text.indexOf(comma) < 0) {
            // With no comma there is one piece, empty or not, matching pickFromCommaList's
            // one-entry case.
            pieces = {trimmed ? compat::jtrim(text) : text};
            return true;
        }
        // Trailing empty pieces are dropped here too, so the count and the index rule match
        // pickFromCommaList.
        QStringList all = text.split(comma);
        while (!all.isEmpty() && all.last().isEmpty())
            all.removeLast(); // trailing empty pieces are dropped
        if (all.isEmpty())
            return false;
        pieces.clear();
        // First names are trimmed here, once per piece, where getPerson trims after each draw;
        // surnames are kept exactly as written in both paths.
        for (const QString& piece : all)
            pieces.push_back(trimmed ? compat::jtrim(piece) : piece);
        return true;
    }

    // One draw with the same index rule as pickFromCommaList, so the same random value picks the
    // same piece.
    const QString& draw() const
    {
        const double r = compat::mathRandom();
        const qsizetype n = qsizetype(pieces.size());
        return pieces[size_t(std::clamp<qsizetype>(compat::jtrunc(r * double(n)), 0, n - 1))];
    }
};

// cumulativePick by position, the chances read beforehand.
qsizetype cumulativeIndex(const std::vector<int>& chances)
{
    // The same roll, running sum and uniform fallback as cumulativePick, but it returns a position
    // into lists whose chances were read ahead of time.
    const double r = compat::mathRandom();
    const int roll = compat::jtrunc(r * 100);
    qint64 sum = 0;
    for (size_t i = 0; i < chances.size(); ++i) {
        sum += chances[i];
        if (roll < sum)
            return qsizetype(i);
    }
    const double r2 = compat::mathRandom();
    const qsizetype n = qsizetype(chances.size());
    return std::clamp<qsizetype>(compat::jtrunc(r2 * double(n)), 0, n - 1);
}

// Reads a value the plain lookup would read, or tells that it would fail.
template <typename F>
auto attempt(F read) -> std::optional<decltype(read())>
{
    // Only GeneratorDataException is turned into an empty result; any other exception still
    // propagates.
    try {
        return read();
    } catch (const GeneratorDataException&) {
        return std::nullopt;
    }
}

// A read of everything getPerson needs. races and raceChances run in parallel by index. A race or
// culture listed twice keeps its chance at each position but is read into byRace or byCulture only
// once.
struct PersonPlan {
    struct Race {
        QStringList cultures;
        std::vector<int> chances;
        bool hasAges = false;
        int minAge = 0;
        int maxAge = 0;
    };
    struct Culture {
        std::optional<NameList> surnames;
        NameList female;
        NameList male;
    };

    QStringList races;
    std::vector<int> raceChances;
    std::map<QString, Race> byRace;
    std::map<QString, Culture> byCulture;
    QStringList backgrounds;
    QStringList occupations;
    QStringList quirks;
    // The kinds flag for drawPersonality, worked out once instead of once per person.
    bool quirksDiffer = false;

    // False when any entry the people are drawn from is not well formed.
    bool read(const Lookup& t)
    {
        const auto racesText = t.str(QStringLiteral("races"));
        if (!racesText)
            return false;
        // An absent races entry, an empty list or any malformed race chance makes the whole plan
        // fail, and getPerson then reads step by step.
        races = compat::split(*racesText, QStringLiteral(","));
        if (races.isEmpty())
            return false;
        for (const QString& r : races) {
            const auto chance = attempt([&] { return t.needInt(r + QStringLiteral(".chance")); });
            if (!chance)
                return false;
            raceChances.push_back(*chance);
            if (byRace.count(r) == 0 && !readRace(t, r))
                return false;
        }
        // Mirrors Lookup::needList: a list that is absent or empty fails the plan instead of
        // throwing.
        const auto needList = [&t](const char* key, QStringList& out) {
            const auto v = t.list(QString::fromLatin1(key));
            if (!v || v->isEmpty())
                return false;
            out = *v;
            return true;
        };
        if (!needList("adventurer_backgrounds", backgrounds) || !needList("occupations", occupations)
            || !needList("quirks", quirks))
            return false;
        quirksDiffer = std::any_of(quirks.begin(), quirks.end(), [this](const QString& q) { return q != quirks[0]; });
        return true;
    }

    // As in getPerson, the lower-case chance key wins whenever it exists as a string or integer,
    // even if malformed; only then is the key with the culture as written tried.
    bool readRace(const Lookup& t, const QString& race)
    {
        Race plan;
        const auto culturesText = t.str(race + QStringLiteral(".cultures"));
        if (!culturesText)
            return false;
        plan.cultures = compat::split(*culturesText, QStringLiteral(","));
        if (plan.cultures.isEmpty())
            return false;
        for (const QString& c : plan.cultures) {
            const auto chance = attempt([&] {
                const QString lower = race + QLatin1Char('.') + c.toLower() + QStringLiteral(".chance");
                if (t.integer(lower) || t.str(lower))
                    return t.needInt(lower);
                return t.needInt(race + QLatin1Char('.') + c + QStringLiteral(".chance"));
            });
            if (!chance)
                return false;
            plan.chances.push_back(*chance);
            // Cultures shared by several races are read once, into the shared byCulture map.
            if (byCulture.count(c) == 0 && !readCulture(t, c))
                return false;
        }
        const QString minKey = QStringLiteral("nameset.") + race + QStringLiteral(".minAge");
        const QString maxKey = QStringLiteral("nameset.") + race + QStringLiteral(".maxAge");
        const QString minText = t.str(minKey).value_or(QString());
        const QString maxText = t.str(maxKey).value_or(QString());
        // Ages count only when both texts are non-empty strings; an integer-typed age entry reads
        // as absent here, as it does in getPerson. An unparsable bound fails the whole plan.
        if (!minText.isEmpty() && !maxText.isEmpty()) {
            const auto lo = attempt([&] { return Lookup::toInt(minKey, minText); });
            const auto hi = attempt([&] { return Lookup::toInt(maxKey, maxText); });
            if (!lo || !hi)
                return false;
            plan.hasAges = true;
            plan.minAge = *lo;
            plan.maxAge = *hi;
        }
        byRace.emplace(race, std::move(plan));
        return true;
    }

    bool readCulture(const Lookup& t, const QString& culture)
    {
        Culture plan;
        const QString set = QStringLiteral("nameset.") + culture;
        // A surname list is optional, but one that is present and made only of empty pieces fails
        // the plan. Both first-name sets are required, whichever sex is later drawn.
        if (const auto surnames = t.str(set + QStringLiteral("_surname"))) {
            plan.surnames.emplace();
            if (!plan.surnames->read(*surnames, false))
                return false;
        }
        const auto female = t.str(set + QStringLiteral("_female"));
        const auto male = t.str(set + QStringLiteral("_male"));
        if (!female || !male || !plan.female.read(*female, true) || !plan.male.read(*male, true))
            return false;
        byCulture.emplace(culture, std::move(plan));
        return true;
    }

    // GeneratorData::getPerson, from the plan.
    QStringList draw(int count, const std::optional<QString>& personType, bool ordinary, double chanceFemale) const
    {
        // The race draw and then the culture draw, each a cumulative roll. at() cannot miss here,
        // because read filled both maps for every listed race and culture.
        const QString& race = races[cumulativeIndex(raceChances)];
        const Race& r = byRace.at(race);
        const QString& culture = r.cultures[cumulativeIndex(r.chances)];
        const Culture& c = byCulture.at(culture);

        QStringList rows;
        QString previousSurname;
        // The draws for each person come in this order: sex, first name, the family roll (only
        // once a surname exists), the surname, the background, the quirks and the age.
        for (int i = 0; i < count; ++i) {
            const double rSex = compat::mathRandom();
            const bool female = rSex < chanceFemale;
            const QString& firstName = (female ? c.female : c.male).draw();

            QString name = firstName;
            if (c.surnames) {
                bool reuse = false;
                // The first person always draws a surname; each later one keeps the previous
                // surname 80% of the time. If the drawn surname is empty, the next person draws
                // again.
                if (!previousSurname.isEmpty()) {
                    const double rFamily = compat::mathRandom();
                    reuse = rFamily < 0.8;
                }
                if (!reuse)
                    previousSurname = c.surnames->draw();
                // The trim removes the joining space when the surname is empty.
                name = compat::jtrim(firstName + QLatin1Char(' ') + previousSurname);
            }

            // An adventurer gets a drawn background prefixed with the type, as in "Guard/Soldier".
            // An ordinary typed person gets the type alone, and an ordinary untyped person gets an
            // occupation.
            QString background;
            if (!ordinary) {
                background = pick(backgrounds);
                if (personType)
                    background = *personType + QLatin1Char('/') + background;
            } else if (personType) {
                background = *personType;
            } else {
                background = pick(occupations);
            }

            const QString personality = drawPersonality(quirks, quirksDiffer);
            // A race with no age entries gets an empty age text and uses no draw for it.
            const QString ageText = r.hasAges ? drawAge(r.minAge, r.maxAge, personType.has_value()) : QString();
            rows << personRow(name, race, culture, female, ageText, background, personality);
        }
        return rows;
    }
};

// A read of one building's note tabs. Each tab holds either items (goods) or groups of people, in
// the order of the building's tab list.
struct NotePlan {
    struct Item {
        QString name;
        // A percentage chance that the item shows; absent means the item is always shown.
        std::optional<double> availability;
        int min = 0;
        int max = 0;
        QString unit;
        std::optional<int> maxQuantity;
    };
    struct People {
        QString type;
        // Group counts and sizes are inclusive ranges. chanceAdventurer is a percentage, and
        // chanceFemale is a fraction from 0 to 1.
        int minPerGroup, maxPerGroup, minGroups, maxGroups;
        double chanceAdventurer;
        double chanceFemale;
    };
    struct Tab {
        QString name;
        bool items = false; // else people
        std::vector<Item> goods;
        std::vector<People> people;
    };

    // False when the building has no tab list, which getNoteData turns into no notes at all.
    bool hasTabs = false;
    std::vector<Tab> tabs;

    // False when an entry of the building's notes is not well formed. b: the building in lower case.
    bool read(const Lookup& t, const QString& b)
    {
        const auto names = t.list(b + QStringLiteral("_tabs"));
        // Having no tabs is a valid, empty plan, not a failure.
        if (!names)
            return true;
        hasTabs = true;
        for (const QString& tab : *names) {
            const QString prefix = b + QStringLiteral("_tab.") + tab + QLatin1Char('.');
            const QString type = t.str(prefix + QStringLiteral("type")).value_or(QString());
            Tab plan{tab, type == QLatin1String("item"), {}, {}};
            if (plan.items) {
                if (!readItems(t, prefix + QStringLiteral("item."), plan.goods))
                    return false;
            } else if (type == QLatin1String("person")) {
                // A person tab with no person types is kept, but it contributes no rows.
                const QStringList types = t.list(prefix + QStringLiteral("person.persontypes")).value_or(QStringList());
                for (const QString& p : types) {
                    const QString pp = prefix + QStringLiteral("person.") + p + QLatin1Char('.');
                    const auto people = attempt([&] {
                        People g{p,
                                 t.needInt(pp + QStringLiteral("minpergroup")),
                                 t.needInt(pp + QStringLiteral("maxpergroup")),
                                 t.needInt(pp + QStringLiteral("mingroups")),
                                 t.needInt(pp + QStringLiteral("maxgroups")),
                                 t.needReal(pp + QStringLiteral("chanceadventurer")),
                                 0.5};
                        const QString female = t.str(pp + QStringLiteral("chancefemale")).value_or(QString());
                        if (!female.isEmpty())
                            g.chanceFemale = Lookup::toReal(pp + QStringLiteral("chancefemale"), female) / 100.0;
                        return g;
                    });
                    if (!people)
                        return false;
                    plan.people.push_back(*people);
                }
            } else {
                // Tabs of any other type are left out of the plan entirely, just as the plain
                // reading leaves them out of the result.
                continue; // other tabs add nothing
            }
            tabs.push_back(std::move(plan));
        }
        return true;
    }

    static bool readItems(const Lookup& t, const QString& prefix, std::vector<Item>& out)
    {
        const QStringList types = t.list(prefix + QStringLiteral("itemtypes")).value_or(QStringList());
        for (const QString& name : types) {
            const QString ip = prefix + name + QLatin1Char('.');
            // Every item's numbers are checked up front, even for items the availability roll
            // would skip; any bad entry fails the whole building's plan.
            const auto item = attempt([&] {
                Item i{name, std::nullopt, 0, 0, QString(), std::nullopt};
                const QString availability = t.str(ip + QStringLiteral("availability")).value_or(QString());
                if (!availability.isEmpty())
                    i.availability = Lookup::toReal(ip + QStringLiteral("availability"), availability);
                i.min = t.needInt(ip + QStringLiteral("min"));
                i.max = t.needInt(ip + QStringLiteral("max"));
                i.unit = t.str(ip + QStringLiteral("unit")).value_or(QString());
                const QString maxQuantity = t.str(ip + QStringLiteral("maxquantity")).value_or(QString());
                if (!maxQuantity.isEmpty())
                    i.maxQuantity = Lookup::toInt(ip + QStringLiteral("maxquantity"), maxQuantity);
                return i;
            });
            if (!item)
                return false;
            out.push_back(*item);
        }
        return true;
    }

    // GeneratorData::addItems, from the plan.
    static void drawItems(const std::vector<Item>& goods, QStringList& rows)
    {
        bool first = true;
        for (const Item& item : goods) {
            if (item.availability) {
                const double rAvail = compat::mathRandom();
                if (rAvail * 100 >= *item.availability)
                    continue;
            }
            const QString price = drawPrice(item.min, item.max, item.unit);
            QString quantity;
            if (item.maxQuantity) {
                const double rQty = compat::mathRandom();
                // Gives 1 up to maxQuantity; for 5, r = 0.99 gives 1 + 4 = 5.
                quantity = QString::number(1 + compat::jtrunc(rQty * *item.maxQuantity));
            }
            appendItemRow(rows, first, item.name, price, quantity);
        }
    }
};

// The plans of one table, made as they are first asked for.
class Plans {
public:
    explicit Plans(std::shared_ptr<const GeneratorData::Table> table)
        : table_(std::move(table))
    {
    }

    // Used only to check whether these plans belong to a given snapshot.
    const GeneratorData::Table* table() const { return table_.get(); }

    // Null when the people's entries are not all well formed.
    const PersonPlan* person()
    {
        std::lock_guard lock(mutex_);
        // personRead_ records that the read was tried, so a table whose people cannot be planned
        // is not re-read on every call; the pointer stays null.
        if (!personRead_) {
            personRead_ = true;
            auto plan = std::make_unique<PersonPlan>();
            if (plan->read(Lookup(table_)))
                person_ = std::move(plan);
        }
        return person_.get();
    }

    // Null when the building's note entries are not all well formed. b: in lower case.
    const NotePlan* note(const QString& b)
    {
        std::lock_guard lock(mutex_);
        auto it = notes_.find(b);
        // A failed read is stored as a null entry too, so each building is read at most once per
        // table.
        if (it == notes_.end()) {
            auto plan = std::make_unique<NotePlan>();
            if (!plan->read(Lookup(table_), b))
                plan.reset();
            it = notes_.emplace(b, std::move(plan)).first;
        }
        return it->second.get();
    }

private:
    // Holding the table keeps its address from being reused by a new table while these plans are
    // in force, which makes the pointer comparison in currentPlans sound.
    std::shared_ptr<const GeneratorData::Table> table_;
    std::mutex mutex_;
    bool personRead_ = false;
    std::unique_ptr<PersonPlan> person_;
    std::map<QString, std::unique_ptr<NotePlan>> notes_;
};

// The plans of the table in force: kept until another table comes into force, or the table is reset.
struct PlansInForce {
    std::mutex mutex;
    std::shared_ptr<Plans> plans;
};

PlansInForce& plansInForce()
{
    static PlansInForce p;
    return p;
}

// Plans are rebuilt whenever the snapshot is a different table object than the one they were made
// for; the same table object keeps its plans.
std::shared_ptr<Plans> currentPlans(const std::shared_ptr<const GeneratorData::Table>& table)
{
    PlansInForce& p = plansInForce();
    std::lock_guard lock(p.mutex);
    if (!p.plans || p.plans->table() != table.get())
        p.plans = std::make_shared<Plans>(table);
    return p.plans;
}

} // namespace

// Hands out the current snapshot; its content never changes under the holder, because replacing it
// swaps the pointer.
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

// A null table becomes an empty one, so the snapshot is never null afterwards. The plans are not
// dropped here; currentPlans sees the new pointer on the next query.
void GeneratorData::restore(std::shared_ptr<const Table> table, std::optional<QString> name)
{
    std::lock_guard lock(state().mutex);
    state().table = table ? std::move(table) : std::make_shared<const Table>();
    state().filename = std::move(name);
}

// Stored under the state lock; getName copies it out before calling it.
void GeneratorData::setCatalogueNameLookup(CatalogueNameLookup lookup)
{
    std::lock_guard lock(state().mutex);
    state().catalogue = std::move(lookup);
}

// The two locks are taken one after the other, never both at once.
void GeneratorData::reset()
{
    {
        // The plans hold the table they were made for: that table goes with them.
        PlansInForce& p = plansInForce();
        std::lock_guard lock(p.mutex);
        p.plans.reset();
    }
    std::lock_guard lock(state().mutex);
    state().table = std::make_shared<Table>();
    state().filename.reset();
    state().catalogue = nullptr;
}

// The "buildings" entry is a tab-separated list; empty names are skipped. For each type, every
// attribute in kBuildingAttributes that has a string entry "type.attribute" is copied. The result
// is absent only when the list itself is missing.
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

// The comma-separated entry wins; without it a fixed default list of wooden houses is returned.
QStringList GeneratorData::getRemainingBuildings()
{
    const Lookup t(snapshot());
    if (auto v = t.str(QStringLiteral("remaining_buildings")))
        return compat::split(*v, QStringLiteral(","));
    return {QStringLiteral("House-Square-Wood"), QStringLiteral("House-L-Shaped-Wood"),
            QStringLiteral("House-Fat-L-Wood"), QStringLiteral("House-Very-Fat-L-Wood")};
}

// Same rule as getRemainingBuildings: the table's comma list, else a fixed set of tree clusters.
QStringList GeneratorData::getVegetation()
{
    const Lookup t(snapshot());
    if (auto v = t.str(QStringLiteral("vegetation")))
        return compat::split(*v, QStringLiteral(","));
    return {QStringLiteral("Tree-Evergreen-Cluster"), QStringLiteral("Tree-Cluster"),
            QStringLiteral("Tree-Mixed-Cluster"), QStringLiteral("Tree-Mini-Cluster"),
            QStringLiteral("Tree-Evergreen-Mini-Cluster")};
}

// Without a type the name is empty. Formats come from the "<type in lower case>_names" list;
// without any, the catalogue's display name is used, or else the type as written.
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
            // The callback is copied under the lock and called after it is released, so it never
            // runs while the state lock is held.
            catalogue = state().catalogue;
        }
        if (catalogue) {
            if (auto display = catalogue(*type))
                return *display;
        }
        return *type;
    }
    // One format is drawn and trimmed, then split on blanks. A word equal to its own upper case,
    // such as "NOUN", is a placeholder filled from the "noun_words" list. A word with no letters
    // at all, such as "&", also equals its upper case and is looked up.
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
        // A blank follows every word, so each name ends with one.
        name += QLatin1Char(' ');
    }
    return name;
}

// The building name is lower-cased for every key. A "Description" tab with empty content always
// comes first; then comes one entry per item or person tab, in list order. The result is absent
// when the building has no tab list.
std::optional<GeneratorData::NoteTabs> GeneratorData::getNoteData(const QString& building)
{
    const QString b = building.toLower();
    const auto table = snapshot();
    NoteTabs result;
    // A tab named twice keeps its first place and its last content.
    auto put = [&result](const QString& name, TabContent content) {
        for (auto& entry : result) {
            if (entry.first == name) {
                entry.second = std::move(content);
                return;
            }
        }
        result.emplace_back(name, std::move(content));
    };

    // The plan path; a null plan means some entry is malformed, and the plain reading below then
    // reports it.
    if (const NotePlan* plan = currentPlans(table)->note(b)) {
        if (!plan->hasTabs)
            return std::nullopt;
        put(QStringLiteral("Description"), QString());
        for (const auto& tab : plan->tabs) {
            QStringList rows;
            if (tab.items) {
                NotePlan::drawItems(tab.goods, rows);
            } else {
                // People tabs get the header only when they have at least one group type; item
                // tabs get theirs from appendItemRow.
                if (!tab.people.empty())
                    rows << PERSON_HEADER;
                for (const auto& g : tab.people) {
                    const double rGroups = compat::mathRandom();
                    // The 0.999 makes maxGroups reachable without reaching maxGroups + 1. For 1 to
                    // 3, r = 0.9 gives 1 + jtrunc(2.699) = 3.
                    const int groups = g.minGroups + compat::jtrunc(rGroups * (double(g.maxGroups) - g.minGroups + 0.999));
                    for (int i = 0; i < groups; ++i) {
                        const double rSize = compat::mathRandom();
                        const int size =
                            g.minPerGroup + compat::jtrunc(rSize * (double(g.maxPerGroup) - g.minPerGroup + 0.999));
                        const double rKind = compat::mathRandom();
                        // A percentage: with 20, r = 0.15 gives an adventurer and r = 0.5 an
                        // ordinary person.
                        const bool ordinary = rKind * 100 >= g.chanceAdventurer;
                        // getPerson takes its own snapshot and goes through the person plan where
                        // one exists.
                        rows << getPerson(size, g.type, ordinary, g.chanceFemale);
                    }
                }
            }
            put(tab.name, rows);
        }
        return result;
    }

    // The plain path, taken when the building's plan could not be made; a missing or bad entry
    // throws GeneratorDataException.
    const Lookup t(table);
    const auto tabs = t.list(b + QStringLiteral("_tabs"));
    if (!tabs)
        return std::nullopt;
    put(QStringLiteral("Description"), QString());

    for (const QString& tab : *tabs) {
        const QString prefix = b + QStringLiteral("_tab.") + tab + QLatin1Char('.');
        const QString type = t.str(prefix + QStringLiteral("type")).value_or(QString());
        if (type == QLatin1String("item")) {
            QStringList rows;
            // addItems is given the lower-case name, so its keys match the ones read here.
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
                // A group type's numbers are all read before any of its draws, so a bad entry
                // throws before any of that type's draws are made.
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

// Draws count people of one race and one culture. The plan is used when the people's entries are
// all well formed; otherwise each entry is read as it is needed and throws when missing or
// malformed.
QStringList GeneratorData::getPerson(int count, const std::optional<QString>& personType, bool ordinary,
                                     double chanceFemale)
{
    const auto table = snapshot();
    if (const PersonPlan* plan = currentPlans(table)->person())
        return plan->draw(count, personType, ordinary, chanceFemale);
    const Lookup t(table);

    // The race list must be a string; an absent one throws before any draw is made.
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

    // Absent surnames give first names only; the age texts are read once, and parsed for each
    // person.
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
        // Only the name set of the drawn sex has to exist; the drawn name is trimmed afterwards.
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

        // The quirks are read again and their kinds worked out again for every person; the result
        // depends on the snapshot alone.
        const QStringList quirks = t.needList(QStringLiteral("quirks"));
        const bool kinds = std::any_of(quirks.begin(), quirks.end(),
                                       [&quirks](const QString& q) { return q != quirks.first(); });
        const QString personality = drawPersonality(quirks, kinds);

        QString ageText;
        if (!minAgeText.isEmpty() && !maxAgeText.isEmpty()) {
            const int minAge = Lookup::toInt(QStringLiteral("nameset.") + race + QStringLiteral(".minAge"), minAgeText);
            const int maxAge = Lookup::toInt(QStringLiteral("nameset.") + race + QStringLiteral(".maxAge"), maxAgeText);
            ageText = drawAge(minAge, maxAge, personType.has_value());
        }

        rows << personRow(name, race, culture, female, ageText, background, personality);
    }
    return rows;
}

// Keys have the form "building_tab.tab.tabType.item.field", with the building already in lower
// case. Items are handled in the order of the itemtypes list, each with its availability, price
// and quantity draws.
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

        // The prices are read only for items that pass the availability roll.
        const int min = t.needInt(ip + QStringLiteral("min"));
        const int max = t.needInt(ip + QStringLiteral("max"));
        const QString price = drawPrice(min, max, t.str(ip + QStringLiteral("unit")).value_or(QString()));

        QString quantity;
        const QString maxQuantity = t.str(ip + QStringLiteral("maxquantity")).value_or(QString());
        if (!maxQuantity.isEmpty()) {
            // The quantity runs from 1 to the parsed maximum, drawn only when the entry has text.
            const int mq = Lookup::toInt(ip + QStringLiteral("maxquantity"), maxQuantity);
            const double rQty = compat::mathRandom();
            quantity = QString::number(1 + compat::jtrunc(rQty * mq));
        }
        appendItemRow(rows, first, item, price, quantity);
    }
}

} // namespace mapgen::model
