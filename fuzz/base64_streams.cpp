// libFuzzer target: the Base64 stream filters against the one-shot codec.
#include "FuzzEntries.h"
#include "FuzzMain.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzentry::base64Streams(fuzzmain::bytes(data, size));
    return 0;
}
