// The manual-reset event of the script runner.
#include "script/manual_reset_event.h"

#include <chrono>
#include <thread>

namespace ts8840::script {
namespace {
// About the time a thread takes to wake up from a sleep; waiting longer than this spins no more.
constexpr auto kSpinTime = std::chrono::microseconds(30);
}  // namespace

void ManualResetEvent::Set() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_set.store(true, std::memory_order_release);
    }
    m_changed.notify_all();
}

void ManualResetEvent::Reset() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_set.store(false, std::memory_order_release);
}

void ManualResetEvent::Wait() {
    const auto spinEnd = std::chrono::steady_clock::now() + kSpinTime;
    while (std::chrono::steady_clock::now() < spinEnd) {
        if (IsSet()) {
            return;
        }
        std::this_thread::yield();
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return IsSet(); });
}

bool ManualResetEvent::WaitFor(int timeoutMs) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return IsSet(); });
}

}  // namespace ts8840::script
