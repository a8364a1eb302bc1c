// Reads generator data files from an untrusted source (made here, never stored) and prints, per
// file, the read time and the peak memory the read added, against the targets: < 1 s and < 256 MB
// each, whether the file is read or refused. Each read runs in a child process of its own so that
// its peak is its own. Usage: bench_hostile_data
#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <string>

#include "ChildMeasure.h"
#include "HostileGeneratorData.h"
#include "model/GeneratorData.h"

using mapgen::model::GeneratorData;
using mapgen::model::GeneratorDataException;

namespace {

constexpr double kTargetMs = 1000.0;
constexpr double kTargetMb = 256.0;

// Reads the file in a child process of its own.
bool measure(const QString& path, benchsupport::ChildResult& result)
{
    return benchsupport::measureInChild(
        [&]() -> std::string {
            try {
                GeneratorData::parseFile(path);
            } catch (const GeneratorDataException& e) {
                return "refused: " + e.cause().toStdString();
            }
            return {};
        },
        result,
        [](const std::string& outcome) {
            if (!outcome.empty())
                return outcome;
            // Counted after the measurement: the rows the table holds.
            const auto table = GeneratorData::dataProps();
            const auto it = table->find(QStringLiteral("buildings"));
            const qsizetype rows = it == table->end() ? 0 : std::get<QString>(it->second).count(QLatin1Char('\t')) + 1;
            return "read, " + std::to_string(rows) + " building rows";
        });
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
        benchsupport::ChildResult r;
        if (!measure(path, r)) {
            std::printf("%-46s the reading process failed\n", c.name);
            allMet = false;
            continue;
        }
        const bool met = benchsupport::printFileRead(c.name, 46, size, r, kTargetMs, kTargetMb);
        allMet = allMet && met;
    }
    std::printf("%s\n", allMet ? "all targets met" : "some targets missed");
    return allMet ? 0 : 2;
}
