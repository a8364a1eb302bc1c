#pragma once
// The help pages of the palette's tabs (HTML).
#include <QString>

namespace mapgen::help {

QString styledLines();
QString customLines();
QString styledText();
QString customText();
QString mapItems();

} // namespace mapgen::help
