// How the value-entry dialog reads what the user typed: '$' and hexadecimal, "0x" and hexadecimal, or a
// decimal number from -32677 to 65535.
#pragma once

#include <cstdint>
#include <string_view>

namespace ts8840::script {

inline constexpr const char* kEntryNotANumberMessage = "Error - Value must be hexadecimal or integer";
inline constexpr const char* kEntryOutOfRangeMessage = "Error - Value out of range.";

enum class EntryVerdict {
    kAccepted,        // value holds the 16 bits to send
    kNotHexadecimal,  // a '$' or "0x" text that is not hexadecimal: the message, then the script is aborted
    kNotInteger,      // a decimal text with other characters: the message, and the dialog asks again
    kOutOfRange,      // the message, and the dialog asks again
};

struct EntryResult {
    EntryVerdict verdict = EntryVerdict::kNotInteger;
    std::uint16_t value = 0;
};

[[nodiscard]] EntryResult ParseEntryValue(std::string_view text);

}  // namespace ts8840::script
