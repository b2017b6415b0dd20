// The keyword table: names, command codes, parameter counts and the kinds each parameter position allows.
#include "script/script_tables.h"

namespace ts8840::script {

namespace {

// Masks of allowed parameter kinds (bit k = kind k).
constexpr std::uint32_t kDirect = 0x0001;      // kind 0
// Only the second parameter of register uses this mask alone, so there the value must be written
// as an immediate number, kind 1 in the header's kinds.
constexpr std::uint32_t kImmediate = 0x0002;   // kind 1
// Bits 0-5 cover the header's direct, immediate, variable, indexed, indexed-increment and
// indexed-decrement kinds, so any value form is taken, but not a string or a code label.
constexpr std::uint32_t kAnyValue = 0x003F;    // kinds 0-5
// This is 0x3F without bit 1: every value form except an immediate. That is why copy, filer,
// filerc and the get commands use it for the place they store into.
constexpr std::uint32_t kWritable = 0x003D;    // kinds 0, 2-5
// Variable and indexed forms only, neither direct nor immediate; the arithmetic, logic and shift
// commands take it as their second parameter. read uses the narrower 0x000C, variable and plain
// indexed only, and write uses 0x000E, which adds immediate.
constexpr std::uint32_t kDataWord = 0x003C;    // kinds 2-5
// This is 0x3F without bit 0; register and setvect take it as their first parameter.
constexpr std::uint32_t kNotDirect = 0x003E;   // kinds 1-5
// Bit 6 matches kKindString; file names, display texts and dialog prompts take it.
constexpr std::uint32_t kStringText = 0x0040;  // kind 6
// Bit 7 matches kKindCodeLabel; it is the last parameter of jmp, jsr, jmpc and jsrc, and the
// second of setvect.
constexpr std::uint32_t kCodeLabel = 0x0080;   // kind 7
// 0x083F adds bit 11, kKindLongImmediate, to every value form. Only fopenw's second parameter and
// both of bufcfg's parameters use it.
constexpr std::uint32_t kLongValue = 0x083F;   // kinds 0-5 and 11
// It is combined with a kind mask. Each entry whose minParams is below maxParams sets it on every
// position from minParams on, as fopenw does on its second and third.
constexpr std::uint32_t kOptional = kMaskOptional;

}  // namespace

// Order matters: a longer keyword comes before every keyword that is a prefix of it.
const std::array<ScriptKeyword, kKeywordCount + 1> kScriptKeywords{{
    {"read", 0x01, 3, 3, {kDirect, 0x000C, kAnyValue}},
    {"write", 0x02, 3, 3, {0x000E, kDirect, kAnyValue}},
    {"fopenr", 0x03, 3, 2, {kStringText, kStringText, kOptional | kDataWord}},
    {"fopenw", 0x04, 3, 1, {kStringText, kOptional | kLongValue, kOptional | kAnyValue}},
    {"filercs", 0x4F, 2, 2, {kDirect, kAnyValue, 0}},
    {"filerc", 0x4E, 1, 1, {kWritable, 0, 0}},
    {"filer", 0x05, 1, 1, {kWritable, 0, 0}},
    {"filew", 0x06, 2, 1, {kStringText, kOptional | kAnyValue, 0}},
    {"disp", 0x07, 2, 1, {kStringText, kOptional | kAnyValue, 0}},
    {"dialogyesno", 0x57, 2, 2, {kStringText, kDataWord, 0}},
    {"dialogentry", 0x58, 2, 2, {kStringText, kDataWord, 0}},
    {"dialog", 0x08, 2, 1, {kStringText, kOptional | kAnyValue, 0}},
    {"cls", 0x09, 0, 0, {0, 0, 0}},
    {"word", kCodeWord, 1, 1, {0, 0, 0}},
    {"const", kCodeConst, 1, 1, {0, 0, 0}},
    {"buffer", kCodeBuffer, 1, 1, {0, 0, 0}},
    {"copy", 0x0A, 2, 2, {kAnyValue, kWritable, 0}},
    {"add", 0x0B, 2, 2, {kAnyValue, kDataWord, 0}},
    {"sub", 0x0C, 2, 2, {kAnyValue, kDataWord, 0}},
    {"and", 0x0D, 2, 2, {kAnyValue, kDataWord, 0}},
    {"or", 0x0E, 2, 2, {kAnyValue, kDataWord, 0}},
    {"xor", 0x0F, 2, 2, {kAnyValue, kDataWord, 0}},
    {"jmpc", kCodeJump, 3, 3, {kAnyValue, kAnyValue, kCodeLabel}},
    {"jsrc", kCodeCall, 3, 3, {kAnyValue, kAnyValue, kCodeLabel}},
    {"jmp", kCodeJump, 1, 1, {kCodeLabel, 0, 0}},
    {"jsr", kCodeCall, 1, 1, {kCodeLabel, 0, 0}},
    {"return", 0x34, 0, 0, {0, 0, 0}},
    {"djnz", 0x36, 2, 2, {0, 0, 0}},
    {"if", kCodeIf, 2, 2, {kAnyValue, kAnyValue, kCodeLabel}},
    {"endif", kCodeEndif, 0, 0, {0, 0, 0}},
    {"while", kCodeWhile, 2, 2, {kAnyValue, kAnyValue, kCodeLabel}},
    {"endwhile", kCodeEndwhile, 0, 0, {0, 0, 0}},
    {"elseif", kCodeElseif, 2, 2, {kAnyValue, kAnyValue, kCodeLabel}},
    {"else", kCodeElse, 0, 0, {0, 0, 0}},
    {"device", 0x37, 1, 1, {kAnyValue, 0, 0}},
    {"delay", 0x38, 1, 1, {kAnyValue, 0, 0}},
    {"microdelay", 0x46, 1, 1, {kAnyValue, 0, 0}},
    {"register", 0x39, 3, 3, {kNotDirect, kImmediate, kAnyValue}},
    {"lsr", 0x10, 2, 2, {kAnyValue, kDataWord, 0}},
    {"lsl", 0x11, 2, 2, {kAnyValue, kDataWord, 0}},
    {"asr", 0x12, 2, 2, {kAnyValue, kDataWord, 0}},
    {"asl", 0x13, 2, 2, {kAnyValue, kDataWord, 0}},
    {"portr", 0x40, 1, 1, {kAnyValue, 0, 0}},
    {"portw", 0x41, 1, 1, {kAnyValue, 0, 0}},
    {"portc", 0x43, 1, 1, {kAnyValue, 0, 0}},
    {"port", 0x42, 1, 1, {kAnyValue, 0, 0}},
    {"ones", 0x44, 2, 2, {kAnyValue, kDataWord, 0}},
    {"waitfile", 0x45, 1, 1, {kAnyValue, 0, 0}},
    {"setvect", 0x47, 2, 2, {kNotDirect, kCodeLabel, 0}},
    {"intson", 0x48, 0, 0, {0, 0, 0}},
    {"intsoff", 0x49, 0, 0, {0, 0, 0}},
    {"rfi", 0x4A, 0, 0, {0, 0, 0}},
    {"logon", 0x4C, 0, 0, {0, 0, 0}},
    {"logoff", 0x4D, 0, 0, {0, 0, 0}},
    {"bufcfg", 0x50, 2, 1, {kLongValue, kOptional | kLongValue, 0}},
    {"bufopenr", 0x51, 2, 1, {kAnyValue, kOptional | kDataWord, 0}},
    {"bufopenw", 0x52, 2, 1, {kAnyValue, kOptional | kDataWord, 0}},
    {"bufread", 0x53, 3, 2, {kAnyValue, kWritable, kOptional | kAnyValue}},
    {"bufwrite", 0x54, 3, 2, {kAnyValue, kWritable, kOptional | kAnyValue}},
    {"buftofile", 0x55, 2, 2, {kAnyValue, kStringText, 0}},
    {"filetobuf", 0x56, 1, 1, {kAnyValue, 0, 0}},
    {"getdevice", 0x59, 1, 1, {kWritable, 0, 0}},
    {"getport", 0x5A, 1, 1, {kWritable, 0, 0}},
    {"settimer", 0x5E, 1, 1, {kAnyValue, 0, 0}},
    {"starttimer", 0x5F, 0, 0, {0, 0, 0}},
    {"stoptimer", 0x60, 0, 0, {0, 0, 0}},
    {"gettime", 0x5B, 1, 1, {kWritable, 0, 0}},
    {"settime", 0x5C, 1, 1, {kAnyValue, 0, 0}},
    {"waituplink", 0x5D, 1, 1, {kAnyValue, 0, 0}},
    {"stop", kCodeStop, 0, 0, {0, 0, 0}},
    {"", kCodeUnknown, 0, 0, {0, 0, 0}},
}};

}  // namespace ts8840::script
