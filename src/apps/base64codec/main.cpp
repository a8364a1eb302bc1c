// Command-line Base64 codec: base64codec -e|-d <input file> <output file>.
#include <QCoreApplication>
#include <QString>
#include <cstdio>

#include "compat/Base64.h"

namespace {
void usage()
{
    std::fprintf(stderr, "Usage: base64codec -e|-d inputfile outputfile\n");
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 3) {
        std::fprintf(stderr, "Not enough arguments.\n");
        usage();
        return 1;
    }
    const QString& flag = args[0];
    QString error;
    bool ok;
    if (flag == QLatin1String("-e")) {
        ok = util::Base64::encodeFileToFile(args[1], args[2], &error);
    } else if (flag == QLatin1String("-d")) {
        ok = util::Base64::decodeFileToFile(args[1], args[2], &error);
    } else {
        std::fprintf(stderr, "Unknown flag: %s\n", qPrintable(flag));
        usage();
        return 1;
    }
    if (!ok) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
