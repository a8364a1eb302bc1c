#include "dialogs/gen/GenRiverFrame.h"

namespace mapgen {

GenRiverFrame::GenRiverFrame(CityMapPanel* panel, const QString&)
    : mapPanel(panel)
{
    setWindowTitle(QStringLiteral("Generate River"));
}

} // namespace mapgen
