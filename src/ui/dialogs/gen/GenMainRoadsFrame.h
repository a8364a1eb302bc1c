#pragma once
// The "Generate Main Roads" window of the city canvas's Generate menu.
#include <QString>
#include <QWidget>

namespace mapgen {

class CityMapPanel;

class GenMainRoadsFrame : public QWidget {
    Q_OBJECT
public:
    GenMainRoadsFrame(CityMapPanel* mapPanel, const QString& message);

private:
    CityMapPanel* mapPanel = nullptr;
};

} // namespace mapgen
