#include "canvas/CityMapPanel.h"

#include "compat/NumberText.h"
#include "model/Trace.h"

namespace mapgen {

CityMapPanel::CityMapPanel(std::shared_ptr<MapData> d, QWidget* frame, HexBar* bar, Sketcher* app,
                           ShowHidePanel* showHide, const QString& tracingImageName)
    : HexMapPanel(std::move(d), frame, bar, app, showHide, tracingImageName)
{
    traceLine(QStringLiteral("creating CityMapPanel"));
    TYPE = QStringLiteral("CITY");
}

void CityMapPanel::setPopulation(const QString& text)
{
    population = compat::parseInt(text);
}

} // namespace mapgen
