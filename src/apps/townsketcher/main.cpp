// Entry point of the city tool.
#include <QApplication>

#include "app/Townsketcher.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    return mapgen::Townsketcher::main(app.arguments());
}
