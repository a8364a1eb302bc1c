#include "model/Text.h"

#include "compat/IntMath.h"

namespace mapgen {

Text::Text(const QString& idtype_, const QString& text_, const QString& tags_, const QString& fontName_,
           int fontStyle_, float fontSize_, const QColor& color_, float outlineSize_, const QColor& outlineColor_,
           int x_, int y_, double rotation_)
    : idtype(idtype_)
    , text(text_)
    , color(color_)
    , outlineColor(outlineColor_)
    , fontName(fontName_)
    , fontStyle(fontStyle_)
    , fontSize(fontSize_)
    , outlineSize(outlineSize_)
    , x(x_)
    , y(y_)
    , tags(tags_)
    , rotation(rotation_)
{
}

QFont Text::getFont() const
{
    QFont font(fontName);
    // A zero or negative size is not a valid font size; the family and style still apply.
    const int size = compat::jtrunc(fontSize);
    if (size > 0)
        font.setPixelSize(size);
    font.setBold((fontStyle & 1) != 0);
    font.setItalic((fontStyle & 2) != 0);
    return font;
}

} // namespace mapgen
