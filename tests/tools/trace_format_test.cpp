// The trace as the viewer and the saved file show it: a record's column texts, the "NO DATA" row, the
// start-index checks with their messages, paging with wrap-around, and the saved file's header and lines.
#include "tools/trace_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/emulated_kit.h"

namespace ts8840::tools {
namespace {

// Builds a trace record from readable arguments, stored in byte0, byte1, byte2, word, byte6,
// byte7, byte8 and longValue in that order. The cases show the access column as n of m, so m = 4
// and n = 2 read "2 of 4".
kit::TraceRecord Record(std::uint8_t device, std::uint8_t direction, std::uint8_t address, std::uint16_t data,
                        std::uint8_t bytes, std::uint8_t m, std::uint8_t n, std::uint32_t timestamp) {
    kit::TraceRecord record;
    record.byte0 = device;
    record.byte1 = direction;
    record.byte2 = address;
    record.word = data;
    record.byte6 = bytes;
    record.byte7 = m;
    record.byte8 = n;
    record.longValue = timestamp;
    return record;
}

struct RecordCase {
    const char* name;
    kit::TraceRecord record;
    std::uint32_t index;
    TraceRowTexts texts;
    std::string fileLine;
};

class TraceRecordColumns : public ::testing::TestWithParam<RecordCase> {};

// Each case checks both formats from the same record and index, so a change to one format that the
// other does not share fails here.
TEST_P(TraceRecordColumns, ListColumnsAndFileLine) {
    const RecordCase& c = GetParam();
    EXPECT_EQ(TraceRecordTexts(c.record, c.index), c.texts);
    EXPECT_EQ(TraceFileLine(c.record, c.index), c.fileLine);
}

// Worked first case: index 0 becomes "0x00000" (five hex digits), timestamp 123456 becomes ten
// zero-padded digits "0000123456", direction 0x01 reads "Read" and data 0x00A5 keeps four digits.
// In the file line the operation is padded to five characters ("Operation  Read" against
// "Operation Write") and each access count to three ("  2 of   4"), ending in CRLF. The second
// case shows 0x80 also reads "Read", so any non-zero direction counts; the third fills the widest
// values: device 255, 4294967295 in exactly ten digits, "199 of 200".
INSTANTIATE_TEST_SUITE_P(
    Cases, TraceRecordColumns,
    ::testing::Values(
        RecordCase{"ReadTwoOfFour",
                   Record(1, 0x01, 0x1F, 0x00A5, 2, 4, 2, 123456),
                   0,
                   {"0x00000", "0000123456", "Read", "1", "0x1F", "2", "2 of 4", "0x00A5"},
                   "Trace Address 0x00000 Timestamp 0000123456 Device 1 Operation  Read Address 0x1F "
                   "Bytes per Access 2 Access   2 of   4 Data 0x00A5\r\n"},
        RecordCase{"AnyNonZeroDirectionIsRead",
                   Record(2, 0x80, 0x00, 0x0000, 1, 1, 1, 0),
                   0x1FFFF,
                   {"0x1FFFF", "0000000000", "Read", "2", "0x00", "1", "1 of 1", "0x0000"},
                   "Trace Address 0x1FFFF Timestamp 0000000000 Device 2 Operation  Read Address 0x00 "
                   "Bytes per Access 1 Access   1 of   1 Data 0x0000\r\n"},
        RecordCase{"WriteWithLargestFields",
                   Record(255, 0, 0xFF, 0xBEEF, 2, 200, 199, 4294967295u),
                   0x00064,
                   {"0x00064", "4294967295", "Write", "255", "0xFF", "2", "199 of 200", "0xBEEF"},
                   "Trace Address 0x00064 Timestamp 4294967295 Device 255 Operation Write Address 0xFF "
                   "Bytes per Access 2 Access 199 of 200 Data 0xBEEF\r\n"}),
    [](const ::testing::TestParamInfo<RecordCase>& info) { return std::string(info.param.name); });

// Index 100 shows as "0x00064" in the first column, "NO DATA" fills the second and the other six
// columns stay empty.
TEST(TraceNoData, SecondColumnAfterTheLastRecord) {
    EXPECT_EQ(TraceNoDataTexts(100), (TraceRowTexts{"0x00064", "NO DATA", "", "", "", "", "", ""}));
}

struct StartCase {
    const char* name;
    std::string text;
    bool valid;
    std::uint32_t index;
    std::string message;
};

class TraceStartCheck : public ::testing::TestWithParam<StartCase> {};

TEST_P(TraceStartCheck, ValueOrMessage) {
    const StartCase& c = GetParam();
    const TraceStart start = CheckTraceStartText(c.text);
    EXPECT_EQ(start.valid, c.valid);
    EXPECT_EQ(start.message, c.message);
    // The index is compared only for accepted text, so what a refused result holds in index is
    // left open.
    if (c.valid) {
        EXPECT_EQ(start.index, c.index);
    }
}

// The two failure texts: a value above 0x1FFFF, and text that is not capital hex digits. The
// second is the same text the register-address check on the H-WIRE Control page shows.
constexpr const char* kRange = "Error - Trace start address must be 0x00000 to 0x20000";
constexpr const char* kNotHex = "Error - Register address must be hexadecimal";

// Empty text is accepted as 0 and short text such as "800" as 0x800. The range check works on the
// value, not the length: nine digits "100000000" are refused although their low 32 bits are zero,
// while "000000001" is accepted as 1. Lower-case "1f" and a leading blank are refused as not
// hexadecimal.
INSTANTIATE_TEST_SUITE_P(
    Cases, TraceStartCheck,
    ::testing::Values(
        StartCase{"Zero", "00000", true, 0, ""}, StartCase{"EmptyIsZero", "", true, 0, ""},
        StartCase{"LastIndex", "1FFFF", true, 0x1FFFF, ""}, StartCase{"ShortText", "800", true, 0x800, ""},
        StartCase{"FirstBeyond", "20000", false, 0, kRange}, StartCase{"Largest", "FFFFF", false, 0, kRange},
        StartCase{"LongTextCannotWrapIntoRange", "100000000", false, 0, kRange},
        StartCase{"LeadingZerosStayInRange", "000000001", true, 1, ""},
        StartCase{"NotHex", "1G", false, 0, kNotHex}, StartCase{"LowerCase", "1f", false, 0, kNotHex},
        StartCase{"Blank", " 1", false, 0, kNotHex}),
    [](const ::testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

struct PageCase {
    const char* name;
    std::uint32_t start;
    std::uint32_t next;
    std::uint32_t previous;
};

class TracePaging : public ::testing::TestWithParam<PageCase> {};

// Each step moves 0x800 indices and wraps at 0x20000: next is (start + 0x800) mod 0x20000 and
// previous is (start - 0x800) mod 0x20000, so going back from 0x007FF gives -1, which wraps to
// 0x1FFFF.
TEST_P(TracePaging, OnAndBackWrapAt20000) {
    EXPECT_EQ(NextTracePage(GetParam().start), GetParam().next);
    EXPECT_EQ(PreviousTracePage(GetParam().start), GetParam().previous);
}

// Unaligned starts are not rounded to a boundary: 0x1FFFF plus 0x800 is 0x207FF, which wraps to
// 0x007FF.
INSTANTIATE_TEST_SUITE_P(Cases, TracePaging,
                         ::testing::Values(PageCase{"First", 0x00000, 0x00800, 0x1F800},
                                           PageCase{"Last", 0x1F800, 0x00000, 0x1F000},
                                           PageCase{"Middle", 0x10000, 0x10800, 0x0F800},
                                           PageCase{"Unaligned", 0x1FFFF, 0x007FF, 0x1F7FF},
                                           PageCase{"JustBelowAPage", 0x007FF, 0x00FFF, 0x1FFFF}),
                         [](const ::testing::TestParamInfo<PageCase>& info) {
                             return std::string(info.param.name);
                         });

// Five zero-padded capital digits, the form CheckTraceStartText accepts, so a shown start reads
// back as the same index.
TEST(TraceStartText, FiveCapitalDigits) {
    EXPECT_EQ(TraceStartText(0), "00000");
    EXPECT_EQ(TraceStartText(0x1F800), "1F800");
}

// The date is day/month/year without padding ("5/3/2024") and the time uses two digits per part
// ("07:08:09"); a blank line follows the note and another ends the header, all lines ending in
// CRLF.
TEST(TraceFileHeader, NoteNameAndTime) {
    FileTime created;
    created.day = 5;
    created.month = 3;
    created.year = 2024;
    created.hour = 7;
    created.minute = 8;
    created.second = 9;
    EXPECT_EQ(TraceFileHeader("run1.txt", created),
              "Note: Ordered from last H-WIRE access to first H-WIRE access\r\n\r\n"
              "Trace File: run1.txt\r\n"
              "File created: 5/3/2024 - 07:08:09\r\n\r\n");
}

// The printf-style conversions in the name come out unchanged, so the name is not read as a format
// string. A value-initialized FileTime prints as 1/1/1970 - 00:00:00.
TEST(TraceFileHeader, NameIsCopiedNotFormatted) {
    EXPECT_EQ(TraceFileHeader("%s%n%d.txt", FileTime{}),
              "Note: Ordered from last H-WIRE access to first H-WIRE access\r\n\r\n"
              "Trace File: %s%n%d.txt\r\n"
              "File created: 1/1/1970 - 00:00:00\r\n\r\n");
}

// Each test opens a running session on the emulated kit into m_kit, scales the simulator's
// timeouts down to one percent so a read that gets no answer ends quickly, and empties the
// simulated trace so only the test's own records come back. m_session is declared before m_kit, so
// m_kit is destroyed first.
class TracePageKit : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ts8840::testing::EmulatedKitSession::OpenRunning(m_kit));
        kitsim_set_timeout_scale(0.01);
        kitsim_clear_trace();
    }

    ts8840::testing::EmulatedKitSession m_session;
    kit::CKitInterface m_kit;
};

// A hundred records are added with data 0 to 99. Page 0 returns them newest first, so records[0]
// holds 99; start index 90 skips the 90 newest and returns the last 10, the first being 99 - 90 =
// 9.
TEST_F(TracePageKit, PageHoldsTheRecordsReceivedNewestFirst) {
    for (std::uint16_t i = 0; i < 100; ++i) {
        KitsimTraceRecord record{};
        record.header = 1;
        record.address = static_cast<std::uint8_t>(i);
        record.data = i;
        kitsim_add_trace_record(&record);
    }
    std::vector<kit::TraceRecord> records;
    ASSERT_TRUE(ReadTracePage(m_kit, 0, &records));
    ASSERT_EQ(records.size(), 100u);
    EXPECT_EQ(records[0].word, 99);
    EXPECT_EQ(records[99].word, 0);
    ASSERT_TRUE(ReadTracePage(m_kit, 90, &records));
    ASSERT_EQ(records.size(), 10u);
    EXPECT_EQ(records[0].word, 9);
}

// The simulator stops answering after the commands already seen, so the first command of
// ReadTracePage gets no reply; the call must fail and leave the vector empty.
TEST_F(TracePageKit, KitFailureLeavesNoRecords) {
    const KitsimTraceRecord record{};
    kitsim_add_trace_record(&record);
    kitsim_set_stop_after(static_cast<int64_t>(kitsim_commands_seen()));
    std::vector<kit::TraceRecord> records;
    EXPECT_FALSE(ReadTracePage(m_kit, 0, &records));
    EXPECT_TRUE(records.empty());
}

}  // namespace
}  // namespace ts8840::tools
