#include "render/RenderThread.h"

#include <QThread>
#include <QThreadPool>
#include <condition_variable>
#include <exception>
#include <mutex>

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

} // namespace mapgen
