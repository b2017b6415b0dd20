// The event the bridge library signals when a byte arrives: the library's pthread record on Linux and
// macOS, a Windows event elsewhere. Waiting always has a time-out so that shutdown never hangs.
#pragma once

#include <memory>

namespace ts8840::link {

class ReceiveEvent {
public:
    ReceiveEvent();
    ~ReceiveEvent();
    ReceiveEvent(const ReceiveEvent&) = delete;
    ReceiveEvent& operator=(const ReceiveEvent&) = delete;

    // The pointer handed to the library's event notification.
    void* NativeHandle();
    // Waits until the library signals or the time-out passes. The caller checks the queue itself
    // before each wait, so a missed signal costs at most one time-out.
    void Wait(int timeoutMs);
    // Wakes a waiter from this side (used to end a receiving thread).
    void Signal();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace ts8840::link
