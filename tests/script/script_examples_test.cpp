// The example scripts end to end: the built program's console on the emulated kit runs each one from a copy
// of the examples folder, answering its dialogs from standard input; and the same runs on a kit that stops
// answering at each point of them.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>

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

// A copy of the examples folder, where the runs write their data files.
class ExamplesFolder {
protected:
    ExamplesFolder() {
        std::filesystem::copy(TS8840_EXAMPLES_FOLDER, m_folder.Path(),
                              std::filesystem::copy_options::recursive);
    }
    TempFolder m_folder;
};

class ExampleScriptTest : public ExamplesFolder, public ::testing::TestWithParam<ExampleCase> {};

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

// A kit that stops answering at every point of a run: after the download, at the start, while its script
// waits for a frame of the host (an item count, a data block, a dialog's answer), and at the query after the
// End. Each run ends as a communication failure (status 2), and the file being written is whole: a wave
// file's header counts every sample in it, a text log ends with its last line.
constexpr const char* kLostKit =
    "Error - Unable to communicate with KT5120 kit\nCheck connections and restart the program\n";
constexpr const char* kWaveLog =
    "n word 0\n fopenw \"out.wav\" 8000 1\n while n < 25\n  filew \"%u\" n\n  add 1 n\n endwhile\n"
    " dialog \"Half way\"\n filew \"%u\" n\n stop\n";
constexpr const char* kTextLog =
    "n word 0\n fopenw \"log.txt\"\n while n < 3\n  filew \"item %u of the log\" n\n  add 1 n\n endwhile\n"
    " dialog \"Half way\"\n filew \"item %u of the log\" n\n stop\n";

struct LostKitCase {
    const char* name;
    const char* script;   // an example, or written into the folder as "log.ksc" from source
    const char* source;   // nullptr for an example
    int stopAfter;        // the kit answers this many '~' commands, then nothing
    std::string output;   // what the console printed before the failure
    const char* written;  // the data file written, or nullptr
    std::string content;  // a text file's content, or for a wave file its header's data size and samples
};

void PrintTo(const LostKitCase& row, std::ostream* os) {
    *os << row.name;
}

// A wave file as its header and its length tell it: "data bytes: N, header says M".
std::string WaveShape(const std::string& bytes) {
    if (bytes.size() < 46) {
        return "too short: " + std::to_string(bytes.size());
    }
    const auto field = [&](std::size_t at) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
               static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
    };
    return "data bytes: " + std::to_string(bytes.size() - 46) + ", header says " + std::to_string(field(42)) +
           ", riff says " + std::to_string(field(4));
}

class LostKitTest : public ExamplesFolder, public ::testing::TestWithParam<LostKitCase> {};

class SilentKitTest : public ExamplesFolder, public ::testing::Test {};

TEST_P(LostKitTest, EndsAsACommunicationFailureWithTheFileWhole) {
    const LostKitCase& row = GetParam();
    const std::filesystem::path path =
        row.source == nullptr ? m_folder.Path() / row.script : m_folder.Write(row.script, row.source);
    // A lost kit is found within the link's time-out, here 50 ms.
    const auto run =
        RunProgram({"--emulator", "console"}, "run " + path.string() + "\n\nquit\n",
                   {"KITSIM_STOP_AFTER=" + std::to_string(row.stopAfter), "KITSIM_TIMEOUT_SCALE=0.01"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, row.output);
    EXPECT_EQ(run.err, kLostKit);
    if (row.written == nullptr) {
        return;
    }
    const std::string bytes = m_folder.Read(row.written);
    if (std::string_view(row.written).ends_with(".wav")) {
        EXPECT_EQ(WaveShape(bytes), row.content);
    } else {
        EXPECT_EQ(bytes, row.content);
    }
}

const std::string kTextDataLines = "Script running...\nOpened text file, 4 data\n4 gains in gains.txt\n";
const std::string kWaveLines = "Script running...\nOpened wav file, sample rate 8000 ,mono,  64 samples\n";
const std::string kHalfWay =
    "Script running...\nScript Message-Script Paused: Half way [Enter: OK, a: Cancel]\n";
const std::string kWholeRamp = "data bytes: 128, header says 128, riff says 166";

INSTANTIATE_TEST_SUITE_P(
    StopPoints, LostKitTest,
    ::testing::Values(
        LostKitCase{"TextDataAfterTheDownload", "text_data.ksc", nullptr, 13, "", nullptr, ""},
        LostKitCase{"TextDataAtTheStart", "text_data.ksc", nullptr, 14, "Script running...\n", nullptr, ""},
        LostKitCase{"TextDataAtTheItemCount", "text_data.ksc", nullptr, 15,
                    "Script running...\nOpened text file, 4 data\n", nullptr, ""},
        LostKitCase{"TextDataAtTheDataBlock", "text_data.ksc", nullptr, 16, kTextDataLines, nullptr, ""},
        LostKitCase{"TextDataAfterTheEnd", "text_data.ksc", nullptr, 17,
                    kTextDataLines +
                        "Gain $0010 written\nGain $0020 written\nGain $01F4 written\nGain $0100 written\n"
                        "Sum of the gains: $0324\n",
                    nullptr, ""},
        LostKitCase{"WaveAfterTheDownload", "wave.ksc", nullptr, 19, "", nullptr, ""},
        LostKitCase{"WaveAtTheStart", "wave.ksc", nullptr, 20, "Script running...\n", nullptr, ""},
        LostKitCase{"WaveAtTheItemCount", "wave.ksc", nullptr, 21, kWaveLines, "ramp.wav", kWholeRamp},
        LostKitCase{"WaveAtTheDataBlock", "wave.ksc", nullptr, 22, kWaveLines + "Samples in ramp.wav: 64\n",
                    "ramp.wav", kWholeRamp},
        LostKitCase{"WaveAfterTheEnd", "wave.ksc", nullptr, 23,
                    kWaveLines + "Samples in ramp.wav: 64\nSum of the ramp steps: 2016\n", "ramp.wav",
                    kWholeRamp},
        LostKitCase{"WaveLogAtTheDialogsAnswer", "log.ksc", kWaveLog, 12, kHalfWay, "out.wav",
                    "data bytes: 50, header says 50, riff says 88"},
        LostKitCase{"TextLogAtTheDialogsAnswer", "log.ksc", kTextLog, 12, kHalfWay, "log.txt",
                    "item 0 of the log\r\nitem 1 of the log\r\nitem 2 of the log\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SilentKitTest, ASilentKitThatStillAnswersIsNotLost) {
    // Two seconds without a word from the kit, four times the silence after which it is asked, with a read
    // time-out of 50 ms: the kit answers each time, and the script goes on.
    const std::filesystem::path path =
        m_folder.Write("quiet.ksc", " disp \"before\"\n delay 2000\n disp \"after\"\n stop\n");
    const auto run = RunProgram({"--emulator", "console"}, "run " + path.string() + "\nquit\n",
                                {"KITSIM_TIMEOUT_SCALE=0.01"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "Script running...\nbefore\nafter\nScript finished\n");
    EXPECT_EQ(run.err, "");
}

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
