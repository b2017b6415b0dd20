// ManualResetEvent: an event that stays set until it is reset, as the script runner's handshake and finished
// events are. A short spin before sleeping keeps a quick hand-over between two threads cheap.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace ts8840::script {

class ManualResetEvent {
public:
    explicit ManualResetEvent(bool initiallySet = false) : m_set(initiallySet) {}
    ManualResetEvent(const ManualResetEvent&) = delete;
    ManualResetEvent& operator=(const ManualResetEvent&) = delete;

    void Set();
    void Reset();
    [[nodiscard]] bool IsSet() const { return m_set.load(std::memory_order_acquire); }
    // Waits until the event is set.
    void Wait();
    // Waits at most timeoutMs; true when the event is set.
    [[nodiscard]] bool WaitFor(int timeoutMs);

private:
    std::atomic<bool> m_set;
    std::mutex m_mutex;
    std::condition_variable m_changed;
};

}  // namespace ts8840::script
