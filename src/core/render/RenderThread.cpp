#include "render/RenderThread.h"

#include <QThread>
#include <QThreadPool>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#if defined(__SANITIZE_THREAD__)
#define TS_TSAN_BUILD 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TS_TSAN_BUILD 1
#endif
#endif

namespace mapgen {

namespace {

// Owned by the waiting caller. Every field is handed over under `lock`, so the hand-over is
// visible to the thread sanitizer too (the pool's own locks are not).
class Handover : public QRunnable {
public:
    explicit Handover(const std::function<void()>& work)
    {
        setAutoDelete(false);
        const std::lock_guard<std::mutex> guard(lock);
        this->work = &work;
    }

    void run() override
    {
        const std::function<void()>* job = nullptr;
        {
            const std::lock_guard<std::mutex> guard(lock);
            job = work;
        }
        std::exception_ptr failure;
        try {
            (*job)();
        } catch (...) {
            failure = std::current_exception();
        }
        const std::lock_guard<std::mutex> guard(lock);
        // Moved, not copied: the pool thread keeps no share of the exception, so only the waiting caller
        // ever frees it, after the hand-over the sanitizer can see.
        error = std::move(failure);
        done = true;
        finished.notify_one();
    }

    void wait()
    {
        std::unique_lock<std::mutex> guard(lock);
        finished.wait(guard, [this] { return done; });
        if (error)
            std::rethrow_exception(error);
    }

private:
    std::mutex lock;
    std::condition_variable finished;
    const std::function<void()>* work = nullptr;
    std::exception_ptr error;
    bool done = false;
};

} // namespace

#ifdef TS_TSAN_BUILD
namespace {
thread_local bool onHandoverThread = false;
}

// Thread-sanitizer builds: a thread of its own for each hand-over. The pool hands tasks to its
// threads and retires them with locks the sanitizer cannot see (the toolkit is not instrumented),
// so every reuse of a pool thread would read as a race made of toolkit frames; a thread that is
// started and joined is seen whole. The raster engine gets no pool in these builds anyway.
void RenderThread::run(const std::function<void()>& work)
{
    if (onHandoverThread) {
        work();
        return;
    }
    std::exception_ptr failure;
    std::thread worker([&] {
        onHandoverThread = true;
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
    });
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
}
#else
void RenderThread::run(const std::function<void()>& work)
{
    QThreadPool* pool = QThreadPool::globalInstance();
    if (pool == nullptr || pool->contains(QThread::currentThread())) {
        work();
        return;
    }
    Handover handover(work);
    if (!pool->tryStart(&handover)) {
        work();
        return;
    }
    handover.wait();
}
#endif

} // namespace mapgen
