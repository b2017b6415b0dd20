// The kit firmware: the object file the host downloads ("KF337042.hye") and the image check the emulated
// boot loader makes before it starts the firmware.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sim/kit_memory.h"

namespace ts8840::sim {

// Where the first section, and with it the image header, is loaded.
inline constexpr std::uint32_t kImageHeaderAddress = 0x00010000;

struct FirmwareFileOptions {
    int sectionCount = 3;           // 1: text only; 2: text and data; more: further sections without data
    bool badChecksum = false;       // the image header carries a wrong checksum
    bool oddData = false;           // the data section is 258 bytes, not a whole number of words
    std::size_t truncateBytes = 0;  // bytes cut from the end of the file
    int sizeOverrideSection = 0;    // 1-based section whose size field is replaced; 0: none
    std::uint32_t sizeOverride = 0;
    std::uint8_t majorVersion = 2;
    std::uint8_t minorVersion = 3;
};

[[nodiscard]] std::vector<std::uint8_t> BuildFirmwareFile(const FirmwareFileOptions& options);

struct ImageCheck {
    bool valid = false;
    std::uint8_t majorVersion = 0;
    std::uint8_t minorVersion = 0;
};

// Reads the image header at kImageHeaderAddress and checks the regions it lists against their checksum.
[[nodiscard]] ImageCheck CheckFirmwareImage(const KitMemory& memory);

// CRC-32 (the common reflected polynomial 0xEDB88320), continued from crc.
[[nodiscard]] std::uint32_t Crc32(const std::uint8_t* bytes, std::size_t count, std::uint32_t crc = 0);

// Command-line options of the generator; false with a message when they are not understood.
[[nodiscard]] bool ParseFirmwareArguments(int argc, const char* const* argv, FirmwareFileOptions* options,
                                          std::string* outputPath, std::string* message);

}  // namespace ts8840::sim
