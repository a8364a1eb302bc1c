#pragma once
// The vegetation window of the city canvas's Generate menu.
#include <QString>
#include <QWidget>

namespace mapgen {

class CityMapPanel;

class GenVegetationFrame : public QWidget {
    Q_OBJECT
public:
    explicit GenVegetationFrame(CityMapPanel* mapPanel);

private:
    CityMapPanel* mapPanel = nullptr;
};

} // namespace mapgen
