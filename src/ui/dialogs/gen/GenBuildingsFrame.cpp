#include "dialogs/gen/GenBuildingsFrame.h"

namespace mapgen {

GenBuildingsFrame::GenBuildingsFrame(CityMapPanel* panel)
    : mapPanel(panel)
{
    setWindowTitle(QStringLiteral("Generate Buildings"));
}

} // namespace mapgen
