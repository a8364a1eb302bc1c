#include "devtools/SVGBackFill.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <cstdio>
#include <stdexcept>

namespace devtools {

QString SVGBackFill::backFill(const QString& text)
{
    QString s = text;
    static const QRegularExpression layer(QStringLiteral(R"(<[^<>]*\bid\s*=\s*"layer1"[^<>]*>)"));
    const QRegularExpressionMatch m = layer.match(s);
    if (m.hasMatch())
        s.insert(m.capturedEnd(), QStringLiteral("\n<rect style=\"fill:#000000;stroke:none;fill-opacity:1\" "
                                                 "id=\"rect2992\" width=\"2000\" height=\"2000\" x=\"0\" y=\"0\" />"));
    s.replace(QStringLiteral("stroke-width:2;"), QStringLiteral("stroke-width:10;"));
    s.replace(QStringLiteral("stroke-width:4;"), QStringLiteral("stroke-width:16;"));
    s.replace(QStringLiteral("#000000"), QStringLiteral("#4069b2;"));
    return s;
}

int SVGBackFill::run(const QString& source, const QString& target, const QString& ending, QTextStream& in,
                     QTextStream& out)
{
    const QDir dir(source);
    if (!dir.exists())
        throw std::runtime_error("no folder " + source.toStdString());
    int written = 0;
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
        if (!name.endsWith(ending))
            continue;
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            throw std::runtime_error("cannot read " + file.fileName().toStdString());
        QString text;
        QTextStream lines(&file);
        while (!lines.atEnd())
            text += lines.readLine() + QLatin1Char('\n');
        const QString result = backFill(text);
        const QString path = target + QDir::separator() + name;
        out << "Save as " << path << "?" << Qt::endl;
        const QString answer = in.readLine();
        if (answer.compare(QLatin1String("y"), Qt::CaseInsensitive) != 0)
            continue;
        QSaveFile save(path);
        const QByteArray bytes = result.toUtf8();
        if (!save.open(QIODevice::WriteOnly) || save.write(bytes) != bytes.size() || !save.commit())
            throw std::runtime_error("cannot write " + path.toStdString());
        ++written;
    }
    return written;
}

int SVGBackFill::main(const QStringList& arguments)
{
    if (arguments.size() < 4) {
        std::fprintf(stderr, "usage: svgbackfill SOURCE_FOLDER TARGET_FOLDER NAME_ENDING\n");
        return 1;
    }
    QTextStream in(stdin);
    QTextStream out(stdout);
    try {
        run(arguments.at(1), arguments.at(2), arguments.at(3), in, out);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

} // namespace devtools
