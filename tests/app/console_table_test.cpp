// The console's command table: "help" lists every command, and every file argument may come in
// double quotes with blanks inside (an unquoted name with blanks still works as the last argument).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "tests/support/run_program.h"

namespace ts8840::app {
namespace {

using ts8840::testing::RunProgram;

// A register-set file that writes $A5 to $1F and reads it back as 16 bits; its other 38 rows are empty.
std::string TwoRowTable() {
    // Rows 1 and 2 carry the write and the read-back. Each row is six lines ending in CRLF,
    // starting with its "Register:NNN" line.
    std::string text =
        "Register:001\r\nGain\r\n1F\r\n04\r\nA5\r\n1\r\n"
        "Register:002\r\nBack\r\n1F\r\n01\r\n\r\n1\r\n";
    // Rows 3 to 40 pad the file to 40 rows in all.
    for (int row = 3; row <= 40; ++row) {
        char name[32];
        // %03d gives three digits, so row 7 becomes "Register:007".
        std::snprintf(name, sizeof name, "Register:%03d\r\n", row);
        text += std::string(name) + "\r\n\r\n00\r\n\r\n0\r\n";
    }
    return text;
}

class ConsoleFileNames : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder name holds blanks, the random seed and the test name, so each test gets its
        // own folder and every path needs quoting or last-argument handling.
        m_folder = std::filesystem::temp_directory_path() /
                   ("ts8840 console " + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                    " " + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_folder);
        // The table's own file name has a blank, so the unquoted form works only when the name is
        // the last argument.
        std::ofstream(m_folder / "two rows.txt", std::ios::binary) << TwoRowTable();
    }
    // remove_all also deletes the trace files the tests create inside the folder.
    void TearDown() override { std::filesystem::remove_all(m_folder); }
    std::string In(const char* name) const { return (m_folder / name).string(); }

    std::filesystem::path m_folder;
};

TEST_F(ConsoleFileNames, TableTakesAQuotedNameAndAnUnquotedOne) {
    // The same file is run twice: first quoted, then bare as the last argument.
    const std::string input = "table \"" + In("two rows.txt") + "\"\ntable " + In("two rows.txt") + "\n";
    const auto run = RunProgram({"--emulator", "console"}, input);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // Each table run prints "ok" and then the 16-bit read-back of $1F, 00A5.
    EXPECT_EQ(run.out, "ok\n00A5\nok\n00A5\n");
}

TEST_F(ConsoleFileNames, TraceTakesAQuotedNameAndAnUnquotedOne) {
    const std::string input =
        "write 1F A5\ntrace \"" + In("quoted trace.txt") + "\"\ntrace " + In("bare trace.txt") + "  \n";
    const auto run = RunProgram({"--emulator", "console"}, input);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // One "ok" for the write, then one for each trace.
    EXPECT_EQ(run.out, "ok\nok\nok\n");
    EXPECT_TRUE(std::filesystem::is_regular_file(In("quoted trace.txt")));
    EXPECT_TRUE(std::filesystem::is_regular_file(In("bare trace.txt")));
}

TEST_F(ConsoleFileNames, AQuotedNameWithoutAFileIsStillRefused) {
    const auto run =
        RunProgram({"--emulator", "console"}, "table \"" + In("no such.txt") + "\"\ntable \"\"\n");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // A missing file and a missing name give different messages, and neither ends the console, so
    // the exit code stays 0.
    EXPECT_EQ(run.out, "Error - Unable to open config file\nError - A file name is needed\n");
}

TEST(ConsoleHelp, ListsEveryCommandWithOneLineEach) {
    // The read after help shows the console still takes commands. It yields 00 because nothing was
    // written to $1F in this run.
    const auto run = RunProgram({"--emulator", "console"}, "help\nread 1F\n");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The expected text is matched exactly, so adding or rewording a command means changing this
    // string. Descriptions start in column 25.
    EXPECT_EQ(run.out,
              "info                    the kit's name, variant, firmware version and buffer sizes\n"
              "header 1|2              the H-WIRE header of the commands that follow\n"
              "write ADDR DATA         8-bit register write\n"
              "write16 ADDR DATA       16-bit register write\n"
              "read ADDR               8-bit register read\n"
              "read16 ADDR             16-bit register read\n"
              "reset                   general reset of the target on the current header\n"
              "table FILE              runs the enabled rows of a register-set file\n"
              "trace FILE              saves the kit's whole H-WIRE trace to FILE\n"
              "load FILE               loads a function image into the target\n"
              "load-memory             the target loads the image held in its board's serial memory\n"
              "program STUB IMAGE      thick stub, then IMAGE into the board's serial memory\n"
              "run FILE.ksc            compiles, downloads and runs a kit script; the next lines answer its "
              "dialogs\n"
              "pages                   lists the device pages: key and tab title\n"
              "show KEY [\"LABEL\"]      every field of a device page, or one field's value\n"
              "set KEY \"LABEL\" VALUE   sets a field of a device page as a user would\n"
              "press KEY \"BUTTON\"      presses a button of a device page\n"
              "reg KEY ADDR            the register as the device page composes it\n"
              "setreg KEY ADDR VALUE   sets a register value into the device page\n"
              "writeall KEY            writes every register of the device page\n"
              "quit                    ends the program (so does the end of input)\n"
              "help                    lists the commands\n"
              "A file name with blanks goes in double quotes.\n"
              "00\n");
}

// The device page rows reach the page models on the running kit: a field set, a write, the emulated
// QX210's read-back and lock, a label with blanks in quotes, and the header shared with "header".
TEST(ConsoleDevicePages, DriveTheEmulatedChipThroughThePages) {
    // A label with blanks needs quotes ("Rx 1st Mixer"), while a single word (PLL) works bare. The
    // read of $12 goes through the shared header, not the page.
    const auto run = RunProgram({"--emulator", "console"},
                                "pages\n"
                                "set qx210-2 \"Rx 1st Mixer\" 1\n"
                                "reg qx210-2 12\n"
                                "press qx210-2 \"Write Rx Ctrl Reg\"\n"
                                "read 12\n"
                                "set qx210-1 PLL 1\n"
                                "press qx210-1 \"Write PLL M and N Div Reg\"\n"
                                "press qx210-1 \"Read N PLL Lock Status\"\n"
                                "show qx210-1 \"N PLL Lock Status:\"\n"
                                "press qx210-1 \"Read $E2\"\n"
                                "show qx210-1 \"Rx Control Reg ($E2)\"\n"
                                "show nosuch\n");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The page listing gives one line per page. reg shows the composed 80 before anything is
    // written, and the later read of $12 returns the same 80 once the press has written it. The
    // lock status reads 1, the $E2 read-back shows 80, and an unknown page key only prints an
    // error.
    EXPECT_EQ(run.out,
              "qx210-1  QX210\\QX215 (1)\n"
              "qx210-2  QX210\\QX215 (2)\n"
              "ok\n"
              "80\n"
              "ok\n"
              "80\n"
              "ok\n"
              "ok\n"
              "ok\n"
              "1\n"
              "ok\n"
              "80\n"
              "Error - Unknown device page: nosuch\n");
}

}  // namespace
}  // namespace ts8840::app
