#pragma once
// The "Generate Streets" window of the city canvas's Generate menu.
#include <QString>
#include <QWidget>

namespace mapgen {

class CityMapPanel;

class GenStreetsFrame : public QWidget {
    Q_OBJECT
public:
    explicit GenStreetsFrame(CityMapPanel* mapPanel);

private:
    CityMapPanel* mapPanel = nullptr;
};

} // namespace mapgen
