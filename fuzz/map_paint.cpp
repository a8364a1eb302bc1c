// libFuzzer target: a city map file read and painted, as opening it in a window would.
#include <QGuiApplication>
#include <cstdlib>

#include "FuzzEntries.h"
#include "FuzzMain.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Painting labels needs the fonts of a GUI application.
    static int argc = 1;
    static char name[] = "fuzz_map_paint";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
    fuzzentry::mapPaint(fuzzmain::bytes(data, size));
    return 0;
}
