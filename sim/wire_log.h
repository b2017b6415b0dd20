// The wire log: one line per host write and per reply chunk queued to the host, with time and direction.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace ts8840::sim {

// "1234 > 7E 02 1F A5 01\n": microseconds, '>' host to kit or '<' kit to host, upper-case hex bytes.
[[nodiscard]] std::string FormatWireLogLine(std::uint64_t timeUs, bool toKit, const std::uint8_t* bytes,
                                            std::size_t count);

class WireLog {
public:
    WireLog() = default;
    ~WireLog();
    WireLog(const WireLog&) = delete;
    WireLog& operator=(const WireLog&) = delete;

    // Opens (truncating) the file; an empty path only closes the current one.
    [[nodiscard]] bool Open(const std::string& path);
    void Close();
    [[nodiscard]] bool IsOpen() const { return m_file != nullptr; }
    // Writes and flushes one line, so a reader sees it while the device is still open.
    void Write(std::uint64_t timeUs, bool toKit, const std::uint8_t* bytes, std::size_t count);
    // "1234 ! text": what the kit decided about the bytes around it (a refused block and why, lost bytes).
    void Note(std::uint64_t timeUs, const std::string& text);

private:
    std::FILE* m_file = nullptr;
};

}  // namespace ts8840::sim
