// libFuzzer target: the order export line sorter on any text, line by line. A line gives a list
// line exactly when it has a category word and all twelve fields, and a list line is always three
// TAB-separated values ending with its only line feed.
#include <QString>
#include <cstdlib>

#include "FuzzMain.h"
#include "devtools/OrderParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using devtools::OrderParser;
    const QString text = QString::fromUtf8(fuzzmain::bytes(data, size));
    for (const QString& line : text.split(QLatin1Char('\n'))) {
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
