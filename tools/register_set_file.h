// The register-set file: the 40 rows of a register table as 240 text lines, six per row, with CR LF
// line ends. Reading is hardened against foreign files; writing yields the bytes, the caller saves them.
#pragma once

#include <cstddef>
#include <istream>
#include <string>
#include <string_view>

#include "tools/register_row.h"

namespace ts8840::tools {

inline constexpr const char* kOpenConfigMessage = "Error - Unable to open config file";
inline constexpr const char* kReadConfigMessage = "Error - Unable to read config file";
inline constexpr const char* kSaveConfigMessage = "Error - Unable to save config file";

class RegisterSetFile {
public:
    enum class ReadStatus {
        kComplete,  // all 40 rows were read
        kBroken,    // a "Register:" line was missing; the rows before it were read
    };

    // A file's bytes beyond this are taken as its end; a real file is a few kilobytes.
    static constexpr std::size_t kMaxFileBytes = 1 << 20;
    // Bytes of a line kept for parsing; the rest of a longer line is skipped.
    static constexpr std::size_t kMaxLineBytes = 1024;

    RegisterSetFile() = default;
    explicit RegisterSetFile(const RegisterRows& rows) : m_rows(rows) {}

    [[nodiscard]] const RegisterRows& Rows() const { return m_rows; }
    [[nodiscard]] RegisterRows& Rows() { return m_rows; }
    // Rows taken from the last Read (0 to 40).
    [[nodiscard]] int RowsRead() const { return m_rowsRead; }

    // The file's bytes: "Register:%03d", description, address, "%02d" type code, data, "%01d" enable.
    [[nodiscard]] std::string Text() const;

    // Clears every row, then reads rows until the first row whose "Register:" line is missing.
    [[nodiscard]] ReadStatus Read(std::istream& in);
    [[nodiscard]] ReadStatus Read(std::string_view bytes);

private:
    RegisterRows m_rows{};
    int m_rowsRead = 0;
};

// How a foreign line becomes a field. Each is used by Read and exposed for its tests.
// Cut to at most maxCharacters characters, never inside a UTF-8 sequence.
[[nodiscard]] std::string CutToCharacters(std::string_view text, std::size_t maxCharacters);
// An address or data line as its field holds it: capitals; a hexadecimal number longer than limit keeps
// its low limit digits ("123" gives "23"); any other text is cut to limit characters and stays one that
// the row's check refuses.
[[nodiscard]] std::string ValueText(std::string_view text, std::size_t limit);
// True when text is well-formed UTF-8 (no overlong forms, no surrogates); a description that is not was
// written in an 8-bit code page and is shown as Latin-1.
[[nodiscard]] bool IsValidUtf8(std::string_view text);
// "04", "4" or "004" give the type; anything else (out of range, not decimal) gives no type.
[[nodiscard]] RegisterType TypeFromFileText(std::string_view text);
// A decimal number other than 0 checks "Enable"; anything else leaves it clear.
[[nodiscard]] bool EnableFromFileText(std::string_view text);

}  // namespace ts8840::tools
