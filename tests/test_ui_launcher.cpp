// The memory-size launcher: its settings, the ceiling it reads, and how it starts the program and
// reports an abnormal end.
#include <gtest/gtest.h>

#include <optional>

#include "app/TownsketcherPB.h"
#include "compat/MemoryCeiling.h"
#include "test_ui_config_support.h"

// Checks the launcher's fixed list of memory choices: fifteen of them, each shown to the user as
// text such as "750 MB" and handed on as a setting such as "750m". Then checks how a setting text
// is turned into a byte count.
TEST(Launcher, SettingsAndMemoryCeiling)
{
    const auto values = TownsketcherPB::values();
    ASSERT_EQ(values.size(), 15);
    EXPECT_EQ(TownsketcherPB::string(values.first()), QStringLiteral("750 MB"));
    EXPECT_EQ(TownsketcherPB::setting(values.first()), QStringLiteral("750m"));
    EXPECT_EQ(TownsketcherPB::string(values.last()), QStringLiteral("16.0 GB"));
    EXPECT_EQ(TownsketcherPB::setting(TownsketcherPB::defaultSetting()), QStringLiteral("2500m"));
    EXPECT_EQ(TownsketcherPB::valueOf(QStringLiteral("MB10000")), TownsketcherPB::Setting::MB10000);
    EXPECT_FALSE(TownsketcherPB::valueOf(QStringLiteral("MB9000")));

    // Each case pairs a setting text with the byte count the parser must return, or with no value
    // when the text must be refused.
    struct Case {
        const char* text;
        std::optional<qint64> bytes;
    };
    // Worked numbers: "2500m" is 2500 << 20 = 2,621,440,000 bytes and "2g" is 2 << 30 =
    // 2,147,483,648. Surrounding blanks and a capital M are accepted. An empty text, a unit alone,
    // a number without a unit, a negative size and a count too large for 64 bits all give no
    // value.
    for (const Case& c : {Case{"2500m", 2500LL << 20}, Case{"2g", 2LL << 30}, Case{" 750M ", 750LL << 20},
                          Case{"", std::nullopt}, Case{"m", std::nullopt}, Case{"12", std::nullopt},
                          Case{"-5m", std::nullopt}, Case{"99999999999999999999m", std::nullopt}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(compat::MemoryCeiling::parse(QString::fromLatin1(c.text)), c.bytes);
    }
}

// Runs /bin/sh as the child, so the exit code and the environment the launcher passes can be
// checked without the real program.
TEST(Launcher, StartsTheChildWithTheCeilingAndReportsAnAbnormalEnd)
{
    auto prompter = std::make_shared<ConfigPrompter>();
    Prompter::setInstance(prompter);
    // The first case's command exits 0 only when the ceiling variable in the child's environment
    // holds the default setting "2500m". So a zero result proves the launcher set it.
    const QString check = QStringLiteral("test \"$%1\" = 2500m").arg(compat::MemoryCeiling::variableName());
    struct Case {
        QStringList arguments;
        int code;
        bool abnormal;
    };
    // A clean exit asks nothing. "exit 1" and a kill by signal both give 1, and each raises
    // exactly one "Abnormal Exit" question box.
    for (const Case& c : {Case{{QStringLiteral("-c"), check}, 0, false},
                          Case{{QStringLiteral("-c"), QStringLiteral("exit 1")}, 1, true},
                          Case{{QStringLiteral("-c"), QStringLiteral("kill -9 $$")}, 1, true}}) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        // Cleared for each case, so each case's checks see only the boxes it raised itself.
        prompter->asked.clear();
        EXPECT_EQ(TownsketcherPB::launch(QStringLiteral("/bin/sh"), c.arguments, TownsketcherPB::defaultSetting()),
                  c.code);
        if (c.abnormal) {
            ASSERT_EQ(prompter->titles(), QStringList{QStringLiteral("Townsketcher: Abnormal Exit")});
            EXPECT_EQ(prompter->boxes()[0].text, TownsketcherPB::abnormalExitText());
            EXPECT_EQ(prompter->boxes()[0].type, Prompter::Kind::Question);
        } else {
            EXPECT_TRUE(prompter->asked.empty());
        }
    }
    // "Why?" explains with a question box too.
    prompter->asked.clear();
    TownsketcherPB::explainWhy();
    ASSERT_EQ(prompter->titles(), QStringList{QStringLiteral("Why Set Memory?")});
    EXPECT_EQ(prompter->boxes()[0].type, Prompter::Kind::Question);
    EXPECT_EQ(prompter->boxes()[0].text, TownsketcherPB::whyText());

    prompter->asked.clear();
    // A program path that does not exist gives a non-zero result and a "Could Not Start" box, not
    // an abnormal-exit one.
    EXPECT_NE(TownsketcherPB::launch(QStringLiteral("/no/such/townsketcher"), {}, TownsketcherPB::defaultSetting()), 0);
    EXPECT_EQ(prompter->titles(), QStringList{QStringLiteral("Townsketcher Could Not Start")});
    // Drops the shared prompter, so later tests do not record into this one.
    Prompter::setInstance(nullptr);
}
