#pragma once
// A shape's fill or border: unset, a colour, or the name of a texture.
#include <QColor>
#include <QString>
#include <variant>

#include "compat/ColorText.h"

namespace mapgen {

using Fill = std::variant<std::monostate, QColor, QString>;

inline bool isColorFill(const Fill& f) { return std::holds_alternative<QColor>(f); }
inline bool isTextureFill(const Fill& f) { return std::holds_alternative<QString>(f); }

// Trace form: the colour's ARGB value, the texture name, or "null".
inline QString fillText(const Fill& f)
{
    if (const auto* c = std::get_if<QColor>(&f))
        return compat::colorToText(*c);
    if (const auto* s = std::get_if<QString>(&f))
        return *s;
    return QStringLiteral("null");
}

} // namespace mapgen
