// The QX260 pages as descriptions. Page code for the DC offset texts, whose step doubles while "IQ DC
// Offset Correction Step Doubler" is checked, for the M/R calculator, for the divider write that reads the
// dividers back, and for "Read Reg".
//
// "LD Synth" is bit 6 of $D2, the read-back of $22: the chip sets that otherwise unused bit while its
// synthesiser is locked. Every read of $D2 ("Read Reg", or the read-back after "Write PLL Div Reg") shows it.
#include "devices/qx260_pages.h"

#include <cstdlib>
#include <string>

#include "devices/chip_page_parts.h"
#include "devices/page_model.h"

namespace ts8840::devices {

namespace {

using namespace parts;

constexpr const char* kPage2Title = "Reg 1";
constexpr const char* kPage3Title = "Reg 2";

constexpr const char* kGeneralGroup = "General Control Reg";
constexpr const char* kRxControlGroup = "Rx Control ";
constexpr const char* kOffsetGroup = "RX Offset Register";
constexpr const char* kIntermodGroup = "Intermodulation Control Reg";
constexpr const char* kGainGroup = "Rx Gain Register";
constexpr const char* kDividerGroup = "PLL M / R Dividers";
constexpr const char* kRatioGroup = "M/R Dividers Ratios";
constexpr const char* kVcoGroup = "VCO Control Register";
constexpr const char* kReadbackGroup = "Read-Only Reg";

// The hooks below find these fields through FieldIndex by these texts, so the labels must match
// the ones given to the fields.
constexpr const char* kDoubler = "IQ DC Offset Correction Step Doubler";
constexpr const char* kQOffset = "Q DC Offset";
constexpr const char* kIOffset = "I DC Offset";

constexpr const char* kRequired = "Required Frequency";
constexpr const char* kComparison = "Comparison Frequency";
constexpr const char* kReference = "Reference Frequency";
constexpr const char* kM = "M =";
constexpr const char* kR = "R =";
constexpr const char* kWriteDividers = "Write PLL Div Reg";

constexpr const char* kInvalidGeneral = "Error - Invalid General Control Register Value";
constexpr const char* kInvalidRxControl = "Error - Invalid Rx Control Register Value";
constexpr const char* kInvalidOffset = "Error - Invalid Rx Offset Register Value";
constexpr const char* kInvalidIntermod = "Error - Invalid Intermodulation Control Register Value";
constexpr const char* kInvalidGain = "Error - Invalid Rx Gain Control Register Value";
constexpr const char* kInvalidM = "Error - Invalid PLL M Divider Register Value";
constexpr const char* kInvalidR = "Error - Invalid PLL R Divider Register Value";
constexpr const char* kInvalidVco = "Error - Invalid VCO Control Register Value";

// Position 7 is 0 mV, and each step is 25 mV, or 50 mV while the doubler is checked. For example,
// position 0 shows -175, or -350 doubled.
constexpr double kOffsetStepMv = 25.0;
constexpr int kOffsetMiddle = 7;
// The largest values of the spans: M takes 8 + 8 + 2 = 18 bits, so 2^18 - 1 = 262143. R takes 8 +
// 7 = 15 bits, so 32767.
constexpr double kMaxM = 262143.0;
constexpr double kMaxR = 32767.0;
// The pause before the dividers are read back, for the synthesiser to settle.
constexpr int kDividerSettleMs = 300;

// ---- C260Page02: the offsets' step ----

int StepFactor(CPageModel& page) {
    // Read from the doubler check's current value, so a text is always computed with the step
    // shown at that moment.
    return page.Value(page.FieldIndex(kDoubler)).check != 0 ? 2 : 1;
}

bool IsOffset(CPageModel& page, std::size_t index) {
    return index == page.FieldIndex(kQOffset) || index == page.FieldIndex(kIOffset);
}

// Worked case: position 10 with the doubler checked gives (10 - 7) × 25 × 2 = 150.
void ShowOffset(CPageModel& page, std::size_t index, int position) {
    page.SetText(index, FormatNumber("%d", (position - kOffsetMiddle) * kOffsetStepMv * StepFactor(page)));
}

void ShowBothOffsets(CPageModel& page) {
    for (const char* label : {kQOffset, kIOffset}) {
        const std::size_t index = page.FieldIndex(label);
        ShowOffset(page, index, page.Value(index).position);
    }
}

// A typed value v within ±175 × k moves the slider to (v + 175 × k) / (25 × k); other values leave it.
void OffsetTyped(CPageModel& page, const FieldRef& ref) {
    // Only texts typed into the edit of an offset slider are handled. Other typed texts pass
    // through untouched.
    if (!ref.sliderEdit || !IsOffset(page, ref.index)) {
        return;
    }
    const int k = StepFactor(page);
    const long step = static_cast<long>(kOffsetStepMv) * k;
    const long half = kOffsetMiddle * step;
    // A text without leading digits reads as 0 and moves the slider to the middle. Integer
    // division truncates: with k = 1, "60" gives (60 + 175) / 25 = 9 and "-60" gives 115 / 25 = 4.
    const long value = std::strtol(page.Value(ref.index).text.c_str(), nullptr, 10);
    if (value < -half || value > half) {
        return;
    }
    // Only the position of a copy of the value is changed, so the typed text stays as the user
    // wrote it.
    FieldValue moved = page.Value(ref.index);
    moved.position = static_cast<int>((value + half) / step);
    page.SetValue(ref.index, std::move(moved));
}

// ---- C260Page03 ----

const DividerLabels kDividerLabels{kRequired, kComparison, kReference, kM, kR};

ActionResult WriteDividers(CPageModel& page) {
    // All five registers are composed before any is written. A field that cannot be composed stops
    // the write with that register's message, and nothing is sent.
    for (const std::uint8_t address : {0x20, 0x21, 0x22, 0x23, 0x24}) {
        std::uint32_t value = 0;
        if (!page.GetRegister(address, &value)) {
            page.ShowValidation(page.Description().FindRegister(address)->invalidMessage);
            return ActionResult::kDone;
        }
    }
    // Any result other than kDone is reported as a kit failure.
    if (page.WriteRegisters({0x20, 0x21, 0x22, 0x23, 0x24}) != ActionResult::kDone) {
        return ActionResult::kKitFailed;
    }
    page.Host().Sleep(kDividerSettleMs);
    // After the settle pause, the read-back refreshes both divider displays, and through $D2 it
    // also refreshes "LD Synth".
    return ReadRegistersInOrder(page, {0xD0, 0xD1, 0xD2, 0xD3, 0xD4});
}

}  // namespace

PageDescription C260Page02::Describe() {
    PageDescription page;
    page.key = kKey;
    page.className = "C260Page02";
    page.title = kPage2Title;
    page.header = HeaderRule::kHeader1;
    page.groups = {kGeneralGroup, kRxControlGroup, kOffsetGroup, kIntermodGroup, kGainGroup};
    // Both QX260 pages form one reset family.
    page.resetFamily = {C260Page02::kKey, C260Page03::kKey};

    page.fields.push_back(Check("Bias Generator", kGeneralGroup, 0x11, 7));
    page.fields.push_back(List("Operating Frequency", kGeneralGroup, 0x11, 5, 2,
                               Items({"100 - 150MHz", "150 - 300MHz", "300 - 700MHz", "700MHz - 1GHz"})));
    page.fields.push_back(Check("Low Power Mode", kGeneralGroup, 0x11, 4));
    page.fields.push_back(Check("VCO", kGeneralGroup, 0x11, 3));
    page.fields.push_back(Check("PLL", kGeneralGroup, 0x11, 2));
    page.fields.push_back(Check("RX", kGeneralGroup, 0x11, 1));
    page.fields.push_back(Check("TX", kGeneralGroup, 0x11, 0));

    // The enables are active low: a checked box is a 0 bit.
    page.fields.push_back(InvertedCheck("Enable Mixers and divider", kRxControlGroup, 0x12, 7));
    page.fields.push_back(InvertedCheck("Enable Baseband Amp, Filt, DC Range", kRxControlGroup, 0x12, 6));
    page.fields.push_back(InvertedCheck("Enable LNA", kRxControlGroup, 0x12, 5));
    // Three items for a 2-bit field: the code 3 has no item.
    page.fields.push_back(
        List("Filter Bandwidth", kRxControlGroup, 0x12, 3, 2, Items({"Minimum", "Intermediate", "Maximum"})));
    // The doubler lives in $12, which is why setting $12 refreshes the offset texts.
    page.fields.push_back(Check(kDoubler, kRxControlGroup, 0x12, 2));
    page.fields.push_back(List("RX LO Div Ratio", kRxControlGroup, 0x12, 0, 2, Items({"/2", "/4", "/6"})));

    page.fields.push_back(OffsetSlider(kQOffset, kOffsetGroup, 0x13, 4, kOffsetStepMv));
    page.fields.push_back(OffsetSlider(kIOffset, kOffsetGroup, 0x13, 0, kOffsetStepMv));

    page.fields.push_back(PositionSlider("Intermodulation", kIntermodGroup, 0x14, 0, 6, 63, 2, ""));

    page.fields.push_back(
        List("LNA Gain Step", kGainGroup, 0x16, 6, 2, Items({"Nominal", "+0.7dB", "+1.4dB", "+2.8dB"})));
    page.fields.push_back(
        List("LNA Gain", kGainGroup, 0x16, 4, 2, Items({"Max Gain", "-6dB", "-12dB", "-18dB"})));
    page.fields.push_back(Check("LNA Zo ", kGainGroup, 0x16, 3));
    page.fields.push_back(
        List("IQ Baseband VGA", kGainGroup, 0x16, 0, 3,
             Items({"Max Gain", "-6dB", "-12dB", "-18dB", "-24dB", "-30dB", "-36dB", "-42dB"})));

    page.registers = {Register(0x11, kGeneralGroup, "Write Gen Ctrl Reg", 0, kInvalidGeneral),
                      Register(0x12, kRxControlGroup, "Write Rx Ctrl Reg", 0, kInvalidRxControl),
                      Register(0x13, kOffsetGroup, "Write Rx Offset Reg", 0, kInvalidOffset),
                      Register(0x14, kIntermodGroup, "Write Inter Ctrl Reg", 0, kInvalidIntermod),
                      Register(0x16, kGainGroup, "Write Rx Gain Mode Reg", 0, kInvalidGain)};
    AddWriteButtons(page);

    // The offset texts follow the step: while scrolling, after a register value is set in, and when the
    // doubler is clicked.
    page.onScroll = [](CPageModel& model, std::size_t index, int position) {
        if (IsOffset(model, index)) {
            ShowOffset(model, index, position);
        }
    };
    page.onUserText = &OffsetTyped;
    // A set $12 may change the doubler and a set $13 the positions; either one changes what the
    // offset texts should read.
    page.afterRegisterSet = [](CPageModel& model, std::uint8_t address) {
        if (address == 0x12 || address == 0x13) {
            ShowBothOffsets(model);
        }
    };
    // The positions stay put and only the step changes. For example, position 9 reads 50 and then
    // 100 once the doubler is checked.
    page.onUserChange = [](CPageModel& model, std::size_t index) {
        if (index == model.FieldIndex(kDoubler)) {
            ShowBothOffsets(model);
        }
    };
    return page;
}

PageDescription C260Page03::Describe() {
    PageDescription page;
    page.key = kKey;
    page.className = "C260Page03";
    page.title = kPage3Title;
    page.header = HeaderRule::kHeader1;
    page.groups = {kDividerGroup, kRatioGroup, kVcoGroup, kReadbackGroup};
    page.resetFamily = {C260Page02::kKey, C260Page03::kKey};

    // Bits 7 and 5 of $22 share the register with M's bits 16 and 17 in bits 0..1. Bit 6 is left
    // for the lock state read back in $D2.
    page.fields.push_back(Check("PLL E/D", kDividerGroup, 0x22, 7));
    page.fields.push_back(Check("Charge Pump E/D", kDividerGroup, 0x22, 5));
    // With the defaults, 71680 = 0x11800 splits as $20 = 0x00, $21 = 0x18 and $22 bits 0..1 = 1. R
    // = 1536 = 0x0600 splits as $23 = 0x00 and $24 = 0x06.
    page.fields.push_back(Divider(kM, kDividerGroup, {{0x20, 0, 8, 0}, {0x21, 0, 8, 8}, {0x22, 0, 2, 16}}));
    page.fields.push_back(Divider(kR, kDividerGroup, {{0x23, 0, 8, 0}, {0x24, 0, 7, 8}}));

    page.fields.push_back(Frequency(kRequired, kRatioGroup, "MHz", "896"));
    page.fields.push_back(Frequency(kComparison, kRatioGroup, "KHz", "12.5"));
    page.fields.push_back(Frequency(kReference, kRatioGroup, "MHz", "19.2"));

    page.fields.push_back(Check("Filter Calibration Disable", kVcoGroup, 0x25, 7));
    page.fields.push_back(
        List("TX LO Div Ration", kVcoGroup, 0x25, 5, 2, Items({"/2", "/4", "/6", "No Div"})));
    page.fields.push_back(Check("LO Input", kVcoGroup, 0x25, 4));
    page.fields.push_back(List("VCO NR Amplifier", kVcoGroup, 0x25, 2, 2,
                               Items({"Maximum", "Intermediate 1", "Intermediate 2", "Minimum"})));
    page.fields.push_back(Check("VCO NR Amplifier", kVcoGroup, 0x25, 1));
    page.fields.push_back(Check("VCO Buffer", kVcoGroup, 0x25, 0));

    // The empty button texts give these displays no buttons of their own; "Read Reg" fills them.
    page.fields.push_back(Display("Gen Control", kReadbackGroup, 0xE1, ""));
    page.fields.push_back(Display("Rx Control", kReadbackGroup, 0xE2, ""));
    page.fields.push_back(Display("Rx Offset", kReadbackGroup, 0xE3, ""));
    page.fields.push_back(Display("Intermodulation", kReadbackGroup, 0xE4, ""));
    page.fields.push_back(Display("Rx Gain", kReadbackGroup, 0xE6, ""));
    // M joins $D0 with $D1 and $D2 above it, shown as six hex digits. R joins $D3 with $D4, shown
    // as four.
    FieldDescription m = Display("PLL M", kReadbackGroup, 0xD0, "", "%06X");
    m.readback.upperAddresses = {0xD1, 0xD2};
    page.fields.push_back(std::move(m));
    FieldDescription r = Display("PLL R", kReadbackGroup, 0xD3, "", "%04X");
    r.readback.upperAddresses = {0xD4};
    page.fields.push_back(std::move(r));
    page.fields.push_back(Display("VCO Control", kReadbackGroup, 0xD5, ""));
    FieldDescription lock = Display("LD Synth", kReadbackGroup, 0xD2, "", "%01X");
    lock.readback.mask = 0x40;
    lock.readback.shift = 6;
    page.fields.push_back(std::move(lock));

    // Defaults: M = 71680 and R = 1536, the calculator's result for its default frequencies.
    page.registers = {Register(0x20, kDividerGroup, kWriteDividers, 0x00, kInvalidM),
                      Register(0x21, kDividerGroup, kWriteDividers, 0x18, kInvalidM),
                      Register(0x22, kDividerGroup, kWriteDividers, 0x01, kInvalidM),
                      Register(0x23, kDividerGroup, kWriteDividers, 0x00, kInvalidR),
                      Register(0x24, kDividerGroup, kWriteDividers, 0x06, kInvalidR),
                      Register(0x25, kVcoGroup, "Write VCO Ctrl Reg", 0x00, kInvalidVco)};
    // An action rather than a plain write button, so that the check-all-first, settle and
    // read-back steps of WriteDividers run.
    page.buttons.push_back(ActionButton(kWriteDividers, kDividerGroup, &WriteDividers));
    // The shared calculator with this page's labels and the 18-bit and 15-bit limits.
    page.buttons.push_back(ActionButton("Calculate", kRatioGroup, [](CPageModel& model) {
        return CalculateMAndR(model, kDividerLabels, kMaxM, kMaxR);
    }));
    page.buttons.push_back(WriteButton("Write VCO Ctrl Reg", kVcoGroup, {0x25}));
    // Reads each listed address, covering every display on this page.
    page.buttons.push_back(ActionButton("Read Reg", kReadbackGroup, [](CPageModel& model) {
        return ReadRegistersInOrder(model,
                                    {0xE1, 0xE2, 0xE3, 0xE4, 0xD0, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xE6});
    }));
    return page;
}

}  // namespace ts8840::devices
