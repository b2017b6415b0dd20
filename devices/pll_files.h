// The PLL device's table files: the register table (".gub": six registers of 20 bits, one byte per bit)
// and the serial-memory image (".gua": 108 bytes), each a 1024-byte block.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ts8840::devices {

constexpr std::size_t kPllRegisterCount = 6;
constexpr int kPllRegisterBits = 20;
constexpr std::size_t kSerialMemoryBytes = 108;
constexpr std::size_t kTableFileBytes = 1024;

// R1 to R6, each a 20-bit value.
using PllTable = std::array<std::uint32_t, kPllRegisterCount>;
using SerialMemoryImage = std::array<std::uint8_t, kSerialMemoryBytes>;

// The 1024-byte block of a register table: per register its bits 0 to 19, one byte each (0 or 1), then zeros.
[[nodiscard]] std::vector<std::uint8_t> EncodePllTable(const PllTable& table);
// A block read from a file (any length; bytes past its end count as 0, a byte other than 0 as a set bit).
[[nodiscard]] PllTable DecodePllTable(const std::vector<std::uint8_t>& block);
// The 1024-byte block of a serial-memory image: the 108 bytes, then zeros.
[[nodiscard]] std::vector<std::uint8_t> EncodeSerialMemoryImage(const SerialMemoryImage& image);
// A block read from a file (bytes past its end count as 0).
[[nodiscard]] SerialMemoryImage DecodeSerialMemoryImage(const std::vector<std::uint8_t>& block);

// Up to the first 1024 bytes of a file; nullopt when it cannot be opened or read.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> ReadTableFileBlock(const std::string& path);
// Writes the block beside the file and moves it into place, so a failed save leaves the old file whole.
[[nodiscard]] bool WriteTableFileBlock(const std::string& path, const std::vector<std::uint8_t>& block);

}  // namespace ts8840::devices
