#include "dialogs/gen/GenStreetsFrame.h"

namespace mapgen {

GenStreetsFrame::GenStreetsFrame(CityMapPanel* panel)
    : mapPanel(panel)
{
    setWindowTitle(QStringLiteral("Generate Streets"));
}

} // namespace mapgen
