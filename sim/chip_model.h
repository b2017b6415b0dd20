// The chip on each header of the emulated kit: which registers it reads back, its PLL lock bit and its
// resets. A plain target only keeps what was written; chip models are chosen per header.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "sim/pll_device.h"

namespace ts8840::sim {

using ChipRegisters = std::array<std::uint16_t, 256>;

enum class ChipKind {
    kPlain,  // 256 registers that read back what was written
    kQx210,  // QX210/QX215: read-back copies of the control and divider registers, the lock bit, resets
    // The chips of qx_chip_models.h: read-back copies, the QX260 and QX540 lock bits, resets.
    kQx340,
    kQx250,
    kQx260,
    kQx520,
    kQx530,
    kQx540,
    kPll,  // the PLL device: 20-bit registers, lock-detect lines, reset line, reload from its serial memory
};

// "plain", "qx210", "qx215", "qx340", "qx250", "qx260", "qx520", "qx530", "qx540" or "pll" (either case);
// nullopt for anything else.
[[nodiscard]] std::optional<ChipKind> ChipKindOf(std::string_view name);

// The reference frequency on the board and the VCO range in which the QX210's PLL locks.
inline constexpr double kQx210ReferenceMHz = 19.2;
inline constexpr double kQx210VcoMinMHz = 50.0;
inline constexpr double kQx210VcoMaxMHz = 1000.0;

class ChipModel {
public:
    // The chip of a header as KITSIM_TARGET1 / KITSIM_TARGET2 give it: QX210 on header 1, plain on header 2
    // by default. An unreadable value keeps the default and is reported on standard error.
    void Configure(int header);
    void SetKind(ChipKind kind) {
        m_kind = kind;
        m_pll.Reset();
    }
    [[nodiscard]] ChipKind Kind() const { return m_kind; }

    // A register was written by the host or by a script.
    void AfterWrite(std::uint8_t address, ChipRegisters& registers) const;
    // The PLL device when this chip is one; nullptr otherwise.
    [[nodiscard]] PllDevice* Pll() { return m_kind == ChipKind::kPll ? &m_pll : nullptr; }
    [[nodiscard]] const PllDevice* Pll() const { return m_kind == ChipKind::kPll ? &m_pll : nullptr; }
    // A port's output value changed from `before` (configuration bit 1 = input): the reset line of the
    // header's chip is port 2 bit 0 for header 1 and port 1 bit 8 for header 2; its falling edge while
    // the line is an output resets the chip.
    void PortWritten(int header, int port, std::uint16_t before, std::uint16_t after, std::uint16_t config,
                     ChipRegisters& registers) const;

private:
    void ResetChip(ChipRegisters& registers) const;
    static void UpdateQx210Dividers(ChipRegisters& registers);

    ChipKind m_kind = ChipKind::kPlain;
    PllDevice m_pll;
};

}  // namespace ts8840::sim
