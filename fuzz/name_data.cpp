// libFuzzer target: the world book's name data.
#include "FuzzEntries.h"
#include "FuzzMain.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzentry::nameData(fuzzmain::bytes(data, size));
    return 0;
}
