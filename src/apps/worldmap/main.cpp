// Entry point of the world-map builder. With --test-map it shows the map panel alone instead of
// the whole builder window.
#include <QApplication>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

#include "base/OnScreenGuard.h"
#include "util/ScrollWheelGuard.h"
#include "world/Map.h"
#include "world/MapControl.h"
#include "world/MapView.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::util::ScrollWheelGuard::install();
    mapgen::OnScreenGuard::install();
    // The test map outlives the frame whose panel paints it.
    std::unique_ptr<worldbook::Map> testMap;
    QWidget frame;
    auto* layout = new QVBoxLayout(&frame);
    layout->setContentsMargins(0, 0, 0, 0);
    if (app.arguments().contains(QStringLiteral("--test-map"))) {
        testMap = std::make_unique<worldbook::Map>();
        testMap->generateMap();
        auto* scroll = new QScrollArea;
        scroll->setWidget(new worldbook::MapView(testMap.get()));
        layout->addWidget(scroll);
        frame.setWindowTitle(QStringLiteral("Test Map"));
    } else {
        layout->addWidget(new worldbook::MapControl);
        frame.setWindowTitle(worldbook::MapControl::frameTitle());
    }
    frame.resize(850, 500);
    frame.show();
    return app.exec();
}
