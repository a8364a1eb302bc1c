#pragma once
// What a command-line tool leaves when SIGINT, SIGTERM or SIGHUP stops it: not the temporary
// files of its saves, and no target changed. Once installed, the handler removes every file
// registered here with unlink(2) and ends the process with 128 + the signal's number (130, 143,
// 129), as a shell reports a process the signal stopped. It reads only fixed storage and calls
// only unlink and _exit, so it may run at any point of the program.
//
// The tools run on one thread: Hold blocks the signals in the calling thread only.
#include <QString>

#include <signal.h>

namespace util {

class InterruptCleanup {
public:
    InterruptCleanup() = delete;

    // Installs the handler for the three signals. A program that never installs it keeps the
    // signals' default actions; what is registered then changes nothing.
    static void install();

    // Registers a file to remove on a signal. False when it cannot be kept (the storage holds a
    // few files at once, each name at most PATH_MAX bytes): the file is then left as it would be
    // without the handler.
    static bool add(const QString& path);
    // Forgets a registered file.
    static void remove(const QString& path);
    // How many files are registered now.
    static int registered();

    // Holds the three signals back while alive: a file made and registered, or put in place and
    // forgotten, meanwhile is wholly one or the other when a signal is handled.
    class Hold {
    public:
        Hold();
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        sigset_t before_;
    };
};

} // namespace util
