// Entry point of the memory-size launcher: starts the city tool with the chosen memory ceiling.
#include <QApplication>

#include "app/TownsketcherPB.h"
#include "base/OnScreenGuard.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    mapgen::OnScreenGuard::install();
    return mapgen::TownsketcherPB::main(app.arguments());
}
