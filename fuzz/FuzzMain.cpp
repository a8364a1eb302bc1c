// Start-up shared by the fuzz programs.
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "compat/Trace.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The readers write trace lines; at thousands of inputs a second they would only slow the
    // run. Anything else written to standard output goes nowhere: libFuzzer and the sanitizers
    // report on standard error.
    mapgen::traceEnabled().store(false);
    std::fflush(stdout);
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
        dup2(null, STDOUT_FILENO);
        close(null);
    }
    return 0;
}
