// Run-time loading of a shared library: the one place besides the receive event that calls the platform.
#include "link/shared_library.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

// Every sanitizer runtime replaces functions such as malloc, which a deep-bound library would bypass.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TS8840_UNDER_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer) || __has_feature(undefined_behavior_sanitizer)
#define TS8840_UNDER_SANITIZER 1
#endif
#endif
#ifndef TS8840_UNDER_SANITIZER
#define TS8840_UNDER_SANITIZER 0
#endif

namespace ts8840::link {

SharedLibrary::~SharedLibrary() {
    // The bridge library keeps threads of its own while a device is open; like the program it was
    // written for, we leave it loaded until the process ends.
    m_handle = nullptr;
}

bool SharedLibrary::Open(const std::string& nameOrPath) {
#if defined(_WIN32)
    m_handle = reinterpret_cast<void*>(LoadLibraryA(nameOrPath.c_str()));
#else
    int flags = RTLD_NOW | RTLD_LOCAL;
#if defined(RTLD_DEEPBIND) && !TS8840_UNDER_SANITIZER
    // The vendor library carries its own copy of the USB library; keep its calls inside itself. The
    // sanitizer runtimes refuse a library loaded this way, so a sanitizer build loads it plainly.
    flags |= RTLD_DEEPBIND;
#endif
    m_handle = dlopen(nameOrPath.c_str(), flags);
#endif
    return m_handle != nullptr;
}

void* SharedLibrary::Symbol(const char* name) const {
    if (m_handle == nullptr) {
        return nullptr;
    }
#if defined(_WIN32)
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(m_handle), name));
#else
    return dlsym(m_handle, name);
#endif
}

}  // namespace ts8840::link
