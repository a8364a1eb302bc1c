// Entry point of the world book.
#include <QApplication>

#include "base/OnScreenGuard.h"
#include "world/WorldBookWindow.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    mapgen::OnScreenGuard::install();
    return worldbook::WorldBookWindow::main(app.arguments());
}
