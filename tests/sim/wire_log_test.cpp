// The wire log's line format: time in microseconds, direction, upper-case hex bytes.
#include "sim/wire_log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace ts8840::sim {
namespace {

// toKit selects the direction sign, '>' for true and '<' for false, as the expected strings show.
struct LineCase {
    const char* name;
    std::uint64_t timeUs;
    bool toKit;
    std::vector<std::uint8_t> bytes;
    const char* expected;
};

class WireLogLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(WireLogLineTest, FormatsOneLine) {
    const LineCase& c = GetParam();
    EXPECT_EQ(FormatWireLogLine(c.timeUs, c.toKit, c.bytes.data(), c.bytes.size()), c.expected);
}

// The cases cover a zero time, a single byte, two-digit zero-padded hex (0x0A becomes "0A") and
// the time 2^32, which does not fit in 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Lines, WireLogLineTest,
    ::testing::Values(
        LineCase{"HostFrame", 1234, true, {0x7E, 0x02, 0x1F, 0xA5, 0x01}, "1234 > 7E 02 1F A5 01\n"},
        LineCase{"KitAck", 0, false, {0x7E}, "0 < 7E\n"},
        LineCase{"LowAndHighNibbles", 5000000, false, {0x00, 0x0A, 0xF0, 0xFF}, "5000000 < 00 0A F0 FF\n"},
        LineCase{"LargeTime", 4294967296ull, true, {0x23, 0x76}, "4294967296 > 23 76\n"}),
    [](const auto& info) { return std::string{info.param.name}; });

// The first log is destroyed before the second one opens, so its line "1 > 01" is already on disk;
// the expected text lacks it, which requires Open to truncate.
TEST(WireLogFile, WritesLinesInOrderAndTruncatesOnOpen) {
    const std::string path = ::testing::TempDir() + "wire_log_test.log";
    {
        WireLog log;
        ASSERT_TRUE(log.Open(path));
        const std::uint8_t old[] = {0x01};
        log.Write(1, true, old, 1);
    }
    WireLog log;
    ASSERT_TRUE(log.Open(path));
    const std::uint8_t request[] = {0x23, 0x76};
    const std::uint8_t reply[] = {0x52, 0x6F};
    log.Write(10, true, request, 2);
    log.Write(25, false, reply, 2);
    // The file is read before Close, so both lines must already be on disk after Write returns.
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "10 > 23 76\n25 < 52 6F\n");
    log.Close();
    std::remove(path.c_str());
}

}  // namespace
}  // namespace ts8840::sim
