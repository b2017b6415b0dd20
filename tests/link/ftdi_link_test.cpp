// The byte link against the emulated kit, through the real binding of its library.
#include "link/ftdi_link.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "tests/support/emulated_kit.h"

namespace ts8840::link {
namespace {

using ts8840::testing::EmulatedKitSession;

// Fixture for the tests that need an open kit; the link sends its messages to m_report, so a test
// can check which messages and quit requests a call produced.
class FtdiLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_link.SetLibraryPath(ts8840::testing::EmulatorPath());
        // Binding has to come before OpenKit: with nothing bound OpenKit returns false, as
        // NoLibraryMeansNothingBoundAndNoKit shows.
        ASSERT_TRUE(m_link.LoadLibraryEntries());
        ASSERT_TRUE(m_link.OpenKit());
        kitsim_set_passive(1);
        kitsim_set_timeout_scale(0.01);
        // Cleared after the open, so HostBytes holds only what the test itself sends, which the
        // paced-send tests compare byte for byte.
        EmulatedKitSession::ClearHostBytes();
    }

    // Members are built in declaration order, so the session and m_report exist before m_link
    // takes the report's address, and m_link is destroyed before either of them.
    EmulatedKitSession m_session;
    ts8840::testing::RecordingReport m_report;
    CFtdiLink m_link{&m_report};
};

TEST(FtdiLinkBinding, BindsAllEntriesOfTheEmulatedKit) {
    EmulatedKitSession session;
    CFtdiLink link;
    link.SetLibraryPath(ts8840::testing::EmulatorPath());
    EXPECT_TRUE(link.LoadLibraryEntries());
    // 33 is the number of entries bound from a complete library; the next test stops partway
    // through the same list.
    EXPECT_EQ(link.BoundEntryCount(), 33);
}

TEST(FtdiLinkBinding, ALibraryWithoutCyclePortCountsAsMissing) {
    EmulatedKitSession session;
    CFtdiLink link;
    link.SetLibraryPath(ts8840::testing::EmulatorWithoutCyclePortPath());
    EXPECT_FALSE(link.LoadLibraryEntries());
    // the 24 entries before FT_CyclePort stay bound, the rest stay unbound
    EXPECT_EQ(link.BoundEntryCount(), 24);
    // EntryName counts from zero: index 24 is the 25th entry, the first one this library lacks.
    EXPECT_STREQ(CFtdiLink::EntryName(24), "FT_CyclePort");
}

TEST(FtdiLinkBinding, NoLibraryMeansNothingBoundAndNoKit) {
    CFtdiLink link;
    link.SetLibraryPath("/nonexistent/libftd2xx.so");
    EXPECT_FALSE(link.LoadLibraryEntries());
    EXPECT_EQ(link.BoundEntryCount(), 0);
    // With no library even the open fails, and sends and receives give their failure codes.
    EXPECT_FALSE(link.OpenKit());
    std::uint8_t byte = 0;
    std::size_t received = 0;
    EXPECT_EQ(link.SendBytes(&byte, 1, false), kSendFailed);
    EXPECT_EQ(link.ReceiveBytes(&byte, 1, &received, true), kReceiveError);
}

TEST_F(FtdiLinkTest, NonWaitingReceiveReadsOnlyWhatIsPending) {
    std::uint8_t buffer[4] = {};
    // Starting at 99 shows that a not-pending receive writes 0 to received rather than leaving it
    // alone.
    std::size_t received = 99;
    EXPECT_EQ(m_link.ReceiveBytes(buffer, 1, &received, false), kReceiveNotPending);
    EXPECT_EQ(received, 0u);

    const std::uint8_t three[] = {0x41, 0x42, 0x43};
    kitsim_inject(three, sizeof three);
    // Of three injected bytes only the one asked for is taken; the other two stay queued, as
    // PendingCount then reports.
    EXPECT_EQ(m_link.ReceiveBytes(buffer, 1, &received, false), kReceiveAll);
    EXPECT_EQ(received, 1u);
    EXPECT_EQ(buffer[0], 0x41);
    std::uint32_t pending = 0;
    ASSERT_TRUE(m_link.PendingCount(&pending));
    EXPECT_EQ(pending, 2u);
}

TEST_F(FtdiLinkTest, WaitingReceiveComesBackShortAfterTheTimeout) {
    const std::uint8_t four[] = {1, 2, 3, 4};
    kitsim_inject(four, sizeof four);
    std::uint8_t buffer[11] = {};
    std::size_t received = 0;
    // Asking for 11 bytes with only 4 queued gives kReceiveShort, with the 4 bytes in place once
    // the wait runs out.
    EXPECT_EQ(m_link.ReceiveBytes(buffer, 11, &received, true), kReceiveShort);
    EXPECT_EQ(received, 4u);
    EXPECT_EQ(buffer[3], 4);
}

// One row of the pacing table: the byte the kit answers with before a paced send, what SendBytes
// must return and the exact bytes that must reach the kit; PrintTo lets gtest show the row by its
// name.
struct PacedCase {
    const char* name;
    friend void PrintTo(const PacedCase& c, std::ostream* os) { *os << c.name; }
    std::uint8_t pacingByte;
    int result;
    std::vector<std::uint8_t> onWire;
};

class PacedSendTest : public FtdiLinkTest, public ::testing::WithParamInterface<PacedCase> {};

TEST_P(PacedSendTest, FollowsThePacingByte) {
    const PacedCase& c = GetParam();
    // The pacing byte is queued before the send, so it is already there when the paced SendBytes
    // looks for the kit's answer.
    kitsim_inject(&c.pacingByte, 1);
    const std::uint8_t block[] = {0xAA, 0x7E, 0x55};
    EXPECT_EQ(m_link.SendBytes(block, sizeof block, true), c.result);
    EXPECT_EQ(EmulatedKitSession::HostBytes(), c.onWire);
}

// Only 0x12 lets the block go out, led by its length (3 bytes, so 0x03); 0x11 gives kSendRefused,
// 0x13 and 0x10 give kSendFailed, and none of these three puts anything on the wire.
INSTANTIATE_TEST_SUITE_P(
    PacingBytes, PacedSendTest,
    ::testing::Values(PacedCase{"ReadySendsLengthThenBlock", 0x12, kSendSent, {0x03, 0xAA, 0x7E, 0x55}},
                      PacedCase{"RefusedSendsNothing", 0x11, kSendRefused, {}},
                      PacedCase{"UnknownByteFails", 0x13, kSendFailed, {}},
                      PacedCase{"CompletionByteFails", 0x10, kSendFailed, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FtdiLinkTest, PacedSendWithNoPacingByteFails) {
    const std::uint8_t block[] = {1};
    EXPECT_EQ(m_link.SendBytes(block, 1, true), kSendFailed);
    EXPECT_TRUE(EmulatedKitSession::HostBytes().empty());
}

// 96 is 0x60, so the length byte is 0x60 and the wire carries 97 bytes: wire[0] is the length and
// wire[96] the block's last byte, 95.
TEST_F(FtdiLinkTest, PacedBlockOf96BytesIsPrecededBy60) {
    const std::uint8_t ready = 0x12;
    kitsim_inject(&ready, 1);
    std::vector<std::uint8_t> block(96);
    for (std::size_t i = 0; i < block.size(); ++i) {
        block[i] = static_cast<std::uint8_t>(i);
    }
    EXPECT_EQ(m_link.SendBytes(block.data(), block.size(), true), kSendSent);
    const std::vector<std::uint8_t> wire = EmulatedKitSession::HostBytes();
    ASSERT_EQ(wire.size(), 97u);
    EXPECT_EQ(wire[0], 0x60);
    EXPECT_EQ(wire[96], 95);
}

// A 4-byte area cannot hold the 8-byte name field the other tests read, so the write is refused
// quietly: no message and no quit.
TEST_F(FtdiLinkTest, UserAreaSmallerThanANameIsLeftAlone) {
    kitsim_set_user_area_size(4);
    EXPECT_FALSE(m_link.WriteUserArea("ABC"));
    EXPECT_TRUE(m_report.messages.empty());
    EXPECT_FALSE(m_report.quitRequested);
}

// An area size that cannot be read is an error rather than a quiet refusal: exactly one Stop
// message is shown and a quit is requested.
TEST(FtdiLinkUserArea, AnAreaWhoseSizeCannotBeReadIsAFailedWrite) {
    EmulatedKitSession session;
    ts8840::testing::RecordingReport report;
    CFtdiLink link{&report};
    link.SetLibraryPath(ts8840::testing::EmulatorPath());
    ASSERT_TRUE(link.LoadLibraryEntries());
    // Without an open device the library cannot tell the area's size.
    EXPECT_FALSE(link.WriteUserArea("Lab"));
    ASSERT_EQ(report.messages.size(), 1u);
    EXPECT_EQ(report.messages[0].caption, "Error");
    EXPECT_EQ(report.messages[0].text, "Error - Writting FTDIs EEPROM");
    EXPECT_EQ(report.messages[0].icon, MessageIcon::Stop);
    EXPECT_TRUE(report.quitRequested);
}

TEST_F(FtdiLinkTest, AShortNameIsStoredZeroPaddedAndReadsBack) {
    // Three characters fill the first 3 of the 8 name bytes and the other 5 are written as zeros;
    // at least 8 bytes must come back from the emulator before they are compared.
    EXPECT_TRUE(m_link.WriteUserArea("Lab"));
    std::uint8_t area[64] = {};
    ASSERT_GE(kitsim_user_area(area, sizeof area), 8u);
    const std::vector<std::uint8_t> name(area, area + 8);
    EXPECT_EQ(name, (std::vector<std::uint8_t>{'L', 'a', 'b', 0, 0, 0, 0, 0}));
    EXPECT_EQ(m_link.ReadUserArea(), "Lab");
    EXPECT_TRUE(m_report.messages.empty());
}

TEST_F(FtdiLinkTest, AnEightCharacterNameNeedsNoTerminator) {
    // An 8-character name fills the field with no zero after it, and reading still stops after 8;
    // writing an empty name then reads back empty.
    kitsim_set_kit_name("BENCH123");
    EXPECT_EQ(m_link.ReadUserArea(), "BENCH123");
    EXPECT_TRUE(m_link.WriteUserArea(""));
    EXPECT_EQ(m_link.ReadUserArea(), "");
}

TEST_F(FtdiLinkTest, ReadsTheManufacturerId) {
    kitsim_set_manufacturer_id("A5");
    ProgramStrings strings;
    // ReadProgramData returns 0 here, with the manufacturer id and the emulator's description
    // filled into strings.
    EXPECT_EQ(m_link.ReadProgramData(&strings), 0u);
    EXPECT_EQ(strings.manufacturerId, "A5");
    EXPECT_EQ(strings.description, "KT5120 Evaluation Kit");
}

}  // namespace
}  // namespace ts8840::link
