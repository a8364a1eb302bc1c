// libFuzzer target: Base64 decoding, the settings-string blob and gzip.
#include "FuzzEntries.h"
#include "FuzzMain.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzentry::base64(fuzzmain::bytes(data, size));
    return 0;
}
