// Arbitrary bytes read as a PLL table file and as a serial-memory table file; what decodes must encode to
// 1024 bytes and decode the same again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "devices/pll_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> block(data, data + size);
    const ts8840::devices::PllTable table = ts8840::devices::DecodePllTable(block);
    for (const std::uint32_t value : table) {
        if (value > 0xFFFFF) {
            std::abort();
        }
    }
    const std::vector<std::uint8_t> tableBlock = ts8840::devices::EncodePllTable(table);
    if (tableBlock.size() != ts8840::devices::kTableFileBytes ||
        ts8840::devices::DecodePllTable(tableBlock) != table) {
        std::abort();
    }
    const ts8840::devices::SerialMemoryImage image = ts8840::devices::DecodeSerialMemoryImage(block);
    const std::vector<std::uint8_t> imageBlock = ts8840::devices::EncodeSerialMemoryImage(image);
    if (imageBlock.size() != ts8840::devices::kTableFileBytes ||
        ts8840::devices::DecodeSerialMemoryImage(imageBlock) != image) {
        std::abort();
    }
    return 0;
}
