#pragma once
// What the new-city job and the phase job share of the mailbox between their worker thread and
// the GUI thread: the reporter that turns the generator's reports into requests, and the GUI
// side's loop that empties the queue in order.
#include <QElapsedTimer>
#include <QString>
#include <deque>
#include <mutex>
#include <utility>

#include "city/CityGenReporter.h"

namespace mapgen {

// Empties a job's request queue on the GUI thread: each request is taken under the lock and
// handed to `handle` outside it, in order, until the queue is empty or `handle` returns false.
template <typename Request, typename Handle>
void drainJobQueue(std::mutex& mutex, std::deque<Request>& queue, bool& draining, Handle&& handle)
{
    // A modal message runs a nested event loop; a tick arriving meanwhile leaves the queue to the
    // outer call, which keeps the requests in order.
    if (draining)
        return;
    draining = true;
    for (;;) {
        Request request;
        {
            std::lock_guard lock(mutex);
            if (queue.empty())
                break;
            request = std::move(queue.front());
            queue.pop_front();
        }
        if (!handle(request))
            break;
    }
    draining = false;
}

// The generator's reports as requests in a job's mailbox, on the worker thread: a message waits
// until the user has closed it, progress is posted without waiting. Job has a Request with kind,
// title, text and value, and post(Request) and call(Request); it makes this class its friend.
template <typename Job>
class JobMailboxReporter : public CityGenReporter {
protected:
    using Request = typename Job::Request;
    using Kind = typename Request::Kind;

public:
    explicit JobMailboxReporter(Job& job)
        : job_(job)
    {
    }

    void message(const QString& title, const QString& text) override
    {
        Request r;
        r.kind = Kind::Message;
        r.title = title;
        r.text = text;
        job_.call(std::move(r));
    }
    void progressStart(int total, const QString& status) override { post(Kind::ProgressStart, total, status); }
    void progressUpdate(int value, const QString& status) override { postProgressUpdate(value, status); }
    void progressEnd() override { post(Kind::ProgressEnd); }

protected:
    void post(Kind kind, int value = 0, const QString& text = QString())
    {
        Request r;
        r.kind = kind;
        r.value = value;
        r.text = text;
        job_.post(std::move(r));
    }
    // Posts a progress update unless the last one went less than 50 ms ago: the bar moves for
    // every placed item, and a few updates a second are enough to see. True when it was posted.
    bool postProgressUpdate(int value, const QString& status)
    {
        if (sinceProgress_.isValid() && sinceProgress_.elapsed() < 50)
            return false;
        sinceProgress_.start();
        post(Kind::ProgressUpdate, value, status);
        return true;
    }
    // The next progress update is posted however soon it comes.
    void postNextProgressUpdate() { sinceProgress_.invalidate(); }

    Job& job_;

private:
    QElapsedTimer sinceProgress_;
};

} // namespace mapgen
