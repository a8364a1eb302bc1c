/*
 * Rewrites SVG drawings as raw bytes, without parsing them as XML. Stream::feed takes a drawing in
 * blocks and runs each byte through a markup state machine (step) until it meets the end of the
 * opening tag whose id is layer1. It inserts the background rectangle right after that tag, once.
 * Every byte also passes through appendReplaced, which swaps the stroke widths and the colour, and
 * pending_ holds back the last bytes that could begin a pattern cut off by the block's end.
 * backFill feeds a whole array at once, run asks about each file and streams it in 1 MiB blocks to
 * an OutputFile, and main wraps run for the command line.
 */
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

// The text starts with a line break, so the rectangle stands on its own line after the tag's ">".
constexpr std::string_view kBackground = "\n<rect style=\"fill:#000000;stroke:none;fill-opacity:1\" id=\"rect2992\" "
                                         "width=\"2000\" height=\"2000\" x=\"0\" y=\"0\" />";

// Each pattern begins with 's' or '#', and appendReplaced uses that to pass over all other bytes
// quickly.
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

// The blanks of XML markup.
bool isSpace(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// This is the length of "stroke-width:2;" and "stroke-width:4;", the longest patterns. A match
// starting at offset i needs the bytes up to i + 15 at most, so only the last 14 bytes of a block
// can begin a match that the block's end cuts off.
constexpr qsizetype kLongestPattern = 15;

// Replaces the patterns in p[0, n) and appends the result to `out`. Unless `final`, it stops
// where a pattern could run on past n and returns that offset: the bytes from there come again
// with the next block. Left to right, a match going on after its end, as one pass over the whole.
qsizetype appendReplaced(QByteArray& out, const char* p, qsizetype n, bool final)
{
    // When more bytes will follow, only positions below decided are tried, because every pattern
    // starting there lies wholly in p[0, n). With n = 20, decided is 6 and bytes 6 to 19 come
    // back. With n under 14, decided is negative, so nothing is tried and 0 is returned.
    const qsizetype decided = final ? n : n - (kLongestPattern - 1);
    qsizetype copied = 0;
    qsizetype i = 0;
    while (i < decided) {
        // Every pattern begins with 's' or '#', so any other byte cannot start one.
        if (p[i] != 's' && p[i] != '#') {
            ++i;
            continue;
        }
        const Replacement* hit = nullptr;
        // The length check only bites when final is set and i is near n; below decided, at least
        // 15 bytes are always there.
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
        // The scan goes on past the match, so no match is looked for inside another's bytes. A
        // match starting before decided may end beyond it, which makes the returned i pass
        // decided.
        i += qsizetype(hit->from.size());
        copied = i;
    }
    // This copies the bytes from the last match up to where the scan stopped; the caller keeps the
    // bytes from i on.
    out.append(p + copied, i - copied);
    return i;
}

} // namespace

qsizetype SVGBackFill::Stream::findLayerTagEnd(const char* data, qsizetype size)
{
    // The state of step carries over from earlier calls, so a tag cut between two blocks is still
    // found.
    for (qsizetype i = 0; i < size; ++i) {
        if (step(data[i]))
            return i + 1;
    }
    return -1;
}

bool SVGBackFill::Stream::step(char c)
{
    static constexpr std::string_view kCdata = "CDATA[";
    static constexpr std::string_view kId = "id";
    static constexpr std::string_view kLayer = "layer1";
    const auto isQuote = [](char q) { return q == '"' || q == '\''; };
    const auto blank = [](char b) { return isSpace(static_cast<unsigned char>(b)); };
    // A byte that ends a state without belonging to it is read again in the next one.
    for (;;) {
        switch (state_) {
        case State::Text:
            if (c == '<')
                state_ = State::Open;
            return false;
        // A second "<" starts over. A blank or ">" right after "<" makes it plain text.
        case State::Open:
            if (c == '!') {
                state_ = State::Bang;
            } else if (c == '?') {
                state_ = State::Instruction;
                run_ = 0;
            } else if (c == '/') {
                state_ = State::EndTag;
            } else if (c == '<') {
                state_ = State::Open;
            } else if (blank(c) || c == '>') {
                state_ = State::Text; // a "<" that begins no markup
            } else {
                // isLayer_ is reset at each opening tag, so id="layer1" counts only for the tag it
                // is in.
                state_ = State::TagName;
                isLayer_ = false;
            }
            return false;
        case State::Bang:
            if (c == '-') {
                state_ = State::BangDash;
                return false;
            }
            if (c == '[') {
                state_ = State::CdataOpen;
                run_ = 0;
                return false;
            }
            // Anything else after "<!", "<!-" or "<![" is read as a declaration, with the byte
            // read again in that state. So "<!-x" and "<![x" end at the next ">" outside quotes.
            state_ = State::Declaration;
            continue;
        case State::BangDash:
            if (c == '-') {
                state_ = State::Comment;
                run_ = 0;
                return false;
            }
            state_ = State::Declaration;
            continue;
        case State::CdataOpen:
            // run_ counts the letters of "CDATA[" matched so far. All six in a row enter the
            // section, and a wrong letter makes it a declaration.
            if (c == kCdata[std::size_t(run_)]) {
                if (++run_ == int(kCdata.size())) {
                    state_ = State::Cdata;
                    run_ = 0;
                }
                return false;
            }
            state_ = State::Declaration;
            continue;
        case State::Comment:
            if (c == '>' && run_ == 2)
                state_ = State::Text;
            // run_ counts the "-" just before, at most two. So "--->" ends the comment and "-- >"
            // does not.
            run_ = c == '-' ? std::min(run_ + 1, 2) : 0;
            return false;
        case State::Cdata:
            if (c == '>' && run_ == 2)
                state_ = State::Text;
            // The same rule applies with "]": only "]]>" ends the section.
            run_ = c == ']' ? std::min(run_ + 1, 2) : 0;
            return false;
        case State::Instruction:
            if (c == '>' && run_ == 1)
                state_ = State::Text;
            // Only a "?" right before ">" ends an instruction, so "?>" ends it and "? >" does not.
            run_ = c == '?' ? 1 : 0;
            return false;
        case State::Declaration:
            if (c == '>') {
                state_ = State::Text;
            } else if (isQuote(c)) {
                quote_ = c;
                state_ = State::DeclarationQuoted;
            }
            return false;
        case State::DeclarationQuoted:
            if (c == quote_)
                state_ = State::Declaration;
            return false;
        case State::EndTag:
            if (c == '>')
                state_ = State::Text;
            else if (c == '<')
                state_ = State::Open;
            return false;
        case State::TagName:
            // The name ends at a blank, "/", ">" or "<", and that byte is read again in InTag. The
            // element's name is not checked, so any element with id="layer1" counts.
            if (blank(c) || c == '/' || c == '>' || c == '<') {
                state_ = State::InTag;
                continue;
            }
            return false;
        case State::InTag:
            // The tag's own ">" returns whether the tag held the layer's id. A self-closing <g
            // id="layer1"/> ends here too, because its "/" is passed over in InTag.
            if (c == '>') {
                state_ = State::Text;
                return isLayer_;
            }
            if (c == '<') {
                state_ = State::Open; // a tag left open: the new one counts
                return false;
            }
            if (isQuote(c)) {
                quote_ = c;
                state_ = State::StrayValue;
                return false;
            }
            if (blank(c) || c == '/')
                return false;
            state_ = State::AttributeName;
            nameMatched_ = 0;
            continue;
        case State::AttributeName:
            if (blank(c) || c == '=' || c == '>' || c == '/' || c == '<' || isQuote(c)) {
                state_ = State::AfterName;
                continue;
            }
            // nameMatched_ counts the letters matching "id" and turns -1 at the first other
            // letter, or at a letter past the second. So "id" gives 2, while "idx" and "ID" give
            // -1.
            nameMatched_ = nameMatched_ >= 0 && nameMatched_ < int(kId.size()) && c == kId[std::size_t(nameMatched_)]
                ? nameMatched_ + 1
                : -1;
            return false;
        case State::AfterName:
            if (blank(c))
                return false;
            if (c == '=') {
                state_ = State::AfterEquals;
                return false;
            }
            // An attribute without "=" ends here. InTag reads the byte again, and it starts the
            // next attribute or ends the tag.
            state_ = State::InTag;
            continue;
        case State::AfterEquals:
            if (blank(c))
                return false;
            if (isQuote(c)) {
                quote_ = c;
                valueMatched_ = 0;
                state_ = State::Value;
                return false;
            }
            state_ = State::InTag; // a value without quotes is read as names
            continue;
        case State::Value:
            if (c == quote_) {
                // Both counts are checked only at the closing quote, so id="layer1" counts and
                // id="layer10" or id="xlayer1" does not.
                if (nameMatched_ == int(kId.size()) && valueMatched_ == int(kLayer.size()))
                    isLayer_ = true;
                state_ = State::InTag;
                return false;
            }
            valueMatched_ = valueMatched_ >= 0 && valueMatched_ < int(kLayer.size())
                    && c == kLayer[std::size_t(valueMatched_)]
                ? valueMatched_ + 1
                : -1;
            return false;
        case State::StrayValue:
            if (c == quote_)
                state_ = State::InTag;
            return false;
        }
        return false;
    }
}

void SVGBackFill::Stream::replace(const char* data, qsizetype size, QByteArray& out)
{
    // Between calls, pending_ holds at most kLongestPattern - 1 bytes, because appendReplaced
    // settles all but the last 14 bytes of what it is given.
    if (!pending_.isEmpty()) {
        // The bytes held back are settled with the first bytes of the block; the rest of the
        // block is not copied.
        const qsizetype held = pending_.size();
        // The held bytes and head bytes are tried together. With a whole head, decided equals
        // held, so every held byte is tried with every byte a match from it could need.
        const qsizetype head = std::min(size, kLongestPattern - 1);
        pending_.append(data, head);
        const qsizetype done = appendReplaced(out, pending_.constData(), pending_.size(), false);
        // The whole block went into pending_, so what is not settled stays held, at most 14 bytes.
        if (head == size) {
            pending_.remove(0, done);
            return;
        }
        // With a whole head added, every byte held back is settled: done >= held.
        pending_.clear();
        // The block bytes that a match from the held bytes already used are skipped. With 14 bytes
        // held and a 15-byte match at the last held byte, done is 28, so the block goes on from
        // its 15th byte; without a match, done is 14 and nothing is skipped.
        data += done - held;
        size -= done - held;
    }
    const qsizetype done = appendReplaced(out, data, size, false);
    // The unsettled tail, fewer than kLongestPattern bytes, waits for the next block.
    pending_.append(data + done, size - done);
}

void SVGBackFill::Stream::flush(QByteArray& out)
{
    // With final set, the held bytes are matched right up to their end, because nothing follows
    // them.
    appendReplaced(out, pending_.constData(), pending_.size(), true);
    pending_.clear();
}

void SVGBackFill::Stream::feed(const char* data, qsizetype size, QByteArray& out)
{
    if (!inserted_) {
        // Until the layer tag is found, every byte also passes through step. Afterwards only the
        // replacements run, so only the first layer1 tag gets the background.
        const qsizetype at = findLayerTagEnd(data, size);
        if (at < 0) {
            replace(data, size, out);
            return;
        }
        // The background goes in after a ">": no pattern spans the seams, so the parts are
        // replaced one by one.
        replace(data, at, out);
        flush(out);
        // flush has settled every held byte before this point, so no byte of the drawing lands
        // after the background. The background is replaced on its own, with final set.
        appendReplaced(out, kBackground.data(), qsizetype(kBackground.size()), true);
        inserted_ = true;
        // The rest of the block, from just after the ">", goes through replace with an empty
        // pending_.
        data += at;
        size -= at;
    }
    replace(data, size, out);
}

void SVGBackFill::Stream::finish(QByteArray& out)
{
    // A drawing with no layer1 tag gets no background; its bytes only have the patterns replaced.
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
    // Reading 1 MiB at a time keeps what is held per file at one block, its result and at most 14
    // held bytes, whatever the file's size.
    constexpr qsizetype BLOCK = 1024 * 1024;
    int written = 0;
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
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
        // The file keeps its name in the target folder, joined with the platform's separator.
        const QString path = target + QDir::separator() + name;
        // The source is opened before the question, so a file that cannot be read stops the run
        // without asking.
        out << "Save as " << path << "?" << Qt::endl;
        const QString answer = in.readLine();
        // Only a line of just "y" or "Y" writes the file. "yes", an empty line or the end of input
        // skips it.
        if (answer.compare(QLatin1String("y"), Qt::CaseInsensitive) != 0)
            continue;
        util::OutputFile save(path);
        const auto cannotWrite = [&path, &save] {
            return std::runtime_error("cannot write " + path.toStdString() + ": " + save.errorString().toStdString());
        };
        if (!save.open())
            throw cannotWrite();
        // A new Stream for each file keeps the markup state, the insertion and the held bytes from
        // carrying over to the next drawing.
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
            // result is cleared for each block, so each write sends only the bytes this block
            // settled.
            result.clear();
            // A read of 0 bytes is the end of the file: the held bytes are flushed, then written
            // below before the loop stops.
            if (got == 0)
                stream.finish(result);
            else
                stream.feed(block.constData(), qsizetype(got), result);
            if (!save.write(result))
                throw cannotWrite();
            if (got == 0)
                break;
        }
        // commit comes only after every block has been written; a throw before it leaves the file
        // uncommitted.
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
        std::printf("For every file of SOURCE_FOLDER whose name ends with NAME_ENDING (hidden ones too), asks\n"
                    "\"Save as ...?\" and, on the answer y, writes the drawing into TARGET_FOLDER with a black\n"
                    "background after the opening tag of the element whose id is layer1, strokes of 2 and 4\n"
                    "widened to 10 and 16, and black turned blue. Every other byte stays as it was; files of any\n"
                    "size are read and written in blocks.\n");
        return 0;
    }
    // Three arguments are needed after the program's name; any extra ones are ignored.
    if (arguments.size() < 4) {
        std::fprintf(stderr, "%s", usage);
        return 1;
    }
    QTextStream in(stdin);
    QTextStream out(stdout);
    try {
        run(arguments.at(1), arguments.at(2), arguments.at(3), in, out);
    } catch (const std::exception& e) {
        // The prompts written so far are flushed before the error goes to standard error, so they
        // show first.
        out.flush();
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

} // namespace devtools
