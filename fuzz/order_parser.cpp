// libFuzzer target: the order export reader on any bytes. Its lines are the text's pieces between
// line feeds, carriage returns and the two together, nothing else taken out, whatever blocks the
// text is read in. A line gives a list line exactly when it has a category word and all twelve
// fields, and a list line is always three TAB-separated values ending with its only line feed.
#include <QBuffer>
#include <QRegularExpression>
#include <QString>
#include <QTextStream>
#include <cstdlib>

#include "FuzzMain.h"
#include "devtools/OrderParser.h"

namespace {

// The lines of the bytes read in blocks of `block` characters.
QStringList linesOf(QByteArray bytes, qsizetype block)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QTextStream in(&buffer);
    devtools::OrderParser::Lines lines(in, block);
    QStringList all;
    while (const std::optional<QString> line = lines.next(devtools::OrderParser::MAX_LINE_CHARS))
        all << *line;
    return all;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using devtools::OrderParser;
    const QByteArray bytes = fuzzmain::bytes(data, size);
    QByteArray copy = bytes;
    QBuffer whole(&copy);
    whole.open(QIODevice::ReadOnly);
    const QString text = QTextStream(&whole).readAll();
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    QStringList expected = text.split(breaks);
    if (expected.last().isEmpty())
        expected.removeLast(); // a break ends the line before it; none begins after the last
    for (const qsizetype block : {qsizetype(1), qsizetype(2), qsizetype(7), qsizetype(64 * 1024)}) {
        if (linesOf(bytes, block) != expected)
            std::abort(); // a line ends elsewhere than at a break, or a seam between blocks moved one
    }
    for (const QString& line : expected) {
        const OrderParser::Sorted sorted = OrderParser::sortLine(line);
        const bool complete = sorted.category >= 0 && sorted.fields >= OrderParser::FIELDS;
        if (sorted.entry.has_value() != complete)
            std::abort(); // a short line gave a record, or a complete one none
        if (sorted.fields != line.count(QLatin1Char('\t')) + 1)
            std::abort();
        if (sorted.entry
            && (sorted.entry->count(QLatin1Char('\t')) != 2 || sorted.entry->count(QLatin1Char('\n')) != 1
                || !sorted.entry->endsWith(QLatin1Char('\n'))))
            std::abort(); // a list line that does not read back as three values
    }
    return 0;
}
