// Reading the value-entry dialog's text.
#include "script/script_value_entry.h"

#include <cctype>

namespace ts8840::script {
namespace {

// Hexadecimal values must stay below this, that is, fit in 16 bits.
constexpr std::uint32_t kHexLimit = 0x10000;
// Decimal entries are accepted from here to kHighest. A negative value goes out as its low 16
// bits, so -1 is sent as 0xFFFF.
constexpr std::int64_t kLowest = -32677;
constexpr std::int64_t kHighest = 65535;
// A magnitude past any accepted value; digits beyond it change nothing.
constexpr std::int64_t kSaturation = 1'000'000;

EntryResult Hexadecimal(std::string_view digits) {
    std::uint32_t value = 0;
    for (char c : digits) {
        const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        int digit = -1;
        if (upper >= '0' && upper <= '9') {
            digit = upper - '0';
        } else if (upper >= 'A' && upper <= 'F') {
            digit = upper - 'A' + 10;
        }
        // Any other character, a blank included, rejects the whole text as not hexadecimal.
        if (digit < 0) {
            return {EntryVerdict::kNotHexadecimal};
        }
        // Accumulation stops once the limit is reached, so long inputs cannot overflow, but the
        // remaining digits are still checked. "10000" reaches 0x10000 and is out of range. An
        // empty digit string, as with "$" alone, yields 0 and is accepted.
        value = value >= kHexLimit ? value : value * 16 + static_cast<std::uint32_t>(digit);
    }
    if (value >= kHexLimit) {
        return {EntryVerdict::kOutOfRange};
    }
    return {EntryVerdict::kAccepted, static_cast<std::uint16_t>(value)};
}

}  // namespace

EntryResult ParseEntryValue(std::string_view text) {
    if (!text.empty() && text.front() == '$') {
        // Every leading '$' is dropped, so "$$1F" reads as "$1F".
        const std::size_t first = text.find_first_not_of('$');
        return Hexadecimal(first == std::string_view::npos ? std::string_view{} : text.substr(first));
    }
    if (text.substr(0, 2) == "0x") {
        // This skips any run of '0' and 'x' characters. "0x00FF" leaves "FF", and "0x0" leaves
        // nothing, which reads as 0.
        const std::size_t first = text.find_first_not_of("0x");
        return Hexadecimal(first == std::string_view::npos ? std::string_view{} : text.substr(first));
    }
    // Decimal: digits, blanks and '-' only, written as one number: blanks around it, a '-' before it.
    for (char c : text) {
        if (!(c >= '0' && c <= '9') && c != ' ' && c != '-') {
            return {EntryVerdict::kNotInteger};
        }
    }
    std::size_t pos = text.find_first_not_of(' ');
    if (pos == std::string_view::npos) {
        return {EntryVerdict::kNotInteger};
    }
    // Only one '-' is taken. "--5" finds no digits and "5-" leaves a trailing character, so both
    // fail as not an integer.
    const bool negative = text[pos] == '-';
    if (negative) {
        ++pos;
    }
    std::int64_t magnitude = 0;
    bool digits = false;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        magnitude = magnitude >= kSaturation ? magnitude : magnitude * 10 + (text[pos] - '0');
        digits = true;
        ++pos;
    }
    if (!digits || text.find_first_not_of(' ', pos) != std::string_view::npos) {
        return {EntryVerdict::kNotInteger};
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value < kLowest || value > kHighest) {
        return {EntryVerdict::kOutOfRange};
    }
    return {EntryVerdict::kAccepted, static_cast<std::uint16_t>(value & 0xFFFF)};
}

}  // namespace ts8840::script
