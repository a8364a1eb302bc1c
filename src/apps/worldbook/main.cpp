// Entry point of the world book.
#include <QApplication>

#include "world/WorldBookWindow.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    return worldbook::WorldBookWindow::main(app.arguments());
}
