// Entry point of the hex-map tool.
#include <QApplication>

#include "app/Tilesketcher.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    return mapgen::Tilesketcher::main(app.arguments());
}
