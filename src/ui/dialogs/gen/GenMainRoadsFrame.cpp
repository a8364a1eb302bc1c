#include "dialogs/gen/GenMainRoadsFrame.h"

namespace mapgen {

GenMainRoadsFrame::GenMainRoadsFrame(CityMapPanel* panel, const QString&)
    : mapPanel(panel)
{
    setWindowTitle(QStringLiteral("Generate Main Roads"));
}

} // namespace mapgen
