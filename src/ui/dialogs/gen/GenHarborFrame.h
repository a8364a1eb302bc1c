#pragma once
// The "Generate Harbor/Coast" window of the city canvas's Generate menu.
#include <QString>
#include <QWidget>

namespace mapgen {

class CityMapPanel;

class GenHarborFrame : public QWidget {
    Q_OBJECT
public:
    explicit GenHarborFrame(CityMapPanel* mapPanel);

private:
    CityMapPanel* mapPanel = nullptr;
};

} // namespace mapgen
