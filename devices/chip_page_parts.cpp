// The fields, registers and buttons the chip pages are described with, and their shared extras.
#include "devices/chip_page_parts.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "devices/page_model.h"

namespace ts8840::devices::parts {

namespace {

// Shown by CalculateMAndR in two cases: when any of the three frequency texts is not a number, and
// when M or R falls outside its limit.
constexpr const char* kInvalidMAndR = "Error - Invalid M and N result";

// The reset lines: port 2 bit 0 for the chip on header 1, port 1 bit 8 for the chip on header 2.
constexpr std::uint8_t kHeader1Port = 2;
// The configuration written to each reset port before its line is touched; every reset press
// writes it again, so the pulse does not depend on how the port was left.
constexpr std::uint16_t kHeader1PortConfig = 0x1C7E;
constexpr std::uint16_t kHeader1Line = 0x0001;
constexpr std::uint8_t kHeader2Port = 1;
constexpr std::uint16_t kHeader2PortConfig = 0xFEF0;
constexpr std::uint16_t kHeader2Line = 0x0100;
// How long each reset line is held at 0 between the drop and the release; the reset pulse has no
// other pause.
constexpr int kResetPauseMs = 200;

constexpr std::uint8_t kGeneralResetRegister = 0x10;
constexpr std::uint8_t kGeneralResetValue = 0x00;

// The slider runs over 15 positions, 0..14; position 7 is the middle and shows 0 mV.
constexpr int kOffsetMiddle = 7;
constexpr int kOffsetMaximum = 14;

// The offset code of each slider position 0..14.
std::vector<std::uint32_t> OffsetCodes() {
    // Index is the slider position. Traced: position 0 gives code 15, position 7 gives 8, position
    // 8 gives 1, position 14 gives 7. Code 0 never appears, so the middle is always written as 8.
    std::vector<std::uint32_t> codes;
    for (int position = 0; position <= kOffsetMaximum; ++position) {
        codes.push_back(static_cast<std::uint32_t>(position >= 8 ? position - kOffsetMiddle : 15 - position));
    }
    return codes;
}

// The position of an offset code: the sign in bit 3, the size in bits 2..0; the codes 0 and 8 are both the
// middle.
int OffsetPosition(std::uint32_t code) {
    // The inverse of OffsetCodes. Code 9: size 1, sign set, giving position 6 (and OffsetCodes
    // maps 6 back to 9). Code 3 gives 10. Codes 0 and 8 both give 7, so a register read as 0 still
    // places the slider in the middle.
    const int size = static_cast<int>(code & 7u);
    return (code & 8u) != 0 ? kOffsetMiddle - size : kOffsetMiddle + size;
}

}  // namespace

// ---- Fields ----

FieldDescription Check(const char* label, const char* group, std::uint8_t address, std::uint8_t bit) {
    // A one-bit span at `bit` of `address`. Label, group and span are all a check box needs; the
    // other description members keep their defaults.
    FieldDescription field;
    field.label = label;
    field.kind = FieldKind::kCheckBox;
    field.group = group;
    field.spans = {{address, bit, 1, 0}};
    return field;
}

FieldDescription InvertedCheck(const char* label, const char* group, std::uint8_t address, std::uint8_t bit) {
    FieldDescription field = Check(label, group, address, bit);
    // Only the flag differs from Check, so the bit's position and width stay those of a plain
    // check box.
    field.inverted = true;
    return field;
}

FieldDescription List(const char* label, const char* group, std::uint8_t address, std::uint8_t lowBit,
                      std::uint8_t width, std::vector<ListItem> items, UnmatchedCode unmatched) {
    FieldDescription field;
    field.label = label;
    field.kind = FieldKind::kList;
    field.group = group;
    // The list's code is `width` bits starting at `lowBit`. How an unmatched code is shown is left
    // to `unmatched`.
    field.spans = {{address, lowBit, width, 0}};
    field.items = std::move(items);
    field.unmatched = unmatched;
    return field;
}

std::vector<ListItem> Items(std::initializer_list<const char*> texts) {
    std::vector<ListItem> items;
    // Codes count up from 0 in the order given: Items({"A", "B", "C"}) gives A=0, B=1, C=2.
    std::uint32_t code = 0;
    for (const char* text : texts) {
        items.push_back({text, code++});
    }
    return items;
}

FieldDescription PositionSlider(const char* label, const char* group, std::uint8_t address,
                                std::uint8_t lowBit, std::uint8_t width, int maximum, std::size_t textLimit,
                                const char* unit) {
    FieldDescription field;
    field.label = label;
    field.kind = FieldKind::kSlider;
    field.group = group;
    field.spans = {{address, lowBit, width, 0}};
    // A scale of 1 with a minimum of 0 makes the edit show the raw position, so position 12 reads
    // "12".
    field.slider.minimum = 0;
    field.slider.maximum = maximum;
    field.slider.scale = 1.0;
    field.slider.textFormat = "%d";
    field.slider.unit = unit;
    field.slider.textLimit = textLimit;
    return field;
}

FieldDescription OffsetSlider(const char* label, const char* group, std::uint8_t address, std::uint8_t lowBit,
                              double millivoltsPerStep) {
    // Four bits, positions 0..14, at most four characters of text. Scale and offset turn a
    // position into millivolts: with 2 mV per step, position 10 shows (10 - 7) × 2 = 6.
    FieldDescription field = PositionSlider(label, group, address, lowBit, 4, kOffsetMaximum, 4, "mV");
    field.slider.scale = millivoltsPerStep;
    field.slider.valueOffset = -kOffsetMiddle;
    field.slider.positionCodes = OffsetCodes();
    field.slider.positionOfCode = &OffsetPosition;
    // A typed millivolt value within the slider's range moves it; other values leave it.
    field.slider.positionOfText = [millivoltsPerStep](std::string_view text) -> std::optional<int> {
        // strtol reads only the leading integer, so "30mV" counts as 30, and text with no digits
        // counts as 0, which is the middle position.
        const std::string copy(text);
        const long value = std::strtol(copy.c_str(), nullptr, 10);
        // Worked with 10 mV per step: half is 70, so values from -70 to 70 are accepted. "30"
        // gives (30 + 70) / 10 = position 10, and "-70" gives position 0.
        const long half = static_cast<long>(kOffsetMiddle * millivoltsPerStep);
        if (value < -half || value > half) {
            return std::nullopt;
        }
        return static_cast<int>((value + half) / static_cast<long>(millivoltsPerStep));
    };
    return field;
}

FieldDescription HiddenNumber(const char* label, const char* group, std::uint8_t address, std::uint8_t lowBit,
                              std::uint8_t width, std::size_t maxLength) {
    FieldDescription field;
    field.label = label;
    field.kind = FieldKind::kEdit;
    field.group = group;
    field.spans = {{address, lowBit, width, 0}};
    // The field is numeric and hidden, with "%u", so it holds the unsigned code of its bits
    // without showing it.
    field.hidden = true;
    field.edit.numeric = true;
    field.edit.numberFormat = "%u";
    field.edit.maxLength = maxLength;
    return field;
}

FieldDescription Divider(const char* label, const char* group, std::vector<BitSpan> spans) {
    FieldDescription field;
    field.label = label;
    field.kind = FieldKind::kEdit;
    field.group = group;
    // A divider can take several spans, so one decimal value may be put together from bits in more
    // than one register. Read-only: the user cannot type into it.
    field.spans = std::move(spans);
    field.edit.readOnly = true;
    field.edit.numeric = true;
    field.edit.numberFormat = "%d";
    field.edit.unit = "dec";
    return field;
}

// The field has no spans, so writes and reads never touch it; its only starting text is
// `defaultText`.
FieldDescription Frequency(const char* label, const char* group, const char* unit, const char* defaultText) {
    FieldDescription field;
    field.label = label;
    field.kind = FieldKind::kEdit;
    field.group = group;
    field.edit.unit = unit;
    field.defaultText = defaultText;
    return field;
}

// The field has no spans either: the raw-access text is held as typed, forced to capitals and cut
// at maxLength.
FieldDescription HexText(const char* label, const char* group, std::size_t maxLength, bool readOnly) {
    FieldDescription field;
    field.label = label;
    field.kind = FieldKind::kEdit;
    field.group = group;
    field.edit.maxLength = maxLength;
    field.edit.upperCase = true;
    field.edit.readOnly = readOnly;
    return field;
}

FieldDescription Display(const char* label, const char* group, std::uint8_t address, const char* readButton,
                         const char* format) {
    // The display has no spans. Its value comes from `readback.address`, and AddReadButtons makes
    // a button from `readButton` when that is not empty.
    FieldDescription field;
    field.label = label;
    field.kind = FieldKind::kDisplay;
    field.group = group;
    field.readback.address = address;
    field.readback.format = format;
    field.readback.readButton = readButton;
    return field;
}

FieldDescription HeaderChoice(const char* group, const char* header1, const char* header2) {
    // The field has no spans, and its label is the group text, so ChosenHeader and
    // SetSheetHeaderOnChoice look it up by the group name. Item indexes 0 and 1 map to headers 1
    // and 2.
    FieldDescription field;
    field.label = group;
    field.kind = FieldKind::kList;
    field.group = group;
    field.items = Items({header1, header2});
    field.radioButtons = true;
    return field;
}

// ---- Registers and buttons ----

RegisterDescription Register(std::uint8_t address, const char* group, const char* button,
                             std::uint32_t defaultValue, const char* invalidMessage, bool sixteenBit) {
    RegisterDescription reg;
    reg.address = address;
    reg.sixteenBit = sixteenBit;
    reg.group = group;
    reg.writeButton = button;
    reg.defaultValue = defaultValue;
    reg.invalidMessage = invalidMessage;
    return reg;
}

ButtonDescription WriteButton(const std::string& label, const std::string& group,
                              std::vector<std::uint8_t> writes) {
    ButtonDescription button;
    button.label = label;
    button.group = group;
    button.writes = std::move(writes);
    return button;
}

ButtonDescription ActionButton(const char* label, const char* group,
                               std::function<ActionResult(CPageModel&)> action) {
    ButtonDescription button;
    button.label = label;
    button.group = group;
    button.action = std::move(action);
    return button;
}

void AddWriteButtons(PageDescription& page) {
    // Each register's address goes to every button that already bears its button text and already
    // has writes, including buttons made earlier in this loop. Action and read buttons have no
    // writes, so they are never joined. Example: $00 and $01 on "Write A" and $02 on "Write B"
    // give "Write A" = {00, 01} and "Write B" = {02}.
    for (const RegisterDescription& reg : page.registers) {
        bool added = false;
        for (ButtonDescription& button : page.buttons) {
            if (button.label == reg.writeButton && !button.writes.empty()) {
                button.writes.push_back(reg.address);
                added = true;
            }
        }
        // The first register with a given text makes the button, so the button takes that
        // register's group.
        if (!added) {
            page.buttons.push_back(WriteButton(reg.writeButton, reg.group, {reg.address}));
        }
    }
}

void AddReadButtons(PageDescription& page) {
    // Each qualifying display gets its own button, linked back by the display's label; these
    // buttons are not merged by label the way write buttons are.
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

// ---- Header choice ----

std::uint8_t ChosenHeader(CPageModel& page, std::string_view choiceLabel) {
    const std::size_t index = page.FieldIndex(choiceLabel);
    // An index past the page's values, as on a page without the choice, falls back to header 1.
    if (index >= page.Values().size()) {
        return 1;
    }
    return page.Value(index).index == 1 ? 2 : 1;
}

void SetSheetHeaderOnChoice(CPageModel& page, std::size_t fieldIndex, std::string_view choiceLabel) {
    // Changes to any other field leave the sheet's target header alone.
    if (fieldIndex == page.FieldIndex(choiceLabel)) {
        page.Host().SetTargetHeader(ChosenHeader(page, choiceLabel));
    }
}

// ---- Resets ----

void RestoreFamily(CPageModel& page) {
    // With no family, only this page is reset; otherwise every listed member is reset, and this
    // page is reset only if it is listed.
    if (page.ResetFamily().empty()) {
        page.RestoreDefaults();
        return;
    }
    for (CPageModel* member : page.ResetFamily()) {
        member->RestoreDefaults();
    }
}

ActionResult GeneralResetCommand(CPageModel& page) {
    // The wait cursor lasts for the whole call. Defaults are restored only after the kit reports
    // success; on failure the page keeps its values.
    CWaitCursor wait(page.Host());
    if (!page.Host().Kit().GeneralReset(page.Header())) {
        return page.KitFailed();
    }
    RestoreFamily(page);
    return ActionResult::kDone;
}

ActionResult HardwareResetBothTargets(CPageModel& page) {
    CWaitCursor wait(page.Host());
    kit::CKitInterface& kit = page.Host().Kit();
    // Both ports are configured, both lines set, then both cleared, always header 2 before header
    // 1. The || chain stops at the first failing call, so the commands after it are never sent.
    if (!kit.SetPortConfig(kHeader2Port, kHeader2PortConfig) ||
        !kit.SetPortConfig(kHeader1Port, kHeader1PortConfig) || !kit.WritePort(kHeader2Port, kHeader2Line) ||
        !kit.WritePort(kHeader1Port, kHeader1Line) || !kit.WritePort(kHeader2Port, 0) ||
        !kit.WritePort(kHeader1Port, 0)) {
        return page.KitFailed();
    }
    // Lines stay at 0 for the pause and are then set again to release the reset; the defaults
    // follow only once both lines are back up.
    page.Host().Sleep(kResetPauseMs);
    if (!kit.WritePort(kHeader2Port, kHeader2Line) || !kit.WritePort(kHeader1Port, kHeader1Line)) {
        return page.KitFailed();
    }
    RestoreFamily(page);
    return ActionResult::kDone;
}

ActionResult HardwareResetHeader(CPageModel& page, std::uint8_t header) {
    CWaitCursor wait(page.Host());
    kit::CKitInterface& kit = page.Host().Kit();
    // Any header number other than 2 is the first header.
    const bool second = header == 2;
    const std::uint8_t port = second ? kHeader2Port : kHeader1Port;
    const std::uint16_t config = second ? kHeader2PortConfig : kHeader1PortConfig;
    const std::uint16_t line = second ? kHeader2Line : kHeader1Line;
    // Same order as for both targets: configure, set, clear, pause, set.
    if (!kit.SetPortConfig(port, config) || !kit.WritePort(port, line) || !kit.WritePort(port, 0)) {
        return page.KitFailed();
    }
    page.Host().Sleep(kResetPauseMs);
    if (!kit.WritePort(port, line)) {
        return page.KitFailed();
    }
    RestoreFamily(page);
    return ActionResult::kDone;
}

ActionResult GeneralResetRegister(CPageModel& page, std::uint8_t header) {
    CWaitCursor wait(page.Host());
    // Writes $00 to register $10 on the given header, not on the page's own header.
    if (!page.Host().Kit().WriteRegister8(kGeneralResetRegister, kGeneralResetValue, header)) {
        return page.KitFailed();
    }
    RestoreFamily(page);
    return ActionResult::kDone;
}

// ---- Dividers and read-backs ----

ActionResult CalculateMAndR(CPageModel& page, const DividerLabels& labels, double maxM, double maxR) {
    const std::string& required = page.Value(page.FieldIndex(labels.required)).text;
    const std::string& comparison = page.Value(page.FieldIndex(labels.comparison)).text;
    const std::string& reference = page.Value(page.FieldIndex(labels.reference)).text;
    // A frequency that is no number cannot give dividers: it is refused like a result out of range.
    if (!IsNumberText(required) || !IsNumberText(comparison) || !IsNumberText(reference)) {
        page.ShowValidation(kInvalidMAndR);
        return ActionResult::kDone;
    }
    // Worked: required 2400, comparison 200, reference 10 give M = trunc(2400 × 1000 / 200) =
    // 12000 and R = trunc(10 × 1000 / 200) = 50.
    const double m = std::trunc(DecimalValue(required) * 1000.0 / DecimalValue(comparison));
    const double r = std::trunc(DecimalValue(reference) * 1000.0 / DecimalValue(comparison));
    // NaN fails both comparisons (a comparison frequency of 0 over 0).
    if (!(m >= 0.0 && m <= maxM && r >= 0.0 && r <= maxR)) {
        page.ShowValidation(kInvalidMAndR);
        return ActionResult::kDone;
    }
    page.SetText(page.FieldIndex(labels.m), FormatNumber("%d", m));
    page.SetText(page.FieldIndex(labels.r), FormatNumber("%d", r));
    return ActionResult::kDone;
}

ActionResult ReadRegistersInOrder(CPageModel& page, const std::vector<std::uint8_t>& addresses) {
    CWaitCursor wait(page.Host());
    // Reads run in the order given and stop at the first failure. Values already read stay shown,
    // and those after the failure are not read.
    for (const std::uint8_t address : addresses) {
        std::uint8_t byte = 0;
        if (!page.Host().Kit().ReadRegister8(address, page.Header(), &byte)) {
            return page.KitFailed();
        }
        (void)page.SetReadback(address, byte);
    }
    return ActionResult::kDone;
}

}  // namespace ts8840::devices::parts
