#pragma once
// Runs one piece of work in a child process of its own and brings back its time, the peak memory
// it added and a line saying how it ended, so that each measurement's peak is its own.
#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QString>

#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace benchsupport {

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM").
inline qint64 statusBytes(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

struct ChildResult {
    double ms = 0;
    double addedMb = 0;
    char outcome[200] = {};
};

// `work` runs in the child and returns its outcome line; `describe` (optional) runs there after
// the measurement and may replace that line, so that counting what was read is not measured.
// False when the child could not be run or did not end normally.
inline bool measureInChild(const std::function<std::string()>& work, ChildResult& result,
                           const std::function<std::string(const std::string&)>& describe = {})
{
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    // The child inherits unwritten output; a trace line it flushes would print it twice.
    std::fflush(stdout);
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        close(fds[0]);
        ChildResult r;
        const qint64 before = statusBytes("VmRSS");
        QElapsedTimer timer;
        timer.start();
        std::string outcome = work();
        r.ms = timer.nsecsElapsed() / 1e6;
        r.addedMb = (statusBytes("VmHWM") - before) / (1024.0 * 1024.0);
        if (describe)
            outcome = describe(outcome);
        std::snprintf(r.outcome, sizeof r.outcome, "%s", outcome.c_str());
        [[maybe_unused]] const auto wrote = write(fds[1], &r, sizeof r);
        _exit(0);
    }
    close(fds[1]);
    const bool got = read(fds[0], &result, sizeof result) == ssize_t(sizeof result);
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return got && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct ProgramResult {
    double seconds = 0;
    double peakMb = 0;
    int status = -1; // the exit status; -1 when the program did not end normally
};

// Runs a program with its arguments, standard input from `inPath` and standard output and error
// into `outPath` and `errPath` when given; the wall time and the child's peak resident size.
inline ProgramResult runProgram(const std::vector<std::string>& args, const std::string& outPath = {},
                                const std::string& inPath = {}, const std::string& errPath = {})
{
    QElapsedTimer timer;
    timer.start();
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        const auto redirect = [](const std::string& path, int flags, int to) {
            const int fd = open(path.c_str(), flags, 0644);
            if (fd < 0 || dup2(fd, to) < 0)
                _exit(126);
            close(fd);
        };
        if (!inPath.empty())
            redirect(inPath, O_RDONLY, 0);
        if (!outPath.empty())
            redirect(outPath, O_WRONLY | O_CREAT | O_TRUNC, 1);
        if (!errPath.empty())
            redirect(errPath, O_WRONLY | O_CREAT | O_TRUNC, 2);
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    ProgramResult r;
    if (pid < 0)
        return r;
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    r.seconds = timer.nsecsElapsed() / 1e9;
    r.peakMb = usage.ru_maxrss / 1024.0; // kilobytes on Linux
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// One result row against the targets; true when both are met.
inline bool printFileRead(const char* name, int nameWidth, qint64 fileBytes, const ChildResult& r, double targetMs,
                          double targetMb)
{
    const bool met = r.ms < targetMs && r.addedMb < targetMb;
    std::printf("%-*s %6.1f MB file  read %7.1f ms (< %.0f)  peak +%6.1f MB (< %.0f)  %s  %s\n", nameWidth, name,
                fileBytes / (1024.0 * 1024.0), r.ms, targetMs, r.addedMb, targetMb, met ? "ok  " : "OVER", r.outcome);
    return met;
}

} // namespace benchsupport
