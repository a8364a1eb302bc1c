/*
 * Converts colours to and from their signed ARGB integer and its decimal text; text is always read
 * back as an opaque colour.
 */
#include "ColorText.h"

#include "NumberText.h"

namespace compat {

int32_t colorToArgb(const QColor& c)
{
    return static_cast<int32_t>(c.rgba());
}

QColor argbToColor(int32_t argb, bool hasAlpha)
{
    auto v = static_cast<uint32_t>(argb);
    // Setting the top byte turns 0x00ff0000, red with alpha 0, into opaque red.
    if (!hasAlpha)
        v |= 0xff000000u;
    return QColor::fromRgba(v);
}

QString colorToText(const QColor& c)
{
    return QString::number(colorToArgb(c));
}

QColor colorFromText(const QString& text)
{
    return argbToColor(parseInt(text), false);
}

} // namespace compat
