// Entry point of the memory-size launcher: starts the city tool with the chosen memory ceiling.
#include <QApplication>

#include "app/TownsketcherPB.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    return mapgen::TownsketcherPB::main(app.arguments());
}
