#pragma once
// Splitting and trimming text the way stored settings and generator data expect.
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace compat {

// Splits at a literal separator: trailing empty pieces are dropped; a text without the
// separator gives itself (so "" gives [""]).
QStringList split(const QString& text, const QString& separator);
// Splits at a regular expression, same rules (a zero-width match at the start makes no
// leading empty piece).
QStringList splitRegex(const QString& text, const QRegularExpression& re);

// Trims: removes every character up to and including U+0020 from both ends.
QString jtrim(const QString& text);

} // namespace compat
