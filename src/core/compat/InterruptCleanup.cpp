#include "compat/InterruptCleanup.h"

#include <QFile>
#include <QFileInfo>

#include <array>
#include <atomic>
#include <climits>
#include <cstring>
#include <mutex>
#include <pthread.h>
#include <unistd.h>

namespace util {

namespace {

// One registered file. The handler reads a slot's name only while the slot is Ready, and a name is
// written only while its slot is Busy.
struct Slot {
    enum State : int { Free, Busy, Ready };
    std::atomic<int> state{Free};
    char path[PATH_MAX];
};

static_assert(std::atomic<int>::is_always_lock_free, "the handler reads the states without a lock");

// orderparser writes three lists at once, the others one file.
std::array<Slot, 16> files;
// Taken by add and remove, never by the handler: threads that save at once keep apart.
std::mutex changing;

const int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

void onSignal(int signo)
{
    for (Slot& slot : files) {
        if (slot.state.load() == Slot::Ready)
            ::unlink(slot.path);
    }
    ::_exit(128 + signo);
}

QByteArray nativeAbsolute(const QString& path)
{
    return QFile::encodeName(QFileInfo(path).absoluteFilePath());
}

} // namespace

void InterruptCleanup::install()
{
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // One signal at a time: a second one waits for the first to end the process.
    for (const int signo : kSignals)
        sigaddset(&action.sa_mask, signo);
    for (const int signo : kSignals)
        ::sigaction(signo, &action, nullptr);
}

bool InterruptCleanup::add(const QString& path)
{
    const QByteArray native = nativeAbsolute(path);
    if (native.isEmpty() || native.size() >= PATH_MAX)
        return false;
    const std::lock_guard lock(changing);
    for (Slot& slot : files) {
        if (slot.state.load() != Slot::Free)
            continue;
        slot.state.store(Slot::Busy);
        std::memcpy(slot.path, native.constData(), std::size_t(native.size()) + 1);
        slot.state.store(Slot::Ready);
        return true;
    }
    return false;
}

void InterruptCleanup::remove(const QString& path)
{
    const QByteArray native = nativeAbsolute(path);
    const std::lock_guard lock(changing);
    for (Slot& slot : files) {
        if (slot.state.load() == Slot::Ready && native == slot.path) {
            slot.state.store(Slot::Free);
            return;
        }
    }
}

int InterruptCleanup::registered()
{
    int count = 0;
    for (const Slot& slot : files)
        count += slot.state.load() == Slot::Ready;
    return count;
}

InterruptCleanup::Hold::Hold()
{
    sigset_t held;
    sigemptyset(&held);
    for (const int signo : kSignals)
        sigaddset(&held, signo);
    ::pthread_sigmask(SIG_BLOCK, &held, &before_);
}

InterruptCleanup::Hold::~Hold()
{
    ::pthread_sigmask(SIG_SETMASK, &before_, nullptr);
}

} // namespace util
