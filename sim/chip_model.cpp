// The chip models of the emulated targets.
#include "sim/chip_model.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "sim/qx_chip_models.h"

namespace ts8840::sim {
namespace {

// printf format for Configure's warning, filled with the variable's name and its text; the default
// chip stays in place.
constexpr const char* kIgnoredFormat = "kitsim: ignoring %s=%s (not a valid value)\n";
constexpr const char* kTarget1Variable = "KITSIM_TARGET1";
constexpr const char* kTarget2Variable = "KITSIM_TARGET2";

// QX210/QX215 registers.
constexpr std::uint8_t kResetRegister = 0x10;
constexpr std::uint8_t kFirstControl = 0x11;
constexpr std::uint8_t kLastControl = 0x16;
// Control read-backs sit at a fixed offset from their sources: a write to $13 is copied to $E1 +
// ($13 - $11) = $E3.
constexpr std::uint8_t kControlReadback = 0xE1;  // $E1..$E6 reflect $11..$16
constexpr std::uint8_t kFirstDivider = 0x20;
constexpr std::uint8_t kLastDivider = 0x23;
// The read-back of $21 lands at $D1, which is where UpdateQx210Dividers also keeps the lock bit.
constexpr std::uint8_t kDividerReadback = 0xD0;  // $D0..$D3 reflect $20..$23
constexpr std::uint16_t kPllOnBit = 0x80;        // $21 bit 7
constexpr std::uint16_t kLockBit = 0x40;         // $D1 bit 6

// The reset line of each header's chip: port and bit.
constexpr int kHeader1ResetPort = 2;
constexpr std::uint16_t kHeader1ResetBit = 0x0001;
constexpr int kHeader2ResetPort = 1;
constexpr std::uint16_t kHeader2ResetBit = 0x0100;

}  // namespace

// Lowercases byte by byte through unsigned char, since std::tolower on a negative char is
// undefined. For example, "QX215" becomes "qx215" and maps to kQx210. Any other name is passed to
// QxChipKindOf, whose answer, a kind or nullopt, is returned unchanged.
std::optional<ChipKind> ChipKindOf(std::string_view name) {
    std::string lower;
    for (const char c : name) {
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (lower == "plain") {
        return ChipKind::kPlain;
    }
    if (lower == "qx210" || lower == "qx215") {
        return ChipKind::kQx210;
    }
    if (lower == "pll") {
        return ChipKind::kPll;
    }
    return QxChipKindOf(lower);
}

// Sets the default and resets the PLL before the variable is read, so an absent or rejected value
// leaves the default in force. Any header other than 1 gets header 2's variable and default.
void ChipModel::Configure(int header) {
    m_kind = header == 1 ? ChipKind::kQx210 : ChipKind::kPlain;
    m_pll.Reset();
    const char* variable = header == 1 ? kTarget1Variable : kTarget2Variable;
    const char* text = std::getenv(variable);
    if (text == nullptr) {
        return;
    }
    if (const std::optional<ChipKind> kind = ChipKindOf(text)) {
        m_kind = *kind;
    } else {
        std::fprintf(stderr, kIgnoredFormat, variable, text);
    }
}

void ChipModel::AfterWrite(std::uint8_t address, ChipRegisters& registers) const {
    if (m_kind != ChipKind::kQx210) {
        // Plain chips do nothing here. Every other kind defers to QxChipAfterWrite, and a true
        // result from it resets the chip.
        if (m_kind != ChipKind::kPlain && QxChipAfterWrite(m_kind, address, registers)) {
            ResetChip(registers);
        }
        return;
    }
    // Only a write of 0 to $10 resets the chip; any nonzero value simply stays in $10.
    if (address == kResetRegister && registers[address] == 0) {
        ResetChip(registers);
    } else if (address >= kFirstControl && address <= kLastControl) {
        // Registers hold 16 bits, but the read-back keeps only the low byte: writing 0x1234 to $13
        // puts 0x34 in $E3.
        registers[kControlReadback + (address - kFirstControl)] = registers[address] & 0xFF;
    } else if (address >= kFirstDivider && address <= kLastDivider) {
        UpdateQx210Dividers(registers);
    }
}

void ChipModel::PortWritten(int header, int port, std::uint16_t before, std::uint16_t after,
                            std::uint16_t config, ChipRegisters& registers) const {
    const int resetPort = header == 1 ? kHeader1ResetPort : kHeader2ResetPort;
    const std::uint16_t resetBit = header == 1 ? kHeader1ResetBit : kHeader2ResetBit;
    // A port configured as input (its config bit is set) cannot drive the reset line, so writes to
    // it are ignored.
    if (port != resetPort || (config & resetBit) != 0) {
        return;
    }
    // Only a 1-to-0 transition resets the chip. Writing 0 over 0, or 1 over 0, does nothing.
    if ((before & resetBit) != 0 && (after & resetBit) == 0) {
        ResetChip(registers);
    }
}

void ChipModel::ResetChip(ChipRegisters& registers) const {
    // A plain target has no reset input: it keeps its registers.
    if (m_kind != ChipKind::kPlain) {
        // Clears all 256 registers, including the read-backs and the lock bit.
        registers.fill(0);
    }
}

void ChipModel::UpdateQx210Dividers(ChipRegisters& registers) {
    // Refreshes all four divider read-backs on every divider write, so $D0..$D3 always match
    // $20..$23.
    for (int i = 0; i <= kLastDivider - kFirstDivider; ++i) {
        registers[kDividerReadback + i] = registers[kFirstDivider + i] & 0xFF;
    }
    // M: $20 bits 7..0 and $21 bits 4..0; N: $22 bits 7..0 and $23 bits 6..0.
    const unsigned m = (registers[0x20] & 0xFFu) | ((registers[0x21] & 0x1Fu) << 8);
    const unsigned n = (registers[0x22] & 0xFFu) | ((registers[0x23] & 0x7Fu) << 8);
    const bool pllOn = (registers[0x21] & kPllOnBit) != 0;
    bool locked = false;
    // m = 0 is skipped to avoid dividing by zero. With the PLL off, the chip reports unlocked.
    if (pllOn && m != 0) {
        // Example: n = 100 and m = 4 give 19.2 * 100 / 4 = 480 MHz, which lies inside 50..1000, so
        // the PLL is locked.
        const double vcoMHz = kQx210ReferenceMHz * n / m;
        locked = vcoMHz >= kQx210VcoMinMHz && vcoMHz <= kQx210VcoMaxMHz;
    }
    const std::uint8_t d1 = kDividerReadback + 1;
    // Only bit 6 of $D1 changes. Its other bits stay as the copy of $21 made in the loop above.
    registers[d1] = static_cast<std::uint16_t>((registers[d1] & ~kLockBit) | (locked ? kLockBit : 0));
}

}  // namespace ts8840::sim
