// The emulated PLL device: six 20-bit registers written by 16-bit register writes (register number and bits
// 19..16 in the address byte), its lock-detect lines, its reset line, and the reload from its serial memory
// (R1 to R4 and the main-divider pair the select lines choose) at the end of a reset pulse.
#pragma once

#include <array>
#include <cstdint>

namespace ts8840::sim {

// The board's reference and the VCO range in which either PLL locks.
inline constexpr double kPllReferenceMHz = 19.2;
inline constexpr double kPllVcoMinMHz = 100.0;
inline constexpr double kPllVcoMaxMHz = 1000.0;

class PllDevice {
public:
    static constexpr int kRegisters = 6;

    // Power-on: every register 0, nothing locked.
    void Reset();

    // A register write as the kit's target sees it: the address byte and the 16-bit data.
    void Write(std::uint8_t address, std::uint16_t data);
    // R1..R6 (number 1..6); 0 for another number.
    [[nodiscard]] std::uint32_t Register(int number) const;

    // PLL 1 or 2: powered, out of reset, dividers not 0, and 19.2 MHz × M / R inside the VCO range.
    [[nodiscard]] bool Locked(int pll) const;
    [[nodiscard]] double VcoMHz(int pll) const;

    // The port of the header's lock-detect lines, the mask of its two lines, and their levels now.
    [[nodiscard]] static int LockPort(int header);
    [[nodiscard]] static std::uint16_t LockMask(int header);
    [[nodiscard]] std::uint16_t LockLevels(int header) const;

    // The select setting 0..15 on the header's select lines, from the output value of that port.
    [[nodiscard]] static int SelectPort(int header);
    [[nodiscard]] static int SelectSetting(int header, std::uint16_t portValue);

    // A port's output changed: the reset line (port 2 bit 0 for header 1, port 1 bit 8 for header 2, while an
    // output) clears the device when it falls and loads it from the serial memory when it rises again.
    void PortWritten(int header, int port, std::uint16_t before, std::uint16_t after, std::uint16_t config,
                     const std::array<std::uint8_t, 256>& memory, int select);

    // R1 to R4 from bytes 0 to 11, R5 from bytes 12 + 3s, R6 from bytes 60 + 3s.
    void LoadFromMemory(const std::array<std::uint8_t, 256>& memory, int select);

private:
    std::array<std::uint32_t, kRegisters> m_registers{};
    bool m_inReset = false;
};

}  // namespace ts8840::sim
