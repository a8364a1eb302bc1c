/*
 * Generates a world's nations, cultures and religions, naming them from syllable tables held in a
 * properties file. Each constructor first obtains the properties. loadNameData then checks every
 * language's syllable lists and construction rules and records the languages in the static
 * NAME_TYPES. generateAllInfo builds nations first, which fills the cultures vector, and then
 * religions, each drawn from one of those cultures. Every name comes from getNameDynamic, which
 * picks a construction rule by a weighted draw and joins one random syllable per part of that
 * rule.
 */
#include "WorldBook.h"

#include <QHash>
#include <algorithm>
#include <stdexcept>

#include "compat/BoundedFile.h"
#include "compat/IntMath.h"
#include "compat/NumberText.h"
#include "compat/Random.h"
#include "compat/TextSplit.h"
#include "compat/VisibleText.h"

namespace worldbook {

namespace {

// A language's syllable list ids sit under SYLLABLES + language, and each list under SYLLABLES +
// language + "." + id. Its rules sit under CONSTRUCTION + language, and its place rules under
// CONSTRUCTION + PLACE + language.
const QString SYLLABLES = QStringLiteral("Language.Syllables.");
const QString CONSTRUCTION = QStringLiteral("Language.Construction.");
const QString PLACE = QStringLiteral("Place.");
// The packaged table is a few kilobytes; anything far larger is not name data.
constexpr qint64 MAX_NAME_DATA_BYTES = 4 * 1024 * 1024;
// A world holds hundreds of names: rules that could build longer ones are faulty data, not names.
constexpr qsizetype MAX_NAME_LENGTH = 200;

// Names, keys and rules from the file are quoted in the message: what would print as nothing
// is shown as its code.
[[noreturn]] void fault(const QString& what)
{
    throw NameDataException(compat::visibleText(what).toStdString());
}

// Returns the entry's value, or ends with NameDataException naming the missing key. An entry that
// is present with an empty value is returned as it is.
QString required(const compat::Properties& props, const QString& key)
{
    const std::optional<QString> v = props.get(key);
    if (!v)
        fault(QString("The name data has no \"%1\" entry.").arg(key));
    return *v;
}

// The syllable lists of a language by id, and the ids in declared order.
struct Syllables {
    // The list ids in the order the name data declares them; "+" parts draw from these by index.
    QStringList ids;
    QHash<QString, QStringList> lists;
};

// Reads the language's comma-separated list ids, then each list. A declared id with no entry, or
// with an empty list, ends the load, because pick on an empty list returns 0 and would index past
// its end.
Syllables syllablesOf(const compat::Properties& props, const QString& language)
{
    Syllables s;
    s.ids = compat::split(required(props, SYLLABLES + language), ",");
    for (const QString& id : s.ids) {
        const QStringList list = compat::split(required(props, SYLLABLES + language + "." + id), ",");
        if (list.isEmpty())
            fault(QString("The syllable list \"%1\" of %2 is empty.").arg(id, language));
        s.lists.insert(id, list);
    }
    if (s.ids.isEmpty())
        fault(QString("%1 declares no syllable lists.").arg(language));
    return s;
}

// A rule "key:likelihood" split into its key and likelihood.
std::pair<QString, double> parseRule(const QString& rule, const QString& language)
{
    const QStringList pieces = compat::split(rule, ":");
    if (pieces.size() < 2)
        fault(QString("The construction rule \"%1\" of %2 has no likelihood.").arg(rule, language));
    try {
        return {pieces[0], compat::parseDouble(pieces[1])};
    } catch (const compat::NumberFormatException&) {
        fault(QString("The likelihood of the construction rule \"%1\" of %2 is not a number.").arg(rule, language));
    }
}

// The reference points into s.lists and is valid only while s lives. An id that a rule names but
// the language never declared ends in NameDataException.
const QStringList& listOf(const Syllables& s, const QString& id, const QString& language)
{
    const auto it = s.lists.constFind(id);
    if (it == s.lists.constEnd())
        fault(QString("A construction rule of %1 names the syllable list \"%2\", which %1 does not declare.")
                  .arg(language, id));
    return *it;
}

// The greatest syllable length in the list, 0 for an empty list. It bounds the longest name a rule
// can build.
qsizetype longest(const QStringList& list)
{
    qsizetype n = 0;
    for (const QString& syllable : list)
        n = std::max(n, syllable.size());
    return n;
}

[[noreturn]] void tooLong(const QString& rule, const QString& language)
{
    fault(QString("The construction rule \"%1\" of %2 can build names longer than %3 characters.")
              .arg(rule, language)
              .arg(MAX_NAME_LENGTH));
}

} // namespace

const QString WorldBook::VERSION = QStringLiteral("0.3");
const QString WorldBook::NAME_DATA_RESOURCE = QStringLiteral(":/mapgen/worldbook.properties");
// Static, so it is shared by every WorldBook and by getName's random-language case.
QStringList WorldBook::NAME_TYPES;

WorldBook::WorldBook() : WorldBook(NAME_DATA_RESOURCE)
{
}

// The file is read in the member initializer so that props is filled before loadNameData checks
// it. A read fault throws before any checking starts.
WorldBook::WorldBook(const QString& nameDataPath) : props(readNameData(nameDataPath))
{
    loadNameData();
}

WorldBook::WorldBook(const compat::Properties& props) : props(props)
{
    loadNameData();
}

compat::Properties WorldBook::readNameData(const QString& path)
{
    // A resource or a regular file only: a FIFO or a device is refused without being waited on.
    QByteArray bytes;
    try {
        bytes = mapgen::BoundedFile::read(path, MAX_NAME_DATA_BYTES);
    } catch (const mapgen::FileReadError& e) {
        // A file over MAX_NAME_DATA_BYTES gets its own message; every other read failure reports
        // the cause given by BoundedFile.
        if (e.reason() == mapgen::FileReadError::Reason::TooLarge)
            fault(QString("The name data \"%1\" is too large to be name data.").arg(path));
        fault(QString("The name data \"%1\" could not be read: %2.").arg(path, e.cause()));
    }
    try {
        // The bytes are decoded as Latin-1 properties text. A format error becomes
        // NameDataException with the path in its message.
        return compat::Properties::fromLatin1(bytes);
    } catch (const compat::PropertiesFormatException& e) {
        fault(QString("The name data \"%1\" could not be read: %2").arg(path, QString::fromStdString(e.what())));
    }
}

void WorldBook::loadNameData()
{
    QStringList languages;
    // Each name is trimmed and empty names are dropped, so "A, ,B" yields the two languages A and
    // B.
    for (const QString& l : compat::split(required(props, "Languages"), ","))
        languages << compat::jtrim(l);
    languages.removeAll(QString());
    if (languages.isEmpty())
        fault("The name data names no languages.");
    // Everything a name needs is checked now, so that a world never stops half-built. Place rules
    // are checked only when used: the world book builds no place names.
    for (const QString& language : languages) {
        const Syllables s = syllablesOf(props, language);
        // A "+" part may draw from any of the language's lists, so its worst case is the longest
        // syllable of all of them.
        qsizetype longestOfAll = 0;
        for (const QStringList& list : s.lists)
            longestOfAll = std::max(longestOfAll, longest(list));
        for (const QString& rule : compat::split(required(props, CONSTRUCTION + language), ",")) {
            const QString key = parseRule(rule, language).first;
            qsizetype length = 0;
            // This is the worst-case length of a rule. For parts "a,+,b" whose longest syllables
            // are 3 in a, 4 in b and 6 overall, the bound is 3 + 6 + 4 = 13. The check runs after
            // each part, and listOf also proves that every named list exists.
            for (const QString& part : compat::split(required(props, CONSTRUCTION + language + "." + key), ",")) {
                length += part == "+" ? longestOfAll : longest(listOf(s, part, language));
                if (length > MAX_NAME_LENGTH)
                    tooLong(rule, language);
            }
        }
    }
    // Set last, so a fault above leaves NAME_TYPES as the previous load left it.
    NAME_TYPES = languages;
}

int WorldBook::pick(qsizetype k)
{
    // With a draw in [0, 1) the result runs from 0 to k - 1; for example, r = 0.62 and k = 10
    // gives 6. k = 0 gives 0, which no caller may use as an index.
    const double r = compat::mathRandom();
    return compat::jtrunc(r * static_cast<double>(k));
}

int WorldBook::rollDice(int count, int sides)
{
    // Each die adds a value from 1 to sides, so 4 dice of 6 give 4 to 24 and 3 dice of 4 give 3 to
    // 12.
    int sum = 0;
    for (int i = 0; i < count; ++i)
        sum += pick(sides) + 1;
    return sum;
}

QList<std::shared_ptr<Information>> WorldBook::generateAllInfo()
{
    QList<std::shared_ptr<Information>> entries;
    entries << std::make_shared<Information>("Intro", "");
    // Nations must come first. generateNations fills cultures, the Cultures entry below copies
    // those shared pointers, and generateReligion throws while cultures is empty.
    const int nations = rollDice(4, 6);
    entries << generateNations(nations);
    entries << std::make_shared<Information>("Cultures", "",
                                             Information::Children(cultures.begin(), cultures.end()));
    const int religions = rollDice(3, 4);
    entries << generateReligions(religions);
    entries << std::make_shared<Information>("Timelines", "");
    return entries;
}

std::shared_ptr<Information> WorldBook::generateNations(int n)
{
    std::vector<std::shared_ptr<Nation>> nations;
    for (int i = 0; i < n; ++i) {
        const double r = compat::mathRandom();
        std::shared_ptr<Culture> culture;
        // A draw under 0.4 makes a new culture. While no culture exists one is always made, so any
        // call with n ≥ 1 leaves cultures non-empty for the picks below.
        if (r < 0.4 || cultures.empty()) {
            culture = generateCulture();
            cultures.push_back(culture);
        } else {
            culture = cultures[pick(cultures.size())];
        }
        // The nation's name and each ruler's name use the culture's language; Nation::numRulers
        // decides the ruler count from the government.
        const QString name = getName(culture->getLanguage());
        const QString government = Nation::GOVERNMENTS[pick(Nation::GOVERNMENTS.size())];
        const int rulerCount = Nation::numRulers(government);
        QStringList rulers;
        for (int k = 0; k < rulerCount; ++k)
            rulers << getName(culture->getLanguage());
        nations.push_back(std::make_shared<Nation>(name, QStringList{culture->getName()}, government, rulers, ""));
    }

    // A candidate is drawn until it differs from every rejected name; the tenth new draw ends the search.
    const auto search = [this](const QStringList& rejected, QString& candidate) {
        candidate = cultures[pick(cultures.size())]->getName();
        // With only one culture every draw repeats the first one. The search then fails, and the
        // nation keeps a single culture.
        for (int newPicks = 0; rejected.contains(candidate);) {
            candidate = cultures[pick(cultures.size())]->getName();
            if (++newPicks == 10)
                return false;
        }
        return true;
    };
    for (const std::shared_ptr<Nation>& nation : nations) {
        // One draw decides both extras. r < 0.33 adds a second culture, and r < 0.1 also tries a
        // third that differs from the first two. For example, r = 0.2 gives two cultures and r =
        // 0.05 gives three.
        const double r = compat::mathRandom();
        if (r >= 0.33)
            continue;
        const QString first = nation->getCultures().first();
        QString second;
        if (search({first}, second))
            nation->addCulture(second);
        if (r < 0.1) {
            QString third;
            if (search({first, second}, third))
                nation->addCulture(third);
        }
    }
    return std::make_shared<Information>("Nations", "", Information::Children(nations.begin(), nations.end()));
}

std::shared_ptr<Culture> WorldBook::generateCulture()
{
    const QString language = NAME_TYPES[pick(NAME_TYPES.size())];
    return std::make_shared<Culture>(getName(language), language, "");
}

std::shared_ptr<Information> WorldBook::generateReligions(int n)
{
    Information::Children religions;
    for (int i = 0; i < n; ++i)
        religions.push_back(generateReligion());
    return std::make_shared<Information>(
        "Religions", "This world has " + QString::number(n) + " popular or noteworthy religions.", religions);
}

std::shared_ptr<Religion> WorldBook::generateReligion()
{
    if (cultures.empty())
        throw std::logic_error("A religion comes from a culture: generate the nations first.");
    // The religion takes the language and name of one culture drawn uniformly from all the
    // cultures made so far.
    const std::shared_ptr<Culture>& culture = cultures[pick(cultures.size())];
    const QString language = culture->getLanguage();
    const QString cultureName = culture->getName();
    const int slot = pick(10);
    // pick(10) gives slot 0 to 9. Slots 0 to 2 give a pantheon (3 in 10), 3 to 4 monotheistic (2
    // in 10), 5 to 7 a demon sect (3 in 10) and 8 to 9 mystical (2 in 10).
    if (slot <= 2)
        return generateReligionPantheon(language, cultureName);
    if (slot <= 4)
        return generateReligionMonotheistic(language, cultureName);
    if (slot <= 7)
        return generateReligionDemonSect(language, cultureName);
    return generateReligionSpiritual(language, cultureName);
}

// The parameters run type, cultureName, language, unlike the public generators' language,
// cultureName. The holy symbol comes from the first of the three domains.
std::shared_ptr<Religion> WorldBook::generateReligionSingle(const QString& type, const QString& cultureName,
                                                            const QString& language)
{
    const QString name = getName(language);
    const QStringList domains = generate3Domains();
    const QString symbol = Religion::getHolySymbol(domains[0]);
    return std::make_shared<Religion>(name, type, cultureName, domains, symbol, "");
}

std::shared_ptr<Religion> WorldBook::generateReligionMonotheistic(const QString& language, const QString& cultureName)
{
    return generateReligionSingle("Monotheistic", cultureName, language);
}

std::shared_ptr<Religion> WorldBook::generateReligionDemonSect(const QString& language, const QString& cultureName)
{
    return generateReligionSingle("Demon Sect", cultureName, language);
}

std::shared_ptr<Religion> WorldBook::generateReligionSpiritual(const QString& language, const QString& cultureName)
{
    return generateReligionSingle("Mystical", cultureName, language);
}

std::shared_ptr<Religion> WorldBook::generateReligionPantheon(const QString& language, const QString& cultureName)
{
    // The pantheon entry itself gets no domains and no holy symbol. Its 4 to 24 gods go in as
    // children, and its name records their count, e.g. "Pantheon w/7 gods".
    const int count = rollDice(4, 6);
    Information::Children gods;
    for (int i = 0; i < count; ++i)
        gods.push_back(generateReligionPantheonGod(language, cultureName));
    return std::make_shared<Religion>("Pantheon w/" + QString::number(count) + " gods", "Pantheon", cultureName,
                                      QStringList(), std::nullopt, "", gods);
}

// The culture name is ignored: gods carry no culture source, which only the parent pantheon holds.
std::shared_ptr<Religion> WorldBook::generateReligionPantheonGod(const QString& language, const QString&)
{
    const QString name = getName(language);
    const QStringList domains = generate3Domains();
    const QString symbol = Religion::getHolySymbol(domains[0]);
    return std::make_shared<Religion>(name, "Pantheon", std::nullopt, domains, symbol, "");
}

QStringList WorldBook::generate3Domains()
{
    // Each index is redrawn until it differs from the earlier ones. With 35 domains, a redraw
    // succeeds 33 or 34 times in 35, so the loops end quickly.
    const qsizetype k = Religion::DOMAINS.size();
    const int a = pick(k);
    int b = pick(k);
    while (b == a)
        b = pick(k);
    int c = pick(k);
    while (c == b || c == a)
        c = pick(k);
    return {Religion::DOMAINS[a], Religion::DOMAINS[b], Religion::DOMAINS[c]};
}

QString WorldBook::getName(const QString& language, bool place)
{
    // An empty language picks one of NAME_TYPES uniformly. The emptiness check comes first because
    // pick(0) would give index 0 of an empty list.
    if (language.isEmpty()) {
        if (NAME_TYPES.isEmpty())
            fault("The name data names no languages.");
        return getNameDynamic(NAME_TYPES[pick(NAME_TYPES.size())], place);
    }
    return getNameDynamic(language, place);
}

QString WorldBook::getNameDynamic(const QString& language, bool place)
{
    // The syllable lists and rules are reread from props on each call. Place rules were not
    // checked at load, so their faults surface only here.
    const Syllables s = syllablesOf(props, language);
    const QStringList rules = compat::split(required(props, CONSTRUCTION + (place ? PLACE : QString()) + language), ",");

    const double r = compat::mathRandom();
    // The weights are summed in order. With rules "a:0.5,b:0.3" and r = 0.7, the sum is 0.5 and
    // then 0.8 > 0.7, so b is chosen. If the weights never exceed r, no rule is taken.
    double sum = 0;
    QString key;
    bool chosen = false;
    for (const QString& rule : rules) {
        const auto [ruleKey, likelihood] = parseRule(rule, language);
        sum += likelihood;
        if (sum > r) {
            key = ruleKey;
            chosen = true;
            break;
        }
    }
    if (!chosen)
        return "no name";

    // Place rules share the parts of the ordinary rules with the same key.
    const QStringList parts = compat::split(required(props, CONSTRUCTION + language + "." + key), ",");
    QString name;
    for (const QString& part : parts) {
        // "+" stands for any of the language's lists and is drawn anew for each such part; any
        // other part names one list by its id.
        const QStringList& list = listOf(s, part == "+" ? s.ids[pick(s.ids.size())] : part, language);
        name += list[pick(list.size())];
        // The check follows each syllable, so a runaway rule stops as soon as the name passes
        // MAX_NAME_LENGTH, instead of finishing.
        if (name.size() > MAX_NAME_LENGTH)
            tooLong(key, language);
    }
    // Only the first character is upper-cased; the rest keep the case of their syllables.
    if (!name.isEmpty())
        name[0] = name[0].toUpper();
    return name;
}

} // namespace worldbook
