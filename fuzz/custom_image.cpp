// libFuzzer target: a custom map object's picture, its format taken from the content.
#include "FuzzEntries.h"
#include "FuzzMain.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzentry::customImage(fuzzmain::bytes(data, size));
    return 0;
}
