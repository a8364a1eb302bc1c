#pragma once
// String operations with the original runtime's semantics.
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace compat {

// String.split with a literal separator: trailing empty pieces are dropped; a text without the
// separator gives itself (so "" gives [""]).
QStringList split(const QString& text, const QString& separator);
// String.split with a regular expression, same rules (a zero-width match at the start makes no
// leading empty piece).
QStringList splitRegex(const QString& text, const QRegularExpression& re);

// String.trim: removes every character up to and including U+0020 from both ends.
QString jtrim(const QString& text);

} // namespace compat
