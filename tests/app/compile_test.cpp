// `ts8840 compile` end to end: the built program on a script file, no kit.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/run_program.h"

namespace ts8840::app {
namespace {

using ts8840::testing::RunProgram;

std::string WriteScript(const std::string& name, const std::string& text) {
    // The file goes into the system temp folder and overwrites any file left by an earlier run.
    // Binary mode keeps "\n" as written.
    const std::filesystem::path path = std::filesystem::temp_directory_path() / name;
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
}

TEST(CompileCommand, AGoodScriptPrintsNothingAndItsWordsOnRequest) {
    // A label line and a jump back to that label.
    const std::string path = WriteScript("ts8840_good.ksc", "start\tcls\n\tjmp start\n");
    const auto quiet = RunProgram({"compile", path}, "");
    EXPECT_EQ(quiet.exitCode, 0) << quiet.err;
    // A successful compile without --words prints nothing at all.
    EXPECT_EQ(quiet.out, "");
    const auto words = RunProgram({"compile", path, "--words"}, "");
    EXPECT_EQ(words.exitCode, 0) << words.err;
    // The test checks only that the --words output contains a "data" line of its own.
    EXPECT_NE(words.out.find("\ndata\n"), std::string::npos) << words.out;
}

TEST(CompileCommand, ErrorsAndAMissingFileEndWithStatusOne) {
    const auto missing = RunProgram({"compile", "/nonexistent/script.ksc"}, "");
    EXPECT_EQ(missing.exitCode, 1);
    // The message is compared exactly, including its trailing newline.
    EXPECT_EQ(missing.err, "Error - Unable to open file\n");
    // A jump to a label the script never defines must fail to compile.
    const std::string path = WriteScript("ts8840_bad.ksc", "\tjmp nowhere\n");
    const auto bad = RunProgram({"compile", path}, "");
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_FALSE(bad.err.empty());
    // Error text carries no carriage return, so it prints cleanly on any console.
    EXPECT_EQ(bad.err.find('\r'), std::string::npos);
}

}  // namespace
}  // namespace ts8840::app
