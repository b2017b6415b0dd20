// The hexadecimal text helpers every page uses for register addresses and data.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ts8840::kit {

// True when every character is 0-9 or A-F (capitals only); an empty text passes.
[[nodiscard]] bool IsHexText(std::string_view text);
// Value of a hexadecimal text; other characters are not refused, they fold into the value.
[[nodiscard]] std::uint32_t HexTextValue(std::string_view text);
// Pads on the left with zeros to 4 digits (16-bit) or 2 digits (8-bit); longer texts stay as they are.
[[nodiscard]] std::string PadHexText(std::string_view text, bool sixteenBit);
// True when every character is 0-9 or '.'.
[[nodiscard]] bool IsDecimalText(std::string_view text);
// A register value as shown: capitals without leading zeros, then padded.
[[nodiscard]] std::string RegisterValueText(std::uint32_t value, bool sixteenBit);

}  // namespace ts8840::kit
