// The page model of the QX210/QX215 pages on the emulated kit through the real binding: what goes on the
// wire for the write buttons, write-all and auto-write, the calculator, the raw write, the attenuation
// text, the read-backs and both resets with their failures.
#include "devices/page_model.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "devices/device_catalog.h"
#include "devices/qx210_pages.h"
#include "tests/devices/recording_host.h"
#include "tests/support/emulated_kit.h"

namespace ts8840::devices {
namespace {

using Bytes = std::vector<std::uint8_t>;
using ::testing::ElementsAre;
using ts8840::testing::EmulatedKitSession;

// Expected bytes of one 8-bit register write of value to address, ending with 0x01. The
// target-header page below, with the host header set to 2, ends its frames with 0x02 instead.
Bytes Write8(std::uint8_t address, std::uint8_t value) {
    return {0x7E, 0x02, address, value, 0x01};
}

// Joins the expected frames in the order given, because HostBytes is compared as one continuous
// byte stream.
Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

class QX210PagesKit : public ::testing::Test {
protected:
    // A running emulated kit must open before anything else. The timeout scale is cut to a
    // hundredth so that waits on unanswered commands stay short.
    void SetUp() override {
        ASSERT_TRUE(EmulatedKitSession::OpenRunning(m_kit));
        kitsim_set_timeout_scale(0.01);
        // The pages see the plain target here: what they send is the subject, not what the chip makes of it.
        kitsim_set_target_chip(1, "plain");
        // The entry comes from the m_chips member, and the catalog must yield exactly two qx210
        // pages. ClearHostBytes comes last, so each test's HostBytes holds only what that test
        // sends.
        const ChipEntry* chip = FindChip(m_chips, "qx210");
        ASSERT_NE(chip, nullptr);
        m_pages = MakeChipPages(*chip, m_host);
        ASSERT_EQ(m_pages.size(), 2u);
        EmulatedKitSession::ClearHostBytes();
    }

    CPageModel& Page1() { return *m_pages[0]; }
    CPageModel& Page2() { return *m_pages[1]; }
    // A missing name records a failure and yields a default FieldRef, so the test keeps running.
    static FieldRef Ref(const CPageModel& page, const std::string& name) {
        const std::optional<FieldRef> ref = page.FindField(name);
        EXPECT_TRUE(ref.has_value()) << name;
        return ref.value_or(FieldRef{});
    }
    static std::string Shown(const CPageModel& page, const std::string& name) {
        return page.ValueText(Ref(page, name));
    }
    // A missing button records a failure and presses button 0 instead.
    ActionResult Press(CPageModel& page, const std::string& button) {
        const std::optional<std::size_t> index = page.FindButton(button);
        EXPECT_TRUE(index.has_value()) << button;
        return page.Press(index.value_or(0));
    }
    void Type(CPageModel& page, const std::string& name, const std::string& text) {
        page.UserSetText(Ref(page, name), text);
    }
    // The kit answers this many more commands, then nothing.
    static void KitAnswers(int commands) {
        // For example, KitAnswers(2) before WriteAll lets $11 and $20 be answered and leaves $21
        // unanswered.
        kitsim_set_stop_after(static_cast<int64_t>(kitsim_commands_seen()) + commands);
    }

    // Declared first, so the session is set up before, and torn down after, the kit, host, catalog
    // and pages.
    EmulatedKitSession m_session;
    kit::CKitInterface m_kit;
    testing::RecordingHost m_host{m_kit};
    // Filled at construction, before SetUp, so FindChip can search it; it is declared before
    // m_pages, so it outlives the pages built from it.
    std::vector<ChipEntry> m_chips = DeviceChips();
    std::vector<std::unique_ptr<CPageModel>> m_pages;
};

// Page 1's PLL button writes $20..$23 with their defaults, and page 2's Tx Gain button writes $16.
// The two presses should leave the wait depth back at 0 after two wait cursors.
TEST_F(QX210PagesKit, WriteButtonsSendTheComposedRegistersInAscendingOrder) {
    ASSERT_EQ(Press(Page1(), "Write PLL M and N Div Reg"), ActionResult::kDone);
    ASSERT_EQ(Press(Page2(), "Write Tx Gain Reg"), ActionResult::kDone);
    EXPECT_EQ(EmulatedKitSession::HostBytes(),
              Concat({Write8(0x20, 0xC0), Write8(0x21, 0x00), Write8(0x22, 0x08), Write8(0x23, 0x07),
                      Write8(0x16, 0x00)}));
    EXPECT_EQ(m_host.waitDepth, 0);
    EXPECT_EQ(m_host.waitCursors, 2);
    EXPECT_TRUE(m_host.messages.empty());
}

// Bias Generator is bit 7 of $11. WriteAll then sends page 1's five registers from $11 to $23 in
// ascending order.
TEST_F(QX210PagesKit, WriteAllSendsEveryRegisterAscending) {
    ASSERT_EQ(Page1().UserSetCheck(Page1().FieldIndex("Bias Generator"), true), ActionResult::kDone);
    ASSERT_EQ(Page1().WriteAll(), ActionResult::kDone);
    EXPECT_EQ(EmulatedKitSession::HostBytes(),
              Concat({Write8(0x11, 0x80), Write8(0x20, 0xC0), Write8(0x21, 0x00), Write8(0x22, 0x08),
                      Write8(0x23, 0x07)}));
}

// Only $11 and $20 are answered. The failure reaches the host once, and WriteAll reports
// kKitFailed.
TEST_F(QX210PagesKit, WriteAllStopsAtTheFirstKitFailure) {
    KitAnswers(2);
    EXPECT_EQ(Page1().WriteAll(), ActionResult::kKitFailed);
    EXPECT_EQ(m_host.communicationFailures, 1);
    // The third frame went out unanswered; nothing follows it.
    EXPECT_EQ(EmulatedKitSession::HostBytes(),
              Concat({Write8(0x11, 0x00), Write8(0x20, 0xC0), Write8(0x21, 0x00)}));
}

// 7 dB is not a 6 dB step, so $13 fails its check after $12 has already gone out, and $13 to $16
// are never sent. WriteAll still returns kDone, because a failed check only raises the register's
// message.
TEST_F(QX210PagesKit, WriteAllStopsAtAFailingCheckWithTheRegistersMessage) {
    Type(Page2(), "VGA Atten. dB", "7");
    EXPECT_EQ(Page2().WriteAll(), ActionResult::kDone);
    EXPECT_EQ(EmulatedKitSession::HostBytes(), Write8(0x12, 0x00));
    ASSERT_EQ(m_host.messages.size(), 1u);
    EXPECT_EQ(m_host.messages[0].caption, "TS8840");
    EXPECT_EQ(m_host.messages[0].text, "Error - Invalid Rx Mode Register Value");
    EXPECT_EQ(m_host.messages[0].icon, link::MessageIcon::Stop);
}

// With auto-write on, each completed change writes only its own field's register: the box gives
// $12 = $80, item 2 of Tx IF Filter gives $15 = $20, and releasing the slider at 4 gives $13 =
// $04. Typed 12 dB moves the slider to position 2 without a write.
TEST_F(QX210PagesKit, AutoWriteWritesTheFieldsRegisterOncePerChange) {
    Page2().SetAutoWrite(true);
    ASSERT_EQ(Page2().UserSetCheck(Page2().FieldIndex("Rx 1st Mixer"), true), ActionResult::kDone);
    ASSERT_EQ(Page2().UserSelect(Page2().FieldIndex("Tx IF Filter:"), 2), ActionResult::kDone);
    Page2().UserScroll(Page2().FieldIndex("VGA Atten."), 3);  // moving: nothing yet
    ASSERT_EQ(Page2().UserEndScroll(Page2().FieldIndex("VGA Atten."), 4), ActionResult::kDone);
    Type(Page2(), "VGA Atten. dB", "12");  // typing writes nothing
    EXPECT_EQ(EmulatedKitSession::HostBytes(),
              Concat({Write8(0x12, 0x80), Write8(0x15, 0x20), Write8(0x13, 0x04)}));
    EXPECT_EQ(Shown(Page2(), "VGA Atten. dB"), "12");
    EXPECT_EQ(Shown(Page2(), "VGA Atten."), "2");
}

// While auto-write is off the box sends nothing. Once it is on, checking Calibration Mode composes
// $13 with the typed 7 dB, which fails the check and raises the message instead of writing.
TEST_F(QX210PagesKit, AutoWriteOffWritesNothingAndAFailingCheckSendsNothing) {
    ASSERT_EQ(Page2().UserSetCheck(Page2().FieldIndex("Rx 1st Mixer"), true), ActionResult::kDone);
    EXPECT_TRUE(EmulatedKitSession::HostBytes().empty());

    Page2().SetAutoWrite(true);
    Type(Page2(), "VGA Atten. dB", "7");
    ASSERT_EQ(Page2().UserSetCheck(Page2().FieldIndex("Calibration Mode"), true), ActionResult::kDone);
    EXPECT_TRUE(EmulatedKitSession::HostBytes().empty());
    EXPECT_THAT(m_host.Texts(), ElementsAre("Error - Invalid Rx Mode Register Value"));
}

// One calculator row: the three typed frequencies, the M and N texts expected afterwards, and
// whether the calculator must refuse with its message.
struct CalculatorCase {
    const char* name;
    const char* required;
    const char* comparison;
    const char* reference;
    const char* m;
    const char* n;
    bool refused;
};

class Calculator : public QX210PagesKit, public ::testing::WithParamInterface<CalculatorCase> {};

// A refused calculation leaves M and N at their earlier values, 192 and 1800 from the defaults. No
// row sends anything to the kit.
TEST_P(Calculator, GivesMAndNOrTheMessageAndKeepsThem) {
    const CalculatorCase& c = GetParam();
    Type(Page1(), "Required Frequency:", c.required);
    Type(Page1(), "Comparison Frequency:", c.comparison);
    Type(Page1(), "Reference Frequency:", c.reference);
    ASSERT_EQ(Press(Page1(), "Calculate M and N"), ActionResult::kDone);
    EXPECT_EQ(Shown(Page1(), "M="), c.m);
    EXPECT_EQ(Shown(Page1(), "N="), c.n);
    if (c.refused) {
        EXPECT_THAT(m_host.Texts(), ElementsAre("Error - Invalid M and N result"));
    } else {
        EXPECT_TRUE(m_host.messages.empty());
    }
    EXPECT_TRUE(EmulatedKitSession::HostBytes().empty());
}

// Accepted rows give M = reference / comparison × 1000 and N = required / comparison × 1000,
// truncated: 19.2 / 25 gives 768 and 450 / 25 gives 18000. With comparison 7, 2742.857 becomes
// 2742 and 25714.28 becomes 25714. Refused are a zero comparison, 900 / 12.5 = 72000 above N's top
// of 32767, a text with a unit, and a negative frequency.
INSTANTIATE_TEST_SUITE_P(
    QX210, Calculator,
    ::testing::Values(CalculatorCase{"ComparisonZero", "180", "0", "19.2", "192", "1800", true},
                      CalculatorCase{"NAboveItsRange", "900", "12.5", "19.2", "192", "1800", true},
                      CalculatorCase{"Example", "450", "25", "19.2", "768", "18000", false},
                      CalculatorCase{"FractionTruncated", "180", "7", "19.2", "2742", "25714", false},
                      CalculatorCase{"NotANumber", "1GHz", "100", "19.2", "192", "1800", true},
                      CalculatorCase{"Negative", "-180", "100", "19.2", "192", "1800", true}),
    [](const auto& info) { return std::string(info.param.name); });

// The reference stays at its default, which with comparison 25 gives the same M of 768 as the
// Example row. The write then puts M's low byte in $20 and N's low byte in $22.
TEST_F(QX210PagesKit, CalculatedDividersComposeIntoTheirRegisters) {
    Type(Page1(), "Required Frequency:", "450");
    Type(Page1(), "Comparison Frequency:", "25");
    ASSERT_EQ(Press(Page1(), "Calculate M and N"), ActionResult::kDone);
    ASSERT_EQ(Press(Page1(), "Write PLL M and N Div Reg"), ActionResult::kDone);
    // M 768 = $300, N 18000 = $4650.
    EXPECT_EQ(EmulatedKitSession::HostBytes(),
              Concat({Write8(0x20, 0x00), Write8(0x21, 0x03), Write8(0x22, 0x50), Write8(0x23, 0x46)}));
}

struct RawWriteCase {
    const char* name;
    const char* address;
    const char* value;
    // The one message expected; when it is set, nothing may reach the kit.
    const char* message;  // empty: sent
};

class RawWrite : public QX210PagesKit, public ::testing::WithParamInterface<RawWriteCase> {};

// The address is checked before the value, so with both bad only the address message appears.
// Lower-case hex such as "1f" is accepted.
TEST_P(RawWrite, ChecksAddressThenValue) {
    const RawWriteCase& c = GetParam();
    Type(Page1(), "Reg Address 0x", c.address);
    Type(Page1(), "Reg Value 0x", c.value);
    ASSERT_EQ(Press(Page1(), "Write Register"), ActionResult::kDone);
    if (std::string(c.message).empty()) {
        EXPECT_TRUE(m_host.messages.empty());
        EXPECT_EQ(EmulatedKitSession::HostBytes(), Write8(0x1F, 0xA5));
    } else {
        EXPECT_THAT(m_host.Texts(), ElementsAre(c.message));
        EXPECT_TRUE(EmulatedKitSession::HostBytes().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    QX210, RawWrite,
    ::testing::Values(RawWriteCase{"Sent", "1f", "a5", ""},
                      RawWriteCase{"AddressNotHex", "1G", "A5", "Error - Invalid H-WIRE Reg Address"},
                      RawWriteCase{"AddressEmpty", "", "A5", "Error - Invalid H-WIRE Reg Address"},
                      RawWriteCase{"ValueEmpty", "1F", "", "Error - Invalid H-WIRE Reg Value"},
                      RawWriteCase{"BothBadAddressFirst", "G", "Z", "Error - Invalid H-WIRE Reg Address"}),
    [](const auto& info) { return std::string(info.param.name); });

// Leaving the address field with "1G" fails with the address message. An empty value passes on
// leaving, although the Write Register button refuses an empty value, as the ValueEmpty row shows.
TEST_F(QX210PagesKit, RawFieldsCheckOnFocusLossButAcceptEmpty) {
    Type(Page1(), "Reg Address 0x", "1G3");
    EXPECT_EQ(Shown(Page1(), "Reg Address 0x"), "1G");  // two characters, capitals
    EXPECT_FALSE(Page1().UserLeaveField(Ref(Page1(), "Reg Address 0x")));
    Type(Page1(), "Reg Value 0x", "");
    EXPECT_TRUE(Page1().UserLeaveField(Ref(Page1(), "Reg Value 0x")));
    EXPECT_THAT(m_host.Texts(), ElementsAre("Error - Invalid H-WIRE Reg Address"));
}

// position is the slider text expected after typing; accepted is what leaving the dB field must
// return.
struct AttenuationCase {
    const char* name;
    const char* text;
    const char* position;
    bool accepted;
};

class Attenuation : public QX210PagesKit, public ::testing::WithParamInterface<AttenuationCase> {};

// Typing moves the slider at once to the typed dB divided by 6, truncated and held to 0..8. The
// check waits until the field is left.
TEST_P(Attenuation, TypingMovesTheSliderAndLeavingChecks) {
    const AttenuationCase& c = GetParam();
    Type(Page2(), "VGA Atten. dB", c.text);
    EXPECT_EQ(Shown(Page2(), "VGA Atten."), c.position);
    EXPECT_EQ(Page2().UserLeaveField(Ref(Page2(), "VGA Atten. dB")), c.accepted);
    EXPECT_EQ(Shown(Page2(), "VGA Atten. dB"), c.text);  // the text stays as typed
    if (c.accepted) {
        EXPECT_TRUE(m_host.messages.empty());
    } else {
        EXPECT_THAT(m_host.Texts(), ElementsAre("Error - Invalid VGA Atten. Value"));
    }
}

// 50 / 6 is past the top, so the slider clamps to 8, yet the text fails. 13 / 6 truncates to 2,
// yet fails as off a 6 dB step. An empty text is position 0 and is accepted, and 48 is position 8.
INSTANTIATE_TEST_SUITE_P(QX210, Attenuation,
                         ::testing::Values(AttenuationCase{"AboveRangeClampsTheSlider", "50", "8", false},
                                           AttenuationCase{"Twelve", "12", "2", true},
                                           AttenuationCase{"NotASixStep", "13", "2", false},
                                           AttenuationCase{"Empty", "", "0", true},
                                           AttenuationCase{"Top", "48", "8", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The Rx Mode button composes $13 through the same check as WriteAll, so 7 dB yields the message
// and no frame.
TEST_F(QX210PagesKit, RxModeWithAttenuationSevenSendsNothing) {
    Type(Page2(), "VGA Atten. dB", "7");
    ASSERT_EQ(Press(Page2(), "Write Rx Mode Reg"), ActionResult::kDone);
    EXPECT_THAT(m_host.Texts(), ElementsAre("Error - Invalid Rx Mode Register Value"));
    EXPECT_TRUE(EmulatedKitSession::HostBytes().empty());
}

// $45 shows as "45" with lock digit 1, and $05 shows lock digit 0, so the digit follows bit 6.
// Both buttons send the same read frame.
TEST_F(QX210PagesKit, ReadButtonsShowTheByteAndTheLockDigit) {
    kitsim_set_register(1, 0xD1, 0x45);
    ASSERT_EQ(Press(Page1(), "Read $D1"), ActionResult::kDone);
    EXPECT_EQ(Shown(Page1(), "PLL M Div ($D1)"), "45");
    EXPECT_EQ(Shown(Page1(), "N PLL Lock Status:"), "1");
    kitsim_set_register(1, 0xD1, 0x05);
    ASSERT_EQ(Press(Page1(), "Read N PLL Lock Status"), ActionResult::kDone);
    EXPECT_EQ(Shown(Page1(), "N PLL Lock Status:"), "0");
    EXPECT_EQ(Shown(Page1(), "PLL M Div ($D1)"), "45");  // the lock button fills its digit only
    EXPECT_EQ(EmulatedKitSession::HostBytes(), Concat({{0x7E, 0x04, 0xD1, 0x01}, {0x7E, 0x04, 0xD1, 0x01}}));
}

// With no command answered the read fails, the failure is counted once, and the display keeps
// "00".
TEST_F(QX210PagesKit, ReadFailureIsACommunicationFailure) {
    KitAnswers(0);
    EXPECT_EQ(Press(Page1(), "Read $E1"), ActionResult::kKitFailed);
    EXPECT_EQ(m_host.communicationFailures, 1);
    EXPECT_EQ(Shown(Page1(), "General Ctrl Reg ($E1)"), "00");
}

// Fields away from their defaults on both pages, to see the resets restore them.
void Disturb(CPageModel& page1, CPageModel& page2) {
    // Each change moves a field away from the value ExpectDefaults looks for. $13 = $F5 puts
    // attenuation position 5, which is 30 dB, on page 2.
    ASSERT_TRUE(page1.SetRegister(0x11, 0xFF));
    ASSERT_TRUE(page1.SetRegister(0x21, 0xA5));
    ASSERT_TRUE(page1.SetReadback(0xE1, 0x12));
    page1.SetText(page1.FieldIndex("Reg Address 0x"), "1F");
    page1.SetText(page1.FieldIndex("Comparison Frequency:"), "25");
    ASSERT_TRUE(page2.SetRegister(0x13, 0xF5));
}

void ExpectDefaults(CPageModel& page1, CPageModel& page2) {
    // The defaults both resets must restore: $11 and $21 at 0, M at 192, the $E1 display "00", an
    // empty raw address, comparison 100 and 0 dB.
    std::uint32_t value = 0;
    ASSERT_TRUE(page1.GetRegister(0x11, &value));
    EXPECT_EQ(value, 0x00u);
    ASSERT_TRUE(page1.GetRegister(0x21, &value));
    EXPECT_EQ(value, 0x00u);
    EXPECT_EQ(page1.ValueText(*page1.FindField("M=")), "192");
    EXPECT_EQ(page1.ValueText(*page1.FindField("General Ctrl Reg ($E1)")), "00");
    EXPECT_EQ(page1.ValueText(*page1.FindField("Reg Address 0x")), "");
    EXPECT_EQ(page1.ValueText(*page1.FindField("Comparison Frequency:")), "100");
    ASSERT_TRUE(page2.GetRegister(0x13, &value));
    EXPECT_EQ(value, 0x00u);
    EXPECT_EQ(page2.ValueText(*page2.FindField("VGA Atten. dB")), "0");
}

// The button is on page 1, but the reset restores page 2 as well; only $10 = $00 goes out.
TEST_F(QX210PagesKit, GeneralResetWritesRegister10AndRestoresBothPages) {
    Disturb(Page1(), Page2());
    ASSERT_EQ(Press(Page1(), "Write Gen Reset Cmd"), ActionResult::kDone);
    EXPECT_EQ(EmulatedKitSession::HostBytes(), Write8(0x10, 0x00));
    ExpectDefaults(Page1(), Page2());
}

// One port configuration frame goes out, then four port writes whose last byte alternates 0, 1, 0,
// 1, with a single 100 sleep asked of the host.
TEST_F(QX210PagesKit, HardwareResetPulsesPortTwoWithItsPauseAndRestoresBothPages) {
    Disturb(Page1(), Page2());
    ASSERT_EQ(Press(Page1(), "H/W Reset"), ActionResult::kDone);
    EXPECT_EQ(EmulatedKitSession::HostBytes(),
              (Bytes{0x7E, 0x1B, 0x02, 0xFF, 0xFE, 0x7E, 0x1C, 0x02, 0x00, 0x00, 0x7E, 0x1C, 0x02,
                     0x00, 0x01, 0x7E, 0x1C, 0x02, 0x00, 0x00, 0x7E, 0x1C, 0x02, 0x00, 0x01}));
    EXPECT_THAT(m_host.sleeps, ElementsAre(100));
    ExpectDefaults(Page1(), Page2());
}

// The third port write goes out unanswered and the sleep is never reached. Both pages keep their
// disturbed values: $11 stays $FF, and $13's position 5 still shows 30 dB.
TEST_F(QX210PagesKit, HardwareResetFailingAtTheThirdPortWriteStopsThereAndKeepsTheFields) {
    Disturb(Page1(), Page2());
    KitAnswers(3);  // the port configuration and two port writes
    EXPECT_EQ(Press(Page1(), "H/W Reset"), ActionResult::kKitFailed);
    EXPECT_EQ(m_host.communicationFailures, 1);
    EXPECT_TRUE(m_host.sleeps.empty());
    EXPECT_EQ(EmulatedKitSession::HostBytes(),
              (Bytes{0x7E, 0x1B, 0x02, 0xFF, 0xFE, 0x7E, 0x1C, 0x02, 0x00, 0x00,
                     0x7E, 0x1C, 0x02, 0x00, 0x01, 0x7E, 0x1C, 0x02, 0x00, 0x00}));
    std::uint32_t value = 0;
    ASSERT_TRUE(Page1().GetRegister(0x11, &value));
    EXPECT_EQ(value, 0xFFu);
    EXPECT_EQ(Shown(Page2(), "VGA Atten. dB"), "30");
}

// Page 1 does not hold $12, and page 2 does not hold the $E1 readback. A refused read leaves the
// output at $55, while page 1 takes the $D3 readback and shows it as two hex digits.
TEST_F(QX210PagesKit, RegistersThePageDoesNotHoldAreRefused) {
    std::uint32_t value = 0x55;
    EXPECT_FALSE(Page1().GetRegister(0x12, &value));
    EXPECT_EQ(value, 0x55u);
    EXPECT_FALSE(Page1().SetRegister(0x12, 0x01));
    EXPECT_FALSE(Page2().SetReadback(0xE1, 0x01));
    EXPECT_TRUE(Page1().SetReadback(0xD3, 0x7F));
    EXPECT_EQ(Shown(Page1(), "PLL N Div ($D3)"), "7F");
}

TEST_F(QX210PagesKit, APageOnTheTargetHeaderWritesAndReadsThere) {
    auto description = std::make_shared<PageDescription>();
    description->key = "target";
    description->header = HeaderRule::kTargetHeader;
    FieldDescription gain;
    gain.label = "Gain";
    gain.kind = FieldKind::kSlider;
    // Five bits from bit 1 of $04. The default $1826 decomposes to gain ($1826 >> 1) & $1F = 19,
    // which composes back as 19 << 1 = $26 with the high byte $00.
    gain.spans = {{0x04, 1, 5, 0}};
    gain.slider.maximum = 29;
    description->fields.push_back(gain);
    FieldDescription readback;
    readback.label = "Gain Ctrl Reg ($F4)";
    readback.kind = FieldKind::kDisplay;
    // Reads 16 bits and formats them with %04X, so $BEEF shows as "BEEF".
    readback.readback = {.address = 0xF4, .sixteenBit = true, .format = "%04X", .readButton = "Read $F4"};
    description->fields.push_back(readback);
    RegisterDescription reg;
    reg.address = 0x04;
    reg.sixteenBit = true;
    reg.defaultValue = 0x1826;
    description->registers.push_back(reg);
    ButtonDescription read;
    read.label = "Read $F4";
    read.readsDisplay = "Gain Ctrl Reg ($F4)";
    description->buttons.push_back(read);
    CPageModel page(description, m_host);
    // The host header and the emulated kit's $F4 are set before any command, so the write and the
    // read below both go out under header 2.
    m_host.header = 2;
    kitsim_set_register(2, 0xF4, 0xBEEF);
    ASSERT_EQ(page.WriteAll(), ActionResult::kDone);
    // Button 0 is the page's only button, Read $F4, which fills the display named in readsDisplay.
    ASSERT_EQ(page.Press(0), ActionResult::kDone);
    // Bits no field covers compose as 0: $1826 keeps only the gain's bits 5..1.
    EXPECT_EQ(EmulatedKitSession::HostBytes(),
              (Bytes{0x7E, 0x03, 0x04, 0x00, 0x26, 0x02, 0x7E, 0x05, 0xF4, 0x02}));
    // Field index 1 is the readback display.
    EXPECT_EQ(page.ValueText({1, false}), "BEEF");
}

// Counts the PageChanged notifications from each page it is added to.
class CountingObserver : public IPageModelObserver {
public:
    void PageChanged(const CPageModel&) override { ++changes; }
    int changes = 0;
};

// SetRegister and RestoreDefaults notify once each, giving 2. After RemoveObserver, the same
// SetRegister adds nothing.
TEST_F(QX210PagesKit, ObserversHearOfChangesUntilRemoved) {
    CountingObserver observer;
    Page2().AddObserver(&observer);
    ASSERT_TRUE(Page2().SetRegister(0x12, 0x80));
    Page2().RestoreDefaults();
    EXPECT_EQ(observer.changes, 2);
    Page2().RemoveObserver(&observer);
    ASSERT_TRUE(Page2().SetRegister(0x12, 0x80));
    EXPECT_EQ(observer.changes, 2);
}

}  // namespace
}  // namespace ts8840::devices
