// Tests of the compile command: its output with and without --words, its errors, and its exit status.
#include "script/compile_command.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "script_test_support.h"

namespace ts8840::script {
namespace {

using testing::TempFolder;

// Runs the command inside a temporary folder, where it writes its debug listing.
class CompileCommandTest : public ::testing::Test {
protected:
    // The command writes debug_file.txt to the current folder, so each test works inside its own
    // temporary folder, and TearDown changes back before the members are destroyed and the folder
    // is removed.
    void SetUp() override {
        m_previous = std::filesystem::current_path();
        std::filesystem::current_path(m_folder.Path());
    }
    void TearDown() override { std::filesystem::current_path(m_previous); }

    // Writes the source to script.ksc in the folder and returns the command's exit status, with
    // its output captured in m_out and m_err.
    int Run(std::string_view source, bool words) {
        const auto path = m_folder.Write("script.ksc", source);
        return RunCompileCommand(path.string(), words, m_out, m_err);
    }

    TempFolder m_folder;
    std::filesystem::path m_previous;
    std::ostringstream m_out;
    std::ostringstream m_err;
};

TEST_F(CompileCommandTest, WordsListsCommandsThenDataPairs) {
    // With words on, each command is a line of seven hex words, then a line reading data, then one
    // location-value pair per line: n, declared first, sits at 1 with 5, and m, which has no
    // value, at 0 with FFFF. add #1 n reads 000B, then 0001 0001, then 0002 0001, then 0009 after
    // the last parameter.
    EXPECT_EQ(Run("n word 5\nm word\n add #1 n\n stop\n", true), 0);
    EXPECT_EQ(m_out.str(),
              "000B 0001 0001 0002 0001 0009 0000\n"
              "0035 0009 0000 0000 0000 0000 0000\n"
              "data\n"
              "0001 0005\n"
              "0000 FFFF\n");
    EXPECT_EQ(m_err.str(), "");
    // 15 characters: Command table is 13, plus CR and LF.
    EXPECT_EQ(m_folder.Read("debug_file.txt").substr(0, 15), "Command table\r\n");
}

TEST_F(CompileCommandTest, WithoutWordsPrintsNothing) {
    EXPECT_EQ(Run(" stop\n", false), 0);
    EXPECT_EQ(m_out.str(), "");
    EXPECT_EQ(m_err.str(), "");
}

TEST_F(CompileCommandTest, EmptyScriptHasOnlyTheDataLine) {
    EXPECT_EQ(Run("", true), 0);
    EXPECT_EQ(m_out.str(), "data\n");
}

TEST_F(CompileCommandTest, ErrorsOnePerLineWithoutCrLf) {
    EXPECT_EQ(Run(" foo\n endif\nx word -1\n", true), 1);
    EXPECT_EQ(m_err.str(),
              "Line 3: Error variables are unsigned\n"
              "Line 1: Error unrecognised command\n"
              "Line 2: Error endif/endwhile without matching if/while\n");
    EXPECT_EQ(m_out.str(), "");
    EXPECT_FALSE(m_folder.Read("debug_file.txt").empty());
}

TEST_F(CompileCommandTest, MissingFile) {
    EXPECT_EQ(RunCompileCommand((m_folder.Path() / "missing.ksc").string(), true, m_out, m_err), 1);
    EXPECT_EQ(m_err.str(), "Error - Unable to open file\n");
    EXPECT_EQ(m_out.str(), "");
}

// 4096 commands is the largest script accepted; one more gives the size error and status 1, with
// nothing on stdout even with words on.
TEST_F(CompileCommandTest, At4096CommandsTheScriptIsAccepted) {
    std::string source;
    for (int i = 0; i < 4096; ++i) {
        source += " cls\n";
    }
    EXPECT_EQ(Run(source, false), 0);
    EXPECT_EQ(m_err.str(), "");
}

TEST_F(CompileCommandTest, Above4096CommandsTheScriptIsTooLarge) {
    std::string source;
    for (int i = 0; i < 4097; ++i) {
        source += " cls\n";
    }
    EXPECT_EQ(Run(source, true), 1);
    EXPECT_EQ(m_err.str(), "Error Script too large\n");
    EXPECT_EQ(m_out.str(), "");
}

}  // namespace
}  // namespace ts8840::script
