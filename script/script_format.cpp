// Run-time formatting of script strings. A script's string is user input: it is never handed to printf;
// only a format this file builds from the checked parts of the one conversion is.
#include "script/script_format.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "script/script_token.h"

namespace ts8840::script {

namespace {

// Holds one "%s" that InvalidSpecifier splices the script text into by concatenation, so the
// script's own '%' signs never reach a printf call.
constexpr std::string_view kInvalidSpecifierText = "Error: Invalid type specifier in string '%s'";
constexpr std::string_view kValueEntryHex = "$";
constexpr std::string_view kValueEntryBinary = "0b";

// The number of bits in the value. It is both the default binary width and the most digits
// BinaryDigits ever writes, since the highest set bit of a 16-bit value is at most bit 16.
constexpr std::size_t kBinaryDigits = 16;
// Width and precision of a printf-style conversion are kept to two digits so that a text stays short.
constexpr std::size_t kMaxFieldDigits = 2;
// Cap applied while digits accumulate. With value at most 1000000, value * 10 + 9 stays well
// inside 32 bits, so however long a digit run is, it cannot wrap around.
constexpr std::uint32_t kFieldLimit = 1000000;
// A Q15 fraction: the signed 16-bit value divided by this.
constexpr double kQ15Scale = 32767.0;
// Digits after the point for '%f' and '%q' when no precision is written, as with printf.
constexpr int kDefaultPrecision = 6;

// Result of FindConversion. present false means the text has no lone '%'. The span start..end is
// what the formatted value replaces, and it is set only when wellFormed.
struct Conversion {
    bool present = false;
    bool wellFormed = false;  // flags, width and precision directly followed by the letter
    std::size_t start = 0;
    std::size_t end = 0;
    char letter = '\0';
    std::string flags;
    // The digit counts tell whether a width or precision was written at all, since width and
    // precision stay 0 when absent. They are also checked against kMaxFieldDigits: "%123d" has
    // widthDigits 3 and is refused for printf letters.
    std::size_t widthDigits = 0;
    std::uint32_t width = 0;
    bool hasPrecision = false;
    std::size_t precisionDigits = 0;
    std::uint32_t precision = 0;
};

constexpr bool IsFlag(char c) {
    return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0';
}

// Reads a run of digits starting at pos into value (clamped at kFieldLimit) and their count into
// digits. It returns the position after them, which is pos itself when there are none (digits 0,
// value 0).
std::size_t ReadField(std::string_view text, std::size_t pos, std::uint32_t& value, std::size_t& digits) {
    const std::size_t first = pos;
    value = 0;
    while (pos < text.size() && IsScriptDigit(text[pos])) {
        value =
            std::min<std::uint32_t>(value * 10 + static_cast<std::uint32_t>(text[pos] - '0'), kFieldLimit);
        ++pos;
    }
    digits = pos - first;
    return pos;
}

// The first '%' that is not part of "%%", with what follows it.
Conversion FindConversion(std::string_view text) {
    Conversion conversion;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            continue;
        }
        // A "%%" pair is literal text. Both characters are skipped, so the second '%' is not taken
        // as the start of a conversion.
        if (i + 1 < text.size() && text[i + 1] == '%') {
            ++i;
            continue;
        }
        conversion.present = true;
        conversion.start = i;
        std::size_t pos = i + 1;
        // Flags may repeat and come in any order. Each is kept once, in order of first appearance,
        // so "%--+5d" yields flags "-+".
        while (pos < text.size() && IsFlag(text[pos])) {
            if (conversion.flags.find(text[pos]) == std::string::npos) {
                conversion.flags.push_back(text[pos]);
            }
            ++pos;
        }
        pos = ReadField(text, pos, conversion.width, conversion.widthDigits);
        // A '.' with no digits after it still sets hasPrecision, with precision 0, so "%.f" prints
        // no decimals.
        if (pos < text.size() && text[pos] == '.') {
            conversion.hasPrecision = true;
            pos = ReadField(text, pos + 1, conversion.precision, conversion.precisionDigits);
        }
        // The conversion is wellFormed only when the letter comes right after the fields. For
        // example, "%5.2f" ends at start + 5, while "%5 f" falls through to the scan below.
        if (pos < text.size() && IsScriptLetter(text[pos])) {
            conversion.wellFormed = true;
            conversion.letter = text[pos];
            conversion.end = pos + 1;
            return conversion;
        }
        // For a malformed conversion, the letter is the first script letter anywhere after the
        // '%', so ScriptTypeLetter still reports one. start stays set, but end stays 0.
        for (std::size_t k = i + 1; k < text.size(); ++k) {
            if (IsScriptLetter(text[k])) {
                conversion.letter = text[k];
                break;
            }
        }
        return conversion;
    }
    return conversion;
}

// Turns each "%%" into one '%' and copies a lone '%' as it is. So "50%% off" gives "50% off", and
// "a % b" is unchanged.
std::string Unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        out.push_back(text[i]);
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == '%') {
            ++i;
        }
    }
    return out;
}

std::string InvalidSpecifier(std::string_view text) {
    const std::size_t at = kInvalidSpecifierText.find("%s");
    std::string out(kInvalidSpecifierText.substr(0, at));
    out.append(text);
    out.append(kInvalidSpecifierText.substr(at + 2));
    return out;
}

// Binary digits, most significant first: the width (1 to 16, else 16) grows to hold the highest set bit.
std::string BinaryDigits(std::uint16_t value, std::uint32_t width) {
    // A width outside 1..16, including none (passed as 0), means 16 digits. Example: 37 is 100101
    // in binary, so width 4 grows to 6 digits "100101", width 8 gives "00100101", and width 0
    // gives ten zeros followed by 100101.
    std::size_t digits = (width >= 1 && width <= kBinaryDigits) ? width : kBinaryDigits;
    std::size_t highest = 0;
    for (std::size_t bit = 0; bit < kBinaryDigits; ++bit) {
        if ((value >> bit) & 1U) {
            highest = bit + 1;
        }
    }
    digits = std::max(digits, highest);
    std::string out;
    // bit counts down from digits - 1 to 0, so the most significant digit is written first.
    for (std::size_t bit = digits; bit-- > 0;) {
        out.push_back(((value >> bit) & 1U) ? '1' : '0');
    }
    return out;
}

bool HasFlag(const Conversion& conversion, char flag) {
    return conversion.flags.find(flag) != std::string::npos;
}

// Flags each integer letter takes; the others mean nothing for it and are left out of the format.
std::string_view FlagsFor(char letter) {
    switch (letter) {
        case 'x':
        case 'X':
            return "-+ #0";
        case 'c':
            return "-";
        default:
            return "-+ 0";
    }
}

// A printf conversion of an integer, with the checked flags, width and precision.
std::string FormatInteger(const Conversion& conversion, char letter, int signedValue,
                          unsigned unsignedValue) {
    // The format is rebuilt only from accepted flags, the width and precision as numbers, and the
    // letter. Nothing else of the script text reaches snprintf.
    std::string format = "%";
    for (const char flag : conversion.flags) {
        if (FlagsFor(letter).find(flag) != std::string_view::npos) {
            format.push_back(flag);
        }
    }
    if (conversion.widthDigits > 0) {
        format += std::to_string(conversion.width);
    }
    // Precision is dropped for 'c', for which printf gives it no meaning.
    if (conversion.hasPrecision && letter != 'c') {
        format += "." + std::to_string(conversion.precision);
    }
    format.push_back(letter);
    std::array<char, 256> buffer{};
    int length = 0;
    // 'd' and 'c' take the signed argument and 'x', 'X' and 'u' take the unsigned one, matching
    // what each printf conversion reads.
    if (letter == 'd' || letter == 'c') {
        length = std::snprintf(buffer.data(), buffer.size(), format.c_str(), signedValue);
    } else {
        length = std::snprintf(buffer.data(), buffer.size(), format.c_str(), unsignedValue);
    }
    // snprintf returns the length it would have written. Clamping to 0..255 turns a failure (a
    // negative result) into empty text and cuts a longer result to what the buffer holds.
    std::string out(buffer.data(),
                    static_cast<std::size_t>(std::clamp(length, 0, static_cast<int>(buffer.size()) - 1)));
    // A '%c' of 0 would end the text early; it is left out instead.
    out.erase(std::remove(out.begin(), out.end(), '\0'), out.end());
    return out;
}

// A '%f' conversion, written without the C library so that the decimal point never follows a locale.
std::string FormatFixed(const Conversion& conversion, double value) {
    const int precision =
        conversion.hasPrecision ? static_cast<int>(conversion.precision) : kDefaultPrecision;
    std::array<char, 160> buffer{};
    // Only the magnitude is converted. The sign is placed by hand below so that zero padding can
    // go between sign and digits. If to_chars fails, digits stays empty.
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::fabs(value),
                                      std::chars_format::fixed, precision);
    std::string digits(buffer.data(), result.ec == std::errc() ? result.ptr : buffer.data());
    // As with printf's '#', the point is kept even when no decimals are asked for: "%#.0f" of 7
    // gives "7.".
    if (precision == 0 && HasFlag(conversion, '#')) {
        digits.push_back('.');
    }
    std::string sign;
    // A negative value always shows '-'. Otherwise '+' takes precedence over ' '.
    if (std::signbit(value)) {
        sign = "-";
    } else if (HasFlag(conversion, '+')) {
        sign = "+";
    } else if (HasFlag(conversion, ' ')) {
        sign = " ";
    }
    const std::size_t length = sign.size() + digits.size();
    const std::size_t width = conversion.widthDigits > 0 ? conversion.width : 0;
    // Width is a minimum: text that is already as long or longer is not cut.
    if (width <= length) {
        return sign + digits;
    }
    const std::size_t pad = width - length;
    // '-' takes precedence over '0', as in printf. Example: "%08.2f" of -3 has digits "3.00" and
    // sign "-", so length is 5 and pad is 3, giving "-0003.00". With '-' instead, it gives "-3.00
    // ".
    if (HasFlag(conversion, '-')) {
        return sign + digits + std::string(pad, ' ');
    }
    if (HasFlag(conversion, '0')) {
        return sign + std::string(pad, '0') + digits;
    }
    return std::string(pad, ' ') + sign + digits;
}

// These are the letters FormatScriptString can format. Any other letter in a well-formed
// conversion gives the invalid-specifier message.
bool IsTextLetter(char letter) {
    switch (letter) {
        case 'X':
        case 'x':
        case 'u':
        case 'c':
        case 'd':
        case 'f':
        case 'q':
        case 'b':
            return true;
        default:
            return false;
    }
}

}  // namespace

// With format false the text is returned untouched, "%%" included. With no conversion, only the
// "%%" pairs are collapsed.
std::string FormatScriptString(std::string_view text, std::uint16_t value, bool format) {
    if (!format) {
        return std::string(text);
    }
    const Conversion conversion = FindConversion(text);
    if (!conversion.present) {
        return Unescape(text);
    }
    if (!conversion.wellFormed || !IsTextLetter(conversion.letter)) {
        return InvalidSpecifier(text);
    }
    // 'b' is built without printf, so its width may have any number of digits; BinaryDigits turns
    // a width above 16 into 16.
    const bool printfLetter = conversion.letter != 'b';
    if (printfLetter &&
        (conversion.widthDigits > kMaxFieldDigits || conversion.precisionDigits > kMaxFieldDigits)) {
        return InvalidSpecifier(text);
    }
    // The raw 16-bit value is read as signed, so 0xFFFF gives -1 for 'd', 'f' and 'q' but 65535
    // for 'u'.
    const int signedValue = static_cast<std::int16_t>(value);
    std::string body;
    switch (conversion.letter) {
        case 'b':
            body = BinaryDigits(value, conversion.widthDigits > 0 ? conversion.width : 0);
            break;
        case 'f':
            body = FormatFixed(conversion, static_cast<double>(signedValue));
            break;
        case 'q':
            // Q15 example: 16384 / 32767 is about 0.500015, so "%.3q" of 16384 gives "0.500".
            body = FormatFixed(conversion, signedValue / kQ15Scale);
            break;
        default:
            body = FormatInteger(conversion, conversion.letter,
                                 conversion.letter == 'c' ? int{value} : signedValue, value);
            break;
    }
    // The text before and after the conversion are unescaped separately, and the span start..end
    // is replaced by body.
    return Unescape(text.substr(0, conversion.start)) + body + Unescape(text.substr(conversion.end));
}

// Gives plain decimal when there is no conversion, and also for 'u' and 'c'. For 255, 'x' gives
// "$ff" and 'X', 'f' and 'q' give "$FF". 'd' is not among the cases, so it reaches the default and
// gives the invalid-specifier message.
std::string FormatScriptStringValue(std::string_view text, std::uint16_t value) {
    const Conversion conversion = FindConversion(text);
    if (!conversion.present) {
        return std::to_string(value);
    }
    if (!conversion.wellFormed) {
        return InvalidSpecifier(text);
    }
    // Holds at most four hex digits of a 16-bit value plus the terminator.
    std::array<char, 8> hex{};
    switch (conversion.letter) {
        case 'u':
        case 'c':
            return std::to_string(value);
        case 'x':
            std::snprintf(hex.data(), hex.size(), "%x", unsigned{value});
            return std::string(kValueEntryHex) + hex.data();
        case 'X':
        case 'f':
        case 'q':
            std::snprintf(hex.data(), hex.size(), "%X", unsigned{value});
            return std::string(kValueEntryHex) + hex.data();
        case 'b':
            return std::string(kValueEntryBinary) +
                   BinaryDigits(value, conversion.widthDigits > 0 ? conversion.width : 0);
        default:
            return InvalidSpecifier(text);
    }
}

// Takes the letter even from a malformed conversion. Returns 0 when there is no lone '%' or no
// letter follows it.
char ScriptTypeLetter(std::string_view text) {
    const Conversion conversion = FindConversion(text);
    return conversion.present ? conversion.letter : '\0';
}

}  // namespace ts8840::script
