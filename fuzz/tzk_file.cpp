// libFuzzer target: the world map's tile-map export as the hex-map tool reads it.
#include "FuzzEntries.h"
#include "FuzzMain.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzentry::tzkFile(fuzzmain::bytes(data, size));
    return 0;
}
