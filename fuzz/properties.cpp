// libFuzzer target: the properties text codec.
#include "FuzzEntries.h"
#include "FuzzMain.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzentry::properties(fuzzmain::bytes(data, size));
    return 0;
}
