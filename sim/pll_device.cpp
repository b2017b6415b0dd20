// The emulated PLL device's registers, lock lines, reset line and reload from its serial memory.
#include "sim/pll_device.h"

namespace ts8840::sim {
namespace {

// 20 bits: the address's low nibble above the 16 data bits.
constexpr std::uint32_t kRegisterMask = 0xFFFFF;
// R1: power and counter reset of each PLL.
constexpr std::uint32_t kPowerPll1 = 1u << 12;
constexpr std::uint32_t kPowerPll2 = 1u << 11;
constexpr std::uint32_t kResetPll1 = 1u << 14;
constexpr std::uint32_t kResetPll2 = 1u << 13;

// Reset line of each header: port 2 bit 0 for header 1, port 1 bit 8 for header 2.
constexpr int kHeader1ResetPort = 2;
constexpr std::uint16_t kHeader1ResetBit = 0x0001;
constexpr int kHeader2ResetPort = 1;
constexpr std::uint16_t kHeader2ResetBit = 0x0100;

// Lock-detect lines: header 1 on port 2 bits 9 (PLL 1) and 10 (PLL 2), header 2 on port 1 bits 1 and 2.
constexpr std::uint16_t kHeader1Lock1 = 0x0200;
constexpr std::uint16_t kHeader1Lock2 = 0x0400;
constexpr std::uint16_t kHeader2Lock1 = 0x0002;
constexpr std::uint16_t kHeader2Lock2 = 0x0004;

// Byte offsets of the two 16-entry tables of 3-byte entries in serial memory; the first spans
// bytes 12 to 59, so the second starts at 60.
constexpr std::size_t kMainDivider1Entries = 12;
constexpr std::size_t kMainDivider2Entries = 60;

// Reads a 3-byte entry, taking only the low nibble of its first byte as bits 16 to 19; for
// example, A1 23 45 gives 0x12345.
std::uint32_t Entry(const std::array<std::uint8_t, 256>& memory, std::size_t offset) {
    return ((std::uint32_t{memory[offset]} & 0x0F) << 16) | (std::uint32_t{memory[offset + 1]} << 8) |
           memory[offset + 2];
}

}  // namespace

void PllDevice::Reset() {
    m_registers.fill(0);
    m_inReset = false;
}

// The address's high nibble picks register 1 to kRegisters, and its low nibble becomes bits 16 to
// 19. For example, address 0x35 with data 0x0010 sets register 3 to 0x50010. Writes to number 0,
// to numbers past the last register, or made while the reset line is held low are dropped.
void PllDevice::Write(std::uint8_t address, std::uint16_t data) {
    const int number = address >> 4;
    if (number < 1 || number > kRegisters || m_inReset) {
        return;
    }
    m_registers[static_cast<std::size_t>(number - 1)] = ((std::uint32_t{address} & 0x0F) << 16) | data;
}

std::uint32_t PllDevice::Register(int number) const {
    return number >= 1 && number <= kRegisters ? m_registers[static_cast<std::size_t>(number - 1)] : 0;
}

// The full 20-bit values of register 5 or 6 multiply the reference and those of register 3 or 4
// divide it, address nibble included. A zero divisor gives 0, which lies outside the lock range.
double PllDevice::VcoMHz(int pll) const {
    const std::uint32_t r = Register(pll == 1 ? 3 : 4);
    const std::uint32_t m = Register(pll == 1 ? 5 : 6);
    return r == 0 ? 0.0 : kPllReferenceMHz * m / r;
}

// A PLL shows lock only when the device is out of reset, its power bit in R1 is set, its
// counter-reset bit is clear, and its VCO frequency lies within the limits.
bool PllDevice::Locked(int pll) const {
    const std::uint32_t r1 = Register(1);
    const bool powered = (r1 & (pll == 1 ? kPowerPll1 : kPowerPll2)) != 0;
    const bool counting = (r1 & (pll == 1 ? kResetPll1 : kResetPll2)) == 0;
    const double vco = VcoMHz(pll);
    return !m_inReset && powered && counting && vco >= kPllVcoMinMHz && vco <= kPllVcoMaxMHz;
}

int PllDevice::LockPort(int header) {
    return header == 1 ? 2 : 1;
}

std::uint16_t PllDevice::LockMask(int header) {
    return header == 1 ? static_cast<std::uint16_t>(kHeader1Lock1 | kHeader1Lock2)
                       : static_cast<std::uint16_t>(kHeader2Lock1 | kHeader2Lock2);
}

// Places each locked PLL's line on the header's own bits, matching LockMask.
std::uint16_t PllDevice::LockLevels(int header) const {
    std::uint16_t levels = 0;
    if (Locked(1)) {
        levels |= header == 1 ? kHeader1Lock1 : kHeader2Lock1;
    }
    if (Locked(2)) {
        levels |= header == 1 ? kHeader1Lock2 : kHeader2Lock2;
    }
    return levels;
}

int PllDevice::SelectPort(int header) {
    return header == 1 ? 2 : 1;
}

// For example, header 1 with port value 0x0C18 has bits 3 and 4 set, giving 3, and bits 10 and 11
// set, giving 12, for setting 15.
int PllDevice::SelectSetting(int header, std::uint16_t portValue) {
    if (header == 1) {
        // S1, S2 on port 2 bits 3 and 4; S3, S4 on bits 10 and 11.
        return ((portValue >> 3) & 3) | (((portValue >> 10) & 3) << 2);
    }
    // S1 to S4 on port 1 bits 11 to 14.
    return (portValue >> 11) & 15;
}

// Reacts only to the header's reset bit on its reset port, and only while that bit is configured
// as an output (config bit 0). A falling edge clears the registers and holds the device in reset.
// A rising edge after that releases it and reloads from serial memory with the select setting; a
// rising edge without an earlier reset does nothing.
void PllDevice::PortWritten(int header, int port, std::uint16_t before, std::uint16_t after,
                            std::uint16_t config, const std::array<std::uint8_t, 256>& memory, int select) {
    const int resetPort = header == 1 ? kHeader1ResetPort : kHeader2ResetPort;
    const std::uint16_t resetBit = header == 1 ? kHeader1ResetBit : kHeader2ResetBit;
    if (port != resetPort || (config & resetBit) != 0) {
        return;
    }
    const bool wasHigh = (before & resetBit) != 0;
    const bool isHigh = (after & resetBit) != 0;
    if (wasHigh && !isHigh) {
        m_registers.fill(0);
        m_inReset = true;
    } else if (!wasHigh && isHigh && m_inReset) {
        m_inReset = false;
        LoadFromMemory(memory, select);
    }
}

// Bytes 0 to 11 fill registers 1 to 4. Registers 5 and 6 come from the two tables at the entry
// chosen by select; for example, select 2 reads the entries at bytes 18 and 66.
void PllDevice::LoadFromMemory(const std::array<std::uint8_t, 256>& memory, int select) {
    for (std::size_t i = 0; i < 4; ++i) {
        m_registers[i] = Entry(memory, i * 3) & kRegisterMask;
    }
    const auto s = static_cast<std::size_t>(select & 15);
    m_registers[4] = Entry(memory, kMainDivider1Entries + 3 * s);
    m_registers[5] = Entry(memory, kMainDivider2Entries + 3 * s);
}

}  // namespace ts8840::sim
