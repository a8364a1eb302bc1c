// The packaged generator data files: they parse, every building has its parameters, and every
// query answers from the authored content.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "compat/NumberText.h"
#include "model/GeneratorData.h"

#include <QFile>
#include <QSet>

using mapgen::model::GeneratorData;

namespace {

// Looks up a key in the shared data table and returns an empty list when the key is absent.
// std::get throws std::bad_variant_access if the key holds another kind of value, so a key stored
// with the wrong type fails the test instead of reading as empty.
QStringList listOf(const QString& key)
{
    const auto table = GeneratorData::dataProps();
    auto it = table->find(key);
    return it == table->end() ? QStringList() : std::get<QStringList>(it->second);
}

// Same lookup for text values. A missing key gives an empty QString, so isEmpty checks below
// cannot tell an absent key from an empty one.
QString stringOf(const QString& key)
{
    const auto table = GeneratorData::dataProps();
    auto it = table->find(key);
    return it == table->end() ? QString() : std::get<QString>(it->second);
}

// Runs once per packaged file. Each instance resets the process-wide data both before parsing and
// after the test, so no instance sees keys left behind by another.
class PackagedGeneratorData : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        // Reset first: parsing reads over whatever table is in force, and keys from earlier tests
        // would otherwise stay in it (see the last test of this file).
        GeneratorData::reset();
        GeneratorData::parseFile(testsupport::resourcePath(QString::fromLatin1(GetParam())));
    }
    void TearDown() override { GeneratorData::reset(); }
};

TEST_P(PackagedGeneratorData, EveryQueryAnswersFromTheAuthoredContent)
{
    // The fixed seed 2024 keeps the random name and person draws below the same from run to run.
    testsupport::RandomGuard guard(std::make_shared<compat::SeededRandom>(2024));

    // Buildings: the fifty rows with all their parameters; the misspelled arena row is not one of them.
    const auto buildings = GeneratorData::getBuildings();
    ASSERT_TRUE(buildings);
    ASSERT_EQ(buildings->size(), 50u);
    std::map<QString, std::map<QString, QString>> byType;
    for (const auto& b : *buildings) {
        SCOPED_TRACE(b.type.toStdString());
        // The seven keys are exactly the ones read below. at() throws std::out_of_range for a
        // missing key, which gtest reports as a failure.
        ASSERT_EQ(b.params.size(), 7u);
        EXPECT_GT(compat::parseDouble(b.params.at("sv")), 0.0);
        EXPECT_NO_THROW(compat::parseInt(b.params.at("size")));
        EXPECT_EQ(b.params.at("distance"), "12");
        EXPECT_EQ(b.params.at("densepack"), "false");
        EXPECT_TRUE(QStringList({"any", "near", "away"}).contains(b.params.at("placement")));
        EXPECT_TRUE(QStringList({"true", "false"}).contains(b.params.at("onroad")));
        EXPECT_TRUE(QStringList({"true", "false"}).contains(b.params.at("isfarm")));
        // Keyed by type, so a duplicated type would keep only its last row.
        byType[b.type] = b.params;
    }
    // count is used here because operator[] on the next lines inserts an empty entry for a missing
    // type, and that entry would compare as "" instead of failing here.
    EXPECT_EQ(byType.count("Arena"), 0u);
    EXPECT_EQ(byType["Market"]["size"], "350");
    EXPECT_EQ(byType["Castle"]["size"], "200");
    EXPECT_EQ(byType["Castle"]["placement"], "near");
    EXPECT_EQ(byType["Farm-Large"]["sv"], "30");
    EXPECT_EQ(byType["Barn"]["onroad"], "false");
    EXPECT_EQ(byType["Barn"]["isfarm"], "true");
    EXPECT_EQ(byType["Tannery"]["placement"], "away");
    EXPECT_EQ(byType["Shoemaker"]["sv"], "150");
    EXPECT_EQ(GeneratorData::getRemainingBuildings().size(), 4);   // no filler list: the default houses
    EXPECT_EQ(GeneratorData::getVegetation().size(), 5);

    // Option lists.
    EXPECT_GE(listOf("occupations").size(), 24);
    EXPECT_GE(listOf("quirks").size(), 100);
    EXPECT_EQ(listOf("adventurer_backgrounds").size(), 11);

    // Races, cultures and name sets.
    const QStringList races = stringOf("races").split(',');
    // QStringList equality compares in order, so this also fixes the order of the races.
    EXPECT_EQ(races, (QStringList{"human", "dwarf", "elf", "gnome", "halfling", "half-elf", "half-orc"}));
    int chances = 0;
    for (const QString& race : races) {
        chances += compat::parseInt(stringOf(race + ".chance"));
        EXPECT_FALSE(stringOf("nameset." + race + ".minAge").isEmpty());
        EXPECT_FALSE(stringOf("nameset." + race + ".maxAge").isEmpty());
    }
    // Each race's chance is read as an integer, and together they must come to exactly 100.
    EXPECT_EQ(chances, 100);
    // Culture names are not race names: humans use english (and spanish in the medieval file), and
    // half-orcs use halforc.
    for (const char* culture : {"english", "dwarven", "elven", "gnome", "halfling", "halforc", "spanish"}) {
        for (const char* sex : {"_male", "_female"}) {
            const QString key = QStringLiteral("nameset.") + culture + sex;
            SCOPED_TRACE(key.toStdString());
            const QStringList names = stringOf(key).split(',');
            EXPECT_GE(names.size(), 40);
            // Building a set drops repeated names, so equal sizes mean that no name appears twice
            // in one list.
            EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size());
        }
        EXPECT_TRUE(stringOf(QStringLiteral("nameset.") + culture + "_surname").isEmpty());
    }

    // Generated names use only word lists that exist.
    for (int i = 0; i < 100; ++i) {
        for (const char* type : {"Inn", "Shop"}) {
            const QString name = GeneratorData::getName(QString::fromLatin1(type));
            EXPECT_FALSE(name.contains("not found")) << name.toStdString();
            // Every generated name carries a trailing space.
            EXPECT_TRUE(name.endsWith(' '));
        }
    }
    // A type with no name pattern comes back as the type itself.
    EXPECT_EQ(GeneratorData::getName(QString("Tavern")), "Tavern");

    // People: every race turns up, names come from their culture, rows have seven cells.
    QSet<QString> seenRaces;
    for (int i = 0; i < 400; ++i) {
        // Each call asks for two tab-separated rows. The third argument alternates between calls
        // so both of its values are covered.
        const QStringList rows = GeneratorData::getPerson(2, std::nullopt, i % 2 == 0, 0.5);
        ASSERT_EQ(rows.size(), 2);
        for (const QString& row : rows) {
            const QStringList cells = row.split('\t');
            ASSERT_EQ(cells.size(), 7) << row.toStdString();
            EXPECT_FALSE(cells[0].isEmpty());
            // cells[2] picks the culture's name set and cells[3]'s "Female" prefix picks the list.
            // contains matches a substring of the comma-joined set.
            EXPECT_TRUE(stringOf("nameset." + cells[2] + (cells[3].startsWith("Female") ? "_female" : "_male"))
                            .contains(cells[0]));
            EXPECT_TRUE(cells[5].contains(" and "));
            seenRaces.insert(cells[1]);
        }
    }
    // 400 calls give 800 people, and every race, including one with a 5% chance in the medieval
    // file, must turn up at least once.
    EXPECT_EQ(seenRaces.size(), races.size());

    // Note data for every special building: a description, then tables of well-formed rows.
    const QStringList special = listOf("special_buildings");
    EXPECT_EQ(special.size(), 48);
    int personRows = 0, itemRows = 0;
    for (const QString& entry : special) {
        SCOPED_TRACE(entry.toStdString());
        // Each entry is a title paired with a value. The first is the description, and the rest
        // hold table rows whose first row is a header.
        const auto data = GeneratorData::getNoteData(entry);
        ASSERT_TRUE(data);
        ASSERT_GE(data->size(), 2u);
        EXPECT_EQ(data->front().first, "Description");
        for (std::size_t i = 1; i < data->size(); ++i) {
            const QStringList rows = std::get<QStringList>((*data)[i].second);
            if (rows.isEmpty())
                continue;
            // The header decides the row width: person tables have seven cells and item tables
            // have three (item, price and one more).
            const bool people = rows.front() == GeneratorData::PERSON_HEADER;
            EXPECT_TRUE(people || rows.front().startsWith("Item\tPrice")) << rows.front().toStdString();
            for (const QString& row : rows.mid(1)) {
                const QStringList cells = row.split('\t');
                ASSERT_EQ(cells.size(), people ? 7 : 3) << row.toStdString();
                (people ? personRows : itemRows) += 1;
                if (!people) {
                    EXPECT_TRUE(cells[1] == "varies" || cells[1].endsWith("gp") || cells[1].endsWith("sp") ||
                                cells[1].endsWith("cp"))
                        << row.toStdString();
                }
            }
        }
    }
    // More than one person row per special building on average across the 48.
    EXPECT_GT(personRows, 48);
    EXPECT_GT(itemRows, 100);
    // Granary is not a special building, so it has no notes. Arena has notes even though its
    // building row is not counted.
    EXPECT_FALSE(GeneratorData::getNoteData("Granary"));
    EXPECT_TRUE(GeneratorData::getNoteData("Arena"));
}

// The instance names follow the order of the two values: index 0 is the medieval file.
INSTANTIATE_TEST_SUITE_P(Files, PackagedGeneratorData,
                         ::testing::Values("city-medieval-gensettings.properties",
                                           "city-fantasy-gensettings.properties"),
                         [](const auto& info) { return std::string(info.index == 0 ? "Medieval" : "Fantasy"); });

TEST(PackagedGeneratorDataMedieval, RacesAsGiven)
{
    GeneratorData::reset();
    GeneratorData::parseFile(testsupport::resourcePath("city-medieval-gensettings.properties"));
    const auto table = GeneratorData::dataProps();
    EXPECT_EQ(stringOf("human.chance"), "40");
    EXPECT_EQ(stringOf("human.cultures"), "english,spanish");
    // This key holds an int, not text, so the table mixes value types. std::get<int> would throw
    // if it were stored as a string.
    EXPECT_EQ(std::get<int>(table->at("human.spanish.chance")), 0);
    EXPECT_EQ(stringOf("half-orc.chance"), "5");
    EXPECT_EQ(stringOf("nameset.elf.maxAge"), "350");
    EXPECT_EQ(stringOf("half-elf.cultures"), "english");
    EXPECT_EQ(listOf("occupations").size(), 24);
    EXPECT_EQ(listOf("tarnish_words"), (QStringList{"Bright", "Tarnished", "Rusty"}));
    EXPECT_EQ(listOf("number_words"), (QStringList{"Two", "Three", "Five", "Ten"}));
    EXPECT_EQ(listOf("coin_words").size(), 7);
    EXPECT_EQ(listOf("coins_words").size(), 8);
    EXPECT_EQ(listOf("inn_names").size(), 12);
    EXPECT_EQ(listOf("shop_names").size(), 4);
    EXPECT_EQ(listOf("inn_tabs"), (QStringList{"Staff", "Patrons", "Rooms", "Food", "Drink"}));
    EXPECT_EQ(listOf("market_tabs").front(), "Booths");
    EXPECT_EQ(listOf("farm-large_tabs").front(), "Residents");
    // Left reset so later tests start from an empty table.
    GeneratorData::reset();
}

// Every map load reads the packaged data again, over whatever table is in force: each reading must
// give what reading those bytes over that table gives, however often the same data was read before.
TEST(PackagedGeneratorDataMedieval, ReadingAgainDependsOnTheBytesAndTheTableInForce)
{
    const QString name = QStringLiteral("city-medieval-gensettings.properties");
    // The raw bytes are read so they can be edited and passed to parseSettings under the same
    // path.
    const QString resource = GeneratorData::resourcePath(name);
    QFile file(resource);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray packaged = file.readAll();

    GeneratorData::reset();
    GeneratorData::parseResource(name);
    // The table from one plain reading is the reference for every comparison below.
    const GeneratorData::Table plain = *GeneratorData::dataProps();
    EXPECT_EQ(stringOf("human.chance"), "40");
    GeneratorData::reset();
    GeneratorData::parseResource(name);
    // A second reset-and-read gives an equal table.
    EXPECT_EQ(*GeneratorData::dataProps(), plain);

    // Other bytes under the packaged name are read as they stand.
    QByteArray edited = packaged;
    edited.replace(R"(<race name="human" chance="40")", R"(<race name="human" chance="41")");
    // QByteArray::replace leaves the bytes unchanged when the pattern is missing, so this guards
    // that the edit happened.
    ASSERT_NE(edited, packaged);
    GeneratorData::reset();
    GeneratorData::parseSettings(edited, resource);
    EXPECT_EQ(stringOf("human.chance"), "41");
    GeneratorData::reset();
    // Reading the packaged resource again brings back 40. Nothing of the edited reading remains.
    GeneratorData::parseResource(name);
    EXPECT_EQ(*GeneratorData::dataProps(), plain);

    // Over a table holding other keys: those stay, the packaged keys join and replace them.
    GeneratorData::Table other = {{QStringLiteral("extra_key"), QStringLiteral("kept")},
                                  {QStringLiteral("human.chance"), QStringLiteral("99")}};
    // Two rounds show the result does not depend on how often the same bytes were read.
    for (int reading = 0; reading < 2; ++reading) {
        SCOPED_TRACE(reading);
        // Each round installs a fresh copy of the two-key table as the one in force.
        GeneratorData::restore(std::make_shared<GeneratorData::Table>(other), std::nullopt);
        GeneratorData::parseSettings(packaged, resource);
        // human.chance is replaced by the packaged 40, and extra_key survives alongside the
        // packaged keys.
        GeneratorData::Table expected = plain;
        expected[QStringLiteral("extra_key")] = QStringLiteral("kept");
        EXPECT_EQ(*GeneratorData::dataProps(), expected);
    }

    GeneratorData::reset();
    GeneratorData::parseResource(name);
    EXPECT_EQ(*GeneratorData::dataProps(), plain);
    GeneratorData::reset();
}

} // namespace
