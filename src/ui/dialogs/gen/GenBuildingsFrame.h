#pragma once
// The "Generate Buildings" window of the city canvas's Generate menu.
#include <QString>
#include <QWidget>

namespace mapgen {

class CityMapPanel;

class GenBuildingsFrame : public QWidget {
    Q_OBJECT
public:
    explicit GenBuildingsFrame(CityMapPanel* mapPanel);

private:
    CityMapPanel* mapPanel = nullptr;
};

} // namespace mapgen
