// The chip pages on the emulated kit through the real binding: the frames their buttons send, the
// read-backs of the emulated chips (QX340, QX260, QX530, QX540) with the synthesiser lock, the header each
// page takes, and the resets that restore each family's pages, also when the kit stops answering halfway.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "devices/device_catalog.h"
#include "devices/page_model.h"
#include "tests/devices/recording_host.h"
#include "tests/support/emulated_kit.h"

namespace ts8840::devices {
namespace {

using Bytes = std::vector<std::uint8_t>;
using ::testing::ElementsAre;
using ts8840::testing::EmulatedKitSession;

// Joins frame lists in order into one byte stream, so a whole sequence of expected sends can be
// compared with the recorded host bytes in one check.
Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// Builds the expected frame of an 8-bit register write: 0x7E, the command 0x02, the address, the
// value and the header. The header defaults to 1 because the emulated kit and fresh pages start on
// header 1.
Bytes Write8(std::uint8_t address, std::uint8_t value, std::uint8_t header = 1) {
    return {0x7E, 0x02, address, value, header};
}

// Builds the expected frame of an 8-bit register read. It has the layout of Write8 with command
// 0x04 and no value byte.
Bytes Read8(std::uint8_t address, std::uint8_t header = 1) {
    return {0x7E, 0x04, address, header};
}

// Builds the expected stream of consecutive 8-bit reads on header 1, in the order given. Read-back
// buttons are checked against this exact sequence, so the order matters.
Bytes Reads(std::initializer_list<std::uint8_t> addresses) {
    Bytes all;
    for (const std::uint8_t address : addresses) {
        const Bytes one = Read8(address);
        all.insert(all.end(), one.begin(), one.end());
    }
    return all;
}

// The fixture joins a running emulated kit, the real binding and a recording host. The host notes
// the target header, messages, sleeps and communication failures the pages report. Members are
// built in declaration order, so the session and kit exist before the host that takes the kit and
// before any page.
class ChipPagesKit : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(EmulatedKitSession::OpenRunning(m_kit));
        // Shrinks the kit timeouts to a hundredth, so tests where the kit falls silent still
        // finish quickly.
        kitsim_set_timeout_scale(0.01);
    }

    // The chip's pages, with the emulated chip of that name on both headers.
    void Use(const char* chipKey, const char* emulatedChip) {
        // kitsim_set_target_chip returns 1 when it accepts the chip name. Both headers get the
        // same emulated chip, so a page writing to either header meets a chip of its own kind.
        ASSERT_EQ(kitsim_set_target_chip(1, emulatedChip), 1);
        ASSERT_EQ(kitsim_set_target_chip(2, emulatedChip), 1);
        const ChipEntry* chip = FindChip(m_chips, chipKey);
        ASSERT_NE(chip, nullptr);
        m_pages = MakeChipPages(*chip, m_host);
        // Every page key the catalogue lists for the chip must yield one page model.
        ASSERT_EQ(m_pages.size(), chip->pageKeys.size());
        // Drops what was sent so far, so each test's expectations start from the first frame its
        // own actions send.
        EmulatedKitSession::ClearHostBytes();
    }

    // Finds a page by a linear search on its key. A missing key records a failure and hands back
    // the first page, so the test goes on to its later checks.
    CPageModel& Page(const std::string& key) {
        for (const auto& page : m_pages) {
            if (page->Description().key == key) {
                return *page;
            }
        }
        ADD_FAILURE() << key;
        return *m_pages.front();
    }
    // A missing field records a failure and yields a default FieldRef instead of throwing from
    // value().
    static FieldRef Ref(const CPageModel& page, const std::string& name) {
        const std::optional<FieldRef> ref = page.FindField(name);
        EXPECT_TRUE(ref.has_value()) << name;
        return ref.value_or(FieldRef{});
    }
    std::string Shown(const std::string& key, const std::string& name) {
        return Page(key).ValueText(Ref(Page(key), name));
    }
    ActionResult Press(const std::string& key, const std::string& button) {
        // A missing button label records a failure and presses button 0, so the test still reaches
        // its later checks.
        const std::optional<std::size_t> index = Page(key).FindButton(button);
        EXPECT_TRUE(index.has_value()) << button;
        return Page(key).Press(index.value_or(0));
    }
    void Type(const std::string& key, const std::string& name, const std::string& text) {
        Page(key).UserSetText(Ref(Page(key), name), text);
    }
    void Check(const std::string& key, const std::string& name, bool checked) {
        // UserSetCheck and UserSelect take the field's index rather than the FieldRef. The test
        // stops at once if either refuses.
        ASSERT_EQ(Page(key).UserSetCheck(Ref(Page(key), name).index, checked), ActionResult::kDone);
    }
    void Choose(const std::string& key, const std::string& name, int item) {
        ASSERT_EQ(Page(key).UserSelect(Ref(Page(key), name).index, item), ActionResult::kDone);
    }
    // The kit answers the next `commands` commands and then falls silent. The stop point is an
    // absolute command count, so it is offset from the commands seen so far.
    static void KitAnswers(int commands) {
        kitsim_set_stop_after(static_cast<int64_t>(kitsim_commands_seen()) + commands);
    }

    EmulatedKitSession m_session;
    kit::CKitInterface m_kit;
    testing::RecordingHost m_host{m_kit};
    std::vector<ChipEntry> m_chips = DeviceChips();
    std::vector<std::unique_ptr<CPageModel>> m_pages;
};

// ---- QX340 ----

TEST_F(ChipPagesKit, Qx340WritesGoToTheChosenHeaderWithTheGainRegisterAsSixteenBits) {
    Use("qx340", "qx340");
    // Choosing item 1 of the board list moves the sheet's header to 2, so every following write
    // carries header 2.
    Choose("qx340-1", "Select Target Board", 1);
    EXPECT_EQ(m_host.header, 2);
    Type("qx340-1", "Forward Path Atten. dB", "7.5");
    Type("qx340-1", "Feedback Path Atten. dB", "10");
    Type("qx340-1", "Phase degrees", "22.5");
    ASSERT_EQ(Press("qx340-1", "Write Gain Ctrl Reg"), ActionResult::kDone);
    ASSERT_EQ(Press("qx340-1", "Write Phase Ctrl Reg"), ActionResult::kDone);
    ASSERT_EQ(Press("qx340-2", "Write Freq Ctrl Reg"), ActionResult::kDone);
    // The gain register goes out as a 16-bit write, command 0x03 with two data bytes. 0x1826 is
    // forward code 3 in bits 15..11 (0x1800) plus feedback code 19 in bits 5..1 (0x26), the same
    // bytes the Auto Write cases reach with slider positions 3 and 10. Phase goes to $03 as 0x10,
    // and the freq register goes to $08 as 0x00.
    EXPECT_EQ(EmulatedKitSession::HostBytes(),
              Concat({{0x7E, 0x03, 0x04, 0x18, 0x26, 0x02}, Write8(0x03, 0x10, 2), Write8(0x08, 0x00, 2)}));
    // No message means every typed value was accepted.
    EXPECT_TRUE(m_host.messages.empty());
}

TEST_F(ChipPagesKit, Qx340ReadBacksShowTheChipsCopiesWithF4AsFourDigits) {
    Use("qx340", "qx340");
    Type("qx340-1", "Forward Path Atten. dB", "7.5");
    Type("qx340-1", "Feedback Path Atten. dB", "10");
    ASSERT_EQ(Press("qx340-1", "Write Gain Ctrl Reg"), ActionResult::kDone);
    Check("qx340-2", "DIV Bit", true);
    ASSERT_EQ(Press("qx340-2", "Write Freq Ctrl Reg"), ActionResult::kDone);
    // Drops the writes, so only the three read frames remain to compare.
    EmulatedKitSession::ClearHostBytes();

    // $F4 is read with command 0x05, a 16-bit read. Its result shows as four hex digits, 1826,
    // which is the gain word written above.
    ASSERT_EQ(Press("qx340-2", "Read $F4"), ActionResult::kDone);
    // The second button labelled "Read $F7" is reached with its #2 suffix, and it reads $F8, not
    // $F7.
    ASSERT_EQ(Press("qx340-2", "Read $F7#2"), ActionResult::kDone);
    ASSERT_EQ(Press("qx340-2", "Read $F7"), ActionResult::kDone);
    EXPECT_EQ(EmulatedKitSession::HostBytes(), Concat({{0x7E, 0x05, 0xF4, 0x01}, Read8(0xF8), Read8(0xF7)}));
    EXPECT_EQ(Shown("qx340-2", "Gain Ctrl Reg ($F4)"), "1826");
    EXPECT_EQ(Shown("qx340-2", "Freq. Ctrl ($F8)"), "10");
    // $F7 was never written, so its copy reads 00.
    EXPECT_EQ(Shown("qx340-2", "Aux Ctrl ($F7)"), "00");
}

// "Auto Write" sends the register the field belongs to, once per change: an attenuation moves $04 (which
// holds both), not its copy in $05 or $06; a slider released where it stood sends nothing.
struct AutoWriteCase {
    const char* name;
    const char* slider;
    // The slider position handed to UserEndScroll, twice.
    int position;
    // The exact bytes expected after both releases.
    Bytes frames;
};

class Qx340AutoWrite : public ChipPagesKit, public ::testing::WithParamInterface<AutoWriteCase> {};

TEST_P(Qx340AutoWrite, WritesTheFieldsRegisterOnlyWhenItsValueChanged) {
    Use("qx340", "qx340");
    // With Auto Write on, releasing a slider sends its register without any Write button being
    // pressed.
    Page("qx340-1").SetAutoWrite(true);
    const std::size_t slider = Ref(Page("qx340-1"), GetParam().slider).index;
    ASSERT_EQ(Page("qx340-1").UserEndScroll(slider, GetParam().position), ActionResult::kDone);
    // The second release at the same position must send nothing, so each case expects at most one
    // frame.
    ASSERT_EQ(Page("qx340-1").UserEndScroll(slider, GetParam().position), ActionResult::kDone);
    EXPECT_EQ(EmulatedKitSession::HostBytes(), GetParam().frames);
    EXPECT_TRUE(m_host.messages.empty());
}

// In the Feedback case, position 10 puts 29 - 10 = 19 in bits 5..1 (19 << 1 = 0x26) and leaves
// forward at 0. Position 29 is where the feedback slider starts, so that release changes nothing
// and no frame goes out. Each case's name becomes the test's suffix.
INSTANTIATE_TEST_SUITE_P(
    Cases, Qx340AutoWrite,
    ::testing::Values(
        // Forward code 3 in bits 15..11, the feedback 29 - 29 = 0 dB default left in bits 5..1.
        AutoWriteCase{"Forward", "Forward Path Atten.", 3, {0x7E, 0x03, 0x04, 0x18, 0x00, 0x01}},
        AutoWriteCase{"Feedback", "Feedback Path Atten.", 10, {0x7E, 0x03, 0x04, 0x00, 0x26, 0x01}},
        AutoWriteCase{"Phase", "Phase", 2, {0x7E, 0x02, 0x03, 0x10, 0x01}},
        AutoWriteCase{"ReleasedWhereItStood", "Feedback Path Atten.", 29, {}}),
    [](const ::testing::TestParamInfo<AutoWriteCase>& info) { return std::string(info.param.name); });

TEST_F(ChipPagesKit, AFieldsRegistersAreThoseHoldingItsBitsNotTheirCopies) {
    Use("qx210", "plain");
    const auto registers = [this](const char* key, const char* field) {
        return Page(key).RegistersOf(Ref(Page(key), field).index);
    };
    // RegistersOf lists the addresses that hold a field's bits: M= spans $20 and $21, while PLL
    // sits in $21 only.
    EXPECT_EQ(registers("qx210-1", "M="), (std::vector<std::uint8_t>{0x20, 0x21}));
    EXPECT_EQ(registers("qx210-1", "PLL"), (std::vector<std::uint8_t>{0x21}));
    // A second Use replaces m_pages with the QX340 pages and clears the recorded bytes again.
    Use("qx340", "qx340");
    EXPECT_EQ(registers("qx340-1", "Forward Path Atten."), (std::vector<std::uint8_t>{0x04}));
    // Both attenuations share the 16-bit $04, so an Auto Write of either sends the whole word.
    EXPECT_EQ(registers("qx340-1", "Feedback Path Atten."), (std::vector<std::uint8_t>{0x04}));
}

// ---- The H-Wire Control pages ----

TEST_F(ChipPagesKit, ControlPageWritesAndReadsRawRegisters) {
    Use("qx260", "qx260");
    Type("qx260-hwire", "Register Address", "1F");
    Type("qx260-hwire", "Register Data", "80");
    ASSERT_EQ(Press("qx260-hwire", "Write"), ActionResult::kDone);
    // Puts 0x0A into $33 of the emulated chip on header 1, so the Read button must fetch it from
    // the chip and not from the page.
    kitsim_set_register(1, 0x33, 0x0A);
    Type("qx260-hwire", "Register Address#2", "33");
    ASSERT_EQ(Press("qx260-hwire", "Read"), ActionResult::kDone);
    EXPECT_EQ(Shown("qx260-hwire", "Register Data#2"), "0A");
    // The raw write and the read both go out on header 1, the default.
    EXPECT_EQ(EmulatedKitSession::HostBytes(), Concat({Write8(0x1F, 0x80), Read8(0x33)}));
}

TEST_F(ChipPagesKit, ControlPageMessagesHaveTheCaptionErrorAndSendNothing) {
    // The QX540 pages come from the "qx520" catalogue entry, with the QX540 emulated chip behind
    // them.
    Use("qx520", "qx540");
    Type("qx540-hwire", "Register Address", "1F");
    // Only the address is filled in and the data field stays empty, which the page refuses. Press
    // still returns kDone: the refusal shows only through the host's message and the silent kit.
    ASSERT_EQ(Press("qx540-hwire", "Write"), ActionResult::kDone);
    ASSERT_EQ(m_host.messages.size(), 1u);
    EXPECT_EQ(m_host.messages[0].caption, "Error");
    EXPECT_EQ(m_host.messages[0].text, "Error - Null register data is not valid");
    EXPECT_EQ(m_host.messages[0].icon, link::MessageIcon::Stop);
    EXPECT_TRUE(EmulatedKitSession::HostBytes().empty());
}

// Another page has set the sheet's header to 2 while both control pages still show header 1: the QX260
// page writes to the sheet's header, the QX540 page to its own choice; both read from their own choice.
TEST_F(ChipPagesKit, ControlPagesDifferInTheHeaderOfTheirWrites) {
    Use("qx260", "plain");
    // A second set of pages for the qx520 entry is built beside m_pages on the same host, so both
    // sets share the one header the host keeps.
    std::vector<std::unique_ptr<CPageModel>> qx540 = MakeChipPages(*FindChip(m_chips, "qx520"), m_host);
    // The header is set on the host directly, as another page choosing header 2 would set it.
    m_host.header = 2;
    for (const char* key : {"qx260-hwire", "qx540-hwire"}) {
        // Index 2 of the qx520 pages is the QX540 H-Wire page, which the next assertion checks.
        CPageModel& page = key == std::string("qx260-hwire") ? Page(key) : *qx540[2];
        ASSERT_EQ(page.Description().key, key);
        page.UserSetText(Ref(page, "Register Address"), "21");
        // "1234" is wider than a byte; the expected frames carry only 0x34.
        page.UserSetText(Ref(page, "Register Data"), "1234");
        page.UserSetText(Ref(page, "Register Address#2"), "21");
        ASSERT_EQ(page.Press(*page.FindButton("Write")), ActionResult::kDone);
        ASSERT_EQ(page.Press(*page.FindButton("Read")), ActionResult::kDone);
    }
    // The expected order is the QX260 write on header 2 and its read on 1, then the QX540 write
    // and read, both on 1.
    EXPECT_EQ(EmulatedKitSession::HostBytes(),
              Concat({Write8(0x21, 0x34, 2), Read8(0x21, 1), Write8(0x21, 0x34, 1), Read8(0x21, 1)}));
}

// ---- QX260 ----

TEST_F(ChipPagesKit, Qx260DividerWriteReadsTheDividersBackWithTheLock) {
    Use("qx260", "qx260");
    // Enabling the PLL is what lets the emulated chip report lock.
    Check("qx260-2", "PLL E/D", true);
    ASSERT_EQ(Press("qx260-2", "Write PLL Div Reg"), ActionResult::kDone);
    // The five divider registers $20..$24 go out, and then the page itself reads the five copies
    // $D0..$D4.
    EXPECT_EQ(EmulatedKitSession::HostBytes(),
              Concat({Write8(0x20, 0x00), Write8(0x21, 0x18), Write8(0x22, 0x81), Write8(0x23, 0x00),
                      Write8(0x24, 0x06), Reads({0xD0, 0xD1, 0xD2, 0xD3, 0xD4})}));
    // The host records exactly one wait, 300 ms.
    EXPECT_THAT(m_host.sleeps, ElementsAre(300));
    // 19.2 MHz × 71680 / 1536 = 896 MHz: locked, bit 6 of $D2.
    EXPECT_EQ(Shown("qx260-2", "PLL M"), "C11800");
    EXPECT_EQ(Shown("qx260-2", "PLL R"), "0600");
    EXPECT_EQ(Shown("qx260-2", "LD Synth"), "1");

    // 50 MHz is below the VCO's range: no lock.
    Type("qx260-2", "Required Frequency", "50");
    ASSERT_EQ(Press("qx260-2", "Calculate"), ActionResult::kDone);
    ASSERT_EQ(Press("qx260-2", "Write PLL Div Reg"), ActionResult::kDone);
    EXPECT_EQ(Shown("qx260-2", "PLL M"), "800FA0");
    EXPECT_EQ(Shown("qx260-2", "LD Synth"), "0");
}

TEST_F(ChipPagesKit, Qx260ReadRegReadsElevenRegistersInItsOrder) {
    Use("qx260", "qx260");
    // Unchecking LNA moves one page-1 value off its default before both pages are written.
    Check("qx260-1", "Enable LNA", false);
    // WriteAll sends every register of a page. Both pages are written, so the chip holds what both
    // show.
    ASSERT_EQ(Page("qx260-1").WriteAll(), ActionResult::kDone);
    ASSERT_EQ(Page("qx260-2").WriteAll(), ActionResult::kDone);
    EmulatedKitSession::ClearHostBytes();
    ASSERT_EQ(Press("qx260-2", "Read Reg"), ActionResult::kDone);
    // Read Reg sends eleven reads: $E1..$E4, then $D0..$D5, then $E6. This is its own order, not
    // address order.
    EXPECT_EQ(EmulatedKitSession::HostBytes(),
              Reads({0xE1, 0xE2, 0xE3, 0xE4, 0xD0, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xE6}));
    EXPECT_EQ(Shown("qx260-2", "Rx Control"), "20");
    EXPECT_EQ(Shown("qx260-2", "Rx Offset"), "88");
    EXPECT_EQ(Shown("qx260-2", "PLL M"), "011800");
    EXPECT_EQ(Shown("qx260-2", "LD Synth"), "0");  // the PLL is not enabled
}

TEST_F(ChipPagesKit, Qx260ReadRegStopsAtAKitFailure) {
    Use("qx260", "qx260");
    // The first four reads are answered. The fifth, $D0, is sent but never answered, and the
    // sequence stops there.
    KitAnswers(4);
    EXPECT_EQ(Press("qx260-2", "Read Reg"), ActionResult::kKitFailed);
    // One failed press counts as one communication failure, however many reads it left unsent.
    EXPECT_EQ(m_host.communicationFailures, 1);
    EXPECT_EQ(EmulatedKitSession::HostBytes(), Reads({0xE1, 0xE2, 0xE3, 0xE4, 0xD0}));
}

// ---- QX530, QX540 ----

TEST_F(ChipPagesKit, Qx530ReadRegShowsItsTwoCopies) {
    Use("qx520", "qx530");
    // Choosing LO Division 1 and checking Bias Generator change $1B, and the slider sets $1E to
    // 12, which is 0x0C.
    Choose("qx530", "LO Division", 1);
    Check("qx530", "Bias Generator", true);
    ASSERT_EQ(Page("qx530").UserEndScroll(Ref(Page("qx530"), "LO Frequency").index, 12), ActionResult::kDone);
    ASSERT_EQ(Page("qx530").WriteAll(), ActionResult::kDone);
    ASSERT_EQ(Press("qx530", "Read Reg"), ActionResult::kDone);
    // Only two writes appear, $1B = 0x50 and $1E = 0x0C, before Read Reg reads their copies $EB
    // and $EE.
    EXPECT_EQ(EmulatedKitSession::HostBytes(),
              Concat({Write8(0x1B, 0x50), Write8(0x1E, 0x0C), Read8(0xEB), Read8(0xEE)}));
    EXPECT_EQ(Shown("qx530", "Gen Control"), "50");
    // This field's label ends in a blank, kept as it stands.
    EXPECT_EQ(Shown("qx530", "Control "), "0C");
}

TEST_F(ChipPagesKit, Qx540DividersLockAndReadRegFillsThePanel) {
    Use("qx520", "qx540");
    Check("qx540-2", "PLL E/D", true);
    ASSERT_EQ(Press("qx540-2", "Write PLL Div Reg"), ActionResult::kDone);
    // The divider registers $2A..$2E go out, followed by reads of their copies $DA..$DE.
    EXPECT_EQ(EmulatedKitSession::HostBytes(),
              Concat({Write8(0x2A, 0x10), Write8(0x2B, 0x0E), Write8(0x2C, 0x80), Write8(0x2D, 0x60),
                      Write8(0x2E, 0x00), Reads({0xDA, 0xDB, 0xDC, 0xDD, 0xDE})}));
    EXPECT_EQ(Shown("qx540-2", "LD Synth"), "1");
    // Sets the TX LO slider to 5 and writes it with the Tx Control button; Read Reg later shows it
    // as 05.
    ASSERT_EQ(Page("qx540-1").UserEndScroll(Ref(Page("qx540-1"), "TX LO Frequency").index, 5),
              ActionResult::kDone);
    ASSERT_EQ(Press("qx540-1", "Write Tx Control Reg"), ActionResult::kDone);
    EmulatedKitSession::ClearHostBytes();
    ASSERT_EQ(Press("qx540-2", "Read Reg"), ActionResult::kDone);
    // Read Reg reads $EB..$EF, then $DA..$DF.
    EXPECT_EQ(EmulatedKitSession::HostBytes(),
              Reads({0xEB, 0xEC, 0xED, 0xEE, 0xEF, 0xDA, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF}));
    EXPECT_EQ(Shown("qx540-2", "Tx Control"), "05");
    EXPECT_EQ(Shown("qx540-2", "PLL M"), "C00E10");
    EXPECT_EQ(Shown("qx540-2", "PLL R"), "0060");
}

// ---- Resets ----

struct ResetCase {
    const char* name;
    const char* chip;
    // The key of the page that holds the button.
    const char* page;
    const char* button;
    std::uint8_t header;  // the sheet's target header when the button is pressed
    Bytes sent;
    // The waits the host records; in these cases each hardware reset records one 200 ms wait and
    // each general reset records none.
    std::vector<int> sleeps;
};

class Reset : public ChipPagesKit, public ::testing::WithParamInterface<ResetCase> {};

// Every page of the chip is moved away from its defaults (registers and read-backs); the reset sends its
// frames and brings back what a fresh page shows.
TEST_P(Reset, SendsItsFramesAndRestoresTheFamilysPages) {
    const ResetCase& c = GetParam();
    // Every reset case runs against the plain emulated chip.
    Use(c.chip, "plain");
    // A second, untouched set of pages gives what a fresh page shows, to compare against after the
    // reset.
    std::vector<std::unique_ptr<CPageModel>> fresh = MakeChipPages(*FindChip(m_chips, c.chip), m_host);
    for (const auto& page : m_pages) {
        for (const RegisterDescription& reg : page->Description().registers) {
            // Every register is set to 0x5A and every read-back to 0x21, so any value the reset
            // leaves alone stays moved. SetRegister and SetReadback must accept each address the
            // page describes.
            ASSERT_TRUE(page->SetRegister(reg.address, 0x5A));
        }
        for (const FieldDescription& field : page->Description().fields) {
            if (field.kind == FieldKind::kDisplay) {
                ASSERT_TRUE(page->SetReadback(field.readback.address, 0x21));
            }
        }
    }
    // The sheet's header at the moment of the press, which decides where the single-header resets
    // go.
    m_host.header = c.header;
    ASSERT_EQ(Press(c.page, c.button), ActionResult::kDone);
    EXPECT_EQ(EmulatedKitSession::HostBytes(), c.sent);
    EXPECT_EQ(m_host.sleeps, c.sleeps);
    // Pages are compared by position, since fresh[i] and m_pages[i] come from the same catalogue
    // entry in the same order. Every field's text and every register's shadow must be back at the
    // fresh values.
    for (std::size_t i = 0; i < m_pages.size(); ++i) {
        for (const FieldRef& ref : m_pages[i]->AllFieldRefs()) {
            EXPECT_EQ(m_pages[i]->ValueText(ref), fresh[i]->ValueText(ref))
                << m_pages[i]->Description().key << " " << m_pages[i]->FieldName(ref);
        }
        for (const RegisterDescription& reg : m_pages[i]->Description().registers) {
            EXPECT_EQ(m_pages[i]->Shadow(reg.address), reg.defaultValue);
        }
    }
}

// The expected bytes of a hardware reset that reaches both headers, shared by the QX340 and QX250
// cases.
const Bytes kBothTargetsReset = {0x7E, 0x1B, 0x01, 0xFE, 0xF0, 0x7E, 0x1B, 0x02, 0x1C, 0x7E,
                                 0x7E, 0x1C, 0x01, 0x01, 0x00, 0x7E, 0x1C, 0x02, 0x00, 0x01,
                                 0x7E, 0x1C, 0x01, 0x00, 0x00, 0x7E, 0x1C, 0x02, 0x00, 0x00,
                                 0x7E, 0x1C, 0x01, 0x01, 0x00, 0x7E, 0x1C, 0x02, 0x00, 0x01};
// The expected hardware-reset bytes when the sheet's header is 1.
const Bytes kHeader1Reset = {0x7E, 0x1B, 0x02, 0x1C, 0x7E, 0x7E, 0x1C, 0x02, 0x00, 0x01,
                             0x7E, 0x1C, 0x02, 0x00, 0x00, 0x7E, 0x1C, 0x02, 0x00, 0x01};
// The expected hardware-reset bytes when the sheet's header is 2, for both the QX260 and QX540
// H-Wire pages.
const Bytes kHeader2Reset = {0x7E, 0x1B, 0x01, 0xFE, 0xF0, 0x7E, 0x1C, 0x01, 0x01, 0x00,
                             0x7E, 0x1C, 0x01, 0x00, 0x00, 0x7E, 0x1C, 0x01, 0x01, 0x00};

// The QX340 general reset follows the sheet's header, 2. The QX260 general reset writes 0x00 to
// $10 on the sheet's header, while the QX540 one uses its own page's choice, header 1, even with
// the sheet at 2.
INSTANTIATE_TEST_SUITE_P(
    ChipPages, Reset,
    ::testing::Values(
        ResetCase{"Qx340GeneralResetOnTheTargetHeader",
                  "qx340",
                  "qx340-1",
                  "Write Gen. Reset Cmd",
                  2,
                  {0x7E, 0x01, 0x02},
                  {}},
        ResetCase{
            "Qx340HardwareResetOfBothTargets", "qx340", "qx340-1", "H/W Reset", 1, kBothTargetsReset, {200}},
        ResetCase{"Qx250GeneralReset", "qx250", "qx250", "Write Gen Reset Cmd", 1, {0x7E, 0x01, 0x01}, {}},
        ResetCase{"Qx250HardwareReset", "qx250", "qx250", "H/W Reset", 1, kBothTargetsReset, {200}},
        ResetCase{"Qx260GeneralResetRegisterOnTheSheetsHeader",
                  "qx260",
                  "qx260-hwire",
                  "Gen. Reset",
                  2,
                  Write8(0x10, 0x00, 2),
                  {}},
        ResetCase{"Qx260HardwareResetHeader1", "qx260", "qx260-hwire", "HW Reset", 1, kHeader1Reset, {200}},
        ResetCase{"Qx260HardwareResetHeader2", "qx260", "qx260-hwire", "HW Reset", 2, kHeader2Reset, {200}},
        ResetCase{"Qx540GeneralResetOnItsChosenHeader",
                  "qx520",
                  "qx540-hwire",
                  "Gen. Reset",
                  2,
                  Write8(0x10, 0x00, 1),
                  {}},
        ResetCase{"Qx540HardwareResetHeader2", "qx520", "qx540-hwire", "HW Reset", 2, kHeader2Reset, {200}}),
    [](const auto& info) { return std::string(info.param.name); });

struct FailingResetCase {
    const char* name;
    const char* chip;
    const char* page;
    const char* button;
    int answered;  // commands the kit answers before it falls silent
    // The bytes expected up to and including the command that went unanswered.
    Bytes sent;
};

class FailingReset : public ChipPagesKit, public ::testing::WithParamInterface<FailingResetCase> {};

TEST_P(FailingReset, StopsAtTheSilentCommandAndKeepsTheFields) {
    const FailingResetCase& c = GetParam();
    Use(c.chip, "plain");
    // Only the registers are moved, since the check is that a failed reset leaves every shadow at
    // 0x5A.
    for (const auto& page : m_pages) {
        for (const RegisterDescription& reg : page->Description().registers) {
            ASSERT_TRUE(page->SetRegister(reg.address, 0x5A));
        }
    }
    KitAnswers(c.answered);
    EXPECT_EQ(Press(c.page, c.button), ActionResult::kKitFailed);
    EXPECT_EQ(m_host.communicationFailures, 1);
    // No wait is recorded, because the reset stops before reaching the point where it waits.
    EXPECT_TRUE(m_host.sleeps.empty());
    EXPECT_EQ(EmulatedKitSession::HostBytes(), c.sent);
    for (const auto& page : m_pages) {
        for (const RegisterDescription& reg : page->Description().registers) {
            EXPECT_EQ(page->Shadow(reg.address), 0x5Au) << page->Description().key;
        }
    }
}

// Each expected prefix ends at the first unanswered command: after three answered commands for the
// QX340 and two for the QX260.
INSTANTIATE_TEST_SUITE_P(
    ChipPages, FailingReset,
    ::testing::Values(FailingResetCase{"Qx340AtTheSecondPortWrite", "qx340", "qx340-1", "H/W Reset", 3,
                                       Bytes(kBothTargetsReset.begin(), kBothTargetsReset.begin() + 20)},
                      FailingResetCase{"Qx260AtTheSecondPortWrite", "qx260", "qx260-hwire", "HW Reset", 2,
                                       Bytes(kHeader1Reset.begin(), kHeader1Reset.begin() + 15)}),
    [](const auto& info) { return std::string(info.param.name); });

// The emulated chips forget what they held on a reset: a general reset register write clears the QX260.
TEST_F(ChipPagesKit, Qx260ChipIsClearedByItsGeneralReset) {
    Use("qx260", "qx260");
    Check("qx260-1", "Bias Generator", true);
    // Checking Bias Generator and writing the Gen Ctrl register puts 0x80 into the chip's Gen
    // Control.
    ASSERT_EQ(Press("qx260-1", "Write Gen Ctrl Reg"), ActionResult::kDone);
    ASSERT_EQ(Press("qx260-2", "Read Reg"), ActionResult::kDone);
    EXPECT_EQ(Shown("qx260-2", "Gen Control"), "80");
    // The general reset on the H-Wire page clears the Gen Control shown on page 2 at once. The
    // chip's own read-back afterwards confirms it, down to the PLL M divider.
    ASSERT_EQ(Press("qx260-hwire", "Gen. Reset"), ActionResult::kDone);
    EXPECT_EQ(Shown("qx260-2", "Gen Control"), "00");
    ASSERT_EQ(Press("qx260-2", "Read Reg"), ActionResult::kDone);
    EXPECT_EQ(Shown("qx260-2", "Gen Control"), "00");
    EXPECT_EQ(Shown("qx260-2", "PLL M"), "000000");
}

}  // namespace
}  // namespace ts8840::devices
