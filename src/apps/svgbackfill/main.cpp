// Developer tool, started by hand with its arguments.
#include <QCoreApplication>

#include "compat/InterruptCleanup.h"
#include "devtools/SVGBackFill.h"

int main(int argc, char** argv)
{
    // Stopped by a signal, the tool leaves no temporary file and no target changed.
    util::InterruptCleanup::install();
    QCoreApplication app(argc, argv);
    return devtools::SVGBackFill::main(app.arguments());
}
