// The read-back registers and lock bits of the QX340, QX250, QX260 and QX520/QX530/QX540 chips.
#include "sim/qx_chip_models.h"

namespace ts8840::sim {
namespace {

constexpr std::uint8_t kResetRegister = 0x10;

// A read-back register that copies a written one.
struct Copy {
    std::uint8_t from;
    std::uint8_t to;
};

// QX340: $F2..$F8 copy $02..$08; $F4 holds the 16-bit $04 whole.
constexpr Copy kQx340Copies[] = {{0x02, 0xF2}, {0x03, 0xF3}, {0x04, 0xF4}, {0x05, 0xF5},
                                 {0x06, 0xF6}, {0x07, 0xF7}, {0x08, 0xF8}};
// QX260: $E1..$E4 and $E6 copy $11..$14 and $16; $D0..$D5 copy $20..$25.
constexpr Copy kQx260Copies[] = {{0x11, 0xE1}, {0x12, 0xE2}, {0x13, 0xE3}, {0x14, 0xE4},
                                 {0x16, 0xE6}, {0x20, 0xD0}, {0x21, 0xD1}, {0x22, 0xD2},
                                 {0x23, 0xD3}, {0x24, 0xD4}, {0x25, 0xD5}};
// QX530: $EB copies $1B, $EE copies $1E.
constexpr Copy kQx530Copies[] = {{0x1B, 0xEB}, {0x1E, 0xEE}};
// QX540: $EB..$EF copy $1B..$1F; $DA..$DF copy $2A..$2F.
constexpr Copy kQx540Copies[] = {{0x1B, 0xEB}, {0x1C, 0xEC}, {0x1D, 0xED}, {0x1E, 0xEE},
                                 {0x1F, 0xEF}, {0x2A, 0xDA}, {0x2B, 0xDB}, {0x2C, 0xDC},
                                 {0x2D, 0xDD}, {0x2E, 0xDE}, {0x2F, 0xDF}};

// Where a synthesiser keeps its dividers: M in three registers (18 bits, the top two in bits 1..0 of the
// third, whose bit 7 enables the PLL), R in two (15 bits); the lock is bit 6 of the third M read-back.
struct Synthesiser {
    std::uint8_t firstM;  // M bits 7..0; the next register M bits 15..8; the one after the top bits
    std::uint8_t firstR;  // R bits 7..0; the next register R bits 14..8
    std::uint8_t lockReadback;
};
constexpr Synthesiser kQx260Synthesiser{0x20, 0x23, 0xD2};
constexpr Synthesiser kQx540Synthesiser{0x2A, 0x2D, 0xDC};
constexpr std::uint16_t kPllEnableBit = 0x80;
constexpr std::uint16_t kLockBit = 0x40;

template <std::size_t N>
void CopyWritten(const Copy (&copies)[N], std::uint8_t address, ChipRegisters& registers, bool sixteenBit) {
    for (const Copy& copy : copies) {
        if (copy.from == address) {
            registers[copy.to] = sixteenBit ? registers[address] : registers[address] & 0xFF;
        }
    }
}

// The lock bit is set while the PLL is enabled and reference × M / R lies in the VCO range.
void UpdateLock(const Synthesiser& synth, ChipRegisters& registers) {
    const std::uint8_t top = static_cast<std::uint8_t>(synth.firstM + 2);
    const unsigned m = (registers[synth.firstM] & 0xFFu) | ((registers[synth.firstM + 1] & 0xFFu) << 8) |
                       ((registers[top] & 0x03u) << 16);
    const unsigned r = (registers[synth.firstR] & 0xFFu) | ((registers[synth.firstR + 1] & 0x7Fu) << 8);
    bool locked = false;
    if ((registers[top] & kPllEnableBit) != 0 && r != 0) {
        const double vcoMHz = kQxReferenceMHz * m / r;
        locked = vcoMHz >= kQxVcoMinMHz && vcoMHz <= kQxVcoMaxMHz;
    }
    std::uint16_t& lock = registers[synth.lockReadback];
    lock = static_cast<std::uint16_t>((lock & ~kLockBit) | (locked ? kLockBit : 0));
}

bool HasGeneralResetRegister(ChipKind kind) {
    return kind == ChipKind::kQx260 || kind == ChipKind::kQx520 || kind == ChipKind::kQx530 ||
           kind == ChipKind::kQx540;
}

}  // namespace

std::optional<ChipKind> QxChipKindOf(std::string_view lowerName) {
    if (lowerName == "qx340") {
        return ChipKind::kQx340;
    }
    if (lowerName == "qx250") {
        return ChipKind::kQx250;
    }
    if (lowerName == "qx260") {
        return ChipKind::kQx260;
    }
    if (lowerName == "qx520") {
        return ChipKind::kQx520;
    }
    if (lowerName == "qx530") {
        return ChipKind::kQx530;
    }
    if (lowerName == "qx540") {
        return ChipKind::kQx540;
    }
    return std::nullopt;
}

bool QxChipAfterWrite(ChipKind kind, std::uint8_t address, ChipRegisters& registers) {
    if (HasGeneralResetRegister(kind) && address == kResetRegister && registers[address] == 0) {
        return true;
    }
    switch (kind) {
        case ChipKind::kQx340:
            CopyWritten(kQx340Copies, address, registers, address == 0x04);
            break;
        case ChipKind::kQx260:
            CopyWritten(kQx260Copies, address, registers, false);
            UpdateLock(kQx260Synthesiser, registers);
            break;
        case ChipKind::kQx530:
            CopyWritten(kQx530Copies, address, registers, false);
            break;
        case ChipKind::kQx540:
            CopyWritten(kQx540Copies, address, registers, false);
            UpdateLock(kQx540Synthesiser, registers);
            break;
        default:
            // The QX250 and the QX520 read nothing back.
            break;
    }
    return false;
}

}  // namespace ts8840::sim
