// libFuzzer target: the world-map design file reader.
#include "FuzzEntries.h"
#include "FuzzMain.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzentry::worldDesign(fuzzmain::bytes(data, size));
    return 0;
}
