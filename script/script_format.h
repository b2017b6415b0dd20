// Run-time formatting of script strings: a string's one type specifier applied to a 16-bit value, for the
// script's text output, file names and the default of the value-entry dialog.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ts8840::script {

// The text with its first conversion ('%' with flags, width, precision and one of the letters X x u c d f q
// b) applied to the value; with format clear, the text unchanged. Every other '%' is text ("%%" gives '%');
// a conversion with another letter, with no letter, or with anything else between '%' and its letter gives
// the invalid-specifier message.
[[nodiscard]] std::string FormatScriptString(std::string_view text, std::uint16_t value, bool format);

// The value alone in the notation of the text's conversion: decimal, "$" and hexadecimal, or "0b" and
// binary digits.
[[nodiscard]] std::string FormatScriptStringValue(std::string_view text, std::uint16_t value);

// The first letter after the '%' of the text's conversion, or 0.
[[nodiscard]] char ScriptTypeLetter(std::string_view text);

}  // namespace ts8840::script
