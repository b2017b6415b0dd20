// The receive event: the library's pthread record on Linux and macOS, a Windows event on Windows.
#include "link/receive_event.h"

#include "link/d2xx_types.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <ctime>
#endif

namespace ts8840::link {

#if defined(_WIN32)
struct ReceiveEvent::Impl {
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    ~Impl() { CloseHandle(event); }
};

ReceiveEvent::ReceiveEvent() : m_impl(std::make_unique<Impl>()) {}
ReceiveEvent::~ReceiveEvent() = default;
void* ReceiveEvent::NativeHandle() {
    return m_impl->event;
}
void ReceiveEvent::Wait(int timeoutMs) {
    WaitForSingleObject(m_impl->event, static_cast<DWORD>(timeoutMs));
}
void ReceiveEvent::Signal() {
    SetEvent(m_impl->event);
}
#else
struct ReceiveEvent::Impl {
    d2xx::EventHandle handle{};
    Impl() {
        pthread_mutex_init(&handle.mutex, nullptr);
        pthread_cond_init(&handle.condVar, nullptr);
        handle.iVar = 0;
    }
    ~Impl() {
        pthread_cond_destroy(&handle.condVar);
        pthread_mutex_destroy(&handle.mutex);
    }
};

ReceiveEvent::ReceiveEvent() : m_impl(std::make_unique<Impl>()) {}
ReceiveEvent::~ReceiveEvent() = default;
void* ReceiveEvent::NativeHandle() {
    return &m_impl->handle;
}

void ReceiveEvent::Wait(int timeoutMs) {
    timespec deadline{};
    clock_gettime(CLOCK_REALTIME, &deadline);
    deadline.tv_sec += timeoutMs / 1000;
    deadline.tv_nsec += static_cast<long>(timeoutMs % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    pthread_mutex_lock(&m_impl->handle.mutex);
    // The emulated kit and Signal() set iVar, so a signal that came before we locked is not lost.
    // Whether the vendor library sets it is not documented, so one wake-up of any kind ends the
    // wait; the caller looks at the queue again anyway.
    if (m_impl->handle.iVar == 0) {
        pthread_cond_timedwait(&m_impl->handle.condVar, &m_impl->handle.mutex, &deadline);
    }
    m_impl->handle.iVar = 0;
    pthread_mutex_unlock(&m_impl->handle.mutex);
}

void ReceiveEvent::Signal() {
    pthread_mutex_lock(&m_impl->handle.mutex);
    m_impl->handle.iVar = 1;
    pthread_cond_broadcast(&m_impl->handle.condVar);
    pthread_mutex_unlock(&m_impl->handle.mutex);
}
#endif

}  // namespace ts8840::link
