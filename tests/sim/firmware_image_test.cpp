// The sample firmware file, its variants for tests, and the image check of the emulated boot loader.
#include "sim/firmware_image.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace ts8840::sim {
namespace {

// Reads four bytes starting at at, most significant first, so 00 20 00 00 gives 0x00200000; at + 3
// must lie inside the file.
std::uint32_t Be32(const std::vector<std::uint8_t>& file, std::size_t at) {
    return (std::uint32_t{file[at]} << 24) | (std::uint32_t{file[at + 1]} << 16) |
           (std::uint32_t{file[at + 2]} << 8) | file[at + 3];
}

// Reads two bytes most significant first; at offset 2 of the sample header the bytes 00 03 give 3
// sections.
std::uint32_t Be16(const std::vector<std::uint8_t>& file, std::size_t at) {
    return (std::uint32_t{file[at]} << 8) | file[at + 1];
}

// One section record as the test reads it back: the name, load address, byte size and file offset
// of the section's data.
struct SectionHeader {
    std::string name;
    std::uint32_t load;
    std::uint32_t size;
    std::uint32_t offset;
};

SectionHeader SectionAt(const std::vector<std::uint8_t>& file, int index) {
    // Records follow the 20-byte file header and 32 further bytes, 48 bytes each; with the
    // sample's three sections they end at 20 + 32 + 48 * 3 = 196, which is exactly where .text's
    // data starts.
    const std::size_t at = 20 + 32 + 48 * static_cast<std::size_t>(index);
    // The name is read up to its terminating zero byte from the record's start; load is at +16,
    // size at +24 and offset at +28.
    return {std::string(reinterpret_cast<const char*>(&file[at])), Be32(file, at + 16), Be32(file, at + 24),
            Be32(file, at + 28)};
}

// Loads the file into memory the way the host's loader and the boot loader do: whole words of every
// section that has data, as much as the file holds.
KitMemory LoadLikeTheHost(const std::vector<std::uint8_t>& file) {
    KitMemory memory;
    const int sections = static_cast<int>(Be16(file, 2));
    for (int i = 0; i < sections; ++i) {
        const SectionHeader section = SectionAt(file, i);
        // A zero offset marks a section with no data in the file, such as .bss, and leaves memory
        // untouched.
        if (section.offset == 0) {
            continue;
        }
        // A size that is not a multiple of 4 is cut down to whole words: a size of 6 loads only 4
        // bytes.
        const std::size_t words = section.size / 4;
        // The loop also stops at the end of the file, so a truncated file loads only the part of a
        // section it still holds.
        for (std::size_t b = 0; b < words * 4 && section.offset + b < file.size(); ++b) {
            memory.WriteByte(section.load + static_cast<std::uint32_t>(b), file[section.offset + b]);
        }
    }
    return memory;
}

TEST(FirmwareFile, SampleHasThreeSectionsOneWithoutData) {
    const std::vector<std::uint8_t> file = BuildFirmwareFile(FirmwareFileOptions{});
    // 1476 = 20 + 32 + 3 * 48 record bytes + 1024 of .text + 256 of .data.
    ASSERT_EQ(file.size(), 1476u);
    const std::vector<std::uint8_t> header(file.begin(), file.begin() + 20);
    EXPECT_EQ(header, (std::vector<std::uint8_t>{0x4B, 0x46, 0x00, 0x03, 0x65, 0xA0, 0xB2, 0xC0, 0,   0, 0,
                                                 0,    0,    0,    0,    0,    0x00, 0x20, 0x00, 0x00}));
    const SectionHeader text = SectionAt(file, 0);
    const SectionHeader data = SectionAt(file, 1);
    const SectionHeader bss = SectionAt(file, 2);
    EXPECT_EQ(text.name, ".text");
    EXPECT_EQ(text.load, 0x00010000u);
    EXPECT_EQ(text.size, 1024u);
    EXPECT_EQ(text.offset, 196u);
    EXPECT_EQ(data.name, ".data");
    EXPECT_EQ(data.load, 0x00020000u);
    EXPECT_EQ(data.size, 256u);
    EXPECT_EQ(data.offset, 1220u);
    EXPECT_EQ(bss.name, ".bss");
    EXPECT_EQ(bss.size, 512u);
    EXPECT_EQ(bss.offset, 0u);
    // The image header opens the first section.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[196]), 4), "KTFW");
}

TEST(FirmwareFile, SampleFileOfTheBuildIsTheDefaultVariant) {
    // KITSIM_FIRMWARE_PATH comes from the build; the file is read in binary mode so no bytes are
    // translated.
    std::ifstream in(KITSIM_FIRMWARE_PATH, std::ios::binary);
    ASSERT_TRUE(in.good());
    const std::vector<std::uint8_t> onDisk{std::istreambuf_iterator<char>(in),
                                           std::istreambuf_iterator<char>()};
    EXPECT_EQ(onDisk, BuildFirmwareFile(FirmwareFileOptions{}));
}

TEST(FirmwareFile, ManySectionsAndOverriddenSize) {
    FirmwareFileOptions options;
    options.sectionCount = 101;
    options.sizeOverrideSection = 2;
    options.sizeOverride = 0xFFFFFFF0u;
    const std::vector<std::uint8_t> file = BuildFirmwareFile(options);
    EXPECT_EQ(Be16(file, 2), 101u);
    // Only .text and .data carry data, so the extra sections grow the file by their 48-byte
    // records alone: 20 + 32 + 4848 + 1024 + 256.
    EXPECT_EQ(file.size(), 20u + 32u + 48u * 101u + 1024u + 256u);
    // sizeOverrideSection 2 lands in record index 1, so the option counts sections from 1.
    EXPECT_EQ(SectionAt(file, 1).size, 0xFFFFFFF0u);
    // The added sections, up to the last at index 100, have no data.
    EXPECT_EQ(SectionAt(file, 100).offset, 0u);
}

struct CheckCase {
    const char* name;
    FirmwareFileOptions options;
    bool valid;
};

// Starts from the default options and applies one change, so each case states only what differs
// from the sample.
FirmwareFileOptions With(void (*change)(FirmwareFileOptions&)) {
    FirmwareFileOptions options;
    change(options);
    return options;
}

class ImageCheckTest : public ::testing::TestWithParam<CheckCase> {};

TEST_P(ImageCheckTest, BootLoaderAcceptsOnlyWhatChecksOut) {
    const CheckCase& c = GetParam();
    // Each case runs through the same path as the real tool: build the file, load it as the host
    // does, then check the memory image.
    const ImageCheck check = CheckFirmwareImage(LoadLikeTheHost(BuildFirmwareFile(c.options)));
    EXPECT_EQ(check.valid, c.valid);
    // The versions are compared only for accepted images.
    if (c.valid) {
        EXPECT_EQ(check.majorVersion, c.options.majorVersion);
        EXPECT_EQ(check.minorVersion, c.options.minorVersion);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Variants, ImageCheckTest,
    ::testing::Values(CheckCase{"Sample", FirmwareFileOptions{}, true},
                      CheckCase{"BadChecksum", With([](auto& o) { o.badChecksum = true; }), false},
                      // The two bytes past the last whole word are sent but not stored.
                      CheckCase{"OddData", With([](auto& o) { o.oddData = true; }), true},
                      CheckCase{"TextOnly", With([](auto& o) { o.sectionCount = 1; }), true},
                      CheckCase{"Version4_7", With([](auto& o) {
                                    o.majorVersion = 4;
                                    o.minorVersion = 7;
                                }),
                                true},
                      CheckCase{"TruncatedData", With([](auto& o) { o.truncateBytes = 10; }), false}),
    [](const auto& info) { return std::string{info.param.name}; });

TEST(ImageCheck, EmptyMemoryAndOneChangedByteFail) {
    EXPECT_FALSE(CheckFirmwareImage(KitMemory{}).valid);
    KitMemory memory = LoadLikeTheHost(BuildFirmwareFile(FirmwareFileOptions{}));
    // 0x00020010 is 16 bytes into .data, which loads at 0x00020000; flipping its lowest bit must
    // be enough to fail the check.
    memory.WriteByte(0x00020010, static_cast<std::uint8_t>(memory.ReadByte(0x00020010) ^ 0x01));
    EXPECT_FALSE(CheckFirmwareImage(memory).valid);
}

TEST(Crc32, KnownValue) {
    const std::string text = "123456789";
    // 0xCBF43926 is the standard CRC-32 check value for the ASCII digits 1 to 9.
    EXPECT_EQ(Crc32(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), 0xCBF43926u);
}

struct ArgumentCase {
    const char* name;
    std::vector<const char*> args;
    bool accepted;
};

class FirmwareArgumentsTest : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(FirmwareArgumentsTest, AcceptsTheDocumentedOptionsOnly) {
    const ArgumentCase& c = GetParam();
    // The parser takes argc and argv, so a program name is put first, as in a real command line.
    std::vector<const char*> argv{"make_firmware"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    FirmwareFileOptions options;
    std::string output;
    std::string message;
    EXPECT_EQ(ParseFirmwareArguments(static_cast<int>(argv.size()), argv.data(), &options, &output, &message),
              c.accepted);
    // A message is expected exactly when the arguments are rejected.
    EXPECT_EQ(message.empty(), c.accepted);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, FirmwareArgumentsTest,
    ::testing::Values(ArgumentCase{"OutputOnly", {"out.hye"}, true},
                      ArgumentCase{"AllOptions",
                                   {"--sections", "101", "--bad-checksum", "--odd-data", "--truncate", "12",
                                    "--section-size", "2=0xFFFFFFF0", "--version", "3.1", "out.hye"},
                                   true},
                      ArgumentCase{"NoOutput", {"--bad-checksum"}, false},
                      ArgumentCase{"ZeroSections", {"--sections", "0", "out.hye"}, false},
                      ArgumentCase{"NegativeTruncate", {"--truncate", "-1", "out.hye"}, false},
                      ArgumentCase{"SizeWithoutIndex", {"--section-size", "64", "out.hye"}, false},
                      ArgumentCase{"VersionOutOfRange", {"--version", "256.0", "out.hye"}, false},
                      ArgumentCase{"UnknownOption", {"--fast", "out.hye"}, false},
                      ArgumentCase{"TwoOutputs", {"a.hye", "b.hye"}, false}),
    [](const auto& info) { return std::string{info.param.name}; });

TEST(FirmwareArguments, OptionsReachTheBuilder) {
    const char* argv[] = {"make_firmware", "--sections", "5", "--section-size", "3=0x20", "--version",
                          "1.9",           "--truncate", "4", "x.hye"};
    FirmwareFileOptions options;
    std::string output;
    std::string message;
    // 10 is the number of entries in argv, program name included.
    ASSERT_TRUE(ParseFirmwareArguments(10, argv, &options, &output, &message));
    EXPECT_EQ(output, "x.hye");
    EXPECT_EQ(options.sectionCount, 5);
    // "3=0x20" splits at the equals sign into the section number and a hexadecimal size.
    EXPECT_EQ(options.sizeOverrideSection, 3);
    EXPECT_EQ(options.sizeOverride, 0x20u);
    // "1.9" splits at the dot into the major and minor version.
    EXPECT_EQ(options.majorVersion, 1);
    EXPECT_EQ(options.minorVersion, 9);
    EXPECT_EQ(options.truncateBytes, 4u);
}

}  // namespace
}  // namespace ts8840::sim
