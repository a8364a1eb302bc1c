#pragma once
// Sends the process's standard output to /dev/null while alive, so that the generator's and the
// painters' trace lines stay off a benchmark's report.
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace bench {

class QuietStdout {
public:
    QuietStdout()
    {
        std::fflush(stdout);
        saved_ = dup(1);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        close(null);
    }
    ~QuietStdout()
    {
        std::fflush(stdout);
        dup2(saved_, 1);
        close(saved_);
    }
    QuietStdout(const QuietStdout&) = delete;
    QuietStdout& operator=(const QuietStdout&) = delete;

private:
    int saved_;
};

} // namespace bench
