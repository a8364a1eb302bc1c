/*
 * Stores a symbol's type, colour and gmonly flag, fixed once built.
 */
#include "model/SimpleSymbol.h"

namespace mapgen {

// Members initialise in declaration order: color, type, then gmonly.
SimpleSymbol::SimpleSymbol(const QString& type_, const QColor& color_, bool gmonly_)
    : color(color_)
    , type(type_)
    , gmonly(gmonly_)
{
}

} // namespace mapgen
