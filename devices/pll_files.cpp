// Encoding, decoding, reading and atomic writing of the PLL table files.
#include "devices/pll_files.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace ts8840::devices {

namespace {

// Appended to the target path to name the file a save writes first. The file sits beside the
// target in the same directory, so the final step can be a rename rather than a copy.
constexpr const char* kTemporarySuffix = ".saving";

}  // namespace

// Bit b of register r goes to byte r × 20 + b, so the six registers fill bytes 0 to 119 and the
// rest stay 0. For example, bit 3 of R2 (index 1) lands in byte 23. Only the low 20 bits of each
// value are stored; any higher bits are dropped.
std::vector<std::uint8_t> EncodePllTable(const PllTable& table) {
    std::vector<std::uint8_t> block(kTableFileBytes, 0);
    for (std::size_t reg = 0; reg < kPllRegisterCount; ++reg) {
        for (int bit = 0; bit < kPllRegisterBits; ++bit) {
            block[reg * kPllRegisterBits + static_cast<std::size_t>(bit)] =
                static_cast<std::uint8_t>((table[reg] >> bit) & 1u);
        }
    }
    return block;
}

// A byte missing from a short block leaves its bit clear, so an empty file decodes to six
// registers of 0. Any byte other than 0 sets its bit, whatever its value.
PllTable DecodePllTable(const std::vector<std::uint8_t>& block) {
    PllTable table{};
    for (std::size_t reg = 0; reg < kPllRegisterCount; ++reg) {
        for (int bit = 0; bit < kPllRegisterBits; ++bit) {
            const std::size_t offset = reg * kPllRegisterBits + static_cast<std::size_t>(bit);
            if (offset < block.size() && block[offset] != 0) {
                table[reg] |= 1u << bit;
            }
        }
    }
    return table;
}

std::vector<std::uint8_t> EncodeSerialMemoryImage(const SerialMemoryImage& image) {
    std::vector<std::uint8_t> block(kTableFileBytes, 0);
    // The image has 108 bytes and the block 1024, so the copy always fits and bytes 108 onward
    // stay 0.
    std::copy(image.begin(), image.end(), block.begin());
    return block;
}

SerialMemoryImage DecodeSerialMemoryImage(const std::vector<std::uint8_t>& block) {
    SerialMemoryImage image{};
    for (std::size_t i = 0; i < image.size() && i < block.size(); ++i) {
        image[i] = block[i];
    }
    return image;
}

std::optional<std::vector<std::uint8_t>> ReadTableFileBlock(const std::string& path) {
    std::error_code error;
    // A directory is refused before any stream is opened on it.
    if (std::filesystem::is_directory(std::filesystem::path(path), error)) {
        return std::nullopt;
    }
    std::ifstream file(std::filesystem::path(path), std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> block(kTableFileBytes);
    file.read(reinterpret_cast<char*>(block.data()), static_cast<std::streamsize>(block.size()));
    // A file shorter than 1024 bytes sets eof and fail but not bad, so only a real read error
    // gives nullopt.
    if (file.bad()) {
        return std::nullopt;
    }
    // The block is trimmed to the bytes actually read, so an empty file gives an empty block.
    block.resize(static_cast<std::size_t>(file.gcount()));
    return block;
}

bool WriteTableFileBlock(const std::string& path, const std::vector<std::uint8_t>& block) {
    const std::filesystem::path target = std::filesystem::path(path);
    std::filesystem::path temporary = target;
    temporary += kTemporarySuffix;
    {
        // The stream lives only in this scope, so it is closed before the rename moves the file
        // into place.
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        if (!file) {
            return false;
        }
        file.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size()));
        file.flush();
        if (!file) {
            file.close();
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return false;
        }
    }
    std::error_code error;
    // std::filesystem::rename replaces an existing target file, so the old file is only replaced
    // once the new bytes are written. If the rename fails, the temporary is removed and the target
    // is left as it was.
    std::filesystem::rename(temporary, target, error);
    if (error) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return false;
    }
    return true;
}

}  // namespace ts8840::devices
