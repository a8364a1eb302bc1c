// Reads style-table files from an untrusted source (made here, never stored) as the new-city
// dialog and the table dialogs' Import do, and prints, per file, the read time and the peak memory
// the read added, against the targets: < 1 s and < 256 MB each, whether the file is read or
// refused. Each read runs in a child process of its own. Usage: bench_hostile_tables
#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <climits>
#include <cstdio>
#include <functional>
#include <string>

#include <sys/stat.h>

#include "ChildMeasure.h"
#include "io/MapLoadSave.h"
#include "model/LineSetting.h"
#include "model/MapItemSetting.h"
#include "model/TableLoader.h"
#include "model/TextSetting.h"

using mapgen::model::TableLoader;

namespace {

constexpr double kTargetMs = 1000.0;
constexpr double kTargetMb = 256.0;

// A table of as many entries as fit in `bytes` (at most `entries`): the header names them, then
// each entry's lines; the rest of `bytes` is keys of entries the header does not name.
QByteArray manyEntries(const char* header, const char* lines, qint64 bytes, int entries = INT_MAX)
{
    QByteArray names;
    QByteArray body;
    int i = 0;
    for (; i < entries && names.size() + body.size() < bytes - 200; ++i) {
        const QByteArray name = "e" + QByteArray::number(i);
        names += (i ? "\t" : "") + name;
        body += QByteArray(lines).replace("NAME", name);
    }
    for (; names.size() + body.size() < bytes - 200; ++i)
        body += "u" + QByteArray::number(i) + ".color=-1\n";
    return QByteArray(header) + "=" + names + "\n" + body;
}

} // namespace

int main()
{
    const qint64 cap = TableLoader::MAX_TABLE_BYTES;
    // The most entries a file may bring while the tables in force are empty, as here.
    const int limit = int(mapgen::model::TableLoader::MAX_SETTINGS_NAMES);
    const char* lineEntry = "NAME.tags=infrastructure road\nNAME.color=-16777216\nNAME.style=TEXTURED\n"
                            "NAME.width=50.0\nNAME.texture=cobblestone\n";
    const char* textEntry = "NAME.color=-16777216\nNAME.outline-color=-1\nNAME.style=1\nNAME.size=30.0\n"
                            "NAME.outline-size=0.0\nNAME.fontname=Arial\n";
    const char* itemEntry = "NAME.name=Tree\nNAME.tags=natural vegetation\nNAME.file=resources/othermapobjects/t.png\n"
                            "NAME.attribution=none\n";
    struct Case {
        const char* name;
        std::function<QByteArray()> make; // none: a special file
        QString special;
        void (*load)(const QString&);
    };
    const auto lines = [](const QString& p) { TableLoader::loadLineStylesFile(p); };
    const Case cases[] = {
        {"50 MB line styles (one long comment)", [] { return QByteArray("#") + QByteArray(50 << 20, 'x'); }, {}, lines},
        {"line styles filling the cap", [&] { return manyEntries("linesettings", lineEntry, cap); }, {}, lines},
        {"text styles filling the cap", [&] { return manyEntries("textsettings", textEntry, cap); }, {},
         &TableLoader::loadTextStylesFile},
        {"map items filling the cap", [&] { return manyEntries("mapitems", itemEntry, cap); }, {},
         &TableLoader::loadMapItemsFile},
        {"line styles, 50,000 entries + padding", [&] { return manyEntries("linesettings", lineEntry, cap, limit); },
         {}, lines},
        {"text styles, 50,000 entries + padding",
         [&] { return manyEntries("textsettings", textEntry, cap, limit); }, {}, &TableLoader::loadTextStylesFile},
        {"map items, 50,000 entries + padding", [&] { return manyEntries("mapitems", itemEntry, cap, limit); },
         {}, &TableLoader::loadMapItemsFile},
        {"one key on every line, to the cap",
         [&] {
             QByteArray text = "textsettings=a\n";
             while (text.size() < cap - 16)
                 text += "a.size=12.0\n";
             return text;
         },
         {}, &TableLoader::loadTextStylesFile},
        {"one 16 MB line-type name", [&] { return "linesettings=" + QByteArray(cap - 20, 'n') + "\n"; }, {}, lines},
        {"/dev/zero as line styles", {}, QStringLiteral("/dev/zero"), lines},
        {"a FIFO as line styles", {}, QStringLiteral("fifo"), lines},
    };
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    std::printf("style table reads (targets: < %.0f ms, < %.0f MB added at peak)\n", kTargetMs, kTargetMb);
    bool allMet = true;
    for (const Case& c : cases) {
        QString path = dir.filePath(QStringLiteral("table.properties"));
        qint64 size = 0;
        if (c.make) {
            const QByteArray text = c.make();
            size = text.size();
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size()) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
                return 1;
            }
        } else if (c.special == QLatin1String("fifo")) {
            path = dir.filePath(QStringLiteral("fifo"));
            if (::mkfifo(QFile::encodeName(path).constData(), 0600) != 0) {
                std::fprintf(stderr, "cannot make a FIFO\n");
                return 1;
            }
        } else {
            path = c.special;
        }
        benchsupport::ChildResult r;
        const bool ran = benchsupport::measureInChild(
            [&]() -> std::string {
                try {
                    c.load(path);
                } catch (const std::exception& e) {
                    return std::string("refused: ") + std::string(e.what()).substr(0, 120);
                }
                return "read";
            },
            r,
            [](const std::string& outcome) {
                if (outcome != "read")
                    return outcome;
                const int n = mapgen::model::LineSetting::LINE_SETTINGS().size()
                              + mapgen::model::TextSetting::TEXT_SETTINGS().size()
                              + mapgen::model::MapItemSetting::mapItems().size();
                return "read, " + std::to_string(n) + " entries";
            });
        if (!ran) {
            std::printf("%-40s the reading process failed\n", c.name);
            allMet = false;
            continue;
        }
        const bool met = benchsupport::printFileRead(c.name, 40, size, r, kTargetMs, kTargetMb);
        allMet = allMet && met;
    }
    std::printf("%s\n", allMet ? "all targets met" : "some targets missed");
    return allMet ? 0 : 2;
}
