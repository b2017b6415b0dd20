// Arithmetic of the wire model: bits per byte, line time, packets and latency, the modelled minimum.
#include "sim/wire_model.h"

#include <gtest/gtest.h>

#include <string>

namespace ts8840::sim {
namespace {

struct BitsCase {
    const char* name;
    int dataBits;
    int stopCode;
    int parity;
    int expected;
};

class BitsPerByteTest : public ::testing::TestWithParam<BitsCase> {};

TEST_P(BitsPerByteTest, CountsStartDataParityAndStopBits) {
    const BitsCase& c = GetParam();
    EXPECT_EQ(BitsPerByte(c.dataBits, c.stopCode, c.parity), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Settings, BitsPerByteTest,
                         ::testing::Values(BitsCase{"Run8N1", 8, 0, 0, 10}, BitsCase{"Boot8E1", 8, 0, 2, 11},
                                           BitsCase{"Odd7O2", 7, 2, 1, 11}),
                         [](const auto& info) { return std::string{info.param.name}; });

struct ExchangeCase {
    const char* name;
    std::uint32_t request;
    std::uint32_t reply;
    int bits;
    std::uint32_t baud;
    std::int64_t latencyNs;
    std::int64_t expectedNs;
};

class ExchangeMinimumTest : public ::testing::TestWithParam<ExchangeCase> {};

TEST_P(ExchangeMinimumTest, AddsLineTimeAndLatency) {
    const ExchangeCase& c = GetParam();
    EXPECT_EQ(ExchangeMinimumNs(c.request, c.reply, c.bits, c.baud, c.latencyNs), c.expectedNs);
}

INSTANTIATE_TEST_SUITE_P(Exchanges, ExchangeMinimumTest,
                         ::testing::Values(
                             // WriteRegister8 at the run speed: 6 bytes of 8 us and 1 ms latency.
                             ExchangeCase{"WriteRegister8", 5, 1, 10, 1250000, 1000000, 1048000},
                             // "#v" answered by 11 characters at the boot-loader speed.
                             ExchangeCase{"VersionPoll", 2, 11, 11, 115200, 1000000, 2241319},
                             // A reply of exactly one full packet goes without waiting for the latency.
                             ExchangeCase{"FullPacket", 8, 62, 10, 1250000, 1000000, 560000},
                             ExchangeCase{"PacketAndRest", 8, 63, 10, 1250000, 1000000, 1568000}),
                         [](const auto& info) { return std::string{info.param.name}; });

TEST(WireModel, HostBytesQueueBehindEarlierWrites) {
    WireModel model;
    EXPECT_EQ(model.BeginHostWrite(1000, 5, 10, 1250000), 1000);
    // The line is busy until 1000 + 40000 ns.
    EXPECT_EQ(model.BeginHostWrite(2000, 1, 10, 1250000), 41000);
    EXPECT_EQ(model.BeginHostWrite(100000, 1, 10, 1250000), 100000);
}

TEST(WireModel, SplitsRepliesIntoPacketsAndKeepsTheirOrder) {
    WireModel model;
    const auto pieces = model.KitSend(0, 130, 10, 1250000, 1000000);
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0].deliverNs, 496000);  // 62 bytes
    EXPECT_EQ(pieces[0].offset, 0u);
    EXPECT_EQ(pieces[1].deliverNs, 992000);  // 124 bytes
    EXPECT_EQ(pieces[1].count, 62u);
    EXPECT_EQ(pieces[2].deliverNs, 2040000);  // 130 bytes and the latency
    EXPECT_EQ(pieces[2].count, 6u);

    // A full packet produced right after may not overtake the partial one still waiting.
    const auto next = model.KitSend(1100000, 62, 10, 1250000, 1000000);
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0].deliverNs, 2040000);
}

}  // namespace
}  // namespace ts8840::sim
