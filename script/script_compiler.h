// ScriptCompiler: compiles a kit script (.ksc) into compiled commands and data initialisation pairs, lists
// its errors, writes "debug_file.txt", and keeps the string table and line numbers while the script runs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "script/script_source.h"
#include "script/script_tables.h"

namespace ts8840::script {

// The code and, for each of six parameters, its kind word and value; the kit takes the first seven.
inline constexpr std::size_t kCompiledCommandWords = 13;
inline constexpr std::size_t kDownloadedCommandWords = 7;
using CompiledCommand = std::array<std::uint16_t, kCompiledCommandWords>;
// Data location and initial value.
using DataInitPair = std::array<std::uint16_t, 2>;

inline constexpr std::size_t kMaxCompiledCommands = 4096;
inline constexpr const char* kDebugListingFileName = "debug_file.txt";

class ScriptCompiler {
public:
    ScriptCompiler() = default;
    ScriptCompiler(const ScriptCompiler&) = delete;
    ScriptCompiler& operator=(const ScriptCompiler&) = delete;

    // Pass 1: reads the source and sizes the tables. False when the file cannot be read, when a
    // compilation is still held (call ReleaseScript first) or when memory runs out.
    [[nodiscard]] bool PrepareScript(const std::filesystem::path& path);
    // Pass 1 stops reading as soon as the script has more commands than the kit holds; the compilation is
    // then too large and nothing of it is tabled.
    // The same for a source already in memory.
    [[nodiscard]] bool PrepareScriptText(std::string_view source);

    // Pass 2, scalar relocation, if/while lowering, name resolution, and the debug listing.
    void CompileScript();

    // With reset, rewinds the checker and answers nothing; otherwise the next error text (ending in CR LF)
    // or nothing when every error has been given.
    [[nodiscard]] std::optional<std::string> NextScriptError(bool reset);
    // With reset, rewinds and answers false; otherwise true and the next compiled command, or false.
    [[nodiscard]] bool NextCompiledCommand(bool reset, CompiledCommand& words);
    // With reset, rewinds and answers false; otherwise true and the next data initialisation pair, or false.
    [[nodiscard]] bool NextDataInit(bool reset, DataInitPair& pair);

    [[nodiscard]] std::size_t CompiledCommandCount() const { return m_statementCount; }
    // More commands than the kit holds (kMaxCompiledCommands), also when pass 1 stopped at the limit.
    [[nodiscard]] bool TooLarge() const;
    // Control can reach the place after the last command: the last is no stop, or a jump goes there. Such a
    // script needs the runner's final stop in that place.
    [[nodiscard]] bool RunsOffItsEnd() const;
    // The file could not be read again in pass 2; the compilation holds nothing.
    [[nodiscard]] bool ReadFailed() const { return m_readFailed; }
    // Source line of a compiled command; 0 for an index with no command.
    [[nodiscard]] std::uint32_t LineOfCommand(std::uint32_t commandIndex) const;

    // The text of a kit run-time error code (1-22), a format with one "%d" for the line ("%s" for the
    // file name in codes 11 and 12).
    [[nodiscard]] static std::string_view RuntimeErrorText(std::uint32_t code);
    // That text completed for the failing command: its line, and for codes 11 and 12 the file name its
    // string parameter gives.
    [[nodiscard]] std::string FormatRuntimeError(std::uint32_t code, std::uint32_t commandIndex) const;

    // Safe to call from the runner thread while the script runs: the tables are only read.
    [[nodiscard]] std::string FormatScriptText(std::uint32_t stringNumber, std::uint16_t value,
                                               bool format) const;
    [[nodiscard]] std::string FormatScriptValue(std::uint32_t stringNumber, std::uint16_t value) const;
    [[nodiscard]] char TypeLetterOf(std::uint32_t stringNumber) const;
    [[nodiscard]] std::size_t StringCount() const { return m_stringCount; }

    // Frees the tables; the next PrepareScript may follow.
    void ReleaseScript();
    [[nodiscard]] bool IsHeld() const { return m_held; }

    // Folder of "debug_file.txt"; empty (the default) is the current folder.
    void SetDebugListingFolder(std::filesystem::path folder) { m_debugFolder = std::move(folder); }

private:
    struct LineHead;

    [[nodiscard]] bool Prepare();
    [[nodiscard]] static LineHead ParseLineHead(std::string_view line);
    void CompileLine(std::string_view line, std::uint32_t lineNumber);
    void DefineData(const ScriptKeyword& keyword, std::string_view line, std::size_t pos,
                    std::uint32_t lineNumber);
    void ParseStatement(std::size_t keywordIndex, std::string_view line, std::size_t pos,
                        std::uint32_t lineNumber);
    std::size_t AddLabel(std::string_view name, std::uint32_t type, std::uint32_t lineNumber);
    void RelocateScalars();
    void LowerIfBlocks();
    void LowerWhileBlocks();
    void ResolveNames();
    void SortLabelNames();
    [[nodiscard]] std::optional<std::size_t> FindLabel(const char* name) const;
    [[nodiscard]] std::optional<std::string> CheckLabel(std::size_t index) const;
    [[nodiscard]] std::optional<std::string> CheckStatement(std::size_t index) const;
    [[nodiscard]] std::string DebugListing() const;
    void WriteDebugListing() const;
    [[nodiscard]] const char* StringAt(std::uint32_t stringNumber) const;

    bool m_held = false;
    bool m_compiled = false;
    bool m_stoppedAtLimit = false;
    bool m_readFailed = false;
    ScriptSource m_source;
    std::filesystem::path m_debugFolder;

    std::vector<ScriptStatement> m_statements;
    std::size_t m_statementCount = 0;
    std::vector<ScriptLabel> m_labels;
    std::size_t m_labelCount = 0;
    std::vector<ScriptString> m_strings;
    std::size_t m_stringCount = 0;
    // Label indexes ordered by name, then by position: the first of equal names is the one a lookup finds.
    std::vector<std::uint32_t> m_labelsByName;

    // Pass 2 state.
    std::optional<std::size_t> m_lastLabel;
    std::uint32_t m_dataLocation = 0;

    std::size_t m_nextErrorLabel = 0;
    std::size_t m_nextErrorStatement = 0;
    std::size_t m_nextCommand = 0;
    std::size_t m_nextDataInit = 0;
};

}  // namespace ts8840::script
