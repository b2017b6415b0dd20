// The example scripts end to end: the built program's console on the emulated kit runs each one from a copy
// of the examples folder, answering its dialogs from standard input.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "script_test_support.h"
#include "tests/support/run_program.h"

namespace ts8840::script {
namespace {

using testing::TempFolder;
using ts8840::testing::RunProgram;

struct ExampleCase {
    const char* name;
    const char* script;
    std::string answers;
    std::string output;
};

void PrintTo(const ExampleCase& row, std::ostream* os) {
    *os << row.name;
}

class ExampleScriptTest : public ::testing::TestWithParam<ExampleCase> {
protected:
    void SetUp() override {
        std::filesystem::copy(TS8840_EXAMPLES_FOLDER, m_folder.Path(),
                              std::filesystem::copy_options::recursive);
    }
    TempFolder m_folder;
};

TEST_P(ExampleScriptTest, RunsThroughTheConsole) {
    const std::string path = (m_folder.Path() / GetParam().script).string();
    const auto run =
        RunProgram({"--emulator", "console"}, "run " + path + "\n" + GetParam().answers + "quit\n");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, GetParam().output);
    EXPECT_EQ(run.err, "");
}

INSTANTIATE_TEST_SUITE_P(
    Examples, ExampleScriptTest,
    ::testing::Values(
        ExampleCase{
            "Hello", "hello.ksc", "",
            "Script running...\nHello from the kit\nCounting down: 3 2 1 lift-off\n0xFFFE in hexadecimal\n"
            "-2 as a signed number\n1111111111111110 in binary\n0.500 as a fraction\nScript finished\n"},
        ExampleCase{"Registers", "registers.ksc", "",
                    "Script running...\nRegister $10 = $A510\nRegister $11 = $A511\nRegister $12 = $A512\n"
                    "Register $13 = $A513\nRegister $14 = $A514\nRegister $15 = $A515\nRegister $16 = $A516\n"
                    "Register $17 = $A517\nLow byte of register $20: $34\nScript finished\n"},
        ExampleCase{
            "DialogsAnsweredNoAndAValue", "dialogs.ksc", "\nn\n0x2A\n",
            "Script running...\n"
            "Script Message-Script Paused: The script will now ask two questions [Enter: OK, a: Cancel]\n"
            "Script Message-Script Paused: Use header 2 for the next test? [y: Yes, n: No, a: Abort]\n"
            "Header 1 kept\n"
            "Script Message-Script Paused: Level to use (now 100) [Enter: 100, a: Abort]\n"
            "Level set to 42\nThat is $002A\nScript finished\n"},
        ExampleCase{
            "DialogsAnsweredYesAndTheDefault", "dialogs.ksc", "\ny\n\n",
            "Script running...\n"
            "Script Message-Script Paused: The script will now ask two questions [Enter: OK, a: Cancel]\n"
            "Script Message-Script Paused: Use header 2 for the next test? [y: Yes, n: No, a: Abort]\n"
            "Header 2 chosen\n"
            "Script Message-Script Paused: Level to use (now 100) [Enter: 100, a: Abort]\n"
            "Level set to 100\nThat is $0064\nScript finished\n"},
        ExampleCase{
            "DialogsAborted", "dialogs.ksc", "\na\n",
            "Script running...\n"
            "Script Message-Script Paused: The script will now ask two questions [Enter: OK, a: Cancel]\n"
            "Script Message-Script Paused: Use header 2 for the next test? [y: Yes, n: No, a: Abort]\n"
            "Script aborted at line 7\n"},
        ExampleCase{"Wave", "wave.ksc", "",
                    "Script running...\nOpened wav file, sample rate 8000 ,mono,  64 samples\n"
                    "Samples in ramp.wav: 64\nSum of the ramp steps: 2016\nScript finished\n"},
        ExampleCase{"TextData", "text_data.ksc", "",
                    "Script running...\nOpened text file, 4 data\n4 gains in gains.txt\nGain $0010 written\n"
                    "Gain $0020 written\nGain $01F4 written\nGain $0100 written\nSum of the gains: $0324\n"
                    "Script finished\n"}));

TEST(ConsoleRun, CommandsGoOnBetweenRuns) {
    TempFolder folder;
    std::filesystem::copy(TS8840_EXAMPLES_FOLDER, folder.Path(), std::filesystem::copy_options::recursive);
    const std::string registers = (folder.Path() / "registers.ksc").string();
    const auto run = RunProgram({"--emulator", "console"}, "run " + registers + "\nread16 17\nrun " +
                                                               (folder.Path() / "hello.ksc").string() +
                                                               "\nwrite16 17 0\nread16 17\nrun\nquit\n");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::string hello =
        "Script running...\nHello from the kit\nCounting down: 3 2 1 lift-off\n0xFFFE in hexadecimal\n"
        "-2 as a signed number\n1111111111111110 in binary\n0.500 as a fraction\nScript finished\n";
    EXPECT_EQ(run.out.substr(run.out.find("Script finished\n") + 16),
              "A517\n" + hello + "ok\n0000\nError - A file name is needed\n");
}

}  // namespace
}  // namespace ts8840::script
