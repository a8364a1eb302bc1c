// The command-line tools (Base64 codec, order parser, drawing back-fill) and what they write into:
// regular files through an atomic save, FIFOs and devices in place, with the system's cause on
// failure. The built programs are run where their exit status and messages matter.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QStandardPaths>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "compat/Base64.h"
#include "compat/OutputFile.h"
#include "devtools/OrderParser.h"
#include "SvgBackFillOracle.h"
#include "ToolFiles.h"
#include "devtools/SVGBackFill.h"

using util::Base64;
using util::OutputFile;

namespace {

using toolfiles::isFifo;
using toolfiles::readAll;
using toolfiles::writeFile;

bool isCharDevice(const char* path)
{
    struct stat st {};
    return ::lstat(path, &st) == 0 && S_ISCHR(st.st_mode);
}

// Reads a FIFO on a thread of its own. The FIFO is opened for reading at once (without blocking),
// so a writer's open does not wait; a writer that never comes ends the read after a timeout.
class FifoReader {
public:
    explicit FifoReader(const QString& path)
    {
        fd_ = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
        thread_ = std::thread([this] { run(); });
    }
    ~FifoReader() { result(); }
    bool opened() const { return fd_ >= 0; }
    // Everything written until the last writer closed.
    QByteArray result()
    {
        if (thread_.joinable())
            thread_.join();
        return data_;
    }

private:
    void run()
    {
        if (fd_ < 0)
            return;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        bool writerSeen = false;
        char buffer[65536];
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0)
                continue;
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n > 0) {
                writerSeen = true;
                data_.append(buffer, n);
            } else if (n == 0 && (writerSeen || (p.revents & POLLHUP))) {
                break; // the writer closed
            }
        }
        ::close(fd_);
    }

    int fd_ = -1;
    QByteArray data_;
    std::thread thread_;
};

QString makeFifo(const QTemporaryDir& dir, const QString& name)
{
    return toolfiles::makeFifo(dir.filePath(name));
}

QByteArray sampleBytes(int length)
{
    QByteArray b(length, Qt::Uninitialized);
    for (int k = 0; k < length; ++k)
        b[k] = char((k * 131 + k / 7) & 0xff);
    return b;
}

struct ToolRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

ToolRun runTool(const QString& program, const QStringList& arguments, const QByteArray& input = {},
            const QString& workingDirectory = {})
{
    QProcess process;
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    process.start(program, arguments);
    ToolRun run;
    if (!process.waitForStarted(30000))
        return run;
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// Sets or clears the immutable flag (which binds root too); false where the file system or the
// process's rights do not allow it.
bool setImmutable(const QString& path, bool on)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

} // namespace

// ---- where results are written ----

TEST(OutputFile, RegularFilesChangeOnlyOnCommit)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("out.txt");
    writeFile(path, "old");
    {
        OutputFile out(path);
        ASSERT_TRUE(out.open());
        EXPECT_FALSE(out.inPlace());
        ASSERT_TRUE(out.write("new"));
        // Dropped without commit: the old file stays.
    }
    EXPECT_EQ(readAll(path), "old");
    OutputFile out(path);
    ASSERT_TRUE(out.open());
    ASSERT_TRUE(out.write("new"));
    ASSERT_TRUE(out.commit());
    EXPECT_EQ(readAll(path), "new");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"out.txt"}); // no temporary left
}

// A file that could be written in place, in a folder that takes no new file (immutable here): it
// is replaced only whole, so it is kept, and the message says why.
TEST(OutputFile, AFileWhoseFolderTakesNoNewFileIsKeptAndTheReasonGiven)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("fixed");
    ASSERT_TRUE(QDir().mkpath(folder));
    writeFile(folder + "/out.txt", "old");
    if (!setImmutable(folder, true))
        GTEST_SKIP() << "no immutable folders on this machine";
    OutputFile out(folder + "/out.txt");
    const bool opened = out.open();
    setImmutable(folder, false);
    EXPECT_FALSE(opened);
    EXPECT_EQ(out.errorString().toStdString(),
              "its folder takes no new file to replace it with (" + std::string(std::strerror(EPERM)) + ")");
    EXPECT_EQ(readAll(folder + "/out.txt"), "old");
}

TEST(OutputFile, DevicesAndFifosAreWrittenIntoAndTheirFailuresTold)
{
    OutputFile full("/dev/full");
    ASSERT_TRUE(full.open());
    EXPECT_TRUE(full.inPlace());
    EXPECT_FALSE(full.write(QByteArray(100000, 'x')));
    EXPECT_EQ(full.errorString(), "No space left on device");
    EXPECT_FALSE(full.commit()); // a failed write is never committed as a success
    EXPECT_TRUE(isCharDevice("/dev/full"));

    QTemporaryDir dir;
    const QString fifo = makeFifo(dir, "pipe");
    FifoReader reader(fifo);
    ASSERT_TRUE(reader.opened());
    {
        OutputFile out(fifo);
        ASSERT_TRUE(out.open());
        EXPECT_TRUE(out.inPlace());
        ASSERT_TRUE(out.write("through the pipe"));
        ASSERT_TRUE(out.commit());
    }
    EXPECT_EQ(reader.result(), "through the pipe");
    EXPECT_TRUE(isFifo(fifo));

    // A link to a device reaches the device; the link stays a link.
    const QString link = dir.filePath("full-link");
    ASSERT_TRUE(QFile::link("/dev/full", link));
    OutputFile linked(link);
    ASSERT_TRUE(linked.open());
    EXPECT_TRUE(linked.inPlace());
    EXPECT_FALSE(linked.write("x"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
}

TEST(Base64Files, FullDeviceAndFifoOutputs)
{
    QTemporaryDir dir;
    const QString raw = dir.filePath("raw.bin");
    const QByteArray bytes = sampleBytes(300000);
    writeFile(raw, bytes);
    QString error;
    EXPECT_FALSE(Base64::encodeFileToFile(raw, "/dev/full", &error));
    EXPECT_EQ(error, "Cannot write /dev/full: No space left on device");
    EXPECT_TRUE(isCharDevice("/dev/full"));

    const QString fifo = makeFifo(dir, "pipe");
    FifoReader reader(fifo);
    ASSERT_TRUE(Base64::encodeFileToFile(raw, fifo, &error)) << error.toStdString();
    EXPECT_EQ(reader.result(), Base64::encodeBytes(bytes).toLatin1());
    EXPECT_TRUE(isFifo(fifo));
}

// ---- base64codec ----

#ifdef TS_BASE64CODEC

namespace {

const QString kCodec = QStringLiteral(TS_BASE64CODEC);

} // namespace

TEST(Base64Codec, UsageAndArguments)
{
    for (const char* help : {"--help", "-h"}) {
        const ToolRun run = runTool(kCodec, {help});
        EXPECT_EQ(run.exitCode, 0) << help;
        EXPECT_TRUE(run.out.startsWith("Usage: base64codec -e|-d inputfile outputfile\n")) << run.out.toStdString();
    }
    const ToolRun few = runTool(kCodec, {"-e", "x"});
    EXPECT_EQ(few.exitCode, 1);
    EXPECT_TRUE(few.err.startsWith("Not enough arguments.\nUsage: ")) << few.err.toStdString();
    const ToolRun unknown = runTool(kCodec, {"-x", "a", "b"});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_TRUE(unknown.err.startsWith("Unknown flag: -x\nUsage: ")) << unknown.err.toStdString();
}

TEST(Base64Codec, EncodesAndDecodesFilesWithTheOneShotLayout)
{
    QTemporaryDir dir;
    for (int length : {0, 1, 57, 58, 114, 1000, 466945}) {
        SCOPED_TRACE(length);
        const QByteArray bytes = sampleBytes(length);
        writeFile(dir.filePath("raw.bin"), bytes);
        ASSERT_EQ(runTool(kCodec, {"-e", dir.filePath("raw.bin"), dir.filePath("text.txt")}).exitCode, 0);
        EXPECT_EQ(readAll(dir.filePath("text.txt")), Base64::encodeBytes(bytes).toLatin1());
        ASSERT_EQ(runTool(kCodec, {"-d", dir.filePath("text.txt"), dir.filePath("back.bin")}).exitCode, 0);
        EXPECT_EQ(readAll(dir.filePath("back.bin")), bytes);
    }
}

TEST(Base64Codec, NoInputIsDroppedAndBadInputIsRefusedWithItsOffset)
{
    QTemporaryDir dir;
    const QString in = dir.filePath("in.txt"), out = dir.filePath("out.bin");
    struct Case {
        const char* text;
        int exitCode;
        const char* output; // regular output after the run (a refusal keeps the old one)
        const char* message;
    };
    const Case cases[] = {
        {"YQ==YmNk", 0, "abcd", ""},
        {"YQ==\nYmNk\n", 0, "abcd", ""},
        {"YQ==*", 1, "old", "Invalid character in Base64 data at byte 4 (code 42)."},
        {"YQ==Y", 1, "old", "the text ends inside the group at byte 4."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        writeFile(in, c.text);
        writeFile(out, "old");
        const ToolRun run = runTool(kCodec, {"-d", in, out});
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(readAll(out), QByteArray(c.output));
        EXPECT_TRUE(run.err.contains(c.message)) << run.err.toStdString();
    }
}

TEST(Base64Codec, WritesIntoFifosAndDevices)
{
    QTemporaryDir dir;
    const QString raw = dir.filePath("raw.bin");
    const QByteArray bytes = sampleBytes(200000);
    writeFile(raw, bytes);
    const QByteArray text = Base64::encodeBytes(bytes).toLatin1();

    const ToolRun full = runTool(kCodec, {"-e", raw, "/dev/full"});
    EXPECT_EQ(full.exitCode, 1);
    EXPECT_EQ(full.err, "Cannot write /dev/full: No space left on device\n");
    EXPECT_TRUE(isCharDevice("/dev/full"));
    writeFile(dir.filePath("text.txt"), text);
    const ToolRun fullDecode = runTool(kCodec, {"-d", dir.filePath("text.txt"), "/dev/full"});
    EXPECT_EQ(fullDecode.exitCode, 1);
    EXPECT_EQ(fullDecode.err, "Cannot write /dev/full: No space left on device\n");

    const QString fifo = makeFifo(dir, "pipe");
    FifoReader reader(fifo);
    EXPECT_EQ(runTool(kCodec, {"-e", raw, fifo}).exitCode, 0);
    EXPECT_EQ(reader.result(), text);
    EXPECT_TRUE(isFifo(fifo));

    // Standard output by its device name, a pipe here.
    const ToolRun out = runTool(kCodec, {"-e", raw, "/dev/stdout"});
    EXPECT_EQ(out.exitCode, 0);
    EXPECT_EQ(out.out, text);
    EXPECT_TRUE(QFileInfo("/dev/stdout").isSymLink());
}

#endif // TS_BASE64CODEC

#if defined(TS_BASE64CODEC) && defined(TS_ORDERPARSER) && defined(TS_SVGBACKFILL)
// Each program answers --help on standard output with success, and refuses left-over arguments
// and empty names with its own message, touching no file.
TEST(CommandLineTools, HelpLeftOverArgumentsAndEmptyNames)
{
    const QString codec = QStringLiteral(TS_BASE64CODEC);
    const QString orders = QStringLiteral(TS_ORDERPARSER);
    const QString drawings = QStringLiteral(TS_SVGBACKFILL);
    QTemporaryDir work, folder;
    writeFile(folder.filePath("in.txt"), "YWJj");
    const QString in = folder.filePath("in.txt");
    struct Case {
        QString program;
        QStringList arguments;
        int exitCode;
        bool onOut; // the text is on standard output, else on standard error
        const char* starts;
    };
    const Case cases[] = {
        {orders, {"--help"}, 0, true, "usage: orderparser FOLDER OUTPUT_NAME\n"},
        {orders, {"-h"}, 0, true, "usage: orderparser FOLDER OUTPUT_NAME\n"},
        {drawings, {"--help"}, 0, true, "usage: svgbackfill SOURCE_FOLDER TARGET_FOLDER NAME_ENDING\n"},
        {drawings, {"-h"}, 0, true, "usage: svgbackfill SOURCE_FOLDER TARGET_FOLDER NAME_ENDING\n"},
        {codec, {"-e", in, "out.txt", "more"}, 1, false, "Too many arguments.\nUsage: base64codec"},
        {codec, {"-d", in, "out.bin", "-e", "x"}, 1, false, "Too many arguments.\nUsage: base64codec"},
        {codec, {"-e", "", "out.txt"}, 1, false, "The input file name is empty.\nUsage: base64codec"},
        {codec, {"-d", in, ""}, 1, false, "The output file name is empty.\nUsage: base64codec"},
        {orders, {"", "list.txt"}, 1, false, "the folder name is empty\n"},
        {orders, {folder.path(), ""}, 1, false, "the output name is empty\n"},
        {drawings, {"", folder.path(), ".svg"}, 1, false, "the source folder name is empty\n"},
        {drawings, {folder.path(), "", ".svg"}, 1, false, "the target folder name is empty\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((QFileInfo(c.program).fileName() + " [" + c.arguments.join("] [") + "]").toStdString());
        const ToolRun run = runTool(c.program, c.arguments, {}, work.path());
        EXPECT_EQ(run.exitCode, c.exitCode);
        const QByteArray& text = c.onOut ? run.out : run.err;
        EXPECT_TRUE(text.startsWith(c.starts)) << text.toStdString();
        EXPECT_FALSE(run.err.contains("QFSFileEngine")) << run.err.toStdString();
        EXPECT_TRUE(QDir(work.path()).isEmpty()) << "a file was written into the working folder";
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"in.txt"});
    }
}
#endif

#if defined(TS_BASE64CODEC) && defined(TS_ORDERPARSER) && defined(TS_SVGBACKFILL)
namespace {

// What a shell's "> path" meets for a path that cannot be written, found without changing
// anything that exists: the errno of the open, or of a first write where the open succeeds (a
// kernel file). 0 when the path could be written (a new file made here is removed again).
int shellCause(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    int fd = ::open(native.constData(), O_WRONLY | O_NOCTTY | O_NONBLOCK);
    if (fd < 0 && errno == ENOENT) {
        fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd < 0)
            return errno;
        ::close(fd);
        ::unlink(native.constData());
        return 0;
    }
    if (fd < 0)
        return errno;
    const int cause = ::write(fd, "x", 1) < 0 ? errno : 0;
    ::close(fd);
    return cause;
}

// The command that runs a program with `folder` bind-mounted read-only over itself, in a mount
// namespace of its own that ends with the program; empty where that cannot be done here.
QStringList readOnlyMountCommand(const QString& folder)
{
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    if (unshare.isEmpty())
        return {};
    const QStringList command{unshare, "--mount", "--propagation", "private", "sh", "-c",
        "mount --bind \"$1\" \"$1\" && mount -o remount,bind,ro \"$1\" \"$1\" && shift && exec \"$@\"", "sh", folder};
    QProcess probe;
    probe.start(command.first(), command.mid(1) + QStringList{"true"});
    if (!probe.waitForFinished(30000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        return {};
    return command;
}

} // namespace

// An output that cannot be written is reported with the cause its own path meets, by all three
// programs: a file of /proc, a new name in /proc, /proc/1 and /sys, a folder, a missing folder,
// an immutable file, a read-only file system, and (for other users than root) a file without
// write permission.
TEST(CommandLineTools, AnOutputThatCannotBeWrittenIsReportedWithItsOwnCause)
{
    QTemporaryDir work;
    const QString root = work.path();
    const QString list = QStringLiteral("prints-list.txt"); // the order parser's first list of "list.txt"
    writeFile(root + "/small.bin", sampleBytes(100));
    ASSERT_TRUE(QDir(root).mkpath("folder/" + list));
    ASSERT_TRUE(QDir(root).mkpath("immutable"));
    writeFile(root + "/immutable/" + list, "kept");
    const bool immutable = setImmutable(root + "/immutable/" + list, true);
    ASSERT_TRUE(QDir(root).mkpath("locked"));
    writeFile(root + "/locked/" + list, "kept");
    QFile::setPermissions(root + "/locked/" + list, QFile::ReadOwner);
    QFile::setPermissions(root + "/locked", QFile::ReadOwner | QFile::ExeOwner);
    // Undone however the test ends, so that the folder can be removed.
    struct Restore {
        QString root;
        bool immutable;
        ~Restore()
        {
            if (immutable)
                setImmutable(root + "/immutable/prints-list.txt", false);
            QFile::setPermissions(root + "/locked", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
    } restore{root, immutable};
    ASSERT_TRUE(QDir(root).mkpath("readonly/old"));
    ASSERT_TRUE(QDir(root).mkpath("readonly/new"));
    writeFile(root + "/readonly/old/" + list, "kept");
    const QStringList readOnly = readOnlyMountCommand(root + "/readonly");
    const bool asRoot = ::geteuid() == 0;

    struct Case {
        const char* what;
        QString folder;
        QString name;
        int cause;            // the errno expected; 0: whatever "> path" meets here
        bool usable = true;   // false where this machine cannot make the case
        bool inMount = false; // run inside the read-only mount
    };
    const Case cases[] = {
        {"a file of /proc", "/proc", "version", 0},
        {"a new name in /proc", "/proc", list, 0},
        {"a new name in /proc/1", "/proc/1", list, 0},
        {"a file of /proc/1", "/proc/1", "environ", 0},
        {"a new name in /sys", "/sys", list, 0},
        {"a folder", root + "/folder", list, EISDIR},
        {"a missing folder", root + "/missing", list, ENOENT},
        {"an immutable file", root + "/immutable", list, EPERM, immutable},
        {"a file on a read-only file system", root + "/readonly/old", list, EROFS, !readOnly.isEmpty(), true},
        {"a new name on a read-only file system", root + "/readonly/new", list, EROFS, !readOnly.isEmpty(), true},
        {"a file without write permission", root + "/locked", list, EACCES, !asRoot},
    };
    const QString codec = QStringLiteral(TS_BASE64CODEC);
    const QString orders = QStringLiteral(TS_ORDERPARSER);
    const QString drawings = QStringLiteral(TS_SVGBACKFILL);
    QStringList skipped;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.usable) {
            skipped << QString::fromUtf8(c.what);
            continue;
        }
        const QString path = c.folder + "/" + c.name;
        const int cause = c.cause != 0 ? c.cause : shellCause(path);
        ASSERT_NE(cause, 0) << path.toStdString() << " can be written here";
        const QString reason = QString::fromLocal8Bit(std::strerror(cause));
        const auto run = [&](const QString& program, const QStringList& arguments, const QByteArray& input = {}) {
            return c.inMount ? runTool(readOnly.first(), readOnly.mid(1) + QStringList{program} + arguments, input)
                             : runTool(program, arguments, input);
        };

        const ToolRun encoded = run(codec, {"-e", root + "/small.bin", path});
        EXPECT_EQ(encoded.exitCode, 1);
        EXPECT_EQ(encoded.err.toStdString(), ("Cannot write " + path + ": " + reason + "\n").toLocal8Bit().toStdString());

        // The order parser's lists carry a prefix; only names that have it can be its targets.
        if (c.name == list) {
            QTemporaryDir in;
            writeFile(in.filePath("orders.txt"), "-\t-\tPoster\t-\t\"Ann Lee\"\t-\t-\t-\t-\t-\t-\t\"ann@x\"\n");
            const ToolRun sorted = run(orders, {in.path(), c.folder + "/list.txt"});
            EXPECT_EQ(sorted.exitCode, 1);
            EXPECT_TRUE(QString::fromLocal8Bit(sorted.err).endsWith("cannot write " + path + ": " + reason + "\n"))
                << sorted.err.toStdString();
        }

        QTemporaryDir source;
        writeFile(source.filePath(c.name), "<g id=\"layer1\"></g>");
        const ToolRun filled = run(drawings, {source.path(), c.folder, c.name}, "y\n");
        EXPECT_EQ(filled.exitCode, 1);
        EXPECT_TRUE(QString::fromLocal8Bit(filled.err).endsWith("cannot write " + path + ": " + reason + "\n"))
            << filled.err.toStdString();
    }
    EXPECT_EQ(readAll(root + "/immutable/" + list), "kept");
    EXPECT_EQ(readAll(root + "/readonly/old/" + list), "kept");
    EXPECT_EQ(readAll(root + "/locked/" + list), "kept");
    if (!skipped.isEmpty())
        std::printf("not made on this machine: %s\n", qPrintable(skipped.join(QStringLiteral(", "))));
}
#endif

// ---- orderparser ----

namespace {

QString orderLine(const QString& product, const QString& name, const QString& contact, int fields = 12)
{
    QStringList f(fields, QStringLiteral("-"));
    f[2] = product;
    if (fields > 4)
        f[4] = QLatin1Char('"') + name + QLatin1Char('"');
    if (fields > 11)
        f[11] = QLatin1Char('"') + contact + QLatin1Char('"');
    return f.join(QLatin1Char('\t'));
}

void writeOrders(const QTemporaryDir& dir, const QStringList& lines)
{
    writeFile(dir.filePath("orders.txt"), (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
}

} // namespace

TEST(OrderParser, LinesWithTooFewFieldsAreSkippedWithAWarning)
{
    const std::pair<QString, std::optional<QString>> lines[] = {
        {orderLine("Poster", "Ann Lee", "ann@x"), "ann@x\tAnn\tLee\n"},
        {orderLine("Poster", "Ann Lee", "ann@x", 11), std::nullopt},
        {orderLine("Poster", "Ann Lee", "ann@x", 13), "ann@x\tAnn\tLee\n"},
        {QStringLiteral("print"), std::nullopt},
        {orderLine("Mug", "Bo", "bo@x", 3), std::nullopt},
    };
    for (const auto& [line, entry] : lines) {
        SCOPED_TRACE(line.toStdString());
        EXPECT_EQ(devtools::OrderParser::sortLine(line).entry, entry);
    }

    QTemporaryDir in, out;
    writeOrders(in, {orderLine("Poster", "Ann Lee", "ann@x"), orderLine("PDF download", "Bo", "bo@x", 5),
                     QStringLiteral("subscription"), orderLine("Mug", "Cy", "cy@x", 3)});
    QStringList unsaved, skipped;
    devtools::OrderParser::run(in.path(), out.filePath("list.txt"), &unsaved, &skipped);
    EXPECT_EQ(readAll(out.filePath("prints-list.txt")), "ann@x\tAnn\tLee\n");
    EXPECT_EQ(readAll(out.filePath("downloads-list.txt")), "");
    EXPECT_EQ(readAll(out.filePath("subscribers-list.txt")), "");
    ASSERT_EQ(skipped.size(), 2);
    EXPECT_TRUE(skipped[0].endsWith("orders.txt line 2: 5 fields, 12 needed")) << skipped[0].toStdString();
    EXPECT_TRUE(skipped[1].endsWith("orders.txt line 3: 1 fields, 12 needed")) << skipped[1].toStdString();
    EXPECT_EQ(unsaved.size(), 1); // the line of no category
}

TEST(OrderParser, WritesAllThreeListsOrNone)
{
    QTemporaryDir in, out;
    writeOrders(in, {orderLine("Poster", "Ann Lee", "ann@x"), orderLine("download", "Bo", "bo@x")});
    writeFile(out.filePath("prints-list.txt"), "old prints");
    // The second list cannot be written: a folder stands at its name.
    ASSERT_TRUE(QDir(out.path()).mkdir("downloads-list.txt"));
    EXPECT_THROW(devtools::OrderParser::run(in.path(), out.filePath("list.txt")), std::runtime_error);
    EXPECT_EQ(readAll(out.filePath("prints-list.txt")), "old prints");
    EXPECT_FALSE(QFile::exists(out.filePath("subscribers-list.txt")));
    ASSERT_TRUE(QDir(out.path()).rmdir("downloads-list.txt"));

    // The second list goes to a full device: the regular lists stay as they were.
    ASSERT_TRUE(QFile::link("/dev/full", out.filePath("downloads-list.txt")));
    try {
        devtools::OrderParser::run(in.path(), out.filePath("list.txt"));
        ADD_FAILURE() << "a full device was written without an error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("No space left on device"), std::string::npos) << e.what();
    }
    EXPECT_EQ(readAll(out.filePath("prints-list.txt")), "old prints");
    EXPECT_FALSE(QFile::exists(out.filePath("subscribers-list.txt")));
    EXPECT_TRUE(QFileInfo(out.filePath("downloads-list.txt")).isSymLink());
    EXPECT_TRUE(isCharDevice("/dev/full"));
    ASSERT_TRUE(QFile::remove(out.filePath("downloads-list.txt")));

    // A FIFO gets its list; the others are written as files.
    const QString fifo = makeFifo(out, "downloads-list.txt");
    FifoReader reader(fifo);
    devtools::OrderParser::run(in.path(), out.filePath("list.txt"));
    EXPECT_EQ(reader.result(), "bo@x\t\tBo\n");
    EXPECT_TRUE(isFifo(fifo));
    EXPECT_EQ(readAll(out.filePath("prints-list.txt")), "ann@x\tAnn\tLee\n");
    EXPECT_EQ(readAll(out.filePath("subscribers-list.txt")), "");
}

TEST(OrderParser, ALineOverItsLimitStopsTheRunAndNoListIsWritten)
{
    using devtools::OrderParser;
    QTemporaryDir in, out;
    // A contact value long enough to make the line exactly as long as allowed.
    const QString shortLine = orderLine("Poster", "Ann Lee", "c");
    const QString longest =
        orderLine("Poster", "Ann Lee", QString(OrderParser::MAX_LINE_CHARS - shortLine.size() + 1, QLatin1Char('c')));
    ASSERT_EQ(longest.size(), OrderParser::MAX_LINE_CHARS);
    writeOrders(in, {longest});
    OrderParser::run(in.path(), out.filePath("list.txt"));
    const QByteArray prints = readAll(out.filePath("prints-list.txt"));
    EXPECT_EQ(prints.size(), OrderParser::MAX_LINE_CHARS - shortLine.size() + 1 + 9);

    writeOrders(in, {orderLine("download", "Bo", "bo@x"), longest + QLatin1Char('c')});
    try {
        OrderParser::run(in.path(), out.filePath("list.txt"));
        ADD_FAILURE() << "a line over the limit was read";
    } catch (const std::runtime_error& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).endsWith("orders.txt: line 2 is longer than 1000000 characters"))
            << e.what();
    }
    EXPECT_EQ(readAll(out.filePath("prints-list.txt")), prints);
    EXPECT_EQ(readAll(out.filePath("downloads-list.txt")), "");
}

// A line ends at a line feed, a carriage return, or both together, and nothing else is taken out
// of it: every record lands in its list, and every piece of a record cut by a carriage return is
// either filed, warned about, or printed as not saved.
TEST(OrderParser, LinesEndAtALineFeedACarriageReturnOrBoth)
{
    const QString print = orderLine("Poster", "Ann Lee", "ann@x");
    const QString download = orderLine("PDF download", "Bo Ray", "bo@x");
    const QString subscription = orderLine("subscription", "Cy Dee", "cy@x");
    const QByteArray three = QStringList{print, download, subscription}.join(QStringLiteral("%1")).toUtf8();
    const auto endedBy = [&](const char* end) {
        return QByteArray(three).replace("%1", end) + end;
    };
    struct Case {
        const char* what;
        QByteArray text;
        QByteArray prints, downloads, subscribers;
        QStringList unsaved;
        QStringList skipped; // how each warning ends
    };
    const QByteArray ann = "ann@x\tAnn\tLee\n", bo = "bo@x\tBo\tRay\n", cy = "cy@x\tCy\tDee\n";
    const Case cases[] = {
        {"line feeds", endedBy("\n"), ann, bo, cy, {}, {}},
        {"carriage returns", endedBy("\r"), ann, bo, cy, {}, {}},
        {"both together", endedBy("\r\n"), ann, bo, cy, {}, {}},
        {"mixed, the last line unended", print.toUtf8() + "\r\n" + download.toUtf8() + "\r" + subscription.toUtf8(), ann,
         bo, cy, {}, {}},
        {"an empty line between breaks of each kind", print.toUtf8() + "\r\n\r" + download.toUtf8() + "\n\n", ann, bo, "",
         {"", ""}, {}},
        {"a carriage return inside a field",
         orderLine("Poster", "Mid\rCR Name", "mid@x").toUtf8() + "\n" + download.toUtf8() + "\n", "", bo, "",
         {QStringLiteral("cr name\"\t-\t-\t-\t-\t-\t-\t\"mid@x\"")}, {"orders.txt line 1: 5 fields, 12 needed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir in, out;
        writeFile(in.filePath("orders.txt"), c.text);
        QStringList unsaved, skipped;
        devtools::OrderParser::run(in.path(), out.filePath("list.txt"), &unsaved, &skipped);
        EXPECT_EQ(readAll(out.filePath("prints-list.txt")), c.prints);
        EXPECT_EQ(readAll(out.filePath("downloads-list.txt")), c.downloads);
        EXPECT_EQ(readAll(out.filePath("subscribers-list.txt")), c.subscribers);
        EXPECT_EQ(unsaved, c.unsaved);
        ASSERT_EQ(skipped.size(), c.skipped.size()) << skipped.join('\n').toStdString();
        for (qsizetype k = 0; k < skipped.size(); ++k)
            EXPECT_TRUE(skipped[k].endsWith(c.skipped[k])) << skipped[k].toStdString();
    }
    // A carriage return at the end of one block and its line feed at the start of the next are one
    // break.
    for (const qsizetype block : {1, 2, 3, 4}) {
        SCOPED_TRACE(block);
        QByteArray text = "a\r\nb\r\rc\n\r\nd";
        QBuffer buffer(&text);
        buffer.open(QIODevice::ReadOnly);
        QTextStream in(&buffer);
        devtools::OrderParser::Lines lines(in, block);
        QStringList read;
        while (const std::optional<QString> line = lines.next(100))
            read << *line;
        EXPECT_EQ(read, (QStringList{"a", "b", "", "c", "", "d"}));
    }
}

// Every file whose name ends as asked is read, a hidden one too.
TEST(CommandLineTools, HiddenFilesAreReadToo)
{
    QTemporaryDir in, out;
    writeFile(in.filePath(".orders.txt"), (orderLine("download", "Bo", "bo@x") + QLatin1Char('\n')).toUtf8());
    devtools::OrderParser::run(in.path(), out.filePath("list.txt"));
    EXPECT_EQ(readAll(out.filePath("downloads-list.txt")), "bo@x\t\tBo\n");

    QTemporaryDir drawings, filled;
    writeFile(drawings.filePath(".hidden.svg"), "<g id=\"layer1\"></g>");
    writeFile(drawings.filePath("shown.svg"), "<g></g>");
    QString answers = QStringLiteral("y\ny\n"), asked;
    QTextStream answersIn(&answers), askedOut(&asked);
    EXPECT_EQ(devtools::SVGBackFill::run(drawings.path(), filled.path(), ".svg", answersIn, askedOut), 2);
    EXPECT_TRUE(asked.contains(".hidden.svg?")) << asked.toStdString();
    EXPECT_EQ(readAll(filled.filePath(".hidden.svg")), devtools::SVGBackFill::backFill("<g id=\"layer1\"></g>"));
}

// Only regular files are read: a device among the exports stops the run instead of being read.
TEST(OrderParser, AnExportThatIsNotARegularFileIsRefused)
{
    QTemporaryDir in, out;
    writeOrders(in, {orderLine("Poster", "Ann Lee", "ann@x")});
    ASSERT_TRUE(QFile::link("/dev/null", in.filePath("null.txt")));
    try {
        devtools::OrderParser::run(in.path(), out.filePath("list.txt"));
        ADD_FAILURE() << "a device was read as an export";
    } catch (const std::runtime_error& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).endsWith("null.txt: it is not a regular file")) << e.what();
    }
    EXPECT_TRUE(QDir(out.path()).isEmpty());
}

#ifdef TS_ORDERPARSER
TEST(OrderParser, ProgramReportsAFullDeviceAndFails)
{
    QTemporaryDir in, out;
    writeOrders(in, {orderLine("Poster", "Ann Lee", "ann@x"), orderLine("Poster", "Ann", "a@x", 4)});
    ASSERT_TRUE(QFile::link("/dev/full", out.filePath("prints-list.txt")));
    const ToolRun run = runTool(QStringLiteral(TS_ORDERPARSER), {in.path(), out.filePath("list.txt")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("line 2: 4 fields, 12 needed\n")) << run.err.toStdString();
    EXPECT_TRUE(run.err.endsWith("prints-list.txt: No space left on device\n")) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(out.filePath("downloads-list.txt")));
    EXPECT_TRUE(isCharDevice("/dev/full"));
}
#endif

// ---- svgbackfill ----

// The background goes right after the opening tag of the element whose id is layer1: the
// attribute named exactly "id", its value "layer1" in either quote, outside comments, CDATA,
// instructions, declarations and other attributes' values; the tag ends at its own ">". Every
// other byte stays, whatever the blocks the drawing comes in.
TEST(SvgBackFill, PutsTheBackgroundAfterTheTagOfTheElementWhoseIdIsLayer1)
{
    const QByteArray rect = "\n<rect style=\"fill:#4069b2;;stroke:none;fill-opacity:1\" id=\"rect2992\" width=\"2000\" "
                            "height=\"2000\" x=\"0\" y=\"0\" />";
    struct Case {
        const char* what;
        QByteArray drawing;
        const char* after; // the rect goes after the last occurrence of this text; none: no rect
    };
    const Case cases[] = {
        {"a \">\" in another attribute's value", "<g id=\"layer1\" title=\"a>b\">x</g>", "title=\"a>b\">"},
        {"an attribute whose name ends in id", "<g data-id=\"layer1\">a</g><g id=\"layer1\">b</g>",
         "<g id=\"layer1\">"},
        {"a comment naming the id", "<!-- id=\"layer1\" --><g id=\"layer1\">", "<g id=\"layer1\">"},
        {"a comment holding the tag", "<svg><!-- <g id=\"layer1\"> -- > --><g id=\"layer1\">", "<g id=\"layer1\">"},
        {"single quotes", "<g id='layer1'>x", "<g id='layer1'>"},
        {"CDATA holding the tag", "<![CDATA[<g id=\"layer1\">]]]><g id=\"layer1\">", "<g id=\"layer1\">"},
        {"an instruction holding the tag", "<?x <g id=\"layer1\">?" "?><g id='layer1'>", "<g id='layer1'>"},
        {"a document type holding the tag",
         "<!DOCTYPE svg [<!ENTITY l '<g id=\"layer1\">'>]><svg><g id=\"layer1\">", "<svg><g id=\"layer1\">"},
        {"names that are not id",
         "<g ID=\"layer1\"><g xml:id=\"layer1\"><g idx=\"layer1\"><g i=\"layer1\"><g id=\"layer1\">",
         "<g i=\"layer1\"><g id=\"layer1\">"},
        {"values that are not layer1", "<g id=\"layer10\"><g id=\" layer1\"><g id=\"Layer1\"><g id=\"layer1\">",
         "<g id=\"Layer1\"><g id=\"layer1\">"},
        {"blanks around the equals sign", "<g\n id \t=\r\n 'layer1'\nlabel=\"a\">x", "label=\"a\">"},
        {"another attribute's value naming the id", "<g title='id=\"layer1\"'><g id=\"layer1\">",
         "'><g id=\"layer1\">"},
        {"a value holding the other quote", "<g id=\"layer1'>x\"><g id=\"layer1\">", "x\"><g id=\"layer1\">"},
        {"an empty element", "<g id=\"layer1\"/><g>", "<g id=\"layer1\"/>"},
        {"a tag left open", "<g a=\"1\" <g id=\"layer1\">", "<g id=\"layer1\">"},
        {"a value without quotes", "<g id=layer1>x", nullptr},
        {"a tag that never ends", "<g id=\"layer1\"", nullptr},
        {"a value that never ends", "<g id=\"layer1>x", nullptr},
        {"an end tag", "</g id=\"layer1\">", nullptr},
        {"the id as the element's name", "<id=\"layer1\">", nullptr},
        {"a tag left open on a layer", "<g id=\"layer1\" <g id=\"layer2\">", nullptr},
        {"a comment never closed", "<!-- --><!--><g id=\"layer1\">", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray expected = c.drawing;
        if (c.after) {
            const qsizetype at = c.drawing.lastIndexOf(c.after);
            ASSERT_GE(at, 0);
            expected.insert(at + qsizetype(std::strlen(c.after)), rect);
        }
        EXPECT_EQ(devtools::SVGBackFill::backFill(c.drawing), expected);
        EXPECT_EQ(oracle::backFillOnText(c.drawing), expected);
        // A byte at a time: every state carries over a seam.
        devtools::SVGBackFill::Stream stream;
        QByteArray pieces;
        for (const char b : c.drawing)
            stream.feed(&b, 1, pieces);
        stream.finish(pieces);
        EXPECT_EQ(pieces, expected);
    }
}

// The byte transform, in blocks cut anywhere, gives what the transform of the whole text gives.
TEST(SvgBackFill, FindsTheLayerTagAsTheWholeTextReaderDoes)
{
    const char* cases[] = {
        "<g id=\"layer1\">x",
        "<gid=\"layer1\">x",
        "<g_id=\"layer1\">x",
        "<id=\"layer1\">",
        "id=\"layer1\"><g>",                       // outside a tag
        "<g id=\"layer1\" <g id=\"layer1\">x",     // the first never closes
        "<g id=\"layer2\"><g id=\"layer1\"/><g id=\"layer1\">",
        "<a>stroke-width:2;stroke-width:4;#000000#0000000stroke-width:2;;</a>",
        "stroke-width:stroke-width:2;;##000000",
        "<g id=\"layer1\">stroke-width:2;",
        "< g id=\"layer1\"><<g id=\"layer1\">",
        "<!-x><!-\"-->\"><![CDA>\"<g id='layer1'>\"><g id='layer1'>",
        "<?><g id='layer1'>?><!--->--><g id='layer1'>",
        "",
    };
    for (const char* c : cases) {
        SCOPED_TRACE(c);
        EXPECT_EQ(devtools::SVGBackFill::backFill(QByteArray(c)), oracle::backFillOnText(QByteArray(c)));
    }
    // Drawings stitched from the pieces that matter, in many orders.
    const char* pieces[] = {"<",  ">", "id", " ", "=", "\"layer1\"", "g", "\n", "stroke-width:", "2;", "4;", "#000",
                            "0000", "-", "_", "'layer1'", "'", "\"", "!", "?", "/", "[CDATA[", "]", "layer1", "data-"};
    uint32_t state = 12345;
    for (int round = 0; round < 3000; ++round) {
        QByteArray drawing;
        const int count = 1 + round % 40;
        for (int k = 0; k < count; ++k) {
            state = state * 1664525u + 1013904223u;
            drawing += pieces[(state >> 16) % std::size(pieces)];
        }
        const QByteArray expected = oracle::backFillOnText(drawing);
        ASSERT_EQ(devtools::SVGBackFill::backFill(drawing), expected) << drawing.toStdString();
        // The same drawing fed in pieces, cut anywhere (inside a tag, a pattern, the quoted name).
        devtools::SVGBackFill::Stream stream;
        QByteArray pieces;
        for (qsizetype at = 0; at < drawing.size();) {
            state = state * 1664525u + 1013904223u;
            const qsizetype length = std::min<qsizetype>(drawing.size() - at, 1 + (state >> 16) % 9);
            stream.feed(drawing.constData() + at, length, pieces);
            at += length;
        }
        stream.finish(pieces);
        ASSERT_EQ(pieces, expected) << drawing.toStdString();
    }
}

TEST(SvgBackFill, KeepsEveryByteOutsideItsChange)
{
    const QByteArray latin1 = "<svg>\r\n<text>Caf\xe9 M\xfcnchen</text>\r\n<g id=\"layer1\">\r\n"
                              "<path style=\"stroke:#000000\"/>\r\n</g></svg>";
    const QByteArray expected = "<svg>\r\n<text>Caf\xe9 M\xfcnchen</text>\r\n<g id=\"layer1\">"
                                "\n<rect style=\"fill:#4069b2;;stroke:none;fill-opacity:1\" id=\"rect2992\" "
                                "width=\"2000\" height=\"2000\" x=\"0\" y=\"0\" />\r\n"
                                "<path style=\"stroke:#4069b2;\"/>\r\n</g></svg>";
    EXPECT_EQ(devtools::SVGBackFill::backFill(latin1), expected);

    QByteArray binary(5000, Qt::Uninitialized);
    for (int k = 0; k < binary.size(); ++k)
        binary[k] = char((k * 7919) >> 3); // every byte value, no pattern
    EXPECT_EQ(devtools::SVGBackFill::backFill(binary), binary);

    // Through the files as well: what is written is the transform of the bytes read.
    QTemporaryDir src, dst;
    writeFile(src.filePath("a.svg"), latin1);
    writeFile(src.filePath("b.svg"), binary);
    QString answers = QStringLiteral("y\ny\n"), asked;
    QTextStream in(&answers), out(&asked);
    EXPECT_EQ(devtools::SVGBackFill::run(src.path(), dst.path(), ".svg", in, out), 2);
    EXPECT_EQ(readAll(dst.filePath("a.svg")), expected);
    EXPECT_EQ(readAll(dst.filePath("b.svg")), binary);
}

// Drawings larger than the blocks the tool reads, with the layer's tag and a pattern cut by the
// seams between blocks, and a drawing that is not a regular file.
TEST(SvgBackFill, ReadsInBlocksAndOnlyRegularFiles)
{
    constexpr qsizetype mb = 1024 * 1024;
    const auto drawing = [](qsizetype size, qsizetype tagAt, qsizetype patternAt) {
        QByteArray bytes(size, 'a');
        const QByteArray tag = "<g id=\"layer1\">";
        const QByteArray pattern = "stroke-width:4;";
        bytes.replace(tagAt, tag.size(), tag);
        bytes.replace(patternAt, pattern.size(), pattern);
        return bytes;
    };
    const QByteArray drawings[] = {
        drawing(2 * mb + 100, mb - 7, 2 * mb - 5),
        drawing(mb + 10, mb - 3, 100),
        drawing(3 * mb, 10, mb - 1),
    };
    QTemporaryDir src, dst;
    QString answers;
    for (int k = 0; k < int(std::size(drawings)); ++k) {
        writeFile(src.filePath(QStringLiteral("d%1.svg").arg(k)), drawings[k]);
        answers += QStringLiteral("y\n");
    }
    QString asked;
    QTextStream in(&answers), out(&asked);
    EXPECT_EQ(devtools::SVGBackFill::run(src.path(), dst.path(), ".svg", in, out), int(std::size(drawings)));
    for (int k = 0; k < int(std::size(drawings)); ++k) {
        SCOPED_TRACE(k);
        const QByteArray written = readAll(dst.filePath(QStringLiteral("d%1.svg").arg(k)));
        EXPECT_TRUE(written.contains("id=\"layer1\">\n<rect") && written.contains("stroke-width:16;"));
        EXPECT_TRUE(written == oracle::backFillOnText(drawings[k]));
    }

    QTemporaryDir devices, none;
    ASSERT_TRUE(QFile::link("/dev/null", devices.filePath("null.svg")));
    QString yes = QStringLiteral("y\n");
    QTextStream in2(&yes), out2(&asked);
    try {
        devtools::SVGBackFill::run(devices.path(), none.path(), ".svg", in2, out2);
        ADD_FAILURE() << "a device was read as a drawing";
    } catch (const std::runtime_error& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).endsWith("null.svg: it is not a regular file")) << e.what();
    }
    EXPECT_TRUE(QDir(none.path()).isEmpty());
}

TEST(SvgBackFill, DeviceAndFifoTargets)
{
    QTemporaryDir src, dst;
    const QByteArray drawing = "<g id=\"layer1\"></g>";
    writeFile(src.filePath("a.svg"), drawing);
    ASSERT_TRUE(QFile::link("/dev/full", dst.filePath("a.svg")));
    QString answers = QStringLiteral("y\n"), asked;
    QTextStream in(&answers), out(&asked);
    try {
        devtools::SVGBackFill::run(src.path(), dst.path(), ".svg", in, out);
        ADD_FAILURE() << "a full device was written without an error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("No space left on device"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(isCharDevice("/dev/full"));

    QTemporaryDir fifoDir;
    const QString fifo = makeFifo(fifoDir, "a.svg");
    FifoReader reader(fifo);
    QString again = QStringLiteral("Y\n");
    QTextStream in2(&again), out2(&asked);
    EXPECT_EQ(devtools::SVGBackFill::run(src.path(), fifoDir.path(), ".svg", in2, out2), 1);
    EXPECT_EQ(reader.result(), devtools::SVGBackFill::backFill(drawing));
    EXPECT_TRUE(isFifo(fifo));

#ifdef TS_SVGBACKFILL
    const ToolRun run = runTool(QStringLiteral(TS_SVGBACKFILL), {src.path(), dst.path(), ".svg"}, "y\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.endsWith("a.svg: No space left on device\n")) << run.err.toStdString();
#endif
}
