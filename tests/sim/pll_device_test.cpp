// The emulated PLL device: its 20-bit registers from 16-bit writes, lock over the VCO range, lock lines,
// select lines, and the reset pulse that reloads it from its serial memory.
#include "sim/pll_device.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace ts8840::sim {
namespace {

// R1 with both PLLs powered, and the dividers of 890 MHz (PLL 1) and 180 MHz (PLL 2) from 19.2 MHz.
void WriteLockingDesign(PllDevice& device) {
    device.Write(0x1E, 0x1800);  // R1 = $E1800
    device.Write(0x30, 0x0600);  // R3 = 1536
    device.Write(0x40, 0x00C0);  // R4 = 192
    device.Write(0x51, 0x1620);  // R5 = 71200
    device.Write(0x60, 0x0708);  // R6 = 1800
}

TEST(PllDevice, AddressByteCarriesTheNumberAndTheTopBits) {
    PllDevice device;
    device.Write(0x1E, 0x0000);
    device.Write(0x51, 0x1620);
    device.Write(0x70, 0x1234);  // no register 7
    EXPECT_EQ(device.Register(1), 0xE0000u);
    EXPECT_EQ(device.Register(5), 0x11620u);
    EXPECT_EQ(device.Register(7), 0u);
}

struct LockCase {
    const char* name;
    std::uint8_t address;  // one more write after the locking design
    std::uint16_t data;
    bool pll1;
    bool pll2;
    std::uint16_t header1Lines;
    std::uint16_t header2Lines;
};

class PllDeviceLock : public ::testing::TestWithParam<LockCase> {};

TEST_P(PllDeviceLock, FollowsPowerResetAndVcoRange) {
    PllDevice device;
    WriteLockingDesign(device);
    device.Write(GetParam().address, GetParam().data);
    EXPECT_EQ(device.Locked(1), GetParam().pll1);
    EXPECT_EQ(device.Locked(2), GetParam().pll2);
    EXPECT_EQ(device.LockLevels(1), GetParam().header1Lines);
    EXPECT_EQ(device.LockLevels(2), GetParam().header2Lines);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PllDeviceLock,
    ::testing::Values(LockCase{"BothLocked", 0x1E, 0x1800, true, true, 0x0600, 0x0006},
                      LockCase{"Pll2Unpowered", 0x1E, 0x1000, true, false, 0x0200, 0x0002},
                      LockCase{"Pll1HeldInReset", 0x1E, 0x5800, false, true, 0x0400, 0x0004},
                      LockCase{"Pll2VcoAboveRange", 0x60, 0x4E20, true, false, 0x0200, 0x0002},  // 2000 MHz
                      LockCase{"Pll1VcoBelowRange", 0x50, 0x0190, false, true, 0x0400, 0x0004},  // 5 MHz
                      LockCase{"Pll1NoReferenceDivider", 0x30, 0x0000, false, true, 0x0400, 0x0004}),
    [](const ::testing::TestParamInfo<LockCase>& info) { return std::string(info.param.name); });

TEST(PllDevice, SelectLinesGiveTheSetting) {
    EXPECT_EQ(PllDevice::SelectSetting(1, 0x0819), 11);
    EXPECT_EQ(PllDevice::SelectSetting(1, 0x0C18), 15);
    EXPECT_EQ(PllDevice::SelectSetting(2, 0x7900), 15);
    EXPECT_EQ(PllDevice::SelectSetting(2, 0x0900), 1);
}

TEST(PllDevice, ResetPulseClearsThenLoadsTheSelectedEntries) {
    std::array<std::uint8_t, 256> memory{};
    memory.fill(0xFF);
    const std::uint8_t common[12] = {0x1E, 0x18, 0x00, 0x20, 0x05, 0x03, 0x30, 0x06, 0x00, 0x40, 0x00, 0xC0};
    std::copy(std::begin(common), std::end(common), memory.begin());
    // Select setting 2: main divider 1 at bytes 18..20, main divider 2 at 66..68.
    const std::uint8_t main1[3] = {0x01, 0x16, 0x20};
    const std::uint8_t main2[3] = {0x00, 0x07, 0x08};
    std::copy(std::begin(main1), std::end(main1), memory.begin() + 18);
    std::copy(std::begin(main2), std::end(main2), memory.begin() + 66);

    PllDevice device;
    device.Write(0x1E, 0x0000);
    // Header 1: the reset line is port 2 bit 0 while it is an output.
    device.PortWritten(1, 2, 0x0001, 0x0000, 0x86F0, memory, 2);
    EXPECT_EQ(device.Register(1), 0u);
    device.Write(0x1E, 0x1800);  // ignored while held in reset
    EXPECT_EQ(device.Register(1), 0u);
    device.PortWritten(1, 2, 0x0000, 0x0001, 0x86F0, memory, 2);
    EXPECT_EQ(device.Register(1), 0xE1800u);
    EXPECT_EQ(device.Register(2), 0x00503u);
    EXPECT_EQ(device.Register(3), 0x00600u);
    EXPECT_EQ(device.Register(4), 0x000C0u);
    EXPECT_EQ(device.Register(5), 0x11620u);
    EXPECT_EQ(device.Register(6), 0x00708u);
    EXPECT_TRUE(device.Locked(1));
    EXPECT_TRUE(device.Locked(2));
}

TEST(PllDevice, ResetLineOnlyAsAnOutputOfItsOwnPort) {
    std::array<std::uint8_t, 256> memory{};
    PllDevice device;
    WriteLockingDesign(device);
    device.PortWritten(1, 2, 0x0001, 0x0000, 0xFFFF, memory, 0);  // an input
    device.PortWritten(1, 1, 0x0100, 0x0000, 0x0000, memory, 0);  // header 2's line
    EXPECT_TRUE(device.Locked(1));
    device.PortWritten(2, 1, 0x0100, 0x0000, 0x1066, memory, 0);
    EXPECT_FALSE(device.Locked(1));
}

}  // namespace
}  // namespace ts8840::sim
