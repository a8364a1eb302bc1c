/*
 * Rewrites text for messages code point by code point, joining a high surrogate with a following
 * low one. Whatever isInvisible picks is replaced by "U+" and its hexadecimal code.
 */
#include "compat/VisibleText.h"

#include <QChar>

namespace compat {

namespace {

bool isInvisible(char32_t code)
{
    switch (QChar::category(code)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    case QChar::Separator_Space:
        return code != U' ';
    default:
        // Noncharacters are assigned a category in some tables; they never print.
        return QChar::isNonCharacter(code);
    }
}

} // namespace

QString visibleText(QStringView text)
{
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t code = text[i].unicode();
        qsizetype units = 1;
        // A lone surrogate stays one unit. Its category is Other_Surrogate, so it is written as
        // its code.
        if (QChar::isHighSurrogate(code) && i + 1 < n && text[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(text[i], text[i + 1]);
            units = 2;
        }
        if (isInvisible(code))
            out += QStringLiteral("U+%1").arg(uint(code), 4, 16, QLatin1Char('0')).toUpper();
        else
            out += text.sliced(i, units);
        // This steps over the low half of a pair that was just handled.
        i += units - 1;
    }
    return out;
}

} // namespace compat
