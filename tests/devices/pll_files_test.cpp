// The PLL table files: the 1024-byte blocks, short and missing files, and a save that cannot complete.
#include "devices/pll_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace ts8840::devices {
namespace {

// Each test gets its own folder, named from the suite and the test, under the temp directory, so
// tests never share files.
class TableFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_folder = std::filesystem::temp_directory_path() /
                   ("ts8840_pll_files_" + std::string(info->test_suite_name()) + "_" + info->name());
        // Anything left from an earlier run is removed before the folder is created, so each test
        // starts from an empty folder.
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override {
        // The error_code overload keeps TearDown from throwing when the folder cannot be removed.
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    [[nodiscard]] std::string PathOf(const std::string& name) const { return (m_folder / name).string(); }
    // The bytes are written verbatim, bypassing WriteTableFileBlock, so short or prefilled files
    // can be made.
    void WriteRaw(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
        std::ofstream file(m_folder / name, std::ios::binary);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    std::filesystem::path m_folder;
};

TEST_F(TableFileTest, RegisterTableRoundTripsThroughA1024ByteFile) {
    // Each register holds a 20-bit value. R1 = 0xE0000 sets bits 17 to 19, and R3 = R4 = 0x00002
    // set bit 1.
    const PllTable defaults = {0xE0000, 0x00000, 0x00002, 0x00002, 0x00000, 0x00000};
    const std::vector<std::uint8_t> block = EncodePllTable(defaults);
    ASSERT_EQ(block.size(), 1024u);
    // R1 bits 17..19 at offsets 17..19, R3 bit 1 at offset 41, nothing from 120 on.
    EXPECT_EQ(block[17], 1);
    EXPECT_EQ(block[18], 1);
    EXPECT_EQ(block[19], 1);
    // Each register takes 20 bytes, one per bit, at its base plus the bit number. R1 bit 16 is
    // clear in 0xE0000, so offset 16 stays zero.
    EXPECT_EQ(block[16], 0);
    EXPECT_EQ(block[41], 1);
    // Six registers of 20 bytes fill offsets 0 to 119. The other 904 of the 1024 bytes must be
    // zero.
    EXPECT_EQ(std::count(block.begin() + 120, block.end(), 0), 904);

    ASSERT_TRUE(WriteTableFileBlock(PathOf("defaults.gub"), block));
    EXPECT_EQ(std::filesystem::file_size(m_folder / "defaults.gub"), 1024u);
    const auto read = ReadTableFileBlock(PathOf("defaults.gub"));
    ASSERT_TRUE(read.has_value());
    // Decoding the block read back must give the same six registers, so the file adds nothing
    // beyond the block.
    EXPECT_EQ(DecodePllTable(*read), defaults);
}

TEST_F(TableFileTest, ShortRegisterFileGivesZerosWhereItEnds) {
    // 45 bytes: R1 all ones, R2 all ones, R3 bits 0..4 ones.
    WriteRaw("short.gub", std::vector<std::uint8_t>(45, 1));
    const auto read = ReadTableFileBlock(PathOf("short.gub"));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->size(), 45u);
    // The 45 bytes fill R1 (offsets 0–19), R2 (20–39) and R3 bits 0–4 (40–44), which gives 0x1F.
    // The registers past the end decode as zero.
    const PllTable expected = {0xFFFFF, 0xFFFFF, 0x0001F, 0, 0, 0};
    EXPECT_EQ(DecodePllTable(*read), expected);
}

TEST_F(TableFileTest, AnyNonZeroByteIsASetBit) {
    std::vector<std::uint8_t> block(120, 0);
    block[0] = 2;
    // Offset 39 is R2's base 20 plus bit 19, so 0xFF there decodes as 0x80000, just as the 2 at
    // offset 0 sets R1 bit 0.
    block[20 + 19] = 0xFF;
    const PllTable expected = {0x00001, 0x80000, 0, 0, 0, 0};
    EXPECT_EQ(DecodePllTable(block), expected);
}

TEST_F(TableFileTest, SerialMemoryImageRoundTripsAndShortFilesPadWithZeros) {
    SerialMemoryImage image{};
    for (std::size_t i = 0; i < image.size(); ++i) {
        // i * 7 + 3 wraps in uint8_t and gives every byte a distinct, position-dependent value, so
        // a shifted or truncated round trip would fail.
        image[i] = static_cast<std::uint8_t>(i * 7 + 3);
    }
    ASSERT_TRUE(WriteTableFileBlock(PathOf("image.gua"), EncodeSerialMemoryImage(image)));
    EXPECT_EQ(std::filesystem::file_size(m_folder / "image.gua"), 1024u);
    const auto read = ReadTableFileBlock(PathOf("image.gua"));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(DecodeSerialMemoryImage(*read), image);

    WriteRaw("short.gua", {0x15, 0x22});
    const SerialMemoryImage shortImage = DecodeSerialMemoryImage(*ReadTableFileBlock(PathOf("short.gua")));
    EXPECT_EQ(shortImage[0], 0x15);
    EXPECT_EQ(shortImage[1], 0x22);
    // The image holds 108 bytes. A two-byte file leaves the other 106 as zero.
    EXPECT_EQ(std::count(shortImage.begin() + 2, shortImage.end(), 0), 106);
}

TEST_F(TableFileTest, MissingFileAndFolderCannotBeRead) {
    EXPECT_FALSE(ReadTableFileBlock(PathOf("missing.gub")).has_value());
    // A path naming a folder reads as nothing, the same as a missing file.
    EXPECT_FALSE(ReadTableFileBlock(m_folder.string()).has_value());
}

TEST_F(TableFileTest, FailedSaveLeavesTheOldFileAndNoLeftover) {
    // The old file is all ones, so its R1 decodes to 0xFFFFF. That would change if the failed save
    // touched it.
    WriteRaw("old.gub", std::vector<std::uint8_t>(1024, 1));
    // A folder where the temporary file would go makes the save fail before the old file is touched.
    std::filesystem::create_directories(m_folder / "old.gub.saving");
    EXPECT_FALSE(WriteTableFileBlock(PathOf("old.gub"), EncodePllTable({})));
    EXPECT_EQ(DecodePllTable(*ReadTableFileBlock(PathOf("old.gub")))[0], 0xFFFFFu);

    // A save into a folder that does not exist fails without creating that folder.
    EXPECT_FALSE(WriteTableFileBlock(PathOf("no_such_folder/new.gub"), EncodePllTable({})));
    EXPECT_FALSE(std::filesystem::exists(m_folder / "no_such_folder"));
}

}  // namespace
}  // namespace ts8840::devices
