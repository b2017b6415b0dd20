// One token of a script line: names, numbers, strings, comparisons, array indexes and signs, and the
// character classes the line parser shares with the tokenizer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ts8840::script {

enum class TokenType : std::uint8_t {
    End,            // ';' or the end of the line
    Name,           // letters, digits and '_'
    ImmediateName,  // '#name'
    DirectName,     // '*name'
    Number,         // kind 0 ('*n') or 1 ('n', '$hh', '#n')
    String,         // text between double quotes (or up to the end of the line)
    Comparison,     // value = condition code 0-11
    ConstantIndex,  // '[n]', value = n
    Index,          // '[name]', '[name++]', '[name--]', kind 3, 4 or 5
    BadIndex,       // '[' with neither a number nor a name inside
    Sign,           // '+' or '-' with the character after it
};

struct ScriptToken {
    TokenType type = TokenType::End;
    std::size_t start = 0;  // the name, the string's text, or the token itself
    std::size_t length = 0;
    std::size_t end = 0;  // where the next token is looked for
    std::uint32_t value = 0;
    std::uint32_t kind = 0;  // Number: 0 or 1; Index: 3, 4 or 5
};

[[nodiscard]] constexpr bool IsScriptLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
[[nodiscard]] constexpr bool IsScriptDigit(char c) {
    return c >= '0' && c <= '9';
}
[[nodiscard]] constexpr bool IsNameStart(char c) {
    return IsScriptLetter(c) || c == '_';
}
[[nodiscard]] constexpr bool IsNameChar(char c) {
    return IsNameStart(c) || IsScriptDigit(c);
}

// Length of the run of name characters starting at pos.
[[nodiscard]] std::size_t NameLength(std::string_view line, std::size_t pos);

// Reads the token at or after pos; characters that begin no token are skipped.
[[nodiscard]] ScriptToken ReadScriptToken(std::string_view line, std::size_t pos);

}  // namespace ts8840::script
