#include "devtools/SVGBackFill.h"

#include <QDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "compat/BoundedFile.h"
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

constexpr std::string_view kLayerValue = "\"layer1\"";
constexpr qsizetype kLongestPattern = 15;

// Replaces the patterns in p[0, n) and appends the result to `out`. Unless `final`, it stops
// where a pattern could run on past n and returns that offset: the bytes from there come again
// with the next block. Left to right, a match going on after its end, as one pass over the whole.
qsizetype appendReplaced(QByteArray& out, const char* p, qsizetype n, bool final)
{
    const qsizetype decided = final ? n : n - (kLongestPattern - 1);
    qsizetype copied = 0;
    qsizetype i = 0;
    while (i < decided) {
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
    out.append(p + copied, i - copied);
    return i;
}

} // namespace

// The first opening tag that holds id="layer1": a "<", no "<" or ">" up to the word id, blanks
// allowed around "=", then no "<" or ">" up to the closing ">". One state per byte, so that the
// tag may be cut anywhere between blocks.
qsizetype SVGBackFill::Stream::findLayerTagEnd(const char* data, qsizetype size)
{
    for (qsizetype i = 0; i < size; ++i) {
        const char c = data[i];
        // Whether c starts over as an ordinary byte of the drawing.
        bool ordinary = false;
        switch (tag_) {
        case Tag::Outside:
        case Tag::Inside:
            ordinary = true;
            break;
        case Tag::AfterI:
            if (c == 'd')
                tag_ = Tag::AfterId;
            else
                ordinary = true;
            break;
        case Tag::AfterId:
            if (c == '=')
                tag_ = Tag::AfterEquals;
            else if (!isSpace(static_cast<unsigned char>(c)))
                ordinary = true;
            break;
        case Tag::AfterEquals:
            if (isSpace(static_cast<unsigned char>(c)))
                break;
            tag_ = Tag::InValue;
            valueMatched_ = 0;
            [[fallthrough]];
        case Tag::InValue:
            if (c == kLayerValue[std::size_t(valueMatched_)]) {
                if (++valueMatched_ == int(kLayerValue.size()))
                    tag_ = Tag::Matched;
            } else {
                // None of the quoted name's characters can begin a tag or an id: going on with
                // this byte is the same as going back over them.
                ordinary = true;
            }
            break;
        case Tag::Matched:
            if (c == '>') {
                previous_ = c;
                return i + 1;
            }
            if (c == '<')
                ordinary = true;
            break;
        }
        if (ordinary) {
            if (c == '<')
                tag_ = Tag::Inside;
            else if (c == '>')
                tag_ = Tag::Outside;
            else if (c == 'i' && tag_ != Tag::Outside && !isWordByte(static_cast<unsigned char>(previous_)))
                tag_ = Tag::AfterI;
            else if (tag_ != Tag::Outside)
                tag_ = Tag::Inside;
        }
        previous_ = c;
    }
    return -1;
}

void SVGBackFill::Stream::replace(const char* data, qsizetype size, QByteArray& out)
{
    if (!pending_.isEmpty()) {
        // The bytes held back are settled with the first bytes of the block; the rest of the
        // block is not copied.
        const qsizetype held = pending_.size();
        const qsizetype head = std::min(size, kLongestPattern - 1);
        pending_.append(data, head);
        const qsizetype done = appendReplaced(out, pending_.constData(), pending_.size(), false);
        if (head == size) {
            pending_.remove(0, done);
            return;
        }
        // With a whole head added, every byte held back is settled: done >= held.
        pending_.clear();
        data += done - held;
        size -= done - held;
    }
    const qsizetype done = appendReplaced(out, data, size, false);
    pending_.append(data + done, size - done);
}

void SVGBackFill::Stream::flush(QByteArray& out)
{
    appendReplaced(out, pending_.constData(), pending_.size(), true);
    pending_.clear();
}

void SVGBackFill::Stream::feed(const char* data, qsizetype size, QByteArray& out)
{
    if (!inserted_) {
        const qsizetype at = findLayerTagEnd(data, size);
        if (at < 0) {
            replace(data, size, out);
            return;
        }
        // The background goes in after a ">": no pattern spans the seams, so the parts are
        // replaced one by one.
        replace(data, at, out);
        flush(out);
        appendReplaced(out, kBackground.data(), qsizetype(kBackground.size()), true);
        inserted_ = true;
        data += at;
        size -= at;
    }
    replace(data, size, out);
}

void SVGBackFill::Stream::finish(QByteArray& out)
{
    flush(out);
}

QByteArray SVGBackFill::backFill(const QByteArray& bytes)
{
    QByteArray out;
    // Every replacement grows by one or two bytes; most drawings need no second allocation.
    out.reserve(bytes.size() + bytes.size() / 16 + qsizetype(kBackground.size()) + 16);
    Stream stream;
    stream.feed(bytes.constData(), bytes.size(), out);
    stream.finish(out);
    return out;
}

int SVGBackFill::run(const QString& source, const QString& target, const QString& ending, QTextStream& in,
                     QTextStream& out)
{
    // An empty name would be taken as the current folder, or put the files at the root.
    if (source.isEmpty())
        throw std::runtime_error("the source folder name is empty");
    if (target.isEmpty())
        throw std::runtime_error("the target folder name is empty");
    const QDir dir(source);
    if (!dir.exists())
        throw std::runtime_error("no folder " + source.toStdString());
    constexpr qsizetype BLOCK = 1024 * 1024;
    int written = 0;
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
        if (!name.endsWith(ending))
            continue;
        const QString from = dir.filePath(name);
        // Regular files only: a device or a FIFO among the drawings is refused, not read for good.
        std::optional<mapgen::BoundedFileReader> file;
        try {
            file.emplace(from, mapgen::BoundedFileReader::NO_BUDGET);
        } catch (const mapgen::FileReadError& e) {
            throw std::runtime_error("cannot read " + from.toStdString() + ": " + e.cause().toStdString());
        }
        const QString path = target + QDir::separator() + name;
        out << "Save as " << path << "?" << Qt::endl;
        const QString answer = in.readLine();
        if (answer.compare(QLatin1String("y"), Qt::CaseInsensitive) != 0)
            continue;
        util::OutputFile save(path);
        const auto cannotWrite = [&path, &save] {
            return std::runtime_error("cannot write " + path.toStdString() + ": " + save.errorString().toStdString());
        };
        if (!save.open())
            throw cannotWrite();
        Stream stream;
        QByteArray block(BLOCK, Qt::Uninitialized);
        QByteArray result;
        for (;;) {
            qint64 got = 0;
            try {
                got = file->read(block.data(), BLOCK);
            } catch (const mapgen::FileReadError& e) {
                throw std::runtime_error("cannot read " + from.toStdString() + ": " + e.cause().toStdString());
            }
            result.clear();
            if (got == 0)
                stream.finish(result);
            else
                stream.feed(block.constData(), qsizetype(got), result);
            if (!save.write(result))
                throw cannotWrite();
            if (got == 0)
                break;
        }
        if (!save.commit())
            throw cannotWrite();
        ++written;
    }
    return written;
}

int SVGBackFill::main(const QStringList& arguments)
{
    constexpr const char* usage = "usage: svgbackfill SOURCE_FOLDER TARGET_FOLDER NAME_ENDING\n";
    const QString first = arguments.value(1);
    if (first == QLatin1String("--help") || first == QLatin1String("-h")) {
        std::printf("%s", usage);
        std::printf("For every file of SOURCE_FOLDER whose name ends with NAME_ENDING, asks \"Save as ...?\" and,\n"
                    "on the answer y, writes the drawing into TARGET_FOLDER with a black background after the\n"
                    "opening tag of the element whose id is layer1, strokes of 2 and 4 widened to 10 and 16, and\n"
                    "black turned blue. Every other byte stays as it was; files of any size are read and\n"
                    "written in blocks.\n");
        return 0;
    }
    if (arguments.size() < 4) {
        std::fprintf(stderr, "%s", usage);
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
