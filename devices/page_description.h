// A device register page as data: its groups, fields, registers, read-back displays and buttons, and the
// pure compose (field codes → register value) and decompose (register value → field codes) over them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ts8840::devices {

class CPageModel;
struct FieldRef;

// Which header a page's commands go to: always header 1, or the sheet's shared target-header number.
enum class HeaderRule { kHeader1, kTargetHeader };

enum class FieldKind {
    kCheckBox,  // one bit (or an inverted bit); value 0/1
    kList,      // a drop-down list of items with their codes; value the selected index, -1 for none
    kSlider,    // a slider with a companion edit that shows its scaled value
    kEdit,      // a text field (frequencies, divider texts, raw address and value)
    kDisplay,   // a read-only read-back display filled by a read button or SetReadback
};

// What a list shows for a code that no item has.
enum class UnmatchedCode {
    kShowFirstItem,      // item 0 is selected; composing gives item 0's code
    kSelectNoneKeepCode  // nothing is selected; composing gives the code back as it was set
};

// Where some bits of a field's code live: `width` bits of register `address` from bit `lowBit` up hold the
// code's bits from `valueShift` up. A field may have several spans (M spans $20 bits 7..0 and $21 bits 4..0).
struct BitSpan {
    std::uint8_t address = 0;
    std::uint8_t lowBit = 0;
    std::uint8_t width = 1;
    std::uint8_t valueShift = 0;
};

struct ListItem {
    std::string text;
    std::uint32_t code = 0;
};

// A slider and the edit beside it. The edit is named "<label> <unit>" in the console and by the widget.
struct SliderSetup {
    int minimum = 0;
    int maximum = 0;
    double scale = 1.0;             // edit value = position × scale
    std::string textFormat = "%d";  // edit text while scrolling; "%d" formats the rounded integer
    std::string decomposeFormat;    // edit text when a register value is set in (empty: textFormat)
    std::string unit;               // shown after the edit ("dB")
    std::size_t textLimit = 0;      // characters the edit holds; 0: no limit
    bool digitsOnly = false;        // the edit takes digits only
    bool codeFromText = false;      // compose takes trunc(edit value / scale), else the slider's code
    std::vector<std::uint32_t> positionCodes;  // code of each position from minimum up; empty: the position
    // Check of the edit's text when it loses the focus and before composing; empty: always valid.
    std::function<bool(std::string_view text)> check;
    std::string checkMessage;  // shown when the check fails as the edit loses the focus
    // Slider position for a typed text; empty: trunc(value / scale), an empty text giving 0. nullopt leaves
    // the slider where it is.
    std::function<std::optional<int>(std::string_view text)> positionOfText;
    // Edit value = (position + valueOffset) × scale: an offset slider whose middle shows 0.
    double valueOffset = 0.0;
    // Slider position of a code set into the page, where the positions' codes cannot say it (two codes
    // meaning the same position); empty: from positionCodes, or the code itself.
    std::function<int(std::uint32_t code)> positionOfCode{};
    // With codeFromText: the code of the edit's text; empty: trunc(value / scale).
    std::function<std::uint32_t(std::string_view text)> codeOfText{};
};

// Typing rules and checks of a text field.
struct EditSetup {
    std::size_t maxLength = 0;  // 0: no limit
    bool upperCase = false;     // typed letters become capitals
    bool digitsOnly = false;
    bool readOnly = false;
    std::string unit;      // shown after the field ("MHz"); empty: none
    bool numeric = false;  // the text is a decimal number whose truncated value is the field's code
    std::string numberFormat = "%u";  // text of a code set into a numeric field
    bool hexNumber = false;           // a numeric text read as hexadecimal digits (a grid's "HEX" cell)
    // Check when the field loses the focus; empty: no check. The message is shown when it fails.
    std::function<bool(std::string_view text)> focusCheck;
    std::string focusMessage;
};

// A read-back display: the register read, and how its value is shown.
struct ReadbackSetup {
    std::uint8_t address = 0;
    bool sixteenBit = false;
    std::uint32_t mask = 0;  // 0: the whole value; else (value AND mask) >> shift
    std::uint8_t shift = 0;
    std::string format = "%02X";
    std::string readButton;  // the button beside it ("Read $E1"); empty when another button fills it
    // Further registers that hold the display's higher bytes, next more significant first ("PLL M" shows
    // $D2 $D1 $D0: address $D0, upper {$D1, $D2}); each read sets its byte of the shown value.
    std::vector<std::uint8_t> upperAddresses{};
};

struct FieldDescription {
    std::string label;
    FieldKind kind = FieldKind::kCheckBox;
    std::string group;            // caption of the group box it sits in
    std::vector<BitSpan> spans;   // empty: the field is no register's (frequencies, raw write)
    bool inverted = false;        // the bits hold the complement of the code (checked box = 0)
    bool hidden = false;          // not shown; keeps its value, set only by register values
    std::vector<ListItem> items;  // kList
    UnmatchedCode unmatched = UnmatchedCode::kShowFirstItem;
    SliderSetup slider;       // kSlider
    EditSetup edit;           // kEdit
    ReadbackSetup readback;   // kDisplay
    std::string defaultText;  // kEdit fields that no register holds: the text after RestoreDefaults
    // Label of a check box of the page: while it is checked, the field's bits hold the complement of its
    // code (on top of `inverted`). Empty: never.
    std::string invertedWhen{};
    bool disabled = false;      // shown greyed: the user cannot change it (register values still can)
    bool radioButtons = false;  // kList shown as a group of radio buttons, one per item
    int defaultIndex = 0;       // kList fields that no register holds: the item after RestoreDefaults
};

struct RegisterDescription {
    std::uint8_t address = 0;
    bool sixteenBit = false;
    // A 20-bit register of the PLL device: sent by WriteRegister16 with the address byte (address × 16) OR
    // bits 19..16 and the data bits 15..0.
    bool twentyBit = false;
    std::string group;        // caption of the group box of its fields
    std::string writeButton;  // the button that writes it (shared by the registers of one button)
    std::uint32_t defaultValue = 0;
    std::string invalidMessage;  // shown when composing fails
};

// Result of a page operation that may talk to the kit.
enum class ActionResult {
    kDone,       // finished, or stopped after a message; the page goes on
    kKitFailed,  // a kit command failed: the communication failure has been reported
};

struct ButtonDescription {
    std::string label;
    std::string group;
    // What it does. Exactly one applies: write these registers (composed, ascending as listed, stopping at
    // the first failure), read into the display of that label, or run the page's extra.
    std::vector<std::uint8_t> writes;
    std::string readsDisplay;
    std::function<ActionResult(CPageModel&)> action;
};

struct PageDescription {
    std::string key;        // "qx210-1"
    std::string className;  // "C210Page01"
    std::string title;      // the tab title
    HeaderRule header = HeaderRule::kHeader1;
    std::vector<std::string> groups;  // group boxes in their order on the page
    std::vector<FieldDescription> fields;
    std::vector<RegisterDescription> registers;  // ascending address order
    std::vector<ButtonDescription> buttons;
    // Pages whose defaults the page's resets restore, in that order (the page itself included when it is
    // one of them).
    std::vector<std::string> resetFamily;
    // Called after a field has been changed by the user (box clicked, list chosen, slider released, text
    // typed), before any auto-write; for rules a table cannot say. May be empty.
    std::function<void(CPageModel&, std::size_t fieldIndex)> onUserChange;
    // Called while a slider moves and when its scroll ends, after its edit has followed the position and
    // before onUserChange; for rules that need the position (linked sliders, texts the scale cannot say).
    std::function<void(CPageModel&, std::size_t fieldIndex, int position)> onScroll{};
    // Called after the user typed into an edit or a slider's edit (the slider has followed the text as its
    // description says), before onUserChange.
    std::function<void(CPageModel&, const FieldRef& ref)> onUserText{};
    // Called after a register value has been set into the page (SetRegister, RestoreDefaults).
    std::function<void(CPageModel&, std::uint8_t address)> afterRegisterSet{};
    // The header the page's commands go to when the page chooses it itself (its own header buttons, or
    // another page's); empty: the header rule.
    std::function<std::uint8_t(const CPageModel&)> headerOf;
    // The page's own write-all sequence when its write buttons do more than compose and send (clamps,
    // buttons released after a write); empty: every register composed and sent, ascending.
    std::function<ActionResult(CPageModel&)> writeAll;
    // The page's own auto-write of a field's registers (ascending) when a register's write does more than
    // compose and send (the reset buttons released after composing); empty: the registers composed and sent.
    std::function<ActionResult(CPageModel&, const std::vector<std::uint8_t>& addresses)> autoWrite{};

    [[nodiscard]] const RegisterDescription* FindRegister(std::uint8_t address) const;
    [[nodiscard]] bool IsReadback(std::uint8_t address) const;
};

// ---- Pure compose and decompose ----

// The code a field puts into its spans (before inversion), as one value; and the field as it is held.
struct FieldValue {
    int check = 0;               // kCheckBox: 0/1
    int index = 0;               // kList: selected index, -1 for none
    std::uint32_t keptCode = 0;  // kList with nothing selected: the code composed back
    int position = 0;            // kSlider
    std::string text;            // kSlider: the edit; kEdit, kDisplay: the text
};

// Mask of `width` low bits.
[[nodiscard]] constexpr std::uint32_t LowBits(int width) {
    return width >= 32 ? 0xFFFFFFFFu : ((1u << width) - 1u);
}
// The bits a register holds (8, 16 or 20).
[[nodiscard]] std::uint32_t RegisterMask(const RegisterDescription& reg);
// A register value as shown: "%02X", "%04X" for 16 bits, "%05X" for 20 bits.
[[nodiscard]] std::string RegisterText(const RegisterDescription& reg, std::uint32_t value);
// Total bits the field's spans cover (the width of its code).
[[nodiscard]] int FieldWidth(const FieldDescription& field);

// A decimal number at the start of a text (blanks, sign, digits, point, exponent); 0 when none.
[[nodiscard]] double DecimalValue(std::string_view text);
// True when the text is a decimal number as a whole (no other characters, at least one digit).
[[nodiscard]] bool IsNumberText(std::string_view text);
// printf of one number: a format ending in d, u, x or X gets the rounded integer, others the double.
[[nodiscard]] std::string FormatNumber(const std::string& format, double value);

// The field's code as composed from its value; false when its text fails its check.
[[nodiscard]] bool FieldCode(const FieldDescription& field, const FieldValue& value, std::uint32_t* code);
// The value a field shows for a code (the field's current value is the starting point: a numeric edit
// keeps its other bits as decompose has replaced only some).
[[nodiscard]] FieldValue FieldValueOfCode(const FieldDescription& field, const FieldValue& current,
                                          std::uint32_t code);

// Slider helpers: the code of a position, the position of a code, the edit text for a position.
[[nodiscard]] std::uint32_t SliderCode(const SliderSetup& slider, int position);
[[nodiscard]] int SliderPositionOfCode(const SliderSetup& slider, std::uint32_t code);
[[nodiscard]] std::string SliderText(const SliderSetup& slider, int position, bool decomposed);
// Where a typed text moves the slider; nullopt: it stays.
[[nodiscard]] std::optional<int> SliderPositionOfText(const SliderSetup& slider, std::string_view text);

// Whether the field's bits are complemented now: its `invertedWhen` box is checked.
[[nodiscard]] bool InvertedNow(const PageDescription& page, const FieldDescription& field,
                               const std::vector<FieldValue>& values);
// The display's value with one byte replaced: the register `address` (the display's own or one of its upper
// ones) now holds `byte`; the other bytes are those shown.
[[nodiscard]] std::uint32_t DisplayValueWithByte(const ReadbackSetup& readback, const std::string& shown,
                                                 std::uint8_t address, std::uint32_t byte);
// True when the display shows the register.
[[nodiscard]] bool DisplayHolds(const ReadbackSetup& readback, std::uint8_t address);

// Composes one register from the field values; false when a field's check fails (no value then).
[[nodiscard]] bool ComposeRegister(const PageDescription& page, const std::vector<FieldValue>& values,
                                   std::uint8_t address, std::uint32_t* registerValue);
// Decomposes one register into the field values of the fields that have bits in it.
void DecomposeRegister(const PageDescription& page, std::vector<FieldValue>& values, std::uint8_t address,
                       std::uint32_t registerValue);

// A check that passes for a decimal text v (empty counts as 0) with 0 <= v <= maximum and
// trunc(v × precision) a multiple of trunc(step × precision).
[[nodiscard]] std::function<bool(std::string_view)> ScaledTextCheck(double maximum, double step,
                                                                    double precision);

}  // namespace ts8840::devices
