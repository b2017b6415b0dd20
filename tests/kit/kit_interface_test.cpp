// Every kit command's frame and reply handling, against the emulated kit through the real binding.
#include "kit/kit_interface.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <ostream>
#include <thread>
#include <vector>

#include "tests/support/emulated_kit.h"

namespace ts8840::kit {
namespace {

using Bytes = std::vector<std::uint8_t>;
using ts8840::testing::EmulatedKitSession;

class KitInterfaceTest : public ::testing::Test {
protected:
    // Each test starts with running firmware and short timeouts. The host bytes are cleared so
    // each test sees only the frames it sends.
    void SetUp() override {
        ASSERT_TRUE(EmulatedKitSession::OpenRunning(m_kit));
        kitsim_set_timeout_scale(0.01);
        EmulatedKitSession::ClearHostBytes();
    }
    static void Inject(const Bytes& bytes) { kitsim_inject(bytes.data(), bytes.size()); }

    EmulatedKitSession m_session;
    CKitInterface m_kit;
};

struct FrameCase {
    const char* name;
    friend void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }
    std::function<bool(CKitInterface&)> command;
    // The exact bytes the command must put on the wire: 0x7E, the command code, then its
    // arguments.
    Bytes request;
};

class CommandFrameTest : public KitInterfaceTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(CommandFrameTest, SendsItsFrameAndIsAnswered) {
    EXPECT_TRUE(GetParam().command(m_kit));
    // Comparing the whole buffer checks both the frame and that nothing else was sent.
    EXPECT_EQ(EmulatedKitSession::HostBytes(), GetParam().request);
}

// Output targets for the read commands. Captureless lambdas can write here, and only the frames
// are checked.
std::uint8_t g_byte;
std::uint16_t g_word;
KitInfo g_info;
bool g_flag;

// Register frames put the header number last. 16-bit values go high byte first, and a 0x7E inside
// the arguments is sent as it is, with no escaping.
INSTANTIATE_TEST_SUITE_P(
    Commands, CommandFrameTest,
    ::testing::Values(
        FrameCase{"GeneralReset", [](CKitInterface& k) { return k.GeneralReset(2); }, {0x7E, 0x01, 0x02}},
        FrameCase{"WriteRegister8",
                  [](CKitInterface& k) { return k.WriteRegister8(0x1F, 0xA5, 1); },
                  {0x7E, 0x02, 0x1F, 0xA5, 0x01}},
        FrameCase{"WriteRegister8Unescaped",
                  [](CKitInterface& k) { return k.WriteRegister8(0x7E, 0x7E, 1); },
                  {0x7E, 0x02, 0x7E, 0x7E, 0x01}},
        FrameCase{"WriteRegister16",
                  [](CKitInterface& k) { return k.WriteRegister16(0x10, 0xBEEF, 2); },
                  {0x7E, 0x03, 0x10, 0xBE, 0xEF, 0x02}},
        FrameCase{"ReadRegister8",
                  [](CKitInterface& k) { return k.ReadRegister8(0x1F, 1, &g_byte); },
                  {0x7E, 0x04, 0x1F, 0x01}},
        FrameCase{"ReadRegister16",
                  [](CKitInterface& k) { return k.ReadRegister16(0x20, 2, &g_word); },
                  {0x7E, 0x05, 0x20, 0x02}},
        FrameCase{"GetKitInfo", [](CKitInterface& k) { return k.GetKitInfo(&g_info); }, {0x7E, 0x0F}},
        FrameCase{"SetBusClock", [](CKitInterface& k) { return k.SetBusClock(10); }, {0x7E, 0x18, 0x0A}},
        FrameCase{"GetTraceStatus", [](CKitInterface& k) { return k.GetTraceStatus(&g_flag); }, {0x7E, 0x19}},
        FrameCase{"SetPortConfig",
                  [](CKitInterface& k) { return k.SetPortConfig(2, 0xFFFE); },
                  {0x7E, 0x1B, 0x02, 0xFF, 0xFE}},
        FrameCase{"WritePort",
                  [](CKitInterface& k) { return k.WritePort(1, 0x0100); },
                  {0x7E, 0x1C, 0x01, 0x01, 0x00}},
        FrameCase{"ReadPort", [](CKitInterface& k) { return k.ReadPort(2, &g_word); }, {0x7E, 0x20, 0x02}},
        FrameCase{"ReadEeprom8",
                  [](CKitInterface& k) { return k.ReadEeprom8(0x33, 1, &g_byte); },
                  {0x7E, 0x1F, 0x33, 0x01}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KitInterfaceTest, WritesAndReadsRegistersOnBothHeaders) {
    ASSERT_TRUE(m_kit.WriteRegister16(0x10, 0x1234, 1));
    ASSERT_TRUE(m_kit.WriteRegister8(0x10, 0x56, 2));
    EXPECT_EQ(kitsim_get_register(1, 0x10), 0x1234);
    // Headers 1 and 2 keep separate registers at the same address 0x10.
    EXPECT_EQ(kitsim_get_register(2, 0x10) & 0xFF, 0x56);

    kitsim_set_register(1, 0x44, 0xABCD);
    std::uint16_t word = 0;
    std::uint8_t byte = 0;
    ASSERT_TRUE(m_kit.ReadRegister16(0x44, 1, &word));
    ASSERT_TRUE(m_kit.ReadRegister8(0x44, 1, &byte));
    EXPECT_EQ(word, 0xABCD);
    // An 8-bit read of a register holding 0xABCD gives its low byte 0xCD.
    EXPECT_EQ(byte, 0xCD);
}

TEST_F(KitInterfaceTest, StaleBytesNeverAnswerTheNextCommand) {
    kitsim_set_register(1, 0x05, 0x0042);
    // These bytes sit in the receive buffer before the command. The read still sees 0x42, because
    // pending bytes are drained before the frame is sent.
    Inject({0x7E, 0x13, 0x99, 0x7E});  // a late reply from an earlier command
    std::uint8_t byte = 0;
    ASSERT_TRUE(m_kit.ReadRegister8(0x05, 1, &byte));
    EXPECT_EQ(byte, 0x42);
}

TEST_F(KitInterfaceTest, AWrongReplyCodeFailsAndTheNextCommandStillWorks) {
    kitsim_set_register(1, 0x07, 0x0011);
    // Only one reply gets a wrong code. The second read must succeed, so the failure leaves the
    // link in step.
    kitsim_set_wrong_reply(1);
    std::uint8_t byte = 0;
    EXPECT_FALSE(m_kit.ReadRegister8(0x07, 1, &byte));
    ASSERT_TRUE(m_kit.ReadRegister8(0x07, 1, &byte));
    EXPECT_EQ(byte, 0x11);
}

TEST_F(KitInterfaceTest, AKitThatStopsAnsweringFails) {
    // The emulator answers one command and then stays silent, so the second write and the info
    // request both time out.
    kitsim_set_stop_after(1);
    EXPECT_TRUE(m_kit.WriteRegister8(1, 2, 1));
    EXPECT_FALSE(m_kit.WriteRegister8(1, 2, 1));
    KitInfo info;
    EXPECT_FALSE(m_kit.GetKitInfo(&info));
}

TEST_F(KitInterfaceTest, KitInfoFromTheEmulatedKitIsPlausible) {
    KitInfo info;
    ASSERT_TRUE(m_kit.GetKitInfo(&info));
    EXPECT_GT(info.majorVersion + info.minorVersion, 0);
    EXPECT_GT(info.commandBufferSize, 0);
    EXPECT_GT(info.dataBufferSize, 0u);
    EXPECT_GT(info.fileBufferSize, 0u);
}

TEST_F(KitInterfaceTest, ReadsTheSetBusClockAndPorts) {
    ASSERT_TRUE(m_kit.SetBusClock(4));
    EXPECT_EQ(kitsim_bus_clock(), 4);
    ASSERT_TRUE(m_kit.SetPortConfig(2, 0xFFFE));
    ASSERT_TRUE(m_kit.WritePort(2, 0x0001));
    EXPECT_EQ(kitsim_port_config(2), 0xFFFE);
    EXPECT_EQ(kitsim_port_value(2) & 0x0001, 0x0001);
}

// Replies injected by hand while the kit only listens: exact decoding of every reply layout. A
// command drains what is pending before it sends, so the reply goes in once its frame is out.
class KitReplyTest : public KitInterfaceTest {
protected:
    void SetUp() override {
        KitInterfaceTest::SetUp();
        // In passive mode the emulator does not answer on its own, so each reply comes only from
        // Inject.
        kitsim_set_passive(1);
    }
    // Joins the replier so no thread outlives the fixture.
    void TearDown() override {
        if (m_replier.joinable()) {
            m_replier.join();
        }
    }
    // Hides the base Inject. A reply injected before the command would be drained, so this waits
    // until the host has sent more bytes than it had at the call, up to 5 seconds, and only then
    // injects.
    void Inject(const Bytes& bytes) {
        if (m_replier.joinable()) {
            m_replier.join();
        }
        // Snapshot of the bytes sent so far, taken before the command that this reply answers is
        // issued.
        const std::size_t sent = EmulatedKitSession::HostBytes().size();
        m_replier = std::thread([bytes, sent] {
            const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (EmulatedKitSession::HostBytes().size() == sent &&
                   std::chrono::steady_clock::now() < give_up) {
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
            kitsim_inject(bytes.data(), bytes.size());
        });
    }
    std::thread m_replier;
};

TEST_F(KitReplyTest, DecodesKitInformationMostSignificantFirst) {
    // After 0x7E and the 0x0F code come: reserved AA, major 01, minor 07, command buffer 10 00 =
    // 0x1000, data buffer 00 01 00 00 = 0x10000, file buffer 00 00 20 00 = 0x2000, and flags 5A.
    // That is 16 bytes in all.
    Inject({0x7E, 0x0F, 0xAA, 0x01, 0x07, 0x10, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x20, 0x00, 0x5A});
    KitInfo info;
    ASSERT_TRUE(m_kit.GetKitInfo(&info));
    EXPECT_EQ(info.reserved, 0xAA);
    EXPECT_EQ(info.majorVersion, 1);
    EXPECT_EQ(info.minorVersion, 7);
    EXPECT_EQ(info.commandBufferSize, 0x1000);
    EXPECT_EQ(info.dataBufferSize, 0x00010000u);
    EXPECT_EQ(info.fileBufferSize, 0x00002000u);
    EXPECT_EQ(info.flags, 0x5A);
}

TEST_F(KitReplyTest, AnEightBitReadAnsweredWithAWordCodeFailsAndLeavesTheData) {
    // 0x14 is the code for a word reply.
    Inject({0x7E, 0x14, 0x12, 0x34});
    std::uint8_t byte = 0;
    EXPECT_FALSE(m_kit.ReadRegister8(0x01, 1, &byte));
    std::uint32_t pending = 0;
    ASSERT_TRUE(m_kit.Link().PendingCount(&pending));
    // After rejecting the code, the read leaves the two data bytes unread in the receive buffer.
    EXPECT_EQ(pending, 2u);
}

TEST_F(KitReplyTest, ReadPortHasNoReplyCode) {
    // The port value follows 0x7E directly with no code byte, so 0x13 and 0x34 form 0x1334.
    Inject({0x7E, 0x13, 0x34});
    std::uint16_t value = 0;
    ASSERT_TRUE(m_kit.ReadPort(1, &value));
    EXPECT_EQ(value, 0x1334);
}

struct TraceStatusCase {
    const char* name;
    friend void PrintTo(const TraceStatusCase& c, std::ostream* os) { *os << c.name; }
    std::uint8_t code;
    bool ok;
    bool present;
};

class TraceStatusTest : public KitReplyTest, public ::testing::WithParamInterface<TraceStatusCase> {};

TEST_P(TraceStatusTest, TakesOnlyYesOrNo) {
    Inject({0x7E, GetParam().code});
    // Starts with the opposite of the expected value, so a call that does not write its output is
    // caught.
    bool present = !GetParam().present;
    EXPECT_EQ(m_kit.GetTraceStatus(&present), GetParam().ok);
    if (GetParam().ok) {
        EXPECT_EQ(present, GetParam().present);
    }
}

INSTANTIATE_TEST_SUITE_P(Codes, TraceStatusTest,
                         ::testing::Values(TraceStatusCase{"Present", 0x16, true, true},
                                           TraceStatusCase{"Empty", 0x15, true, false},
                                           TraceStatusCase{"OtherCode", 0x14, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// One trace record as the kit sends it: 0x7E, 0x17 and twelve bytes counting up from seed, so each
// field's value shows which byte it came from.
Bytes TraceReply(std::uint8_t seed) {
    Bytes reply = {0x7E, 0x17};
    for (std::uint8_t i = 0; i < 12; ++i) {
        reply.push_back(static_cast<std::uint8_t>(seed + i));
    }
    return reply;
}

// The records end at 0x7E, 0x15 after two of the five requested, so received is 2.
TEST_F(KitReplyTest, ReadTraceDecodesRecordsAndEndsEarly) {
    Bytes reply = TraceReply(0x10);
    const Bytes second = TraceReply(0x40);
    reply.insert(reply.end(), second.begin(), second.end());
    reply.insert(reply.end(), {0x7E, 0x15});
    Inject(reply);
    TraceRecord records[5];
    std::uint32_t received = 0;
    ASSERT_TRUE(m_kit.ReadTrace(0x00012345, 5, records, &received));
    EXPECT_EQ(received, 2u);
    EXPECT_EQ(records[0].byte0, 0x10);
    EXPECT_EQ(records[0].byte2, 0x12);
    // The word is built from bytes 3 and 4 high first (0x13, 0x14), and longValue from bytes 8 to
    // 11.
    EXPECT_EQ(records[0].word, 0x1314);
    EXPECT_EQ(records[0].byte6, 0x15);
    EXPECT_EQ(records[0].byte8, 0x17);
    EXPECT_EQ(records[0].longValue, 0x18191A1Bu);
    EXPECT_EQ(records[1].longValue, 0x48494A4Bu);
    // The request is 0x7E, 0x1A, the 32-bit start address high first, then the record count as 16
    // bits.
    EXPECT_EQ(EmulatedKitSession::HostBytes(), (Bytes{0x7E, 0x1A, 0x00, 0x01, 0x23, 0x45, 0x00, 0x05}));
}

TEST_F(KitReplyTest, ReadTraceStopsAtTheCountWithoutWaiting) {
    Bytes reply = TraceReply(0);
    const Bytes more = TraceReply(0x20);
    reply.insert(reply.end(), more.begin(), more.end());
    Inject(reply);
    TraceRecord records[1];
    std::uint32_t received = 0;
    ASSERT_TRUE(m_kit.ReadTrace(0, 1, records, &received));
    EXPECT_EQ(received, 1u);
    std::uint32_t pending = 0;
    ASSERT_TRUE(m_kit.Link().PendingCount(&pending));
    // Only the first 14-byte record is read. The second one's 14 bytes stay pending, because the
    // read stops at the count instead of waiting for an end code.
    EXPECT_EQ(pending, 14u);
}

TEST_F(KitReplyTest, ReadTraceFailsOnAnUnknownCodeOrAMissingByte) {
    Inject({0x7E, 0x13});
    TraceRecord records[2];
    std::uint32_t received = 0;
    EXPECT_FALSE(m_kit.ReadTrace(0, 2, records, &received));
    // A record with 3 of its 12 data bytes cannot complete, and the read fails once the short
    // timeout expires.
    Inject({0x7E, 0x17, 1, 2, 3});
    EXPECT_FALSE(m_kit.ReadTrace(0, 2, records, &received));
}

TEST_F(KitReplyTest, WordFramesCarryTheLowSixteenBitsHighByteFirst) {
    const std::uint32_t words[] = {0x00010002, 0xFFFF, 0x7E7E};
    ASSERT_TRUE(m_kit.SendWordFrame(9, words, 3));
    ASSERT_TRUE(m_kit.SendWordFrame(10, nullptr, 0));
    // 0x00010002 is cut to 00 02, 0x7E7E goes out unescaped, and an empty frame is just 0x7E and
    // its code.
    EXPECT_EQ(EmulatedKitSession::HostBytes(),
              (Bytes{0x7E, 0x09, 0x00, 0x02, 0xFF, 0xFF, 0x7E, 0x7E, 0x7E, 0x0A}));
}

TEST_F(KitReplyTest, AWordFrameHoldsAtMost1001Words) {
    std::vector<std::uint32_t> words(1002, 1);
    EXPECT_TRUE(m_kit.SendWordFrame(18, words.data(), 1001));
    // 1001 words make 2 + 1001 * 2 = 2004 bytes. One word more is refused before anything is sent,
    // so the byte count does not change.
    EXPECT_EQ(EmulatedKitSession::HostBytes().size(), 2004u);
    EXPECT_FALSE(m_kit.SendWordFrame(18, words.data(), 1002));
    EXPECT_EQ(EmulatedKitSession::HostBytes().size(), 2004u);
}

}  // namespace
}  // namespace ts8840::kit
