// Compose and decompose: tables of field values against register values for both QX210/QX215 pages (set
// as a user would, without any kit command), and the framework's spans, inverted bits, hidden fields,
// 16-bit registers and text checks on a page made for the test.
#include "devices/page_description.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "devices/device_catalog.h"
#include "devices/page_model.h"
#include "tests/devices/recording_host.h"

namespace ts8840::devices {
namespace {

using Settings = std::vector<std::pair<std::string, std::string>>;
using RegisterBytes = std::vector<std::pair<std::uint8_t, std::uint32_t>>;

// Both QX210/QX215 pages on a kit that is never opened: nothing here may reach it.
class QX210Pages : public ::testing::Test {
protected:
    // Builds the catalog's qx210 pages against the recording host. The lookup must find "qx210",
    // and each test then picks its page by key through Page.
    void SetUp() override {
        const std::vector<ChipEntry> chips = DeviceChips();
        m_pages = MakeChipPages(*FindChip(chips, "qx210"), m_host);
    }
    // Finds a page by its description key. A key with no page records a non-fatal failure and
    // returns the first page, so the test still runs to its end.
    CPageModel& Page(const std::string& key) {
        for (auto& page : m_pages) {
            if (page->Description().key == key) {
                return *page;
            }
        }
        ADD_FAILURE() << key;
        return *m_pages.front();
    }
    // Sets a field as a user would: a box 0/1, a list by item text, a slider released at a position, a
    // text typed.
    void Apply(CPageModel& page, const std::string& name, const std::string& value) {
        // A name the page cannot find ends the helper through the assertion. A slider's text box
        // (sliderEdit) is handled like an edit field, so its value goes in as typed text and no
        // result is checked.
        const std::optional<FieldRef> ref = page.FindField(name);
        ASSERT_TRUE(ref.has_value()) << name;
        const FieldDescription& field = page.Description().fields[ref->index];
        if (ref->sliderEdit || field.kind == FieldKind::kEdit) {
            page.UserSetText(*ref, value);
            return;
        }
        // Stays kDone for any field kind the branches below do not handle, so such a field passes
        // the final check without being set.
        ActionResult result = ActionResult::kDone;
        if (field.kind == FieldKind::kCheckBox) {
            // Only the text "1" checks the box; any other value clears it.
            result = page.UserSetCheck(ref->index, value == "1");
        } else if (field.kind == FieldKind::kList) {
            int index = -1;
            // The loop does not stop at a match, so if two items share a text the last one is
            // selected.
            for (std::size_t i = 0; i < field.items.size(); ++i) {
                if (field.items[i].text == value) {
                    index = static_cast<int>(i);
                }
            }
            ASSERT_GE(index, 0) << value;
            result = page.UserSelect(ref->index, index);
        } else if (field.kind == FieldKind::kSlider) {
            // std::stoi throws on text that is not a number, so slider settings must be plain
            // integers such as "8".
            result = page.UserEndScroll(ref->index, std::stoi(value));
        }
        ASSERT_EQ(result, ActionResult::kDone);
    }

    // Declared before m_host because the host is built from it and members are constructed in
    // declaration order. The kit is never opened, so any command the pages tried would reach
    // nothing.
    kit::CKitInterface m_kit;
    testing::RecordingHost m_host{m_kit};
    // Declared last, so the pages are destroyed before the host they were made with.
    std::vector<std::unique_ptr<CPageModel>> m_pages;
};

// One row of the compose table. The settings are applied in order through Apply, then each
// expected register must compose to its value; name becomes the test name.
struct ComposeCase {
    const char* name;
    const char* page;
    Settings settings;
    RegisterBytes expected;
};

class Compose : public QX210Pages, public ::testing::WithParamInterface<ComposeCase> {};

// Registers not listed in expected go unchecked, and a register the page does not hold fails the
// case at GetRegister. The empty message list shows that no setting tripped a register check.
TEST_P(Compose, FieldValuesGiveTheRegisterBytes) {
    const ComposeCase& c = GetParam();
    CPageModel& page = Page(c.page);
    for (const auto& [name, value] : c.settings) {
        Apply(page, name, value);
    }
    for (const auto& [address, expected] : c.expected) {
        std::uint32_t value = 0;
        ASSERT_TRUE(page.GetRegister(address, &value)) << std::hex << int{address};
        EXPECT_EQ(value, expected) << std::hex << "register $" << int{address};
    }
    EXPECT_TRUE(m_host.messages.empty());
}

// Worked rows: the defaults $C0, $00, $08, $07 in $20..$23 hold M = $0C0 = 192 and N = $0708 =
// 1800. The three general boxes give $83, bits 7, 1 and 0. PLL and Charge Pump give $21 = $A0
// while $20 keeps $C0. 12 dB is slider position 2, so $13 takes 2 in its low bits and $F0 from the
// other three settings. The six Rx boxes with /4 leave only bit 1 of $12 clear.
INSTANTIATE_TEST_SUITE_P(
    QX210, Compose,
    ::testing::Values(ComposeCase{"Page1Defaults",
                                  "qx210-1",
                                  {},
                                  {{0x11, 0x00}, {0x20, 0xC0}, {0x21, 0x00}, {0x22, 0x08}, {0x23, 0x07}}},
                      ComposeCase{"GeneralBoxes",
                                  "qx210-1",
                                  {{"Bias Generator", "1"}, {"VCO Buffer", "1"}, {"VCO NR Amp", "1"}},
                                  {{0x11, 0x83}}},
                      ComposeCase{"IfModeQChannelIsCode11",
                                  "qx210-1",
                                  {{"Rx Output Mode Ctrl:", "IF Mode Q Channel"}},
                                  {{0x11, 0x30}}},
                      ComposeCase{"IfMode75AndNrMinimum",
                                  "qx210-1",
                                  {{"IF Control:", "IF>75MHz"},
                                   {"NR Magnitude:", "NR Minimum (11b)"},
                                   {"Rx Output Mode Ctrl:", "IF Mode I Channel"}},
                                  {{0x11, 0x5C}}},
                      ComposeCase{"PllAndChargePumpKeepM",
                                  "qx210-1",
                                  {{"PLL", "1"}, {"Charge Pump", "1"}},
                                  {{0x20, 0xC0}, {0x21, 0xA0}}},
                      ComposeCase{"RxControlAll",
                                  "qx210-2",
                                  {{"Rx 1st Mixer", "1"},
                                   {"IF Amp / VGA Stage, IQ Mixers, Baseband Filters", "1"},
                                   {"Baseband Differential Amplifiers", "1"},
                                   {"SLI Amplifier", "1"},
                                   {"LNA Control Signal", "1"},
                                   {"RF LO Divider:", "/4"},
                                   {"VBIAS", "1"}},
                                  {{0x12, 0xFD}}},
                      ComposeCase{"RxModeWithTypedAttenuation",
                                  "qx210-2",
                                  {{"Mix and IF Amp Routing:", "MIXOUT2 AND IFIP2/IFINN"},
                                   {"IQ Filter BW:", "1MHz"},
                                   {"Calibration Mode", "1"},
                                   {"VGA Atten. dB", "12"}},
                                  {{0x13, 0xF2}}},
                      ComposeCase{"RxModeSliderReleased", "qx210-2", {{"VGA Atten.", "8"}}, {{0x13, 0x08}}},
                      ComposeCase{"TxControl",
                                  "qx210-2",
                                  {{"Image-reject Up-converter", "1"},
                                   {"IQ Modulator, Filters and IQ Input Circuitry", "1"},
                                   {"LO Circuits Operating Mode:", ">600 MHz"},
                                   {"I/Q Mod Output to:", "TXIFOUT Output Pin"}},
                                  {{0x14, 0x53}}},
                      ComposeCase{"TxMode",
                                  "qx210-2",
                                  {{"Tx IF Filter:", "120MHz"},
                                   {"Image-reject Up-converter Mix:", "Frf = Flo + Fif"},
                                   {"RF LO Div Mode:", "/4"},
                                   {"IF LO Div Mode:", "/2"}},
                                  {{0x15, 0x37}}},
                      ComposeCase{"TxGain", "qx210-2", {{"I/Q Input Gain Ctrl:", "+6dB"}}, {{0x16, 0x80}}}),
    [](const auto& info) { return std::string(info.param.name); });

// One row of the decompose table. The set bytes go in through SetRegister, shown lists the texts
// the fields must then display, and composed lists what GetRegister must build back from those
// fields.
struct DecomposeCase {
    const char* name;
    const char* page;
    RegisterBytes set;
    Settings shown;
    RegisterBytes composed;
};

class Decompose : public QX210Pages, public ::testing::WithParamInterface<DecomposeCase> {};

// SetRegister spreads each byte over the fields, ValueText reads them and GetRegister composes
// again, so every row checks both directions. A code with no list item shows an empty text yet
// composes back unchanged, as $06 and $C0 show.
TEST_P(Decompose, RegisterValuesShowInTheFieldsAndComposeBack) {
    const DecomposeCase& c = GetParam();
    CPageModel& page = Page(c.page);
    for (const auto& [address, value] : c.set) {
        ASSERT_TRUE(page.SetRegister(address, value));
    }
    for (const auto& [name, text] : c.shown) {
        const std::optional<FieldRef> ref = page.FindField(name);
        ASSERT_TRUE(ref.has_value()) << name;
        EXPECT_EQ(page.ValueText(*ref), text) << name;
    }
    for (const auto& [address, expected] : c.composed) {
        std::uint32_t value = 0;
        ASSERT_TRUE(page.GetRegister(address, &value));
        EXPECT_EQ(value, expected) << std::hex << "register $" << int{address};
    }
}

// $21 = $A5 sets PLL and Charge Pump (bits 7 and 5) and leaves $05 as M's top bits, so with $20 at
// $C0, M = $5C0 = 1472. $1F over $FF gives M = $1FFF = 8191, and $FF $FF gives N = $7FFF = 32767
// with bit 7 of $23 composing back as 0. $45 puts position 5 in the attenuation, 5 × 6 = 30 dB.
// Code $20 shows IQ Mode but composes as $00.
INSTANTIATE_TEST_SUITE_P(
    QX210, Decompose,
    ::testing::Values(
        DecomposeCase{"Code10ShowsIqMode",
                      "qx210-1",
                      {{0x11, 0x20}},
                      {{"Rx Output Mode Ctrl:", "IQ Mode"}},
                      {{0x11, 0x00}}},
        DecomposeCase{"Register21RoundTrip",
                      "qx210-1",
                      {{0x21, 0xA5}},
                      {{"PLL", "1"}, {"Charge Pump", "1"}, {"M=", "1472"}},
                      {{0x20, 0xC0}, {0x21, 0xA5}}},
        DecomposeCase{"LowByteOfMKeepsItsHighBits",
                      "qx210-1",
                      {{0x21, 0x1F}, {0x20, 0xFF}},
                      {{"M=", "8191"}},
                      {{0x21, 0x1F}}},
        DecomposeCase{
            "NAtItsTop", "qx210-1", {{0x22, 0xFF}, {0x23, 0xFF}}, {{"N=", "32767"}}, {{0x23, 0x7F}}},
        DecomposeCase{"RfLoDividerCode3SelectsNothing",
                      "qx210-2",
                      {{0x12, 0x06}},
                      {{"RF LO Divider:", ""}},
                      {{0x12, 0x06}}},
        DecomposeCase{"AttenuationCode",
                      "qx210-2",
                      {{0x13, 0x45}},
                      {{"VGA Atten.", "5"},
                       {"VGA Atten. dB", "30"},
                       {"Mix and IF Amp Routing:", "MIXOUT2 AND IFIP1/IFINN"}},
                      {{0x13, 0x45}}},
        DecomposeCase{"TxGainCode3SelectsNothing",
                      "qx210-2",
                      {{0x16, 0xC0}},
                      {{"I/Q Input Gain Ctrl:", ""}},
                      {{0x16, 0xC0}}},
        DecomposeCase{"UncoveredBitsComposeAsZero",
                      "qx210-2",
                      {{0x14, 0xFF}},
                      {{"Image-reject Up-converter", "1"}, {"I/Q Mod Output to:", "TXIFOUT Output Pin"}},
                      {{0x14, 0x53}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A page of the kinds later chips need: an inverted box, a hidden field kept at its value, a 16-bit register
// with a slider whose code comes from its scaled text, and a slider with a code per position.
PageDescription TestPage() {
    // Fields are pushed in order, and the tests below index the values by that order: 0 the
    // inverted box, 1 the hidden edit, 2 the scaled slider, 3 the coded slider.
    PageDescription page;
    page.key = "test";
    FieldDescription enable;
    enable.label = "Enable LNA";
    // A single bit, bit 5 of $1B, as the inverted-bits test bears out when clearing the box
    // composes $20.
    enable.spans = {{0x1B, 5, 1, 0}};
    // A 0 bit shows as checked, and an unchecked box composes a 1.
    enable.inverted = true;
    page.fields.push_back(enable);
    FieldDescription hidden;
    hidden.label = "RX LO Fre";
    hidden.kind = FieldKind::kEdit;
    // Hidden, yet still composed and decomposed: its text is the register's low four bits in
    // decimal through %d.
    hidden.hidden = true;
    hidden.edit.numeric = true;
    hidden.edit.numberFormat = "%d";
    hidden.spans = {{0x1D, 0, 4, 0}};
    page.fields.push_back(hidden);
    FieldDescription forward;
    forward.label = "Forward Path Atten.";
    forward.kind = FieldKind::kSlider;
    // Five bits from bit 11 of the 16-bit register $04. The position times the scale 2.5 gives the
    // text, so the top position 12 shows 30.0.
    forward.spans = {{0x04, 11, 5, 0}};
    forward.slider.maximum = 12;
    forward.slider.scale = 2.5;
    forward.slider.textFormat = "%.1f";
    forward.slider.decomposeFormat = "%02.1f";
    forward.slider.unit = "dB";
    // The code comes from the typed text divided by the scale, not from the position: "7.5" / 2.5
    // = 3, and 3 << 11 = $1800.
    forward.slider.codeFromText = true;
    // The same top and step as the slider, so a text between the 2.5 steps, such as "7", makes
    // ComposeRegister return false.
    forward.slider.check = ScaledTextCheck(30.0, 2.5, 100.0);
    page.fields.push_back(forward);
    FieldDescription offset;
    offset.label = "I DC Offset";
    offset.kind = FieldKind::kSlider;
    offset.spans = {{0x1F, 0, 4, 0}};
    offset.slider.maximum = 14;
    // Position i composes to positionCodes[i]: 0 gives 15, 7 gives 8, 8 gives 1 and 14 gives 7.
    // That is fifteen codes for positions 0..14, and decomposing maps each code back to its
    // position.
    offset.slider.positionCodes = {15, 14, 13, 12, 11, 10, 9, 8, 1, 2, 3, 4, 5, 6, 7};
    page.fields.push_back(offset);
    // $04 is the only 16-bit register. $1F defaults to $08, which is the code of offset position
    // 7.
    for (const std::uint8_t address : {0x04, 0x1B, 0x1D, 0x1F}) {
        RegisterDescription reg;
        reg.address = address;
        reg.sixteenBit = address == 0x04;
        reg.defaultValue = address == 0x1F ? 0x08 : 0x00;
        page.registers.push_back(reg);
    }
    return page;
}

std::uint32_t Composed(const PageDescription& page, const std::vector<FieldValue>& values,
                       std::uint8_t address) {
    // Preloaded so the result differs from every expected value unless ComposeRegister writes
    // through the pointer.
    std::uint32_t value = 0xDEAD;
    EXPECT_TRUE(ComposeRegister(page, values, address, &value));
    return value;
}

TEST(PageDescription, InvertedBitsShowCheckedForZero) {
    const PageDescription page = TestPage();
    // One default FieldValue per field. Decomposing $00 must check the inverted box, and clearing
    // it must compose bit 5.
    std::vector<FieldValue> values(page.fields.size());
    DecomposeRegister(page, values, 0x1B, 0x00);
    EXPECT_EQ(values[0].check, 1);
    values[0].check = 0;
    EXPECT_EQ(Composed(page, values, 0x1B), 0x20u);
}

TEST(PageDescription, HiddenFieldKeepsItsValueAndTakesRegisterValues) {
    const PageDescription page = TestPage();
    std::vector<FieldValue> values(page.fields.size());
    // $0B decomposes into the hidden field as "11", even though no user can see or edit it.
    DecomposeRegister(page, values, 0x1D, 0x0B);
    EXPECT_EQ(values[1].text, "11");
    values[1].text = "27";  // only its low four bits reach the register
    EXPECT_EQ(Composed(page, values, 0x1D), 0x0Bu);
}

TEST(PageDescription, SixteenBitRegisterFromScaledText) {
    const PageDescription page = TestPage();
    std::vector<FieldValue> values(page.fields.size());
    // Typed "7.5" composes to code 3 at bit 11, $1800. Decomposing $6000 gives $6000 >> 11 = 12,
    // so position 12 and text 12 × 2.5 = "30.0". The off-step text "7" then makes composing fail.
    values[2].text = "7.5";
    EXPECT_EQ(Composed(page, values, 0x04), 0x1800u);
    DecomposeRegister(page, values, 0x04, 0x6000);
    EXPECT_EQ(values[2].position, 12);
    EXPECT_EQ(values[2].text, "30.0");
    values[2].text = "7";
    std::uint32_t value = 0;
    EXPECT_FALSE(ComposeRegister(page, values, 0x04, &value));
}

TEST(PageDescription, SliderWithACodePerPosition) {
    const PageDescription page = TestPage();
    std::vector<FieldValue> values(page.fields.size());
    for (const auto& [position, code] :
         std::vector<std::pair<int, std::uint32_t>>{{0, 15}, {7, 8}, {8, 1}, {14, 7}}) {
        // Each position composes to its code and decomposes back to the same position, so the
        // table is checked in both directions, including the jump from 8 at position 7 to 1 at
        // position 8.
        values[3].position = position;
        EXPECT_EQ(Composed(page, values, 0x1F), code) << position;
        DecomposeRegister(page, values, 0x1F, code);
        EXPECT_EQ(values[3].position, position) << code;
    }
}

// One ScaledTextCheck row: maximum, step and precision build the check, and applying it to text
// must give valid.
struct TextCheckCase {
    const char* name;
    double maximum;
    double step;
    double precision;
    const char* text;
    bool valid;
};

class TextCheck : public ::testing::TestWithParam<TextCheckCase> {};

TEST_P(TextCheck, ScaledTextCheck) {
    const TextCheckCase& c = GetParam();
    // ScaledTextCheck returns a callable; a fresh one is built and applied to one text per row.
    EXPECT_EQ(ScaledTextCheck(c.maximum, c.step, c.precision)(c.text), c.valid);
}

// Accepted texts are whole steps from 0 to the maximum: 12 = 2 × 6, 22.5 = 2 × 11.25, 348.75 = 31
// × 11.25 and 7.5 = 3 × 2.5. "13", "20" and "13" fall between steps, 54 is above 48 and -6 below
// 0, while an empty text counts as 0.
INSTANTIATE_TEST_SUITE_P(Texts, TextCheck,
                         ::testing::Values(TextCheckCase{"AttenuationTwelve", 48, 6, 1, "12", true},
                                           TextCheckCase{"AttenuationThirteen", 48, 6, 1, "13", false},
                                           TextCheckCase{"AttenuationEmptyIsZero", 48, 6, 1, "", true},
                                           TextCheckCase{"AttenuationAboveRange", 48, 6, 1, "54", false},
                                           TextCheckCase{"AttenuationNegative", 48, 6, 1, "-6", false},
                                           TextCheckCase{"PhaseStep", 348.75, 11.25, 10000, "22.5", true},
                                           TextCheckCase{"PhaseOffStep", 348.75, 11.25, 10000, "20", false},
                                           TextCheckCase{"PhaseTop", 348.75, 11.25, 10000, "348.75", true},
                                           TextCheckCase{"ForwardStep", 30, 2.5, 100, "7.5", true},
                                           TextCheckCase{"ForwardOffStep", 30, 2.5, 100, "13", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PageDescription, NumberTexts) {
    // FormatNumber applies a printf-style format to a double. Integer conversions such as %d, %u
    // and %X still give the whole number, as 48.0 becoming "48" shows.
    EXPECT_EQ(FormatNumber("%.1f", 7.5), "7.5");
    EXPECT_EQ(FormatNumber("%02.1f", 0.0), "0.0");
    EXPECT_EQ(FormatNumber("%d", 48.0), "48");
    EXPECT_EQ(FormatNumber("%u", 18000.0), "18000");
    EXPECT_EQ(FormatNumber("%01X", 1.0), "1");
    // IsNumberText accepts decimal and exponent forms. It rejects empty text, a trailing unit, a
    // leading space and a lone point.
    EXPECT_TRUE(IsNumberText("19.2"));
    EXPECT_TRUE(IsNumberText("1e3"));
    EXPECT_FALSE(IsNumberText(""));
    EXPECT_FALSE(IsNumberText("1GHz"));
    EXPECT_FALSE(IsNumberText(" 5"));
    EXPECT_FALSE(IsNumberText("."));
}

}  // namespace
}  // namespace ts8840::devices
