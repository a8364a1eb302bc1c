#pragma once
// The "Generate Wall" window of the city canvas's Generate menu.
#include <QString>
#include <QWidget>

namespace mapgen {

class CityMapPanel;

class GenWallFrame : public QWidget {
    Q_OBJECT
public:
    explicit GenWallFrame(CityMapPanel* mapPanel);

private:
    CityMapPanel* mapPanel = nullptr;
};

} // namespace mapgen
