/*
 * Reads every export of a folder line by line and sorts each line into one of the categories()
 * lists. Lines splits a QTextStream's text on LF, CR or CRLF in blocks and bounds each line, and
 * sortLine picks the first category whose word the lower-cased line contains. run keeps each
 * category's entries as UTF-8 in memory and counts their bytes against MAX_LIST_BYTES. Only after
 * every file has been read does it open, write and then commit one util::OutputFile per category.
 * main checks the arguments, prints the usage on request, and turns a thrown error into a message
 * on standard error and exit code 1.
 */
#include "devtools/OrderParser.h"

#include <QDir>
#include <QFileDevice>
#include <QFileInfo>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "compat/BoundedFile.h"
#include "compat/InterruptCleanup.h"
#include "compat/OutputFile.h"

namespace devtools {

// The block is at least one character, because a read of zero characters gives an empty text,
// which next takes for the end of the stream.
OrderParser::Lines::Lines(QTextStream& in, qsizetype block) : in_(in), block_(std::max<qsizetype>(1, block)) {}

std::optional<QString> OrderParser::Lines::next(qsizetype limit)
{
    QString line;
    bool begun = false;
    for (;;) {
        // The buffer is used up, so the next block is read. A CR at the end of one block and an LF
        // at the start of the next are still joined, because afterReturn_ is checked only once a
        // character is there.
        if (at_ == buffer_.size()) {
            buffer_ = in_.read(block_);
            at_ = 0;
            if (buffer_.isEmpty()) {
                // At the end, a line begun in an earlier block is returned even without a line
                // break. An empty stream gives nothing on the first call.
                if (!begun)
                    return std::nullopt;
                return line;
            }
        }
        // The LF of a CRLF pair is skipped here, so "a\r\nb" gives "a" and "b", while "a\r\rb"
        // gives "a", an empty line and "b".
        if (afterReturn_) {
            afterReturn_ = false;
            if (buffer_[at_] == QLatin1Char('\n')) {
                ++at_;
                continue;
            }
        }
        qsizetype end = at_;
        while (end < buffer_.size() && buffer_[end] != QLatin1Char('\n') && buffer_[end] != QLatin1Char('\r'))
            ++end;
        // With this piece the line would pass the limit, so only enough is appended to make it
        // limit + 1 characters. With limit 5 and "abcdefgh", the result is "abcdef".
        if (line.size() + (end - at_) > limit) {
            line += QStringView(buffer_).sliced(at_, limit + 1 - line.size());
            return line;
        }
        line += QStringView(buffer_).sliced(at_, end - at_);
        begun = true;
        // A break was found, so the position moves past it. A CR is remembered so that an LF right
        // after it is not read as an empty line.
        if (end < buffer_.size()) {
            afterReturn_ = buffer_[end] == QLatin1Char('\r');
            at_ = end + 1;
            return line;
        }
        // No break is left in the buffer, so the piece stays in line and the next block continues
        // it.
        at_ = end;
    }
}

// The list is built once, on first use, and its order counts: sortLine takes the first category
// that matches, so a line containing both "print" and "download" goes to the prints list.
const QList<OrderParser::Category>& OrderParser::categories()
{
    static const QList<Category> all = {
        {{QStringLiteral("print"), QStringLiteral("poster")}, QStringLiteral("prints-")},
        {{QStringLiteral("download")}, QStringLiteral("downloads-")},
        {{QStringLiteral("subscription")}, QStringLiteral("subscribers-")},
    };
    return all;
}

// For a lone quote the leading quote is removed and nothing is left to chop, so the result is an
// empty string.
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
    // Matching uses the lower-cased copy and any substring, so "Posters" or "reprint" also pick
    // the print category. The fields below are taken from the line as it is.
    for (int c = 0; c < categories().size() && sorted.category < 0; ++c)
        for (const QString& word : categories().at(c).words)
            if (lower.contains(word))
                sorted.category = c;
    // Fields are counted from the tabs without splitting the line, so "a\tb" has 2. A line of no
    // category or with too few fields is never split.
    sorted.fields = line.count(QLatin1Char('\t')) + 1;
    if (sorted.category < 0 || sorted.fields < FIELDS)
        return sorted;
    const QStringList fields = line.split(QLatin1Char('\t'));
    const QString fullName = stripQuotes(fields.at(4));
    const QString contact = stripQuotes(fields.at(11));
    // The full name is split at its first space, so "Ann Lee Smith" gives "Ann" and "Lee Smith". A
    // name without a space gives an empty first word and the whole name as the rest.
    const qsizetype blank = fullName.indexOf(QLatin1Char(' '));
    const QString first = blank >= 0 ? fullName.left(blank) : QString();
    const QString rest = blank >= 0 ? fullName.mid(blank + 1) : fullName;
    sorted.entry = contact + QLatin1Char('\t') + first + QLatin1Char('\t') + rest + QLatin1Char('\n');
    return sorted;
}

void OrderParser::run(const QString& folder, const QString& outputName, QStringList* unsaved, QStringList* skipped)
{
    // An empty name would be taken as the current folder.
    if (folder.isEmpty())
        throw std::runtime_error("the folder name is empty");
    if (outputName.isEmpty())
        throw std::runtime_error("the output name is empty");
    const QDir dir(folder);
    if (!dir.exists())
        throw std::runtime_error("no folder " + folder.toStdString());
    // Entries of each category index are kept in file-name order, then in line order. listBytes is
    // their total UTF-8 size.
    std::map<int, QByteArray> lists;
    qint64 listBytes = 0;
    const QStringList files = dir.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& name : files) {
        // Only the end of the name is tested and no dot is required, so a file named "notestxt" is
        // read as well.
        if (!name.endsWith(QLatin1String("txt")))
            continue;
        const QString path = dir.filePath(name);
        // Regular files only: a device or a FIFO standing among the exports is refused, not waited on.
        std::optional<mapgen::BoundedFileReader> reader;
        try {
            reader.emplace(path, mapgen::BoundedFileReader::NO_BUDGET);
        } catch (const mapgen::FileReadError& e) {
            throw std::runtime_error("cannot read " + path.toStdString() + ": " + e.cause().toStdString());
        }
        QFileDevice& file = reader->device();
        QTextStream in(&file);
        // Each file gets a new Lines, so a CR that ends one file never swallows an LF that starts
        // the next.
        Lines lines(in);
        qsizetype number = 0;
        while (const std::optional<QString> read = lines.next(MAX_LINE_CHARS)) {
            const QString& line = *read;
            ++number;
            // For a line that is too long, next gives limit + 1 characters; this is the only way
            // such a line shows, and it ends the whole run.
            if (line.size() > MAX_LINE_CHARS)
                throw std::runtime_error(QStringLiteral("cannot read %1: line %2 is longer than %3 characters")
                                             .arg(path)
                                             .arg(number)
                                             .arg(MAX_LINE_CHARS)
                                             .toStdString());
            const Sorted sorted = sortLine(line);
            // A line with no category word is reported lower-cased, as sortLine matched it, on
            // standard output and in unsaved when that list is given.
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
                                            .arg(path)
                                            .arg(number)
                                            .arg(sorted.fields)
                                            .arg(FIELDS);
                if (skipped)
                    skipped->append(warning);
                std::fprintf(stderr, "%s\n", warning.toUtf8().constData());
                continue;
            }
            const QByteArray entry = sorted.entry->toUtf8();
            // The size is added and checked before the entry is appended, so the lists held never
            // pass MAX_LIST_BYTES.
            listBytes += entry.size();
            if (listBytes > MAX_LIST_BYTES)
                throw std::runtime_error(QStringLiteral("cannot read %1: at line %2 the lists grow larger than %3")
                                             .arg(path)
                                             .arg(number)
                                             .arg(mapgen::BoundedFile::sizeText(MAX_LIST_BYTES))
                                             .toStdString());
            lists[sorted.category] += entry;
        }
        // The reads above report no error of their own, so the device is asked afterwards;
        // otherwise a failed read would pass for the end of the file.
        if (file.error() != QFileDevice::NoError)
            throw std::runtime_error("cannot read " + path.toStdString() + ": " + file.errorString().toStdString());
    }

    // All three lists or none: each goes to a temporary file first, and the files are put in place
    // only when every list was written. A FIFO or device among the outputs is written last, as it
    // cannot be taken back; a failure there still leaves the regular files as they were.
    const QFileInfo out(outputName);
    std::vector<std::pair<std::unique_ptr<util::OutputFile>, int>> targets;
    for (int c = 0; c < categories().size(); ++c) {
        // Each list goes next to outputName under its category's prefix; for "out.txt" the names
        // are "prints-out.txt", "downloads-out.txt" and "subscribers-out.txt". All three are
        // opened before anything is written.
        auto file = std::make_unique<util::OutputFile>(out.dir().filePath(categories().at(c).prefix + out.fileName()));
        if (!file->open())
            throw std::runtime_error("cannot write " + file->path().toStdString() + ": "
                                     + file->errorString().toStdString());
        targets.emplace_back(std::move(file), c);
    }
    // The partition is stable, so within each group the lists keep their category order.
    std::stable_partition(targets.begin(), targets.end(), [](const auto& t) { return !t.first->inPlace(); });
    // lists[c] inserts an empty list for a category that no line reached, so that category's file
    // is still written, empty.
    for (auto& [file, c] : targets)
        if (!file->write(lists[c]))
            throw std::runtime_error("cannot write " + file->path().toStdString() + ": "
                                     + file->errorString().toStdString());
    // A signal meanwhile is handled after all three are in place, or at a failure, none.
    const util::InterruptCleanup::Hold hold;
    for (auto& [file, c] : targets)
        if (!file->commit())
            throw std::runtime_error("cannot write " + file->path().toStdString() + ": "
                                     + file->errorString().toStdString());
}

int OrderParser::main(const QStringList& arguments)
{
    constexpr const char* usage = "usage: orderparser FOLDER OUTPUT_NAME\n";
    // value(1) gives an empty string when there is no argument, so no index check is needed before
    // the help test. Argument 0 is the program's name.
    const QString first = arguments.value(1);
    if (first == QLatin1String("--help") || first == QLatin1String("-h")) {
        QStringList lists;
        for (const Category& c : categories())
            lists.append(c.prefix + QStringLiteral("OUTPUT_NAME"));
        std::printf("%s", usage);
        std::printf("Sorts the lines of the order exports in FOLDER (every file whose name ends with \"txt\", hidden\n"
                    "ones too; a line ends at a line feed, a carriage return, or both) into three lists in the\n"
                    "folder of OUTPUT_NAME:\n"
                    "  %s\n"
                    "each line the contact value, the first word and the rest of the full name. All three are\n"
                    "written, or none. A line of no category is printed as \"not saved:\"; a line with fewer than\n"
                    "%lld fields is skipped with a warning. A line longer than %lld characters, or lists larger\n"
                    "than %s together, stop the run.\n",
                    qPrintable(lists.join(QStringLiteral(", "))), static_cast<long long>(FIELDS),
                    static_cast<long long>(MAX_LINE_CHARS), qPrintable(mapgen::BoundedFile::sizeText(MAX_LIST_BYTES)));
        return 0;
    }
    if (arguments.size() < 3) {
        std::fprintf(stderr, "%s", usage);
        return 1;
    }
    try {
        run(arguments.at(1), arguments.at(2));
    } catch (const std::exception& e) {
        // Standard output is flushed first, so the "not saved:" lines already printed appear
        // before the error when both streams go to one terminal.
        std::fflush(stdout);
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

} // namespace devtools
