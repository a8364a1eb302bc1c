// Encodes and decodes a generated file of 1 GB (seeded) with the base64codec program and with the
// system's base64 program, each run as a child process, and prints the wall times, our time
// against the system's (target: at most 3 times) and the peak memory of our runs (target: below
// 64 MB whatever the input). Each run is the best of `rounds`.
// Usage: bench_base64codec [megabytes] [rounds] [path of base64codec]
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "ChildMeasure.h"
#include "compat/IntMath.h"
#include "compat/Random.h"

namespace {

using Measure = benchsupport::ProgramResult;

// Runs the same command `rounds` times and folds the results: the shortest wall time, the largest
// peak memory and the largest exit status over all rounds. Every field starts from the
// value-initialised `Measure`, and round 0 always replaces the time, so an unset starting time
// never wins the minimum.
Measure best(int rounds, const std::vector<std::string>& args, const std::string& outPath = {})
{
    Measure result;
    for (int r = 0; r < rounds; ++r) {
        const Measure m = benchsupport::runProgram(args, outPath);
        if (r == 0 || m.seconds < result.seconds)
            result.seconds = m.seconds;
        // Peak memory takes the worst round rather than the best, so the memory target is checked
        // against the heaviest run.
        result.peakMb = std::max(result.peakMb, m.peakMb);
        // Keeping the largest status carries a positive failure of any round into the result; main
        // treats any non-zero status as a failed run.
        result.status = std::max(result.status, m.status);
    }
    return result;
}

// The input: one mebibyte drawn from the seeded source, repeated with each copy varied, so the
// file is not one short pattern and its making stays quick.
bool makeInput(const QString& path, qint64 megabytes)
{
    // A fresh source with a fixed seed gives the same block, and so the same file, on every run of
    // the benchmark.
    compat::setRandomSource(std::make_shared<compat::SeededRandom>(20261213));
    std::vector<unsigned char> block(1 << 20);
    for (auto& b : block) {
        const double draw = compat::mathRandom();
        // Each draw is scaled to a byte by truncation: a draw of 0.5 becomes 128.
        b = static_cast<unsigned char>(compat::jtrunc(draw * 256));
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    std::vector<unsigned char> copy(block.size());
    for (qint64 k = 0; k < megabytes; ++k) {
        for (std::size_t i = 0; i < block.size(); ++i)
            copy[i] = static_cast<unsigned char>(block[i] ^ (k * 37 + (i >> 12)));
        // A short write counts as a failure, so main stops instead of timing a truncated input.
        if (file.write(reinterpret_cast<const char*>(copy.data()), qint64(copy.size())) != qint64(copy.size()))
            return false;
    }
    return file.flush();
}

bool sameFiles(const QString& first, const QString& second)
{
    QFile a(first), b(second);
    // Files that cannot be opened, or whose sizes differ, count as different before any byte is
    // read.
    if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly) || a.size() != b.size())
        return false;
    // With equal sizes both files reach their end together, so comparing 1 MiB chunks pairwise
    // covers every byte.
    while (!a.atEnd())
        if (a.read(1 << 20) != b.read(1 << 20))
            return false;
    return true;
}

const char* verdict(bool met)
{
    return met ? "meets" : "MISSES";
}

} // namespace

int main(int argc, char** argv)
{
    // A non-numeric argument gives 0 through atoll, which makes an empty input file.
    const qint64 megabytes = argc > 1 ? std::atoll(argv[1]) : 1024;
    // The round count is clamped to at least 1, so best() always runs the command once.
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 2;
#ifdef TS_BASE64CODEC
    std::string codec = TS_BASE64CODEC;
#else
    std::string codec;
#endif
    if (argc > 3)
        codec = argv[3];
    const std::string system = "/usr/bin/base64";
    // The program path is empty when neither the build-time definition nor a third argument
    // supplies it; both programs must be executable before any input is written.
    if (codec.empty() || access(codec.c_str(), X_OK) != 0 || access(system.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "need the base64codec program (third argument) and %s\n", system.c_str());
        return 1;
    }

    // All five files live in this folder, which QTemporaryDir removes when main returns.
    QTemporaryDir dir;
    const std::string raw = dir.filePath(QStringLiteral("raw.bin")).toStdString();
    const std::string ours = dir.filePath(QStringLiteral("ours.txt")).toStdString();
    const std::string oursBack = dir.filePath(QStringLiteral("ours.bin")).toStdString();
    const std::string theirs = dir.filePath(QStringLiteral("system.txt")).toStdString();
    const std::string theirsBack = dir.filePath(QStringLiteral("system.bin")).toStdString();
    std::printf("input: %lld MB of seeded bytes in %s\n", static_cast<long long>(megabytes), qPrintable(dir.path()));
    if (!makeInput(QString::fromStdString(raw), megabytes)) {
        std::fprintf(stderr, "cannot write the input\n");
        return 1;
    }

    const Measure encOurs = best(rounds, {codec, "-e", raw, ours});
    // The system program is given only the input and writes to standard output, so its encoded
    // text reaches `theirs` through the separate output-path argument.
    const Measure encSys = best(rounds, {system, raw}, theirs);
    const Measure decOurs = best(rounds, {codec, "-d", ours, oursBack});
    const Measure decSys = best(rounds, {system, "-d", theirs}, theirsBack);
    if (encOurs.status != 0 || decOurs.status != 0 || encSys.status != 0 || decSys.status != 0) {
        std::fprintf(stderr, "a run failed (exit %d %d %d %d)\n", encOurs.status, decOurs.status, encSys.status,
                     decSys.status);
        return 1;
    }
    // Only our own round trip is compared byte for byte with the input; the system's output is
    // timed, not checked.
    const bool same = sameFiles(QString::fromStdString(raw), QString::fromStdString(oursBack));

    // A ratio above 1 means ours is slower: ours 6.0 s against the system's 2.5 s gives 2.40,
    // which still meets the target of 3.
    const double encRatio = encOurs.seconds / encSys.seconds;
    const double decRatio = decOurs.seconds / decSys.seconds;
    std::printf("encode: ours %.2f s, system %.2f s, ratio %.2f (target <= 3.00) %s\n", encOurs.seconds,
                encSys.seconds, encRatio, verdict(encRatio <= 3.0));
    std::printf("decode: ours %.2f s, system %.2f s, ratio %.2f (target <= 3.00) %s\n", decOurs.seconds,
                decSys.seconds, decRatio, verdict(decRatio <= 3.0));
    std::printf("peak memory encode: ours %.1f MB (target < 64) %s, system %.1f MB\n", encOurs.peakMb,
                verdict(encOurs.peakMb < 64), encSys.peakMb);
    std::printf("peak memory decode: ours %.1f MB (target < 64) %s, system %.1f MB\n", decOurs.peakMb,
                verdict(decOurs.peakMb < 64), decSys.peakMb);
    std::printf("round trip: %s\n", same ? "same bytes as the input" : "DIFFERS from the input");
    // The exit status depends only on the round trip; missed time or memory targets are printed
    // but still return 0.
    return same ? 0 : 1;
}
