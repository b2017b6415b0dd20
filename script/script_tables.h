// The script compiler's tables: the keyword table, statement records, labels and strings, and the
// command codes, parameter kinds and label types they hold.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ts8840::script {

// Parameter kinds: bits 0-3 of a parameter's kind word in a compiled command.
inline constexpr std::uint32_t kKindDirect = 0;
inline constexpr std::uint32_t kKindImmediate = 1;
inline constexpr std::uint32_t kKindVariable = 2;
inline constexpr std::uint32_t kKindIndexed = 3;
inline constexpr std::uint32_t kKindIndexedIncrement = 4;
inline constexpr std::uint32_t kKindIndexedDecrement = 5;
inline constexpr std::uint32_t kKindString = 6;
inline constexpr std::uint32_t kKindCodeLabel = 7;
inline constexpr std::uint32_t kKindEnd = 9;
inline constexpr std::uint32_t kKindSigned = 10;
inline constexpr std::uint32_t kKindLongImmediate = 11;
// A name waiting for resolution: plain, '#name' and '*name'. A name that resolves to nothing keeps its
// kind, so only a conditional jump or call, or a lowered if/while, can carry one to the kit.
inline constexpr std::uint32_t kKindName = 12;
inline constexpr std::uint32_t kKindImmediateName = 13;
inline constexpr std::uint32_t kKindDirectName = 14;

// Command codes the compiler itself looks at.
inline constexpr std::uint32_t kCodeJump = 0x14;
inline constexpr std::uint32_t kCodeCall = 0x21;
inline constexpr std::uint32_t kCodeStop = 0x35;
inline constexpr std::uint32_t kCodeUnknown = 0x64;
inline constexpr std::uint32_t kCodeIf = 0x1000;
inline constexpr std::uint32_t kCodeEndif = 0x1001;
inline constexpr std::uint32_t kCodeWhile = 0x1002;
inline constexpr std::uint32_t kCodeEndwhile = 0x1003;
inline constexpr std::uint32_t kCodeWord = 0x1004;
inline constexpr std::uint32_t kCodeBuffer = 0x1005;
inline constexpr std::uint32_t kCodeEmpty = 0x1006;
inline constexpr std::uint32_t kCodeConst = 0x1007;
inline constexpr std::uint32_t kCodeElse = 0x1008;
inline constexpr std::uint32_t kCodeElseif = 0x1009;

// Label types.
inline constexpr std::uint32_t kLabelFree = 0;
inline constexpr std::uint32_t kLabelConstant = 1;
inline constexpr std::uint32_t kLabelVariable = 2;
inline constexpr std::uint32_t kLabelCode = 7;
inline constexpr std::uint32_t kLabelElement = 8;
inline constexpr std::uint32_t kLabelSignedVariable = 10;
// Our own: a constant written with a sign, and a data definition made before any label was defined.
inline constexpr std::uint32_t kLabelSignedConstant = 11;
inline constexpr std::uint32_t kLabelWithoutOwner = 12;

// Bit 15 of a parameter mask: the parameter may be left out.
inline constexpr std::uint32_t kMaskOptional = 0x8000;
inline constexpr std::uint32_t kNotFound = 0xFFFFFFFF;
inline constexpr std::uint32_t kNoInitialValue = 0xFFFFFFFF;

inline constexpr std::size_t kParamCount = 6;
inline constexpr std::size_t kMaskedParamCount = 3;
// Name fields hold 31 characters in a parameter and 35 in a label definition, plus the NUL.
inline constexpr std::size_t kNameField = 32;
inline constexpr std::size_t kLabelNameField = 36;
inline constexpr std::size_t kStringField = 64;
inline constexpr std::size_t kStringChars = kStringField - 1;

struct ScriptKeyword {
    std::string_view name;
    std::uint32_t code;
    std::uint32_t maxParams;
    std::uint32_t minParams;
    std::array<std::uint32_t, kMaskedParamCount> masks;
};

// 70 keywords matched as case-insensitive prefixes in this order, then the terminating entry.
inline constexpr std::size_t kKeywordCount = 70;
extern const std::array<ScriptKeyword, kKeywordCount + 1> kScriptKeywords;

// Why a record cannot be compiled, found while parsing (checked before everything else).
enum class ParseFault : std::uint8_t { None, NameTooLong, BadIndex };

struct ScriptParam {
    std::uint32_t kind = 0;
    std::uint32_t value = 0;
    std::uint32_t extension = 0;
    bool constantIndex = false;
    std::array<char, kNameField> name{};
    std::array<char, kNameField> indexName{};
};

struct ScriptStatement {
    std::uint32_t code = kCodeEmpty;
    std::array<ScriptParam, kParamCount> params{};
    std::uint32_t line = 0;
    std::uint32_t condition = 0;
    std::uint32_t slotCount = 0;
    std::uint32_t keywordIndex = 0;
    ParseFault fault = ParseFault::None;
    std::array<char, kLabelNameField> faultName{};
    bool repeatsTest = false;  // the end of a while, testing again what its opener tests
};

struct ScriptLabel {
    std::array<char, kLabelNameField> name{};
    std::uint32_t type = kLabelFree;
    std::uint32_t location = 0;
    std::uint32_t commandIndex = 0;
    std::uint32_t line = 0;
    std::uint32_t value = 0;
    std::uint32_t bufferFlag = 0;
    bool nameTooLong = false;
};

struct ScriptString {
    std::array<char, kStringField> text{};
};

}  // namespace ts8840::script
