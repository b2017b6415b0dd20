// PageJob: the worker thread of a page's long operation and its queued calls into the page's thread.
#include "pagekit/page_job.h"

#include <QEventLoop>
#include <chrono>
#include <memory>

namespace ts8840::pagekit {

PageJob::PageJob(QObject* parent) : QObject(parent) {}

PageJob::~PageJob() {
    {
        const std::lock_guard lock(m_mutex);
        // Set under the lock, so that RunOnUi and PostToUi queue nothing more and a worker blocked
        // in RunOnUi is let go; m_stop ends a Pause early.
        m_abandoned = true;
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

bool PageJob::Start(std::function<void()> work, std::function<void()> finished) {
    // m_running stays true until finished has run on this thread, so a second Start fails until
    // then.
    if (m_running) {
        return false;
    }
    // Assigning to a std::thread that is still joinable would terminate the program.
    if (m_thread.joinable()) {
        m_thread.join();
    }
    m_stop = false;
    m_running = true;
    m_thread = std::thread([this, work = std::move(work), finished = std::move(finished)]() mutable {
        work();
        PostToUi([this, finished = std::move(finished)] {
            // This runs on this thread after work has returned, so the join only waits for the
            // worker to leave its lambda.
            if (m_thread.joinable()) {
                m_thread.join();
            }
            m_running = false;
            if (finished) {
                finished();
            }
        });
    });
    return true;
}

bool PageJob::RunAndWait(std::function<void()> work) {
    struct Wait {
        bool done = false;
        QEventLoop* loop = nullptr;
    };
    // Shared, so a finished call that runs after this method has returned still finds a live
    // record.
    auto wait = std::make_shared<Wait>();
    if (!Start(std::move(work), [wait] {
            wait->done = true;
            if (wait->loop != nullptr) {
                wait->loop->quit();
            }
        })) {
        return false;
    }
    if (!wait->done) {
        QEventLoop loop;
        wait->loop = &loop;
        (void)loop.exec();
        // Cleared, so a late finished call never quits a loop that has already gone.
        wait->loop = nullptr;
    }
    // The loop ends early only when the program ends: the work must be over before the caller goes on.
    if (!wait->done && m_thread.joinable()) {
        m_thread.join();
        // The queued finished call may never run, so the job is marked as no longer running here.
        m_running = false;
    }
    return true;
}

void PageJob::RequestStop() {
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
}

void PageJob::RunOnUi(std::function<void()> call) {
    auto done = std::make_shared<bool>(false);
    // The lock is held while posting, so the call's own lock cannot set done until the wait has
    // released the mutex, and its notify is never missed.
    std::unique_lock lock(m_mutex);
    if (m_abandoned) {
        return;
    }
    QMetaObject::invokeMethod(
        this,
        [this, done, call = std::move(call)] {
            call();
            {
                const std::lock_guard guard(m_mutex);
                *done = true;
            }
            m_wake.notify_all();
        },
        Qt::QueuedConnection);
    m_wake.wait(lock, [&] { return *done || m_abandoned; });
}

void PageJob::PostToUi(std::function<void()> call) {
    // Under the lock, so that nothing is posted to a job that its thread is destroying.
    const std::lock_guard lock(m_mutex);
    if (!m_abandoned) {
        QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
    }
}

void PageJob::Pause(int ms) {
    std::unique_lock lock(m_mutex);
    // Returns early once RequestStop or the destructor has set m_stop and notified.
    m_wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stop.load(); });
}

void WorkerReport::ShowMessage(const std::string& caption, const std::string& text, link::MessageIcon icon) {
    // The worker is held here until the message has been shown on the user-interface thread, as a
    // message box would hold a page's own thread.
    m_job.RunOnUi([this, caption, text, icon] { m_target.ShowMessage(caption, text, icon); });
}

void WorkerReport::RequestQuit() {
    // Posted and not waited for, so the worker goes on while the quit request is made on the
    // user-interface thread.
    m_job.PostToUi([this] { m_target.RequestQuit(); });
}

}  // namespace ts8840::pagekit
