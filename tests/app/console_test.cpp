// The console end to end: the built program on the emulated kit, fed on standard input.
#include <gtest/gtest.h>

#include <ostream>

#include "tests/support/run_program.h"

namespace ts8840::app {
namespace {

using ts8840::testing::RunProgram;

// Runs the built program in console mode against the emulated kit, with each session's commands on
// standard input, and compares its exit status, standard output and standard error. The
// parameterised cases pair an input with the exact output, one line per command. The other tests
// use environment entries to make the emulator silent at boot, stop answering, or point the
// program at a driver library it cannot load.
struct ConsoleCase {
    const char* name;
    // A friend rather than a member, so aggregate initialisation still fills name, input and out
    // in that order; it makes test logs show the case name instead of the raw bytes.
    friend void PrintTo(const ConsoleCase& c, std::ostream* os) { *os << c.name; }
    std::string input;
    std::string out;
};

class ConsoleTest : public ::testing::TestWithParam<ConsoleCase> {};

TEST_P(ConsoleTest, AnswersEachCommandWithOneLine) {
    // "--emulator" points the program at the emulated kit; the input holds every console line at
    // once.
    const auto run = RunProgram({"--emulator", "console"}, GetParam().input);
    // On failure, standard error is printed to show why the exit status differs.
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, GetParam().out);
}

// Worked cases: an 8-bit write of 1234 keeps only 34; BEEF written with write16 reads back in
// capitals, and a byte read of the same address gives EF; 5 and AB read back padded to four
// digits; 11 written before switching to header 2 reads back again after returning to header 1.
// Validation checks the address before the data and a missing value before a malformed one;
// nothing after quit runs, so its read prints nothing.
INSTANTIATE_TEST_SUITE_P(
    Sessions, ConsoleTest,
    ::testing::Values(
        ConsoleCase{"EightBitWriteKeepsTheLowByte", "write 1F 1234\nread 1F\n", "ok\n34\n"},
        ConsoleCase{"SixteenBitRoundTripInCapitals", "write16 10 beef\nread16 10\nread 10\n",
                    "ok\nBEEF\nEF\n"},
        ConsoleCase{"ReadPadsTheValue", "write16 0 5\nread16 0\nwrite16 1 AB\nread16 1\n",
                    "ok\n0005\nok\n00AB\n"},
        ConsoleCase{"HeadersAreSeparate", "write 2 11\nheader 2\nwrite 2 22\nread 2\nheader 1\nread 2\n",
                    "ok\nok\nok\n22\nok\n11\n"},
        ConsoleCase{"ValidationInItsOrder",
                    "write\nwrite G1 5\nwrite 1\nwrite 1 X\nread\nread 1Z\nreset\nquit\nread 1\n",
                    "Error - A null register address is not valid\n"
                    "Error - Register address must be hexadecimal\n"
                    "Error - Null register data is not valid\n"
                    "Error - Register data must be hexadecimal\n"
                    "Error - A null register address is not valid\n"
                    "Error - Register address must be hexadecimal\n"
                    "ok\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ConsoleInfo, ShowsTheKitAndItsFirmware) {
    // KITSIM_KIT_NAME names the emulated kit; only fixed fragments of the info text are checked,
    // since the variant, version and buffer sizes come from the emulator.
    const auto run = RunProgram({"--emulator", "console"}, "info\n", {"KITSIM_KIT_NAME=BENCH1"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("Name: BENCH1; Variant: "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("KF3370 Version "), std::string::npos);
    EXPECT_NE(run.out.find("Command Buffer Size: "), std::string::npos);
    EXPECT_NE(run.out.find(" commands; Data Buffer Size: "), std::string::npos);
    EXPECT_NE(run.out.find(" words; File Buffer Size: "), std::string::npos);
}

TEST(ConsoleFailures, ASilentBootLoaderPromptsForTheResetButton) {
    // Two silent boot loader polls make the program prompt for the reset button on standard error;
    // the session then continues, and the unwritten register reads 00.
    const auto run = RunProgram({"--emulator", "console"}, "read 0\n", {"KITSIM_BOOT_SILENT_POLLS=2"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "Please press and release Reset button SW1\n");
    EXPECT_EQ(run.out, "00\n");
}

// The start-up's own request for the kit information is the kit's first command.
TEST(ConsoleFailures, AKitThatStopsAnsweringEndsWithStatusTwo) {
    // STOP_AFTER=2 lets start-up's request and the first write be answered, so "ok" is printed
    // once; the second write then times out and the read never runs. The timeout scale shortens
    // the waits.
    const auto run = RunProgram({"--emulator", "console"}, "write 1 1\nwrite 1 2\nread 1\n",
                                {"KITSIM_STOP_AFTER=2", "KITSIM_TIMEOUT_SCALE=0.01"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "ok\n");
    EXPECT_EQ(run.err,
              "Error - Unable to communicate with KT5120 kit\nCheck connections and restart the program\n");
}

// Firmware that answers nothing after its download ends the start-up before any command is read.
TEST(ConsoleFailures, AKitSilentAfterTheDownloadEndsTheStartUp) {
    // With nothing answered, start-up fails, so quit is never read and standard output stays
    // empty.
    const auto run =
        RunProgram({"--emulator", "console"}, "quit\n", {"KITSIM_STOP_AFTER=0", "KITSIM_TIMEOUT_SCALE=0.01"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "Error - Unable to communicate with KT5120 kit\nCheck connections and restart the program\n");
}

TEST(ConsoleFailures, AMissingLibraryEndsWithTheConnectionMessage) {
    // A driver library that cannot be loaded gives the open-connection message rather than the
    // communication one, and nothing on standard output.
    const auto run = RunProgram({"--d2xx", "/nonexistent/libftd2xx.so", "console"}, "info\n");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "Error - Unable to open connection to KT5120 kit\nPlease check connections and retry\n");
}

TEST(ConsoleFailures, TheLibraryCanComeFromTheEnvironment) {
    // TS8840_D2XX supplies the library path without the flag, with the same result; only the start
    // of the message is checked.
    const auto run = RunProgram({"console"}, "info\n", {"TS8840_D2XX=/nonexistent/libftd2xx.so"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("Error - Unable to open connection"), std::string::npos);
}

}  // namespace
}  // namespace ts8840::app
