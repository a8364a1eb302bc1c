// Name construction from the syllable tables, the packaged name data, and faulty name data.
#include <gtest/gtest.h>

#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "TestSupport.h"
#include "compat/Properties.h"
#include "compat/Random.h"
#include "world/WorldBook.h"

using compat::ScriptedRandom;
using testsupport::RandomGuard;
using worldbook::NameDataException;
using worldbook::WorldBook;

namespace {

// The packaged table, key by key, as it must ship.
const QMap<QString, QString>& expectedNameData()
{
    static const QMap<QString, QString> m = {
        {"Languages", "Chinese, English, Spanish, Indian"},
        {"Language.Syllables.English", "1,2,3,4"},
        {"Language.Syllables.English.1", "A,Birm,Chi,Cov,Ed,Ex,Glou,Lan,Lei,Lic,Mar,New,Nott,Ox,Pet,Sal,South,Sund,West,Win"},
        {"Language.Syllables.English.2", "amp,bang,ber,cam,cari,carl,cas,cest,chest,dur,en,et,in,ing,is,lich,lon,minst,new,ply,ver"},
        {"Language.Syllables.English.3", "dee,deen,dom,or,er,tle,try,borough,bridge,burgh,bury,derry,field,ford,ham,isle,land,port,pool,ton"},
        {"Language.Syllables.English.4", "dee,deen,dom,or,er,tle,try,ford,ham"},
        {"Language.Syllables.Indian", "1"},
        {"Language.Syllables.Indian.1", "ba,ban,brah,cha,chan,chi,da,de,di,don,dra,gar,gi,gu,jah,jay,ka,ki,ko,la,li,lu,ma,mil,mu,na,nam,ni,pa,pal,pe,pu,pur,put,ra,ri,rim,ru,sa,san,ta,tan,tek,ti,tin,tu,va,ve,vi,yan"},
        {"Language.Syllables.Spanish", "Pre,1,2,3"},
        {"Language.Syllables.Spanish.Pre", "San ,Los ,Las ,El ,Santa "},
        {"Language.Syllables.Spanish.1", "an,fran,veg,di,pas,mar,ros,albu,fer,hermi,manza,zihuaense"},
        {"Language.Syllables.Spanish.2", "ton,cis,gel,eg,quer,nand,sill,nill,tan,nad"},
        {"Language.Syllables.Spanish.3", "io,co,es,as,o,a,que,ejo"},
        {"Language.Syllables.Chinese", "1,2,3,4,5"},
        {"Language.Syllables.Chinese.1", "bei,nan,dong,xi,xhong,jing,zhou,zun,shu,yu"},
        {"Language.Syllables.Chinese.2", "yi,er,san,si,wu,liu,qi,ba,jiu,shi"},
        {"Language.Syllables.Chinese.3", "bai,hei,hong,huang,huide,juhong,jan,lu,yin,zi"},
        {"Language.Syllables.Chinese.4", "chang,gan,lao,leng,ning,qing,shi,xin,yun,zhe"},
        {"Language.Syllables.Chinese.5", "chuan,dao,guang,hai,he,hu,jiang,men,shan,shulin"},
        {"Language.Construction.English", "1:.50,2:.17,3:.17,4:16"},
        {"Language.Construction.Place.English", "5:.34,6:.34,7:.16,8:.16"},
        {"Language.Construction.English.1", "1,2,4"},
        {"Language.Construction.English.2", "1,2"},
        {"Language.Construction.English.3", "1,4"},
        {"Language.Construction.English.4", "2,4"},
        {"Language.Construction.English.5", "1,2,3"},
        {"Language.Construction.English.6", "1,2"},
        {"Language.Construction.English.7", "1,3"},
        {"Language.Construction.English.8", "2,3"},
        {"Language.Construction.Indian", "1:.20,2:.25,3:.25,4:20,5:10"},
        {"Language.Construction.Place.Indian", "1:.20,2:.25,3:.25,4:20,5:10"},
        {"Language.Construction.Indian.1", "+,+"},
        {"Language.Construction.Indian.2", "+,+,+"},
        {"Language.Construction.Indian.3", "+,+,+,+"},
        {"Language.Construction.Indian.4", "+,+,+,+"},
        {"Language.Construction.Indian.5", "+,+,+,+,+"},
        {"Language.Construction.Spanish", "1:.50,2:.33,3:.17"},
        {"Language.Construction.Place.Spanish", "1:.25,2:.16,3:.9,4:.25,5:.16,6:.9"},
        {"Language.Construction.Spanish.1", "1,2,3"},
        {"Language.Construction.Spanish.2", "1,3"},
        {"Language.Construction.Spanish.3", "2,3"},
        {"Language.Construction.Spanish.4", "Pre1,2,3"},
        {"Language.Construction.Spanish.5", "Pre,1,3"},
        {"Language.Construction.Spanish.6", "Pre,2,3"},
        {"Language.Construction.Chinese", "1:1.0"},
        {"Language.Construction.Place.Chinese", "1:1.0"},
        {"Language.Construction.Chinese.1", "+,+"},
    };
    return m;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

} // namespace

TEST(WorldBookNameData, PackagedFileHoldsTheTableWithCrLfLinesAndTrailingBlanks)
{
    const QByteArray bytes = readAll(testsupport::resourcePath("worldbook.properties"));
    ASSERT_FALSE(bytes.isEmpty());
    // The embedded copy is the same file.
    EXPECT_EQ(readAll(WorldBook::NAME_DATA_RESOURCE), bytes);

    // Every line ends in CR LF; no lone CR or LF anywhere.
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r') {
            ASSERT_TRUE(i + 1 < bytes.size() && bytes[i + 1] == '\n') << "lone CR at " << i;
        }
        if (bytes[i] == '\n') {
            ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "lone LF at " << i;
        }
    }
    // The Pre list keeps its blanks, including the one at the very end of its line.
    EXPECT_TRUE(bytes.contains("Language.Syllables.Spanish.Pre=San ,Los ,Las ,El ,Santa \r\n"));

    const compat::Properties props = compat::Properties::fromLatin1(bytes);
    EXPECT_EQ(props.size(), 47);
    QMap<QString, QString> read;
    for (const auto& [key, value] : props.entries())
        read.insert(key, value);
    EXPECT_EQ(read, expectedNameData());
}

TEST(WorldBookNameData, LoadingFillsTheLanguageNamesTrimmedInFileOrder)
{
    WorldBook::NAME_TYPES.clear();
    WorldBook book;
    EXPECT_EQ(WorldBook::NAME_TYPES, QStringList({"Chinese", "English", "Spanish", "Indian"}));
    EXPECT_EQ(WorldBook::VERSION, "0.3");
}

// Hand-worked names: the draws in order (rule, then per part the list draw for "+" and the syllable draw).
TEST(WorldBookNames, HandWorkedNamesFromTheShippedTables)
{
    WorldBook book;
    struct Case {
        const char* language;
        QList<double> draws;
        const char* name;
    } cases[] = {
        // Rule 1 (1,2,4): first syllable of each list.
        {"English", {0.1, 0.0, 0.0, 0.0}, "Aampdee"},
        // 0.5 is not below the first running sum, so rule 2 (1,2): Birm + ber.
        {"English", {0.5, 0.05, 0.1}, "Birmber"},
        // Rule 3 (1,4) from 0.67.
        {"English", {0.7, 0.95, 0.9}, "Winham"},
        // Rule 4 (2,4), its likelihood "16" taken as sixteen: a lower-case first syllable is capitalised.
        {"English", {0.999, 0.0, 0.5}, "Amper"},
        {"Spanish", {0.2, 0.0, 0.0, 0.0}, "Antonio"},
        {"Spanish", {0.6, 0.45, 0.0}, "Mario"},
        // The running sum reaches exactly 1 with rule 3 (2,3).
        {"Spanish", {0.9999, 0.1, 0.5}, "Ciso"},
        // Two lists picked among five, then a syllable of each.
        {"Chinese", {0.5, 0.0, 0.0, 0.99, 0.95}, "Beishulin"},
        // Both syllables from the same list.
        {"Chinese", {0.3, 0.2, 0.5, 0.2, 0.0}, "Liuyi"},
        {"Indian", {0.1, 0.0, 0.0, 0.0, 0.98}, "Bayan"},
        {"Indian", {0.3, 0.0, 0.02, 0.0, 0.0, 0.0, 0.5}, "Banbana"},
        // The highest draws still pick rule 4: four syllables, never five.
        {"Indian", {0.9999, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.99}, "Bababayan"},
    };
    for (const Case& c : cases) {
        auto source = std::make_shared<ScriptedRandom>(c.draws);
        RandomGuard guard(source);
        EXPECT_EQ(book.getName(c.language), c.name) << c.language << " " << c.name;
        EXPECT_EQ(source->remaining(), 0) << c.name;
    }
}

TEST(WorldBookNames, NoLanguagePicksOneFirst)
{
    WorldBook book;
    // 0.3 of four languages is English; then rule 4: amp + dee.
    auto source = std::make_shared<ScriptedRandom>(QList<double>{0.3, 0.9, 0.0, 0.0});
    RandomGuard guard(source);
    EXPECT_EQ(book.getName(QString()), "Ampdee");
    EXPECT_EQ(source->remaining(), 0);
}

namespace {

compat::Properties nameData(const QString& text)
{
    return compat::Properties::fromText(text);
}

// One language whose ordinary rule takes a syllable of the "Pre" list, which ends in a blank.
const char* const PREFIXED = "Languages= Spanish \r\n"
                             "Language.Syllables.Spanish=Pre,1\r\n"
                             "Language.Syllables.Spanish.Pre=San ,Los ,Las ,El ,Santa \r\n"
                             "Language.Syllables.Spanish.1=an,fran,veg\r\n"
                             "Language.Construction.Spanish=1:1\r\n"
                             "Language.Construction.Place.Spanish=1:.5,2:.5\r\n"
                             "Language.Construction.Spanish.1=Pre,1\r\n"
                             "Language.Construction.Spanish.2=Pre1,1\r\n";

} // namespace

TEST(WorldBookNames, SyllableKeepsItsTrailingBlank)
{
    WorldBook book(nameData(PREFIXED));
    EXPECT_EQ(WorldBook::NAME_TYPES, QStringList{"Spanish"});
    auto source = std::make_shared<ScriptedRandom>(QList<double>{0.5, 0.99, 0.4, 0.0, 0.0, 0.4});
    RandomGuard guard(source);
    // "Santa " + "fran", and "San " + "an": the blank stays between the words.
    EXPECT_EQ(book.getName("Spanish"), "Santa fran");
    EXPECT_EQ(book.getName("Spanish"), "San fran");
    EXPECT_EQ(source->remaining(), 0);
}

TEST(WorldBookNames, PlaceRulesShareThePartsAndAFaultyPartIsReported)
{
    WorldBook book(nameData(PREFIXED));
    {
        // Place rule 1 uses the parts of rule 1.
        RandomGuard guard(std::make_shared<ScriptedRandom>(QList<double>{0.2, 0.5, 0.0}));
        EXPECT_EQ(book.getName("Spanish", true), "Las an");
    }
    {
        // Place rule 2 names the list "Pre1", which the language does not declare.
        RandomGuard guard(std::make_shared<ScriptedRandom>(QList<double>{0.7}));
        EXPECT_THROW(book.getName("Spanish", true), NameDataException);
    }
    {
        // Place rules are checked as they build: one that outgrows the bound is refused, not built.
        QString text = "Languages=X\nLanguage.Syllables.X=1\nLanguage.Syllables.X.1=" + QString(60, 'a') + "\n"
                       "Language.Construction.X=1:1\nLanguage.Construction.Place.X=2:1\n"
                       "Language.Construction.X.1=1\nLanguage.Construction.X.2=1,1,1,1\n";
        WorldBook longNames(nameData(text));
        RandomGuard guard(std::make_shared<compat::SeededRandom>(1));
        EXPECT_EQ(longNames.getName("X").size(), 60);
        EXPECT_THROW(longNames.getName("X", true), NameDataException);
    }
}

TEST(WorldBookNames, RulesThatNeverReachTheDrawGiveNoName)
{
    WorldBook book(nameData("Languages=X\n"
                            "Language.Syllables.X=1\nLanguage.Syllables.X.1=a\n"
                            "Language.Construction.X=1:.2,2:.3\n"
                            "Language.Construction.X.1=1\nLanguage.Construction.X.2=1,1\n"));
    auto source = std::make_shared<ScriptedRandom>(QList<double>{0.6, 0.1, 0.0});
    RandomGuard guard(source);
    EXPECT_EQ(book.getName("X"), "no name");
    // The rule draw alone was used; a lower draw then builds a name.
    EXPECT_EQ(book.getName("X"), "A");
}

TEST(WorldBookNameData, FaultyNameDataIsRefusedWhenLoaded)
{
    const QString good = "Languages=X\n"
                         "Language.Syllables.X=1\nLanguage.Syllables.X.1=a,b\n"
                         "Language.Construction.X=1:1\nLanguage.Construction.X.1=1,1\n";
    ASSERT_NO_THROW(WorldBook{nameData(good)});
    // Two syllables of 100 characters make the longest name a rule may build.
    ASSERT_NO_THROW(WorldBook{nameData(QString(good).replace("X.1=a,b", "X.1=a," + QString(100, 'b')))});
    struct Case {
        const char* why;
        QString text;
    } cases[] = {
        {"empty", ""},
        {"no languages entry", QString(good).replace("Languages=X", "Langs=X")},
        {"no language names", QString(good).replace("Languages=X", "Languages= , ")},
        {"language without syllable lists", QString(good).replace("Languages=X", "Languages=X,Y")},
        {"declared list missing", QString(good).replace("Syllables.X=1", "Syllables.X=1,2")},
        {"list without syllables", QString(good).replace("X.1=a,b", "X.1=,")},
        {"no rules", QString(good).replace("Construction.X=1:1", "Construction.Y=1:1")},
        {"rule without likelihood", QString(good).replace("Construction.X=1:1", "Construction.X=1")},
        {"likelihood not a number", QString(good).replace("Construction.X=1:1", "Construction.X=1:often")},
        {"rule without parts", QString(good).replace("Construction.X=1:1", "Construction.X=2:1")},
        {"part naming an undeclared list", QString(good).replace("X.1=1,1", "X.1=1,Pre1")},
        {"rule building names over 200 characters", QString(good).replace("X.1=a,b", "X.1=a," + QString(101, 'b'))},
    };
    for (const Case& c : cases) {
        WorldBook::NAME_TYPES = {"before"};
        EXPECT_THROW(WorldBook{nameData(c.text)}, NameDataException) << c.why;
        // A refused table leaves the language names as they were.
        EXPECT_EQ(WorldBook::NAME_TYPES, QStringList{"before"}) << c.why;
    }
}

TEST(WorldBookNameData, MissingOrUnreadableResourceIsReported)
{
    try {
        WorldBook book(QStringLiteral(":/mapgen/no-such-worldbook.properties"));
        FAIL() << "a missing resource was accepted";
    } catch (const NameDataException& e) {
        EXPECT_TRUE(QString(e.what()).contains("no-such-worldbook.properties")) << e.what();
    }
    // A malformed escape makes the properties text unreadable.
    const QString bad = testsupport::fixturePath("worldbook/bad-escape.properties");
    EXPECT_THROW(WorldBook{bad}, NameDataException);
}

namespace {

// Opens the FIFO for writing and closes it at once, so that a reader waiting on it gets its end,
// until told to stop: a reader that waits is let go, and a test of it fails instead of hanging.
class FifoRelease {
public:
    explicit FifoRelease(const QString& fifo)
        : thread_([this, path = QFile::encodeName(fifo)] {
            const auto start = std::chrono::steady_clock::now();
            while (!done_) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                if (std::chrono::steady_clock::now() - start < std::chrono::seconds(2))
                    continue;
                const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0)
                    ::close(fd);
            }
        })
    {
    }
    ~FifoRelease()
    {
        done_ = true;
        thread_.join();
    }

private:
    std::atomic<bool> done_{false};
    std::thread thread_;
};

} // namespace

// Name data is read from a resource or a regular file only: a FIFO, a device or a folder is
// refused at once, unread and not waited on, and a file past the size of name data is refused.
TEST(WorldBookNameData, SpecialFilesAreRefusedUnread)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fifo = dir.filePath(QStringLiteral("names.properties"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const FifoRelease release(fifo);
    for (const QString& path : {fifo, QStringLiteral("/dev/zero"), dir.path()}) {
        SCOPED_TRACE(path.toStdString());
        WorldBook::NAME_TYPES = {"before"};
        try {
            WorldBook book(path);
            ADD_FAILURE() << "read";
        } catch (const NameDataException& e) {
            EXPECT_EQ(std::string(e.what()),
                QStringLiteral("The name data \"%1\" could not be read: it is not a regular file.").arg(path).toStdString());
        }
        EXPECT_EQ(WorldBook::NAME_TYPES, QStringList{"before"});
    }
    QFile large(dir.filePath(QStringLiteral("large.properties")));
    ASSERT_TRUE(large.open(QIODevice::WriteOnly));
    large.write(QByteArray(4 * 1024 * 1024 + 1, '#'));
    large.close();
    try {
        WorldBook book(large.fileName());
        ADD_FAILURE() << "read";
    } catch (const NameDataException& e) {
        EXPECT_EQ(std::string(e.what()),
            QStringLiteral("The name data \"%1\" is too large to be name data.").arg(large.fileName()).toStdString());
    }
}
