// The chip models of the emulated targets: the QX210's read-back copies, its lock bit over the VCO range,
// its general reset and reset line, the plain target that keeps everything, and the choice per header.
#include "sim/chip_model.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace ts8840::sim {
namespace {

// A model switched to the QX210 kind. Plain-target behaviour is tested on a default-built
// ChipModel.
ChipModel Qx210() {
    ChipModel chip;
    chip.SetKind(ChipKind::kQx210);
    return chip;
}

// Stores the value as a bus write would, then lets AfterWrite react; AfterWrite may change other
// registers, such as the read-back copies.
void Write(const ChipModel& chip, ChipRegisters& registers, std::uint8_t address, std::uint16_t value) {
    registers[address] = value;
    chip.AfterWrite(address, registers);
}

// Writes 0xA0 + address to 0x11..0x16, that is 0xB1..0xB6, and expects the same values at
// 0xE1..0xE6. So 0x11 maps to 0xE1 and 0x16 to 0xE6.
TEST(ChipModel, Qx210ReadBackRegistersReflectTheControlRegisters) {
    const ChipModel chip = Qx210();
    ChipRegisters registers{};
    // The loop stops at 0x16, so the uint8_t counter never wraps.
    for (std::uint8_t address = 0x11; address <= 0x16; ++address) {
        Write(chip, registers, address, static_cast<std::uint16_t>(0xA0 + address));
    }
    for (std::uint8_t i = 0; i < 6; ++i) {
        EXPECT_EQ(registers[0xE1 + i], 0xB1 + i) << int{i};
    }
    // A read-back register written directly reads back what was written until its source changes.
    Write(chip, registers, 0xE1, 0x55);
    EXPECT_EQ(registers[0xE1], 0x55);
}

// m and n are the divider values split across registers 0x20..0x23; locked is the expected state
// of bit 6 of 0xD1.
struct LockCase {
    const char* name;
    unsigned m;
    unsigned n;
    bool pllOn;
    bool locked;
};

class Qx210Lock : public ::testing::TestWithParam<LockCase> {};

// m's low byte goes to 0x20 and its upper bits to 0x21, together with bit 7 for PLL on and bit 5
// always set; n is split over 0x22/0x23. Worked: m = 1536 = 0x600 puts 0x00 in 0x20 and 0x80 |
// 0x20 | 0x06 = 0xA6 in 0x21. 0xD0..0xD3 must mirror them, with bit 6 of 0xD1 masked out by 0xBF
// and checked on its own as the lock bit.
TEST_P(Qx210Lock, LockBitFollowsPllAndVcoFrequency) {
    const LockCase& c = GetParam();
    const ChipModel chip = Qx210();
    ChipRegisters registers{};
    Write(chip, registers, 0x20, static_cast<std::uint16_t>(c.m & 0xFF));
    Write(chip, registers, 0x21, static_cast<std::uint16_t>((c.pllOn ? 0x80 : 0x00) | 0x20 | (c.m >> 8)));
    Write(chip, registers, 0x22, static_cast<std::uint16_t>(c.n & 0xFF));
    Write(chip, registers, 0x23, static_cast<std::uint16_t>(c.n >> 8));
    EXPECT_EQ(registers[0xD0], c.m & 0xFF);
    EXPECT_EQ(registers[0xD1] & 0xBF, (c.pllOn ? 0x80 : 0x00) | 0x20 | (c.m >> 8));
    EXPECT_EQ(registers[0xD1] & 0x40, c.locked ? 0x40 : 0x00);
    EXPECT_EQ(registers[0xD2], c.n & 0xFF);
    EXPECT_EQ(registers[0xD3], c.n >> 8);
}

// The edge cases pair up: with m = 1536, n = 4000 locks and 3999 does not. With m = 96, n = 5000
// still locks. PLL off or m = 0 never locks.
INSTANTIATE_TEST_SUITE_P(Dividers, Qx210Lock,
                         ::testing::Values(LockCase{"Defaults180MHz", 192, 1800, true, true},
                                           LockCase{"PllOff", 192, 1800, false, false},
                                           LockCase{"Above1000MHz", 192, 20000, true, false},
                                           LockCase{"Exactly50MHz", 1536, 4000, true, true},
                                           LockCase{"Below50MHz", 1536, 3999, true, false},
                                           LockCase{"Exactly1000MHz", 96, 5000, true, true},
                                           LockCase{"MZero", 0, 1800, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A non-zero write to 0x10 leaves 0x12 alone. Writing zero clears 0x12 and its read-back copy at
// 0xE2.
TEST(ChipModel, Qx210GeneralResetIsRegister10WrittenWithZero) {
    const ChipModel chip = Qx210();
    ChipRegisters registers{};
    Write(chip, registers, 0x12, 0x84);
    Write(chip, registers, 0x10, 0x05);
    EXPECT_EQ(registers[0x12], 0x84);
    Write(chip, registers, 0x10, 0x00);
    EXPECT_EQ(registers[0x12], 0);
    EXPECT_EQ(registers[0xE2], 0);
}

// before and after are the port's output values around the write. A config bit that is clear makes
// that line an output, as the LineIsAnInput case shows.
struct LineCase {
    const char* name;
    int header;
    int port;
    std::uint16_t before;
    std::uint16_t after;
    std::uint16_t config;
    bool reset;
};

class Qx210ResetLine : public ::testing::TestWithParam<LineCase> {};

// 0x11 is preset to 0x81 and must read 0 only when the port write counts as a reset.
TEST_P(Qx210ResetLine, FallingEdgeOfTheOutputResets) {
    const LineCase& c = GetParam();
    const ChipModel chip = Qx210();
    ChipRegisters registers{};
    registers[0x11] = 0x81;
    chip.PortWritten(c.header, c.port, c.before, c.after, c.config, registers);
    EXPECT_EQ(registers[0x11], c.reset ? 0 : 0x81);
}

// A reset needs a one-to-zero change on the watched bit while its config bit is clear: bit 0 of
// port 2 on header 1, or bit 8 of port 1 on header 2. Worked: 0x0100 to 0x0000 with config 0xFEF0
// (bit 8 clear) resets.
INSTANTIATE_TEST_SUITE_P(Lines, Qx210ResetLine,
                         ::testing::Values(LineCase{"Header1Port2Bit0", 1, 2, 0x0001, 0x0000, 0xFFFE, true},
                                           LineCase{"RisingEdge", 1, 2, 0x0000, 0x0001, 0xFFFE, false},
                                           LineCase{"LineIsAnInput", 1, 2, 0x0001, 0x0000, 0xFFFF, false},
                                           LineCase{"OtherPort", 1, 1, 0x0001, 0x0000, 0x0000, false},
                                           LineCase{"Header2Port1Bit8", 2, 1, 0x0100, 0x0000, 0xFEF0, true},
                                           LineCase{"Header2IgnoresPort2", 2, 2, 0x0001, 0x0000, 0x1C7E,
                                                    false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The plain kind keeps every write: no read-back copies, no lock bit, no general reset on 0x10 =
// 0, and no reset from the port edge.
TEST(ChipModel, PlainTargetKeepsEverything) {
    const ChipModel chip;
    ChipRegisters registers{};
    Write(chip, registers, 0x11, 0x81);
    Write(chip, registers, 0x21, 0x80);
    Write(chip, registers, 0x10, 0x00);
    chip.PortWritten(1, 2, 0x0001, 0x0000, 0xFFFE, registers);
    EXPECT_EQ(registers[0x11], 0x81);
    EXPECT_EQ(registers[0xE1], 0);
    EXPECT_EQ(registers[0xD1], 0);
}

// Configure reads KITSIM_TARGETn for the given header. Unset, header 1 is QX210 and header 2
// plain. "plain" gives plain, "QX215" gives QX210, and the unknown "qx999" falls back to QX210 on
// header 1. Both variables are removed at the end so later tests see the defaults.
TEST(ChipModel, ChosenPerHeaderFromTheEnvironment) {
    ChipModel chip;
    ::unsetenv("KITSIM_TARGET1");
    ::unsetenv("KITSIM_TARGET2");
    chip.Configure(1);
    EXPECT_EQ(chip.Kind(), ChipKind::kQx210);
    chip.Configure(2);
    EXPECT_EQ(chip.Kind(), ChipKind::kPlain);
    ::setenv("KITSIM_TARGET1", "plain", 1);
    ::setenv("KITSIM_TARGET2", "QX215", 1);
    chip.Configure(1);
    EXPECT_EQ(chip.Kind(), ChipKind::kPlain);
    chip.Configure(2);
    EXPECT_EQ(chip.Kind(), ChipKind::kQx210);
    ::setenv("KITSIM_TARGET1", "qx999", 1);
    chip.Configure(1);
    EXPECT_EQ(chip.Kind(), ChipKind::kQx210);
    ::unsetenv("KITSIM_TARGET1");
    ::unsetenv("KITSIM_TARGET2");
}

}  // namespace
}  // namespace ts8840::sim
