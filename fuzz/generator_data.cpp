// libFuzzer target: the generator data XML reader and its queries.
#include "FuzzEntries.h"
#include "FuzzMain.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzentry::generatorData(fuzzmain::bytes(data, size));
    return 0;
}
