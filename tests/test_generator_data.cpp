// Generator data reader and queries on a small fixture, with a scripted random source.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

#include "HostileGeneratorData.h"
#include "HostileXml.h"
#include "TestSupport.h"
#include "model/GeneratorData.h"

using mapgen::model::GeneratorData;
using mapgen::model::GeneratorDataException;

namespace {

// GeneratorData keeps its table as process-wide static state, so every test in this fixture starts
// from a reset followed by a fresh reading of small.xml, and later readings or settings from one
// test cannot leak into the next.
class GeneratorDataTest : public ::testing::Test {
protected:
    // The reset comes first because a reading merges into the table already in force; without it,
    // keys added by an earlier test's parseSettings would survive into this one.
    void SetUp() override
    {
        GeneratorData::reset();
        GeneratorData::parseFile(testsupport::fixturePath(QStringLiteral("gendata/small.xml")));
    }
    // Resetting again on the way out leaves an empty table for the plain TEST suites below, which
    // do their own readings.
    void TearDown() override { GeneratorData::reset(); }

    // Tests compare remaining() with zero after each call, so a case fails when the code under
    // test draws more or fewer values than the script lists.
    static std::shared_ptr<compat::ScriptedRandom> script(QList<double> values)
    {
        return std::make_shared<compat::ScriptedRandom>(std::move(values));
    }

    // On a missing key this records a failure and still returns a default Value, so the caller's
    // EXPECT_EQ reports a readable mismatch instead of dereferencing end().
    static GeneratorData::Value value(const QString& key)
    {
        // find and end are taken from one handle, so both iterators belong to the same table even
        // if a reading installs another one meanwhile.
        const auto table = GeneratorData::dataProps();
        auto it = table->find(key);
        if (it == table->end())
            ADD_FAILURE() << "no key " << key.toStdString();
        return it == table->end() ? GeneratorData::Value{} : it->second;
    }

    // Used for keys the reader must not create; value() would record a failure for them.
    static bool has(const QString& key) { return GeneratorData::dataProps()->count(key) > 0; }

    // Tabs are (name, content) pairs; std::get throws std::bad_variant_access if the named tab
    // holds a QString, such as the Description tab, rather than a row list.
    static QStringList rowsOf(const GeneratorData::NoteTabs& tabs, const QString& name)
    {
        for (const auto& [tab, content] : tabs) {
            if (tab == name)
                return std::get<QStringList>(content);
        }
        ADD_FAILURE() << "no tab " << name.toStdString();
        return {};
    }
};

using V = GeneratorData::Value;

// Shows the shape of each key: some lists stay QStringList, some are joined into one QString with
// tabs or commas, and dotted keys join element names with attribute names.
TEST_F(GeneratorDataTest, ReadingFillsTheKeyTable)
{
    EXPECT_EQ(value("occupations"), V(QStringList{"Farmer", "Miller"}));
    EXPECT_EQ(value("special_buildings"), V(QStringList{"Inn", "Smithy", "Market"}));
    EXPECT_EQ(value("buildings"), V(QString("Inn\tSmithy\tBarn")));
    EXPECT_EQ(value("Smithy.densepack"), V(QString("true")));
    EXPECT_EQ(value("Barn.size"), V(QString()));   // absent attribute: empty
    EXPECT_FALSE(has("Arena.sv"));                 // misspelled element is not a building
    // The raw attribute is kept with its inner space; getRemainingBuildings splits it later
    // without trimming.
    EXPECT_EQ(value("remaining_buildings"), V(QString("House-A,House-B, House-C")));
    // Uppercase placeholder words are kept as written in the stored formats and only replaced when
    // a name is drawn.
    EXPECT_EQ(value("inn_names"), V(QStringList{"The MATERIAL ANIMAL", "The COLOR THING"}));
    EXPECT_EQ(value("animal_words"), V(QStringList{"Stag", "Owl"}));
    // Only list elements named in the document produce keys, so no key is made for the word "The"
    // in a format.
    EXPECT_FALSE(has("the_words"));
    EXPECT_EQ(value("races"), V(QString("human,dwarf")));
    EXPECT_EQ(value("human.chance"), V(QString("60")));
    EXPECT_EQ(value("human.cultures"), V(QString("northern,southern")));
    // A culture's chance is stored as an int, while the race chance just above stays a QString.
    EXPECT_EQ(value("human.southern.chance"), V(30));
    EXPECT_EQ(value("nameset.dwarf.maxAge"), V(QString("200")));
    EXPECT_EQ(value("nameset.northern_male"), V(QString("Aldo, Bram, Cedric")));
    EXPECT_EQ(value("inn_tabs"), V(QStringList{"Staff", "Rooms", "Map"}));
    EXPECT_EQ(value("inn_tab.Map.type"), V(QString("picture")));
    EXPECT_EQ(value("inn_tab.Staff.person.persontypes"), V(QStringList{"Innkeeper", "Server"}));
    EXPECT_EQ(value("inn_tab.Staff.person.Server.chancefemale"), V(QString("100")));
    // An absent chancefemale creates no key at all, unlike an absent item availability, which is
    // stored as an empty string.
    EXPECT_FALSE(has("inn_tab.Staff.person.Innkeeper.chancefemale"));
    EXPECT_EQ(value("inn_tab.Rooms.item.itemtypes"),
              V(QStringList{"Common Room", "Private Room", "Stabling", "Bath"}));
    EXPECT_EQ(value("inn_tab.Rooms.item.Private Room.availability"), V(QString()));
    EXPECT_EQ(value("smithy_tabs"), V(QStringList{"Goods"}));
}

// Buildings keep document order, and each params map always holds the same seven attributes, with
// absent ones as empty strings, as Barn's distance shows.
TEST_F(GeneratorDataTest, BuildingsInDocumentOrderAndHouseLists)
{
    const auto buildings = GeneratorData::getBuildings();
    ASSERT_TRUE(buildings);
    ASSERT_EQ(buildings->size(), 3u);
    EXPECT_EQ((*buildings)[0].type, "Inn");
    EXPECT_EQ((*buildings)[1].type, "Smithy");
    EXPECT_EQ((*buildings)[2].type, "Barn");
    const std::map<QString, QString> smithy{{"sv", "1500"},       {"size", "150"},   {"onroad", "true"},
                                            {"isfarm", "false"},  {"placement", "away"},
                                            {"distance", "8"},    {"densepack", "true"}};
    EXPECT_EQ((*buildings)[1].params, smithy);
    EXPECT_EQ((*buildings)[2].params.at("distance"), "");

    // Splitting on commas without trimming keeps the leading space of " House-C".
    EXPECT_EQ(GeneratorData::getRemainingBuildings(), (QStringList{"House-A", "House-B", " House-C"}));
    EXPECT_EQ(GeneratorData::getVegetation().size(), 5);

    // After reset there are no buildings, while the remaining-building and vegetation queries fall
    // back to their built-in lists.
    GeneratorData::reset();
    EXPECT_FALSE(GeneratorData::getBuildings());
    EXPECT_EQ(GeneratorData::getRemainingBuildings(),
              (QStringList{"House-Square-Wood", "House-L-Shaped-Wood", "House-Fat-L-Wood", "House-Very-Fat-L-Wood"}));
    EXPECT_EQ(GeneratorData::getVegetation(),
              (QStringList{"Tree-Evergreen-Cluster", "Tree-Cluster", "Tree-Mixed-Cluster", "Tree-Mini-Cluster",
                           "Tree-Evergreen-Mini-Cluster"}));
}

// Names come from a randomly drawn format whose placeholders are filled from word lists; a name
// with no format is returned unchanged unless the catalogue lookup supplies one.
TEST_F(GeneratorDataTest, NamesFromFormatsWordListsAndCatalogue)
{
    {
        auto r = script({0.0, 0.6, 0.0});   // format 0, "Iron", "Stag" (trimmed)
        testsupport::RandomGuard guard(r);
        // Each filled word is followed by a space, so the name ends with one.
        EXPECT_EQ(GeneratorData::getName(QString("Inn")), "The Iron Stag ");
        EXPECT_EQ(r->remaining(), 0);
    }
    {
        auto r = script({0.9});   // format 1: neither word list exists, so no further draws
        testsupport::RandomGuard guard(r);
        // The building name is matched regardless of case, so "INN" reaches the inn formats; a
        // missing list yields a bracketed "not found" marker rather than an error.
        EXPECT_EQ(GeneratorData::getName(QString("INN")), "The [COLOR not found] [THING not found] ");
        EXPECT_EQ(r->remaining(), 0);
    }
    // An empty script makes any draw by the following calls visible through remaining().
    auto none = script({});
    testsupport::RandomGuard guard(none);
    // No key at all gives an empty name.
    EXPECT_EQ(GeneratorData::getName(std::nullopt), "");
    EXPECT_EQ(GeneratorData::getName(QString("Tree-Cluster")), "Tree-Cluster");
    // Once a lookup is installed, keys without a format go through it, and a nullopt answer keeps
    // the key itself, as the next two checks show.
    GeneratorData::setCatalogueNameLookup([](const QString& key) -> std::optional<QString> {
        if (key == "Tree-Cluster")
            return QString("Tree Cluster");
        return std::nullopt;
    });
    EXPECT_EQ(GeneratorData::getName(QString("Tree-Cluster")), "Tree Cluster");
    EXPECT_EQ(GeneratorData::getName(QString("No-Such-Key")), "No-Such-Key");
}

// Each case lists draws in exactly the order getPerson consumes them; a row is name, race,
// culture, sex and age, occupation, quirks and a trailing blank, joined by tabs.
TEST_F(GeneratorDataTest, PeopleDrawnInOrder)
{
    // count is how many people to draw, type an optional occupation, ordinary selects ordinary
    // folk over adventurers, female the chance passed on, and rows the expected output.
    struct Case {
        const char* what;
        int count;
        std::optional<QString> type;
        bool ordinary;
        double female;
        QList<double> draws;
        QStringList rows;
    };
    // The fourth case shows that the first person of a group takes no family draw, while a later
    // person's family draw of 0.9 gives a new surname; with female at 0.0 both rows are male.
    const std::vector<Case> cases = {
        {"family of two, occupations, quirk redrawn, younger age redrawn twice", 2, std::nullopt, true, 0.5,
         {0.10, 0.5,                                      // race human (10 < 60), culture northern (50 < 70)
          0.2, 0.6, 0.0, 0.5, 0.0, 0.1, 0.4, 0.5,         // Bess, Smith, Miller, Grumpy, Grumpy again, Cheerful, 30
          0.7, 0.99, 0.5, 0.0, 0.7, 0.0, 0.9, 0.95, 0.25},// Cedric, keeps Smith, Farmer, Nosy, Grumpy, 54 -> 57 -> 15
         {"Bess Smith\thuman\tnorthern\tFemale 30\tMiller\tGrumpy and Cheerful\t ",
          "Cedric Smith\thuman\tnorthern\tMale 15\tFarmer\tNosy and Grumpy\t "}},
        {"race roll beyond the chances falls back to a uniform race; adventurer with type", 1, QString("Guard"),
         false, 0.5,
         {0.95, 0.9, 0.0, 0.9, 0.0, 0.99, 0.0, 0.0, 0.5, 0.0},
         {"Aldo Cole\tdwarf\tnorthern\tMale 40\tGuard/Sellsword\tGrumpy and Cheerful\t "}},
        {"culture without surnames; ordinary person of a type keeps the type", 1, QString("Cook"), true, 0.5,
         {0.0, 0.8, 0.0, 0.3, 0.99, 0.0, 0.0},
         {"Elena\thuman\tsouthern\tFemale 20\tCook\tNosy and Grumpy\t "}},
        {"no family draw for the first person; a family draw of 0.9 takes a new surname", 2, std::nullopt, true,
         0.0,
         {0.0, 0.0, 0.0, 0.0, 0.99, 0.0, 0.0, 0.5, 0.0,   // Aldo Cole, Farmer, Grumpy, Cheerful, 0
          0.5, 0.5, 0.9, 0.0, 0.0, 0.0, 0.99, 0.1},       // Bram, family draw 0.9, Smith, Farmer, Grumpy, Nosy, 6
         {"Aldo Cole\thuman\tnorthern\tMale 0\tFarmer\tGrumpy and Cheerful\t ",
          "Bram Smith\thuman\tnorthern\tMale 6\tFarmer\tGrumpy and Nosy\t "}},
    };
    // Each case gets its own script, so draws left over from one case cannot feed the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = script(c.draws);
        testsupport::RandomGuard guard(r);
        EXPECT_EQ(GeneratorData::getPerson(c.count, c.type, c.ordinary, c.female), c.rows);
        EXPECT_EQ(r->remaining(), 0);
    }
}

// A single script serves the whole inn: tabs are filled in document order, person tabs first
// drawing group counts and then people, item tabs drawing availability, price and quantity.
TEST_F(GeneratorDataTest, NoteDataOfInn)
{
    auto r = script({
        // Staff, Innkeeper: 1 group of 1, ordinary
        0.5, 0.99, 0.3, 0.0, 0.0, 0.9, 0.4, 0.6, 0.0, 0.99, 0.5,
        // Server: 2 groups; the first of adventurers
        0.6, 0.0, 0.4, 0.0, 0.8, 0.99, 0.0, 0.6, 0.4, 0.0, 0.0,
        // the second ordinary, race from the fallback
        0.0, 0.5, 0.95, 0.0, 0.9, 0.5, 0.5, 0.9, 0.0, 0.0,
        // Rooms: Common Room (availability, price), Private Room (price, quantity), Stabling left out
        0.99, 0.5, 0.5, 0.5, 0.5,
    });
    testsupport::RandomGuard guard(r);
    // The result is an optional list of tabs, led by a Description tab.
    const auto data = GeneratorData::getNoteData("Inn");
    ASSERT_TRUE(data);
    EXPECT_EQ(r->remaining(), 0);
    ASSERT_EQ(data->size(), 3u);   // the "picture" tab yields nothing
    EXPECT_EQ((*data)[0].first, "Description");
    // The Description tab holds an empty QString, not a row list, which is why rowsOf is not used
    // on it.
    EXPECT_EQ((*data)[0].second, GeneratorData::TabContent(QString()));
    EXPECT_EQ((*data)[1].first, "Staff");
    // Person rows follow PERSON_HEADER; a member of an adventurer group has "/Wanderer" added to
    // the type.
    EXPECT_EQ(rowsOf(*data, "Staff"),
              (QStringList{GeneratorData::PERSON_HEADER,
                           "Bram Cole\thuman\tnorthern\tMale 40\tInnkeeper\tGrumpy and Nosy\t ",
                           "Elena\thuman\tsouthern\tFemale 20\tServer/Wanderer\tCheerful and Grumpy\t ",
                           "Elena\thuman\tsouthern\tFemale 20\tServer\tNosy and Grumpy\t "}));
    EXPECT_EQ((*data)[2].first, "Rooms");
    // The header follows the first row written: it has no quantity.
    EXPECT_EQ(rowsOf(*data, "Rooms"),
              (QStringList{"Item\tPrice", "Common Room\t7sp\t", "Private Room\t7000cp\t3", "Bath\tvaries\t"}));
}

// The lowercase "smithy" still reaches smithy_tabs; Barn is not among the special buildings and
// Nowhere is unknown, so both give nullopt.
TEST_F(GeneratorDataTest, NoteDataEdgeCases)
{
    auto r = script({0.0});   // the only item's availability draw (0 %: always left out)
    testsupport::RandomGuard guard(r);
    const auto smithy = GeneratorData::getNoteData("smithy");
    ASSERT_TRUE(smithy);
    ASSERT_EQ(smithy->size(), 2u);
    // The header is written together with the first row, so a tab whose items are all left out
    // stays empty.
    EXPECT_TRUE(rowsOf(*smithy, "Goods").isEmpty());   // no header without rows
    EXPECT_FALSE(GeneratorData::getNoteData("Barn"));
    EXPECT_FALSE(GeneratorData::getNoteData("Nowhere"));
}

// Each price rises with the draw, from the lowest at 0.0 to the highest near 1.0; Lantern moving
// 10, 20, 30 and Cart topping out already at 0.5 show that prices land on steps rather than on
// every whole number.
TEST_F(GeneratorDataTest, ItemPriceSteps)
{
    const std::vector<std::pair<double, QStringList>> cases = {
        {0.0, {"Item\tPrice", "Rope\t15gp\t", "Lantern\t10cp\t", "Cart\t6000cp\t", "Odd\t5sp\t", "Thousand\t0sp\t"}},
        {0.5, {"Item\tPrice", "Rope\t23gp\t", "Lantern\t20cp\t", "Cart\t7000cp\t", "Odd\t503sp\t", "Thousand\t1000sp\t"}},
        {0.999, {"Item\tPrice", "Rope\t30gp\t", "Lantern\t30cp\t", "Cart\t7000cp\t", "Odd\t1000sp\t", "Thousand\t1000sp\t"}},
    };
    for (const auto& [draw, expected] : cases) {
        SCOPED_TRACE(draw);
        // Five draws, all equal, one per item of the market's Prices tab.
        auto r = script(QList<double>(5, draw));
        testsupport::RandomGuard guard(r);
        // addItems appends to the list it is given: "kept" stays in front and the header still
        // follows it, so the header depends on the rows this call writes, not on whether the list
        // was empty.
        QStringList rows{"kept"};
        GeneratorData::addItems("market", "Prices", "item", rows);
        // Comparing against "kept" plus the expected rows catches both a lost first entry and a
        // missing header.
        EXPECT_EQ(rows, QStringList{"kept"} + expected);
        EXPECT_EQ(r->remaining(), 0);
    }
}

// A seeded source makes the 200 runs repeat exactly while exercising the real ranges instead of
// scripted values.
TEST_F(GeneratorDataTest, SeededGroupsStayInBounds)
{
    testsupport::RandomGuard guard(std::make_shared<compat::SeededRandom>(7));
    int women = 0, people = 0;
    for (int run = 0; run < 200; ++run) {
        const auto data = GeneratorData::getNoteData("Inn");
        ASSERT_TRUE(data);
        const QStringList staff = rowsOf(*data, "Staff");
        // header + 1 innkeeper + 1 to 2 groups of 1 to 3 servers
        ASSERT_GE(staff.size(), 3);
        ASSERT_LE(staff.size(), 8);
        // Skipping the header and innkeeper leaves the servers, whose chancefemale of 100 makes
        // every one of them female; field 3 reads "Female N" or "Male N".
        for (const QString& row : staff.mid(2))
            EXPECT_TRUE(row.split('\t')[3].startsWith("Female")) << row.toStdString();
        const QStringList p = GeneratorData::getPerson(1, std::nullopt, true, 0.5);
        people += 1;
        women += p[0].split('\t')[3].startsWith("Female") ? 1 : 0;
    }
    // The bounds are loose around one half: with 200 people a fixed seed passes, while a chance
    // ignored in either direction would fail.
    EXPECT_GT(women, people / 4);
    EXPECT_LT(women, people * 3 / 4);
}

// A second reading replaces only the keys it carries: occupations becomes Baker while the
// buildings from small.xml stay.
TEST_F(GeneratorDataTest, SecondReadingKeepsEarlierKeysAndOneKindOfQuirk)
{
    GeneratorData::parseSettings(R"(<datagen><quirks options="Shy, Shy"/><occupations options="Baker"/></datagen>)",
                                 "second");
    EXPECT_EQ(value("occupations"), V(QStringList{"Baker"}));
    EXPECT_EQ(value("buildings"), V(QString("Inn\tSmithy\tBarn")));

    // A list with a single distinct quirk gives that quirk alone (one draw, no endless redraw).
    auto r = script({0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0});
    testsupport::RandomGuard guard(r);
    EXPECT_EQ(GeneratorData::getPerson(1, std::nullopt, true, 0.0),
              QStringList{"Aldo Smith\thuman\tnorthern\tMale 0\tBaker\tShy\t "});
    EXPECT_EQ(r->remaining(), 0);
}

// A reading installs a new table instead of changing the one in force, so a handle taken earlier
// still sees the old keys and restore can bring them back.
TEST_F(GeneratorDataTest, PeopleComeFromTheTableInForce)
{
    // Race, culture, sex, first name, surname, occupation, two quirks, age.
    const QList<double> draws = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.5, 0.0};
    // Each call builds a fresh script of the nine draws, so every person takes the same positions
    // in each list.
    const auto person = [&draws] {
        auto r = script(draws);
        testsupport::RandomGuard guard(r);
        const QStringList rows = GeneratorData::getPerson(1, std::nullopt, true, 0.0);
        EXPECT_EQ(r->remaining(), 0);
        return rows.value(0);
    };
    // Held so restore can put this table back after the readings below.
    const auto before = GeneratorData::dataProps();
    EXPECT_EQ(person(), "Aldo Smith\thuman\tnorthern\tMale 0\tFarmer\tGrumpy and Cheerful\t ");

    GeneratorData::parseSettings(
        R"(<datagen><person_names><person_nameset name="northern_male" options="Egon"/></person_names></datagen>)");
    // Replacing only the northern_male name set changes the first name; surname and the other
    // fields come from keys left in force.
    EXPECT_EQ(person(), "Egon Smith\thuman\tnorthern\tMale 0\tFarmer\tGrumpy and Cheerful\t ");

    // A race that is never drawn needs no names.
    GeneratorData::parseSettings(R"(<datagen><races><race name="human" chance="100"><culture name="northern" chance="100"/></race>)"
                                 R"(<race name="elf" chance="0"><culture name="sylvan" chance="100"/></race></races></datagen>)");
    // The race draw of 0.0 picks human as before, and the new elf race with its culture, which has
    // no name sets, does not make the reading fail.
    EXPECT_EQ(person(), "Egon Smith\thuman\tnorthern\tMale 0\tFarmer\tGrumpy and Cheerful\t ");

    GeneratorData::restore(before, std::nullopt);
    // Restoring the saved handle brings back the original first name.
    EXPECT_EQ(person(), "Aldo Smith\thuman\tnorthern\tMale 0\tFarmer\tGrumpy and Cheerful\t ");
}

// On an empty table getPerson throws, while getName falls back to the key and getNoteData gives
// nullopt.
TEST_F(GeneratorDataTest, QueriesOnMissingKeysFail)
{
    GeneratorData::reset();
    auto r = script({0.0, 0.0, 0.0});
    testsupport::RandomGuard guard(r);
    EXPECT_THROW(GeneratorData::getPerson(1, std::nullopt, true, 0.5), GeneratorDataException);
    EXPECT_EQ(GeneratorData::getName(QString("Inn")), "Inn");
    EXPECT_FALSE(GeneratorData::getNoteData("Inn"));

    // With elf as the only race and no name sets, the first missing key is reported by name.
    GeneratorData::parseSettings(R"(<datagen><races><race name="elf" chance="100"><culture name="sylvan" chance="100"/></race></races></datagen>)");
    try {
        GeneratorData::getPerson(1, std::nullopt, true, 0.5);
        FAIL() << "expected an error";
    } catch (const GeneratorDataException& e) {
        // cause() holds the message without the file name in front.
        EXPECT_EQ(e.cause(), "no value for \"nameset.sylvan_female\"");
    }
}

// Each malformed input must throw GeneratorDataException carrying the given file name, and must
// leave both the table handle and its contents as they were.
TEST(GeneratorDataErrors, MalformedInputsLeaveTheTableAsItWas)
{
    struct Case {
        const char* what;
        QByteArray xml;
        QString cause;   // a piece of the expected cause
    };
    // Covers XML that is not well-formed, missing or ill-typed attributes, and structural limits;
    // whole-number attributes refuse blanks, empty strings and "1.5", and characters that print as
    // nothing are reported as U+ codes.
    const std::vector<Case> cases = {
        {"empty input", "", "Premature end of document"},
        {"unclosed element", "<datagen><quirks options=\"a\"></datagen>", "not well-formed XML at line 1"},
        {"text only", "hello", "not well-formed"},
        {"wrong root", "<townsketcher-map/>", "not <datagen>"},
        {"option list without options", "<datagen><quirks/></datagen>", "<quirks> at line 1: missing attribute \"options\""},
        {"building without type", "<datagen><buildings><building sv=\"3\"/></buildings></datagen>", "missing attribute \"type\""},
        {"building size not a number", "<datagen><buildings><building type=\"Inn\" size=\"big\"/></buildings></datagen>",
         "\"size\" is not a whole number: \"big\""},
        {"building sv not a number", "<datagen><buildings><building type=\"Inn\" sv=\"NaN\"/></buildings></datagen>",
         "\"sv\" is not a number"},
        {"remaining without types", "<datagen><remaining_buildings/></datagen>", "missing attribute \"types\""},
        {"race chance with blanks", "<datagen><races><race name=\"elf\" chance=\" 10\"/></races></datagen>",
         "\"chance\" is not a whole number"},
        {"race without chance", "<datagen><races><race name=\"elf\"/></races></datagen>", "missing attribute \"chance\""},
        {"culture chance empty",
         "<datagen><races><race name=\"elf\" chance=\"10\"><culture name=\"x\" chance=\"\"/></race></races></datagen>",
         "<culture> at line 1: attribute \"chance\" is not a whole number: \"\""},
        {"max age not a number", "<datagen><races><race name=\"elf\" chance=\"10\" maxAge=\"old\"/></races></datagen>",
         "\"maxAge\""},
        {"name set without options", "<datagen><person_names><person_nameset name=\"a_male\"/></person_names></datagen>",
         "missing attribute \"options\""},
        {"person missing maxgroups",
         "<datagen><special_buildings options=\"Inn\"/><inn_tabs><inn_tab name=\"S\" type=\"person\">"
         "<person type=\"Cook\" mingroups=\"1\" minpergroup=\"1\" maxpergroup=\"1\" chanceadventurer=\"0\"/>"
         "</inn_tab></inn_tabs></datagen>",
         "missing attribute \"maxgroups\""},
        {"person chancefemale not a number",
         "<datagen><special_buildings options=\"Inn\"/><inn_tabs><inn_tab name=\"S\" type=\"person\">"
         "<person type=\"Cook\" mingroups=\"1\" maxgroups=\"1\" minpergroup=\"1\" maxpergroup=\"1\" "
         "chanceadventurer=\"0\" chancefemale=\"lots\"/></inn_tab></inn_tabs></datagen>",
         "\"chancefemale\" is not a number"},
        {"item min not whole",
         "<datagen><special_buildings options=\"Inn\"/><inn_tabs><inn_tab name=\"R\" type=\"item\">"
         "<item type=\"Bed\" min=\"1.5\" max=\"2\" unit=\"gp\"/></inn_tab></inn_tabs></datagen>",
         "\"min\" is not a whole number: \"1.5\""},
        {"item availability not a number",
         "<datagen><special_buildings options=\"Inn\"/><inn_tabs><inn_tab name=\"R\" type=\"item\">"
         "<item type=\"Bed\" min=\"1\" max=\"2\" availability=\"often\"/></inn_tab></inn_tabs></datagen>",
         "\"availability\" is not a number"},
        {"item maxquantity not whole",
         "<datagen><special_buildings options=\"Inn\"/><inn_tabs><inn_tab name=\"R\" type=\"item\">"
         "<item type=\"Bed\" min=\"1\" max=\"2\" maxquantity=\"many\"/></inn_tab></inn_tabs></datagen>",
         "\"maxquantity\" is not a whole number"},
        {"nesting too deep", QByteArray("<datagen>") + QByteArray("<a>").repeated(300) + QByteArray("</a>").repeated(300) +
                                 QByteArray("</datagen>"),
         "nested deeper than 256 levels"},
        // Shapes whose cost in Qt's reader outgrows their size, refused before it reads them.
        {"too many attributes", hostilexml::generatorDataBuildingWithAttributes(31),
         "the element <building> at line 3 has more than 32 attributes, the most an element may have"},
        {"an attribute flood", hostilexml::generatorDataBuildingWithAttributes(100000),
         "the element <building> at line 3 has more than 32 attributes"},
        {"namespace declarations piled up",
         "<datagen>" + QByteArray("<x xmlns:a='u' xmlns:b='u' xmlns:c='u' xmlns:d='u'>").repeated(9)
             + QByteArray("</x>").repeated(9) + "</datagen>",
         "the element <x> at line 1 has more than 32 namespace declarations in force"},
        {"an entity", "<!DOCTYPE datagen [\n<!ENTITY q \"<quirks options='a'/>\">]><datagen>&q;</datagen>",
         "the element <datagen> at line 2 has a document type that declares entities or attribute lists"},
        // What prints as nothing is named by its code.
        {"a control character", "<datagen><quirks options=\"a\x01" "b\"/></datagen>",
         "not well-formed XML at line 1, column 28: Unexpected 'U+0001'."},
        {"an invisible character in a number",
         "<datagen><buildings><building type=\"Inn\" size=\"1\xE2\x80\x8B\"/></buildings></datagen>",
         "attribute \"size\" is not a whole number: \"1U+200B\""},
        {"tab without name",
         "<datagen><special_buildings options=\"Inn\"/><inn_tabs><inn_tab type=\"item\"/></inn_tabs></datagen>",
         "<inn_tab> at line 1: missing attribute \"name\""},
    };

    // Reading a real table first makes the comparisons prove it survives, not merely that an empty
    // table stays empty.
    GeneratorData::reset();
    GeneratorData::parseFile(testsupport::fixturePath(QStringLiteral("gendata/small.xml")));
    // Two checks follow: the handle shows no new table was installed, and the copy shows the
    // installed table was not changed in place.
    const auto before = GeneratorData::dataProps();
    const GeneratorData::Table copy = *before;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            GeneratorData::parseSettings(c.xml, "bad.xml");
            ADD_FAILURE() << "no error";
        } catch (const GeneratorDataException& e) {
            EXPECT_EQ(e.file(), "bad.xml");
            EXPECT_TRUE(e.cause().contains(c.cause)) << e.what();
            EXPECT_TRUE(QString::fromStdString(e.what()).startsWith("bad.xml: "));
        }
        EXPECT_EQ(GeneratorData::dataProps(), before);
        EXPECT_EQ(*GeneratorData::dataProps(), copy);
    }

    // A missing file is reported under the full path given, with a cause beginning "cannot open".
    const QString missing = testsupport::fixturePath(QStringLiteral("gendata/does-not-exist.xml"));
    try {
        GeneratorData::parseFile(missing);
        ADD_FAILURE() << "no error";
    } catch (const GeneratorDataException& e) {
        EXPECT_EQ(e.file(), missing);
        EXPECT_TRUE(e.cause().startsWith("cannot open"));
    }
    EXPECT_EQ(*GeneratorData::dataProps(), copy);
    GeneratorData::reset();
}

// Data from anyone: a long list is read in full, an oversized one is refused with its reason, and
// neither changes what was in force before a refusal.
TEST(GeneratorDataLimits, OneHundredThousandBuildingRowsAreReadInFull)
{
    // A hundred thousand rows stay within the limits and are all kept in document order.
    GeneratorData::reset();
    GeneratorData::parseSettings(hostiledata::buildingRows(100000), "rows.xml");
    const auto buildings = GeneratorData::getBuildings();
    ASSERT_TRUE(buildings);
    ASSERT_EQ(buildings->size(), 100000u);
    EXPECT_EQ(buildings->back().type, "B99999");
    EXPECT_EQ(buildings->back().params.at("sv"), "199");
    GeneratorData::reset();
}

// Rows more than the memory budget holds are refused from what the rows read so far will take,
// while the document is still being read: a fault further on is never reached. Fewer of the same
// rows are read in full.
TEST(GeneratorDataLimits, RowsBeyondTheMemoryBudgetAreRefusedWhileTheyAreRead)
{
    // Starts from an empty table so the check after the refusal can show nothing was installed.
    GeneratorData::reset();
    QByteArray xml = hostiledata::fullBuildingRows(100000);
    // Guards that the generated document is this large, so the refusal can only come from the
    // rows.
    ASSERT_GT(xml.size(), 12 * 1000 * 1000);
    // Adds an unclosed element after the rows; reading to it would give a well-formedness error,
    // so the memory cause proves reading stopped first.
    xml.replace("</buildings>", "</buildings><unclosed>");
    try {
        GeneratorData::parseSettings(xml, "rows.xml");
        ADD_FAILURE() << "read";
    } catch (const GeneratorDataException& e) {
        EXPECT_EQ(e.cause().toStdString(), "the data would take more than 128 MB of memory");
    }
    EXPECT_TRUE(GeneratorData::dataProps()->empty());
    // The same rows at 40,000 fit the budget and are read in full.
    GeneratorData::parseSettings(hostiledata::fullBuildingRows(40000), "rows.xml");
    const auto buildings = GeneratorData::getBuildings();
    ASSERT_TRUE(buildings);
    EXPECT_EQ(buildings->size(), 40000u);
    EXPECT_EQ(buildings->back().params.at("densepack"), "false");
    GeneratorData::reset();
}

// Lookups by name reach elements at any depth, and an element inside several groups of one kind
// counts once.
TEST(GeneratorDataLimits, NestedGroupsCountEachElementOnce)
{
    // Elements are found by name at any depth: a building outside every buildings group is not
    // counted, and B, inside two buildings groups, appears once.
    GeneratorData::reset();
    GeneratorData::parseSettings(
        "<datagen><special_buildings options=\"Inn, inn\"/>"
        "<buildings><x><building type=\"A\"/><buildings><building type=\"B\"/></buildings></x></buildings>"
        "<building type=\"Outside\"/><buildings><building type=\"C\"/></buildings>"
        "<races><race name=\"r\" chance=\"5\"><races><race name=\"s\" chance=\"5\"/></races></race></races>"
        "<inn_tabs><inn_tabs><inn_tab name=\"T\" type=\"item\"><item type=\"Ale\" min=\"1\" max=\"2\"/></inn_tab>"
        "</inn_tabs></inn_tabs><deep><deeper><a_names options=\"X\"/></deeper></deep></datagen>",
        "nested.xml");
    const auto table = GeneratorData::dataProps();
    EXPECT_EQ(table->at("buildings"), GeneratorData::Value(QString("A\tB\tC")));
    EXPECT_EQ(table->at("races"), GeneratorData::Value(QString("r,s")));
    EXPECT_EQ(table->at("inn_tabs"), GeneratorData::Value(QStringList{"T"}));
    EXPECT_EQ(table->at("inn_tab.T.item.itemtypes"), GeneratorData::Value(QStringList{"Ale"}));
    EXPECT_EQ(table->at("a_names"), GeneratorData::Value(QStringList{"X"}));
    GeneratorData::reset();
}

// The file name is set too, so the checks can show a refusal changes neither the table nor the
// name in force.
TEST(GeneratorDataLimits, OversizedDataIsRefusedAndChangesNothing)
{
    GeneratorData::reset();
    GeneratorData::parseFile(testsupport::fixturePath(QStringLiteral("gendata/small.xml")));
    GeneratorData::setFilename(QStringLiteral("small.xml"));
    const auto before = GeneratorData::dataProps();
    const GeneratorData::Table copy = *before;

    // Two limits: the size of the input itself, and the memory the table built from it would take.
    const QString tooLarge = "the data is larger than 16 MB, the most generator data may hold";
    const QString tooMuchMemory = "the data would take more than 128 MB of memory";
    struct Case {
        const char* what;
        QByteArray xml;
        QString cause;
    };
    // oneLargeAttribute adds 39 bytes around the value (see the size check below), so
    // MAX_DATA_BYTES - 38 makes a document exactly one byte over.
    const std::vector<Case> cases = {
        {"one 50 MB attribute", hostiledata::oneLargeAttribute(50 * 1024 * 1024), tooLarge},
        {"one byte over the size", hostiledata::oneLargeAttribute(GeneratorData::MAX_DATA_BYTES - 38), tooLarge},
        {"a type copied into many keys", hostiledata::oneLargeType(12 * 1024 * 1024), tooMuchMemory},
        {"races nested around many cultures", hostiledata::nestedRaces(250, 20000), tooMuchMemory},
    };
    // Each case is written to the same path; Truncate keeps a shorter document from inheriting the
    // tail of a longer one.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath("hostile.xml");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(c.xml), c.xml.size());
        file.close();
        // Through a file, as the new-city dialog reads it, through the check that dialog makes
        // first, and from memory.
        for (int way = 0; way < 3; ++way) {
            try {
                if (way == 0)
                    GeneratorData::parseFile(path);
                else if (way == 1)
                    GeneratorData::checkFile(path);
                else
                    GeneratorData::parseSettings(c.xml, path);
                ADD_FAILURE() << "no refusal, way " << way;
            } catch (const GeneratorDataException& e) {
                EXPECT_EQ(e.file(), path);
                EXPECT_EQ(e.cause(), c.cause) << e.what();
            }
            // Checked after each of the three ways, so one way that installs a table cannot hide
            // behind another.
            EXPECT_EQ(GeneratorData::dataProps(), before);
            EXPECT_EQ(GeneratorData::filename(), "small.xml");
        }
    }
    EXPECT_EQ(*GeneratorData::dataProps(), copy);

    // The largest document allowed is read.
    const QByteArray largest = hostiledata::oneLargeAttribute(GeneratorData::MAX_DATA_BYTES - 39);
    ASSERT_EQ(largest.size(), GeneratorData::MAX_DATA_BYTES);
    GeneratorData::parseSettings(largest, "largest.xml");
    EXPECT_EQ(std::get<QStringList>(GeneratorData::dataProps()->at("quirks")).at(0).size(),
              GeneratorData::MAX_DATA_BYTES - 39);
    GeneratorData::reset();
}

// A device or a pipe reports the size 0 and may never end: only regular files are read, and a
// pipe is not waited on.
TEST(GeneratorDataLimits, SpecialFilesAreRefusedUnread)
{
    // /dev/zero, a FIFO and a directory are refused by both parseFile and checkFile with the same
    // cause, leaving the table as it was.
    GeneratorData::reset();
    GeneratorData::parseFile(testsupport::fixturePath(QStringLiteral("gendata/small.xml")));
    const auto before = GeneratorData::dataProps();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fifo = dir.filePath("data.xml");
    // No process writes into this FIFO, so a reader that opened it would block; the test only
    // finishes if the file's type is checked first.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& path : {QStringLiteral("/dev/zero"), fifo, dir.path()}) {
        SCOPED_TRACE(path.toStdString());
        for (int way = 0; way < 2; ++way) {
            try {
                if (way == 0)
                    GeneratorData::parseFile(path);
                else
                    GeneratorData::checkFile(path);
                ADD_FAILURE() << "no refusal, way " << way;
            } catch (const GeneratorDataException& e) {
                EXPECT_EQ(e.cause(), QStringLiteral("it is not a regular file"));
            }
        }
        EXPECT_EQ(GeneratorData::dataProps(), before);
    }
    GeneratorData::reset();
}

// After reset there is no file name; resourcePath places a name under the ":/mapgen/" Qt resource
// prefix.
TEST(GeneratorDataState, FilenameAndResourcePath)
{
    GeneratorData::reset();
    EXPECT_FALSE(GeneratorData::filename());
    GeneratorData::setFilename(QString("city-medieval-gensettings.properties"));
    EXPECT_EQ(GeneratorData::filename(), "city-medieval-gensettings.properties");
    EXPECT_EQ(GeneratorData::resourcePath("city-medieval-gensettings.properties"),
              ":/mapgen/city-medieval-gensettings.properties");
    GeneratorData::reset();
    EXPECT_FALSE(GeneratorData::filename());
}

} // namespace
