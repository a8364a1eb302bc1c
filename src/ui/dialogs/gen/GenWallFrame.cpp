#include "dialogs/gen/GenWallFrame.h"

namespace mapgen {

GenWallFrame::GenWallFrame(CityMapPanel* panel)
    : mapPanel(panel)
{
    setWindowTitle(QStringLiteral("Generate Wall"));
}

} // namespace mapgen
