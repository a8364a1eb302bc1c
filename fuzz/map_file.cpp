// libFuzzer target: the city map file reader, from bytes, without dialogs. Whatever it reads
// must save, read back and save to the same text; the quick and the general XML reader must
// decide alike; a refused file must leave the tables in force as they were. Any broken rule
// stops the run with its cause.
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "FuzzEntries.h"
#include "FuzzMain.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        fuzzentry::mapFile(fuzzmain::bytes(data, size));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "map file: %s\n", e.what());
        std::abort();
    }
    return 0;
}
