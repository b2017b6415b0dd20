// Whole runs on the emulated kit through the real binding, in the console's form (results lines printed,
// dialogs answered by input lines): what each command of the kit's script machine does, its run-time errors,
// the dialogs and the value entry, data files, and what the Script Handler lists for compile errors, a script
// too large, a file that cannot be opened. The kit's own frames (download, start, stop) are checked at the
// end.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "kit/kit_interface.h"
#include "script/script_console.h"
#include "script/script_session.h"
#include "script_test_support.h"
#include "sim/kitsim_control.h"
#include "tests/support/emulated_kit.h"
#include "tests/support/run_program.h"

namespace ts8840::script {
namespace {

using testing::TempFolder;
using ts8840::testing::EmulatedKitSession;

// The first and last console lines of a run that finishes; runs that end in an error have no
// kFinished.
constexpr const char* kRunning = "Script running...\n";
constexpr const char* kFinished = "Script finished\n";

// Runs a script file on a freshly started kit; what the console printed.
std::string RunFile(const std::filesystem::path& path, const std::string& input, bool* kitFailed = nullptr) {
    // Each run gets its own kit interface, opened anew on the emulated kit. EXPECT is used rather
    // than ASSERT because this function returns a value.
    kit::CKitInterface kit;
    EXPECT_TRUE(EmulatedKitSession::OpenRunning(kit));
    // The input lines answer the dialogs in order. An empty input ends at once, which the entry
    // rows treat as an abort.
    std::istringstream in(input);
    std::ostringstream out;
    ScriptConsole console(kit);
    // kitFailed is set only when the caller passes a flag, and is true only for kKitFailed.
    const ConsoleRunResult result = console.Run(path.string(), in, out);
    if (kitFailed != nullptr) {
        *kitFailed = result == ConsoleRunResult::kKitFailed;
    }
    return out.str();
}

// Base of the run tests. m_session is declared first, so it is built before the folder and
// destroyed after it.
class ScriptRunFixture {
protected:
    // Each call writes test.ksc into the test's folder again; data files the test writes into that
    // folder are the ones the script opens by bare name.
    std::string RunScript(const std::string& source, const std::string& input = {}) {
        return RunFile(m_folder.Write("test.ksc", source), input);
    }
    EmulatedKitSession m_session;
    TempFolder m_folder;
};

// One command row: source is the whole script and input holds the dialog answers.
struct RunCase {
    const char* name;
    std::string source;
    std::string input;
    std::string output;  // between "Script running..." and the last line, which is "Script finished" here
};

void PrintTo(const RunCase& row, std::ostream* os) {
    *os << row.name;
}

class CommandTest : public ScriptRunFixture, public ::testing::TestWithParam<RunCase> {};

// The output must be exactly the running line, the row's lines and the finished line; a missing or
// extra line fails the row.
TEST_P(CommandTest, RunsAsDocumented) {
    EXPECT_EQ(RunScript(GetParam().source, GetParam().input), kRunning + GetParam().output + kFinished);
}

// Twelve conditional jumps of a against b, each listing T when taken and F when not.
std::string ConditionScript(const char* a, const char* b, bool calls) {
    // This order fixes the order of the letters in the expected strings.
    const char* conditions[] = {"=", "!=", ">", "<", ">=", "<=", "&", "|", "^", "!&", "!|", "!^"};
    // z is only the target of the copy on each n label line, which changes nothing the script
    // shows.
    std::string source = std::string("a word ") + a + "\nb word " + b + "\nz word 0\n";
    int n = 0;
    for (const char* condition : conditions) {
        const std::string index = std::to_string(n++);
        if (calls) {
            // Calling form: a taken call runs mark, which prints T, before the "." printed every
            // time. So a taken call gives "T." and one not taken gives ".".
            source += std::string(" jsrc a ") + condition + " b mark\n disp \".\\c\"\n";
        } else {
            // Jumping form: a taken jump skips "F" and goes to tN, which prints T. A jump not
            // taken prints F, then goes to nN past the T.
            source += std::string(" jmpc a ") + condition + " b t" + index + "\n disp \"F\\c\"\n jmp n" +
                      index + "\nt" + index + " disp \"T\\c\"\nn" + index + " copy 0 z\n";
        }
    }
    // The empty disp closes the continued line, and stop keeps mark from running except through a
    // call.
    source += " disp \"\"\n stop\nmark disp \"T\\c\"\n return\n";
    return source;
}

// Worked results. sub 10 from 8 wraps to 65534, $FFFF plus 2 wraps to 1, and ones gives 8, the set
// bits of $00FF. Shifts keep 16 bits: $8001 lsr 1 is $4000, lsl 4 then loses the bit, and asr 3 of
// $8000 fills with the sign to $F000. For 5 against 3: = F, != T, > T, < F, >= T, <= F, & T (5 & 3
// = 1), | T, ^ T, !& F, !| F, !^ F. $FFFF against 1 gives the same letters, so comparisons are
// unsigned. arr[i++] sums 10 + 20 + 30, with i ending at 3, and arr[i--] at i = 2 writes arr[2].
INSTANTIATE_TEST_SUITE_P(
    Commands, CommandTest,
    ::testing::Values(
        RunCase{"TextOutputContinuesAfterBackslashC",
                " disp \"a\\c\"\n disp \"%u\\c\" 7\n disp \"b\"\n disp \"next\"\n stop\n", "", "a7b\nnext\n"},
        RunCase{"Arithmetic",
                "x word 5\ny word 3\n add y x\n disp \"%u\" x\n sub 10 x\n disp \"%u\" x\n and $F0F0 x\n"
                " disp \"$%04X\" x\n or $000F x\n xor $FFFF x\n disp \"$%04X\" x\n copy $FFFF x\n add 2 x\n"
                " disp \"%u\" x\n ones $00FF x\n disp \"%u\" x\n stop\n",
                "", "8\n65534\n$F0F0\n$0F00\n1\n8\n"},
        RunCase{
            "Shifts",
            "x word $8001\n lsr 1 x\n disp \"$%04X\" x\n lsl 4 x\n disp \"$%04X\" x\n copy $8000 x\n"
            " asr 3 x\n disp \"$%04X\" x\n asl 1 x\n disp \"$%04X\" x\n lsr 16 x\n disp \"%u\" x\n stop\n",
            "", "$4000\n$0000\n$F000\n$E000\n0\n"},
        RunCase{"ConditionalJumps", ConditionScript("5", "3", false), "", "FTTFTFTTTFFF\n"},
        RunCase{"ConditionalJumpsOfEqualValues", ConditionScript("6", "6", false), "", "TFFFTTTTFFFT\n"},
        RunCase{"ComparisonsAreUnsigned", ConditionScript("$FFFF", "1", false), "", "FTTFTFTTTFFF\n"},
        RunCase{"ConditionalCalls", ConditionScript("5", "3", true), "", ".T.T..T..T.T.T....\n"},
        RunCase{"JmpcWithoutAComparisonAlwaysJumps",
                "x word 0\n jmpc x 1 there\n disp \"not here\"\nthere disp \"there\"\n stop\n", "",
                "there\n"},
        RunCase{
            "IfElseifElseAndWhile",
            "n word 10\nsum word 0\n while n > 0\n add n sum\n sub 1 n\n endwhile\n if sum = 55\n"
            " disp \"sum %u\" sum\n elseif sum = 0\n disp \"zero\"\n else\n disp \"other\"\n endif\n stop\n",
            "", "sum 55\n"},
        RunCase{
            "IndexedData",
            "i word 0\nx word 0\narr word 10 20 30\n copy arr[i++] x\n add arr[i++] x\n add arr[i++] x\n"
            " disp \"%u\" x\n disp \"i=%u\" i\n sub 1 i\n copy 7 arr[i--]\n copy arr[2] x\n disp \"%u\" x\n"
            " disp \"i=%u\" i\n stop\n",
            "", "60\ni=3\n7\ni=1\n"},
        RunCase{"CallsAndReturns",
                " jsr outer\n disp \"back at the top\"\n stop\nouter disp \"in outer\"\n jsr inner\n"
                " disp \"outer again\"\n return\ninner disp \"in inner\"\n return\n",
                "", "in outer\nin inner\nouter again\nback at the top\n"},
        RunCase{"DebugOutputOfDataWrites", "x word 0\n logon\n copy 5 x\n logoff\n copy 6 x\n stop\n", "",
                "DBG - 0 = 5\n"},
        RunCase{"ClearLeavesTheConsoleAsItIs", " disp \"a\"\n cls\n disp \"b\"\n stop\n", "", "a\nb\n"},
        RunCase{"DelaysPass", " delay 30\n microdelay 200\n disp \"after\"\n stop\n", "", "after\n"},
        RunCase{"KitTime",
                "t word 0\n settime 1000\n gettime t\n if t >= 1000\n disp \"ok\"\n endif\n stop\n", "",
                "ok\n"},
        RunCase{"PortsAndDevice",
                "x word 0\n port 2\n portc $FFFE\n portw 1\n portr $00F1\n getport x\n disp \"$%04X\" x\n "
                "device 2\n"
                " getdevice x\n disp \"device %u\" x\n stop\n",
                "", "$00F1\ndevice 2\n"},
        RunCase{"RegistersOfTheQx210OnHeader1",
                "x word 0\n write $A5 *$11 1\n read *$E1 x 1\n disp \"$%02X\" x\n write 0 *$10 1\n read *$11 "
                "x 1\n"
                " disp \"$%02X\" x\n write $81 *$12 1\n port 2\n portc $FFFE\n portw 1\n portw 0\n read *$12 "
                "x 1\n"
                " disp \"$%02X\" x\n stop\n",
                "", "$A5\n$00\n$00\n"},
        RunCase{"TimerInterrupt",
                "flag word 0\n setvect 0 isr\n settimer 2\n starttimer\n intson\nwait jmpc flag = 0 wait\n"
                " stoptimer\n disp \"interrupt taken\"\n stop\nisr copy 1 flag\n rfi\n",
                "", "interrupt taken\n"},
        RunCase{"StaticBuffers",
                "x word 0\nn word 0\nv word $1234\npair word $00FF $00FF\n bufcfg 4 2\n bufopenw 0 n\n"
                " disp \"size %u\" n\n bufwrite 0 v\n bufwrite 0 pair 2\n bufopenr 0 n\n disp \"fill %u\" n\n"
                " bufread 0 x\n disp \"$%04X\" x\n stop\n",
                "", "size 4\nfill 3\n$1234\n"},
        RunCase{"MessageBoxOk", " dialog \"Ready? %u\" 3\n disp \"go\"\n stop\n", "\n",
                "Script Message-Script Paused: Ready? 3 [Enter: OK, a: Cancel]\ngo\n"},
        RunCase{"YesNoYes", "v word 0\n dialogyesno \"Sure?\" v\n disp \"%u\" v\n stop\n", "y\n",
                "Script Message-Script Paused: Sure? [y: Yes, n: No, a: Abort]\n1\n"},
        RunCase{"YesNoNo", "v word 7\n dialogyesno \"Sure?\" v\n disp \"%u\" v\n stop\n", "n\n",
                "Script Message-Script Paused: Sure? [y: Yes, n: No, a: Abort]\n0\n"}));

// ---- Run-time errors: the last line is the error with the failing command's line ----

struct ErrorCase {
    // One run-time error row; the error line names the line of the failing command.
    const char* name;
    std::string source;
    std::string output;  // everything after "Script running..."
};

void PrintTo(const ErrorCase& row, std::ostream* os) {
    *os << row.name;
}

class RunTimeErrorTest : public ScriptRunFixture, public ::testing::TestWithParam<ErrorCase> {};

TEST_P(RunTimeErrorTest, EndsTheRunWithItsLine) {
    // one.txt holds a single value, so the second filer of ReadPastEndOfFile has nothing left to
    // read.
    m_folder.Write("one.txt", "1\n");
    EXPECT_EQ(RunScript(GetParam().source), kRunning + GetParam().output);
}

// Kit errors read "Error <text> at line N" and end the run with no finished line. The Script
// Handler's own errors, about opening files and scan formats, name no line. rec jsr rec recurses
// until the stack overflows, and return with no call underflows it. x is a data label, so it is no
// jump destination, and i = 20000 is past the data. "%5.2f" with a missing file gives the
// scan-format error, so the format is judged before the file is tried.
INSTANTIATE_TEST_SUITE_P(
    Errors, RunTimeErrorTest,
    ::testing::Values(
        ErrorCase{"InvalidOpcode", " disp \"before\"\n else\n disp \"after\"\n stop\n",
                  "before\nError Invalid opcode at line 2\n"},
        ErrorCase{"DataIndexOutOfRange", "i word 20000\nx word 0\n copy x[i] x\n stop\n",
                  "Error Data index out of range at line 3\n"},
        ErrorCase{"StackOverflow", "rec jsr rec\n", "Error Stack overflow at line 1\n"},
        ErrorCase{"StackUnderflow", " disp \"x\"\n return\n", "x\nError Stack underflow at line 2\n"},
        ErrorCase{"InvalidJumpDestination", "x word 0\n jmpc x = 0 x\n stop\n",
                  "Error Invalid jump destination at line 2\n"},
        ErrorCase{"ReadPastEndOfFile",
                  "n word 0\nx word 0\n fopenr \"one.txt\" \"%d\" n\n filer x\n filer x\n stop\n",
                  "Opened text file, 1 data\nError Attempt to read past end of file at line 5\n"},
        ErrorCase{"ReadWithoutAFile", "x word 0\n filer x\n stop\n",
                  "Error Attempt to read past end of file at line 2\n"},
        ErrorCase{"StaticBuffersTooLarge", " bufcfg 5000\n stop\n",
                  "Error Static buffers allocation exceeds allowed size at line 1\n"},
        ErrorCase{"StaticBufferNotConfigured", " bufopenr 1\n stop\n",
                  "Error Invalid static buffer specification at line 1\n"},
        ErrorCase{"StaticBufferWrittenPastItsEnd",
                  "v word 1\n bufcfg 2\n bufopenw 0\n bufwrite 0 v 3\n stop\n",
                  "Error Attempt to write past end of static buffer at line 4\n"},
        ErrorCase{
            "StaticBufferReadPastItsEnd",
            "x word 0\nv word 5\n bufcfg 2\n bufopenw 0\n bufwrite 0 v\n bufopenr 0\n bufread 0 x 2\n stop\n",
            "Error Attempt to read past end of static buffer at line 7\n"},
        ErrorCase{"StaticBufferNotOpenForReading", "x word 0\n bufcfg 2\n bufread 0 x\n stop\n",
                  "Error Static buffer not open for reading at line 3\n"},
        ErrorCase{"StaticBufferNotOpenForWriting", "v word 5\n bufcfg 2\n bufwrite 0 v\n stop\n",
                  "Error Static buffer not open for writing at line 3\n"},
        ErrorCase{"UplinkSpace", " waituplink 5000\n stop\n",
                  "Error Uplink buffer is smaller than requested space at line 1\n"},
        ErrorCase{"DataFileThatCannotBeOpened", "n word 0\n fopenr \"missing.txt\" \"%d\" n\n stop\n",
                  "Error: Unable to open file: missing.txt\n"},
        ErrorCase{"ScanFormatThatIsNotOneInteger", "n word 0\n fopenr \"one.txt\" \"%s\" n\n stop\n",
                  "Error: Invalid scan format: %s\n"},
        ErrorCase{"ScanFormatOfAMissingFile", "n word 0\n fopenr \"missing.txt\" \"%5.2f\" n\n stop\n",
                  "Error: Invalid scan format: %5.2f\n"}));

// ---- The value-entry dialog ----

constexpr const char* kEntryScript = "v word 0\n dialogentry \"Value?\" v\n disp \"got %u\" v\n stop\n";
// The prompt up to its default text; Prompt adds the default and the Abort choice.
constexpr const char* kEntryPrompt = "Script Message-Script Paused: Value? [Enter: ";

// input holds the typed lines; output is everything after "Script running...".
struct EntryCase {
    const char* name;
    std::string input;
    std::string output;  // after "Script running..."
};

void PrintTo(const EntryCase& row, std::ostream* os) {
    *os << row.name;
}

class ValueEntryTest : public ScriptRunFixture, public ::testing::TestWithParam<EntryCase> {};

TEST_P(ValueEntryTest, AcceptsAsksAgainOrAborts) {
    EXPECT_EQ(RunScript(kEntryScript, GetParam().input), kRunning + GetParam().output);
}

// After a refused entry the prompt returns with what was typed as its default, for example
// Prompt("70000").
std::string Prompt(const std::string& text) {
    return kEntryPrompt + text + ", a: Abort]\n";
}

INSTANTIATE_TEST_SUITE_P(
    Entries, ValueEntryTest,
    ::testing::Values(
        EntryCase{"DollarHexadecimal", "$1F\n", Prompt("0") + "got 31\n" + kFinished},
        EntryCase{"ZeroXHexadecimal", "0x1f\n", Prompt("0") + "got 31\n" + kFinished},
        EntryCase{"TheDefaultWithEnter", "\n", Prompt("0") + "got 0\n" + kFinished},
        EntryCase{"NegativeIsSentAsTwosComplement", "-5\n", Prompt("0") + "got 65531\n" + kFinished},
        EntryCase{"OutOfRangeAsksAgain", "70000\n5\n",
                  Prompt("0") + "Error - Value out of range.\n" + Prompt("70000") + "got 5\n" + kFinished},
        EntryCase{
            "BelowTheLowestAsksAgain", "-32678\n-32677\n",
            Prompt("0") + "Error - Value out of range.\n" + Prompt("-32678") + "got 32859\n" + kFinished},
        EntryCase{"NotAnIntegerAsksAgain", "12a\n7\n",
                  Prompt("0") + "Error - Value must be hexadecimal or integer\n" + Prompt("12a") + "got 7\n" +
                      kFinished},
        EntryCase{"NotHexadecimalAborts", "$XYZ\n",
                  Prompt("0") + "Error - Value must be hexadecimal or integer\nScript aborted at line 2\n"},
        EntryCase{"AbortAborts", "a\n", Prompt("0") + "Script aborted at line 2\n"},
        EntryCase{"TheEndOfTheInputAborts", "", Prompt("0") + "Script aborted at line 2\n"}));

class ScriptRunTest : public ScriptRunFixture, public ::testing::Test {};

// The default offered is in the string's own notation. "%x" of $1F offers "$1f", which Enter
// accepts as 31. "%4b" of 5 offers "0b0101", which is refused as a value, so the prompt returns
// until 9 is typed.
TEST_F(ScriptRunTest, TheEntryStartsInTheStringsNotation) {
    EXPECT_EQ(RunScript("v word $1F\n dialogentry \"Hex %x\" v\n disp \"got %u\" v\n stop\n", "\n"),
              std::string(kRunning) +
                  "Script Message-Script Paused: Hex 1f [Enter: $1f, a: Abort]\ngot 31\n" + kFinished);
    // A binary default is refused as it stands; the user types a value.
    EXPECT_EQ(RunScript("v word 5\n dialogentry \"Bits %4b\" v\n disp \"got %u\" v\n stop\n", "\n9\n"),
              std::string(kRunning) + "Script Message-Script Paused: Bits 0101 [Enter: 0b0101, a: Abort]\n" +
                  "Error - Value must be hexadecimal or integer\n" +
                  "Script Message-Script Paused: Bits 0101 [Enter: 0b0101, a: Abort]\ngot 9\n" + kFinished);
}

// "%d" cannot give a default entry, so no prompt is shown. The error is listed, the run goes on,
// and v then reads 0 rather than its 4.
TEST_F(ScriptRunTest, AStringThatCannotShowAValueIsListedAndTheScriptGoesOn) {
    EXPECT_EQ(
        RunScript("v word 4\n dialogentry \"Bad %d\" v\n disp \"got %u\" v\n stop\n"),
        std::string(kRunning) + "Error: Invalid type specifier in string 'Bad %d'\ngot 0\n" + kFinished);
}

// Answering "a" cancels the message box, and the abort line names the dialog's line.
TEST_F(ScriptRunTest, CancelInTheMessageBoxAbortsTheScript) {
    EXPECT_EQ(RunScript(" disp \"one\"\n dialog \"Go on?\"\n disp \"two\"\n stop\n", "a\n"),
              std::string(kRunning) + "one\nScript Message-Script Paused: Go on? [Enter: OK, a: Cancel]\n" +
                  "Script aborted at line 2\n");
}

TEST_F(ScriptRunTest, AbortInTheYesNoDialogAbortsTheScript) {
    EXPECT_EQ(RunScript("v word 0\n dialogyesno \"Sure?\" v\n stop\n", "a\n"),
              std::string(kRunning) + "Script Message-Script Paused: Sure? [y: Yes, n: No, a: Abort]\n" +
                  "Script aborted at line 2\n");
}

// Each compile error names its line, "Script running..." is never printed, and the kit's script is
// not running afterwards.
TEST_F(ScriptRunTest, CompileErrorsAreListedAndNothingRuns) {
    EXPECT_EQ(RunScript(" foo\n endif\n stop\n"),
              "Line 1: Error unrecognised command\nLine 2: Error endif/endwhile without matching if/while\n");
    EXPECT_EQ(kitsim_script_running(), 0);
}

// "x word" is data, so the 4097 copies are 4097 commands, one over the limit; the run stops before
// "Script running...".
TEST_F(ScriptRunTest, MoreThan4096CommandsAreTooLarge) {
    std::string source = "x word 0\n";
    for (int i = 0; i < 4097; ++i) {
        source += " copy 1 x\n";
    }
    EXPECT_EQ(RunScript(source), "Error Script too large\n");
}

// 4094 adds, the disp and the stop make exactly 4096 commands, and x counts the adds.
TEST_F(ScriptRunTest, Exactly4096CommandsRun) {
    std::string source = "x word 0\n";
    for (int i = 0; i < 4094; ++i) {
        source += " add 1 x\n";
    }
    source += " disp \"%u\" x\n stop\n";
    EXPECT_EQ(RunScript(source), std::string(kRunning) + "4094\n" + kFinished);
}

TEST_F(ScriptRunTest, Exactly4096CommandsRunAtTheLineSpeedWithShortTimeOuts) {
    // 64 KiB of download frames take the kit half a second at its line speed, twice a read time-out of
    // 250 ms: the check after the download must not take the kit for lost while it is still taking them.
    kitsim_set_wire_model(1, -1);
    kitsim_set_virtual_clock(0);
    kitsim_set_timeout_scale(0.05);
    // 4094 writes, the disp and the stop make 4096 commands. x is never changed, so 0 is shown.
    std::string source = "x word 0\n";
    for (int i = 0; i < 4094; ++i) {
        source += " write $1234 *$20 2\n";
    }
    source += " disp \"%u\" x\n stop\n";
    bool kitFailed = false;
    EXPECT_EQ(RunFile(m_folder.Write("test.ksc", source), "", &kitFailed),
              std::string(kRunning) + "0\n" + kFinished);
    // The run must not have been ended as a kit failure while the kit was still taking the
    // download frames.
    EXPECT_FALSE(kitFailed);
}

TEST_F(ScriptRunTest, Exactly4096CommandsWithoutTheirOwnStopAreTooLarge) {
    // The runner's final stop would be command 4097: nothing is sent to the kit.
    std::string source = "x word 0\n";
    // 4096 adds and no stop.
    for (int i = 0; i < 4096; ++i) {
        source += " add 1 x\n";
    }
    const std::filesystem::path path = m_folder.Write("test.ksc", source);
    kit::CKitInterface kit;
    ASSERT_TRUE(EmulatedKitSession::OpenRunning(kit));
    // The emulator's command count is read before the run, to show that the refused script sent
    // nothing.
    const std::int64_t commandsBefore = kitsim_commands_seen();
    std::istringstream in;
    std::ostringstream out;
    ScriptConsole console(kit);
    // A script too large is the script's error, not the kit's, so the run is kDone.
    EXPECT_EQ(console.Run(path.string(), in, out), ConsoleRunResult::kDone);
    EXPECT_EQ(out.str(), "Error Script too large\n");
    EXPECT_EQ(kitsim_commands_seen(), commandsBefore);
}

TEST_F(ScriptRunTest, Exactly4096CommandsJumpingPastTheirStopAreTooLarge) {
    // 4093 adds, the jmp, the disp and the stop are 4096 commands. end sits after the stop with no
    // command of its own, and the script is refused like the one without its own stop.
    std::string source = "x word 0\n";
    for (int i = 0; i < 4093; ++i) {
        source += " add 1 x\n";
    }
    source += " jmp end\n disp \"%u\" x\n stop\nend\n";
    EXPECT_EQ(RunScript(source), "Error Script too large\n");
}

TEST_F(ScriptRunTest, AScriptNeedingString256IsRefused) {
    std::string source;
    for (int i = 0; i < 256; ++i) {
        source += " disp \"keep" + std::to_string(i) + "\"\n";
    }
    source += " fopenw \"new_log.txt\"\n filew \"x\"\n stop\n";
    EXPECT_EQ(RunScript(source), "Line 257: Error too many strings (at most 256)\n");
    // The refusal comes before anything runs, so the file is never created.
    EXPECT_FALSE(std::filesystem::exists(m_folder.Path() / "new_log.txt"));
}

// Lines of 30, 30, 19 and 30 bytes with their "\r\n", 109 in all, more than the 64-byte limit set
// below.
TEST_F(ScriptRunTest, AWriteThatFailsWhenTheFileIsClosedIsReported) {
    const std::filesystem::path path =
        m_folder.Write("test.ksc",
                       " fopenw \"log.txt\"\n filew \"a line of the log, not short\"\n"
                       " filew \"a line of the log, not short\"\n filew \"a line of the log\"\n"
                       " filew \"a line of the log, not short\"\n stop\n");
    std::string output;
    {
        // The limit lasts only for the run inside this block.
        testing::FileSizeLimit limit(64);
        output = RunFile(path, "");
    }
    // The error takes the place of "Script finished".
    EXPECT_EQ(output, std::string(kRunning) + "Error: Unable to store data: log.txt\n");
}

// A folder stands where each of the three data files would be, and each open is refused with its
// name.
TEST_F(ScriptRunTest, AFolderNamedLikeADataFileDoesNotOpen) {
    for (const char* name : {"data.bin", "data.txt", "data.wav"}) {
        std::filesystem::create_directory(m_folder.Path() / name);
        EXPECT_EQ(
            RunScript(std::string("n word 0\n fopenr \"") + name + "\" \"%d\" n\n disp \"%u\" n\n stop\n"),
            std::string(kRunning) + "Error: Unable to open file: " + name + "\n")
            << name;
    }
}

// A script that cannot be opened gets the console's own message, with no "Script running..." and
// no file name.
TEST_F(ScriptRunTest, AScriptThatCannotBeOpenedIsReported) {
    EXPECT_EQ(RunFile(m_folder.Path() / "none.ksc", ""), "Error - Unable to open file\n");
}

// The quotes around the path are taken off, and the blank inside it is kept.
TEST_F(ScriptRunTest, APathWithBlanksMayBeQuoted) {
    const std::filesystem::path path = m_folder.Write("my script.ksc", " disp \"quoted\"\n stop\n");
    kit::CKitInterface kit;
    ASSERT_TRUE(EmulatedKitSession::OpenRunning(kit));
    ScriptConsole console(kit);
    std::istringstream in;
    std::ostringstream out;
    EXPECT_EQ(console.Run("\"" + path.string() + "\"", in, out), ConsoleRunResult::kDone);
    EXPECT_EQ(out.str(), std::string(kRunning) + "quoted\n" + kFinished);
}

// A script holding only a comment still starts and finishes.
TEST_F(ScriptRunTest, AnEmptyScriptFinishes) {
    EXPECT_EQ(RunScript("; nothing but a comment\n"), std::string(kRunning) + kFinished);
}

// five.txt holds 1 to 5. filerc gives 5 left, and filercs reads 1, 2 and 3 into dest, so dest[2]
// is 3. filetobuf moves the two values left, 4 and 5, into buffer 0, and after that none is left.
TEST_F(ScriptRunTest, FileReadsByCountAndIntoBuffers) {
    m_folder.Write("five.txt", "1\n2\n3\n4\n5\n");
    const std::string output = RunScript(
        "n word 0\nleft word 0\nx word 0\ndest buffer 4\n fopenr \"five.txt\" \"%d\" n\n waitfile 5\n"
        " filerc left\n disp \"left %u\" left\n filercs *dest 3\n copy dest[2] x\n disp \"third %u\" x\n"
        " bufcfg 4\n filetobuf 0\n bufopenr 0 n\n disp \"fill %u\" n\n bufread 0 x\n disp \"fourth %u\" x\n"
        " filerc left\n disp \"left %u\" left\n stop\n");
    // Of the file commands, only fopenr lists a line of its own.
    EXPECT_EQ(output, std::string(kRunning) +
                          "Opened text file, 5 data\nleft 5\nthird 3\nfill 2\nfourth 4\nleft 0\n" +
                          kFinished);
}

// Buffer 0 holds $1234, $00FF, $00FF, and buftofile writes them high byte first. Read back with an
// empty format, the file opens as binary with 3 words. Buffer 1, given 2 words by bufcfg 4 2,
// takes 2 of them.
TEST_F(ScriptRunTest, BufferToFileWritesTheBufferedWords) {
    const std::string output = RunScript(
        "n word 0\nv word $1234\npair word $00FF $00FF\n bufcfg 4 2\n bufopenw 0\n bufwrite 0 v\n"
        " bufwrite 0 pair 2\n fopenw \"buf.bin\"\n buftofile 0 \"%u\"\n fopenr \"buf.bin\" \"\" n\n "
        "filetobuf 1\n"
        " bufopenr 1 n\n disp \"fill %u\" n\n stop\n");
    EXPECT_EQ(output, std::string(kRunning) + "Opened binary file, 3 words\nfill 2\n" + kFinished);
    EXPECT_EQ(m_folder.Read("buf.bin"), std::string("\x12\x34\x00\xFF\x00\xFF", 6));
}

// 300 words are more than the 126 one buffer-to-file request holds, so several requests carry
// them; the file must still be 600 bytes of 01 02 in order.
TEST_F(ScriptRunTest, ALongBufferGoesToTheFileInSeveralRequests) {
    const std::string output = RunScript(
        "v word $0102\nn word 0\n bufcfg 300\n bufopenw 0\n while n < 300\n bufwrite 0 v\n add 1 n\n"
        " endwhile\n fopenw \"big.bin\"\n buftofile 0 \"\"\n stop\n");
    EXPECT_EQ(output, std::string(kRunning) + kFinished);
    std::string expected;
    for (int i = 0; i < 300; ++i) {
        expected += "\x01\x02";
    }
    EXPECT_EQ(m_folder.Read("big.bin"), expected);
}

// The register command sets register 5 of device 2 to $ABCD and reads its low byte back. The
// one-byte write of $1234 keeps $34, which is read back as $0034.
TEST_F(ScriptRunTest, RegisterAccessesGoToTheCurrentDeviceAndIntoTheTrace) {
    kitsim_clear_trace();
    EXPECT_EQ(RunScript("v word 0\n device 2\n register 5 0 $ABCD\n register 5 3 v\n write $1234 *$20 1\n"
                        " read *$20 v 2\n disp \"$%04X\" v\n stop\n"),
              std::string(kRunning) + "$0034\n" + kFinished);
    // Only the current device's register changed; device 1's is still 0.
    EXPECT_EQ(kitsim_get_register(2, 5), 0xABCD);
    EXPECT_EQ(kitsim_get_register(1, 5), 0);
    ASSERT_EQ(kitsim_trace_count(), 4U);
    // The trace lists records newest first: the read of $20, the write to it, the register read,
    // then the register write.
    const struct {
        std::uint8_t read, address;
        std::uint16_t data;
        std::uint8_t bytes;
    } expected[] = {{1, 0x20, 0x0034, 2}, {0, 0x20, 0x0034, 1}, {1, 5, 0x00CD, 1}, {0, 5, 0xABCD, 2}};
    for (std::uint32_t i = 0; i < 4; ++i) {
        KitsimTraceRecord record{};
        ASSERT_TRUE(kitsim_get_trace_record(i, &record));
        EXPECT_EQ(record.header, 2) << i;
        EXPECT_EQ(record.read, expected[i].read) << i;
        EXPECT_EQ(record.address, expected[i].address) << i;
        EXPECT_EQ(record.data, expected[i].data) << i;
        EXPECT_EQ(record.bytesPerAccess, expected[i].bytes) << i;
        EXPECT_EQ(record.accessCount, 1) << i;
        EXPECT_EQ(record.accessNumber, 1) << i;
    }
}

TEST_F(ScriptRunTest, AKitThatStopsAnsweringAtTheEndIsACommunicationFailure) {
    // The download, the check after it and the start are the kit's last five commands: the trace query after
    // the End gets nothing.
    kitsim_set_stop_after(5);
    // The console printed "x" but no finished line, and the run is flagged as a kit failure.
    bool kitFailed = false;
    EXPECT_EQ(RunFile(m_folder.Write("test.ksc", " disp \"x\"\n stop\n"), "", &kitFailed),
              std::string(kRunning) + "x\n");
    EXPECT_TRUE(kitFailed);
}

TEST_F(ScriptRunTest, AKitThatStopsAnsweringDuringTheDownloadIsACommunicationFailure) {
    // Two of the three download frames are taken; the check after the download gets nothing, so the script is
    // never started and nothing waits for its requests.
    kitsim_set_stop_after(2);
    // Nothing is printed, not even the running line.
    bool kitFailed = false;
    EXPECT_EQ(
        RunFile(m_folder.Write("test.ksc", " fopenw \"log.txt\"\n filew \"x\"\n stop\n"), "", &kitFailed),
        "");
    EXPECT_TRUE(kitFailed);
}

// A run stopped by SIGINT or SIGTERM, in the built program: a script that writes a text log for ever. The
// signal aborts the run, the file is finished, then the signal ends the program.
class StopSignalTest : public ScriptRunFixture, public ::testing::TestWithParam<int> {};

TEST_P(StopSignalTest, FinishesEveryFileThenEndsTheProgram) {
    const std::filesystem::path script =
        m_folder.Write("forever.ksc",
                       "n word 0\n fopenw \"log.txt\"\nloop add 1 n\n filew \"item %u of the log\" n\n"
                       " microdelay 20\n jmp loop\n");
    // A pipe feeds the child's standard input, and the parent keeps its write end.
    int input[2] = {-1, -1};
    ASSERT_EQ(pipe(input), 0);
    const std::string program = ts8840::testing::ProgramPath();
    const std::string folder = m_folder.Path().string();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // In the child, standard input comes from the pipe and output and errors go to /dev/null. The
    // working folder is the test's folder, so log.txt is written there. _exit(127) ends the child
    // if chdir or execl fails.
    if (child == 0) {
        const int nothing = open("/dev/null", O_WRONLY);
        dup2(input[0], 0);
        dup2(nothing, 1);
        dup2(nothing, 2);
        close(input[1]);
        if (chdir(folder.c_str()) == 0) {
            execl(program.c_str(), program.c_str(), "--emulator", "console", static_cast<char*>(nullptr));
        }
        _exit(127);
    }
    close(input[0]);
    // One console command starts the script; the pipe stays open, so the console's input does not
    // end during the run.
    const std::string command = "run " + script.string() + "\n";
    ASSERT_EQ(write(input[1], command.data(), command.size()), static_cast<ssize_t>(command.size()));
    const std::filesystem::path log = m_folder.Path() / "log.txt";
    // Waits until the log holds at least 20000 bytes, or 20 s have passed, before the signal. A
    // log still short at the deadline fails the size check below.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::error_code error;
    while ((!std::filesystem::exists(log, error) || std::filesystem::file_size(log, error) < 20000) &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The child must be ended by this same signal, as WIFSIGNALED and WTERMSIG check, not by a
    // normal exit.
    kill(child, GetParam());
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The write end is closed only after the child is reaped.
    close(input[1]);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), GetParam());
    // The log is whole: every item written, each on its line, the last one too.
    const std::string text = m_folder.Read("log.txt");
    ASSERT_GT(text.size(), 20000U);
    // The file must end with a whole line.
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    std::size_t lines = 0;
    // Each "\r\n"-ended line must be the next item, counting from 1, so a lost, repeated or cut
    // item fails.
    for (std::size_t at = 0; at < text.size(); ++lines) {
        const std::size_t end = text.find("\r\n", at);
        ASSERT_NE(end, std::string::npos);
        ASSERT_EQ(text.substr(at, end - at), "item " + std::to_string(lines + 1) + " of the log");
        at = end + 2;
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignalTest, ::testing::Values(SIGINT, SIGTERM),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // Names the two cases after their signal.
                             return std::string(info.param == SIGINT ? "Interrupt" : "Terminate");
                         });

// ---- Abort, as the page does it: messages handled one at a time from a queue ----

// Lists every results line and answers no dialog.
class ListingView : public IScriptSessionView {
public:
    // Clearing and removal are ignored, so lines keeps every line ever appended.
    void ResultsCleared() override {}
    void FirstResultRemoved() override {}
    void LastResultReplaced(const std::string& text, bool) override { lines.back() = text; }
    void ResultAppended(const std::string& text, bool) override { lines.push_back(text); }
    void ControlsChanged(const ScriptControls&) override {}
    void SetSheetLocked(bool) override {}
    // Errors join the same list, after the lines before them.
    void ShowError(const std::string& text) override { lines.push_back(text); }
    void CommunicationFailure() override { failed = true; }
    // Every dialog is accepted: OK, Yes, and the default text as offered.
    bool ScriptMessageBox(const std::string&) override { return true; }
    YesNoAnswer ScriptYesNo(const std::string&) override { return YesNoAnswer::kYes; }
    std::optional<std::string> ScriptEntry(const std::string&, const std::string& text) override {
        return text;
    }
    void Pause(int milliseconds) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }

    std::vector<std::string> lines;
    bool failed = false;
};

// Messages posted by the runner wait here until the test thread takes them one at a time.
class QueuedEvents : public IScriptRunnerEvents {
public:
    // Post may be called from another thread than Take, so both hold the mutex.
    void Post(const ScriptMessage& message) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_messages.push_back(message);
    }
    // The next message, or nothing when none came within 5 s.
    std::optional<ScriptMessage> Take() {
        // Polls every millisecond and holds the lock only to look, so Post is not kept waiting
        // during the sleep.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (!m_messages.empty()) {
                    ScriptMessage message = m_messages.front();
                    m_messages.pop_front();
                    return message;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return std::nullopt;
    }

private:
    std::mutex m_mutex;
    std::deque<ScriptMessage> m_messages;
};

TEST_F(ScriptRunTest, AbortReturnsAtOnceListsEverythingAndTheAbortLine) {
    const std::filesystem::path path =
        m_folder.Write("fast.ksc", "n word 0\nloop add 1 n\n disp \"line %u\" n\n jmp loop\n");
    kit::CKitInterface kit;
    ASSERT_TRUE(EmulatedKitSession::OpenRunning(kit));
    ListingView view;
    QueuedEvents events;
    ScriptSession session(kit, view, events);
    session.ScriptChosen(path, true);
    ASSERT_EQ(session.Run(), RunOutcome::kStarted);
    // Messages are handled only here, on the test thread, until 200 lines are listed.
    while (view.lines.size() < 200) {
        const auto message = events.Take();
        ASSERT_TRUE(message.has_value());
        session.Handle(*message);
    }
    // Abort returns without waiting for the kit.
    session.Abort();
    // Nothing was waited for: the run ends when the kit's End is handled.
    EXPECT_TRUE(session.IsRunning());
    // Messages are handled until the run ends or fails; a Take that times out fails the test.
    while (session.IsRunning() && !session.Failed()) {
        const auto message = events.Take();
        ASSERT_TRUE(message.has_value());
        session.Handle(*message);
    }
    EXPECT_FALSE(view.failed);
    ASSERT_GE(view.lines.size(), 202U);
    EXPECT_EQ(view.lines[0], "Script running...");
    // Every line the kit sent before its End is listed, none lost, then the abort line.
    for (std::size_t i = 1; i + 1 < view.lines.size(); ++i) {
        ASSERT_EQ(view.lines[i], "line " + std::to_string(i)) << i;
    }
    const std::string last = view.lines.back();
    EXPECT_TRUE(last == "Script aborted at line 2" || last == "Script aborted at line 3" ||
                last == "Script aborted at line 4")
        << last;
}

// ---- The kit's side of the frames ----

class KitScriptMachineTest : public ::testing::Test {
protected:
    // The kit is opened and running before each test; the ASSERT here ends the test if that fails.
    void SetUp() override { ASSERT_TRUE(EmulatedKitSession::OpenRunning(m_kit)); }

    // Sends the opcode and words as one frame; the result is true when it was sent.
    bool Send(std::uint8_t opcode, const std::vector<std::uint32_t>& words) {
        return m_kit.SendWordFrame(opcode, words.data(), words.size());
    }
    // Waits for count bytes from the kit (the read time-out is the link's).
    std::vector<std::uint8_t> Receive(std::size_t count) {
        std::vector<std::uint8_t> bytes(count);
        std::size_t received = 0;
        (void)m_kit.Link().ReceiveBytes(bytes.data(), count, &received, true);
        bytes.resize(received);
        return bytes;
    }

    // m_session is declared before m_kit, so it is built first and destroyed last.
    EmulatedKitSession m_session;
    kit::CKitInterface m_kit;
};

using Bytes = std::vector<std::uint8_t>;
// Compiled commands: code, then kind word and value of three parameters.
const std::vector<std::uint32_t> kLoop = {0x14, 0x7, 0, 0x9, 0, 0, 0};
const std::vector<std::uint32_t> kCopyOne = {0x0A, 0x1, 1, 0x2, 0, 0x9, 0};
const std::vector<std::uint32_t> kStop = {0x35, 0, 0, 0, 0, 0, 0};

// Opcodes 8 and 9 download the two commands, 10 starts the script and 11 stops it. The kit answers
// with an End frame, opcode 12, and the script is no longer running.
TEST_F(KitScriptMachineTest, AStopEndsARunningScriptAsAbortedAtItsCommand) {
    ASSERT_TRUE(Send(8, kCopyOne));
    ASSERT_TRUE(Send(9, {0x14, 0x7, 1, 0x9, 0, 0, 0}));
    ASSERT_TRUE(Send(10, {}));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(kitsim_script_running(), 1);
    ASSERT_TRUE(Send(11, {}));
    EXPECT_EQ(Receive(5), (Bytes{0x7E, 12, 1, 0, 1}));
    EXPECT_EQ(kitsim_script_running(), 0);
}

// Without a stop, running past command 0 gives an error frame, opcode 13, instead of an End.
TEST_F(KitScriptMachineTest, RunningPastTheLastCommandIsPcOutOfRange) {
    ASSERT_TRUE(Send(8, kCopyOne));
    ASSERT_TRUE(Send(10, {}));
    EXPECT_EQ(Receive(5), (Bytes{0x7E, 13, 1, 0, 1}));
}

// Each opcode 18 frame is an index then a value. The index 20000 lies past the data words, yet the
// run still ends with an End frame.
TEST_F(KitScriptMachineTest, DataPairsLandInTheDataWords) {
    ASSERT_TRUE(Send(8, kStop));
    ASSERT_TRUE(Send(18, {5, 0xBEEF}));
    ASSERT_TRUE(Send(18, {20000, 1}));
    ASSERT_TRUE(Send(10, {}));
    EXPECT_EQ(Receive(5), (Bytes{0x7E, 12, 0, 0, 0}));
    EXPECT_EQ(kitsim_script_data(5), 0xBEEF);
}

// A download while a script runs stops it, and the kit sends nothing: no byte is pending on the
// link.
TEST_F(KitScriptMachineTest, ANewDownloadReplacesARunningScriptWithoutAWord) {
    ASSERT_TRUE(Send(8, kLoop));
    ASSERT_TRUE(Send(10, {}));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(Send(8, kStop));
    EXPECT_EQ(kitsim_script_running(), 0);
    std::uint32_t pending = 1;
    ASSERT_TRUE(m_kit.Link().PendingCount(&pending));
    EXPECT_EQ(pending, 0U);
}

// The dialog command makes the kit send a message-box frame, opcode 10. The script stays running
// until the answer, opcode 19, comes, and then reaches its stop.
TEST_F(KitScriptMachineTest, TheScriptWaitsForTheAnswerToADialog) {
    ASSERT_TRUE(Send(8, {0x08, 0x6, 3, 0x1, 0x1234, 0x9, 0}));
    ASSERT_TRUE(Send(9, kStop));
    ASSERT_TRUE(Send(10, {}));
    EXPECT_EQ(Receive(5), (Bytes{0x7E, 10, 3, 0x12, 0x34}));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(kitsim_script_running(), 1);
    ASSERT_TRUE(Send(19, {0, 0, 0}));
    EXPECT_EQ(Receive(5), (Bytes{0x7E, 12, 0, 0, 1}));
}

// The kit asks to open a file (5) and is answered with opcode 20, then asks for items (11). The
// opcode 12 answer carries more words than were asked for, so the kit sends an error frame, 13.
TEST_F(KitScriptMachineTest, MoreFileWordsThanAskedForOverflowTheReadBuffer) {
    ASSERT_TRUE(Send(8, {0x03, 0x6, 0, 0x6, 1, 0x9, 0}));
    ASSERT_TRUE(Send(9, {0x05, 0x2, 0, 0x9, 0, 0, 0}));
    ASSERT_TRUE(Send(9, kStop));
    ASSERT_TRUE(Send(10, {}));
    EXPECT_EQ(Receive(4), (Bytes{0x7E, 5, 0, 1}));
    ASSERT_TRUE(Send(20, {0, 1}));
    EXPECT_EQ(Receive(6), (Bytes{0x7E, 11, 0, 0, 0, 1}));
    ASSERT_TRUE(Send(12, {4, 7, 8}));
    EXPECT_EQ(Receive(5), (Bytes{0x7E, 13, 7, 0, 1}));
}

// Starting with nothing downloaded gives an error frame at once.
TEST_F(KitScriptMachineTest, StartingWithNoProgramIsPcOutOfRange) {
    ASSERT_TRUE(Send(10, {}));
    EXPECT_EQ(Receive(5), (Bytes{0x7E, 13, 1, 0, 0}));
}

}  // namespace
}  // namespace ts8840::script
