#pragma once
// The "Generate River" window of the city canvas's Generate menu.
#include <QString>
#include <QWidget>

namespace mapgen {

class CityMapPanel;

class GenRiverFrame : public QWidget {
    Q_OBJECT
public:
    GenRiverFrame(CityMapPanel* mapPanel, const QString& message);

private:
    CityMapPanel* mapPanel = nullptr;
};

} // namespace mapgen
