#include "devtools/OrderParser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

#include "compat/OutputFile.h"

namespace devtools {

const QList<OrderParser::Category>& OrderParser::categories()
{
    static const QList<Category> all = {
        {{QStringLiteral("print"), QStringLiteral("poster")}, QStringLiteral("prints-")},
        {{QStringLiteral("download")}, QStringLiteral("downloads-")},
        {{QStringLiteral("subscription")}, QStringLiteral("subscribers-")},
    };
    return all;
}

QString OrderParser::stripQuotes(const QString& text)
{
    QString s = text;
    if (s.startsWith(QLatin1Char('"')))
        s.remove(0, 1);
    if (s.endsWith(QLatin1Char('"')))
        s.chop(1);
    return s;
}

OrderParser::Sorted OrderParser::sortLine(const QString& line)
{
    Sorted sorted;
    const QString lower = line.toLower();
    for (int c = 0; c < categories().size() && sorted.category < 0; ++c)
        for (const QString& word : categories().at(c).words)
            if (lower.contains(word))
                sorted.category = c;
    sorted.fields = line.count(QLatin1Char('\t')) + 1;
    if (sorted.category < 0 || sorted.fields < FIELDS)
        return sorted;
    const QStringList fields = line.split(QLatin1Char('\t'));
    const QString fullName = stripQuotes(fields.at(4));
    const QString contact = stripQuotes(fields.at(11));
    const qsizetype blank = fullName.indexOf(QLatin1Char(' '));
    const QString first = blank >= 0 ? fullName.left(blank) : QString();
    const QString rest = blank >= 0 ? fullName.mid(blank + 1) : fullName;
    sorted.entry = contact + QLatin1Char('\t') + first + QLatin1Char('\t') + rest + QLatin1Char('\n');
    return sorted;
}

void OrderParser::run(const QString& folder, const QString& outputName, QStringList* unsaved, QStringList* skipped)
{
    const QDir dir(folder);
    if (!dir.exists())
        throw std::runtime_error("no folder " + folder.toStdString());
    std::map<int, QByteArray> lists;
    const QStringList files = dir.entryList(QDir::Files, QDir::Name);
    for (const QString& name : files) {
        if (!name.endsWith(QLatin1String("txt")))
            continue;
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            throw std::runtime_error("cannot read " + file.fileName().toStdString() + ": "
                                     + file.errorString().toStdString());
        QTextStream in(&file);
        for (qsizetype number = 1; !in.atEnd(); ++number) {
            const QString line = in.readLine();
            const Sorted sorted = sortLine(line);
            if (sorted.category < 0) {
                const QString lower = line.toLower();
                if (unsaved)
                    unsaved->append(lower);
                std::printf("not saved:%s\n", lower.toUtf8().constData());
                continue;
            }
            if (!sorted.entry) {
                // An empty record in a list is worse than a missing one: say which line it was.
                const QString warning = QStringLiteral("skipped %1 line %2: %3 fields, %4 needed")
                                            .arg(file.fileName())
                                            .arg(number)
                                            .arg(sorted.fields)
                                            .arg(FIELDS);
                if (skipped)
                    skipped->append(warning);
                std::fprintf(stderr, "%s\n", warning.toUtf8().constData());
                continue;
            }
            lists[sorted.category] += sorted.entry->toUtf8();
        }
        if (file.error() != QFileDevice::NoError)
            throw std::runtime_error("cannot read " + file.fileName().toStdString() + ": "
                                     + file.errorString().toStdString());
    }

    // All three lists or none: each goes to a temporary file first, and the files are put in place
    // only when every list was written. A FIFO or device among the outputs is written last, as it
    // cannot be taken back; a failure there still leaves the regular files as they were.
    const QFileInfo out(outputName);
    std::vector<std::pair<std::unique_ptr<util::OutputFile>, int>> targets;
    for (int c = 0; c < categories().size(); ++c) {
        auto file = std::make_unique<util::OutputFile>(out.dir().filePath(categories().at(c).prefix + out.fileName()));
        if (!file->open())
            throw std::runtime_error("cannot write " + file->path().toStdString() + ": "
                                     + file->errorString().toStdString());
        targets.emplace_back(std::move(file), c);
    }
    std::stable_partition(targets.begin(), targets.end(), [](const auto& t) { return !t.first->inPlace(); });
    for (auto& [file, c] : targets)
        if (!file->write(lists[c]))
            throw std::runtime_error("cannot write " + file->path().toStdString() + ": "
                                     + file->errorString().toStdString());
    for (auto& [file, c] : targets)
        if (!file->commit())
            throw std::runtime_error("cannot write " + file->path().toStdString() + ": "
                                     + file->errorString().toStdString());
}

int OrderParser::main(const QStringList& arguments)
{
    if (arguments.size() < 3) {
        std::fprintf(stderr, "usage: orderparser FOLDER OUTPUT_NAME\n");
        return 1;
    }
    try {
        run(arguments.at(1), arguments.at(2));
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

} // namespace devtools
