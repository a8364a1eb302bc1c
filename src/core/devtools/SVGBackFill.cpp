#include "devtools/SVGBackFill.h"

#include <QDir>
#include <QFile>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include "compat/OutputFile.h"

namespace devtools {

namespace {

constexpr std::string_view kBackground = "\n<rect style=\"fill:#000000;stroke:none;fill-opacity:1\" id=\"rect2992\" "
                                         "width=\"2000\" height=\"2000\" x=\"0\" y=\"0\" />";

struct Replacement {
    std::string_view from;
    std::string_view to;
};
// No replacement text contains, or can form with its neighbours, another pattern, so replacing all
// three in one pass gives what replacing them one after another gives.
constexpr Replacement kReplacements[] = {
    {"stroke-width:2;", "stroke-width:10;"},
    {"stroke-width:4;", "stroke-width:16;"},
    {"#000000", "#4069b2;"},
};

bool isWordByte(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool isSpace(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The offset just past the first opening tag that holds id="layer1" (a "<", no "<" or ">" up to the
// word id, blanks allowed around "=", then no "<" or ">" up to the closing ">"), or -1. One pass.
qsizetype afterLayerTag(const char* p, qsizetype n)
{
    constexpr std::string_view value = "\"layer1\"";
    bool inTag = false; // a "<" was seen with no "<" or ">" after it
    qsizetype i = 0;
    while (i < n) {
        const char c = p[i];
        if (c == '<' || c == '>') {
            inTag = c == '<';
            ++i;
            continue;
        }
        if (!inTag || c != 'i' || i + 1 >= n || p[i + 1] != 'd' || isWordByte(static_cast<unsigned char>(p[i - 1]))) {
            ++i;
            continue;
        }
        qsizetype j = i + 2;
        while (j < n && isSpace(static_cast<unsigned char>(p[j])))
            ++j;
        if (j >= n || p[j] != '=') {
            i = j;
            continue;
        }
        ++j;
        while (j < n && isSpace(static_cast<unsigned char>(p[j])))
            ++j;
        if (n - j < qsizetype(value.size()) || std::memcmp(p + j, value.data(), value.size()) != 0) {
            i = j;
            continue;
        }
        qsizetype k = j + qsizetype(value.size());
        while (k < n && p[k] != '<' && p[k] != '>')
            ++k;
        if (k < n && p[k] == '>')
            return k + 1;
        // This tag never closes, so no later candidate inside it can: go on where the next one opens.
        i = k;
    }
    return -1;
}

void appendReplaced(QByteArray& out, const char* p, qsizetype n)
{
    qsizetype copied = 0;
    for (qsizetype i = 0; i < n;) {
        if (p[i] != 's' && p[i] != '#') {
            ++i;
            continue;
        }
        const Replacement* hit = nullptr;
        for (const Replacement& r : kReplacements)
            if (n - i >= qsizetype(r.from.size()) && std::memcmp(p + i, r.from.data(), r.from.size()) == 0) {
                hit = &r;
                break;
            }
        if (!hit) {
            ++i;
            continue;
        }
        out.append(p + copied, i - copied);
        out.append(hit->to.data(), qsizetype(hit->to.size()));
        i += qsizetype(hit->from.size());
        copied = i;
    }
    out.append(p + copied, n - copied);
}

} // namespace

QByteArray SVGBackFill::backFill(const QByteArray& bytes)
{
    const char* p = bytes.constData();
    const qsizetype n = bytes.size();
    const qsizetype at = afterLayerTag(p, n);
    QByteArray out;
    // Every replacement grows by one or two bytes; most drawings need no second allocation.
    out.reserve(n + n / 16 + qsizetype(kBackground.size()) + 16);
    if (at < 0) {
        appendReplaced(out, p, n);
        return out;
    }
    // The background is inserted after a ">": no pattern spans the seams, so the three parts
    // are replaced one by one.
    appendReplaced(out, p, at);
    appendReplaced(out, kBackground.data(), qsizetype(kBackground.size()));
    appendReplaced(out, p + at, n - at);
    return out;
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
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read " + file.fileName().toStdString() + ": "
                                     + file.errorString().toStdString());
        const QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            throw std::runtime_error("cannot read " + file.fileName().toStdString() + ": "
                                     + file.errorString().toStdString());
        const QByteArray result = backFill(bytes);
        const QString path = target + QDir::separator() + name;
        out << "Save as " << path << "?" << Qt::endl;
        const QString answer = in.readLine();
        if (answer.compare(QLatin1String("y"), Qt::CaseInsensitive) != 0)
            continue;
        util::OutputFile save(path);
        if (!save.open() || !save.write(result) || !save.commit())
            throw std::runtime_error("cannot write " + path.toStdString() + ": " + save.errorString().toStdString());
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
        out.flush();
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

} // namespace devtools
