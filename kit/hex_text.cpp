// Hexadecimal text helpers for register addresses and data.
#include "kit/hex_text.h"

#include <cstdio>

namespace ts8840::kit {

// Lower-case letters are refused, so "ff" fails while "FF" passes. An empty text returns true,
// which is why the callers test for empty first.
bool IsHexText(std::string_view text) {
    for (char c : text) {
        const bool digit = c >= '0' && c <= '9';
        const bool letter = c >= 'A' && c <= 'F';
        if (!digit && !letter) {
            return false;
        }
    }
    return true;
}

// Each character adds four bits. '0'-'9' give 0-9, and anything above '9' is moved down by 7 so
// that 'A'-'F' give 10-15. Only the low four bits are kept, and digits beyond eight shift the
// first ones out of the 32-bit value. Example: "1F" gives (1 << 4) | 15 = 31.
std::uint32_t HexTextValue(std::string_view text) {
    std::uint32_t value = 0;
    for (char c : text) {
        int d = static_cast<unsigned char>(c) - '0';
        if (d > 9) {
            d -= 7;
        }
        value = (value << 4) | static_cast<std::uint32_t>(d & 15);
    }
    return value;
}

std::string PadHexText(std::string_view text, bool sixteenBit) {
    const std::size_t width = sixteenBit ? 4 : 2;
    std::string padded;
    if (text.size() < width) {
        padded.assign(width - text.size(), '0');
    }
    padded.append(text);
    return padded;
}

bool IsDecimalText(std::string_view text) {
    for (char c : text) {
        if ((c < '0' || c > '9') && c != '.') {
            return false;
        }
    }
    return true;
}

// %X writes capitals without leading zeros, so 0x0A becomes "A", then "0A" for 8 bits or "000A"
// for 16.
std::string RegisterValueText(std::uint32_t value, bool sixteenBit) {
    char digits[16] = {};
    std::snprintf(digits, sizeof digits, "%X", static_cast<unsigned>(value));
    return PadHexText(digits, sixteenBit);
}

}  // namespace ts8840::kit
