// The QX340, QX250, QX260, QX520, QX530 and QX540 chips of the emulated targets: their read-back registers,
// the synthesiser lock of the QX260 and QX540, and the general reset register of the QX260 family and the
// QX520/QX530/QX540 family.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "sim/chip_model.h"

namespace ts8840::sim {

// The board's reference and the VCO range in which the QX260 and QX540 synthesisers lock.
inline constexpr double kQxReferenceMHz = 19.2;
inline constexpr double kQxVcoMinMHz = 100.0;
inline constexpr double kQxVcoMaxMHz = 1000.0;

// The kind of a lower-case chip name among these chips; nullopt otherwise.
[[nodiscard]] std::optional<ChipKind> QxChipKindOf(std::string_view lowerName);

// A register was written: the chip updates its read-back registers. True when the write was the general
// reset ($10 = $00 on the QX260, QX520, QX530 and QX540): the caller clears the chip.
[[nodiscard]] bool QxChipAfterWrite(ChipKind kind, std::uint8_t address, ChipRegisters& registers);

}  // namespace ts8840::sim
