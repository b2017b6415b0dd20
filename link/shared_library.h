// A run-time loaded shared library: opened by name or path, symbols looked up by name.
#pragma once

#include <string>

namespace ts8840::link {

class SharedLibrary {
public:
    SharedLibrary() = default;
    ~SharedLibrary();
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    [[nodiscard]] bool Open(const std::string& nameOrPath);
    [[nodiscard]] void* Symbol(const char* name) const;
    [[nodiscard]] bool IsOpen() const { return m_handle != nullptr; }

private:
    void* m_handle = nullptr;
};

}  // namespace ts8840::link
