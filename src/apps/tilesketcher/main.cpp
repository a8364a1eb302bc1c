// Entry point of the hex-map tool.
#include <QApplication>

#include "app/Tilesketcher.h"
#include "base/OnScreenGuard.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    mapgen::OnScreenGuard::install();
    return mapgen::Tilesketcher::main(app.arguments());
}
