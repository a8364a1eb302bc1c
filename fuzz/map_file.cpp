// libFuzzer target: the city map file reader, from bytes, without dialogs.
#include "FuzzEntries.h"
#include "FuzzMain.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzentry::mapFile(fuzzmain::bytes(data, size));
    return 0;
}
