// Entry point of the city tool.
#include <QGuiApplication>
#include <QtGlobal>
#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    std::printf("version:1.0.12\n%s\n", qVersion());
    return 0;
}
