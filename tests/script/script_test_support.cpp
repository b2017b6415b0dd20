// Helpers of the script tests.
#include "script_test_support.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>

namespace ts8840::script::testing {

// Makes a fresh directory under the system temporary folder, named from two random numbers.
// create_directory answers false when the path already exists, so on a name clash the loop draws
// new numbers rather than sharing someone else's folder.
TempFolder::TempFolder() {
    std::random_device random;
    do {
        m_path = std::filesystem::temp_directory_path() /
                 ("ts8840-script-" + std::to_string(random()) + "-" + std::to_string(random()));
    } while (!std::filesystem::create_directory(m_path));
}

// Deletes the folder and everything in it. The error_code overload keeps a failed removal from
// throwing out of the destructor; the error is simply dropped.
TempFolder::~TempFolder() {
    std::error_code error;
    std::filesystem::remove_all(m_path, error);
}

std::filesystem::path TempFolder::Write(const std::string& name, std::string_view content) const {
    const std::filesystem::path path = m_path / name;
    // Binary mode writes the bytes exactly as given, with no newline translation, and trunc
    // replaces any earlier file of that name.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(content.data(), static_cast<std::streamsize>(content.size()));
    return path;
}

std::string TempFolder::Read(const std::string& name) const {
    std::ifstream file(m_path / name, std::ios::binary);
    // Reading through istreambuf_iterator keeps every byte, blanks and newlines included. A file
    // that cannot be opened yields an empty string.
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Lowers only the soft limit (rlim_cur) and keeps the hard one. SIGXFSZ is set to be ignored
// before the limit drops, so a write past the limit fails instead of ending the test process. The
// old limit and handler are saved so the destructor can put them back.
FileSizeLimit::FileSizeLimit(std::uint64_t bytes) {
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    m_previousLimit = limit.rlim_cur;
    m_previousHandler = signal(SIGXFSZ, SIG_IGN);
    limit.rlim_cur = bytes;
    // EXPECT rather than ASSERT: a refused limit is reported, but construction still completes.
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
}

// Undoes the constructor in reverse order: the old limit comes back first, and then the old
// handler for SIGXFSZ.
FileSizeLimit::~FileSizeLimit() {
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = m_previousLimit;
    setrlimit(RLIMIT_FSIZE, &limit);
    signal(SIGXFSZ, m_previousHandler);
}

// Prints each word as four upper-case hexadecimal digits, with one blank between words. For
// example {0x1F, 0xA510} gives "001F A510", and a count of zero gives "".
std::string WordsText(const std::uint16_t* words, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        // Eight bytes are enough, since a 16-bit word never needs more than four digits plus the
        // terminator.
        char word[8];
        std::snprintf(word, sizeof word, "%04X", unsigned{words[i]});
        text += (i == 0 ? "" : " ");
        text += word;
    }
    return text;
}

// The listing folder is set before PrepareScript so that the debug listing lands in the temporary
// folder. Each of the three readers (errors, commands, data pairs) is first called once with true,
// with its answer dropped. It is then called with false until it answers nothing.
CompileResult CompileSource(ScriptCompiler& compiler, const TempFolder& folder, std::string_view source) {
    CompileResult result;
    compiler.SetDebugListingFolder(folder.Path());
    EXPECT_TRUE(compiler.PrepareScript(folder.Write("script.ksc", source)));
    compiler.CompileScript();
    (void)compiler.NextScriptError(true);
    while (const auto error = compiler.NextScriptError(false)) {
        result.errors.push_back(*error);
    }
    CompiledCommand command{};
    (void)compiler.NextCompiledCommand(true, command);
    // Counts commands in the order they are read, so lines[i] is the LineOfCommand of commands[i].
    std::uint32_t index = 0;
    while (compiler.NextCompiledCommand(false, command)) {
        // Only the first kDownloadedCommandWords words of each command are put into its text.
        result.commands.push_back(WordsText(command.data(), kDownloadedCommandWords));
        result.lines.push_back(compiler.LineOfCommand(index++));
    }
    DataInitPair pair{};
    (void)compiler.NextDataInit(true, pair);
    while (compiler.NextDataInit(false, pair)) {
        result.pairs.push_back(WordsText(pair.data(), pair.size()));
    }
    return result;
}

// Uses a throw-away folder and compiler. The result holds only strings, so it outlives the folder,
// which is removed on return.
CompileResult CompileSource(std::string_view source) {
    TempFolder folder;
    ScriptCompiler compiler;
    return CompileSource(compiler, folder, source);
}

}  // namespace ts8840::script::testing
