// Reading a file within a byte budget, whole or block by block: regular files and resources only,
// counted while reading.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <future>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "compat/BoundedFile.h"

using mapgen::BoundedFile;
using mapgen::BoundedFileReader;
using mapgen::FileReadError;
using Reason = FileReadError::Reason;

namespace {

// The ASSERTs here leave only this helper when they fail; the calling test goes on running.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// `bytes` is set on success, `reason` and `cause` on a FileReadError; `blocked` marks a read that
// had to be released after the timeout.
struct Outcome {
    std::optional<QByteArray> bytes;
    std::optional<Reason> reason;
    QString cause;
    bool blocked = false;
};

// Reads on another thread so that a reader stuck on a pipe fails the test instead of hanging it;
// a stuck reader is released by opening the pipe for writing. `inBlocks`: through the block
// reader, a few bytes at a time.
Outcome readSoon(const QString& path, qint64 maxBytes, bool inBlocks = false)
{
    // Path and budget are captured by value, so the task has its own copies.
    auto pending = std::async(std::launch::async, [path, maxBytes, inBlocks] {
        Outcome o;
        try {
            if (inBlocks) {
                BoundedFileReader reader(path, maxBytes);
                QByteArray bytes;
                char block[7];
                // Reads of 7 bytes cross the budget in the middle of a block: 100 bytes come as 14
                // reads of 7 and one of 2, then 0 ends the loop.
                while (const qint64 got = reader.read(block, sizeof block))
                    bytes.append(block, got);
                o.bytes = bytes;
            } else {
                o.bytes = BoundedFile::read(path, maxBytes);
            }
        } catch (const FileReadError& e) {
            o.reason = e.reason();
            o.cause = e.cause();
        }
        return o;
    });
    // After 10 seconds the path is opened for writing without blocking; a reader stuck opening a
    // FIFO is then released, and get() waits for the task before the outcome is marked blocked.
    if (pending.wait_for(std::chrono::seconds(10)) == std::future_status::ready)
        return pending.get();
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0)
        ::close(fd);
    Outcome o = pending.get();
    o.blocked = true;
    return o;
}

} // namespace

// Each case runs twice, read whole and read in blocks, and both must give the same outcome.
TEST(BoundedFile, ReadsRegularFilesAndResourcesWithinTheBudget)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString exact = dir.filePath("exact");
    const QString over = dir.filePath("over");
    const QString empty = dir.filePath("empty");
    const QString fifo = dir.filePath("fifo");
    const QString toFile = dir.filePath("link-to-file");
    const QString toDevice = dir.filePath("link-to-zero");
    writeFile(exact, QByteArray(100, 'a'));
    writeFile(over, QByteArray(101, 'b'));
    writeFile(empty, QByteArray());
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(exact, toFile));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), toDevice));
    // A pipe with a writer still attached is as much refused as one without.
    const int writer = ::open(QFile::encodeName(fifo).constData(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::write(writer, "data", 4), 4);
    ::close(writer);

    const QString notRegular = QStringLiteral("it is not a regular file");
    struct Case {
        const char* what;
        QString path;
        qint64 budget;
        qsizetype size; // bytes read; -1: refused
        std::optional<Reason> reason;
        QString cause;
    };
    // A budget equal to the size is accepted, one byte more is TooLarge, and a budget of 0 refuses
    // even a 100-byte file; /dev/zero, whose reported size is 0, must be refused as not regular
    // rather than read.
    const std::vector<Case> cases = {
        {"as many bytes as the budget", exact, 100, 100, {}, {}},
        {"one byte over the budget", over, 100, -1, Reason::TooLarge, QStringLiteral("it is larger than 100 bytes")},
        {"an empty file", empty, 100, 0, {}, {}},
        {"a budget of nothing", exact, 0, -1, Reason::TooLarge, QStringLiteral("it is larger than 0 bytes")},
        {"a link to a regular file", toFile, 100, 100, {}, {}},
        {"a link to a device", toDevice, 100, -1, Reason::NotRegularFile, notRegular},
        {"/dev/zero, whose size reads 0", QStringLiteral("/dev/zero"), 1 << 20, -1, Reason::NotRegularFile, notRegular},
        {"/dev/null", QStringLiteral("/dev/null"), 100, -1, Reason::NotRegularFile, notRegular},
        {"a FIFO", fifo, 100, -1, Reason::NotRegularFile, notRegular},
        {"a folder", dir.path(), 100, -1, Reason::NotRegularFile, notRegular},
        {"a missing file", dir.filePath("missing"), 100, -1, Reason::CannotOpen, {}},
        {"no name", QString(), 100, -1, Reason::CannotOpen, {}},
        {"a resource", QStringLiteral(":/mapgen/city-linesettings.properties"), 1 << 20, -2, {}, {}},
        {"a resource over the budget", QStringLiteral(":/mapgen/city-linesettings.properties"), 10, -1, Reason::TooLarge,
         QStringLiteral("it is larger than 10 bytes")},
        {"a missing resource", QStringLiteral(":/mapgen/no-such.properties"), 100, -1, Reason::CannotOpen, {}},
    };
    for (const bool inBlocks : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (inBlocks ? ", in blocks" : ", whole"));
            const Outcome o = readSoon(c.path, c.budget, inBlocks);
            ASSERT_FALSE(o.blocked) << "the reader waited on " << c.path.toStdString();
            if (c.size == -1) {
                EXPECT_FALSE(o.bytes.has_value());
                EXPECT_EQ(o.reason, c.reason) << o.cause.toStdString();
                if (!c.cause.isEmpty()) {
                    EXPECT_EQ(o.cause, c.cause);
                }
                // Every CannotOpen cause starts with the same words, whatever the reason the open
                // failed.
                if (c.reason == Reason::CannotOpen) {
                    EXPECT_TRUE(o.cause.startsWith(QStringLiteral("cannot open"))) << o.cause.toStdString();
                }
                // The cause never names the file: the caller does that once.
                if (!c.path.isEmpty()) {
                    EXPECT_FALSE(o.cause.contains(QFileInfo(c.path).fileName())) << o.cause.toStdString();
                }
            } else {
                ASSERT_TRUE(o.bytes.has_value()) << o.cause.toStdString();
                // A size of -2 marks a resource whose length is not fixed here, so only its start
                // is checked.
                if (c.size >= 0) {
                    EXPECT_EQ(o.bytes->size(), c.size);
                } else {
                    EXPECT_TRUE(o.bytes->startsWith("linesettings="));
                }
            }
        }
    }
}

// Exact multiples of 1024 * 1024 and 1024 are shown in MB and KB; 1000, below 1024, stays in
// bytes.
TEST(BoundedFile, SizeTextForMessages)
{
    EXPECT_EQ(BoundedFile::sizeText(16 * 1024 * 1024), QStringLiteral("16 MB"));
    EXPECT_EQ(BoundedFile::sizeText(64 * 1024), QStringLiteral("64 KB"));
    EXPECT_EQ(BoundedFile::sizeText(1000), QStringLiteral("1000 bytes"));
}
