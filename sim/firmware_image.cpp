// Builds the sample firmware object file and checks a downloaded image in the kit's memory.
#include "sim/firmware_image.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

namespace ts8840::sim {
namespace {

constexpr std::uint16_t kFileMagic = 0x4B46;
constexpr std::uint32_t kFileTimeStamp = 0x65A0B2C0;
constexpr std::size_t kFileHeaderSize = 20;
constexpr std::size_t kOptionalHeaderSize = 32;
constexpr std::size_t kSectionHeaderSize = 48;
constexpr std::uint32_t kFirmwareEntry = 0xC0002020;

constexpr std::uint8_t kImageMagic[4] = {'K', 'T', 'F', 'W'};
constexpr std::uint16_t kImageLayout = 1;
constexpr std::size_t kImageHeaderFixedSize = 16;
constexpr std::size_t kMaxRegions = 8;
constexpr std::uint32_t kMaxRegionLength = 1u << 20;

constexpr std::uint32_t kTextSize = 1024;
constexpr std::uint32_t kDataAddress = 0x00020000;
constexpr std::uint32_t kDataSize = 256;
constexpr std::uint32_t kOddDataSize = 258;
constexpr std::uint32_t kBssAddress = 0x00030000;
constexpr std::uint32_t kBssSize = 512;
constexpr std::uint32_t kExtraAddress = 0x00040000;
constexpr std::uint32_t kExtraSize = 16;
constexpr int kMaxSections = 1000;

constexpr const char* kSectionsMessage = "make_firmware: --sections takes 1 to 1000";
constexpr const char* kTruncateMessage = "make_firmware: --truncate takes a byte count";
constexpr const char* kSectionSizeMessage = "make_firmware: --section-size takes INDEX=BYTES";
constexpr const char* kVersionMessage = "make_firmware: --version takes MAJOR.MINOR";
constexpr const char* kUsage =
    "usage: make_firmware [--sections N] [--bad-checksum] [--odd-data] [--truncate BYTES]\n"
    "                     [--section-size INDEX=BYTES] [--version MAJOR.MINOR] OUTPUT";

// Writes the low 16 bits of value high byte first into two bytes that must already exist, e.g.
// 0x0108 becomes 0x01, 0x08; every multi-byte field of the file and of the image header is stored
// this way.
void Put16(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
    out[at] = static_cast<std::uint8_t>(value >> 8);
    out[at + 1] = static_cast<std::uint8_t>(value);
}

// Big-endian like Put16: 0xC0002020 becomes C0 00 20 20 at at..at+3.
void Put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
    Put16(out, at, value >> 16);
    Put16(out, at + 2, value & 0xFFFF);
}

// Reads back what Put32 wrote, so it needs four bytes from at onward.
std::uint32_t Get32(const std::vector<std::uint8_t>& in, std::size_t at) {
    return (std::uint32_t{in[at]} << 24) | (std::uint32_t{in[at + 1]} << 16) |
           (std::uint32_t{in[at + 2]} << 8) | in[at + 3];
}

struct Section {
    std::string name;
    std::uint32_t address = 0;
    std::uint32_t size = 0;
    std::vector<std::uint8_t> data;  // empty: no data in the file
};

// Deterministic filler that looks like code and includes the frame bytes '#' and '~'.
std::vector<std::uint8_t> Filler(std::size_t count, std::uint32_t seed) {
    std::vector<std::uint8_t> bytes(count);
    std::uint32_t state = seed;
    for (auto& byte : bytes) {
        // One linear congruential step; bits 16..23 of the state become the byte, so a given seed
        // and count always give the same bytes.
        state = state * 1103515245u + 12345u;
        byte = static_cast<std::uint8_t>(state >> 16);
    }
    return bytes;
}

// Accepts decimal, or hex after a 0x/0X prefix, of at most 12 characters in all; "0x10" gives 16.
// Too long, empty, out of range or partly numeric text gives false and leaves *value untouched.
bool ParseNumber(std::string_view text, std::uint64_t max, std::uint64_t* value) {
    if (text.empty() || text.size() > 12) {
        return false;
    }
    const std::string copy{text};
    char* end = nullptr;
    // The prefix counts only with at least one digit after it; "0x" alone is parsed as decimal and
    // fails at the 'x'.
    const bool hex = copy.size() > 2 && copy[0] == '0' && (copy[1] == 'x' || copy[1] == 'X');
    const unsigned long long parsed = std::strtoull(copy.c_str() + (hex ? 2 : 0), &end, hex ? 16 : 10);
    // strtoull accepts a leading sign itself (negating for '-'), so signs are rejected here; end
    // must reach the terminator, so trailing text such as "12k" fails.
    if (*end != '\0' || parsed > max || copy[hex ? 2 : 0] == '-' || copy[hex ? 2 : 0] == '+') {
        return false;
    }
    *value = parsed;
    return true;
}

}  // namespace

std::uint32_t Crc32(const std::uint8_t* bytes, std::size_t count, std::uint32_t crc) {
    // Inverting on entry and exit lets a call continue from a previous result: Crc32(b, nb,
    // Crc32(a, na)) equals the CRC of a followed by b, which CheckFirmwareImage relies on across
    // regions.
    crc = ~crc;
    for (std::size_t i = 0; i < count; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit) {
            // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
            // polynomial is XORed in only for a set bit.
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

std::vector<std::uint8_t> BuildFirmwareFile(const FirmwareFileOptions& options) {
    // Counts below 1 become 1, so the text section, and with it the image header, always exists.
    const int sectionCount = options.sectionCount < 1 ? 1 : options.sectionCount;
    const bool withData = sectionCount >= 2;
    const std::uint32_t dataSize = options.oddData ? kOddDataSize : kDataSize;

    // Regions the image header covers: the rest of the text section and the whole words of the data section.
    const std::size_t regionCount = withData ? 2 : 1;
    // Each region entry takes 8 bytes after the 16 fixed bytes: two regions give a 32-byte header,
    // one gives 24.
    const std::size_t imageHeaderSize = kImageHeaderFixedSize + 8 * regionCount;

    std::vector<Section> sections;
    // The text section loads at kImageHeaderAddress, so the header written over its first bytes
    // sits where CheckFirmwareImage reads it.
    Section text{".text", kImageHeaderAddress, kTextSize, Filler(kTextSize, 0x5120)};
    sections.push_back(text);
    if (withData) {
        sections.push_back({".data", kDataAddress, dataSize, Filler(dataSize, 0x3370)});
    }
    if (sectionCount >= 3) {
        sections.push_back({".bss", kBssAddress, kBssSize, {}});
    }
    // Sections from the fourth on are 16-byte sections without data, packed one after another: the
    // fourth is ".bss1" at 0x00040000, the fifth ".bss2" at 0x00040010.
    for (int i = 4; i <= sectionCount; ++i) {
        sections.push_back({".bss" + std::to_string(i - 3),
                            kExtraAddress + static_cast<std::uint32_t>(i - 4) * kExtraSize,
                            kExtraSize,
                            {}});
    }

    // Taken after the last push_back, so no reallocation can leave the reference dangling.
    auto& head = sections[0].data;
    std::vector<std::uint8_t> header(imageHeaderSize, 0);
    std::memcpy(header.data(), kImageMagic, 4);
    Put16(header, 4, kImageLayout);
    Put16(header, 6, static_cast<std::uint32_t>(regionCount));
    header[12] = options.majorVersion;
    header[13] = options.minorVersion;
    Put32(header, 16, kImageHeaderAddress + static_cast<std::uint32_t>(imageHeaderSize));
    Put32(header, 20, kTextSize - static_cast<std::uint32_t>(imageHeaderSize));
    // The first region starts right after the header, e.g. 0x00010020 with 992 bytes for a 32-byte
    // header; the header bytes are outside it, so storing the CRC in them does not change it.
    std::uint32_t crc = Crc32(head.data() + imageHeaderSize, kTextSize - imageHeaderSize);
    if (withData) {
        // Only whole words are covered: 258 data bytes give 256, leaving the last 2 bytes outside
        // the checksum.
        const std::uint32_t words = dataSize / 4 * 4;
        Put32(header, 24, kDataAddress);
        Put32(header, 28, words);
        crc = Crc32(sections[1].data.data(), words, crc);
    }
    // With badChecksum the stored value is the complement, which can never equal the computed CRC.
    Put32(header, 8, options.badChecksum ? ~crc : crc);
    std::memcpy(head.data(), header.data(), header.size());

    // Every header comes before any section data: three sections give 20 + 32 + 3 * 48 = 196
    // bytes, with the text data at 196 and the data section at 1220.
    const std::size_t headersEnd =
        kFileHeaderSize + kOptionalHeaderSize + kSectionHeaderSize * static_cast<std::size_t>(sectionCount);
    std::vector<std::uint8_t> file(headersEnd, 0);
    Put16(file, 0, kFileMagic);
    Put16(file, 2, static_cast<std::uint32_t>(sectionCount));
    Put32(file, 4, kFileTimeStamp);
    Put32(file, 8, 0);
    Put32(file, 12, 0);
    Put16(file, 16, kOptionalHeaderSize);
    Put16(file, 18, 0);

    // The optional header holds the text, data and bss sizes, the entry address and the text and
    // data base addresses; sizes of absent sections are 0.
    std::size_t at = kFileHeaderSize;
    Put16(file, at, 0x0108);
    Put16(file, at + 2, 1);
    Put32(file, at + 4, kTextSize);
    Put32(file, at + 8, withData ? dataSize : 0);
    Put32(file, at + 12, sectionCount >= 3 ? kBssSize : 0);
    Put32(file, at + 16, kFirmwareEntry);
    Put32(file, at + 20, kImageHeaderAddress);
    Put32(file, at + 24, withData ? kDataAddress : 0);
    Put32(file, at + 28, 0);

    for (std::size_t i = 0; i < sections.size(); ++i) {
        const Section& section = sections[i];
        const std::size_t h = kFileHeaderSize + kOptionalHeaderSize + i * kSectionHeaderSize;
        // At most 15 name bytes are copied into the zero-filled header, so the name field always
        // keeps a zero byte after the name.
        std::memcpy(&file[h], section.name.c_str(), section.name.size() < 15 ? section.name.size() : 15);
        Put32(file, h + 16, section.address);
        Put32(file, h + 20, section.address);
        // Only the size field is replaced; the section's own bytes are still written in full, so
        // the field can disagree with the data that follows.
        const bool overridden = options.sizeOverrideSection == static_cast<int>(i) + 1;
        Put32(file, h + 24, overridden ? options.sizeOverride : section.size);
        // The offset is the file size before this section's data is appended below, which is where
        // that data lands; sections without data get offset 0.
        Put32(file, h + 28, section.data.empty() ? 0 : static_cast<std::uint32_t>(file.size()));
        Put32(file, h + 32, 0);
        Put32(file, h + 36, 0);
        Put16(file, h + 40, 0);
        Put16(file, h + 42, 0);
        Put32(file, h + 44, section.data.empty() ? 0x80 : (i == 0 ? 0x20 : 0x40));
        file.insert(file.end(), section.data.begin(), section.data.end());
    }

    // Cutting as many bytes as the file holds, or more, leaves an empty file.
    file.resize(options.truncateBytes >= file.size() ? 0 : file.size() - options.truncateBytes);
    return file;
}

ImageCheck CheckFirmwareImage(const KitMemory& memory) {
    ImageCheck check;
    // Any failed test below returns the default check, which is invalid with version 0.0.
    const std::vector<std::uint8_t> fixed = memory.Read(kImageHeaderAddress, kImageHeaderFixedSize);
    if (std::memcmp(fixed.data(), kImageMagic, 4) != 0) {
        return check;
    }
    const std::uint32_t layout = (std::uint32_t{fixed[4]} << 8) | fixed[5];
    const std::size_t regionCount = (std::size_t{fixed[6]} << 8) | fixed[7];
    // Only layout 1 with 1 to 8 regions is accepted; the region count also sizes the table read
    // next.
    if (layout != kImageLayout || regionCount == 0 || regionCount > kMaxRegions) {
        return check;
    }
    const std::vector<std::uint8_t> table =
        memory.Read(kImageHeaderAddress + kImageHeaderFixedSize, 8 * regionCount);
    std::uint32_t crc = 0;
    for (std::size_t r = 0; r < regionCount; ++r) {
        const std::uint32_t address = Get32(table, 8 * r);
        const std::uint32_t length = Get32(table, 8 * r + 4);
        // A region over 1 MiB fails before any of it is read.
        if (length > kMaxRegionLength) {
            return check;
        }
        const std::vector<std::uint8_t> region = memory.Read(address, length);
        // Regions are chained in table order, so the same bytes listed in another order give a
        // different CRC.
        crc = Crc32(region.data(), region.size(), crc);
    }
    // The stored CRC is bytes 8..11; the version bytes 12 and 13 are returned only when it
    // matches.
    if (crc != Get32(fixed, 8)) {
        return check;
    }
    check.valid = true;
    check.majorVersion = fixed[12];
    check.minorVersion = fixed[13];
    return check;
}

bool ParseFirmwareArguments(int argc, const char* const* argv, FirmwareFileOptions* options,
                            std::string* outputPath, std::string* message) {
    *options = FirmwareFileOptions{};
    outputPath->clear();
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg{argv[i]};
        // A value-taking flag given last fails its hasValue test and falls through to the usage
        // message, since it starts with '-'.
        const bool hasValue = i + 1 < argc;
        std::uint64_t number = 0;
        if (arg == "--bad-checksum") {
            options->badChecksum = true;
        } else if (arg == "--odd-data") {
            options->oddData = true;
        } else if (arg == "--sections" && hasValue) {
            // 0 is rejected as well as values over 1000.
            if (!ParseNumber(argv[++i], kMaxSections, &number) || number == 0) {
                *message = kSectionsMessage;
                return false;
            }
            options->sectionCount = static_cast<int>(number);
        } else if (arg == "--truncate" && hasValue) {
            if (!ParseNumber(argv[++i], 1u << 30, &number)) {
                *message = kTruncateMessage;
                return false;
            }
            options->truncateBytes = static_cast<std::size_t>(number);
        } else if (arg == "--section-size" && hasValue) {
            const std::string_view value{argv[++i]};
            const std::size_t equals = value.find('=');
            std::uint64_t index = 0;
            if (equals == std::string_view::npos ||
                !ParseNumber(value.substr(0, equals), kMaxSections, &index) || index == 0 ||
                !ParseNumber(value.substr(equals + 1), 0xFFFFFFFFu, &number)) {
                *message = kSectionSizeMessage;
                return false;
            }
            options->sizeOverrideSection = static_cast<int>(index);
            options->sizeOverride = static_cast<std::uint32_t>(number);
        } else if (arg == "--version" && hasValue) {
            const std::string_view value{argv[++i]};
            const std::size_t dot = value.find('.');
            std::uint64_t major = 0;
            // "2.3" gives 2 and 3; "2.3.4" fails because "3.4" is not a number, and each part must
            // fit 0..255.
            if (dot == std::string_view::npos || !ParseNumber(value.substr(0, dot), 255, &major) ||
                !ParseNumber(value.substr(dot + 1), 255, &number)) {
                *message = kVersionMessage;
                return false;
            }
            options->majorVersion = static_cast<std::uint8_t>(major);
            options->minorVersion = static_cast<std::uint8_t>(number);
        } else if (!arg.empty() && arg[0] != '-' && outputPath->empty()) {
            *outputPath = std::string{arg};
        } else {
            *message = kUsage;
            return false;
        }
    }
    // Flags alone, with no output path, still fail with the usage text.
    if (outputPath->empty()) {
        *message = kUsage;
        return false;
    }
    return true;
}

}  // namespace ts8840::sim
