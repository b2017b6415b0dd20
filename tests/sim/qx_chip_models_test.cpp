// The QX340, QX250, QX260, QX520, QX530 and QX540 chip models: which registers they copy where, the
// synthesiser lock of the QX260 and QX540 over the VCO range, and what clears them.
#include "sim/qx_chip_models.h"

#include <gtest/gtest.h>

#include <string>

#include "sim/chip_model.h"

namespace ts8840::sim {
namespace {

// Returns a default ChipModel with only its kind set, so each case starts from the model's
// defaults.
ChipModel Chip(ChipKind kind) {
    ChipModel chip;
    chip.SetKind(kind);
    return chip;
}

// Stores the value before calling AfterWrite, so the model sees the register array as it is after
// the write and can copy from it or clear it.
void Write(const ChipModel& chip, ChipRegisters& registers, std::uint8_t address, std::uint16_t value) {
    registers[address] = value;
    chip.AfterWrite(address, registers);
}

// One write and one readback: value goes into register written, then register readback must hold
// expected, where 0 means nothing was copied there.
struct CopyCase {
    const char* name;
    const char* chip;
    std::uint8_t written;
    std::uint16_t value;
    std::uint8_t readback;
    std::uint16_t expected;
};

class QxReadBack : public ::testing::TestWithParam<CopyCase> {};

TEST_P(QxReadBack, CopiesTheWrittenRegister) {
    const CopyCase& c = GetParam();
    // The chip is given by name, so these cases also go through ChipKindOf, including the
    // upper-case "QX340".
    const std::optional<ChipKind> kind = ChipKindOf(c.chip);
    // Stops the case before an empty optional would be dereferenced.
    ASSERT_TRUE(kind.has_value());
    const ChipModel chip = Chip(*kind);
    // Every register starts at zero, so a readback of 0x00 means no copy took place.
    ChipRegisters registers{};
    Write(chip, registers, c.written, c.value);
    EXPECT_EQ(registers[c.readback], c.expected);
}

// The qx340 writes land 0xF0 higher (0x02 to 0xF2, 0x08 to 0xF8). The qx260 offsets land 0xD0
// higher (0x13 to 0xE3) and its VCO register 0xB0 higher (0x25 to 0xD5). Writing 0x1234 to qx260
// register 0x11 leaves only the low byte 0x34 at 0xE1, while the qx340 gain keeps all sixteen
// bits, 0x1826.
INSTANTIATE_TEST_SUITE_P(Chips, QxReadBack,
                         ::testing::Values(CopyCase{"Qx340General", "qx340", 0x02, 0x81, 0xF2, 0x81},
                                           CopyCase{"Qx340GainSixteenBits", "QX340", 0x04, 0x1826, 0xF4,
                                                    0x1826},
                                           CopyCase{"Qx340FrequencyIntoF8", "qx340", 0x08, 0x11, 0xF8, 0x11},
                                           CopyCase{"Qx250CopiesNothing", "qx250", 0x02, 0x88, 0xF2, 0x00},
                                           CopyCase{"Qx260Offset", "qx260", 0x13, 0x8F, 0xE3, 0x8F},
                                           CopyCase{"Qx260GainIntoE6", "qx260", 0x16, 0xCF, 0xE6, 0xCF},
                                           CopyCase{"Qx260NoRegister15Copy", "qx260", 0x15, 0x12, 0xE5, 0x00},
                                           CopyCase{"Qx260Vco", "qx260", 0x25, 0x6E, 0xD5, 0x6E},
                                           CopyCase{"Qx260ByteOfAWord", "qx260", 0x11, 0x1234, 0xE1, 0x34},
                                           CopyCase{"Qx520CopiesNothing", "qx520", 0x1B, 0x16, 0xEB, 0x00},
                                           CopyCase{"Qx530General", "qx530", 0x1B, 0x50, 0xEB, 0x50},
                                           CopyCase{"Qx530Control", "qx530", 0x1E, 0xD9, 0xEE, 0xD9},
                                           CopyCase{"Qx530NoRxControl", "qx530", 0x1C, 0x94, 0xEC, 0x00},
                                           CopyCase{"Qx540RxOffset", "qx540", 0x1F, 0xF8, 0xEF, 0xF8},
                                           CopyCase{"Qx540Vco", "qx540", 0x2F, 0x49, 0xDF, 0x49}),
                         [](const auto& info) { return std::string(info.param.name); });

// m and r are the divider values, pllOn sets bit 7 of the third divider register, and locked is
// the expected bit 6 of the lock register.
struct LockCase {
    const char* name;
    ChipKind kind;
    unsigned m;
    unsigned r;
    bool pllOn;
    bool locked;
};

class QxLock : public ::testing::TestWithParam<LockCase> {};

TEST_P(QxLock, LockBitFollowsPllAndVcoFrequency) {
    const LockCase& c = GetParam();
    const ChipModel chip = Chip(c.kind);
    // The qx260 divider block is 0x20..0x24 with its lock register at 0xD2; the qx540 uses
    // 0x2A..0x2E and 0xDC.
    const std::uint8_t first = c.kind == ChipKind::kQx260 ? 0x20 : 0x2A;
    const std::uint8_t lock = c.kind == ChipKind::kQx260 ? 0xD2 : 0xDC;
    ChipRegisters registers{};
    // m goes out low byte first, then the next byte, then its bits above 16 are ORed into the
    // third register with the PLL bit and a fixed 0x20; for m = 0x20000 that is 0x00, 0x00, 0xA2.
    Write(chip, registers, first, static_cast<std::uint16_t>(c.m & 0xFF));
    Write(chip, registers, first + 1, static_cast<std::uint16_t>((c.m >> 8) & 0xFF));
    Write(chip, registers, first + 2,
          static_cast<std::uint16_t>((c.pllOn ? 0x80 : 0x00) | 0x20 | (c.m >> 16)));
    // r goes out low byte then high byte; for r = 1536 (0x600) that is 0x00 then 0x06.
    Write(chip, registers, first + 3, static_cast<std::uint16_t>(c.r & 0xFF));
    Write(chip, registers, first + 4, static_cast<std::uint16_t>(c.r >> 8));
    // Only bit 6 may come from the lock logic; the remaining bits (mask 0xBF) must equal the third
    // divider register as written.
    EXPECT_EQ(registers[lock] & 0x40, c.locked ? 0x40 : 0x00);
    EXPECT_EQ(registers[lock] & 0xBF, (c.pllOn ? 0x80 : 0x00) | 0x20 | (c.m >> 16));
}

// The case names fit 19.2 MHz × m / r: 71680 / 1536 × 19.2 = 896 and 8000 / 1536 × 19.2 = 100. At
// r = 1536 the qx260 locks for m from 8000 to 80000 inclusive, and r = 0 never locks. The qx540
// case 0x20000 / 3072 × 19.2 = 819.2 locks only if m's bits above 16 are counted.
INSTANTIATE_TEST_SUITE_P(
    Dividers, QxLock,
    ::testing::Values(LockCase{"Qx260Defaults896MHz", ChipKind::kQx260, 71680, 1536, true, true},
                      LockCase{"Qx260PllOff", ChipKind::kQx260, 71680, 1536, false, false},
                      LockCase{"Qx260Exactly100MHz", ChipKind::kQx260, 8000, 1536, true, true},
                      LockCase{"Qx260Below100MHz", ChipKind::kQx260, 7999, 1536, true, false},
                      LockCase{"Qx260Exactly1000MHz", ChipKind::kQx260, 80000, 1536, true, true},
                      LockCase{"Qx260Above1000MHz", ChipKind::kQx260, 80001, 1536, true, false},
                      LockCase{"Qx260RZero", ChipKind::kQx260, 71680, 0, true, false},
                      LockCase{"Qx540Defaults720MHz", ChipKind::kQx540, 3600, 96, true, true},
                      LockCase{"Qx540TopBitsOfM", ChipKind::kQx540, 0x20000, 3072, true, true},
                      LockCase{"Qx540PllOff", ChipKind::kQx540, 3600, 96, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// clearedByRegister10 tells whether writing 1 and then 0 to register 0x10 wipes the chip's other
// registers.
struct ClearCase {
    const char* name;
    ChipKind kind;
    bool clearedByRegister10;
};

class QxClear : public ::testing::TestWithParam<ClearCase> {};

TEST_P(QxClear, ResetLineClearsEveryChipAndRegister10TheFamiliesThatHaveIt) {
    const ClearCase& c = GetParam();
    const ChipModel chip = Chip(c.kind);
    ChipRegisters registers{};
    // 0x1B holds a marker value whose loss shows that a clear happened.
    Write(chip, registers, 0x1B, 0x50);
    // The marker must survive the write of 1; the clear, where the family has it, shows only after
    // the following write of 0.
    Write(chip, registers, 0x10, 0x01);
    EXPECT_EQ(registers[0x1B], 0x50);
    Write(chip, registers, 0x10, 0x00);
    EXPECT_EQ(registers[0x1B], c.clearedByRegister10 ? 0x00 : 0x50);

    // Re-arms the marker, since the register 0x10 step may already have cleared it.
    Write(chip, registers, 0x1B, 0x50);
    // Header 2's line: port 1 bit 8, an output, falling.
    chip.PortWritten(2, 1, 0x0100, 0x0000, 0xFEF0, registers);
    // Every kind is expected to clear here, including qx340 and qx250, which ignore register 0x10.
    EXPECT_EQ(registers[0x1B], 0x00);
}

INSTANTIATE_TEST_SUITE_P(Chips, QxClear,
                         ::testing::Values(ClearCase{"Qx340", ChipKind::kQx340, false},
                                           ClearCase{"Qx250", ChipKind::kQx250, false},
                                           ClearCase{"Qx260", ChipKind::kQx260, true},
                                           ClearCase{"Qx520", ChipKind::kQx520, true},
                                           ClearCase{"Qx530", ChipKind::kQx530, true},
                                           ClearCase{"Qx540", ChipKind::kQx540, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Matching ignores case but needs the whole name: an unknown model (qx550) and a prefix (qx34)
// both give no kind.
TEST(QxChipKind, NamesInEitherCaseAndNothingElse) {
    EXPECT_EQ(ChipKindOf("QX540"), ChipKind::kQx540);
    EXPECT_EQ(ChipKindOf("qx250"), ChipKind::kQx250);
    EXPECT_FALSE(ChipKindOf("qx550").has_value());
    EXPECT_FALSE(ChipKindOf("qx34").has_value());
}

}  // namespace
}  // namespace ts8840::sim
