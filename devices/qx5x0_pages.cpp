// The QX520, QX530 and QX540 pages as descriptions. Fields without a control ("RX LO Fre", "Output
// Tuning", "TX LO", bit 2 of the QX520's $1B) are hidden fields: they keep the value last set into the page.
//
// C540Page3 ("Registers 2") is laid out like the QX260's "Reg 2" page:
//   "RX Offset Register($1F)"      Q DC Offset (bits 7..4) and I DC Offset (bits 3..0), 50 mV steps
//   "PLL M / R Dividers($2A-2E)"   PLL E/D ($2C bit 7), Charge Pump E/D ($2C bit 5), M = ($2A, $2B,
//                                  $2C bits 1..0, 18 bits), R = ($2D, $2E bits 6..0, 15 bits)
//   "M/R Dividers Ratios"          the three frequencies, disabled (720 MHz, 200 KHz, 19.2 MHz: M 3600,
//                                  R 96), and "Calculate"
//   "VCO Control Register($2F)"    Filter Calibration Disable (7), LO Input (6), VCO NR Amplifier (5),
//                                  VCO Buffer (4), the "VCO Amplitude" slider 0..15 (bits 3..0)
//   "Read-Only Registers"          $EB to $EF, "PLL M" ($DC $DB $DA), "PLL R" ($DE $DD), "VCO Control"
//                                  ($DF) and "LD Synth" (bit 6 of $DC, set by the chip while its
//                                  synthesiser is locked), all filled by "Read Reg"
// "Write PLL Div Reg" writes $2A to $2E and then reads $DA to $DE back, as on the QX260.
#include "devices/qx5x0_pages.h"

#include "devices/chip_page_parts.h"
#include "devices/page_model.h"

namespace ts8840::devices {

namespace {

using namespace parts;

// The QX520 and QX530 pages share the one title "Registers"; the QX540 splits its registers over
// "Registers 1" and "Registers 2".
constexpr const char* kRegistersTitle = "Registers";
constexpr const char* kRegisters1Title = "Registers 1";
constexpr const char* kRegisters2Title = "Registers 2";

constexpr const char* kGeneralGroup = "General Control Register($1B)";
constexpr const char* kControl1CGroup = "Control Register($1C)";
constexpr const char* kModeGroup = "Mode Register($1D)";
constexpr const char* kOffsetGroup = "Offset Register($1F)";
constexpr const char* kIntermodGroup = "Intermod Ctrl Register($2F)";
constexpr const char* kControl1EGroup = "Control Register($1E)";
constexpr const char* kReadbackGroup = "Read-Only Registers";
constexpr const char* kRxControlGroup = "Rx Control Register($1C)";
constexpr const char* kRxModeGroup = "Rx Mode Register($1D)";
constexpr const char* kTxControlGroup = "Tx Control Register($1E)";
constexpr const char* kRxOffsetGroup = "RX Offset Register($1F)";
constexpr const char* kDividerGroup = "PLL M / R Dividers($2A-2E)";
constexpr const char* kRatioGroup = "M/R Dividers Ratios";
constexpr const char* kVcoGroup = "VCO Control Register($2F)";

// This label names both the $1B check box and the $1D list, and the list's invertedWhen refers to
// the check by it, so both change together.
constexpr const char* kDifferential = "Differential Amplifiers";
// These five labels are shared by the frequency fields, the M and R divider fields and
// kDividerLabels, through which CalculateMAndR finds them.
constexpr const char* kRequired = "Required Frequency";
constexpr const char* kComparison = "Comparison Frequency";
constexpr const char* kReference = "Reference Frequency";
constexpr const char* kM = "M =";
constexpr const char* kR = "R =";
// One label serves as the write label of all five divider registers and as the text of the button
// that runs WriteDividers.
constexpr const char* kWriteDividers = "Write PLL Div Reg";
constexpr const char* kReadReg = "Read Reg";

constexpr const char* kInvalidRxControl = "Error - Invalid Rx Control Register Value";
constexpr const char* kInvalidRxMode = "Error - Invalid Rx  Mode Register Value";
constexpr const char* kInvalidTxControl = "Error - Invalid Tx Control Register Value";
constexpr const char* kInvalidOffset = "Error - Invalid RX Offset Register Value";
constexpr const char* kInvalidVco = "Error - Invalid VCO Control Register Value";
constexpr const char* kInvalidM = "Error - Invalid PLL M Divider Register Value";
constexpr const char* kInvalidR = "Error - Invalid PLL R Divider Register Value";

// The limits are the largest values of the divider widths: 2^18 - 1 = 262143 for the 18-bit M and
// 2^15 - 1 = 32767 for the 15-bit R.
constexpr double kOffsetStepMv = 50.0;
constexpr double kMaxM = 262143.0;
constexpr double kMaxR = 32767.0;
// Milliseconds WriteDividers waits between writing the dividers and reading them back.
constexpr int kDividerSettleMs = 300;

// The pages the family's resets restore.
std::vector<std::string> Family() {
    // All four QX5x0 pages are listed, so a reset from any of them restores all four.
    return {C520Page2::kKey, C530Page2::kKey, C540Page2::kKey, C540Page3::kKey};
}

// Takes the field by value and returns the marked copy, so it wraps any builder call inline.
FieldDescription Hidden(FieldDescription field) {
    field.hidden = true;
    return field;
}

// The gain controls of $1C, alike on the QX520 and the QX540.
void AddControl1C(PageDescription& page, const char* group) {
    page.fields.push_back(Check("I/Q Output Drive", group, 0x1C, 7));
    page.fields.push_back(Check("Correction Circuit", group, 0x1C, 6));
    page.fields.push_back(List("IF Amplifier gain VGB", group, 0x1C, 2, 3,
                               Items({"Max Gain", "-6dB", "-12dB", "-18dB", "-24dB", "-30dB"})));
    page.fields.push_back(
        List("I/Q Baseband Amplifier VGA", group, 0x1C, 0, 2, Items({"Max Gain", "-6dB", "-12dB", "-18dB"})));
}

// Bits 7..6 of $1D; three items, so code 3 has no entry.
FieldDescription OutputChannels(const char* group) {
    return List("I/Q Output Channels", group, 0x1D, 6, 2,
                Items({"I & Q Channels", "I Channel", "Q Channel"}));
}

const DividerLabels kDividerLabels{kRequired, kComparison, kReference, kM, kR};

// Every divider register is checked first; at the first one whose fields give no valid value its
// message is shown and nothing is written, and the result is still kDone. Only the validity is
// used, not the value read into it.
ActionResult WriteDividers(CPageModel& page) {
    for (const std::uint8_t address : {0x2A, 0x2B, 0x2C, 0x2D, 0x2E}) {
        std::uint32_t value = 0;
        if (!page.GetRegister(address, &value)) {
            page.ShowValidation(page.Description().FindRegister(address)->invalidMessage);
            return ActionResult::kDone;
        }
    }
    // Any write result other than kDone is reported as kKitFailed.
    if (page.WriteRegisters({0x2A, 0x2B, 0x2C, 0x2D, 0x2E}) != ActionResult::kDone) {
        return ActionResult::kKitFailed;
    }
    // After the settle delay the five divider registers are read back in order, $DA first.
    page.Host().Sleep(kDividerSettleMs);
    return ReadRegistersInOrder(page, {0xDA, 0xDB, 0xDC, 0xDD, 0xDE});
}

// Read-only and disabled, so the calculator works from the default texts given here.
FieldDescription DisabledFrequency(const char* label, const char* unit, const char* defaultText) {
    FieldDescription field = Frequency(label, kRatioGroup, unit, defaultText);
    field.edit.readOnly = true;
    field.disabled = true;
    return field;
}

}  // namespace

PageDescription C520Page2::Describe() {
    PageDescription page;
    page.key = kKey;
    page.className = "C520Page2";
    page.title = kRegistersTitle;
    page.header = HeaderRule::kHeader1;
    page.groups = {kGeneralGroup, kControl1CGroup, kModeGroup, kOffsetGroup, kIntermodGroup};
    page.resetFamily = Family();

    // LO Division is bit 7 of $1B on the QX520 and the QX540 RX side, bit 6 on the QX530.
    page.fields.push_back(List("LO Division", kGeneralGroup, 0x1B, 7, 1, Items({"/4", "/2"})));
    page.fields.push_back(Check("Bias Generator", kGeneralGroup, 0x1B, 4));
    page.fields.push_back(Hidden(Check("$1B Bit 2", kGeneralGroup, 0x1B, 2)));
    page.fields.push_back(Check("RX Enable", kGeneralGroup, 0x1B, 1));
    AddControl1C(page, kControl1CGroup);
    page.fields.push_back(OutputChannels(kModeGroup));
    // A four-bit number in bits 3..0 of $1D; on the QX540 the same bits are a hidden slider
    // instead.
    page.fields.push_back(HiddenNumber("RX LO Fre", kModeGroup, 0x1D, 0, 4, 2));
    page.fields.push_back(OffsetSlider("Q DC Offset", kOffsetGroup, 0x1F, 4, kOffsetStepMv));
    page.fields.push_back(OffsetSlider("I DC Offset", kOffsetGroup, 0x1F, 0, kOffsetStepMv));
    // Six bits from bit 2, bits 7..2 of $2F, with the top position 63 = 2^6 - 1.
    page.fields.push_back(PositionSlider("Performance", kIntermodGroup, 0x2F, 2, 6, 63, 2, ""));

    // $1B and $2F get no invalid message, unlike the other three.
    page.registers = {Register(0x1B, kGeneralGroup, "Write Gen Ctrl Reg"),
                      Register(0x1C, kControl1CGroup, "Write Ctrl Reg", 0, kInvalidRxControl),
                      Register(0x1D, kModeGroup, "Write Mode Reg", 0, kInvalidRxMode),
                      Register(0x1F, kOffsetGroup, "Write Offset Reg", 0, kInvalidOffset),
                      Register(0x2F, kIntermodGroup, "Write IMD Ctrl Reg")};
    AddWriteButtons(page);
    return page;
}

PageDescription C530Page2::Describe() {
    PageDescription page;
    page.key = kKey;
    page.className = "C530Page2";
    page.title = kRegistersTitle;
    page.header = HeaderRule::kHeader1;
    page.groups = {kGeneralGroup, kControl1EGroup, kReadbackGroup};
    page.resetFamily = Family();

    page.fields.push_back(List("LO Division", kGeneralGroup, 0x1B, 6, 1, Items({"/4", "/2"})));
    page.fields.push_back(Check("Bias Generator", kGeneralGroup, 0x1B, 4));
    page.fields.push_back(Check("TX Enable", kGeneralGroup, 0x1B, 0));
    page.fields.push_back(Hidden(Check("TX LO", kControl1EGroup, 0x1E, 7)));
    page.fields.push_back(HiddenNumber("Output Tuning", kControl1EGroup, 0x1E, 4, 3, 1));
    // Bits 3..0 of $1E, positions 0..15.
    page.fields.push_back(PositionSlider("LO Frequency", kControl1EGroup, 0x1E, 0, 4, 15, 2, "MHz"));
    // Displays with an empty button label get no read button of their own; the "Read Reg" action
    // below fills them.
    page.fields.push_back(Display("Gen Control", kReadbackGroup, 0xEB, ""));
    page.fields.push_back(Display("Control ", kReadbackGroup, 0xEE, ""));

    page.registers = {Register(0x1B, kGeneralGroup, "Write Gen Ctrl Reg"),
                      Register(0x1E, kControl1EGroup, "Write Control Reg", 0, kInvalidTxControl)};
    AddWriteButtons(page);
    // Reads $EB then $EE, the two registers shown on this page.
    page.buttons.push_back(ActionButton(kReadReg, kReadbackGroup, [](CPageModel& model) {
        return ReadRegistersInOrder(model, {0xEB, 0xEE});
    }));
    return page;
}

// The QX540's first page joins RX and TX control: all eight bits of $1B and the registers $1C to
// $1E.
PageDescription C540Page2::Describe() {
    PageDescription page;
    page.key = kKey;
    page.className = "C540Page2";
    page.title = kRegisters1Title;
    page.header = HeaderRule::kHeader1;
    page.groups = {kGeneralGroup, kRxControlGroup, kRxModeGroup, kTxControlGroup};
    page.resetFamily = Family();

    page.fields.push_back(List("RX LO Division", kGeneralGroup, 0x1B, 7, 1, Items({"/4", "/2"})));
    page.fields.push_back(List("TX LO Division", kGeneralGroup, 0x1B, 6, 1, Items({"/4", "/2"})));
    page.fields.push_back(Check(kDifferential, kGeneralGroup, 0x1B, 5));
    page.fields.push_back(Check("Bias Generator", kGeneralGroup, 0x1B, 4));
    page.fields.push_back(Check("VCO", kGeneralGroup, 0x1B, 3));
    page.fields.push_back(Check("PLL Enable", kGeneralGroup, 0x1B, 2));
    page.fields.push_back(Check("RX Enable", kGeneralGroup, 0x1B, 1));
    page.fields.push_back(Check("TX Enable", kGeneralGroup, 0x1B, 0));
    AddControl1C(page, kRxControlGroup);
    page.fields.push_back(OutputChannels(kRxModeGroup));
    // While the "Differential Amplifiers" box of $1B is checked, the list's two bits are complemented.
    FieldDescription amplifiers = List(kDifferential, kRxModeGroup, 0x1D, 4, 2,
                                       Items({"Both Off", "Amp 2 Enabled", "Amp 1 Enabled", "Both On"}));
    // invertedWhen holds the label of the $1B check box, which is the same text as this list's own
    // label.
    amplifiers.invertedWhen = kDifferential;
    page.fields.push_back(std::move(amplifiers));
    page.fields.push_back(Hidden(PositionSlider("RX LO Fre", kRxModeGroup, 0x1D, 0, 4, 15, 2, "")));
    page.fields.push_back(Hidden(Check("TX LO", kTxControlGroup, 0x1E, 7)));
    // Bits 6..4 of $1E, positions 0..7, shown but disabled.
    FieldDescription tuning = PositionSlider("Output Tuning", kTxControlGroup, 0x1E, 4, 3, 7, 1, "");
    tuning.disabled = true;
    page.fields.push_back(std::move(tuning));
    page.fields.push_back(PositionSlider("TX LO Frequency", kTxControlGroup, 0x1E, 0, 4, 15, 2, "MHz"));

    page.registers = {Register(0x1B, kGeneralGroup, "Write Gen Ctrl Reg"),
                      Register(0x1C, kRxControlGroup, "Write Rx Ctrl Reg", 0, kInvalidRxControl),
                      Register(0x1D, kRxModeGroup, "Write Rx Mode Reg", 0, kInvalidRxMode),
                      Register(0x1E, kTxControlGroup, "Write Tx Control Reg", 0, kInvalidTxControl)};
    AddWriteButtons(page);
    return page;
}

// The QX540's second page: the offset, divider and VCO registers, the M/R calculator and the
// read-backs.
PageDescription C540Page3::Describe() {
    PageDescription page;
    page.key = kKey;
    page.className = "C540Page3";
    page.title = kRegisters2Title;
    page.header = HeaderRule::kHeader1;
    page.groups = {kRxOffsetGroup, kDividerGroup, kRatioGroup, kVcoGroup, kReadbackGroup};
    page.resetFamily = Family();

    page.fields.push_back(OffsetSlider("Q DC Offset", kRxOffsetGroup, 0x1F, 4, kOffsetStepMv));
    page.fields.push_back(OffsetSlider("I DC Offset", kRxOffsetGroup, 0x1F, 0, kOffsetStepMv));

    page.fields.push_back(Check("PLL E/D", kDividerGroup, 0x2C, 7));
    page.fields.push_back(Check("Charge Pump E/D", kDividerGroup, 0x2C, 5));
    // Low byte from $2A, bits 15..8 from $2B, bits 17..16 from bits 1..0 of $2C; with the defaults
    // 0x10, 0x0E and 0x00 this is 0x0E × 256 + 0x10 = 3600.
    page.fields.push_back(Divider(kM, kDividerGroup, {{0x2A, 0, 8, 0}, {0x2B, 0, 8, 8}, {0x2C, 0, 2, 16}}));
    // Low byte from $2D, bits 14..8 from bits 6..0 of $2E; the defaults 0x60 and 0x00 give 96.
    page.fields.push_back(Divider(kR, kDividerGroup, {{0x2D, 0, 8, 0}, {0x2E, 0, 7, 8}}));

    // The default texts agree with the divider defaults: 720 MHz / 200 kHz = 3600 and 19.2 MHz /
    // 200 kHz = 96.
    page.fields.push_back(DisabledFrequency(kRequired, "MHz", "720"));
    page.fields.push_back(DisabledFrequency(kComparison, "KHz", "200"));
    page.fields.push_back(DisabledFrequency(kReference, "MHz", "19.2"));

    page.fields.push_back(Check("Filter Calibration Disable", kVcoGroup, 0x2F, 7));
    page.fields.push_back(Check("LO Input", kVcoGroup, 0x2F, 6));
    page.fields.push_back(Check("VCO NR Amplifier", kVcoGroup, 0x2F, 5));
    page.fields.push_back(Check("VCO Buffer", kVcoGroup, 0x2F, 4));
    page.fields.push_back(PositionSlider("VCO Amplitude", kVcoGroup, 0x2F, 0, 4, 15, 2, ""));

    page.fields.push_back(Display("Gen Control", kReadbackGroup, 0xEB, ""));
    page.fields.push_back(Display("Rx Control", kReadbackGroup, 0xEC, ""));
    page.fields.push_back(Display("Rx Mode", kReadbackGroup, 0xED, ""));
    page.fields.push_back(Display("Tx Control", kReadbackGroup, 0xEE, ""));
    page.fields.push_back(Display("Rx Offset", kReadbackGroup, 0xEF, ""));
    // $DA is the low byte, $DB and $DC the bytes above it, shown as six hex digits.
    FieldDescription m = Display("PLL M", kReadbackGroup, 0xDA, "", "%06X");
    m.readback.upperAddresses = {0xDB, 0xDC};
    page.fields.push_back(std::move(m));
    FieldDescription r = Display("PLL R", kReadbackGroup, 0xDD, "", "%04X");
    r.readback.upperAddresses = {0xDE};
    page.fields.push_back(std::move(r));
    page.fields.push_back(Display("VCO Control", kReadbackGroup, 0xDF, ""));
    // The mask and shift reduce $DC to bit 6 alone, so the display is 0 or 1.
    FieldDescription lock = Display("LD Synth", kReadbackGroup, 0xDC, "", "%01X");
    lock.readback.mask = 0x40;
    lock.readback.shift = 6;
    page.fields.push_back(std::move(lock));

    // Defaults: M = 3600 and R = 96, the calculator's result for its frequencies.
    page.registers = {Register(0x1F, kRxOffsetGroup, "Write Rx Offset Reg", 0x00, kInvalidOffset),
                      Register(0x2A, kDividerGroup, kWriteDividers, 0x10, kInvalidM),
                      Register(0x2B, kDividerGroup, kWriteDividers, 0x0E, kInvalidM),
                      Register(0x2C, kDividerGroup, kWriteDividers, 0x00, kInvalidM),
                      Register(0x2D, kDividerGroup, kWriteDividers, 0x60, kInvalidR),
                      Register(0x2E, kDividerGroup, kWriteDividers, 0x00, kInvalidR),
                      Register(0x2F, kVcoGroup, "Write VCO Ctrl Reg", 0x00, kInvalidVco)};
    // No AddWriteButtons here: $1F and $2F get their own buttons, and the five divider registers
    // are written only through WriteDividers.
    page.buttons.push_back(WriteButton("Write Rx Offset Reg", kRxOffsetGroup, {0x1F}));
    page.buttons.push_back(ActionButton(kWriteDividers, kDividerGroup, &WriteDividers));
    // The calculator is limited to M ≤ 262143 and R ≤ 32767, the widths of the divider spans.
    page.buttons.push_back(ActionButton("Calculate", kRatioGroup, [](CPageModel& model) {
        return CalculateMAndR(model, kDividerLabels, kMaxM, kMaxR);
    }));
    page.buttons.push_back(WriteButton("Write VCO Ctrl Reg", kVcoGroup, {0x2F}));
    // Eleven reads in a fixed order: $EB to $EF, then $DA to $DE, then $DF.
    page.buttons.push_back(ActionButton(kReadReg, kReadbackGroup, [](CPageModel& model) {
        return ReadRegistersInOrder(model,
                                    {0xEB, 0xEC, 0xED, 0xEE, 0xEF, 0xDA, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF});
    }));
    return page;
}

}  // namespace ts8840::devices
