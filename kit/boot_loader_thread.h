// BootLoaderThread: polls the kit's boot loader with "#v" on a thread of its own until it answers.
#pragma once

#include <atomic>
#include <functional>
#include <thread>

namespace ts8840::kit {

class CKitInterface;

// What the poll finds. Called on the polling thread: the owner turns each into a posted call on
// its own thread. Exactly one of LoaderReady and ThreadError ends a poll that was not aborted.
class IBootLoaderEvents {
public:
    virtual ~IBootLoaderEvents() = default;
    virtual void LoaderReady() = 0;
    virtual void ThreadError() = 0;
    virtual void DisplayDialog() = 0;  // the first poll got no answer: ask for the reset button
};

class BootLoaderThread {
public:
    BootLoaderThread(CKitInterface& kit, IBootLoaderEvents& events);
    ~BootLoaderThread();  // stops a running poll first
    BootLoaderThread(const BootLoaderThread&) = delete;
    BootLoaderThread& operator=(const BootLoaderThread&) = delete;

    void Start();
    // Sets the abort flag and waits until the thread has cleared its running flag.
    void Stop();
    [[nodiscard]] bool IsRunning() const { return m_running.load(); }
    // The pauses after each "#v" (300 ms first, 200 ms after); tests may shorten them.
    void SetSleeper(std::function<void(int ms)> sleeper) { m_sleep = std::move(sleeper); }

    // True for the two answers the boot loader may give, exactly as sent.
    [[nodiscard]] static bool IsLoaderAnswer(const char* text, std::size_t length);

private:
    enum class Probe { kReady, kSilent, kError };

    void Run();
    // Drops what is waiting, sends "#v", pauses waitMs and reads the answer.
    [[nodiscard]] Probe ProbeOnce(int waitMs);
    void Pause(int ms);

    CKitInterface& m_kit;
    IBootLoaderEvents& m_events;
    std::atomic<bool> m_abort{false};
    std::atomic<bool> m_running{false};
    std::thread m_thread;
    std::function<void(int)> m_sleep;
};

}  // namespace ts8840::kit
