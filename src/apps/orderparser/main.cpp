// Developer tool, started by hand with its arguments.
#include <QCoreApplication>

#include "devtools/OrderParser.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return devtools::OrderParser::main(app.arguments());
}
