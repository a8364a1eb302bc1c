#include "dialogs/gen/GenHarborFrame.h"

namespace mapgen {

GenHarborFrame::GenHarborFrame(CityMapPanel* panel)
    : mapPanel(panel)
{
    setWindowTitle(QStringLiteral("Generate Harbor/Coast"));
}

} // namespace mapgen
