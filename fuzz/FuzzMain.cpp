// Start-up shared by the fuzz programs.
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The readers print trace lines to standard output; at thousands of inputs a second they
    // would only slow the run. libFuzzer and the sanitizers report on standard error.
    std::fflush(stdout);
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
        dup2(null, STDOUT_FILENO);
        close(null);
    }
    return 0;
}
