// The kit microcontroller's memory as the boot loader fills it: sparse, unwritten bytes read as zero.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace ts8840::sim {

class KitMemory {
public:
    void Write(std::uint32_t address, const std::uint8_t* bytes, std::size_t count);
    void WriteByte(std::uint32_t address, std::uint8_t value);
    [[nodiscard]] std::uint8_t ReadByte(std::uint32_t address) const;
    [[nodiscard]] std::vector<std::uint8_t> Read(std::uint32_t address, std::size_t count) const;
    void Clear() { m_pages.clear(); }

private:
    static constexpr std::uint32_t kPageSize = 4096;
    using Page = std::array<std::uint8_t, kPageSize>;
    std::map<std::uint32_t, std::unique_ptr<Page>> m_pages;
};

}  // namespace ts8840::sim
