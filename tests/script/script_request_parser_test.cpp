// Tests of the runner's request parser: each request's payload length, frames split over several feeds, a
// doubled '~', unknown opcodes, and the word count of a buffer-to-file request.
#include "script/script_request_parser.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace ts8840::script {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A complete request as the tests compare it. The defaulted == compares the opcode and every
// payload byte, so whole lists of requests compare in one EXPECT_EQ.
struct Parsed {
    std::uint8_t opcode;
    Bytes payload;
    bool operator==(const Parsed&) const = default;
};

// Bytes are printed as numbers; as uint8_t they would be printed as characters.
void PrintTo(const Parsed& parsed, std::ostream* os) {
    *os << "opcode " << int{parsed.opcode} << " payload";
    for (std::uint8_t byte : parsed.payload) {
        *os << ' ' << int{byte};
    }
}

// Feeds the bytes one at a time and collects the complete requests.
std::vector<Parsed> Feed(ScriptRequestParser& parser, const Bytes& bytes, int* oversized = nullptr) {
    // Each frame is copied out when kFrame comes back, only its first length payload bytes, so
    // later bytes fed to the same parser cannot change what was collected.
    std::vector<Parsed> frames;
    for (std::uint8_t byte : bytes) {
        switch (parser.Feed(byte)) {
            case ParseResult::kNone:
                break;
            case ParseResult::kFrame: {
                const ScriptFrame& frame = parser.Frame();
                frames.push_back(
                    {frame.opcode, Bytes(frame.payload.begin(), frame.payload.begin() + frame.length)});
                break;
            }
            // A too-long request is only counted, and only when the caller passed a counter; it
            // adds nothing to the list.
            case ParseResult::kOversized:
                if (oversized != nullptr) {
                    ++*oversized;
                }
                break;
        }
    }
    return frames;
}

// A fresh parser for each byte list, so no half-read frame carries over from another case.
std::vector<Parsed> Parse(const Bytes& bytes) {
    ScriptRequestParser parser;
    return Feed(parser, bytes);
}

struct RequestCase {
    const char* name;
    Bytes bytes;
    std::vector<Parsed> expected;
};

void PrintTo(const RequestCase& row, std::ostream* os) {
    *os << row.name;
}

class RequestParserTest : public ::testing::TestWithParam<RequestCase> {};

TEST_P(RequestParserTest, ParsesTheRequests) {
    EXPECT_EQ(Parse(GetParam().bytes), GetParam().expected);
}

// Payload lengths by opcode, as the rows show: 5 takes 2, 6 takes 5, 7 takes none, 11 takes four,
// and 8 to 10, 12, 13 and 25 to 27 take three. 0x15 and 0x16 take none. 24 takes three bytes, then
// two for each word, the word count being the third byte. A 0x7E inside a payload is data: opcode
// 8 takes three of the four 0x7E bytes, and the fourth starts the frame of opcode 7. Before an
// opcode a repeated 0x7E is ignored, and an unknown opcode drops bytes until the next 0x7E.
INSTANTIATE_TEST_SUITE_P(
    Requests, RequestParserTest,
    ::testing::Values(
        RequestCase{"OpenReadTakesTwoBytes", {0x7E, 5, 1, 2, 0x7E, 7}, {{5, {1, 2}}, {7, {}}}},
        RequestCase{"OpenWriteTakesFive", {0x7E, 6, 1, 0x00, 0x1F, 0x40, 2}, {{6, {1, 0x00, 0x1F, 0x40, 2}}}},
        RequestCase{"ClearTakesNone", {0x7E, 7, 0x7E, 7}, {{7, {}}, {7, {}}}},
        RequestCase{"TextTakesThree", {0x7E, 8, 3, 0x12, 0x34}, {{8, {3, 0x12, 0x34}}}},
        RequestCase{"WriteItemTakesThree", {0x7E, 9, 3, 0, 1}, {{9, {3, 0, 1}}}},
        RequestCase{"MessageBoxTakesThree", {0x7E, 10, 0, 0, 0}, {{10, {0, 0, 0}}}},
        RequestCase{"ReadItemsTakesFour", {0x7E, 11, 0, 0, 0x09, 0xC4}, {{11, {0, 0, 0x09, 0xC4}}}},
        RequestCase{"EndTakesThree", {0x7E, 12, 1, 0, 5}, {{12, {1, 0, 5}}}},
        RequestCase{"ErrorTakesThree", {0x7E, 13, 9, 0, 5}, {{13, {9, 0, 5}}}},
        RequestCase{"YesNoTakesThree", {0x7E, 25, 1, 0, 0}, {{25, {1, 0, 0}}}},
        RequestCase{"EntryTakesThree", {0x7E, 26, 1, 0, 7}, {{26, {1, 0, 7}}}},
        RequestCase{"DebugTakesThree", {0x7E, 27, 4, 0, 8}, {{27, {4, 0, 8}}}},
        RequestCase{"PayloadBytesEqualToTheFrameStartAreData",
                    {0x7E, 8, 0x7E, 0x7E, 0x7E, 0x7E, 7},
                    {{8, {0x7E, 0x7E, 0x7E}}, {7, {}}}},
        RequestCase{
            "DoubledFrameStartStillWaitsForTheOpcode", {0x7E, 0x7E, 0x7E, 8, 1, 0, 2}, {{8, {1, 0, 2}}}},
        RequestCase{"UnknownOpcodeReturnsToWaiting", {0x7E, 0x30, 8, 1, 0, 2, 0x7E, 7}, {{7, {}}}},
        RequestCase{"UnknownOpcodeDoesNotSwallowTheNextFrame", {0x7E, 14, 0x7E, 7}, {{7, {}}}},
        RequestCase{"TraceStatusAnswersAreFramesWithoutPayload",
                    {0x7E, 0x16, 0x7E, 0x15, 0x7E, 8, 1, 0, 2},
                    {{0x16, {}}, {0x15, {}}, {8, {1, 0, 2}}}},
        RequestCase{"BytesBeforeAFrameAreDropped", {1, 2, 3, 8, 0x7E, 7}, {{7, {}}}},
        RequestCase{"BufferToFileOfTwoWords",
                    {0x7E, 24, 4, 0, 2, 0x12, 0x34, 0xAB, 0xCD, 0x7E, 7},
                    {{24, {4, 0, 2, 0x12, 0x34, 0xAB, 0xCD}}, {7, {}}}},
        RequestCase{"BufferToFileOfNoWord", {0x7E, 24, 4, 0, 0, 0x7E, 7}, {{24, {4, 0, 0}}, {7, {}}}}));

// The parser keeps its place between calls. Opcode 11 needs four bytes and ends only at 0xC4 in
// the fourth call; frame 8 begins there too and then waits for its last two bytes.
TEST(RequestParser, AFrameSplitOverSeveralFeedsIsOneRequest) {
    ScriptRequestParser parser;
    EXPECT_TRUE(Feed(parser, {0x7E}).empty());
    EXPECT_TRUE(Feed(parser, {11, 0}).empty());
    EXPECT_TRUE(Feed(parser, {0, 0x09}).empty());
    EXPECT_EQ(Feed(parser, {0xC4, 0x7E, 8, 1}), (std::vector<Parsed>{{11, {0, 0, 0x09, 0xC4}}}));
    EXPECT_EQ(Feed(parser, {0, 2}), (std::vector<Parsed>{{8, {1, 0, 2}}}));
}

// 126 words is the most a request holds: 3 + 2 × 126 = 255 payload bytes.
TEST(RequestParser, BufferToFileOfTheLargestSizeIsTaken) {
    Bytes bytes{0x7E, 24, 1, 0, 126};
    for (int i = 0; i < 126; ++i) {
        bytes.push_back(0);
        bytes.push_back(static_cast<std::uint8_t>(i));
    }
    const std::vector<Parsed> frames = Parse(bytes);
    ASSERT_EQ(frames.size(), 1U);
    EXPECT_EQ(frames[0].payload.size(), 255U);
    // The parser inside Parse is gone once it returns, so the same bytes are fed to one kept here
    // to read the frame's word accessors.
    ScriptRequestParser parser;
    (void)Feed(parser, bytes);
    // The count comes from the third byte; word 125 is built from the last pair, 0 then 125.
    EXPECT_EQ(parser.Frame().BufferWordCount(), 126U);
    EXPECT_EQ(parser.Frame().BufferWord(125), 125);
}

// 127 words would need 3 + 254 = 257 bytes. The parser returns kOversized once and drops the
// following 0 and 1 until the 0x7E.
TEST(RequestParser, BufferToFileOfMoreWordsThanARequestHoldsIsReported) {
    ScriptRequestParser parser;
    int oversized = 0;
    const std::vector<Parsed> frames = Feed(parser, {0x7E, 24, 1, 0, 127, 0, 1, 0x7E, 7}, &oversized);
    EXPECT_EQ(oversized, 1);
    // The parser waits for the next frame start again.
    EXPECT_EQ(frames, (std::vector<Parsed>{{7, {}}}));
}

// Byte(0) is the first payload byte, and Value() joins the second and third bytes high byte first:
// 0xAB, 0xCD gives 0xABCD.
TEST(RequestParser, ValueIsTheSecondAndThirdByte) {
    ScriptRequestParser parser;
    (void)Feed(parser, {0x7E, 8, 3, 0xAB, 0xCD});
    EXPECT_EQ(parser.Frame().Byte(0), 3);
    EXPECT_EQ(parser.Frame().Value(), 0xABCD);
}

}  // namespace
}  // namespace ts8840::script
