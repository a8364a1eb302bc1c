// The packaged room-description table and the random room description drawn from it.
#include <gtest/gtest.h>

#include <QSet>
#include <functional>

#include "compat/Random.h"
#include "model/Note.h"
#include "TestSupport.h"

using mapgen::model::Note;

namespace {

// The eight rooms the packaged table must define at top level; the first test requires its set of
// top-level room keys to equal exactly these, and the other tests walk or describe each of them.
const QStringList kRooms = {"AUDIENCE_HALL",   "BARRACKS",     "DINING_HALL",       "KITCHEN",
                            "LABORATORY",      "NOBLES_CHAMBERS", "SERVANTS_CHAMBERS", "STORAGE"};

} // namespace

TEST(RoomDescriptions, PackagedTableIsComplete)
{
    const auto table = Note::readRoomDescriptions(QStringLiteral(":/mapgen/cryptsketcher.properties"));
    ASSERT_TRUE(table.has_value());

    QSet<QString> rooms;
    for (const QString& key : table->keys()) {
        // A room key is "<room>.points" with no dot before the suffix: chopped(7) drops the seven
        // characters of ".points", so "KITCHEN.points" yields "KITCHEN", while
        // "KITCHEN.a.1.points" is skipped because "KITCHEN.a.1" holds a dot.
        if (key.endsWith(QLatin1String(".points")) && !key.chopped(7).contains(QLatin1Char('.')))
            rooms.insert(key.chopped(7));
    }
    EXPECT_EQ(rooms, QSet<QString>(kRooms.begin(), kRooms.end()));

    // Every point reachable from a room has a count and every alternative it counts; sentences
    // begin with "*".
    QSet<QString> reached;
    int points = 0;
    // Recursive walk, held in a std::function so the lambda can call itself: each comma-separated
    // point p under prefix needs an integer count n of at least 1 at prefix.p.num and alternatives
    // prefix.p.1 to prefix.p.n, and an alternative with its own ".points" key is walked in turn.
    std::function<void(const QString&)> walk = [&](const QString& prefix) {
        reached.insert(prefix + QStringLiteral(".points"));
        for (const QString& p : table->value(prefix + QStringLiteral(".points")).split(QLatin1Char(','))) {
            ++points;
            const QString base = prefix + QLatin1Char('.') + p;
            reached.insert(base + QStringLiteral(".num"));
            bool ok = false;
            const int n = table->value(base + QStringLiteral(".num")).toInt(&ok);
            // A failed assertion here returns from the current walk call only; the test goes on
            // and reports the failure.
            ASSERT_TRUE(ok && n >= 1) << base.toStdString();
            for (int i = 1; i <= n; ++i) {
                const QString alt = base + QLatin1Char('.') + QString::number(i);
                ASSERT_TRUE(table->contains(alt)) << alt.toStdString();
                reached.insert(alt);
                const QString sentence = table->value(alt);
                EXPECT_TRUE(sentence.isEmpty() || sentence.startsWith(QLatin1Char('*'))) << alt.toStdString();
                if (table->contains(alt + QStringLiteral(".points")))
                    walk(alt);
            }
        }
    };
    for (const QString& room : kRooms)
        walk(room);
    // The total over all eight rooms and every nested alternative they reach, each point counted
    // once per key path.
    EXPECT_EQ(points, 39);
    // No key lies outside what the rooms reach (a misspelt key would never be drawn).
    for (const QString& key : table->keys())
        EXPECT_TRUE(reached.contains(key)) << key.toStdString();
}

TEST(RoomDescriptions, FirstNoteFindsThePackagedTable)
{
    // Clears the cached table, so constructing the note must load it again, and the captured
    // stdout shows whether that load reported a failure.
    Note::resetStatics();
    testing::internal::CaptureStdout();
    Note note(1, 2, QStringLiteral("Cellar"), QString(), mapgen::model::NoteDescription{});
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("Unable to load properties."), std::string::npos);
    ASSERT_NE(Note::cryptsketcher_props, nullptr);
    EXPECT_EQ(Note::cryptsketcher_props->value(QStringLiteral("KITCHEN.points")), QStringLiteral("a,b,c,d,e"));
    // Cleared again so later tests do not start with this table already cached.
    Note::resetStatics();
}

TEST(RoomDescriptions, BuildDrawsOneAlternativePerPointInOrder)
{
    const QMap<QString, QString> table{
        {"R.points", "a,b,c,d"},
        {"R.a.num", "2"},
        {"R.a.1", "*First a."},
        {"R.a.2", "*Second a."},
        {"R.b.num", "3"},
        {"R.b.1", "*First b."},
        {"R.b.2", ""},
        {"R.b.2.points", "x"},
        {"R.b.2.x.num", "1"},
        {"R.b.2.x.1", "*Nested under an empty alternative."},
        {"R.b.3", "*Third b."},
        // c has no count: skipped without a draw.
        {"R.c.1", "*Never."},
        {"R.d.num", "many"}, // not a number: skipped without a draw
        {"E.points", ""},
    };
    struct Case {
        const char* name;
        QString prefix;
        QList<double> draws;
        QString expected;
    };
    // Traced with the table above: in "empty alternative", 0.5 picks the second of a's two
    // alternatives and 0.4 the second of b's three, which is empty and adds no line but opens its
    // point x, whose single alternative takes the 0.0; c and d never draw.
    const Case cases[] = {
        {"first of each", "R", {0.0, 0.0}, "*First a.\n*First b.\n"},
        {"last of each", "R", {0.99, 0.99}, "*Second a.\n*Third b.\n"},
        {"empty alternative still opens its points", "R", {0.5, 0.4, 0.0}, "*Second a.\n*Nested under an empty alternative.\n"},
        {"no points key", "Z", {}, ""},
        {"empty points", "E", {}, ""},
    };
    for (const Case& c : cases) {
        auto scripted = std::make_shared<compat::ScriptedRandom>(c.draws);
        testsupport::RandomGuard guard(scripted);
        EXPECT_EQ(Note::buildRoomDesc(table, c.prefix), c.expected) << c.name;
        // Each case must use exactly its scripted draws, so skipped points and missing point keys
        // draw nothing.
        EXPECT_EQ(scripted->remaining(), 0) << c.name;
    }
}

TEST(RoomDescriptions, EveryPackagedRoomDescribesItself)
{
    const auto table = Note::readRoomDescriptions(QStringLiteral(":/mapgen/cryptsketcher.properties"));
    ASSERT_TRUE(table.has_value());
    // A fixed seed makes the twenty descriptions per room the same on every run.
    testsupport::RandomGuard guard(std::make_shared<compat::SeededRandom>(7));
    for (const QString& room : kRooms) {
        for (int i = 0; i < 20; ++i) {
            const QString text = Note::buildRoomDesc(*table, room);
            ASSERT_FALSE(text.isEmpty()) << room.toStdString();
            EXPECT_TRUE(text.endsWith(QLatin1Char('\n')));
            for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                EXPECT_TRUE(line.startsWith(QLatin1Char('*'))) << line.toStdString();
        }
    }
}
