// Developer tool, started by hand with its arguments.
#include <QCoreApplication>

#include "devtools/SVGBackFill.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return devtools::SVGBackFill::main(app.arguments());
}
