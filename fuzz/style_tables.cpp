// libFuzzer target: the four style-table readers.
#include "FuzzEntries.h"
#include "FuzzMain.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzentry::styleTables(fuzzmain::bytes(data, size));
    return 0;
}
