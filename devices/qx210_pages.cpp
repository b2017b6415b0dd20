// The QX210/QX215 pages as descriptions, and the extras of C210Page01: the M/N calculator, the raw register
// write and the two resets.
#include "devices/qx210_pages.h"

#include <cmath>
#include <string>

#include "devices/chip_page_parts.h"
#include "devices/page_model.h"
#include "kit/hex_text.h"

namespace ts8840::devices {

namespace {

using parts::ActionButton;
using parts::Check;
using parts::Items;
using parts::List;
using parts::Register;
using parts::RestoreFamily;
using parts::WriteButton;

// Page texts, as the dialogs show them.
constexpr const char* kPage1Title = "QX210\\QX215 (1)";
// Each doubled backslash is one character, so both titles show a single backslash between the two
// chip names.
constexpr const char* kPage2Title = "QX210\\QX215 (2)";

// Fields, registers and buttons join a group by naming one of these texts, and Describe lists them
// in page.groups in the same order.
constexpr const char* kGeneralGroup = "General Ctrl Reg ($11)";
constexpr const char* kDividerGroup = "PLL M and N Dividers ($20-$23)";
constexpr const char* kRatioGroup = "M and N Divider Ratios";
constexpr const char* kReadbackGroup = "Read Regs ($E1-$E6, $D0-$D3)";
constexpr const char* kRawGroup = "Write Regs";
constexpr const char* kResetGroup = "Reset funtions";

// A register description names its write button by one of these labels, the same text the matching
// WriteButton gets. All four divider registers share kWriteDividers, so the one button writes $20
// to $23.
constexpr const char* kWriteGeneral = "Write Gen Ctrl Reg";
constexpr const char* kWriteDividers = "Write PLL M and N Div Reg";
constexpr const char* kCalculate = "Calculate M and N";
constexpr const char* kWriteRaw = "Write Register";
constexpr const char* kReadLock = "Read N PLL Lock Status";
constexpr const char* kGeneralReset = "Write Gen Reset Cmd";
constexpr const char* kHardwareReset = "H/W Reset";

// The calculator and the raw write find their fields through FieldIndex with these same constants,
// so a label changed here changes the lookup too.
constexpr const char* kRequiredLabel = "Required Frequency:";
constexpr const char* kComparisonLabel = "Comparison Frequency:";
constexpr const char* kReferenceLabel = "Reference Frequency:";
constexpr const char* kMLabel = "M=";
constexpr const char* kNLabel = "N=";
constexpr const char* kAddressLabel = "Reg Address 0x";
constexpr const char* kValueLabel = "Reg Value 0x";
constexpr const char* kLockLabel = "N PLL Lock Status:";

// Shown through ShowValidation. The first two are also the focus messages of the two hex edits.
constexpr const char* kInvalidAddress = "Error - Invalid H-WIRE Reg Address";
constexpr const char* kInvalidValue = "Error - Invalid H-WIRE Reg Value";
constexpr const char* kInvalidMN = "Error - Invalid M and N result";
constexpr const char* kInvalidVga = "Error - Invalid VGA Atten. Value";
constexpr const char* kInvalidRxMode = "Error - Invalid Rx Mode Register Value";

constexpr const char* kRxControlGroup = "Rx Control ($12)";
constexpr const char* kRxModeGroup = "Rx Mode ($13)";
constexpr const char* kTxControlGroup = "Tx Control ($14)";
constexpr const char* kTxModeGroup = "Tx Mode ($15)";
constexpr const char* kTxGainGroup = "Tx Gain ($16)";

// Register values and limits of the chip.
constexpr std::uint8_t kResetPort = 2;
// HardwareReset applies this configuration to kResetPort before its first write to that port.
constexpr std::uint16_t kResetPortConfig = 0xFFFE;
// The wait between the last low write and the final high write of the reset line.
constexpr int kResetPauseMs = 100;
// The largest values the divider spans can hold: M takes 8 bits of $20 and 5 of $21, 13 bits, so
// 2^13 - 1 = 8191. N takes 8 bits of $22 and 7 of $23, 15 bits, so 32767.
constexpr double kMaxM = 8191.0;
constexpr double kMaxN = 32767.0;
// Codes 0..8 at 6 dB each give the VGA slider its 0 to 48 dB.
constexpr int kVgaStepDb = 6;
constexpr int kVgaMaxCode = 8;

// A calculator input. It is given no bit spans, so its text is only read by CalculateMAndN and is
// never composed into a register. The unit is only shown; the calculator scales by 1000 itself.
FieldDescription Frequency(const char* label, const char* unit, const char* defaultText) {
    FieldDescription field;
    field.label = label;
    field.kind = FieldKind::kEdit;
    field.group = kRatioGroup;
    field.edit.unit = unit;
    field.defaultText = defaultText;
    return field;
}

FieldDescription Divider(const char* label, std::vector<BitSpan> spans) {
    FieldDescription field;
    field.label = label;
    field.kind = FieldKind::kEdit;
    field.group = kDividerGroup;
    field.spans = std::move(spans);
    field.edit.readOnly = true;
    field.edit.numeric = true;
    field.edit.numberFormat = "%u";
    return field;
}

// At most two upper-case hex digits, one byte from 00 to FF. This is why WriteRawRegister can cast
// the parsed value to uint8_t without loss.
FieldDescription HexEdit(const char* label, const char* message) {
    FieldDescription field;
    field.label = label;
    field.kind = FieldKind::kEdit;
    field.group = kRawGroup;
    field.edit.maxLength = 2;
    field.edit.upperCase = true;
    // An empty field is accepted when it loses the focus; the write itself refuses it.
    field.edit.focusCheck = [](std::string_view text) { return kit::IsHexText(text); };
    field.edit.focusMessage = message;
    return field;
}

// A display of one read-back address shown as two hex digits. The label given in button becomes
// its read button through AddReadButtons.
FieldDescription Display(const char* label, std::uint8_t address, const char* button) {
    FieldDescription field;
    field.label = label;
    field.kind = FieldKind::kDisplay;
    field.group = kReadbackGroup;
    field.readback.address = address;
    field.readback.format = "%02X";
    field.readback.readButton = button;
    return field;
}

// The read buttons of every display, in display order.
void AddReadButtons(PageDescription& page) {
    // The buttons follow page.fields order, so this must run after every display has been pushed.
    // Each button takes its display's group and names the display by label. A display with an
    // empty readButton gets no button.
    for (const FieldDescription& field : page.fields) {
        if (field.kind == FieldKind::kDisplay && !field.readback.readButton.empty()) {
            ButtonDescription button;
            button.label = field.readback.readButton;
            button.group = field.group;
            button.readsDisplay = field.label;
            page.buttons.push_back(std::move(button));
        }
    }
}

}  // namespace

// ---- C210Page01 ----

PageDescription C210Page01::Describe() {
    PageDescription page;
    page.key = kKey;
    page.className = "C210Page01";
    page.title = kPage1Title;
    // Register writes on this page go to header 1.
    page.header = HeaderRule::kHeader1;
    page.groups = {kGeneralGroup, kDividerGroup, kRatioGroup, kReadbackGroup, kRawGroup, kResetGroup};
    // Both QX210/QX215 pages form one reset family: RestoreFamily after a reset puts back the
    // defaults of both, not only this page.
    page.resetFamily = {C210Page01::kKey, C210Page02::kKey};

    page.fields.push_back(Check("Bias Generator", kGeneralGroup, 0x11, 7));
    // List arguments are address, lowest bit and bit width. Items numbers its texts 0, 1, … as
    // codes, so "IF>75MHz" is bit 6 = 1.
    page.fields.push_back(List("IF Control:", kGeneralGroup, 0x11, 6, 1, Items({"IF<75MHz", "IF>75MHz"})));
    // The code 10 has no item: it shows as "IQ Mode".
    page.fields.push_back(List("Rx Output Mode Ctrl:", kGeneralGroup, 0x11, 4, 2,
                               {{"IQ Mode", 0}, {"IF Mode I Channel", 1}, {"IF Mode Q Channel", 3}}));
    page.fields.push_back(List(
        "NR Magnitude:", kGeneralGroup, 0x11, 2, 2,
        Items({"NR Maximum (00b)", "NR Intermediate (01b)", "NR Intermediate (10b)", "NR Minimum (11b)"})));
    page.fields.push_back(Check("VCO Buffer", kGeneralGroup, 0x11, 1));
    page.fields.push_back(Check("VCO NR Amp", kGeneralGroup, 0x11, 0));

    // Bits 7 and 5 of $21 sit above M's bits 0..4 in the same register, so one write of $21
    // carries both checks and M's upper bits.
    page.fields.push_back(Check("PLL", kDividerGroup, 0x21, 7));
    page.fields.push_back(Check("Charge Pump", kDividerGroup, 0x21, 5));
    page.fields.push_back(Divider(kMLabel, {{0x20, 0, 8, 0}, {0x21, 0, 5, 8}}));
    page.fields.push_back(Divider(kNLabel, {{0x22, 0, 8, 0}, {0x23, 0, 7, 8}}));

    // Required and reference are in MHz and comparison in KHz, which is why the calculator
    // multiplies by 1000 before dividing.
    page.fields.push_back(Frequency(kRequiredLabel, "MHz", "180"));
    page.fields.push_back(Frequency(kComparisonLabel, "KHz", "100"));
    page.fields.push_back(Frequency(kReferenceLabel, "MHz", "19.2"));

    page.fields.push_back(Display("General Ctrl Reg ($E1)", 0xE1, "Read $E1"));
    page.fields.push_back(Display("Rx Control Reg ($E2)", 0xE2, "Read $E2"));
    page.fields.push_back(Display("Rx Mode Reg ($E3)", 0xE3, "Read $E3"));
    page.fields.push_back(Display("Tx Control Reg ($E4)", 0xE4, "Read $E4"));
    page.fields.push_back(Display("Tx Mode Reg ($E5)", 0xE5, "Read $E5"));
    page.fields.push_back(Display("Tx Gain Reg ($E6)", 0xE6, "Read $E6"));
    page.fields.push_back(Display("PLL M Div ($D0)", 0xD0, "Read $D0"));
    page.fields.push_back(Display("PLL M Div ($D1)", 0xD1, "Read $D1"));
    page.fields.push_back(Display("PLL N Div ($D2)", 0xD2, "Read $D2"));
    page.fields.push_back(Display("PLL N Div ($D3)", 0xD3, "Read $D3"));
    // Bit 6 of $D1 alone: masked with 0x40 and shifted down by 6, it shows as the single digit 0
    // or 1.
    FieldDescription lock = Display(kLockLabel, 0xD1, kReadLock);
    lock.readback.mask = 0x40;
    lock.readback.shift = 6;
    lock.readback.format = "%01X";
    page.fields.push_back(std::move(lock));

    page.fields.push_back(HexEdit(kAddressLabel, kInvalidAddress));
    page.fields.push_back(HexEdit(kValueLabel, kInvalidValue));

    // The defaults agree with the default frequencies: M = 0x00C0 = 192 = 19.2 × 1000 / 100 and N
    // = 0x0708 = 1800 = 180 × 1000 / 100.
    page.registers = {Register(0x11, kGeneralGroup, kWriteGeneral, 0x00),
                      Register(0x20, kDividerGroup, kWriteDividers, 0xC0),
                      Register(0x21, kDividerGroup, kWriteDividers, 0x00),
                      Register(0x22, kDividerGroup, kWriteDividers, 0x08),
                      Register(0x23, kDividerGroup, kWriteDividers, 0x07)};

    page.buttons.push_back(WriteButton(kWriteGeneral, kGeneralGroup, {0x11}));
    page.buttons.push_back(WriteButton(kWriteDividers, kDividerGroup, {0x20, 0x21, 0x22, 0x23}));
    // Action buttons call the page function with the model. The write buttons instead write the
    // listed registers from the fields.
    page.buttons.push_back(ActionButton(kCalculate, kRatioGroup, &C210Page01::CalculateMAndN));
    AddReadButtons(page);
    page.buttons.push_back(ActionButton(kWriteRaw, kRawGroup, &C210Page01::WriteRawRegister));
    page.buttons.push_back(ActionButton(kGeneralReset, kResetGroup, &C210Page01::GeneralReset));
    page.buttons.push_back(ActionButton(kHardwareReset, kResetGroup, &C210Page01::HardwareReset));
    return page;
}

ActionResult C210Page01::CalculateMAndN(CPageModel& page) {
    const std::string& required = page.Value(page.FieldIndex(kRequiredLabel)).text;
    const std::string& comparison = page.Value(page.FieldIndex(kComparisonLabel)).text;
    const std::string& reference = page.Value(page.FieldIndex(kReferenceLabel)).text;
    // A frequency that is no number cannot give dividers: it is refused like a result out of range.
    if (!IsNumberText(required) || !IsNumberText(comparison) || !IsNumberText(reference)) {
        page.ShowValidation(kInvalidMN);
        return ActionResult::kDone;
    }
    // trunc drops any fraction. For example, required 180.05 MHz at 100 KHz gives 1800.5 and N =
    // 1800; reference 19.2 MHz gives M = 192.
    const double m = std::trunc(DecimalValue(reference) * 1000.0 / DecimalValue(comparison));
    const double n = std::trunc(DecimalValue(required) * 1000.0 / DecimalValue(comparison));
    // NaN fails both comparisons (a comparison frequency of 0 over 0).
    if (!(m >= 0.0 && m <= kMaxM && n >= 0.0 && n <= kMaxN)) {
        page.ShowValidation(kInvalidMN);
        return ActionResult::kDone;
    }
    // M and N are set only after both passed, so the two edits always change together.
    page.SetText(page.FieldIndex(kMLabel), FormatNumber("%u", m));
    page.SetText(page.FieldIndex(kNLabel), FormatNumber("%u", n));
    return ActionResult::kDone;
}

ActionResult C210Page01::WriteRawRegister(CPageModel& page) {
    const std::string& address = page.Value(page.FieldIndex(kAddressLabel)).text;
    const std::string& value = page.Value(page.FieldIndex(kValueLabel)).text;
    // The empty check is needed here because the focus check lets an empty field through. The
    // address is checked before the value, so only the address error shows when both are bad.
    if (address.empty() || !kit::IsHexText(address)) {
        page.ShowValidation(kInvalidAddress);
        return ActionResult::kDone;
    }
    if (value.empty() || !kit::IsHexText(value)) {
        page.ShowValidation(kInvalidValue);
        return ActionResult::kDone;
    }
    // The wait cursor stays for the lifetime of this object, until the function returns.
    CWaitCursor wait(page.Host());
    // One byte is written to the parsed address on the page's own header. A failed write returns
    // whatever KitFailed gives.
    if (!page.Host().Kit().WriteRegister8(static_cast<std::uint8_t>(kit::HexTextValue(address)),
                                          static_cast<std::uint8_t>(kit::HexTextValue(value)),
                                          page.Header())) {
        return page.KitFailed();
    }
    return ActionResult::kDone;
}

ActionResult C210Page01::GeneralReset(CPageModel& page) {
    return parts::GeneralResetRegister(page, page.Header());
}

ActionResult C210Page01::HardwareReset(CPageModel& page) {
    CWaitCursor wait(page.Host());
    kit::CKitInterface& kit = page.Host().Kit();
    // The reset line is set low, high, low, then after the pause high again. The || chain stops at
    // the first failing call, so a failed step skips the pause, the final write and the restore.
    if (!kit.SetPortConfig(kResetPort, kResetPortConfig) || !kit.WritePort(kResetPort, 0) ||
        !kit.WritePort(kResetPort, 1) || !kit.WritePort(kResetPort, 0)) {
        return page.KitFailed();
    }
    page.Host().Sleep(kResetPauseMs);
    if (!kit.WritePort(kResetPort, 1)) {
        return page.KitFailed();
    }
    // Runs only when every port write succeeded, and restores the defaults of both pages in
    // resetFamily.
    RestoreFamily(page);
    return ActionResult::kDone;
}

// ---- C210Page02 ----

PageDescription C210Page02::Describe() {
    PageDescription page;
    page.key = kKey;
    page.className = "C210Page02";
    page.title = kPage2Title;
    // Like page 1, these registers go to header 1.
    page.header = HeaderRule::kHeader1;
    page.groups = {kRxControlGroup, kRxModeGroup, kTxControlGroup, kTxModeGroup, kTxGainGroup};
    page.resetFamily = {C210Page01::kKey, C210Page02::kKey};

    page.fields.push_back(Check("Rx 1st Mixer", kRxControlGroup, 0x12, 7));
    page.fields.push_back(Check("IF Amp / VGA Stage, IQ Mixers, Baseband Filters", kRxControlGroup, 0x12, 6));
    page.fields.push_back(Check("Baseband Differential Amplifiers", kRxControlGroup, 0x12, 5));
    page.fields.push_back(Check("SLI Amplifier", kRxControlGroup, 0x12, 4));
    page.fields.push_back(Check("LNA Control Signal", kRxControlGroup, 0x12, 3));
    // The code 3 has no item: nothing is selected and the code is composed back.
    page.fields.push_back(List("RF LO Divider:", kRxControlGroup, 0x12, 1, 2, Items({"/2", "None", "/4"}),
                               UnmatchedCode::kSelectNoneKeepCode));
    page.fields.push_back(Check("VBIAS", kRxControlGroup, 0x12, 0));

    page.fields.push_back(List("Mix and IF Amp Routing:", kRxModeGroup, 0x13, 6, 2,
                               Items({"MIXOUT1 AND IFIP1/IFINN", "MIXOUT2 AND IFIP1/IFINN",
                                      "MIXOUT1 AND IFIP2/IFINN", "MIXOUT2 AND IFIP2/IFINN"})));
    page.fields.push_back(List("IQ Filter BW:", kRxModeGroup, 0x13, 5, 1, Items({"100KHz", "1MHz"})));
    page.fields.push_back(Check("Calibration Mode", kRxModeGroup, 0x13, 4));
    // Bits 0..3 of $13 hold a code from 0 to 8, shown as code × 6. For example, code 3 shows "18"
    // dB. Since codeFromText is set, a typed "30" sets code 5. Two digits are enough for "48".
    FieldDescription vga;
    vga.label = "VGA Atten.";
    vga.kind = FieldKind::kSlider;
    vga.group = kRxModeGroup;
    vga.spans = {{0x13, 0, 4, 0}};
    vga.slider.minimum = 0;
    vga.slider.maximum = kVgaMaxCode;
    vga.slider.scale = kVgaStepDb;
    vga.slider.textFormat = "%d";
    vga.slider.unit = "dB";
    vga.slider.textLimit = 2;
    vga.slider.digitsOnly = true;
    vga.slider.codeFromText = true;
    // 0 to 48 dB, the whole decibels a multiple of 6; an empty text is 0 dB.
    vga.slider.check = ScaledTextCheck(kVgaMaxCode * kVgaStepDb, kVgaStepDb, 1.0);
    vga.slider.checkMessage = kInvalidVga;
    page.fields.push_back(std::move(vga));

    // Bits 6 and 4 of $14; the other bits have no field on this page.
    page.fields.push_back(Check("Image-reject Up-converter", kTxControlGroup, 0x14, 6));
    page.fields.push_back(Check("IQ Modulator, Filters and IQ Input Circuitry", kTxControlGroup, 0x14, 4));
    page.fields.push_back(
        List("LO Circuits Operating Mode:", kTxControlGroup, 0x14, 1, 1, Items({"<600 MHz", ">600 MHz"})));
    page.fields.push_back(List("I/Q Mod Output to:", kTxControlGroup, 0x14, 0, 1,
                               Items({"Image-reject Up-converter", "TXIFOUT Output Pin"})));

    page.fields.push_back(
        List("Tx IF Filter:", kTxModeGroup, 0x15, 4, 2, Items({"45MHz", "60MHz", "90MHz", "120MHz"})));
    page.fields.push_back(List("Image-reject Up-converter Mix:", kTxModeGroup, 0x15, 2, 1,
                               Items({"Frf = Flo - Fif", "Frf = Flo + Fif"})));
    page.fields.push_back(List("RF LO Div Mode:", kTxModeGroup, 0x15, 1, 1, Items({"/2", "/4"})));
    page.fields.push_back(List("IF LO Div Mode:", kTxModeGroup, 0x15, 0, 1, Items({"/4", "/2"})));

    // Like "RF LO Divider:", the code 3 selects nothing and is composed back.
    page.fields.push_back(List("I/Q Input Gain Ctrl:", kTxGainGroup, 0x16, 6, 2,
                               Items({"0dB", "-6dB", "+6dB"}), UnmatchedCode::kSelectNoneKeepCode));

    // Each register gets its own write button with the label given here. $13, the register that
    // holds the typed VGA text, is the one with an error message.
    page.registers = {Register(0x12, kRxControlGroup, "Write Rx Ctrl Reg", 0x00),
                      Register(0x13, kRxModeGroup, "Write Rx Mode Reg", 0x00, kInvalidRxMode),
                      Register(0x14, kTxControlGroup, "Write Tx Ctrl Reg", 0x00),
                      Register(0x15, kTxModeGroup, "Write Tx Mode Reg", 0x00),
                      Register(0x16, kTxGainGroup, "Write Tx Gain Reg", 0x00)};
    // Buttons are built from the register descriptions themselves, so each label and group always
    // matches its register. They follow the order of page.registers.
    for (const RegisterDescription& reg : page.registers) {
        page.buttons.push_back(WriteButton(reg.writeButton.c_str(), reg.group.c_str(), {reg.address}));
    }
    return page;
}

}  // namespace ts8840::devices
