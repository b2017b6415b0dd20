// ScriptCompiler: the two passes over the source, data definitions, scalar relocation, if/while lowering,
// name resolution, the checks, the encoding of commands and data pairs, and the debug listing.
#include "script/script_compiler.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <new>
#include <system_error>

#include "script/script_format.h"
#include "script/script_token.h"

namespace ts8840::script {

namespace {

// Checker texts.
constexpr const char* kUnsignedVariableText = "Line %d: Error variables are unsigned\r\n";
constexpr const char* kDuplicateLabelText = "Line %d: Error duplicate label(%s)\r\n";
constexpr const char* kUnrecognisedText = "Line %d: Error unrecognised command\r\n";
constexpr const char* kOpenBlockText = "Line %d: Error if/while without matching endif/endwhile\r\n";
constexpr const char* kCloseBlockText = "Line %d: Error endif/endwhile without matching if/while\r\n";
constexpr const char* kUnsignedConstantText = "Line %d: Error in parameter.  NB - constants are unsigned\r\n";
constexpr const char* kCountRangeText = "Line %d: Error %s requires between %d and %d parameters\r\n";
constexpr const char* kCountText = "Line %d: Error %s requires %d parameters\r\n";
constexpr const char* kUnresolvedText = "Line %d: Error unresolved label(%s)\r\n";
constexpr const char* kKindRefusedText = "Line %d: Error Parameter type not allowed in %s command\r\n";
// Raised when an index variable's location is past kIndexLocationLimit, because the extension
// field that carries it in the encoded command is only 12 bits wide.
constexpr const char* kIndexLocationText =
    "Line %d: Error array index stored at bad location.  Allocate array indices first\r\n";
// Our own, in the same style: names longer than their fields, an index with no array name before it,
// and word/buffer/const before any label.
constexpr const char* kNameTooLongText = "Line %d: Error name too long(%s)\r\n";
constexpr const char* kBadIndexText = "Line %d: Error invalid array index\r\n";
constexpr const char* kNoLabelText = "Line %d: Error data definition without label\r\n";
// A request carries its string number in one byte: a script may hold strings 0 to 255.
constexpr const char* kTooManyStringsText = "Line %d: Error too many strings (at most 256)\r\n";
constexpr std::uint32_t kMaxStrings = 256;

// Returned instead of formatted text when a string number is at or past the number of strings
// compiled.
constexpr const char* kNoSuchStringText = "Error: Attempt to reference non-existent string";

// Run-time errors reported by the kit, codes 1 to 22.
constexpr std::array<std::string_view, 22> kRuntimeErrorTexts{
    "\r\nError PC out of range at line %d",
    "\r\nError Invalid opcode at line %d",
    "\r\nError Data index out of range at line %d",
    "\r\nError Stack overflow at line %d",
    "\r\nError Stack underflow at line %d",
    "\r\nError Micro text out buffer overflow at line %d",
    "\r\nError Micro file read buffer overflow at line %d",
    "\r\nError Micro file read buffer underflow at line %d",
    "\r\nError Invalid jump destination at line %d",
    "\r\nError Attempt to read past end of file at line %d",
    "\r\nError Failed to open file %s for writing",
    "\r\nError Failed to open file %s for reading",
    "\r\nError Static buffers allocation exceeds allowed size at line %d",
    "\r\nError Invalid static buffer specification at line %d",
    "\r\nError Attempt to write past end of static buffer at line %d",
    "\r\nError Attempt to read past end of static buffer at line %d",
    "\r\nError Static buffer not open for reading at line %d",
    "\r\nError Static buffer not open for writing at line %d",
    "\r\nError Uplink buffer is smaller than requested space at line %d",
    "\r\nSerial framing error",
    "\r\nSerial framing error",
    "\r\nSerial framing error",
};
// Used for code 0 and for any code past the table, as RuntimeErrorText shows.
constexpr std::string_view kUnknownRuntimeErrorText = "\r\nError Unknown run-time error at line %d";
// Stands for the file name of codes 11 and 12 when the failing command names no string.
constexpr std::string_view kFileAtLineText = "at line %d";

// Debug listing, written with CR LF line ends.
constexpr const char* kListingCommandTitle = "Command table\r\n";
// Each parameter is shown as kind, value and [extension], each masked to its printed width. The
// names and index names follow as they were written in the source.
constexpr const char* kListingCommandFormat =
    "Line %5d Location %3x Command=%2x Param1=%2x %4x[%3x] Param2=%2x %4x[%3x] Param3=%2x %4x[%3x] "
    "RefLabels=%s[%s],%s[%s],%s[%s]\r\n";
constexpr const char* kListingStringTitle = "\r\nString table\r\n";
constexpr const char* kListingStringFormat = "%4x %s\r\n";
constexpr const char* kListingLabelTitle = "\r\nLabel table\r\n";
// A label line ends with one of the per-type formats below; a label of any other type gets only
// this head, with no line end.
constexpr const char* kListingLabelFormat = "Line %5d Label no %4d %20s ";
constexpr const char* kListingCodeLabelFormat = "Command,                   Location=%d\r\n";
constexpr const char* kListingConstantFormat = "Constant, value=%d\r\n";
constexpr const char* kListingVariableFormat = "Variable, value=%4d,      Location=%d\r\n";
constexpr const char* kListingElementFormat = "Initbuf,  value=%4d,      Location=%d\r\n";

// Command codes by condition code: jump (jmpc, endwhile), inverted jump (if, elseif, while), call (jsrc).
constexpr std::array<std::uint32_t, 12> kJumpCodes{0x15, 0x16, 0x17, 0x18, 0x19, 0x1A,
                                                   0x1B, 0x1C, 0x1D, 0x1E, 0x1F, 0x20};
// Indexed by the same condition code as kJumpCodes, and every entry is one of the kJumpCodes
// values.
constexpr std::array<std::uint32_t, 12> kInvertedJumpCodes{0x16, 0x15, 0x1A, 0x19, 0x18, 0x17,
                                                           0x1E, 0x1F, 0x20, 0x1B, 0x1C, 0x1D};
constexpr std::array<std::uint32_t, 12> kCallCodes{0x22, 0x23, 0x24, 0x25, 0x26, 0x27,
                                                   0x28, 0x29, 0x30, 0x31, 0x32, 0x33};
// The condition given to an if or while written with one parameter, which PrepareOpener pairs with
// an immediate 0.
constexpr std::uint32_t kConditionNotEqual = 1;

// An endif record taken out by the lowering; the table is closed up once the if blocks are done.
constexpr std::uint32_t kCodeRemoved = 0xFFFFFFFF;
// The code of the spare record after an elseif, until LowerIfBlocks turns that record into an if.
constexpr std::uint32_t kReservedCode = 0;
// The smallest value that no longer fits the 16-bit value word of a parameter.
constexpr std::uint32_t kLongImmediateLimit = 0x10000;
// Equals 0xFFF, the largest location that the 12 extension bits of a parameter word can carry.
constexpr std::uint32_t kIndexLocationLimit = 4095;

// Formats into a fixed 1024-byte buffer. Longer output is cut to 1023 characters, so a length of
// 1500 keeps 1023. An snprintf failure returns a negative length and yields an empty string.
template <typename... Args>
std::string Printf(const char* format, Args... args) {
    std::array<char, 1024> buffer{};
    const int length = std::snprintf(buffer.data(), buffer.size(), format, args...);
    return std::string(buffer.data(), static_cast<std::size_t>(std::clamp(length, 0, int{1023})));
}

// Converts line numbers, locations and label values for the %d fields of the texts.
int AsInt(std::uint32_t value) {
    return static_cast<int>(value);
}

// After ResolveNames, a plain name keeps one of these kinds only when its lookup failed. Indexed
// kinds keep theirs, with the locations stored in value and extension.
bool IsNameKind(std::uint32_t kind) {
    return kind == kKindName || kind == kKindImmediateName || kind == kKindDirectName ||
           kind == kKindIndexed || kind == kKindIndexedIncrement || kind == kKindIndexedDecrement;
}

bool IsIndexedKind(std::uint32_t kind) {
    return kind == kKindIndexed || kind == kKindIndexedIncrement || kind == kKindIndexedDecrement;
}

bool IsDataKeyword(std::uint32_t code) {
    return code == kCodeWord || code == kCodeBuffer || code == kCodeConst;
}

// Compares case-insensitively from pos against each keyword in table order and returns the first
// whose whole name is a prefix of the text. The rest of the word is left to the tokenizer, so an
// earlier keyword that is a prefix of a later one would shadow it. No match returns kKeywordCount.
std::size_t MatchKeyword(std::string_view line, std::size_t pos) {
    const std::string_view text = line.substr(pos);
    for (std::size_t k = 0; k < kKeywordCount; ++k) {
        const std::string_view name = kScriptKeywords[k].name;
        if (name.size() > text.size()) {
            continue;
        }
        bool same = true;
        for (std::size_t i = 0; i < name.size() && same; ++i) {
            char c = text[i];
            if (c >= 'A' && c <= 'Z') {
                c = static_cast<char>(c - 'A' + 'a');
            }
            same = c == name[i];
        }
        if (same) {
            return k;
        }
    }
    return kKeywordCount;
}

// Copies a name into a field; false when it does not fit (the field then holds its beginning).
template <std::size_t N>
bool CopyName(std::array<char, N>& field, std::string_view name) {
    // Example with N of 8: a 12-character name keeps its first 7 characters plus the terminator
    // and returns false. An empty name gives an empty field and true.
    const std::size_t length = std::min(name.size(), N - 1);
    if (length > 0) {
        std::memcpy(field.data(), name.data(), length);
    }
    field[length] = '\0';
    return name.size() <= N - 1;
}

// Only numbers, constant indexes and comparisons carry a value; a sign, name or string gives 0.
std::uint32_t TokenValue(const ScriptToken& token) {
    switch (token.type) {
        case TokenType::Number:
        case TokenType::ConstantIndex:
        case TokenType::Comparison:
            return token.value;
        default:
            return 0;
    }
}

// An immediate of 0x10000 or more keeps its low 16 bits; bits 16-23 go to extension bits 4-11.
void StoreImmediate(ScriptParam& param, std::uint32_t value) {
    // Example: 0x12345 becomes value 0x2345 with extension 0x10. NextCompiledCommand then shifts
    // that byte into bits 8-15 of the kind word.
    if (value < kLongImmediateLimit) {
        param.kind = kKindImmediate;
        param.value = value;
        return;
    }
    param.kind = kKindLongImmediate;
    param.value = value & 0xFFFF;
    param.extension = (value & 0xFF0000) >> 12;
}

// A parameter that becomes a jump target: a command index, with nothing of what was written there.
void SetTarget(ScriptParam& param, std::size_t target) {
    // Clearing the whole parameter drops any name, index name or extension, so the encoded words
    // carry only the kind and the record index.
    param = ScriptParam{};
    param.kind = kKindCodeLabel;
    param.value = static_cast<std::uint32_t>(target);
}

// 'if x' means 'if x != 0'; the third parameter of an opener is its jump target.
void PrepareOpener(ScriptStatement& opener) {
    // A one-parameter test leaves an End marker in the second slot. That slot becomes an immediate
    // 0 tested with not-equal, and the slot count then covers two parameters.
    if (opener.params[1].kind == kKindEnd) {
        opener.condition = kConditionNotEqual;
        opener.params[1] = ScriptParam{};
        opener.params[1].kind = kKindImmediate;
        opener.slotCount = 4;
    }
}

// Used for an else and for a lowered elseif; in both cases the target is the block's endif record.
void MakeJump(ScriptStatement& statement, std::size_t target) {
    statement.code = kCodeJump;
    statement.slotCount = 2;
    SetTarget(statement.params[0], target);
}

// The kind a plain name takes after resolution, chosen by the label's type: constants become
// immediates, code labels become jump targets, and words and buffers become variables.
std::uint32_t KindOfLabel(std::uint32_t type) {
    switch (type) {
        case kLabelConstant:
        case kLabelSignedVariable:
        case kLabelSignedConstant:
            return kKindImmediate;
        case kLabelCode:
            return kKindCodeLabel;
        default:
            return kKindVariable;
    }
}

// The number a resolved name stands for: a code label's record index, a constant's value, or
// otherwise a data location.
std::uint32_t ValueOfLabel(const ScriptLabel& label) {
    switch (label.type) {
        case kLabelCode:
            return label.commandIndex;
        case kLabelConstant:
        case kLabelSignedConstant:
            return label.value;
        default:
            return label.location;
    }
}

// A textual replacement of the first match only, so a '%' in the replacement is never read as a
// format.
std::string ReplaceFirst(std::string_view text, std::string_view what, std::string_view with) {
    std::string out(text);
    const std::size_t at = out.find(what);
    if (at != std::string::npos) {
        out.replace(at, what.size(), with);
    }
    return out;
}

}  // namespace

// The places of a line's label and keyword; labelLength and body are offsets into the same line.
struct ScriptCompiler::LineHead {
    bool hasLabel = false;
    std::size_t labelLength = 0;
    bool hasKeyword = false;
    std::size_t keywordIndex = kKeywordCount;
    std::size_t body = 0;  // first character after the keyword
};

// A label is a name that starts in the first column. After it, characters are skipped up to the
// first script letter. A ';' met first makes the rest of the line a comment, so a comment-only or
// letter-free line has no keyword.
ScriptCompiler::LineHead ScriptCompiler::ParseLineHead(std::string_view line) {
    LineHead head;
    std::size_t pos = 0;
    if (!line.empty() && IsNameStart(line[0])) {
        head.hasLabel = true;
        head.labelLength = NameLength(line, 0);
        pos = head.labelLength;
    }
    while (pos < line.size() && !IsScriptLetter(line[pos])) {
        if (line[pos] == ';') {
            return head;
        }
        ++pos;
    }
    if (pos >= line.size()) {
        return head;
    }
    head.hasKeyword = true;
    head.keywordIndex = MatchKeyword(line, pos);
    // An unmatched word takes the entry at index kKeywordCount, and body moves past that entry's
    // name.
    head.body = pos + kScriptKeywords[head.keywordIndex].name.size();
    return head;
}

bool ScriptCompiler::PrepareScript(const std::filesystem::path& path) {
    // Only one script is held at a time, so ReleaseScript must come before the next prepare.
    if (m_held) {
        return false;
    }
    if (!m_source.Open(path)) {
        return false;
    }
    return Prepare();
}

bool ScriptCompiler::PrepareScriptText(std::string_view source) {
    if (m_held) {
        return false;
    }
    try {
        m_source.Assign(std::string(source));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return Prepare();
}

// Pass 1 reads the whole source once, only to size the tables, so pass 2 can fill them without
// growing them. It then leaves the compiler holding the script with every count at zero.
bool ScriptCompiler::Prepare() {
    m_stoppedAtLimit = false;
    m_readFailed = false;
    try {
        // Count what pass 2 can produce: a record per statement (two for elseif), a label per label line and
        // per value of a data definition, a string per double quote.
        std::size_t statements = 0;
        std::size_t endifs = 0;
        std::size_t labels = 0;
        std::size_t strings = 0;
        std::string_view line;
        while (m_source.NextLine(line)) {
            const LineHead head = ParseLineHead(line);
            if (head.hasLabel) {
                // A label line adds one entry, whether it turns out to be a code label or the
                // owner of a data definition.
                ++labels;
            }
            if (!head.hasKeyword) {
                continue;
            }
            const std::uint32_t code = kScriptKeywords[head.keywordIndex].code;
            if (IsDataKeyword(code)) {
                // Counts one for the definition line itself and one per value token; over-counting
                // only costs room.
                ++labels;
                for (ScriptToken token = ReadScriptToken(line, head.body); token.type != TokenType::End;
                     token = ReadScriptToken(line, token.end)) {
                    ++labels;
                }
                continue;
            }
            // An elseif also needs the spare record that later becomes its if.
            statements += code == kCodeElseif ? 2 : 1;
            endifs += code == kCodeEndif ? 1 : 0;
            strings += static_cast<std::size_t>(
                std::count(line.begin() + static_cast<std::ptrdiff_t>(head.body), line.end(), '"'));
            // Only a matched endif goes away, and each takes one if with it: past this many records of either
            // sort the script cannot fit, and nothing more of it is read.
            if (statements - endifs > kMaxCompiledCommands || endifs > kMaxCompiledCommands) {
                // Example with a limit of N: N ifs and their N endifs, 2N records in all, are
                // still read, because the endifs are removed later. N+1 records that are not
                // endifs stop the read.
                m_stoppedAtLimit = true;
                break;
            }
        }
        // After a read failure m_held stays false, so another prepare may follow.
        if (m_source.ReadFailed()) {
            m_source.Clear();
            return false;
        }
        // A script stopped at the limit keeps one-entry tables. CompileScript then drops it, and
        // TooLarge reports it.
        if (m_stoppedAtLimit) {
            statements = 0;
            labels = 0;
            strings = 0;
        }
        // The +1 leaves a free last record and label, so the growth checks in AddLabel and
        // ParseStatement never fire for a counted script.
        m_statements.assign(statements + 1, ScriptStatement{});
        m_labels.assign(labels + 1, ScriptLabel{});
        m_strings.assign(strings, ScriptString{});
        m_labelsByName.clear();
        m_labelsByName.reserve(labels);
    } catch (const std::bad_alloc&) {
        // Any allocation failure drops the whole script, including the source, and leaves the
        // compiler empty.
        ReleaseScript();
        return false;
    }
    m_statementCount = 0;
    m_labelCount = 0;
    m_stringCount = 0;
    m_held = true;
    m_compiled = false;
    return true;
}

// Runs pass 2 and the later passes once per prepare. m_compiled is set first, so even for a
// refused or unreadable script the error, command and data cursors run over empty tables.
void ScriptCompiler::CompileScript() {
    if (!m_held || m_compiled) {
        return;
    }
    m_compiled = true;
    m_nextErrorLabel = 0;
    m_nextErrorStatement = 0;
    m_nextCommand = 0;
    m_nextDataInit = 0;
    // A script past the command limit is refused as it stands: no table and no listing is made of it.
    if (m_stoppedAtLimit) {
        m_source.Clear();
        return;
    }
    m_lastLabel.reset();
    m_dataLocation = 0;
    // Rewinding re-reads the same source. Line numbers count from 1, and every line is numbered,
    // blank or not.
    const bool rewound = m_source.Rewind();
    if (rewound) {
        std::uint32_t lineNumber = 0;
        std::string_view line;
        while (m_source.NextLine(line)) {
            CompileLine(line, ++lineNumber);
        }
    }
    // The file could not be read again as it was in the first pass: nothing of it is used.
    m_readFailed = !rewound || m_source.ReadFailed();
    m_source.Clear();
    if (m_readFailed) {
        m_statementCount = 0;
        m_labelCount = 0;
        m_stringCount = 0;
        return;
    }
    // RelocateScalars must run before ResolveNames copies locations into parameters.
    // SortLabelNames must run before any FindLabel, whose binary search needs the sorted index.
    // The listing comes last, so it shows resolved values.
    RelocateScalars();
    LowerIfBlocks();
    LowerWhileBlocks();
    SortLabelNames();
    ResolveNames();
    WriteDebugListing();
}

// True for a script stopped at the limit, or for one whose records still exceed the limit after
// the endifs were removed.
bool ScriptCompiler::TooLarge() const {
    return m_stoppedAtLimit || m_statementCount > kMaxCompiledCommands;
}

// Passing means the table is not empty, its last record is stop, and every code-label target is a
// record of the table.
bool ScriptCompiler::RunsOffItsEnd() const {
    if (m_statementCount == 0) {
        return true;
    }
    if (m_statements[m_statementCount - 1].code != kCodeStop) {
        return true;
    }
    for (std::size_t r = 0; r < m_statementCount; ++r) {
        for (const ScriptParam& param : m_statements[r].params) {
            if (param.kind == kKindCodeLabel && param.value >= m_statementCount) {
                return true;
            }
        }
    }
    return false;
}

void ScriptCompiler::CompileLine(std::string_view line, std::uint32_t lineNumber) {
    const LineHead head = ParseLineHead(line);
    // A label marks the record that the next statement will take. It also becomes the owner of any
    // data keyword that follows.
    if (head.hasLabel) {
        m_lastLabel = AddLabel(line.substr(0, head.labelLength), kLabelCode, lineNumber);
    }
    if (!head.hasKeyword) {
        return;
    }
    const ScriptKeyword& keyword = kScriptKeywords[head.keywordIndex];
    if (IsDataKeyword(keyword.code)) {
        DefineData(keyword, line, head.body, lineNumber);
    } else {
        ParseStatement(head.keywordIndex, line, head.body, lineNumber);
    }
}

std::size_t ScriptCompiler::AddLabel(std::string_view name, std::uint32_t type, std::uint32_t lineNumber) {
    // Pass 1 counted every entry, so the table never grows here; the last entry stays free and ends it.
    if (m_labelCount + 1 >= m_labels.size()) {
        m_labels.resize(m_labelCount + 2);
    }
    const std::size_t index = m_labelCount;
    ScriptLabel& label = m_labels[index];
    label = ScriptLabel{};
    label.nameTooLong = !CopyName(label.name, name);
    label.type = type;
    // A code label takes the record count at the time it is added, that is, the next statement's
    // record. A label alone on a line therefore names the statement on a later line.
    label.commandIndex = static_cast<std::uint32_t>(m_statementCount);
    label.line = lineNumber;
    m_labelCount = index + 1;
    return index;
}

void ScriptCompiler::DefineData(const ScriptKeyword& keyword, std::string_view line, std::size_t pos,
                                std::uint32_t lineNumber) {
    // The owner is the last named label added by CompileLine, which may sit on an earlier line,
    // because m_lastLabel is never cleared between lines. With no earlier label, an unnamed entry
    // is recorded, and CheckLabel reports it.
    const ScriptToken first = ReadScriptToken(line, pos);
    if (!m_lastLabel) {
        AddLabel({}, kLabelWithoutOwner, lineNumber);
        return;
    }
    const std::size_t owner = *m_lastLabel;
    const bool signedValue = first.type == TokenType::Sign;
    const std::uint32_t value = TokenValue(first);
    // A const takes no data location; ResolveNames puts its value in place of the name.
    if (keyword.code == kCodeConst) {
        m_labels[owner].type = signedValue ? kLabelSignedConstant : kLabelConstant;
        m_labels[owner].value = value;
        return;
    }
    m_labels[owner].type = signedValue ? kLabelSignedVariable : kLabelVariable;
    m_labels[owner].location = m_dataLocation;
    // Example: a buffer of 3 at location 5 takes locations 5 to 7, and the next definition starts
    // at 8. Its value stays 0, so NextDataInit emits nothing for it.
    if (keyword.code == kCodeBuffer) {
        m_labels[owner].bufferFlag = 1;
        m_labels[owner].value = 0;
        m_dataLocation += value;
        return;
    }
    m_labels[owner].bufferFlag = 0;
    // Example: a word with values 1 2 3 at data location 4 gives the owner location 4 and value 1,
    // then element labels at 5 and 6 with values 2 and 3, leaving the data location at 7.
    m_labels[owner].value = first.type == TokenType::End ? kNoInitialValue : value;
    ++m_dataLocation;
    for (ScriptToken token = ReadScriptToken(line, first.end); token.type != TokenType::End;
         token = ReadScriptToken(line, token.end)) {
        // A signed later value marks the whole list signed, and CheckLabel reports that.
        if (token.type == TokenType::Sign) {
            m_labels[owner].type = kLabelSignedVariable;
        }
        const std::size_t element = AddLabel({}, kLabelElement, lineNumber);
        m_labels[element].value = TokenValue(token);
        m_labels[element].location = m_dataLocation;
        ++m_dataLocation;
    }
}

void ScriptCompiler::ParseStatement(std::size_t keywordIndex, std::string_view line, std::size_t pos,
                                    std::uint32_t lineNumber) {
    const ScriptKeyword& keyword = kScriptKeywords[keywordIndex];
    // An elseif takes its own record and the spare record after it.
    const std::size_t records = keyword.code == kCodeElseif ? 2 : 1;
    if (m_statementCount + records >= m_statements.size()) {
        m_statements.resize(m_statementCount + records + 1);
    }
    ScriptStatement& statement = m_statements[m_statementCount];
    statement.code = keyword.code;
    statement.keywordIndex = static_cast<std::uint32_t>(keywordIndex);
    statement.line = lineNumber;
    // Only the first fault of a line is kept, together with the name that caused it.
    auto fault = [&statement](ParseFault kind, std::string_view name) {
        if (statement.fault == ParseFault::None) {
            statement.fault = kind;
            CopyName(statement.faultName, name);
        }
    };

    std::size_t count = 0;
    bool ended = false;
    // Comparisons and index tokens attach to the statement or to the previous parameter and take
    // no slot. Once kParamCount parameters are read, the rest of the line is not read.
    while (count < kParamCount && !ended) {
        const ScriptToken token = ReadScriptToken(line, pos);
        pos = token.end;
        ScriptParam& param = statement.params[count];
        ScriptParam* previous = count > 0 ? &statement.params[count - 1] : nullptr;
        // An index is accepted only directly after a named parameter, and it is stored on that
        // parameter.
        const bool afterName = previous != nullptr && IsNameKind(previous->kind);
        const std::string_view text = line.substr(token.start, token.length);
        switch (token.type) {
            case TokenType::End:
                param.kind = kKindEnd;
                ended = true;
                break;
            case TokenType::Number:
                if (token.kind == kKindDirect) {
                    param.kind = kKindDirect;
                    param.value = token.value;
                } else {
                    StoreImmediate(param, token.value);
                }
                ++count;
                break;
            case TokenType::Name:
            case TokenType::ImmediateName:
            case TokenType::DirectName:
                param.kind = token.type == TokenType::Name            ? kKindName
                             : token.type == TokenType::ImmediateName ? kKindImmediateName
                                                                      : kKindDirectName;
                if (!CopyName(param.name, text)) {
                    fault(ParseFault::NameTooLong, param.name.data());
                }
                ++count;
                break;
            case TokenType::String:
                param.kind = kKindString;
                // Each string literal gets the next string number, which is kept in the
                // parameter's value.
                if (m_stringCount >= m_strings.size()) {
                    m_strings.resize(m_stringCount + 1);
                }
                CopyName(m_strings[m_stringCount].text,
                         text);  // a longer string keeps its first 63 characters
                param.value = static_cast<std::uint32_t>(m_stringCount++);
                ++count;
                break;
            case TokenType::Comparison:
                // The condition is kept for every statement. Only jump and call statements change
                // code here; ifs, elseifs and whiles get their codes when lowered. token.value
                // indexes the 12-entry code tables.
                statement.condition = token.value;
                if (statement.code == kCodeJump) {
                    statement.code = kJumpCodes[token.value];
                } else if (statement.code == kCodeCall) {
                    statement.code = kCallCodes[token.value];
                }
                break;
            case TokenType::ConstantIndex:
                if (!afterName) {
                    fault(ParseFault::BadIndex, {});
                    break;
                }
                // ResolveNames adds the constant index to the named label's value: with the array
                // at location 4 and an index of 2, the parameter gets 6.
                previous->extension = token.value;
                previous->constantIndex = true;
                break;
            case TokenType::Index:
                if (!afterName) {
                    fault(ParseFault::BadIndex, {});
                    break;
                }
                // The previous parameter takes the token's indexed kind. At resolution its value
                // and extension receive the array's and the index variable's locations.
                previous->kind = token.kind;
                if (!CopyName(previous->indexName, text)) {
                    fault(ParseFault::NameTooLong, previous->indexName.data());
                }
                break;
            case TokenType::BadIndex:
                fault(ParseFault::BadIndex, {});
                break;
            case TokenType::Sign:
                param.kind = kKindSigned;
                ++count;
                break;
        }
    }
    // Two slots per parameter, plus one for the end marker: two parameters and the end give 5.
    // CheckStatement recovers the parameter count as slotCount / 2 either way.
    statement.slotCount = static_cast<std::uint32_t>(2 * count + (ended ? 1 : 0));
    ++m_statementCount;
    if (records == 2) {
        // The record after an elseif is kept for the if it becomes when its block is lowered.
        ScriptStatement& reserved = m_statements[m_statementCount];
        reserved.code = kReservedCode;
        reserved.keywordIndex = static_cast<std::uint32_t>(keywordIndex);
        reserved.line = lineNumber;
        ++m_statementCount;
    }
}

// Example: a at 0, a 3-word buffer at 1 to 3, and b at 4. Moving a changes nothing. Moving b
// shifts a to 1 and the buffer to 2 to 4, and b takes 0.
void ScriptCompiler::RelocateScalars() {
    // Each scalar in turn moves to location 0 and everything below it moves up one: the scalars end up
    // first (the last declared lowest), then the buffers and word lists in declaration order.
    for (std::size_t i = 0; i < m_labelCount; ++i) {
        ScriptLabel& label = m_labels[i];
        // A word followed by element labels is a list and keeps its place, as buffers do; only
        // single-value words move.
        const bool listHead = i + 1 < m_labelCount && m_labels[i + 1].type == kLabelElement;
        if (label.type != kLabelVariable || label.bufferFlag != 0 || listHead) {
            continue;
        }
        const std::uint32_t location = label.location;
        for (std::size_t j = 0; j < m_labelCount; ++j) {
            // Code labels have no location and are skipped; every other label below the moving
            // scalar's location moves up one.
            if (m_labels[j].type != kLabelCode && m_labels[j].location < location) {
                ++m_labels[j].location;
            }
        }
        label.location = 0;
    }
}

// Lowers one if block per step, always the innermost open one: the scan from i stops at the first
// endif, and the last if seen before it is the one that endif closes. i advances only when that if
// is at i itself, so an outer if is scanned again until its own block is innermost.
void ScriptCompiler::LowerIfBlocks() {
    const std::size_t count = m_statementCount;
    std::size_t i = 0;
    while (i < count) {
        if (m_statements[i].code != kCodeIf) {
            ++i;
            continue;
        }
        std::size_t inner = i;
        std::optional<std::size_t> elsePos;
        std::optional<std::size_t> elseifPos;
        std::optional<std::size_t> close;
        for (std::size_t j = i + 1; j < count; ++j) {
            const std::uint32_t code = m_statements[j].code;
            if (code == kCodeEndif) {
                close = j;
                break;
            }
            // A nested if restarts the search, because an else or elseif seen before it belongs to
            // an outer block.
            if (code == kCodeIf) {
                inner = j;
                elsePos.reset();
                elseifPos.reset();
            } else if (code == kCodeElse) {
                elsePos = j;
            } else if (code == kCodeElseif && !elseifPos) {
                elseifPos = j;
            }
        }
        // An if with no endif after it stays an if, and CheckStatement reports it as open.
        if (!close) {
            ++i;  // the check reports it
            continue;
        }
        ScriptStatement& opener = m_statements[inner];
        PrepareOpener(opener);
        // The record's code is no longer kCodeIf, so later scans pass over it.
        opener.code = kInvertedJumpCodes[opener.condition];
        // The endif is kept in this branch: it closes the new if, and it is removed when that if's
        // own block is lowered.
        if (elseifPos && *elseifPos + 1 < count) {
            // The elseif becomes a jump to the end and the record after it a new if, lowered when reached.
            const std::size_t e = *elseifPos;
            // The copy carries the elseif's parameters, condition and any parse fault. Clearing
            // the fault on the jump means it is reported once, by the new if.
            m_statements[e + 1] = m_statements[e];
            m_statements[e + 1].code = kCodeIf;
            MakeJump(m_statements[e], *close);
            m_statements[e].fault = ParseFault::None;
            SetTarget(opener.params[2], e + 1);
        } else {
            // When the test fails, control goes to the record after the else, or to the endif
            // itself. When removed records are closed up, that endif index maps to the record that
            // followed it.
            SetTarget(opener.params[2], elsePos ? *elsePos + 1 : *close);
            if (elsePos) {
                MakeJump(m_statements[*elsePos], *close);
            }
            m_statements[*close].code = kCodeRemoved;
        }
        if (inner == i) {
            ++i;
        }
    }

    // Close up the removed endif records: a jump target or code label at or after a removed record moves
    // down by the number of records removed before it.
    std::vector<std::uint32_t> removedBefore(count + 1, 0);
    // Example: with records 0 to 5 and an endif removed at 3, removedBefore is 0,0,0,0,1,1,1. A
    // target of 3 stays 3, which is now the record that was at 4, and a target of 5 becomes 4.
    for (std::size_t j = 0; j < count; ++j) {
        removedBefore[j + 1] = removedBefore[j] + (m_statements[j].code == kCodeRemoved ? 1 : 0);
    }
    if (removedBefore[count] == 0) {
        return;
    }
    auto moved = [&removedBefore, count](std::uint32_t index) {
        // Indices past count are clamped for the lookup, so a target past the end is shifted by
        // the total number removed.
        return index - removedBefore[std::min<std::size_t>(index, count)];
    };
    std::size_t out = 0;
    for (std::size_t j = 0; j < count; ++j) {
        if (m_statements[j].code == kCodeRemoved) {
            continue;
        }
        for (ScriptParam& param : m_statements[j].params) {
            if (param.kind == kKindCodeLabel) {
                param.value = moved(param.value);
            }
        }
        if (out != j) {
            m_statements[out] = m_statements[j];
        }
        ++out;
    }
    // The freed tail records are reset, so nothing stale stays past the new count.
    for (std::size_t j = out; j < count; ++j) {
        m_statements[j] = ScriptStatement{};
    }
    m_statementCount = out;
    // Label command indices move the same way, so a label on an endif line names the record after
    // it.
    for (std::size_t j = 0; j < m_labelCount; ++j) {
        if (m_labels[j].type == kLabelCode) {
            m_labels[j].commandIndex = moved(m_labels[j].commandIndex);
        }
    }
}

// Lowers the innermost while first, as LowerIfBlocks does with ifs, but removes no records: the
// opener and its endwhile both become conditional jumps.
void ScriptCompiler::LowerWhileBlocks() {
    const std::size_t count = m_statementCount;
    std::size_t i = 0;
    while (i < count) {
        if (m_statements[i].code != kCodeWhile) {
            ++i;
            continue;
        }
        std::size_t inner = i;
        std::optional<std::size_t> close;
        for (std::size_t j = i + 1; j < count; ++j) {
            const std::uint32_t code = m_statements[j].code;
            if (code == kCodeEndwhile) {
                close = j;
                break;
            }
            if (code == kCodeWhile) {
                inner = j;
            }
        }
        // An unclosed while stays a while and an unmatched endwhile stays an endwhile;
        // CheckStatement reports both.
        if (!close) {
            ++i;
            continue;
        }
        ScriptStatement& opener = m_statements[inner];
        PrepareOpener(opener);
        opener.code = kInvertedJumpCodes[opener.condition];
        // Example: a while at 2 with a body at 3 to 5 and its endwhile at 6. Record 2 jumps to 7
        // when the test fails, and record 6 jumps to 3 when it holds.
        SetTarget(opener.params[2], *close + 1);
        // The endwhile repeats the test and jumps back to the first statement of the body.
        ScriptStatement& closer = m_statements[*close];
        const std::uint32_t line = closer.line;
        // The copy takes the opener's parameters after PrepareOpener, so a one-parameter test is
        // repeated as a not-equal-zero test too. It also keeps the opener's keyword index.
        closer = opener;
        closer.line = line;
        closer.code = kJumpCodes[opener.condition];
        closer.fault = ParseFault::None;
        closer.repeatsTest = true;
        SetTarget(closer.params[2], inner + 1);
        if (inner == i) {
            ++i;
        }
    }
}

// Sorted by name, then by label index, so equal names stay in declaration order. Unnamed entries,
// such as list elements and definitions without a label, are left out.
void ScriptCompiler::SortLabelNames() {
    m_labelsByName.clear();
    for (std::size_t i = 0; i < m_labelCount; ++i) {
        if (m_labels[i].name[0] != '\0') {
            m_labelsByName.push_back(static_cast<std::uint32_t>(i));
        }
    }
    std::sort(m_labelsByName.begin(), m_labelsByName.end(), [this](std::uint32_t a, std::uint32_t b) {
        const int order = std::strcmp(m_labels[a].name.data(), m_labels[b].name.data());
        return order < 0 || (order == 0 && a < b);
    });
}

// A binary search for the first entry with this name, so among duplicates the earliest declared
// label wins. An empty name never matches.
std::optional<std::size_t> ScriptCompiler::FindLabel(const char* name) const {
    if (name[0] == '\0') {
        return std::nullopt;
    }
    const auto found = std::lower_bound(m_labelsByName.begin(), m_labelsByName.end(), name,
                                        [this](std::uint32_t index, const char* key) {
                                            return std::strcmp(m_labels[index].name.data(), key) < 0;
                                        });
    if (found == m_labelsByName.end() || std::strcmp(m_labels[*found].name.data(), name) != 0) {
        return std::nullopt;
    }
    return *found;
}

// Fills each named parameter from its label. An unknown name gets kNotFound, which CheckStatement
// reports as unresolved.
void ScriptCompiler::ResolveNames() {
    for (std::size_t r = 0; r < m_statementCount; ++r) {
        for (ScriptParam& param : m_statements[r].params) {
            // An indexed parameter keeps its indexed kind: its value becomes the array label's
            // location and its extension the index label's location.
            if (IsIndexedKind(param.kind)) {
                const auto array = FindLabel(param.name.data());
                const auto index = FindLabel(param.indexName.data());
                param.value = array ? m_labels[*array].location : kNotFound;
                param.extension = index ? m_labels[*index].location : kNotFound;
                continue;
            }
            if (param.kind != kKindName && param.kind != kKindImmediateName &&
                param.kind != kKindDirectName) {
                continue;
            }
            const auto found = FindLabel(param.name.data());
            if (!found) {
                param.value = kNotFound;
                continue;
            }
            const ScriptLabel& label = m_labels[*found];
            std::uint32_t value = ValueOfLabel(label);
            // A constant index is an offset added to whatever the label resolves to.
            if (param.constantIndex) {
                value += param.extension;
            }
            // A name written in the immediate or direct form keeps that kind whatever the label
            // is; a plain name takes its kind from the label's type.
            param.kind = param.kind == kKindImmediateName ? kKindImmediate
                         : param.kind == kKindDirectName  ? kKindDirect
                                                          : KindOfLabel(label.type);
            param.value = value;
            // A named constant of 0x10000 or more is a long immediate, as the same number written out is.
            if (param.kind == kKindImmediate && value >= kLongImmediateLimit) {
                StoreImmediate(param, value);
            }
        }
    }
}

// Yields one error per call, every label error before any statement error, and nothing once both
// cursors reach their ends. A reset call only rewinds and returns nothing. Before a compile it
// yields nothing.
std::optional<std::string> ScriptCompiler::NextScriptError(bool reset) {
    if (reset) {
        m_nextErrorLabel = 0;
        m_nextErrorStatement = 0;
        return std::nullopt;
    }
    if (!m_compiled) {
        return std::nullopt;
    }
    while (m_nextErrorLabel < m_labelCount) {
        if (auto error = CheckLabel(m_nextErrorLabel++)) {
            return error;
        }
    }
    while (m_nextErrorStatement < m_statementCount) {
        if (auto error = CheckStatement(m_nextErrorStatement++)) {
            return error;
        }
    }
    return std::nullopt;
}

std::optional<std::string> ScriptCompiler::CheckLabel(std::size_t index) const {
    const ScriptLabel& label = m_labels[index];
    const int line = AsInt(label.line);
    // A name that was too long is reported before anything else about the label.
    if (label.nameTooLong) {
        return Printf(kNameTooLongText, line, label.name.data());
    }
    switch (label.type) {
        case kLabelSignedVariable:
            return Printf(kUnsignedVariableText, line);
        case kLabelSignedConstant:
            return Printf(kUnsignedConstantText, line);
        case kLabelWithoutOwner:
            return Printf(kNoLabelText, line);
        case kLabelElement:
            return std::nullopt;
        default:
            break;
    }
    // Finds this label's own place in the sorted index, using the same order as SortLabelNames.
    // Unnamed labels are not in the index, so they stop here.
    const auto self = std::lower_bound(
        m_labelsByName.begin(), m_labelsByName.end(), index, [this](std::uint32_t a, std::size_t b) {
            const int order = std::strcmp(m_labels[a].name.data(), m_labels[b].name.data());
            return order < 0 || (order == 0 && a < b);
        });
    if (self == m_labelsByName.end() || *self != index || self + 1 == m_labelsByName.end()) {
        return std::nullopt;
    }
    // Only the next entry is compared, so a name used three times reports the second and third
    // uses, each from the label before it.
    const ScriptLabel& later = m_labels[*(self + 1)];
    if (std::strcmp(later.name.data(), label.name.data()) != 0) {
        return std::nullopt;
    }
    return Printf(kDuplicateLabelText, AsInt(later.line), later.name.data());
}

std::optional<std::string> ScriptCompiler::CheckStatement(std::size_t index) const {
    const ScriptStatement& statement = m_statements[index];
    const int line = AsInt(statement.line);
    // Parse faults come first, then unknown or unmatched block words, then string numbers, then
    // the parameter checks.
    switch (statement.fault) {
        case ParseFault::NameTooLong:
            return Printf(kNameTooLongText, line, statement.faultName.data());
        case ParseFault::BadIndex:
            return Printf(kBadIndexText, line);
        case ParseFault::None:
            break;
    }
    switch (statement.code) {
        case kCodeUnknown:
            return Printf(kUnrecognisedText, line);
        case kCodeIf:
        case kCodeWhile:
            return Printf(kOpenBlockText, line);
        case kCodeEndif:
        case kCodeEndwhile:
            return Printf(kCloseBlockText, line);
        default:
            break;
    }
    // The number of parameters read, capped at kParamCount.
    const std::size_t written = std::min<std::size_t>(statement.slotCount / 2, kParamCount);
    for (std::size_t p = 0; p < written; ++p) {
        const ScriptParam& param = statement.params[p];
        if (param.kind == kKindString && param.value == kMaxStrings) {
            return Printf(kTooManyStringsText, line);
        }
    }
    const ScriptKeyword& keyword = kScriptKeywords[statement.keywordIndex];
    // Conditional jumps and calls and lowered blocks carry codes of their own: only their names are checked
    // (the end of a while repeats its opener's test, whose names are checked there).
    if (statement.code != keyword.code) {
        if (statement.repeatsTest) {
            return std::nullopt;
        }
        for (std::size_t p = 0; p < written; ++p) {
            const ScriptParam& param = statement.params[p];
            if (IsNameKind(param.kind) && param.value == kNotFound) {
                return Printf(kUnresolvedText, line, param.name.data());
            }
            if (IsIndexedKind(param.kind) && param.extension == kNotFound) {
                return Printf(kUnresolvedText, line, param.indexName.data());
            }
        }
        return std::nullopt;
    }
    const std::string name(keyword.name);
    // With the full count, the count checks are skipped. A signed parameter is reported before any
    // count error.
    if (written != keyword.maxParams) {
        for (std::size_t p = 0; p < written; ++p) {
            if (statement.params[p].kind == kKindSigned) {
                return Printf(kUnsignedConstantText, line);
            }
        }
        // Each missing position from written+1 to maxParams must be optional, and the first
        // required one gives the count error. Example: with a maximum of 3 and only the third
        // optional, 2 or 3 parameters pass and 1 is reported.
        for (std::size_t position = written + 1; position <= keyword.maxParams; ++position) {
            // Positions past the masked ones count as required.
            const std::uint32_t mask = position <= kMaskedParamCount ? keyword.masks[position - 1] : 0;
            if ((mask & kMaskOptional) == 0) {
                if (keyword.minParams != keyword.maxParams) {
                    return Printf(kCountRangeText, line, name.c_str(), AsInt(keyword.minParams),
                                  AsInt(keyword.maxParams));
                }
                return Printf(kCountText, line, name.c_str(), AsInt(keyword.maxParams));
            }
        }
    }
    for (std::size_t p = 0; p < written; ++p) {
        const ScriptParam& param = statement.params[p];
        // Positions past the masked three allow no kind: a fourth parameter is refused, not dropped.
        const std::uint32_t mask = p < kMaskedParamCount ? keyword.masks[p] : 0;
        if (IsNameKind(param.kind) && param.value == kNotFound) {
            return Printf(kUnresolvedText, line, param.name.data());
        }
        if (IsIndexedKind(param.kind) && param.extension == kNotFound) {
            return Printf(kUnresolvedText, line, param.indexName.data());
        }
        if (param.kind == kKindSigned) {
            return Printf(kUnsignedConstantText, line);
        }
        // Each mask has one bit per parameter kind; a kind of 15 or more is refused whatever the
        // mask says.
        if (param.kind >= 15 || ((mask >> param.kind) & 1U) == 0) {
            return Printf(kKindRefusedText, line, name.c_str());
        }
        // An index variable at location 4095 passes; one at 4096 is refused.
        if (IsIndexedKind(param.kind) && param.extension > kIndexLocationLimit) {
            return Printf(kIndexLocationText, line);
        }
    }
    return std::nullopt;
}

// Encodes the records in order, one per call; a reset call rewinds. Word 0 holds the code's low 16
// bits. Each parameter then gets a kind word, with the kind in bits 0-3 and the extension's low 12
// bits in bits 4-15, followed by a value word. All kParamCount parameters are written, whether
// used or not.
bool ScriptCompiler::NextCompiledCommand(bool reset, CompiledCommand& words) {
    if (reset) {
        m_nextCommand = 0;
        return false;
    }
    if (m_nextCommand >= m_statementCount) {
        return false;
    }
    const ScriptStatement& statement = m_statements[m_nextCommand++];
    words[0] = static_cast<std::uint16_t>(statement.code & 0xFFFF);
    for (std::size_t p = 0; p < kParamCount; ++p) {
        const ScriptParam& param = statement.params[p];
        words[1 + 2 * p] = static_cast<std::uint16_t>((param.kind & 0xF) | ((param.extension & 0xFFF) << 4));
        words[2 + 2 * p] = static_cast<std::uint16_t>(param.value & 0xFFFF);
    }
    return true;
}

// Yields a location and value pair for each word and list element with a non-zero value, in label
// order. Constants, code labels and buffers, whose value is 0, give none. Both halves are cut to
// 16 bits.
bool ScriptCompiler::NextDataInit(bool reset, DataInitPair& pair) {
    if (reset) {
        m_nextDataInit = 0;
        return false;
    }
    while (m_compiled && m_nextDataInit < m_labelCount) {
        const ScriptLabel& label = m_labels[m_nextDataInit++];
        if ((label.type == kLabelVariable || label.type == kLabelElement) && label.value != 0) {
            pair[0] = static_cast<std::uint16_t>(label.location & 0xFFFF);
            pair[1] = static_cast<std::uint16_t>(label.value & 0xFFFF);
            return true;
        }
    }
    return false;
}

std::uint32_t ScriptCompiler::LineOfCommand(std::uint32_t commandIndex) const {
    return commandIndex < m_statementCount ? m_statements[commandIndex].line : 0;
}

// Codes 1 to 22 index the table from 0; code 0 and anything above 22 get the unknown text.
std::string_view ScriptCompiler::RuntimeErrorText(std::uint32_t code) {
    if (code >= 1 && code <= kRuntimeErrorTexts.size()) {
        return kRuntimeErrorTexts[code - 1];
    }
    return kUnknownRuntimeErrorText;
}

std::string ScriptCompiler::FormatRuntimeError(std::uint32_t code, std::uint32_t commandIndex) const {
    const std::string line = std::to_string(LineOfCommand(commandIndex));
    std::string fileName = ReplaceFirst(kFileAtLineText, "%d", line);
    if (commandIndex < m_statementCount) {
        for (std::size_t p = 0; p < kMaskedParamCount; ++p) {
            const ScriptParam& param = m_statements[commandIndex].params[p];
            if (param.kind == kKindString) {
                fileName = FormatScriptText(param.value, 0, true);
                break;
            }
        }
    }
    return ReplaceFirst(ReplaceFirst(RuntimeErrorText(code), "%d", line), "%s", fileName);
}

// Strings are numbered from 0 in the order they appear in the source.
const char* ScriptCompiler::StringAt(std::uint32_t stringNumber) const {
    return stringNumber < m_stringCount ? m_strings[stringNumber].text.data() : nullptr;
}

// FormatScriptText, FormatScriptValue and TypeLetterOf all go through StringAt. For a missing
// string, the first two return kNoSuchStringText and the last returns '\0'.
std::string ScriptCompiler::FormatScriptText(std::uint32_t stringNumber, std::uint16_t value,
                                             bool format) const {
    const char* text = StringAt(stringNumber);
    return text == nullptr ? std::string(kNoSuchStringText) : FormatScriptString(text, value, format);
}

std::string ScriptCompiler::FormatScriptValue(std::uint32_t stringNumber, std::uint16_t value) const {
    const char* text = StringAt(stringNumber);
    return text == nullptr ? std::string(kNoSuchStringText) : FormatScriptStringValue(text, value);
}

char ScriptCompiler::TypeLetterOf(std::uint32_t stringNumber) const {
    const char* text = StringAt(stringNumber);
    return text == nullptr ? '\0' : ScriptTypeLetter(text);
}

// Builds three sections in order: the command records, the strings by number, and the labels with
// their type-specific detail.
std::string ScriptCompiler::DebugListing() const {
    std::string listing = kListingCommandTitle;
    for (std::size_t r = 0; r < m_statementCount; ++r) {
        const ScriptStatement& s = m_statements[r];
        const auto& p = s.params;
        listing += Printf(kListingCommandFormat, AsInt(s.line), static_cast<unsigned>(r), unsigned{s.code},
                          p[0].kind & 0xFF, p[0].value & 0xFFFF, p[0].extension & 0xFFFF, p[1].kind & 0xFF,
                          p[1].value & 0xFFFF, p[1].extension & 0xFFFF, p[2].kind & 0xFF, p[2].value & 0xFFFF,
                          p[2].extension & 0xFFFF, p[0].name.data(), p[0].indexName.data(), p[1].name.data(),
                          p[1].indexName.data(), p[2].name.data(), p[2].indexName.data());
    }
    listing += kListingStringTitle;
    for (std::size_t i = 0; i < m_stringCount; ++i) {
        listing += Printf(kListingStringFormat, static_cast<unsigned>(i), m_strings[i].text.data());
    }
    listing += kListingLabelTitle;
    for (std::size_t i = 0; i < m_labelCount; ++i) {
        const ScriptLabel& label = m_labels[i];
        listing += Printf(kListingLabelFormat, AsInt(label.line), static_cast<int>(i), label.name.data());
        switch (label.type) {
            case kLabelCode:
                listing += Printf(kListingCodeLabelFormat, AsInt(label.commandIndex));
                break;
            case kLabelConstant:
                listing += Printf(kListingConstantFormat, AsInt(label.value));
                break;
            case kLabelVariable:
                listing += Printf(kListingVariableFormat, AsInt(label.value), AsInt(label.location));
                break;
            case kLabelElement:
                if (label.value != kNoInitialValue) {
                    listing += Printf(kListingElementFormat, AsInt(label.value), AsInt(label.location));
                }
                break;
            default:
                break;
        }
    }
    return listing;
}

// Written to the debug folder, or as a relative path when no folder is set. Binary mode keeps the
// CR LF line ends as written, and trunc replaces any earlier listing.
void ScriptCompiler::WriteDebugListing() const {
    const std::filesystem::path path = m_debugFolder.empty() ? std::filesystem::path(kDebugListingFileName)
                                                             : m_debugFolder / kDebugListingFileName;
    // The listing is an aid: a folder where it cannot be written does not stop the compilation.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) {
        return;
    }
    const std::string listing = DebugListing();
    file.write(listing.data(), static_cast<std::streamsize>(listing.size()));
}

// Empties every table and resets every cursor and flag, so a new prepare is accepted; Prepare also
// calls it after an allocation failure.
void ScriptCompiler::ReleaseScript() {
    m_statements = {};
    m_labels = {};
    m_strings = {};
    m_labelsByName = {};
    m_source.Clear();
    m_statementCount = 0;
    m_labelCount = 0;
    m_stringCount = 0;
    m_lastLabel.reset();
    m_dataLocation = 0;
    m_nextErrorLabel = 0;
    m_nextErrorStatement = 0;
    m_nextCommand = 0;
    m_nextDataInit = 0;
    m_held = false;
    m_compiled = false;
    m_stoppedAtLimit = false;
    m_readFailed = false;
}

}  // namespace ts8840::script
