// World generation: hand-worked nations and culture searches, the records' pages, and seeded
// worlds with the counts and relations every world keeps.
#include <gtest/gtest.h>

#include <QSet>

#include "TestSupport.h"
#include "compat/Properties.h"
#include "compat/Random.h"
#include "world/Culture.h"
#include "world/Nation.h"
#include "world/Overview.h"
#include "world/Religion.h"
#include "world/WorldBook.h"

using compat::ScriptedRandom;
using testsupport::RandomGuard;
using namespace worldbook;

namespace {

// Downcasts a generic record to the concrete type T. When the record is not a T, it logs a
// non-fatal failure that names the record's title, and the returned pointer is empty.
template <class T>
std::shared_ptr<T> as(const std::shared_ptr<Information>& info)
{
    auto p = std::dynamic_pointer_cast<T>(info);
    EXPECT_TRUE(p) << info->getTitle().toStdString();
    return p;
}

// Builds n copies of one draw value, for scripting long runs of identical picks. For example,
// repeat(0.5, 11) covers one culture search: its first pick plus ten new ones.
QList<double> repeat(double v, int n)
{
    return QList<double>(n, v);
}

// One language "X" of single-syllable names a, b, c, d: each name costs a rule draw and a syllable draw.
WorldBook letterBook()
{
    // The book is built from inline properties, so every generated name is a single letter and
    // each culture or nation name in the tests below can be read straight from the scripted draws.
    return WorldBook(compat::Properties::fromText("Languages=X\n"
                                                  "Language.Syllables.X=1\nLanguage.Syllables.X.1=a,b,c,d\n"
                                                  "Language.Construction.X=1:1\nLanguage.Construction.X.1=1\n"));
}

} // namespace

// The draw script must match generateNations exactly. If any step draws one value more or less,
// every later value shifts and the check on remaining() fails.
TEST(WorldBookNations, OneCultureWorldSearchesTenNewPicksAndKeepsOneCulture)
{
    // A default-constructed book: its own language data yields the names quoted below.
    WorldBook book;
    QList<double> draws = {
        // Nation 1: its draw is used up although it must found the first culture; English, "Ampdee".
        0.9, 0.3, 0.9, 0.0, 0.0,
        // Its name "Bangdee", a constitutional monarchy with two rulers, "Berdee" and "Camdee".
        0.9, 0.05, 0.0, 0.15, 0.9, 0.1, 0.0, 0.9, 0.15, 0.0,
        // Nation 2: an existing culture, the only one; "Caridee"; an oligarchy of 3 (3 + pick 0 from 4).
        0.5, 0.7, 0.9, 0.2, 0.0, 0.7, 0.0, 0.9, 0.0, 0.0, 0.9, 0.0, 0.0, 0.9, 0.0, 0.0,
        // Second pass, nation 1: below 0.1, so a second and a third search, each the first pick and ten new ones.
        0.05};
    // With only one culture in the world, every pick in both searches lands on it. Each search
    // therefore runs its full eleven draws and adds nothing, which is why nation 1 ends with just
    // "Ampdee".
    draws << repeat(0.5, 11) << repeat(0.5, 11);
    // Nation 2 keeps its one culture.
    draws << 0.5;
    // Keeping a handle on the scripted source lets the test check after generation that every draw
    // was consumed.
    auto source = std::make_shared<ScriptedRandom>(draws);
    // The guard installs the source as the random source only for this scope.
    RandomGuard guard(source);

    const auto nations = book.generateNations(2);
    // Zero remaining draws shows that generation took neither fewer nor more values than scripted.
    EXPECT_EQ(source->remaining(), 0);
    EXPECT_EQ(nations->getTitle(), "Nations");
    // Only nation 1 founded a culture; nation 2 reused it, so the book holds one.
    ASSERT_EQ(book.getCultures().size(), 1u);
    EXPECT_EQ(book.getCultures()[0]->getName(), "Ampdee");
    EXPECT_EQ(book.getCultures()[0]->getLanguage(), "English");
    ASSERT_EQ(nations->getChildren().size(), 2u);
    // The page is compared verbatim, including the two list openings and the "and" placed before
    // the last ruler even when there are only two.
    EXPECT_EQ(nations->getChildren()[0]->getInfo(),
              "<h2>Bangdee</h2>\n<ul>\n<ul>\n<li>Government: Constitutional Monarchy</li>"
              "<li>Cultures: Ampdee</li>\n<li>Rulers: Berdee, and Camdee</li>\n</ul>");
    const auto second = as<Nation>(nations->getChildren()[1]);
    EXPECT_EQ(second->getName(), "Caridee");
    EXPECT_EQ(second->getGovernment(), "Oligarchy (eldest)");
    // All three rulers of the oligarchy get the same name because their draws repeat identically
    // in the script.
    EXPECT_EQ(second->getRulers(), QStringList({"Ampdee", "Ampdee", "Ampdee"}));
    EXPECT_EQ(second->getCultures(), QStringList{"Ampdee"});
}

TEST(WorldBookNations, SecondAndThirdCulturesAreSoughtByName)
{
    WorldBook book = letterBook();
    QList<double> draws = {
        // Three nations, each founding a culture (A, B, C), named "A", a monarchy ruled by "A".
        0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0,
        0.1, 0.0, 0.0, 0.25, 0.0, 0.0, 0.0, 0.0, 0.0,
        0.2, 0.0, 0.0, 0.5, 0.0, 0.0, 0.0, 0.0, 0.0,
        // Nation A, below 0.1: A is its own culture, then B is added; for the third, B (the last
        // second candidate) and A are rejected, then C is added.
        0.05, 0.0, 0.4, 0.5, 0.0, 0.9,
        // Nation B, below 0.33: B nine more times, and the tenth new pick ends the search although it is A.
        0.2, 0.4};
    draws << repeat(0.4, 9) << 0.0;
    // Nation C: 0.33 is not below 0.33, it keeps one culture.
    draws << 0.33;
    auto source = std::make_shared<ScriptedRandom>(draws);
    RandomGuard guard(source);

    const auto nations = book.generateNations(3);
    EXPECT_EQ(source->remaining(), 0);
    ASSERT_EQ(nations->getChildren().size(), 3u);
    // The first nation holds its founded culture first, followed by the two it found by search.
    // The other nations keep only the culture each founded.
    const QList<QStringList> expected = {{"A", "B", "C"}, {"B"}, {"C"}};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(as<Nation>(nations->getChildren()[i])->getCultures(), expected[i]) << i;
    // With three cultures the list reads "A, B, and C", and a single ruler is listed with no
    // "and".
    EXPECT_TRUE(nations->getChildren()[0]->getInfo().contains("<li>Cultures: A, B, and C</li>\n"));
    EXPECT_TRUE(nations->getChildren()[0]->getInfo().contains("<li>Rulers: A</li>\n"));
}

// Holy symbols, domain picks and ruler counts are checked against hand-scripted draws, one case at
// a time.
TEST(WorldBookReligions, HolySymbolsDomainsAndRulerCounts)
{
    struct SymbolCase {
        const char* domain;
        double draw;
        const char* symbol;
    } symbols[] = {
        {"Air", 0.3, "Eagle"},
        {"Air", 0.6, "Smoke"},
        {"Air", 0.9, "White Cloud"},
        {"Air", 0.4999, "Eagle"},
        {"Air", 0.75, "White Cloud"},
        // A draw of exactly 0 still gives a symbol, not the domain's own name.
        {"Chaos", 0.0, "Starfield"},
        {"Weather", 0.99, "Cloud"},
    };
    // Each case scripts exactly one draw. The draws just below and above the midpoints pin where
    // each symbol's range ends, so changing how a draw maps to a symbol would break them.
    for (const SymbolCase& c : symbols) {
        RandomGuard guard(std::make_shared<ScriptedRandom>(QList<double>{c.draw}));
        EXPECT_EQ(Religion::getHolySymbol(c.domain), c.symbol) << c.domain << " " << c.draw;
    }
    {
        // An unknown domain draws nothing.
        RandomGuard guard(std::make_shared<ScriptedRandom>(QList<double>{}));
        // The empty script fails the test if any draw is attempted, so an unknown domain must be
        // rejected before drawing.
        EXPECT_EQ(Religion::getHolySymbol("Cheese"), "Domain not found.");
    }
    ASSERT_EQ(Religion::DOMAINS.size(), 35);
    ASSERT_EQ(Religion::SYMBOLS.size(), 35);
    // Every symbol row begins with its own domain name. Picking must therefore skip index 0, which
    // is why a draw of 0.0 for "Chaos" gives "Starfield" and why the seeded test expects the
    // symbol's index to be at least 1.
    for (int i = 0; i < 35; ++i)
        EXPECT_EQ(Religion::SYMBOLS[i][0], Religion::DOMAINS[i]);

    {
        // Repeats are drawn again: b until it differs from a, c until it differs from both.
        WorldBook book;
        // Trace: a takes 0.0 (Air). b draws 0.0, repeats Air, then draws 0.03 (Animal). c draws
        // 0.0 and 0.03, repeating a and then b, and finally draws 0.99 (Weather). That is six
        // draws in all.
        auto source = std::make_shared<ScriptedRandom>(QList<double>{0.0, 0.0, 0.03, 0.0, 0.03, 0.99});
        RandomGuard guard(source);
        EXPECT_EQ(book.generate3Domains(), QStringList({"Air", "Animal", "Weather"}));
        EXPECT_EQ(source->remaining(), 0);
    }

    // Oligarchies draw 3 plus a pick from four, so 0.0 gives 3, 0.5 gives 3 + 2 = 5 and 0.99 gives
    // 3 + 3 = 6. Every other government uses a fixed count and draws nothing.
    struct RulerCase {
        const char* government;
        QList<double> draws;
        int rulers;
    } rulers[] = {
        {"Monarchy", {}, 1},
        {"Constitutional Monarchy", {}, 2},
        {"Theocracy", {}, 1},
        {"Representative Democracy", {}, 1},
        {"Republic", {}, 1},
        {"Dictatorial", {}, 1},
        {"Oligarchy (eldest)", {0.0}, 3},
        {"Oligarchy (scholars)", {0.5}, 5},
        {"Oligarchy (military)", {0.99}, 6},
        {"Anarchy", {}, 0},
    };
    for (const RulerCase& c : rulers) {
        auto source = std::make_shared<ScriptedRandom>(c.draws);
        RandomGuard guard(source);
        EXPECT_EQ(Nation::numRulers(c.government), c.rulers) << c.government;
        // For fixed-count governments the script is empty, so this confirms they consume no draw
        // at all.
        EXPECT_EQ(source->remaining(), 0) << c.government;
    }
}

TEST(WorldBookPages, EveryRecordWritesItsPage)
{
    // The arguments are name, type, optional source culture, domains, optional holy symbol and
    // text. Leaving out a culture or a symbol drops that line from the page.
    const Religion god("Zun", "Pantheon", std::nullopt, {"Air", "Luck", "War"}, QString("Eagle"), "");
    const Religion pantheon("Pantheon w/5 gods", "Pantheon", QString("Ampdee"), {}, std::nullopt, "");
    const Religion sect("Ros", "Demon Sect", QString("Ampdee"), {"Evil", "Fire", "Void"}, QString("Knife"), "");
    const Religion lone("Ros", "Mystical", std::nullopt, {"Evil"}, std::nullopt, "");
    struct Case {
        QString page;
        const char* expected;
    } cases[] = {
        {Information("Intro", "").getInfo(), "Intro"},
        {Culture("Ampdee", "English", "").getInfo(),
         "<h2>Ampdee</h2>\n<ul>\n<ul>\n<li>Language is based on English</li>\n</ul>"},
        {Nation("Xi", {}, "Republic", {}, "").getInfo(), "<h2>Xi</h2>\n<ul>\n<ul>\n<li>Government: Republic</li></ul>"},
        {Nation("Xi", {"A", "B"}, "Monarchy", {"Yu"}, "").getInfo(),
         "<h2>Xi</h2>\n<ul>\n<ul>\n<li>Government: Monarchy</li><li>Cultures: A, and B</li>\n<li>Rulers: Yu</li>\n</ul>"},
        {god.getInfo(), "<h2>Zun (Pantheon)</h2>\n<ul>\n<li>Domains: Air, Luck, and War</li>\n"
                        "<li>Holy Symbol: Eagle</li>\n</ul>"},
        {pantheon.getInfo(), "<h2>Pantheon w/5 gods (Pantheon)</h2>\n<ul>\n<li>From the Ampdee culture.</li>\n</ul>"},
        {sect.getInfo(), "<h2>Ros (Demon Sect)</h2>\n<ul>\n<li>Domains: Evil, Fire, and Void</li>\n"
                         "<li>Holy Symbol: Knife</li>\n<li>From the Ampdee culture.</li>\n</ul>"},
        // The domain line always has "and" before its last domain.
        {lone.getInfo(), "<h2>Ros (Mystical)</h2>\n<ul>\n<li>Domains: and Evil</li>\n</ul>"},
        {Overview("World", "About", {}).getInfo(),
         "<h2>World</h2>\n<ul>\n<p>About</p>\n<ul>\n"
         "<li>Races: Human, Elf, Dwarf, Halfling, Gnome, Half-Orc, and Half-Elf</li>\n</ul>"},
    };
    // Pages are compared verbatim, so any change to the HTML layout must be mirrored in these
    // strings.
    for (const Case& c : cases)
        EXPECT_EQ(c.page, c.expected);
    // A culture's label is its name, the same text the seeded test reads as an entry title through
    // toString.
    EXPECT_EQ(Culture("Ampdee", "English", "").toString(), "Ampdee");
}

// A thousand seeded worlds must keep the structural rules of generateAllInfo. The range checks at
// the end show that the dice reach the extremes.
TEST(WorldBookWorlds, SeededWorldsKeepTheirCountsAndRelations)
{
    // Each seed gets a fresh book built from the default book's properties, so no cultures carry
    // over from one world to the next.
    WorldBook shipped;
    int threeCultures = 0;
    QSet<QString> kinds;
    QSet<int> nationCounts, religionCounts, godCounts;
    for (uint64_t seed = 1; seed <= 1000; ++seed) {
        // Adds the seed to every failure message so that a failing world can be regenerated.
        SCOPED_TRACE(seed);
        RandomGuard guard(std::make_shared<compat::SeededRandom>(seed));
        WorldBook book(shipped.getProps());
        const QList<std::shared_ptr<Information>> entries = book.generateAllInfo();
        ASSERT_EQ(entries.size(), 5);
        QStringList titles;
        for (const auto& e : entries)
            titles << e->toString();
        ASSERT_EQ(titles, QStringList({"Intro", "Nations", "Cultures", "Religions", "Timelines"}));
        EXPECT_TRUE(entries[0]->getChildren().empty());
        EXPECT_TRUE(entries[4]->getChildren().empty());

        // The cultures entry lists the world's cultures, each founded by a nation, the first by the first.
        const auto& cultures = book.getCultures();
        const auto& listed = entries[2]->getChildren();
        ASSERT_EQ(listed.size(), cultures.size());
        for (size_t i = 0; i < cultures.size(); ++i)
            ASSERT_EQ(listed[i], cultures[i]);
        QStringList cultureNames;
        for (const auto& c : cultures) {
            cultureNames << c->getName();
            ASSERT_TRUE(WorldBook::NAME_TYPES.contains(c->getLanguage()));
        }

        const auto& nations = entries[1]->getChildren();
        ASSERT_GE(nations.size(), 4u);
        ASSERT_LE(nations.size(), 24u);
        nationCounts << static_cast<int>(nations.size());
        ASSERT_LE(cultures.size(), nations.size());
        QStringList founders;
        for (const auto& info : nations) {
            const auto nation = as<Nation>(info);
            const QStringList cs = nation->getCultures();
            ASSERT_GE(cs.size(), 1);
            ASSERT_LE(cs.size(), 3);
            // Turning the list into a set catches a culture listed twice within one nation.
            ASSERT_EQ(QSet<QString>(cs.begin(), cs.end()).size(), cs.size()) << cs.join(",").toStdString();
            for (const QString& c : cs)
                ASSERT_TRUE(cultureNames.contains(c));
            // A nation's first culture is the one it founded. The checks after the loop require
            // the first world culture to come from the first nation and every culture to have a
            // founder.
            founders << cs[0];
            threeCultures += cs.size() == 3;
            const int n = static_cast<int>(nation->getRulers().size());
            // The ruler rules depend on the order of GOVERNMENTS. Index 1 must have two rulers,
            // indices from 6 on must have three to six, and all others exactly one, so reordering
            // that list breaks this test.
            const qsizetype g = Nation::GOVERNMENTS.indexOf(nation->getGovernment());
            ASSERT_GE(g, 0);
            if (g == 1)
                ASSERT_EQ(n, 2);
            else if (g >= 6)
                ASSERT_TRUE(n >= 3 && n <= 6) << n;
            else
                ASSERT_EQ(n, 1);
            ASSERT_FALSE(nation->getName().isEmpty());
            ASSERT_TRUE(nation->getName()[0].isUpper()) << nation->getName().toStdString();
        }
        ASSERT_EQ(founders[0], cultureNames[0]);
        for (const QString& c : cultureNames)
            ASSERT_TRUE(founders.contains(c));

        const auto& religions = entries[3]->getChildren();
        ASSERT_GE(religions.size(), 3u);
        ASSERT_LE(religions.size(), 12u);
        religionCounts << static_cast<int>(religions.size());
        // The Religions entry's text must state the same count as its children.
        ASSERT_EQ(entries[3]->getText(),
                  QString("This world has %1 popular or noteworthy religions.").arg(religions.size()));
        // Every domain-bearing religion has three distinct domains and a symbol taken from its
        // first domain's row, past the row's own name.
        const auto checkDomains = [](const Religion& r) {
            const QStringList d = r.getDomains();
            ASSERT_EQ(d.size(), 3);
            ASSERT_TRUE(d[0] != d[1] && d[1] != d[2] && d[0] != d[2]);
            ASSERT_TRUE(r.getHolySymbol().has_value());
            const QStringList row = Religion::SYMBOLS[Religion::DOMAINS.indexOf(d[0])];
            ASSERT_GE(row.indexOf(*r.getHolySymbol()), 1) << r.getHolySymbol()->toStdString();
        };
        for (const auto& info : religions) {
            const auto religion = as<Religion>(info);
            kinds << religion->getType();
            ASSERT_TRUE(religion->getCultureSource().has_value());
            ASSERT_TRUE(cultureNames.contains(*religion->getCultureSource()));
            // Religions that are not pantheons carry their own domains and have no sub-entries.
            if (religion->getType() != "Pantheon") {
                checkDomains(*religion);
                ASSERT_TRUE(religion->getChildren().empty());
                continue;
            }
            // A pantheon holds 4 to 24 gods as children and its title states their count. The
            // pantheon has no domains or symbol itself, and each god has domains but no source
            // culture.
            const auto& gods = religion->getChildren();
            ASSERT_GE(gods.size(), 4u);
            ASSERT_LE(gods.size(), 24u);
            godCounts << static_cast<int>(gods.size());
            ASSERT_EQ(religion->getTitle(), QString("Pantheon w/%1 gods").arg(gods.size()));
            ASSERT_TRUE(religion->getDomains().isEmpty());
            ASSERT_FALSE(religion->getHolySymbol().has_value());
            for (const auto& g : gods) {
                const auto god = as<Religion>(g);
                ASSERT_EQ(god->getType(), "Pantheon");
                ASSERT_FALSE(god->getCultureSource().has_value());
                checkDomains(*god);
            }
        }
    }
    // Over many worlds every kind turns up, some nations have three cultures, and the dice reach both ends.
    EXPECT_EQ(kinds, QSet<QString>({"Pantheon", "Monotheistic", "Demon Sect", "Mystical"}));
    EXPECT_GT(threeCultures, 0);
    EXPECT_TRUE(religionCounts.contains(3) && religionCounts.contains(12));
    EXPECT_TRUE(nationCounts.contains(5) && nationCounts.contains(22));
    EXPECT_TRUE(godCounts.contains(6) && godCounts.contains(21));
}

TEST(WorldBookWorlds, SameSeedSameWorld)
{
    // Gathers every page of a generated world, depth-first, so that two worlds can be compared in
    // full.
    const auto pages = [](uint64_t seed) {
        RandomGuard guard(std::make_shared<compat::SeededRandom>(seed));
        WorldBook book;
        QStringList out;
        // A std::function is used so that the lambda can call itself for nested children.
        std::function<void(const std::shared_ptr<Information>&)> walk = [&](const std::shared_ptr<Information>& i) {
            out << i->getInfo();
            for (const auto& c : i->getChildren())
                walk(c);
        };
        for (const auto& e : book.generateAllInfo())
            walk(e);
        return out;
    };
    // The same seed must reproduce every page exactly, and a different seed must change at least
    // one page.
    EXPECT_EQ(pages(7), pages(7));
    EXPECT_NE(pages(7), pages(8));
}
