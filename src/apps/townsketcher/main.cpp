// Entry point of the city tool.
#include <QApplication>

#include "app/Townsketcher.h"
#include "base/OnScreenGuard.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    mapgen::OnScreenGuard::install();
    return mapgen::Townsketcher::main(app.arguments());
}
