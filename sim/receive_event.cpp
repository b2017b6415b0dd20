// Signalling the host's receive event: a Windows event, or the pthread record on Linux and macOS.
#include "sim/emulated_kit.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace ts8840::sim {

void SignalReceiveEvent(void* event) {
#if defined(_WIN32)
    SetEvent(static_cast<HANDLE>(event));
#else
    auto* record = static_cast<PosixEventRecord*>(event);
    pthread_mutex_lock(&record->mutex);
    record->iVar = 1;
    pthread_cond_broadcast(&record->condVar);
    pthread_mutex_unlock(&record->mutex);
#endif
}

}  // namespace ts8840::sim
