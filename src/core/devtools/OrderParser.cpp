#include "devtools/OrderParser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>
#include <cstdio>
#include <map>
#include <stdexcept>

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

void OrderParser::run(const QString& folder, const QString& outputName, QStringList* unsaved)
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
            throw std::runtime_error("cannot read " + file.fileName().toStdString());
        QTextStream in(&file);
        while (!in.atEnd()) {
            const QString line = in.readLine();
            const QStringList fields = line.split(QLatin1Char('\t'));
            const QString fullName = fields.size() > 4 ? stripQuotes(fields.at(4)) : QString();
            const QString contact = fields.size() > 11 ? stripQuotes(fields.at(11)) : QString();
            const qsizetype blank = fullName.indexOf(QLatin1Char(' '));
            const QString first = blank >= 0 ? fullName.left(blank) : QString();
            const QString rest = blank >= 0 ? fullName.mid(blank + 1) : fullName;
            const QString lower = line.toLower();
            int found = -1;
            for (int c = 0; c < categories().size() && found < 0; ++c)
                for (const QString& word : categories().at(c).words)
                    if (lower.contains(word))
                        found = c;
            if (found < 0) {
                if (unsaved)
                    unsaved->append(lower);
                std::printf("not saved:%s\n", lower.toUtf8().constData());
                continue;
            }
            lists[found] += (contact + QLatin1Char('\t') + first + QLatin1Char('\t') + rest + QLatin1Char('\n')).toUtf8();
        }
    }
    const QFileInfo out(outputName);
    for (int c = 0; c < categories().size(); ++c) {
        QSaveFile file(out.dir().filePath(categories().at(c).prefix + out.fileName()));
        if (!file.open(QIODevice::WriteOnly) || file.write(lists[c]) != lists[c].size() || !file.commit())
            throw std::runtime_error("cannot write " + file.fileName().toStdString());
    }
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
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

} // namespace devtools
