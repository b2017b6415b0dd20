// PageJob: one long operation of a page (an image load, a table run with pauses) on a worker thread,
// with the page's reports carried to the user-interface thread as queued calls, and a stop request
// the operation looks at where it can end cleanly.
#pragma once

#include <QObject>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "link/report.h"

namespace ts8840::pagekit {

class PageJob : public QObject {
public:
    explicit PageJob(QObject* parent = nullptr);
    // Asks a stop, lets a worker waiting for the user-interface thread go on, and waits for it to end.
    ~PageJob() override;
    PageJob(const PageJob&) = delete;
    PageJob& operator=(const PageJob&) = delete;

    // Runs work on a new worker thread; finished runs on this thread once work has returned. False
    // (and nothing started) while a job runs.
    bool Start(std::function<void()> work, std::function<void()> finished);
    [[nodiscard]] bool Running() const { return m_running; }
    // Runs work on the worker while this thread's event loop goes on (the window repaints and takes
    // input: the caller disables what must not be used meanwhile), and returns once work has returned.
    // False (and nothing run) while another job runs.
    bool RunAndWait(std::function<void()> work);

    // The user's "Cancel" or "Stop": the operation ends at its next clean point.
    void RequestStop();
    [[nodiscard]] bool StopRequested() const { return m_stop; }

    // From the worker: runs call on the user-interface thread and returns once it has run (or once
    // the job is going away, in which case it may not have run).
    void RunOnUi(std::function<void()> call);
    // From the worker: queues call on the user-interface thread and returns at once.
    void PostToUi(std::function<void()> call);
    // From the worker: waits ms milliseconds, or less when a stop is asked.
    void Pause(int ms);

private:
    std::thread m_thread;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_abandoned = false;  // the job is being destroyed: post nothing more, wait for nothing
};

// The messages of an operation running on a PageJob: each is shown by target on the user-interface
// thread while the worker waits until it has been closed, as a message box holds a page's thread.
class WorkerReport : public link::IReport {
public:
    WorkerReport(PageJob& job, link::IReport& target) : m_job(job), m_target(target) {}
    void ShowMessage(const std::string& caption, const std::string& text, link::MessageIcon icon) override;
    void RequestQuit() override;

private:
    PageJob& m_job;
    link::IReport& m_target;
};

}  // namespace ts8840::pagekit
