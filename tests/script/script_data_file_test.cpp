// Tests of the script's data files on real files: the kind a name gives, the scan format and the scan, text
// lines with comments, binary words (an odd last byte), wave files written and read back, the header of a
// wave file that was never closed, and wave files that lie about their sizes or miss a chunk.
#include "script/script_data_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "script_test_support.h"

namespace ts8840::script {
namespace {

using testing::FileSizeLimit;
using testing::TempFolder;

// Drains the reader by calling Next until it returns false and keeps every 16-bit item in order,
// so an empty or exhausted reader gives an empty vector.
std::vector<std::uint16_t> ReadAll(DataFileReader& reader) {
    std::vector<std::uint16_t> items;
    std::uint16_t item = 0;
    while (reader.Next(&item)) {
        items.push_back(item);
    }
    return items;
}

// Builds the four bytes low byte first; each cast keeps only the low 8 bits of its shift, so 8000
// (0x1F40) gives the bytes 0x40, 0x1F, 0x00, 0x00.
std::string Le32(std::uint32_t value) {
    return {static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
            static_cast<char>(value >> 24)};
}

// Two bytes, low byte first: 2 gives 0x02, 0x00.
std::string Le16(std::uint16_t value) {
    return {static_cast<char>(value), static_cast<char>(value >> 8)};
}

// A "fmt " chunk of 16 bytes: tag, channels, rate, bytes per second, block align, bits.
std::string Fmt(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t align,
                std::uint16_t bits, std::uint32_t declared = 16) {
    // The bytes-per-second field is rate times block align, so Fmt(1, 2, 22050, 4, 16) stores
    // 88200. The declared size is written as given and can differ from the 16 bytes that follow,
    // which is how a case claims a longer chunk than the file holds.
    return "fmt " + Le32(declared) + Le16(tag) + Le16(channels) + Le32(rate) + Le32(rate * align) +
           Le16(align) + Le16(bits);
}

std::string Riff(const std::string& chunks) {
    // The RIFF size counts the "WAVE" tag plus every chunk. A 24-byte fmt chunk plus a data chunk
    // of 8 header bytes and 8 sample bytes gives 4 + 24 + 16 = 44.
    return "RIFF" + Le32(static_cast<std::uint32_t>(4 + chunks.size())) + "WAVE" + chunks;
}

// The explicit length 8 keeps the zero bytes, which would otherwise end the literal. Read
// little-endian, these are the samples 1, 2, 0x7FFF and 0x8000 that the wave tests expect.
const std::string kFourSamples = std::string("\x01\x00\x02\x00\xFF\x7F\x00\x80", 8);

// ---- Names ----

struct KindCase {
    // Used only by PrintTo, so a failing row is reported by this name.
    const char* name;
    const char* file;
    DataFileKind kind;
};

// Gives gtest a readable name for the row instead of a dump of its bytes.
void PrintTo(const KindCase& row, std::ostream* os) {
    *os << row.name;
}

class DataFileKindTest : public ::testing::TestWithParam<KindCase> {};

TEST_P(DataFileKindTest, FollowsTheName) {
    // The rows expect ".wav" to count anywhere after the first character and only in lower case.
    // They expect ".bin" to count even at the start, ".wav" to win when both appear, and every
    // other name to be text.
    EXPECT_EQ(DataFileKindOf(GetParam().file), GetParam().kind);
}

INSTANTIATE_TEST_SUITE_P(Names, DataFileKindTest,
                         ::testing::Values(KindCase{"Wave", "ramp.wav", DataFileKind::kWave},
                                           KindCase{"WaveInTheMiddle", "a.wav.txt", DataFileKind::kWave},
                                           KindCase{"WaveAtTheFirstCharacterIsNot", ".wav",
                                                    DataFileKind::kText},
                                           KindCase{"WaveIsCaseSensitive", "RAMP.WAV", DataFileKind::kText},
                                           KindCase{"Binary", "data.bin", DataFileKind::kBinary},
                                           KindCase{"BinaryAtTheStart", ".bin", DataFileKind::kBinary},
                                           KindCase{"WaveBeforeBinary", "x.bin.wav", DataFileKind::kWave},
                                           KindCase{"Text", "gains.txt", DataFileKind::kText},
                                           KindCase{"NoExtension", "values", DataFileKind::kText}));

// ---- Scan formats ----

struct ScanCase {
    const char* name;
    const char* format;
    const char* text;
    // Any negative value means ScanValue must return no value; otherwise it is the expected 16-bit
    // result.
    int expected;  // -1: no value
};

void PrintTo(const ScanCase& row, std::ostream* os) {
    *os << row.name;
}

class ScanTest : public ::testing::TestWithParam<ScanCase> {};

TEST_P(ScanTest, ConvertsOneValue) {
    // Every format in these rows must parse, so a failure here is told apart from a failed
    // conversion.
    const auto format = ParseScanFormat(GetParam().format);
    ASSERT_TRUE(format.has_value());
    const auto value = ScanValue(GetParam().text, *format);
    if (GetParam().expected < 0) {
        EXPECT_FALSE(value.has_value());
    } else {
        ASSERT_TRUE(value.has_value());
        EXPECT_EQ(*value, GetParam().expected);
    }
}

// Results keep only the low 16 bits: "-5" gives 0x10000 - 5 = 0xFFFB, and 65537 (0x10001) gives 1.
// A width of 2 on "-45" reads "-4", which gives 0xFFFC.
INSTANTIATE_TEST_SUITE_P(Scans, ScanTest,
                         ::testing::Values(ScanCase{"Decimal", "%d", "12", 12},
                                           ScanCase{"DecimalWithBlanks", "%d", "   42", 42},
                                           ScanCase{"DecimalStopsAtALetter", "%d", "12abc", 12},
                                           ScanCase{"NegativeDecimalIsTwosComplement", "%d", "-5", 0xFFFB},
                                           ScanCase{"UnsignedTakesASignToo", "%u", "-1", 0xFFFF},
                                           ScanCase{"DecimalKeepsTheLow16Bits", "%u", "65537", 1},
                                           ScanCase{"DecimalRefusesHexDigits", "%d", "A5", -1},
                                           ScanCase{"Hexadecimal", "%x", "1f4", 0x1F4},
                                           ScanCase{"HexadecimalUpper", "%X", "BEEF", 0xBEEF},
                                           ScanCase{"HexadecimalPrefix", "%x", "0x0100", 0x100},
                                           ScanCase{"PrefixWithoutDigitIsZero", "%x", "0xg", 0},
                                           ScanCase{"WidthLimitsTheDigits", "%2x", "1234", 0x12},
                                           ScanCase{"WidthCountsTheSign", "%2d", "-45", 0xFFFC},
                                           ScanCase{"LengthLetterIsAccepted", "%hx", "7E", 0x7E},
                                           ScanCase{"SurroundingBlanksInTheFormat", " %d ", "9", 9},
                                           ScanCase{"NoDigit", "%d", "-", -1},
                                           ScanCase{"Empty", "%d", "", -1}));

class RefusedScanFormatTest : public ::testing::TestWithParam<const char*> {};

TEST_P(RefusedScanFormatTest, IsNotASingleIntegerConversion) {
    EXPECT_FALSE(ParseScanFormat(GetParam()).has_value());
}

// Every string here must be refused. The rows show that a format has to be exactly one integer
// conversion, with blanks around it allowed. Literal text, a second conversion, assignment
// suppression, %i, %n, %% and widths of 0 or 1000 are all refused.
INSTANTIATE_TEST_SUITE_P(Formats, RefusedScanFormatTest,
                         ::testing::Values("", "d", "%", "%s", "%c", "%f", "%n", "%p", "%i", "%d%d", "%d %x",
                                           "x=%d", "%d;", "%*d", "%0d", "%1000d", "%ld%n", "%%", "%-d",
                                           "%5s"));

TEST(DataLine, IsCutAtTheCommentAndTrimmed) {
    // The rows expect the cut at the first semicolon, then blanks, tabs and the CR trimmed from
    // both ends; "0x10;a;b" keeps only "0x10".
    EXPECT_EQ(DataLineContent("  12 ; comment\r"), "12");
    EXPECT_EQ(DataLineContent(";only comment"), "");
    EXPECT_EQ(DataLineContent("\t \t"), "");
    EXPECT_EQ(DataLineContent("0x10;a;b"), "0x10");
}

// ---- Reading ----

TEST(TextDataFile, CountsOneItemPerLineHoldingAValue) {
    TempFolder folder;
    // Of seven lines, the blank line, the comment-only line and "abc" hold no value, so four items
    // are counted. The last line counts without a newline, and -3 becomes 0xFFFD.
    folder.Write("values.txt", "12 ; comment\r\n\r\n;only comment\r\n  7\r\nabc\r\n-3\n99");
    DataFileReader reader;
    std::uint32_t items = 0;
    ASSERT_TRUE(reader.OpenText(folder.Path() / "values.txt", *ParseScanFormat("%d"), &items));
    EXPECT_EQ(items, 4U);
    EXPECT_EQ(ReadAll(reader), (std::vector<std::uint16_t>{12, 7, 0xFFFD, 99}));
}

TEST(TextDataFile, TheExampleFileHoldsFourGains) {
    DataFileReader reader;
    std::uint32_t items = 0;
    ASSERT_TRUE(reader.OpenText(std::filesystem::path(TS8840_EXAMPLES_FOLDER) / "gains.txt",
                                *ParseScanFormat("%x"), &items));
    EXPECT_EQ(items, 4U);
    EXPECT_EQ(ReadAll(reader), (std::vector<std::uint16_t>{0x10, 0x20, 0x1F4, 0x100}));
}

TEST(TextDataFile, AVeryLongLineIsReadUpToItsLimit) {
    TempFolder folder;
    // The first line holds '5', 100000 blanks and an 'x'. The test expects 5 from it and 6 from
    // the next line, so the overlong line neither loses its value nor runs into the following
    // item.
    folder.Write("long.txt", "5" + std::string(100000, ' ') + "x\n6\n");
    DataFileReader reader;
    std::uint32_t items = 0;
    ASSERT_TRUE(reader.OpenText(folder.Path() / "long.txt", *ParseScanFormat("%d"), &items));
    EXPECT_EQ(ReadAll(reader), (std::vector<std::uint16_t>{5, 6}));
}

TEST(TextDataFile, AMissingFileDoesNotOpen) {
    TempFolder folder;
    DataFileReader reader;
    std::uint32_t items = 0;
    // A missing file must fail the open and leave the reader closed, not half open.
    EXPECT_FALSE(reader.OpenText(folder.Path() / "none.txt", *ParseScanFormat("%d"), &items));
    EXPECT_FALSE(reader.IsOpen());
}

TEST(BinaryDataFile, FiveBytesAreThreeWordsTheLastWithLowByteZero) {
    TempFolder folder;
    // Bytes are paired high byte first: 0x12, 0x34 gives 0x1234. The odd last byte 0x7E becomes a
    // high byte over a zero low byte, so five bytes give three words.
    folder.Write("data.bin", std::string("\x12\x34\xAB\xCD\x7E", 5));
    DataFileReader reader;
    std::uint32_t words = 0;
    ASSERT_TRUE(reader.OpenBinary(folder.Path() / "data.bin", &words));
    EXPECT_EQ(words, 3U);
    EXPECT_EQ(ReadAll(reader), (std::vector<std::uint16_t>{0x1234, 0xABCD, 0x7E00}));
}

TEST(BinaryDataFile, AnEmptyFileOpensWithNoWord) {
    TempFolder folder;
    folder.Write("empty.bin", "");
    DataFileReader reader;
    // Starting at 9 proves that OpenBinary writes the count 0, rather than leaving the variable as
    // it was.
    std::uint32_t words = 9;
    ASSERT_TRUE(reader.OpenBinary(folder.Path() / "empty.bin", &words));
    EXPECT_EQ(words, 0U);
    EXPECT_TRUE(ReadAll(reader).empty());
}

TEST(WaveDataFile, ReadsTheSamplesAsStored) {
    TempFolder folder;
    // This is PCM, stereo, with a block align of 4 and 16 bits. The expected count of 4 is the 8
    // data bytes divided by 2 bytes per sample, so samples are counted across both channels, not
    // per frame of 4 bytes.
    folder.Write("s.wav", Riff(Fmt(1, 2, 22050, 4, 16) + "data" + Le32(8) + kFourSamples));
    DataFileReader reader;
    WaveFormat format;
    ASSERT_TRUE(reader.OpenWave(folder.Path() / "s.wav", &format));
    EXPECT_EQ(format.sampleRate, 22050U);
    EXPECT_EQ(format.channels, 2);
    EXPECT_EQ(format.samples, 4U);
    EXPECT_EQ(ReadAll(reader), (std::vector<std::uint16_t>{1, 2, 0x7FFF, 0x8000}));
}

TEST(WaveDataFile, SkipsOtherChunksAndTakesThemInAnyOrder) {
    TempFolder folder;
    // The LIST chunk has an odd size of 3 followed by one pad byte, and the data chunk comes
    // before fmt. Its 4 bytes must give two samples.
    folder.Write("s.wav", Riff("LIST" + Le32(3) + "abc" + std::string(1, '\0') + "data" + Le32(4) +
                               kFourSamples.substr(0, 4) + Fmt(1, 1, 8000, 2, 16)));
    DataFileReader reader;
    WaveFormat format;
    ASSERT_TRUE(reader.OpenWave(folder.Path() / "s.wav", &format));
    EXPECT_EQ(format.samples, 2U);
    EXPECT_EQ(ReadAll(reader), (std::vector<std::uint16_t>{1, 2}));
}

struct BrokenWaveCase {
    const char* name;
    // A std::string rather than a C string, because the rows hold zero bytes.
    std::string content;
};

void PrintTo(const BrokenWaveCase& row, std::ostream* os) {
    *os << row.name;
}

class BrokenWaveTest : public ::testing::TestWithParam<BrokenWaveCase> {};

TEST_P(BrokenWaveTest, FailsToOpen) {
    TempFolder folder;
    folder.Write("broken.wav", GetParam().content);
    DataFileReader reader;
    WaveFormat format;
    // A file that is refused must also leave the reader closed.
    EXPECT_FALSE(reader.OpenWave(folder.Path() / "broken.wav", &format));
    EXPECT_FALSE(reader.IsOpen());
}

// Some rows lie about sizes against what the file holds: data claiming 800 or 0xFFFFFFF0 bytes, a
// LIST chunk claiming 0x7FFFFFFF, fmt claiming 0x1000 or holding only 8 bytes. The others break a
// format rule: 8-bit samples, three channels, a tag other than 1, a block align of 0, a 1-byte
// data chunk with no whole sample, or a chunk header cut off.
INSTANTIATE_TEST_SUITE_P(
    Files, BrokenWaveTest,
    ::testing::Values(
        BrokenWaveCase{"Empty", ""}, BrokenWaveCase{"NotRiff", "RIFX" + Le32(4) + "WAVE"},
        BrokenWaveCase{"NotWave", "RIFF" + Le32(4) + "AVI "},
        BrokenWaveCase{"MissingFmt", Riff("data" + Le32(8) + kFourSamples)},
        BrokenWaveCase{"MissingData", Riff(Fmt(1, 1, 8000, 2, 16))},
        BrokenWaveCase{"DataSizeBeyondTheFile",
                       Riff(Fmt(1, 1, 8000, 2, 16) + "data" + Le32(800) + kFourSamples)},
        BrokenWaveCase{"HugeDeclaredDataSize",
                       Riff(Fmt(1, 1, 8000, 2, 16) + "data" + Le32(0xFFFFFFF0) + kFourSamples)},
        BrokenWaveCase{"LyingChunkSizeBeforeData", Riff("LIST" + Le32(0x7FFFFFFF) + Fmt(1, 1, 8000, 2, 16) +
                                                        "data" + Le32(8) + kFourSamples)},
        BrokenWaveCase{"FmtLongerThanTheFile", Riff(Fmt(1, 1, 8000, 2, 16, 0x1000))},
        BrokenWaveCase{"FmtTooShort",
                       Riff("fmt " + Le32(8) + std::string(8, '\0') + "data" + Le32(8) + kFourSamples)},
        BrokenWaveCase{"EightBitSamples", Riff(Fmt(1, 1, 8000, 1, 8) + "data" + Le32(8) + kFourSamples)},
        BrokenWaveCase{"ThreeChannels", Riff(Fmt(1, 3, 8000, 6, 16) + "data" + Le32(8) + kFourSamples)},
        BrokenWaveCase{"NotPcm", Riff(Fmt(3, 1, 8000, 2, 16) + "data" + Le32(8) + kFourSamples)},
        BrokenWaveCase{"BlockAlignZero", Riff(Fmt(1, 1, 8000, 0, 16) + "data" + Le32(8) + kFourSamples)},
        BrokenWaveCase{"NoSample", Riff(Fmt(1, 1, 8000, 2, 16) + "data" + Le32(1) + std::string(1, '\0'))},
        BrokenWaveCase{"ChunkHeaderCutShort", Riff(Fmt(1, 1, 8000, 2, 16) + "da")}));

TEST(WaveDataFile, AnOddDataSizeDropsTheLastByte) {
    TempFolder folder;
    // The data size is 5, followed by a pad byte, so 5 / 2 gives two samples and the fifth byte is
    // dropped.
    folder.Write("odd.wav", Riff(Fmt(1, 1, 8000, 2, 16) + "data" + Le32(5) + kFourSamples.substr(0, 5) +
                                 std::string(1, '\0')));
    DataFileReader reader;
    WaveFormat format;
    ASSERT_TRUE(reader.OpenWave(folder.Path() / "odd.wav", &format));
    EXPECT_EQ(format.samples, 2U);
}

// ---- Writing ----

TEST(WaveDataFileWriter, WritesTheHeaderWithTheTrueCountOnClose) {
    TempFolder folder;
    DataFileWriter writer;
    // The arguments are the path, the sample rate and the channel count; the header is checked
    // only after Close.
    ASSERT_TRUE(writer.OpenWave(folder.Path() / "out.wav", 8000, 1));
    for (std::uint16_t sample : {1, 2, 0x8000}) {
        ASSERT_TRUE(writer.WriteItem(sample, ""));
    }
    ASSERT_TRUE(writer.Close());
    // The fmt chunk is 18 bytes, ending in a zero extension size, so the header totals 46 bytes.
    // RIFF size 44 = 4 for "WAVE" + 26 for fmt + 14 for the data chunk with its 6 bytes. Bytes per
    // second are 8000 × 2 = 16000.
    const std::string expected = "RIFF" + Le32(44) + "WAVEfmt " + Le32(18) + Le16(1) + Le16(1) + Le32(8000) +
                                 Le32(16000) + Le16(2) + Le16(16) + Le16(0) + "data" + Le32(6) +
                                 std::string("\x01\x00\x02\x00\x00\x80", 6);
    EXPECT_EQ(folder.Read("out.wav"), expected);
}

TEST(WaveDataFileWriter, AFileNeverClosedGetsItsHeaderWhenTheWriterGoes) {
    TempFolder folder;
    {
        // The writer is destroyed at the end of this block without Close, and the file must still
        // get a true header.
        DataFileWriter writer;
        ASSERT_TRUE(writer.OpenWave(folder.Path() / "out.wav", 44100, 2));
        for (int i = 0; i < 30; ++i) {
            ASSERT_TRUE(writer.WriteItem(static_cast<std::uint16_t>(i), ""));
        }
    }
    const std::string file = folder.Read("out.wav");
    // Thirty items of 2 bytes make 60 data bytes after the 46-byte header; the RIFF size is 60 +
    // 38 = 98. In stereo the block align is 4, so bytes per second are 44100 × 4 = 176400.
    ASSERT_EQ(file.size(), 46U + 60U);
    EXPECT_EQ(file.substr(4, 4), Le32(98));
    EXPECT_EQ(file.substr(28, 4), Le32(176400));
    EXPECT_EQ(file.substr(32, 2), Le16(4));
    EXPECT_EQ(file.substr(42, 4), Le32(60));
    DataFileReader reader;
    WaveFormat format;
    ASSERT_TRUE(reader.OpenWave(folder.Path() / "out.wav", &format));
    EXPECT_EQ(format.sampleRate, 44100U);
    EXPECT_EQ(format.channels, 2);
    // Thirty items written give 30 samples read back, the same count across both channels as in
    // the reader test above.
    EXPECT_EQ(format.samples, 30U);
}

TEST(WaveDataFileWriter, NeedsOneOrTwoChannelsAndARate) {
    TempFolder folder;
    DataFileWriter writer;
    // Channel counts of 0 or 3 and a rate of 0 are refused, and the last check shows that no
    // refused open created the file.
    EXPECT_FALSE(writer.OpenWave(folder.Path() / "a.wav", 8000, 0));
    EXPECT_FALSE(writer.OpenWave(folder.Path() / "a.wav", 8000, 3));
    EXPECT_FALSE(writer.OpenWave(folder.Path() / "a.wav", 0, 1));
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "a.wav"));
}

TEST(BinaryDataFileWriter, WritesHighByteFirst) {
    TempFolder folder;
    DataFileWriter writer;
    // Each word is written high byte first, the same order in which the binary reader pairs bytes.
    ASSERT_TRUE(writer.OpenBinary(folder.Path() / "out.bin"));
    ASSERT_TRUE(writer.WriteItem(0x1234, ""));
    ASSERT_TRUE(writer.WriteItem(0x007E, ""));
    ASSERT_TRUE(writer.Close());
    EXPECT_EQ(folder.Read("out.bin"), std::string("\x12\x34\x00\x7E", 4));
}

TEST(TextDataFileWriter, EndsEachItemWithCrLfUnlessItEndsInBackslashC) {
    TempFolder folder;
    DataFileWriter writer;
    ASSERT_TRUE(writer.OpenText(folder.Path() / "out.txt"));
    // In the source, "\\c" is a backslash followed by c. An item ending in it is written without
    // that ending and without CR LF, so the next item continues the same line. The numeric items
    // do not appear, because the text holds no conversion.
    ASSERT_TRUE(writer.WriteItem(1, "a=1\\c"));
    ASSERT_TRUE(writer.WriteItem(2, ", b=2"));
    ASSERT_TRUE(writer.WriteItem(3, "c"));
    ASSERT_TRUE(writer.Close());
    EXPECT_EQ(folder.Read("out.txt"), "a=1, b=2\r\nc\r\n");
}

TEST(DataFileWriter, AFolderThatIsNotThereFailsToOpen) {
    TempFolder folder;
    DataFileWriter writer;
    // The parent folder does not exist, so the open fails and leaves the writer closed.
    EXPECT_FALSE(writer.OpenText(folder.Path() / "missing" / "out.txt"));
    EXPECT_FALSE(writer.IsOpen());
}

TEST(DataFileReader, StreamsThatAreNotFilesWorkToo) {
    DataFileReader reader;
    std::uint32_t items = 0;
    // OpenText also takes ownership of any input stream through a unique_ptr, and counts its items
    // the same way as for a file.
    ASSERT_TRUE(
        reader.OpenText(std::make_unique<std::istringstream>("1\n2\n"), *ParseScanFormat("%d"), &items));
    EXPECT_EQ(items, 2U);
    EXPECT_EQ(ReadAll(reader), (std::vector<std::uint16_t>{1, 2}));
}

// ---- Files that are not what their names say, and writes that fail on a full device.

TEST(DataFileReader, AFolderNamedLikeADataFileDoesNotOpen) {
    TempFolder folder;
    for (const char* name : {"data.wav", "data.bin", "data.txt"}) {
        // Folders carry the names of the three kinds of data file, and each open must refuse them.
        std::filesystem::create_directory(folder.Path() / name);
    }
    DataFileReader reader;
    WaveFormat format;
    std::uint32_t items = 0;
    EXPECT_FALSE(reader.OpenWave(folder.Path() / "data.wav", &format));
    EXPECT_FALSE(reader.OpenBinary(folder.Path() / "data.bin", &items));
    // A default ScanFormat is enough, since this open is expected to fail.
    EXPECT_FALSE(reader.OpenText(folder.Path() / "data.txt", ScanFormat{}, &items));
    EXPECT_FALSE(reader.IsOpen());
}

TEST(DataFileWriter, AWriteThatFailsWhenTheFileIsClosedIsReported) {
    TempFolder folder;
    DataFileWriter writer;
    ASSERT_TRUE(writer.OpenText(folder.Path() / "log.txt"));
    {
        // The lines stay in the stream's buffer until the close, which cannot write them all.
        FileSizeLimit limit(100);
        // Twenty lines of 28 characters plus CR LF come to 600 bytes, far above the 100 given to
        // the limit. Each WriteItem still succeeds, and only Close reports the failure.
        for (int i = 0; i < 20; ++i) {
            ASSERT_TRUE(writer.WriteItem(0, "a line of the log, not short"));
        }
        EXPECT_FALSE(writer.Close());
    }
    // A Close that fails still leaves the writer closed.
    EXPECT_FALSE(writer.IsOpen());
}

TEST(WaveDataFileWriter, AFailedWriteStillGetsTheTrueHeader) {
    TempFolder folder;
    const std::filesystem::path path = folder.Path() / "big.wav";
    DataFileWriter writer;
    ASSERT_TRUE(writer.OpenWave(path, 8000, 1));
    {
        // Twenty thousand samples would need 40000 bytes, twice the limit, so a write is expected
        // to fail; the loop stops at the first failure.
        FileSizeLimit limit(20000);
        bool failed = false;
        for (int i = 0; i < 20000 && !failed; ++i) {
            failed = !writer.WriteItem(static_cast<std::uint16_t>(i), {});
        }
        EXPECT_TRUE(failed);
        EXPECT_FALSE(writer.Close());
    }
    const std::string bytes = folder.Read("big.wav");
    ASSERT_GT(bytes.size(), 46U);
    // The data size must count whole samples only, so the bytes after the 46-byte header are
    // rounded down to even: 19955 gives 19954. The RIFF size is that plus 38, which is 46 minus
    // the 8-byte RIFF header.
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(bytes.size() - 46) & ~1U;
    EXPECT_EQ(bytes.substr(42, 4), Le32(dataBytes));
    EXPECT_EQ(bytes.substr(4, 4), Le32(dataBytes + 38));
    DataFileReader reader;
    WaveFormat format;
    ASSERT_TRUE(reader.OpenWave(path, &format));
    EXPECT_EQ(format.samples, dataBytes / 2);
    const std::vector<std::uint16_t> items = ReadAll(reader);
    ASSERT_EQ(items.size(), dataBytes / 2);
    // Sample i was written with the value i, so a last value of count - 1 shows that the samples
    // kept are the first ones, in order.
    EXPECT_EQ(items.back(), dataBytes / 2 - 1);
}

}  // namespace
}  // namespace ts8840::script
