#pragma once
// Text from a file quoted in a message: a character that prints as nothing (a control character,
// a format character, a separator, a surrogate without its pair, a code point that is not a
// character) would leave the quote empty or cut the message, so it is shown as its code.
#include <QString>
#include <QStringView>

namespace compat {

// The text with every such character, and every space other than U+0020, written as its code:
// "U+0001", "U+200B", "U+E0001". Other characters stay as they are.
QString visibleText(QStringView text);

} // namespace compat
