// Reads generator data files from an untrusted source (made here, never stored) and prints, per
// file, the read time and the peak memory the read added, against the targets: < 1 s and < 256 MB
// each, whether the file is read or refused. Each read runs in a child process of its own so that
// its peak is its own. Usage: bench_hostile_data
#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

#include "HostileGeneratorData.h"
#include "model/GeneratorData.h"

using mapgen::model::GeneratorData;
using mapgen::model::GeneratorDataException;

namespace {

constexpr double kTargetMs = 1000.0;
constexpr double kTargetMb = 256.0;

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM").
qint64 statusBytes(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

struct Result {
    double ms = 0;
    double addedMb = 0;
    char outcome[200] = {};
};

// Reads the file in a child process; what the child measured comes back through a pipe.
bool measure(const QString& path, Result& result)
{
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        close(fds[0]);
        Result r;
        const qint64 before = statusBytes("VmRSS");
        QElapsedTimer timer;
        timer.start();
        qsizetype rows = -1;
        try {
            GeneratorData::parseFile(path);
        } catch (const GeneratorDataException& e) {
            std::snprintf(r.outcome, sizeof r.outcome, "refused: %s", e.cause().toUtf8().constData());
        }
        r.ms = timer.nsecsElapsed() / 1e6;
        r.addedMb = (statusBytes("VmHWM") - before) / (1024.0 * 1024.0);
        // Counted after the measurement: the rows the table holds.
        if (r.outcome[0] == 0) {
            const auto table = GeneratorData::dataProps();
            const auto it = table->find(QStringLiteral("buildings"));
            rows = it == table->end() ? 0 : std::get<QString>(it->second).count(QLatin1Char('\t')) + 1;
            std::snprintf(r.outcome, sizeof r.outcome, "read, %lld building rows", static_cast<long long>(rows));
        }
        [[maybe_unused]] const auto wrote = write(fds[1], &r, sizeof r);
        _exit(0);
    }
    close(fds[1]);
    const bool got = read(fds[0], &result, sizeof result) == ssize_t(sizeof result);
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return got && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

int main()
{
    struct Case {
        const char* name;
        std::function<QByteArray()> make;
    };
    const Case cases[] = {
        {"100,000 building rows", [] { return hostiledata::buildingRows(100000); }},
        {"one 50 MB attribute", [] { return hostiledata::oneLargeAttribute(50 * 1024 * 1024); }},
        {"largest allowed attribute (16 MB file)",
         [] { return hostiledata::oneLargeAttribute(GeneratorData::MAX_DATA_BYTES - 39); }},
        {"one 12 MB building type", [] { return hostiledata::oneLargeType(12 * 1024 * 1024); }},
        {"races nested 250 deep around 20,000 cultures", [] { return hostiledata::nestedRaces(250, 20000); }},
        {"packaged-size data: 2,000 building rows", [] { return hostiledata::buildingRows(2000); }},
    };
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    std::printf("generator data reads (targets: < %.0f ms, < %.0f MB added at peak)\n", kTargetMs, kTargetMb);
    bool allMet = true;
    for (const Case& c : cases) {
        const QString path = dir.filePath(QStringLiteral("data.xml"));
        qint64 size = 0;
        {
            const QByteArray xml = c.make();
            size = xml.size();
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(xml) != xml.size()) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
                return 1;
            }
        }
        Result r;
        if (!measure(path, r)) {
            std::printf("%-46s the reading process failed\n", c.name);
            allMet = false;
            continue;
        }
        const bool met = r.ms < kTargetMs && r.addedMb < kTargetMb;
        allMet = allMet && met;
        std::printf("%-46s %6.1f MB file  read %7.1f ms (< %.0f)  peak +%6.1f MB (< %.0f)  %s  %s\n", c.name,
                    size / (1024.0 * 1024.0), r.ms, kTargetMs, r.addedMb, kTargetMb, met ? "ok  " : "OVER",
                    r.outcome);
    }
    std::printf("%s\n", allMet ? "all targets met" : "some targets missed");
    return allMet ? 0 : 2;
}
