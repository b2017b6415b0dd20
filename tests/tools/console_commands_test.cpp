// The console's "table" and "trace" commands: on the emulated kit through the real binding, and end to
// end through the built program.
#include "tools/console_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/emulated_kit.h"
#include "tests/support/run_program.h"
#include "tools/atomic_file.h"

namespace ts8840::tools {
namespace {

using Bytes = std::vector<std::uint8_t>;
using ts8840::testing::EmulatedKitSession;

// A folder of its own per test, removed afterwards.
class TempFolder {
public:
    // Parameterised test names contain '/', which is replaced with '_' so the name stays one path
    // component; remove_all clears anything a previous run left behind.
    TempFolder() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = "ts8840_tools_" + std::string(info->test_suite_name()) + "_" + info->name();
        for (char& c : name) {
            c = c == '/' ? '_' : c;
        }
        m_path = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    // Uses the error_code form so the destructor never throws.
    ~TempFolder() {
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }
    [[nodiscard]] std::filesystem::path operator/(const std::string& name) const { return m_path / name; }
    // Lists only the top level, in directory iteration order, which is unspecified, so callers
    // comparing several names sort them first.
    [[nodiscard]] std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_path)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

private:
    std::filesystem::path m_path;
};

// Builds one table row: "Register:" with the row number padded to three digits, the word "row",
// then the address, type, data and enable lines, each ending in CRLF; Block(1, ...) begins
// "Register:001\r\n".
std::string Block(int row, const std::string& address, const std::string& type, const std::string& data,
                  const std::string& enable) {
    char registerLine[32];
    std::snprintf(registerLine, sizeof registerLine, "Register:%03d\r\n", row);
    return registerLine + std::string("row\r\n") + address + "\r\n" + type + "\r\n" + data + "\r\n" + enable +
           "\r\n";
}

// Rows from the given blocks, empty rows up to 40.
std::string Table(const std::vector<std::string>& blocks) {
    std::string text;
    for (const std::string& block : blocks) {
        text += block;
    }
    // Filler rows continue the numbering from blocks.size() + 1, so the given blocks must be rows
    // 1..n; each filler has type "00" and enable "0".
    for (int r = static_cast<int>(blocks.size()) + 1; r <= 40; ++r) {
        text += Block(r, "", "00", "", "0");
    }
    return text;
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// m_session is declared before m_kit, so the emulator resets before the kit is built and again
// only after the kit is destroyed.
class ConsoleCommandsKit : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(EmulatedKitSession::OpenRunning(m_kit));
        kitsim_set_timeout_scale(0.01);
        // The trace and the host bytes are cleared after start-up, so each test sees only what the
        // command under test does.
        kitsim_clear_trace();
        EmulatedKitSession::ClearHostBytes();
    }

    // Adds one two-byte, single-access record. header appears in the trace file as the Device
    // number, and read = 1 prints as a Read operation.
    static void AddRecord(std::uint8_t header, std::uint8_t read, std::uint8_t address, std::uint16_t data,
                          std::uint32_t timestamp) {
        KitsimTraceRecord record{};
        record.header = header;
        record.read = read;
        record.address = address;
        record.data = data;
        record.bytesPerAccess = 2;
        record.accessCount = 1;
        record.accessNumber = 1;
        record.timestampUs = timestamp;
        kitsim_add_trace_record(&record);
    }

    EmulatedKitSession m_session;
    kit::CKitInterface m_kit;
    TempFolder m_folder;
    std::ostringstream m_out;
};

// Only enabled rows print a line: the write prints ok, the type 01 read of 0x20 prints four digits
// (00AB) and the type 03 read of 0x21 prints two (00). Row 2 is disabled, so 0x10 stays 0.
TEST_F(ConsoleCommandsKit, TableRunsEnabledRowsLikeWriteReadAll) {
    kitsim_set_register(2, 0x20, 0x00AB);
    WriteFile(m_folder / "table.txt",
              Table({Block(1, "1F", "04", "1234", "1"), Block(2, "10", "02", "BEEF", "0"),
                     Block(3, "20", "01", "", "1"), Block(4, "21", "03", "", "1")}));
    EXPECT_EQ(RunTableFile(m_kit, 2, m_folder / "table.txt", m_out), ConsoleStatus::kDone);
    EXPECT_EQ(m_out.str(), "ok\n00AB\n00\n");
    EXPECT_EQ(kitsim_get_register(2, 0x1F), 0x34);
    EXPECT_EQ(kitsim_get_register(2, 0x10), 0);
}

// A value longer than its field is used by its low bits, as written: never another register.
TEST_F(ConsoleCommandsKit, TableUsesTheLowBitsOfLongValues) {
    // Address 123 is used as 0x23, data 12345 with type 02 becomes 0x2345, and 1234 with type 04
    // becomes 0x34; the zero at 0x12 shows nothing spilled into another register.
    WriteFile(m_folder / "table.txt",
              Table({Block(1, "123", "04", "A5", "1"), Block(2, "10", "02", "12345", "1"),
                     Block(3, "11", "04", "1234", "1")}));
    EXPECT_EQ(RunTableFile(m_kit, 1, m_folder / "table.txt", m_out), ConsoleStatus::kDone);
    EXPECT_EQ(m_out.str(), "ok\nok\nok\n");
    EXPECT_EQ(kitsim_get_register(1, 0x23), 0xA5);
    EXPECT_EQ(kitsim_get_register(1, 0x12), 0);
    EXPECT_EQ(kitsim_get_register(1, 0x10), 0x2345);
    EXPECT_EQ(kitsim_get_register(1, 0x11), 0x34);
}

// A directory with the file's name fails as an unopenable file, and no byte reaches the kit.
TEST_F(ConsoleCommandsKit, AFolderIsNoTableFile) {
    std::filesystem::create_directories(m_folder / "table.txt");
    EXPECT_EQ(RunTableFile(m_kit, 1, m_folder / "table.txt", m_out), ConsoleStatus::kDone);
    EXPECT_EQ(m_out.str(), "Error - Unable to open config file\n");
    EXPECT_TRUE(EmulatedKitSession::HostBytes().empty());
}

struct TableRefusal {
    const char* name;
    std::string file;  // empty: no file at all
    std::string out;
};

class ConsoleTableRefusal : public ConsoleCommandsKit, public ::testing::WithParamInterface<TableRefusal> {};

// The whole file is checked before any row is sent, so host bytes stay empty even when the earlier
// rows are valid.
TEST_P(ConsoleTableRefusal, PrintsTheMessageAndSendsNothing) {
    if (!GetParam().file.empty()) {
        WriteFile(m_folder / "table.txt", GetParam().file);
    }
    EXPECT_EQ(RunTableFile(m_kit, 1, m_folder / "table.txt", m_out), ConsoleStatus::kDone);
    EXPECT_EQ(m_out.str(), GetParam().out);
    EXPECT_TRUE(EmulatedKitSession::HostBytes().empty());
}

// BrokenAtRowThree jumps from row 2 to row 4 and has no filler rows. Type "00" on an enabled row,
// or data that is not hexadecimal, also refuses the whole file.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConsoleTableRefusal,
    ::testing::Values(TableRefusal{"MissingFile", "", "Error - Unable to open config file\n"},
                      TableRefusal{"BrokenAtRowThree",
                                   Block(1, "1F", "04", "A5", "1") + Block(2, "1E", "04", "A5", "1") +
                                       Block(4, "1D", "04", "A5", "1"),
                                   "Error - Unable to read config file\n"},
                      TableRefusal{"EnabledRowWithoutType",
                                   Table({Block(1, "1F", "04", "A5", "1"), Block(2, "1E", "00", "", "1")}),
                                   "Error - Select H-WIRE register type\n"},
                      TableRefusal{"DataNotHex",
                                   Table({Block(1, "1F", "04", "A5", "1"), Block(2, "1E", "02", "XY", "1")}),
                                   "Error - Register data must be hexadecimal\n"}),
    [](const ::testing::TestParamInfo<TableRefusal>& info) { return std::string(info.param.name); });

TEST_F(ConsoleCommandsKit, TableStopsWhenTheKitStopsAnswering) {
    WriteFile(m_folder / "table.txt",
              Table({Block(1, "01", "04", "11", "1"), Block(2, "02", "04", "22", "1")}));
    // Allows exactly one more command: row 1 is answered and prints ok, row 2 gets no answer, and
    // no line is printed for it.
    kitsim_set_stop_after(static_cast<int64_t>(kitsim_commands_seen()) + 1);
    EXPECT_EQ(RunTableFile(m_kit, 1, m_folder / "table.txt", m_out), ConsoleStatus::kKitFailed);
    EXPECT_EQ(m_out.str(), "ok\n");
}

// The record added last gets trace address 0. Timestamps are padded to ten digits (100 becomes
// 0000000100), and the header names the file without its folder.
TEST_F(ConsoleCommandsKit, TraceFileHasTheHeaderAndOneLinePerRecordNewestFirst) {
    AddRecord(1, 0, 0x1F, 0x00A5, 100);
    AddRecord(2, 1, 0x20, 0xBEEF, 4000000000u);
    EXPECT_EQ(SaveWholeTrace(m_kit, m_folder / "trace.txt", m_out), ConsoleStatus::kDone);
    EXPECT_EQ(m_out.str(), "ok\n");
    const std::string text = ReadFile(m_folder / "trace.txt");
    // MatchesRegex must match the whole text, so the trailing .* takes the record lines.
    EXPECT_THAT(text,
                ::testing::MatchesRegex("Note: Ordered from last H-WIRE access to first H-WIRE access\r\n\r\n"
                                        "Trace File: trace\\.txt\r\n"
                                        "File created: [0-9]+/[0-9]+/20[0-9][0-9] - "
                                        "[0-2][0-9]:[0-5][0-9]:[0-5][0-9]\r\n\r\n.*"));
    EXPECT_THAT(text, ::testing::EndsWith(
                          "\r\n\r\n"
                          "Trace Address 0x00000 Timestamp 4000000000 Device 2 Operation  Read Address 0x20 "
                          "Bytes per Access 2 Access   1 of   1 Data 0xBEEF\r\n"
                          "Trace Address 0x00001 Timestamp 0000000100 Device 1 Operation Write Address 0x1F "
                          "Bytes per Access 2 Access   1 of   1 Data 0x00A5\r\n"));
}

// 2048 records fill exactly one 0x800 page. Each request is 7E 1A, a four-byte start index sent
// high byte first, and a count of 0x0800. The second request starts at 0x800, gets nothing back
// and ends the loop; the oldest record is last, at 0x7FF.
TEST_F(ConsoleCommandsKit, TraceLoopEndsAtTheFirstShortPage) {
    for (int i = 0; i < 2048; ++i) {
        AddRecord(1, 0, 0, static_cast<std::uint16_t>(i), static_cast<std::uint32_t>(i));
    }
    EmulatedKitSession::ClearHostBytes();
    EXPECT_EQ(SaveWholeTrace(m_kit, m_folder / "trace.txt", m_out), ConsoleStatus::kDone);
    const std::string text = ReadFile(m_folder / "trace.txt");
    EXPECT_THAT(text, ::testing::HasSubstr("Trace Address 0x007FF Timestamp 0000000000"));
    EXPECT_THAT(text, ::testing::Not(::testing::HasSubstr("Trace Address 0x00800")));
    // Two reads: the full page, then the empty one that ends the loop.
    EXPECT_EQ(EmulatedKitSession::HostBytes(),
              (Bytes{0x7E, 0x1A, 0, 0, 0, 0, 0x08, 0x00, 0x7E, 0x1A, 0, 0, 0x08, 0x00, 0x08, 0x00}));
}

// 0x20000 records make 64 full pages, so 64 requests of eight bytes. The last request starts at
// 0x1F800 (00 01 F8 00), and the loop stops there although that page was full.
TEST_F(ConsoleCommandsKit, TraceLoopNeverAsksBeyondTheLastIndex) {
    for (std::uint32_t i = 0; i < 0x20000; ++i) {
        AddRecord(1, 0, 0, 0, i);
    }
    EmulatedKitSession::ClearHostBytes();
    EXPECT_EQ(SaveWholeTrace(m_kit, m_folder / "trace.txt", m_out), ConsoleStatus::kDone);
    const Bytes sent = EmulatedKitSession::HostBytes();
    ASSERT_EQ(sent.size(), 64u * 8u);
    EXPECT_EQ(Bytes(sent.end() - 8, sent.end()), (Bytes{0x7E, 0x1A, 0, 0x01, 0xF8, 0x00, 0x08, 0x00}));
    const std::string text = ReadFile(m_folder / "trace.txt");
    EXPECT_THAT(text,
                ::testing::EndsWith("Trace Address 0x1FFFF Timestamp 0000000000 Device 1 Operation Write "
                                    "Address 0x00 Bytes per Access 2 Access   1 of   1 Data 0x0000\r\n"));
}

TEST_F(ConsoleCommandsKit, FailedSaveLeavesTheOldFileAndNoLeftovers) {
    WriteFile(m_folder / "trace.txt", "old trace");
    AddRecord(1, 0, 0, 0, 0);
    // Allows no further command, so the first trace request fails; the old file must keep its
    // content and no temporary file may remain beside it.
    kitsim_set_stop_after(static_cast<int64_t>(kitsim_commands_seen()));
    EXPECT_EQ(SaveWholeTrace(m_kit, m_folder / "trace.txt", m_out), ConsoleStatus::kKitFailed);
    EXPECT_EQ(ReadFile(m_folder / "trace.txt"), "old trace");
    EXPECT_EQ(m_folder.Names(), std::vector<std::string>{"trace.txt"});
}

// Gives the whole text to the sink in one call and returns what SaveFileAtomically returns.
bool SaveText(const std::filesystem::path& path, const std::string& text) {
    return SaveFileAtomically(
        path, [&text](const std::function<bool(std::string_view)>& sink) { return sink(text); });
}

// Mode 0640 on the replaced file must carry over to the new one.
TEST(AtomicSave, KeepsThePermissionsOfTheFileItReplaces) {
    TempFolder folder;
    WriteFile(folder / "trace.txt", "old");
    const auto kept = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                      std::filesystem::perms::group_read;
    std::filesystem::permissions(folder / "trace.txt", kept);
    ASSERT_TRUE(SaveText(folder / "trace.txt", "new"));
    EXPECT_EQ(ReadFile(folder / "trace.txt"), "new");
    EXPECT_EQ(std::filesystem::status(folder / "trace.txt").permissions() & std::filesystem::perms::mask,
              kept);
}

// The link must stay a link while its target gets the new text; the sorted listing shows no
// temporary file left at the top level.
TEST(AtomicSave, WritesThroughASymbolicLinkToTheFileItNames) {
    TempFolder folder;
    std::filesystem::create_directories(folder / "data");
    WriteFile(folder / "data" / "trace.txt", "old");
    std::filesystem::create_symlink(std::filesystem::path("data") / "trace.txt", folder / "link.txt");
    ASSERT_TRUE(SaveText(folder / "link.txt", "new"));
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "link.txt"));
    EXPECT_EQ(ReadFile(folder / "data" / "trace.txt"), "new");
    std::vector<std::string> names = folder.Names();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"data", "link.txt"}));
}

// A file that cannot be written prints an error but still returns kDone, unlike the kit failures
// that return kKitFailed.
TEST_F(ConsoleCommandsKit, UnwritableTraceFileIsReported) {
    EXPECT_EQ(SaveWholeTrace(m_kit, m_folder / "missing" / "trace.txt", m_out), ConsoleStatus::kDone);
    EXPECT_EQ(m_out.str(), "Error - Unable to save results\n");
}

// After the refused table the console keeps reading: the write prints ok and the read prints 5A.
TEST(ConsoleCommandsProgram, AFolderGivenToTableIsRefusedAndTheConsoleGoesOn) {
    TempFolder folder;
    std::filesystem::create_directories(folder / "sub");
    const auto run = ts8840::testing::RunProgram(
        {"--emulator", "console"}, "table " + (folder / "sub").string() + "\nwrite 1F 5A\nread 1F\n");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "Error - Unable to open config file\nok\n5A\n");
}

// The file uses lower-case hex and a name containing a space. The trace lists the read of 0x1F at
// index 0 ahead of the earlier write, and "table" without a name prints its error without ending
// the run.
TEST(ConsoleCommandsProgram, TableThenTraceThroughTheConsole) {
    TempFolder folder;
    WriteFile(folder / "bring up.txt",
              Table({Block(1, "1f", "04", "a5", "1"), Block(2, "1F", "03", "", "1")}));
    const std::string input = "table " + (folder / "bring up.txt").string() + "\ntrace " +
                              (folder / "trace.txt").string() + "\ntable\nread 1F\n";
    const auto run = ts8840::testing::RunProgram({"--emulator", "console"}, input);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "ok\nA5\nok\nError - A file name is needed\nA5\n");
    const std::string trace = ReadFile(folder / "trace.txt");
    EXPECT_THAT(trace, ::testing::HasSubstr("Trace Address 0x00000 Timestamp "));
    EXPECT_THAT(
        trace, ::testing::HasSubstr(" Device 1 Operation  Read Address 0x1F Bytes per Access 1 Access   1 of "
                                    "  1 Data 0x00A5\r\nTrace Address 0x00001 Timestamp "));
    EXPECT_THAT(
        trace, ::testing::HasSubstr(" Device 1 Operation Write Address 0x1F Bytes per Access 1 Access   1 of "
                                    "  1 Data 0x00A5\r\n"));
}

// The emulator is configured through the environment here. Row 1 prints ok, then the kit failure
// ends the program with status 2 before "read 1" runs, and the message goes to standard error.
TEST(ConsoleCommandsProgram, KitFailureInATableEndsWithStatusTwo) {
    TempFolder folder;
    WriteFile(folder / "t.txt", Table({Block(1, "01", "04", "11", "1"), Block(2, "02", "04", "22", "1")}));
    const auto run = ts8840::testing::RunProgram({"--emulator", "console"},
                                                 "table " + (folder / "t.txt").string() + "\nread 1\n",
                                                 {"KITSIM_STOP_AFTER=2", "KITSIM_TIMEOUT_SCALE=0.01"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "ok\n");
    EXPECT_EQ(run.err,
              "Error - Unable to communicate with KT5120 kit\nCheck connections and restart the program\n");
}

}  // namespace
}  // namespace ts8840::tools
