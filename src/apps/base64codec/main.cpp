// Command-line Base64 codec: base64codec -e|-d <input file> <output file>.
#include <QCoreApplication>
#include <QString>
#include <cstdio>
#include <utility>

#include "compat/Base64.h"
#include "compat/InterruptCleanup.h"

namespace {
void usage(std::FILE* to)
{
    std::fprintf(to, "Usage: base64codec -e|-d inputfile outputfile\n");
}
} // namespace

int main(int argc, char** argv)
{
    // Stopped by a signal, the tool leaves no temporary file and no target changed.
    util::InterruptCleanup::install();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (!args.isEmpty() && (args[0] == QLatin1String("--help") || args[0] == QLatin1String("-h"))) {
        usage(stdout);
        std::printf("  -e  encode the input file's bytes as Base64 text (a line feed after every 76 characters)\n"
                    "  -d  decode Base64 text (white space is skipped; concatenated texts decode whole)\n"
                    "The output may be a FIFO or a device such as /dev/stdout: it is written into.\n"
                    "A regular output file is replaced only when the whole result was written.\n");
        return 0;
    }
    if (args.size() < 3) {
        std::fprintf(stderr, "Not enough arguments.\n");
        usage(stderr);
        return 1;
    }
    if (args.size() > 3) {
        std::fprintf(stderr, "Too many arguments.\n");
        usage(stderr);
        return 1;
    }
    const QString& flag = args[0];
    if (flag != QLatin1String("-e") && flag != QLatin1String("-d")) {
        std::fprintf(stderr, "Unknown flag: %s\n", qPrintable(flag));
        usage(stderr);
        return 1;
    }
    for (const auto& [name, which] : {std::pair{args[1], "input"}, std::pair{args[2], "output"}}) {
        if (name.isEmpty()) {
            std::fprintf(stderr, "The %s file name is empty.\n", which);
            usage(stderr);
            return 1;
        }
    }
    QString error;
    bool ok;
    if (flag == QLatin1String("-e")) {
        ok = util::Base64::encodeFileToFile(args[1], args[2], &error);
    } else {
        ok = util::Base64::decodeFileToFile(args[1], args[2], &error);
    }
    if (!ok) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
