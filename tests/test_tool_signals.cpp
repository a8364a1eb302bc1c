// The command-line tools stopped by SIGINT, SIGTERM or SIGHUP while they write: each removes its
// temporary files, leaves its targets as they were and ends with 128 + the signal's number. Each
// run is held where a temporary file exists (an input or a target that is a FIFO nobody feeds or
// reads, or an input too large to be done with by then) and stopped there.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "compat/Base64.h"
#include "compat/InterruptCleanup.h"
#include "ToolFiles.h"
#include "compat/OutputFile.h"

namespace {

using toolfiles::isFifo;
using toolfiles::makeFifo;
using toolfiles::readAll;
using toolfiles::writeFile;

// The temporary files of saves in the folder, with their sizes.
QStringList temporaries(const QString& folder)
{
    QStringList found;
    for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (info.fileName().contains(QLatin1String(".saving-")))
            found << QStringLiteral("%1 (%2 bytes)").arg(info.fileName()).arg(info.size());
    }
    return found;
}

// Waits until the folder holds `count` temporary files that have been written into (or only made,
// when `written` is false); false after a minute.
bool waitForTemporaries(const QString& folder, int count, bool written)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < deadline) {
        int seen = 0;
        for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden)) {
            if (info.fileName().contains(QLatin1String(".saving-")) && (!written || info.size() > 0))
                ++seen;
        }
        if (seen >= count)
            return true;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
}

// One tool held while it writes: `start` starts it in `process` and returns when its temporary
// files exist; `check` looks at what it left after the signal.
struct Scenario {
    const char* name;
    std::function<void(const QTemporaryDir&, QProcess&)> start;
    std::function<void(const QTemporaryDir&)> check;
};

// Feeds a FIFO and keeps it open, so that its reader waits for more.
class FifoFeeder {
public:
    ~FifoFeeder() { close(); }
    // Opens the FIFO for writing once its reader has opened it (false after a minute without
    // one) and writes the bytes.
    bool feed(const QString& path, const QByteArray& bytes)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (fd_ < 0 && std::chrono::steady_clock::now() < deadline) {
            fd_ = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
            if (fd_ < 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (fd_ < 0 || ::fcntl(fd_, F_SETFL, 0) != 0)
            return false;
        for (qsizetype done = 0; done < bytes.size();) {
            const ssize_t n = ::write(fd_, bytes.constData() + done, size_t(bytes.size() - done));
            if (n <= 0)
                return false;
            done += n;
        }
        return true;
    }

    void close()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

const QByteArray kOld = "the target as it was\n";

} // namespace

#if defined(TS_BASE64CODEC) && defined(TS_ORDERPARSER) && defined(TS_SVGBACKFILL)

TEST(ToolSignals, AStoppedToolLeavesNoTemporaryFileAndItsTargetsAsTheyWere)
{
    // Kept open until the tool has ended: its input waits for more.
    FifoFeeder feeder;
    const QByteArray raw(3 * 1024 * 1024, 'x');
    const Scenario scenarios[] = {
        {"base64codec -e, its input a FIFO fed part of the bytes",
         [&](const QTemporaryDir& dir, QProcess& p) {
             writeFile(dir.filePath("out.b64"), kOld);
             const QString in = makeFifo(dir.filePath("in.fifo"));
             p.start(QStringLiteral(TS_BASE64CODEC), {"-e", in, dir.filePath("out.b64")});
             ASSERT_TRUE(feeder.feed(in, raw));
             ASSERT_TRUE(waitForTemporaries(dir.path(), 1, true));
         },
         [](const QTemporaryDir& dir) { EXPECT_EQ(readAll(dir.filePath("out.b64")), kOld); }},
        {"base64codec -d, its input a FIFO fed part of the text",
         [&](const QTemporaryDir& dir, QProcess& p) {
             writeFile(dir.filePath("out.bin"), kOld);
             const QString in = makeFifo(dir.filePath("in.fifo"));
             p.start(QStringLiteral(TS_BASE64CODEC), {"-d", in, dir.filePath("out.bin")});
             ASSERT_TRUE(feeder.feed(in, util::Base64::encodeBytes(raw).toLatin1()));
             ASSERT_TRUE(waitForTemporaries(dir.path(), 1, true));
         },
         [](const QTemporaryDir& dir) { EXPECT_EQ(readAll(dir.filePath("out.bin")), kOld); }},
        // The lists are opened in turn; the last one's FIFO waits for a reader that never comes,
        // while the first two are written to temporary files.
        {"orderparser, its last list a FIFO without a reader",
         [](const QTemporaryDir& dir, QProcess& p) {
             ASSERT_TRUE(QDir(dir.path()).mkdir("in"));
             ASSERT_TRUE(QDir(dir.path()).mkdir("out"));
             QByteArray orders;
             for (const char* product : {"Poster", "PDF download", "subscription"})
                 orders += QByteArray("1\t2\t") + product + "\t4\t\"Ann Lee\"\t6\t7\t8\t9\t10\t11\t\"ann@x\"\n";
             writeFile(dir.filePath("in/orders.txt"), orders);
             writeFile(dir.filePath("out/prints-list.txt"), kOld);
             makeFifo(dir.filePath("out/subscribers-list.txt"));
             p.start(QStringLiteral(TS_ORDERPARSER), {dir.filePath("in"), dir.filePath("out/list.txt")});
             ASSERT_TRUE(waitForTemporaries(dir.filePath("out"), 2, false));
         },
         [](const QTemporaryDir& dir) {
             EXPECT_EQ(readAll(dir.filePath("out/prints-list.txt")), kOld);
             EXPECT_FALSE(QFile::exists(dir.filePath("out/downloads-list.txt")));
             EXPECT_TRUE(isFifo(dir.filePath("out/subscribers-list.txt")));
             const QStringList left = temporaries(dir.filePath("out"));
             EXPECT_TRUE(left.isEmpty()) << left.join(", ").toStdString();
         }},
        // A drawing of a gigabyte that takes no room on the disk: the tool is far from done with
        // it when its temporary file has its first block.
        {"svgbackfill, a drawing of a gigabyte",
         [](const QTemporaryDir& dir, QProcess& p) {
             ASSERT_TRUE(QDir(dir.path()).mkdir("in"));
             ASSERT_TRUE(QDir(dir.path()).mkdir("out"));
             QFile drawing(dir.filePath("in/big.svg"));
             ASSERT_TRUE(drawing.open(QIODevice::WriteOnly));
             ASSERT_TRUE(drawing.resize(qint64(1) << 30));
             drawing.close();
             writeFile(dir.filePath("out/big.svg"), kOld);
             p.start(QStringLiteral(TS_SVGBACKFILL), {dir.filePath("in"), dir.filePath("out"), ".svg"});
             ASSERT_TRUE(p.waitForStarted());
             p.write("y\n");
             ASSERT_TRUE(p.waitForBytesWritten());
             ASSERT_TRUE(waitForTemporaries(dir.filePath("out"), 1, true));
         },
         [](const QTemporaryDir& dir) {
             EXPECT_EQ(readAll(dir.filePath("out/big.svg")), kOld);
             const QStringList left = temporaries(dir.filePath("out"));
             EXPECT_TRUE(left.isEmpty()) << left.join(", ").toStdString();
         }},
    };
    const struct {
        int signo;
        int exitCode;
    } stops[] = {{SIGINT, 130}, {SIGTERM, 143}, {SIGHUP, 129}};
    for (const auto& scenario : scenarios) {
        for (const auto& [signo, exitCode] : stops) {
            SCOPED_TRACE(std::string(scenario.name) + ", " + strsignal(signo));
            QTemporaryDir dir;
            QProcess process;
            scenario.start(dir, process);
            ASSERT_TRUE(process.waitForStarted());
            ASSERT_EQ(process.state(), QProcess::Running) << process.readAllStandardError().toStdString();
            ASSERT_EQ(::kill(pid_t(process.processId()), signo), 0);
            ASSERT_TRUE(process.waitForFinished(60000));
            EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(process.exitCode(), exitCode);
            EXPECT_TRUE(temporaries(dir.path()).isEmpty()) << temporaries(dir.path()).join(", ").toStdString();
            scenario.check(dir);
            feeder.close();
        }
    }
}

#endif

// The handler knows the temporary file of every save under way, and only those.
TEST(ToolSignals, TheHandlerKnowsEachTemporaryFileWhileItExists)
{
    QTemporaryDir dir;
    const int before = util::InterruptCleanup::registered();
    {
        util::OutputFile first(dir.filePath("a.txt"));
        util::OutputFile second(dir.filePath("b.txt"));
        ASSERT_TRUE(first.open());
        ASSERT_TRUE(second.open());
        EXPECT_EQ(util::InterruptCleanup::registered(), before + 2);
        ASSERT_TRUE(first.write("a", 1));
        ASSERT_TRUE(first.commit());
        EXPECT_EQ(util::InterruptCleanup::registered(), before + 1);
        second.cancel();
        EXPECT_EQ(util::InterruptCleanup::registered(), before);
        util::OutputFile third(dir.filePath("c.txt"));
        ASSERT_TRUE(third.open());
        EXPECT_EQ(util::InterruptCleanup::registered(), before + 1);
    }
    // Dropped by its end.
    EXPECT_EQ(util::InterruptCleanup::registered(), before);
    // A target written in place has no temporary file.
    util::OutputFile device(QStringLiteral("/dev/null"));
    ASSERT_TRUE(device.open());
    EXPECT_EQ(util::InterruptCleanup::registered(), before);
}
