// Runs the developer tools (orderparser, svgbackfill) as child processes on generated inputs of
// 1 GB (made here, removed after each run) and prints each run's time and peak memory against
// the target: below 256 MB whatever the input, the run either done or stopped with a message that
// names the limit it passed.
// Usage: bench_devtools [megabytes] [path of orderparser] [path of svgbackfill]
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <unistd.h>

#include "ChildMeasure.h"

namespace {

// The same limit appears in the header line and decides each case's verdict.
constexpr double kTargetMb = 256.0;

// Writes `bytes` bytes into the file: `head`, then `block(k)` for k = 0, 1, ... cut at the end.
bool writeInput(const QString& path, qint64 bytes, const QByteArray& head,
                const std::function<QByteArray(qint64)>& block)
{
    // The file is truncated, so a leftover file from an earlier case is overwritten; a short write
    // of the head fails at once.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(head) != head.size())
        return false;
    qint64 written = head.size();
    // Blocks are numbered from 0 until the size is reached, and the last one is cut by left():
    // with a 20-byte head and a 3 MiB target, the fourth block keeps only 20 bytes less than a
    // full MiB. A head longer than `bytes` is still written whole.
    for (qint64 k = 0; written < bytes; ++k) {
        const QByteArray b = block(k).left(bytes - written);
        if (file.write(b) != b.size())
            return false;
        written += b.size();
    }
    return file.flush();
}

// Repeats `unit` to about one MB.
QByteArray repeated(const QByteArray& unit)
{
    QByteArray b;
    b.reserve((1 << 20) + unit.size());
    // The result is at least 1 MiB and may pass it by less than one unit; the reserve covers that
    // overshoot, so the buffer is not grown again.
    while (b.size() < (1 << 20))
        b += unit;
    return b;
}

QByteArray orderLine(const char* product)
{
    // One tab-separated order line with the product in the third field and a quantity of 2 at the
    // end.
    return QByteArray("1001\t-\t") + product + "\t-\t\"Jane Doe\"\t-\t-\t-\t-\t-\t-\t\"jane@example.com\"\t2\n";
}

QByteArray firstLine(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Only the start of the first line is kept, trimmed; an unreadable file gives an empty array,
    // which then names no limit.
    return file.readLine(300).trimmed();
}

} // namespace

int main(int argc, char** argv)
{
    const qint64 megabytes = argc > 1 ? std::atoll(argv[1]) : 1024;
#ifdef TS_ORDERPARSER
    std::string orders = TS_ORDERPARSER;
    std::string drawings = TS_SVGBACKFILL;
#else
    std::string orders, drawings;
#endif
    if (argc > 2)
        orders = argv[2];
    if (argc > 3)
        drawings = argv[3];
    // Both tools must be executable; an empty path fails this check as well.
    if (access(orders.c_str(), X_OK) != 0 || access(drawings.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "need the orderparser and svgbackfill programs (second and third argument)\n");
        return 1;
    }
    // Megabytes are turned into bytes by a shift: 1024 gives 1,073,741,824.
    const qint64 bytes = megabytes << 20;
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in"));
    const QString out = dir.filePath(QStringLiteral("out"));
    // The tools are given folders rather than files, so the input folder and the output folder are
    // made empty here.
    QDir(dir.path()).mkdir(QStringLiteral("in"));
    QDir(dir.path()).mkdir(QStringLiteral("out"));
    const std::string answers = dir.filePath(QStringLiteral("answers")).toStdString();
    const std::string errors = dir.filePath(QStringLiteral("errors")).toStdString();
    {
        // The one-line "y" answer is passed to the svgbackfill runs; returning early here leaves
        // no message.
        QFile yes(QString::fromStdString(answers));
        if (!yes.open(QIODevice::WriteOnly) || yes.write("y\n") != 2)
            return 1;
    }

    struct Case {
        const char* name;
        bool drawing; // svgbackfill, else orderparser
        QByteArray head;
        std::function<QByteArray(qint64)> block;
    };
    // One mebibyte of "a" with no newline, so the whole input is a single line.
    const QByteArray oneLine = repeated("a");
    const QByteArray paths =
        repeated("<path style=\"fill:none;stroke:#000000;stroke-width:2;\" d=\"M 1,2 L 3,4\" />\n");
    const QByteArray orderLines = repeated(orderLine("poster"));
    const QByteArray otherLines = repeated(orderLine("mug"));
    // Each case pairs a head with a block generator; the drawing flag chooses both the tool and
    // the input file name.
    const Case cases[] = {
        {"svgbackfill, one line", true, "<svg><g id=\"layer1\">", [&](qint64) { return oneLine; }},
        {"svgbackfill, a drawing of short paths", true, "<svg>\n<g id=\"layer1\">\n", [&](qint64) { return paths; }},
        {"orderparser, one line", false, "print\t", [&](qint64) { return oneLine; }},
        {"orderparser, order lines", false, {}, [&](qint64) { return orderLines; }},
        {"orderparser, lines of no category", false, {}, [&](qint64) { return otherLines; }},
    };
    std::printf("developer tools on %lld MB inputs (target: < %.0f MB at peak; done, or stopped naming a limit)\n",
                static_cast<long long>(megabytes), kTargetMb);
    bool allMet = true;
    for (const Case& c : cases) {
        const QString input = QDir(in).filePath(c.drawing ? QStringLiteral("big.svg") : QStringLiteral("orders.txt"));
        if (!writeInput(input, bytes, c.head, c.block)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(input));
            return 1;
        }
        // svgbackfill gets the input folder, the output folder and ".svg", together with the
        // answers file; orderparser gets the input folder and a list file inside the output
        // folder. Both send their regular output to /dev/null and their messages to the errors
        // file.
        const benchsupport::ProgramResult r =
            c.drawing ? benchsupport::runProgram({drawings, in.toStdString(), out.toStdString(), ".svg"}, "/dev/null",
                                                 answers, errors)
                      : benchsupport::runProgram({orders, in.toStdString(), QDir(out).filePath("list").toStdString()},
                                                 "/dev/null", {}, errors);
        const QByteArray message = firstLine(QString::fromStdString(errors));
        const bool done = r.status == 0;
        // A stop only counts as a limit when the exit status is 1 and the first message line says
        // "larger than" or "longer than".
        const bool limit = r.status == 1 && (message.contains("larger than") || message.contains("longer than"));
        // A case meets its target only when it stays below the memory limit and either finished or
        // stopped at a named limit.
        const bool met = r.peakMb < kTargetMb && (done || limit);
        std::printf("%-40s %7.2f s  peak %7.1f MB (< %.0f)  %s  %s\n", c.name, r.seconds, r.peakMb, kTargetMb,
                    met ? "ok  " : "OVER",
                    done ? "done" : (QByteArray("exit ") + QByteArray::number(r.status) + ": " + message).constData());
        allMet = allMet && met;
        // The input and every output file are removed, so each case runs on its own file alone in
        // a clean output folder.
        QFile::remove(input);
        for (const QString& name : QDir(out).entryList(QDir::Files))
            QFile::remove(QDir(out).filePath(name));
    }
    std::printf("%s\n", allMet ? "all targets met" : "some targets missed");
    // Missed targets exit with 2, apart from the 1 used for setup failures.
    return allMet ? 0 : 2;
}
