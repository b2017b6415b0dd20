// The script tokenizer: reads one token of a prepared source line.
#include "script/script_token.h"

#include <algorithm>

namespace ts8840::script {

namespace {

// Numbers saturate here, as a signed 32-bit conversion does.
constexpr std::uint32_t kNumberLimit = 0x7FFFFFFF;

// ReadDigits calls this only for base 16; decimal reads use IsScriptDigit.
constexpr bool IsHexDigit(char c) {
    return IsScriptDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Callers pass only characters that IsScriptDigit or IsHexDigit accepted, so the last branch sees
// only 'A'-'F'. ReadDigits uses it for decimal digits too.
constexpr std::uint32_t HexDigitValue(char c) {
    if (IsScriptDigit(c)) {
        return static_cast<std::uint32_t>(c - '0');
    }
    if (c >= 'a' && c <= 'f') {
        return static_cast<std::uint32_t>(c - 'a' + 10);
    }
    return static_cast<std::uint32_t>(c - 'A' + 10);
}

// Besides starting a comparison, '&', '|' and '^' also serve as the second character of '!&', '!|'
// and '!^'.
constexpr bool IsComparisonChar(char c) {
    return c == '<' || c == '>' || c == '=' || c == '!' || c == '&' || c == '|' || c == '^';
}

// Blanks, commas, ']' and ')' begin nothing, so ReadScriptToken skips them as separators. ';' is
// here so that a comment, already turned into ';' by the source reader, ends the line.
constexpr bool BeginsToken(char c) {
    return c == ';' || IsNameStart(c) || IsScriptDigit(c) || c == '$' || c == '#' || c == '*' || c == '"' ||
           IsComparisonChar(c) || c == '[' || c == '+' || c == '-';
}

// It returns NUL past the end, so one-character lookahead needs no bounds check.
char At(std::string_view line, std::size_t pos) {
    return pos < line.size() ? line[pos] : '\0';
}

// Reads a number in the given base from pos; returns the position after its digits.
std::size_t ReadDigits(std::string_view line, std::size_t pos, std::uint32_t base, std::uint32_t& value) {
    // The sum is held in 64 bits and clamped at each digit, so number * base + digit cannot
    // overflow. For example, "4294967296" stops at 0x7FFFFFFF, and a value already at the limit
    // stays there.
    std::uint64_t number = 0;
    while (pos < line.size() && (base == 16 ? IsHexDigit(line[pos]) : IsScriptDigit(line[pos]))) {
        number = std::min<std::uint64_t>(number * base + HexDigitValue(line[pos]), kNumberLimit);
        ++pos;
    }
    // With no digits at pos, as after a bare '$', the value is 0 and pos comes back unchanged.
    value = static_cast<std::uint32_t>(number);
    return pos;
}

// '=' gives 0. '!' gives 1, or 9-11 with '&', '|', '^'. '>' gives 2, or 4 with '='; '<' gives 3,
// or 5 with '='. '&' and '|' give 6 and 7, whatever follows. The default is reached only by '^'
// (8), since the only caller passes comparison characters.
std::uint32_t ComparisonCode(char first, char second) {
    switch (first) {
        case '=':
            return 0;
        case '!':
            return second == '&' ? 9 : second == '|' ? 10 : second == '^' ? 11 : 1;
        case '>':
            return second == '=' ? 4 : 2;
        case '<':
            return second == '=' ? 5 : 3;
        case '&':
            return 6;
        case '|':
            return 7;
        default:
            return 8;
    }
}

}  // namespace

// It returns 0 when pos does not hold a name character.
std::size_t NameLength(std::string_view line, std::size_t pos) {
    std::size_t end = pos;
    while (end < line.size() && IsNameChar(line[end])) {
        ++end;
    }
    return end - pos;
}

ScriptToken ReadScriptToken(std::string_view line, std::size_t pos) {
    while (pos < line.size() && !BeginsToken(line[pos])) {
        ++pos;
    }
    ScriptToken token;
    token.start = pos;
    token.end = pos;
    const char c = At(line, pos);
    // start and end both stay at pos, so calling again from end keeps returning End at the same
    // place.
    if (pos >= line.size() || c == ';') {
        return token;
    }
    if (IsNameStart(c)) {
        token.type = TokenType::Name;
        token.length = NameLength(line, pos);
        token.end = pos + token.length;
    } else if (IsScriptDigit(c)) {
        token.type = TokenType::Number;
        // Kind 1 is the header's immediate kind: a plain number is an immediate, and only the '*'
        // prefix below gives kind 0, direct.
        token.kind = 1;
        token.end = ReadDigits(line, pos, 10, token.value);
        token.length = token.end - pos;
    } else if (c == '$') {
        token.type = TokenType::Number;
        token.kind = 1;
        // The '$' counts in length but not in the value; "$1F" gives value 31, length 3.
        token.end = ReadDigits(line, pos + 1, 16, token.value);
        token.length = token.end - pos;
    } else if (c == '#' || c == '*') {
        // The inner read skips separators too, so "# x" reads the same as "#x", an ImmediateName.
        const ScriptToken inner = ReadScriptToken(line, pos + 1);
        token.kind = c == '#' ? 1 : 0;
        if (inner.type == TokenType::Name) {
            token.type = c == '#' ? TokenType::ImmediateName : TokenType::DirectName;
            token.start = inner.start;
            token.length = inner.length;
            token.end = inner.end;
        } else {
            // '#5', '*$1F'; anything else after the prefix reads as the number 0.
            token.type = TokenType::Number;
            token.value = inner.type == TokenType::Number ? inner.value : 0;
            // When no number follows, the token ends just after the prefix, so what follows is
            // read again as its own token; '#"a"' gives the number 0, then the string.
            token.end = inner.type == TokenType::Number ? inner.end : pos + 1;
            token.length = token.end - pos;
        }
    } else if (c == '"') {
        token.type = TokenType::String;
        // The quotes are not part of start/length. An unterminated string runs to the end of the
        // line.
        token.start = pos + 1;
        const std::size_t close = line.find('"', pos + 1);
        token.length = (close == std::string_view::npos ? line.size() : close) - token.start;
        token.end = close == std::string_view::npos ? line.size() : close + 1;
    } else if (IsComparisonChar(c)) {
        const char next = At(line, pos + 1);
        token.type = TokenType::Comparison;
        // A second '=', '&', '|' or '^' is always taken, so "=&" reads as one token with code 0
        // and "!&" as code 9.
        token.length = (next == '=' || next == '&' || next == '|' || next == '^') ? 2 : 1;
        token.end = pos + token.length;
        token.value = ComparisonCode(c, token.length == 2 ? next : '\0');
    } else if (c == '[') {
        // The closing ']' is not consumed here; it begins no token, so the next read skips it.
        const ScriptToken inner = ReadScriptToken(line, pos + 1);
        if (inner.type == TokenType::Number) {
            token.type = TokenType::ConstantIndex;
            token.value = inner.value;
            token.end = inner.end;
        } else if (inner.type == TokenType::Name) {
            // The character right after the index name decides: 'i++' and 'i+1' step up, 'i--' down.
            token.type = TokenType::Index;
            token.start = inner.start;
            token.length = inner.length;
            const char sign = At(line, inner.end);
            if (sign == '+' || sign == '-') {
                token.kind = sign == '+' ? 4 : 5;
                // The token always ends two characters past the name. "[i+1]" ends at ']', and a
                // sign at the line's end is clamped to the line size.
                token.end = std::min(inner.end + 2, line.size());
            } else {
                token.kind = 3;
                token.end = inner.end;
            }
        } else {
            token.type = TokenType::BadIndex;
            // With nothing inside, only the '[' is passed over. Otherwise the inner token is, so
            // '["x"]' skips the string.
            token.end = inner.type == TokenType::End ? pos + 1 : inner.end;
        }
    } else {
        // Only '+' or '-' can reach here, since every other character that BeginsToken accepts is
        // handled above. The token takes the following character too, unless the line ends.
        token.type = TokenType::Sign;
        token.length = std::min<std::size_t>(2, line.size() - pos);
        token.end = pos + token.length;
    }
    return token;
}

}  // namespace ts8840::script
