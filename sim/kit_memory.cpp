// Sparse memory of the emulated kit's microcontroller.
#include "sim/kit_memory.h"

namespace ts8840::sim {

// Creates a page on its first write and zeroes it, so the other bytes of a new page still read as
// zero; for example, address 5000 goes to page 1 at offset 904.
void KitMemory::WriteByte(std::uint32_t address, std::uint8_t value) {
    auto& page = m_pages[address / kPageSize];
    if (!page) {
        page = std::make_unique<Page>();
        page->fill(0);
    }
    (*page)[address % kPageSize] = value;
}

void KitMemory::Write(std::uint32_t address, const std::uint8_t* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        WriteByte(static_cast<std::uint32_t>(address + i), bytes[i]);
    }
}

// Reading a page that was never written gives 0 and does not create the page, so reads leave the
// map sparse and this method can stay const.
std::uint8_t KitMemory::ReadByte(std::uint32_t address) const {
    const auto found = m_pages.find(address / kPageSize);
    return found == m_pages.end() ? 0 : (*found->second)[address % kPageSize];
}

std::vector<std::uint8_t> KitMemory::Read(std::uint32_t address, std::size_t count) const {
    std::vector<std::uint8_t> bytes(count);
    for (std::size_t i = 0; i < count; ++i) {
        bytes[i] = ReadByte(static_cast<std::uint32_t>(address + i));
    }
    return bytes;
}

}  // namespace ts8840::sim
