// Helpers of the script tests: a temporary folder, and a compilation reduced to texts (the seven
// downloaded words of each command, the data pairs, the errors).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "script/script_compiler.h"

namespace ts8840::script::testing {

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    [[nodiscard]] const std::filesystem::path& Path() const { return m_path; }
    // Writes a file in the folder (bytes as given) and answers its path.
    std::filesystem::path Write(const std::string& name, std::string_view content) const;
    [[nodiscard]] std::string Read(const std::string& name) const;

private:
    std::filesystem::path m_path;
};

// While it lives, a write that would make a file of this process larger than the limit fails as on a full
// device (the signal such a write raises is ignored).
class FileSizeLimit {
public:
    explicit FileSizeLimit(std::uint64_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    std::uint64_t m_previousLimit = 0;
    void (*m_previousHandler)(int) = nullptr;
};

struct CompileResult {
    std::vector<std::string> commands;  // "%04X" words separated by one blank
    std::vector<std::string> pairs;
    std::vector<std::string> errors;
    std::vector<std::uint32_t> lines;  // LineOfCommand of each command
};

[[nodiscard]] std::string WordsText(const std::uint16_t* words, std::size_t count);

// Compiles the source from a file in the folder, with the debug listing written there too.
[[nodiscard]] CompileResult CompileSource(ScriptCompiler& compiler, const TempFolder& folder,
                                          std::string_view source);
[[nodiscard]] CompileResult CompileSource(std::string_view source);

}  // namespace ts8840::script::testing
