// The register-set file both ways: the lines written for a table, reading them back, a file broken in
// the middle, and foreign content that must load without overflowing a field.
#include "tools/register_set_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

namespace ts8840::tools {
namespace {

// Builds one six-line block of the file, each line ended by CRLF: a "Register:" line with the row
// number padded to three digits (row 7 gives "Register:007"), then description, address, type
// code, data and enable, in that order.
std::string Block(int row, const std::string& description, const std::string& address,
                  const std::string& type, const std::string& data, const std::string& enable) {
    char registerLine[32];
    std::snprintf(registerLine, sizeof registerLine, "Register:%03d\r\n", row);
    return registerLine + description + "\r\n" + address + "\r\n" + type + "\r\n" + data + "\r\n" + enable +
           "\r\n";
}

// A complete file with the given first block and empty rows after it.
std::string FileWithFirstBlock(const std::string& first) {
    // Rows 2 to 40 are written exactly as Text() writes an empty row (type "00", enable "0", other
    // fields blank), so the result is a whole 40-block file that Read can report as complete.
    std::string text = first;
    for (int r = 2; r <= 40; ++r) {
        text += Block(r, "", "", "00", "", "0");
    }
    return text;
}

// The table always has 40 rows of six lines each, so even an empty table writes 40 × 6 = 240
// lines.
TEST(RegisterSetFileWrite, EmptyTableIs240LinesOfEmptyRows) {
    const std::string text = RegisterSetFile().Text();
    // An empty row still writes a type code "00" and an enable "0"; only the description, address
    // and data lines are blank.
    EXPECT_THAT(text, ::testing::StartsWith("Register:001\r\n\r\n\r\n00\r\n\r\n0\r\nRegister:002\r\n"));
    std::string expected;
    for (int r = 1; r <= 40; ++r) {
        expected += Block(r, "", "", "00", "", "0");
    }
    EXPECT_EQ(text, expected);
    std::size_t lines = 0;
    // Counts CRLF pairs. Each search starts two bytes past the last match so that a pair is never
    // counted twice.
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) {
        ++lines;
    }
    EXPECT_EQ(lines, 240u);
}

TEST(RegisterSetFileWrite, EightBitWriteRowAsSixLines) {
    RegisterSetFile file;
    // kWrite8 is written as type code "04" and a true enable as "1"; the address and data text go
    // out as stored.
    file.Rows()[0] = {"PLL lock", "1F", RegisterType::kWrite8, "A5", true};
    EXPECT_THAT(file.Text(),
                ::testing::StartsWith("Register:001\r\nPLL lock\r\n1F\r\n04\r\nA5\r\n1\r\nRegister:002\r\n"));
}

// Row indexes 36 to 39 are written as blocks 37 to 40 because the file numbers rows from 1. This
// also pins each type to its code: kRead16 01, kWrite16 02, kRead8 03, kWrite8 04. Data is written
// as stored, so "1234" in an 8-bit row stays four digits.
TEST(RegisterSetFileWrite, EveryTypeCodeAndTheLastRow) {
    RegisterSetFile file;
    file.Rows()[36] = {"a", "01", RegisterType::kRead16, "", false};
    file.Rows()[37] = {"b", "02", RegisterType::kWrite16, "BEEF", true};
    file.Rows()[38] = {"c", "03", RegisterType::kRead8, "7F", false};
    file.Rows()[39] = {"d", "04", RegisterType::kWrite8, "1234", true};
    const std::string text = file.Text();
    const std::string tail = Block(37, "a", "01", "01", "", "0") + Block(38, "b", "02", "02", "BEEF", "1") +
                             Block(39, "c", "03", "03", "7F", "0") + Block(40, "d", "04", "04", "1234", "1");
    EXPECT_THAT(text, ::testing::EndsWith(tail));
}

TEST(RegisterSetFileWrite, LineBreakInsideAFieldCannotShiftTheLines) {
    RegisterSetFile file;
    // Each CR or LF inside a field becomes one space ("two\nlines\r" gives "two lines "), so every
    // block stays six lines and the fields after it keep their places.
    file.Rows()[0].description = "two\nlines\r";
    EXPECT_THAT(file.Text(), ::testing::StartsWith("Register:001\r\ntwo lines \r\n\r\n00\r\n"));
}

TEST(RegisterSetFileRead, WrittenTableReadsBackTheSame) {
    RegisterSetFile written;
    written.Rows()[0] = {"Reset block", "00", RegisterType::kWrite16, "8000", true};
    written.Rows()[5] = {"Status", "7E", RegisterType::kRead8, "", true};
    // A non-ASCII description has to come back with the same bytes.
    written.Rows()[19] = {"Gain \xC3\xA9tage", "2A", RegisterType::kRead16, "00AB", false};
    // An empty description and one-digit data "5" also survive the round trip without padding.
    written.Rows()[39] = {"", "FF", RegisterType::kWrite8, "5", true};
    RegisterSetFile read;
    ASSERT_EQ(read.Read(written.Text()), RegisterSetFile::ReadStatus::kComplete);
    EXPECT_EQ(read.RowsRead(), 40);
    EXPECT_EQ(read.Rows(), written.Rows());
}

// Reading does not cut data to the 8-bit type's two-digit limit. The four digits "1234" stay as
// they are and are only narrowed when the row is run.
TEST(RegisterSetFileRead, EightBitRowKeepsFourDigitsOfData) {
    RegisterSetFile file;
    ASSERT_EQ(file.Read(FileWithFirstBlock(Block(1, "wide", "1F", "04", "1234", "1"))),
              RegisterSetFile::ReadStatus::kComplete);
    const RegisterRow expected{"wide", "1F", RegisterType::kWrite8, "1234", true};
    EXPECT_EQ(file.Rows()[0], expected);
}

TEST(RegisterSetFileRead, BrokenAtTheThirdBlockKeepsTwoRows) {
    // The third block carries number 4 instead of 3. Reading stops there as broken even though
    // blocks 4 and 5 are well formed, so only the first two rows count.
    const std::string text =
        Block(1, "one", "01", "02", "0001", "1") + Block(2, "two", "02", "04", "02", "0") +
        Block(4, "four", "04", "02", "0004", "1") + Block(5, "five", "05", "02", "5", "1");
    RegisterSetFile file;
    EXPECT_EQ(file.Read(text), RegisterSetFile::ReadStatus::kBroken);
    EXPECT_EQ(file.RowsRead(), 2);
    const RegisterRow one{"one", "01", RegisterType::kWrite16, "0001", true};
    const RegisterRow two{"two", "02", RegisterType::kWrite8, "02", false};
    EXPECT_EQ(file.Rows()[0], one);
    EXPECT_EQ(file.Rows()[1], two);
    // Rows after the break keep the default value set at the start of Read, not the contents of
    // the later blocks.
    EXPECT_EQ(file.Rows()[2], RegisterRow{});
    EXPECT_EQ(file.Rows()[3], RegisterRow{});
}

// Read first resets every row. Row 10 from the earlier table is gone even though this file ends
// after the description line of block 1, and that partial row still gets its description.
TEST(RegisterSetFileRead, ReadingClearsTheRowsOfTheLastTable) {
    RegisterSetFile file;
    file.Rows()[10] = {"old", "10", RegisterType::kWrite8, "01", true};
    EXPECT_EQ(file.Read("Register:001\r\nnew\r\n"), RegisterSetFile::ReadStatus::kBroken);
    EXPECT_EQ(file.Rows()[10], RegisterRow{});
    EXPECT_EQ(file.Rows()[0].description, "new");
}

// One foreign first block (or whole file) and the row or outcome it must give.
struct HostileCase {
    const char* name;
    std::string text;  // the whole file
    bool complete;     // all 40 rows read
    // Number of blocks Read reports, counting a partly read last block.
    int rowsRead;
    RegisterRow firstRow;
};

class RegisterSetFileHostile : public ::testing::TestWithParam<HostileCase> {};

// Whatever the outcome, no row may hold more than 2 address characters or 4 data characters. A
// description may hold up to 64 × 4 bytes, which is 64 characters of at most four bytes each.
TEST_P(RegisterSetFileHostile, LoadsWithinTheFieldLimits) {
    const HostileCase& c = GetParam();
    RegisterSetFile file;
    const auto status = file.Read(c.text);
    EXPECT_EQ(status == RegisterSetFile::ReadStatus::kComplete, c.complete);
    EXPECT_EQ(file.RowsRead(), c.rowsRead);
    EXPECT_EQ(file.Rows()[0], c.firstRow);
    for (const RegisterRow& row : file.Rows()) {
        EXPECT_LE(row.address.size(), 2u);
        EXPECT_LE(row.data.size(), 4u);
        EXPECT_LE(row.description.size(), 64u * 4u);
    }
}

std::string Repeat(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

// Deterministic junk from a fixed-seed linear congruential sequence, taking bits 16 to 23 of each
// state. Every run feeds Read the same bytes.
std::string BinaryJunk(std::size_t size) {
    std::string junk;
    unsigned state = 12345;
    for (std::size_t i = 0; i < size; ++i) {
        state = state * 1103515245u + 12345u;
        junk.push_back(static_cast<char>((state >> 16) & 0xFF));
    }
    return junk;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RegisterSetFileHostile,
    ::testing::Values(
        HostileCase{"LongDescriptionCutTo64",
                    FileWithFirstBlock(Block(1, Repeat("D", 100) + "tail", "1F", "04", "A5", "1")),
                    true,
                    40,
                    {Repeat("D", 64), "1F", RegisterType::kWrite8, "A5", true}},
        HostileCase{"MultiByteDescriptionCutTo64Characters",
                    FileWithFirstBlock(Block(1, Repeat("\xC3\xA9", 70), "1F", "04", "A5", "1")),
                    true,
                    40,
                    {Repeat("\xC3\xA9", 64), "1F", RegisterType::kWrite8, "A5", true}},
        HostileCase{"LongAddressKeepsItsLowTwoDigits",
                    FileWithFirstBlock(Block(1, "", "1F3", "04", "A5", "1")),
                    true,
                    40,
                    {"", "F3", RegisterType::kWrite8, "A5", true}},
        HostileCase{"LongDataKeepsItsLowFourDigits",
                    FileWithFirstBlock(Block(1, "", "1F", "02", "123456", "1")),
                    true,
                    40,
                    {"", "1F", RegisterType::kWrite16, "3456", true}},
        HostileCase{"LongLowerCaseAddressKeepsItsLowDigitsAsCapitals",
                    FileWithFirstBlock(Block(1, "", "00ab", "04", "0000c5", "1")),
                    true,
                    40,
                    {"", "AB", RegisterType::kWrite8, "00C5", true}},
        HostileCase{"LongAddressNotHexStaysRefusable",
                    FileWithFirstBlock(Block(1, "", "12G", "04", "12345Z", "1")),
                    true,
                    40,
                    {"", "1G", RegisterType::kWrite8, "123Z", true}},
        HostileCase{"ShortTextNotHexIsKeptAsWritten",
                    FileWithFirstBlock(Block(1, "", "G1", "04", "X", "1")),
                    true,
                    40,
                    {"", "G1", RegisterType::kWrite8, "X", true}},
        HostileCase{"LowerCaseTakenAsCapitals",
                    FileWithFirstBlock(Block(1, "keep case", "1f", "02", "beef", "1")),
                    true,
                    40,
                    {"keep case", "1F", RegisterType::kWrite16, "BEEF", true}},
        HostileCase{"TypeCodeAboveFourIsNoType",
                    FileWithFirstBlock(Block(1, "", "1F", "05", "A5", "1")),
                    true,
                    40,
                    {"", "1F", RegisterType::kNone, "A5", true}},
        HostileCase{"TypeCodeNotDecimalIsNoType",
                    FileWithFirstBlock(Block(1, "", "1F", "0x4", "A5", "1")),
                    true,
                    40,
                    {"", "1F", RegisterType::kNone, "A5", true}},
        HostileCase{"NegativeTypeCodeIsNoType",
                    FileWithFirstBlock(Block(1, "", "1F", "-1", "A5", "1")),
                    true,
                    40,
                    {"", "1F", RegisterType::kNone, "A5", true}},
        HostileCase{"HugeTypeCodeIsNoType",
                    FileWithFirstBlock(Block(1, "", "1F", "4294967300", "A5", "1")),
                    true,
                    40,
                    {"", "1F", RegisterType::kNone, "A5", true}},
        HostileCase{"TypeCodeWithoutLeadingZero",
                    FileWithFirstBlock(Block(1, "", "1F", "3", "", "1")),
                    true,
                    40,
                    {"", "1F", RegisterType::kRead8, "", true}},
        HostileCase{"EnableNotDecimalIsClear",
                    FileWithFirstBlock(Block(1, "", "1F", "04", "A5", "yes")),
                    true,
                    40,
                    {"", "1F", RegisterType::kWrite8, "A5", false}},
        HostileCase{"EnableEmptyIsClear",
                    FileWithFirstBlock(Block(1, "", "1F", "04", "A5", "")),
                    true,
                    40,
                    {"", "1F", RegisterType::kWrite8, "A5", false}},
        HostileCase{"EnableNonZeroIsChecked",
                    FileWithFirstBlock(Block(1, "", "1F", "04", "A5", "01")),
                    true,
                    40,
                    {"", "1F", RegisterType::kWrite8, "A5", true}},
        HostileCase{
            "BinaryJunkDescription",
            FileWithFirstBlock(Block(1, std::string("\0\x01\xFF\xFE\x80 x", 7), "1F", "04", "A5", "1")),
            true,
            40,
            {std::string("\0\x01\xFF\xFE\x80 x", 7), "1F", RegisterType::kWrite8, "A5", true}},
        HostileCase{"LongLineSkippedToItsEnd",
                    FileWithFirstBlock(Block(1, Repeat("L", 100000), "1F", "04", "A5", "1")),
                    true,
                    40,
                    {Repeat("L", 64), "1F", RegisterType::kWrite8, "A5", true}},
        HostileCase{"LineBeyondTheFileLimitEndsTheFile",
                    FileWithFirstBlock(Block(1, Repeat("L", 2 << 20), "1F", "04", "A5", "1")),
                    false,
                    1,
                    {Repeat("L", 64), "", RegisterType::kNone, "", false}},
        HostileCase{"BinaryJunkFile", BinaryJunk(5000), false, 0, {}},
        HostileCase{"EmptyFile", "", false, 0, {}},
        HostileCase{"LineFeedLineEnds",
                    "Register:001\nlf\n1F\n04\nA5\n1\n",
                    false,
                    1,
                    {"lf", "1F", RegisterType::kWrite8, "A5", true}},
        HostileCase{"RegisterTextInsideALine",
                    "xx Register:001 yy\r\nin\r\n1F\r\n04\r\nA5\r\n1\r\n",
                    false,
                    1,
                    {"in", "1F", RegisterType::kWrite8, "A5", true}},
        HostileCase{"FileEndingInsideABlock",
                    "Register:001\r\ncut\r\n1F",
                    false,
                    1,
                    {"cut", "1F", RegisterType::kNone, "", false}}),
    [](const ::testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

// One line of text fed to both field parsers, with the type and enable each must give.
struct FieldCase {
    const char* name;
    std::string text;
    RegisterType type;
    bool enabled;
};

class RegisterSetFileFields : public ::testing::TestWithParam<FieldCase> {};

TEST_P(RegisterSetFileFields, TypeAndEnableLines) {
    EXPECT_EQ(TypeFromFileText(GetParam().text), GetParam().type);
    EXPECT_EQ(EnableFromFileText(GetParam().text), GetParam().enabled);
}

INSTANTIATE_TEST_SUITE_P(Cases, RegisterSetFileFields,
                         ::testing::Values(FieldCase{"Zero", "00", RegisterType::kNone, false},
                                           FieldCase{"One", "01", RegisterType::kRead16, true},
                                           FieldCase{"Two", "02", RegisterType::kWrite16, true},
                                           FieldCase{"Three", "03", RegisterType::kRead8, true},
                                           FieldCase{"Four", "04", RegisterType::kWrite8, true},
                                           FieldCase{"Ten", "10", RegisterType::kNone, true},
                                           FieldCase{"Space", " 4", RegisterType::kNone, false},
                                           FieldCase{"Letter", "A", RegisterType::kNone, false},
                                           FieldCase{"Empty", "", RegisterType::kNone, false}),
                         [](const ::testing::TestParamInfo<FieldCase>& info) {
                             return std::string(info.param.name);
                         });

// Descriptions written in an 8-bit code page are no UTF-8 and come back as the same bytes.
TEST(RegisterSetFileRead, EightBitDescriptionRoundTripsByteForByte) {
    // The bytes B0 and B5 are not valid UTF-8 here. Both Read and Text must pass them through
    // unchanged, so the rewritten file equals the input byte for byte.
    const std::string text = FileWithFirstBlock(Block(1,
                                                      "25\xB0"
                                                      "C \xB5"
                                                      "A",
                                                      "1F", "04", "A5", "1"));
    RegisterSetFile file;
    ASSERT_EQ(file.Read(text), RegisterSetFile::ReadStatus::kComplete);
    EXPECT_EQ(file.Rows()[0].description,
              "25\xB0"
              "C \xB5"
              "A");
    EXPECT_EQ(file.Text(), text);
}

struct Utf8Case {
    const char* name;
    std::string text;
    bool valid;
};

class RegisterSetFileUtf8 : public ::testing::TestWithParam<Utf8Case> {};

// Truncated sequences, overlong forms, surrogates and code points past U+10FFFF all count as
// invalid UTF-8. Plain ASCII and the empty string count as valid.
TEST_P(RegisterSetFileUtf8, TellsUtf8FromAnEightBitCodePage) {
    EXPECT_EQ(IsValidUtf8(GetParam().text), GetParam().valid);
}

INSTANTIATE_TEST_SUITE_P(Cases, RegisterSetFileUtf8,
                         ::testing::Values(Utf8Case{"Ascii", "Gain 1", true}, Utf8Case{"Empty", "", true},
                                           Utf8Case{"DegreeAndMicroInUtf8",
                                                    "25\xC2\xB0"
                                                    "C \xC2\xB5"
                                                    "A",
                                                    true},
                                           Utf8Case{"FourByteCharacter", "\xF0\x9F\x98\x80", true},
                                           Utf8Case{"DegreeAndMicroInLatin1",
                                                    "25\xB0"
                                                    "C \xB5"
                                                    "A",
                                                    false},
                                           Utf8Case{"CutSequence", "ab\xE2\x82", false},
                                           Utf8Case{"OverlongSlash", "\xC0\xAF", false},
                                           Utf8Case{"OverlongThreeBytes", "\xE0\x80\xAF", false},
                                           Utf8Case{"Surrogate", "\xED\xA0\x80", false},
                                           Utf8Case{"BeyondTheLastCodePoint", "\xF4\x90\x80\x80", false}),
                         [](const ::testing::TestParamInfo<Utf8Case>& info) {
                             return std::string(info.param.name);
                         });

TEST(RegisterSetFileCut, NeverSplitsACharacter) {
    // The limit counts characters, not bytes. Cutting "ab" + a three-byte sequence + "cd" to 3
    // keeps five bytes. In "ab\xE2\x82" the broken sequence's first byte counts as the third
    // character. A limit of 0 gives an empty string.
    EXPECT_EQ(CutToCharacters("ab\xE2\x82\xAC"
                              "cd",
                              3),
              "ab\xE2\x82\xAC");
    EXPECT_EQ(CutToCharacters("ab\xE2\x82", 3), "ab\xE2");
    EXPECT_EQ(CutToCharacters("abc", 0), "");
}

}  // namespace
}  // namespace ts8840::tools
