// Writing the emulated kit's wire log.
#include "sim/wire_log.h"

namespace ts8840::sim {
namespace {
constexpr char kHexDigits[] = "0123456789ABCDEF";
}  // namespace

std::string FormatWireLogLine(std::uint64_t timeUs, bool toKit, const std::uint8_t* bytes,
                              std::size_t count) {
    // Example: time 1234, toward the kit, bytes 7E 02 gives "1234 > 7E 02\n".
    std::string line = std::to_string(timeUs);
    line += toKit ? " >" : " <";
    // Each byte takes a blank plus two digits, and the line ends with one newline.
    line.reserve(line.size() + count * 3 + 1);
    for (std::size_t i = 0; i < count; ++i) {
        line += ' ';
        // The high nibble picks the first digit and the low nibble the second, both upper-case.
        line += kHexDigits[bytes[i] >> 4];
        line += kHexDigits[bytes[i] & 0x0F];
    }
    line += '\n';
    return line;
}

WireLog::~WireLog() {
    // Closing here releases the handle when the log goes away.
    Close();
}

bool WireLog::Open(const std::string& path) {
    // Closing first keeps reopening from leaking the previous handle. An empty path returns true
    // with no file, and Write and Note then do nothing.
    Close();
    if (path.empty()) {
        return true;
    }
    // Mode "w" truncates the file. On failure m_file stays null and Open returns false.
    m_file = std::fopen(path.c_str(), "w");
    return m_file != nullptr;
}

void WireLog::Close() {
    if (m_file != nullptr) {
        std::fclose(m_file);
        m_file = nullptr;
    }
}

void WireLog::Write(std::uint64_t timeUs, bool toKit, const std::uint8_t* bytes, std::size_t count) {
    if (m_file == nullptr) {
        return;
    }
    const std::string line = FormatWireLogLine(timeUs, toKit, bytes, count);
    std::fwrite(line.data(), 1, line.size(), m_file);
    std::fflush(m_file);
}

void WireLog::Note(std::uint64_t timeUs, const std::string& text) {
    if (m_file == nullptr) {
        return;
    }
    // The "!" takes the place of the direction mark, so notes stand apart from byte lines.
    const std::string line = std::to_string(timeUs) + " ! " + text + "\n";
    std::fwrite(line.data(), 1, line.size(), m_file);
    std::fflush(m_file);
}

}  // namespace ts8840::sim
