#include "dialogs/gen/GenVegetationFrame.h"

namespace mapgen {

GenVegetationFrame::GenVegetationFrame(CityMapPanel* panel)
    : mapPanel(panel)
{
    setWindowTitle(QStringLiteral("Generate Buildings"));
}

} // namespace mapgen
