// The QX340 pages as descriptions. Page code only for the linked attenuators (a slider moved with "Link
// Attenuators" checked sets the other side as if its own register had been set) and the header choice.
#include "devices/qx340_pages.h"

#include <cmath>
#include <string>

#include "devices/chip_page_parts.h"
#include "devices/page_model.h"

namespace ts8840::devices {

namespace {

using namespace parts;

constexpr const char* kPage1Title = "QX340 Regs ($01-$06)";
constexpr const char* kPage2Title = "QX340 Regs ($07-$08, $F2-$F8)";

// Each group string is used both in page.groups and as the group of the fields, registers and
// buttons placed in that box, so a group's label is changed here once for all of them.
constexpr const char* kGeneralGroup = "General Ctrl Reg ($02)";
constexpr const char* kPhaseGroup = "Phase Ctrl Reg ($03)";
constexpr const char* kGainGroup = "Gain Ctrl Regs ($04-$06)";
constexpr const char* kTargetGroup = "Select Target Board";
constexpr const char* kResetGroup = "Reset Functions";
constexpr const char* kAuxGroup = "Aux Ctrl Reg ($07)";
constexpr const char* kFrequencyGroup = "Freq Ctrl Reg ($08)";
constexpr const char* kReadbackGroup = "Read Regs ($F2-F8)";

constexpr const char* kHeader1 = "HWIRE Header 1";
constexpr const char* kHeader2 = "HWIRE Header 2";

// These labels name the fields and are also the keys LinkAttenuators passes to FieldIndex, so
// renaming one changes the lookup as well.
constexpr const char* kPhase = "Phase";
constexpr const char* kForward = "Forward Path Atten.";
constexpr const char* kFeedback = "Feedback Path Atten.";
constexpr const char* kLink = "Link Attenuators";

// The first three messages are shown when typed slider text fails its check; the last four are
// handed to Register as the message for a register whose fields do not make a valid value.
constexpr const char* kInvalidPhaseText = "Error - Invalid Phase value entered";
constexpr const char* kInvalidForwardText = "Error - Invalid Forward Path Attenutation value entered";
constexpr const char* kInvalidFeedbackText = "Error - Invalid Feedback Path Attenutation value entered";
constexpr const char* kInvalidPhase = "Error - Invalid Phase Control Register Value";
constexpr const char* kInvalidGain = "Error - Invalid Gain Control Register Value";
constexpr const char* kInvalidForward = "Error - Invalid Forwad Gain Control Register Value";
constexpr const char* kInvalidFeedback = "Error - Invalid Feedback Gain Control Register Value";

constexpr const char* kGeneralReset = "Write Gen. Reset Cmd";
constexpr const char* kHardwareReset = "H/W Reset";

// Scales of the chip: 11.25° phase steps (0..31), 2.5 dB forward steps (0..12), feedback 0..29 dB held as
// 29 - dB.
constexpr double kPhaseStep = 11.25;
// The top codes give the slider ranges: phase 31 × 11.25 = 348.75 degrees, forward 12 × 2.5 = 30
// dB.
constexpr int kPhaseMaxCode = 31;
constexpr double kForwardStep = 2.5;
constexpr int kForwardMaxCode = 12;
constexpr int kFeedbackMaxDb = 29;

FieldDescription PhaseSlider() {
    FieldDescription field;
    field.label = kPhase;
    field.kind = FieldKind::kSlider;
    field.group = kPhaseGroup;
    // Span {address, low bit, width, offset}: the phase code sits in bits 7..3 of $03, five bits,
    // so the codes 0..31 fill it exactly.
    field.spans = {{0x03, 3, 5, 0}};
    field.slider.maximum = kPhaseMaxCode;
    field.slider.scale = kPhaseStep;
    field.slider.textFormat = "%.2f";
    field.slider.unit = "degrees";
    // Six characters is just enough for the widest text, "348.75".
    field.slider.textLimit = 6;
    field.slider.codeFromText = true;
    // The check gets the top angle 31 × 11.25 = 348.75 and the step, both derived from the same
    // constants as the slider.
    field.slider.check = ScaledTextCheck(kPhaseMaxCode * kPhaseStep, kPhaseStep, 10000.0);
    field.slider.checkMessage = kInvalidPhaseText;
    return field;
}

// Bits 15..11 of $04 and bits 7..3 of $05 hold the same code.
FieldDescription ForwardSlider() {
    FieldDescription field;
    field.label = kForward;
    field.kind = FieldKind::kSlider;
    field.group = kGainGroup;
    // Both spans take the same five-bit code at offset 0, so one slider move changes $04 and $05
    // together.
    field.spans = {{0x04, 11, 5, 0}, {0x05, 3, 5, 0}};
    field.slider.maximum = kForwardMaxCode;
    field.slider.scale = kForwardStep;
    field.slider.textFormat = "%.1f";
    field.slider.decomposeFormat = "%02.1f";
    field.slider.unit = "dB";
    // Four characters fits the widest text, "30.0".
    field.slider.textLimit = 4;
    field.slider.codeFromText = true;
    // The check gets the top value 12 × 2.5 = 30 dB and the 2.5 dB step.
    field.slider.check = ScaledTextCheck(kForwardMaxCode * kForwardStep, kForwardStep, 100.0);
    field.slider.checkMessage = kInvalidForwardText;
    return field;
}

// Every character a digit and the value 0..29 (an empty text is 0).
bool FeedbackTextValid(std::string_view text) {
    // Any sign, point or space makes the text invalid, so only whole non-negative numbers reach
    // the range test.
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    // Digit strings past the range, such as "30" or "100", fail here rather than in the loop.
    return DecimalValue(text) <= kFeedbackMaxDb;
}

// Bits 5..1 of $04 and of $06 hold 29 - the feedback attenuation; the slider's position is the attenuation.
FieldDescription FeedbackSlider() {
    FieldDescription field;
    field.label = kFeedback;
    field.kind = FieldKind::kSlider;
    field.group = kGainGroup;
    // As with the forward slider, the same code goes into both registers at offset 0.
    field.spans = {{0x04, 1, 5, 0}, {0x06, 1, 5, 0}};
    field.slider.maximum = kFeedbackMaxDb;
    field.slider.scale = 1.0;
    field.slider.textFormat = "%d";
    field.slider.decomposeFormat = "%02d";
    field.slider.unit = "dB";
    field.slider.textLimit = 2;
    field.slider.codeFromText = true;
    // Typed dB become the stored complement: "12" gives 29 - 12 = 17, "0" gives 29 and "29" gives
    // 0.
    field.slider.codeOfText = [](std::string_view text) {
        return static_cast<std::uint32_t>(kFeedbackMaxDb - static_cast<int>(std::trunc(DecimalValue(text))));
    };
    // Thirty entries, one per position, running backwards: position 0 maps to code 29 and position
    // 29 to code 0, so the slider reads attenuation while the registers hold its complement.
    for (int position = 0; position <= kFeedbackMaxDb; ++position) {
        field.slider.positionCodes.push_back(static_cast<std::uint32_t>(kFeedbackMaxDb - position));
    }
    field.slider.check = &FeedbackTextValid;
    field.slider.checkMessage = kInvalidFeedbackText;
    return field;
}

// Sets a field as if its register held the code (slider and text as a register value shows them).
void SetAsIfRegister(CPageModel& page, std::size_t index, std::uint32_t code) {
    // FieldValueOfCode is given the field's description and present value together with the code,
    // and the result replaces the present value.
    page.SetValue(index, FieldValueOfCode(page.Description().fields[index], page.Value(index), code));
}

// "Link Attenuators": a forward move sets the feedback side as if $06 held trunc(forward dB), unless that is
// above 29; a feedback move sets the forward code 12 - trunc(feedback dB / 2.5) as if $05 held it, when it
// is 0..12. Typed texts do not link.
void LinkAttenuators(CPageModel& page, std::size_t index, int position) {
    // Indices are looked up by label on each call; index is the scrolled field and position its
    // new slider position.
    const std::size_t forward = page.FieldIndex(kForward);
    const std::size_t feedback = page.FieldIndex(kFeedback);
    // With the link box unchecked every scroll returns here and neither side moves.
    if (page.Value(page.FieldIndex(kLink)).check == 0) {
        return;
    }
    if (index == forward) {
        // Forward position 5 gives 12.5 dB, truncated to 12, so feedback is set as if $06 held 12;
        // position 12 gives 30 dB, above 29, so feedback is left alone.
        const int db = static_cast<int>(std::trunc(position * kForwardStep));
        if (db <= kFeedbackMaxDb) {
            SetAsIfRegister(page, feedback, static_cast<std::uint32_t>(db));
        }
    } else if (index == feedback) {
        // Feedback position 17 gives 17 / 2.5 = 6.8, truncated to 6, so forward gets code 12 - 6 =
        // 6; for positions 0..29 the code lands in 1..12.
        const int code = kForwardMaxCode - static_cast<int>(std::trunc(position / kForwardStep));
        if (code >= 0 && code <= kForwardMaxCode) {
            SetAsIfRegister(page, forward, static_cast<std::uint32_t>(code));
        }
    }
}

}  // namespace

// First QX340 page: general control, phase, the gain registers and the reset and target-header
// controls.
PageDescription C340Page01::Describe() {
    PageDescription page;
    page.key = kKey;
    page.className = "C340Page01";
    page.title = kPage1Title;
    // The target header rule goes with the header choice field and the onUserChange handler set
    // below.
    page.header = HeaderRule::kTargetHeader;
    page.groups = {kGeneralGroup, kPhaseGroup, kGainGroup, kTargetGroup, kResetGroup};
    // Both QX340 pages are listed, so a reset from either page restores the pair.
    page.resetFamily = {C340Page01::kKey, C340Page02::kKey};

    page.fields.push_back(Check("Forward Path En.", kGeneralGroup, 0x02, 7));
    page.fields.push_back(Check("Feedback Path En.", kGeneralGroup, 0x02, 6));
    page.fields.push_back(Check("Bias Circuit En.", kGeneralGroup, 0x02, 5));
    page.fields.push_back(Check("Filter Amp. En.", kGeneralGroup, 0x02, 4));
    page.fields.push_back(Check("Input Amp. En", kGeneralGroup, 0x02, 3));
    page.fields.push_back(Check("Error Amp. En.", kGeneralGroup, 0x02, 2));
    page.fields.push_back(Check("Open Loop Mode", kGeneralGroup, 0x02, 1));
    page.fields.push_back(Check("Error Amp Gain", kGeneralGroup, 0x02, 0));
    page.fields.push_back(PhaseSlider());
    page.fields.push_back(ForwardSlider());
    page.fields.push_back(FeedbackSlider());
    // The link box is given no spans, so it is written to no register; it only gates
    // LinkAttenuators.
    FieldDescription link;
    link.label = kLink;
    link.kind = FieldKind::kCheckBox;
    link.group = kGainGroup;
    page.fields.push_back(std::move(link));
    page.fields.push_back(HeaderChoice(kTargetGroup, kHeader1, kHeader2));

    // Register takes address, group, write-button label, default, invalid message; the extra true
    // is set only on $04, the one register here whose fields reach bit 15.
    page.registers = {Register(0x02, kGeneralGroup, "Write Gen Ctl Reg"),
                      Register(0x03, kPhaseGroup, "Write Phase Ctrl Reg", 0, kInvalidPhase),
                      Register(0x04, kGainGroup, "Write Gain Ctrl Reg", 0, kInvalidGain, true),
                      Register(0x05, kGainGroup, "Write Fwd Path Ctrl Reg", 0, kInvalidForward),
                      Register(0x06, kGainGroup, "Write FB Path Ctrl Reg", 0, kInvalidFeedback)};
    // AddWriteButtons is called once page.registers holds all five registers.
    AddWriteButtons(page);
    page.buttons.push_back(ActionButton(kGeneralReset, kResetGroup, &GeneralResetCommand));
    page.buttons.push_back(ActionButton(kHardwareReset, kResetGroup, &HardwareResetBothTargets));

    // Slider scrolls drive the attenuator link, while onUserChange only reacts to a change in the
    // target-board choice.
    page.onScroll = &LinkAttenuators;
    page.onUserChange = [](CPageModel& model, std::size_t index) {
        SetSheetHeaderOnChoice(model, index, kTargetGroup);
    };
    return page;
}

// Second QX340 page: aux and frequency control with write buttons, plus the read-back panel.
PageDescription C340Page02::Describe() {
    PageDescription page;
    page.key = kKey;
    page.className = "C340Page02";
    page.title = kPage2Title;
    page.header = HeaderRule::kTargetHeader;
    page.groups = {kAuxGroup, kFrequencyGroup, kReadbackGroup};
    page.resetFamily = {C340Page01::kKey, C340Page02::kKey};

    page.fields.push_back(Check("DC On", kAuxGroup, 0x07, 7));
    page.fields.push_back(Check("Instability Det. En.", kAuxGroup, 0x07, 6));
    page.fields.push_back(Check("RF Det. En.", kAuxGroup, 0x07, 5));
    page.fields.push_back(Check("DCMEAS", kAuxGroup, 0x07, 4));
    // List takes address, low bit and width: the instability gain is bits 3..2 of $07 and the
    // DCMEAS input select bits 1..0, four items each for the four codes.
    page.fields.push_back(
        List("Instability Det. Gain", kAuxGroup, 0x07, 2, 2, Items({"6dB", "12dB", "18dB", "24dB"})));
    page.fields.push_back(List("DCMEAS I/P Select", kAuxGroup, 0x07, 0, 2,
                               Items({"MODIN & MODIN", "MODQN & MODQN", "MODQP & MODQN", "MODIP & MODIN"})));
    page.fields.push_back(Check("DIV Bit", kFrequencyGroup, 0x08, 4));
    // A two-bit field with only two items, so codes 2 and 3 have no entry.
    page.fields.push_back(
        List("Operating Freq. Band", kFrequencyGroup, 0x08, 0, 2, Items({"< 500MHz", "> 500MHz"})));

    page.fields.push_back(Display("General Cmd ($F2)", kReadbackGroup, 0xF2, "Read $F2"));
    page.fields.push_back(Display("Phase Ctrl Reg ($F3)", kReadbackGroup, 0xF3, "Read $F3"));
    // $F4 is the one read-back shown with four hex digits and marked sixteenBit, matching the
    // 16-bit gain register $04.
    FieldDescription gain = Display("Gain Ctrl Reg ($F4)", kReadbackGroup, 0xF4, "Read $F4", "%04X");
    gain.readback.sixteenBit = true;
    page.fields.push_back(std::move(gain));
    page.fields.push_back(Display("Fwd Path Gain ($F5)", kReadbackGroup, 0xF5, "Read $F5"));
    page.fields.push_back(Display("FeedbackPath ($F6)", kReadbackGroup, 0xF6, "Read $F6"));
    page.fields.push_back(Display("Aux Ctrl ($F7)", kReadbackGroup, 0xF7, "Read $F7"));
    // The dialog labels the $F8 button "Read $F7" as well (the console names it "Read $F7#2").
    page.fields.push_back(Display("Freq. Ctrl ($F8)", kReadbackGroup, 0xF8, "Read $F7"));

    // Only $07 and $08 are writable here; the read buttons come from the Display fields through
    // AddReadButtons.
    page.registers = {Register(0x07, kAuxGroup, "Write Aux Ctrl Reg"),
                      Register(0x08, kFrequencyGroup, "Write Freq Ctrl Reg")};
    AddWriteButtons(page);
    AddReadButtons(page);
    return page;
}

}  // namespace ts8840::devices
