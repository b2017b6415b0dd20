// The PLL device's pages as descriptions, and their extras: the register grid's cell rules, program, single
// write, reset, select and lock read; the control page's writes and calculator; the serial memory's grid,
// read, program and clear; the loop filter; the divider calculator's writes.
#include "devices/pll_pages.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "devices/chip_page_parts.h"
#include "devices/page_model.h"
#include "devices/pll_calculators.h"
#include "devices/pll_memory.h"
#include "kit/hex_text.h"

namespace ts8840::devices {

namespace {

using parts::ActionButton;
using parts::Check;
using parts::WriteButton;

// ---- Texts of the pages ----

constexpr const char* kPage1Title = "Register Control";
// Titles of the pages in order; each Describe takes one.
constexpr const char* kPage2Title = "PLL Control";
constexpr const char* kPage3Title = "Program Serial Memory";
constexpr const char* kPage4Title = "PLL Loop Filter";
constexpr const char* kPage5Title = "PLLs Calc";

// Caption of every box that ShowError raises.
constexpr const char* kErrorCaption = "Error";
constexpr const char* kProgramPllCaption = "Program PLL";
constexpr const char* kProgramPllDone = "Program PLL complete";
constexpr const char* kProgramPllFailed = "Error - Cannot load the table into the PLL";
// Errors of the single register write. WriteOneRegister checks them in this order.
constexpr const char* kNullAddress = "Error - A null register address is not valid";
constexpr const char* kAddressNotHex = "Error - Register address must be hexadecimal";
constexpr const char* kAddressRange = "Error - Register address out of range";
constexpr const char* kNullData = "Error - Null register data is not valid";
constexpr const char* kDataNotHex = "Error - Register data must be hexadecimal";

constexpr const char* kGridGroup = "PLL Registers";
constexpr const char* kBoardGroup = "Select Target Board";
constexpr const char* kSingleGroup = "Write a Register";
constexpr const char* kResetGroup = "Reset Device";
constexpr const char* kEepromGroup = "EEPROM ";
constexpr const char* kLockGroup = "Lock Detect";
constexpr const char* kBoardLabel = "Select Target Board";
constexpr const char* kHeader1Item = "H-WIRE Header 1";
constexpr const char* kHeader2Item = "H-WIRE Header 2";
constexpr const char* kAddressLabel = "Register Address";
constexpr const char* kDataLabel = "Register Data";
constexpr const char* kSelectLabel = "S1 - S4";
constexpr const char* kLd1Label = "LD PLL1";
constexpr const char* kLd2Label = "LD PLL2";
constexpr const char* kPort1Label = "Port 1 Shadow";
constexpr const char* kPort2Label = "Port 2 Shadow";
constexpr const char* kWrite = "Write";
constexpr const char* kReset = "Reset";
constexpr const char* kSet = "Set";
constexpr const char* kRead = "Read";
// Texts of the "LD PLL1" and "LD PLL2" outputs: "L" when that lock line is set, a blank otherwise.
constexpr const char* kLocked = "L";
constexpr const char* kNotLocked = " ";
constexpr const char* kGridCorner = "PLL";
constexpr const char* kHexHeader = "HEX";
// Row 3 gives "R3($03)": the register number both as the name and as the address.
constexpr const char* kRowFormat = "R%i($0%i)";
// Header of a bit column: column 1 gives "B19", column 20 gives "B0".
constexpr const char* kBitFormat = "B%i";

constexpr const char* kConfigGroup = "Configuration($01)";
constexpr const char* kPumpGroup = "Charge Pump Configuration($02)";
constexpr const char* kDividerGroup = "Dividers and Main Dividers($03-$06)";
constexpr const char* kRatioGroup = "M and R Divider Ratios";
constexpr const char* kWriteReg = "Write Reg";
constexpr const char* kCalculateMR = "Calculate M and R";
constexpr const char* kVcoLabel = "VCO Frequency:";
constexpr const char* kComparisonLabel = "Comparison Frequency:";
constexpr const char* kReferenceLabel = "Reference Frequency:";
constexpr const char* kUnitSuffix = " unit";
constexpr const char* kDivider1 = "Divider 1";
constexpr const char* kDivider2 = "Divider 2";
constexpr const char* kMain1 = "Main Divider 1";
constexpr const char* kMain2 = "Main Divider 2";
constexpr const char* kRstPll1 = "Rst PLL1";
constexpr const char* kRstPll2 = "Rst PLL2";
// Shown when a divider is clamped. The write still goes on with the clamped value.
constexpr const char* kReference1Range = "Error - Reference Divider 1 value out of range";
constexpr const char* kReference2Range = "Error - Reference Divider 2 value out of range";
constexpr const char* kMain1Range = "Error - Main Divider 1 Register value out of range";
constexpr const char* kMain2Range = "Error - Main Divider 2 Register value out of range";
// Messages of the divider calculators. The first two end the calculation; after "Invalid M and R
// result", M and R are still written.
constexpr const char* kNotANumber = "Input a real number";
constexpr const char* kInputErrorCaption = "Input Error";
constexpr const char* kDivisionByZero = "Division by 0";
constexpr const char* kWarningCaption = "Warning";
constexpr const char* kInvalidMR = "Error - Invalid M and R result";

constexpr const char* kMemoryGroup = "Serial Memory";
constexpr const char* kFrequencyLabel = "Frequency (MHz)";
constexpr const char* kDivideLabel = "Clk. Divide Setting";
// Messages for ClockDivideSetting's kEmpty and kOutOfRange.
constexpr const char* kNullFrequency = "Error - A null input frequency is not valid";
constexpr const char* kFrequencyRange = "Error - Input frequency must be in range 4.0 to 24.576";
constexpr const char* kMemoryCaption = "Program Serial Memory";
constexpr const char* kMemoryDone = "Program Serial Memory complete";
constexpr const char* kMemoryFailed = "Error - Unable to load the table into the Eeprom";
constexpr const char* kResetMemoryCaption = "Reset Serial Memory";
constexpr const char* kResetMemoryDone = "Reset Serial Memory complete";
constexpr const char* kResetMemoryFailed = "Error - Unable to reset the Eeprom";
constexpr const char* kClear = "Clear";

constexpr const char* kInputsGroup = "Inputs";
constexpr const char* kOutputsGroup = "Outputs";
constexpr const char* kCalculate = "Calculate";
constexpr const char* kDesired = "Desired Frequency";
constexpr const char* kFilterComparison = "Comparison Frequency";
constexpr const char* kBandwidth = "Loop Bandwidth";
constexpr const char* kVcoGain = "VCO Gain";
constexpr const char* kPhaseGain = "Phase Comparator Gain";
constexpr const char* kPhaseMargin = "Desired Phase Margin";
constexpr const char* kAttenuation = "Desired Attenuation from the LPF";
constexpr const char* kAchieved = "Achieved";
// One message per LoopFilterStatus other than kOk.
constexpr const char* kFdZero = "fd must be different than 0";
constexpr const char* kFnZero = "fn must be different than 0";
constexpr const char* kFcZero = "fc must be different than 0";
constexpr const char* kKoZero = "Ko must be different than 0";
constexpr const char* kKdZero = "Kd must be different than 0";
constexpr const char* kPhiWarning = "phi must e other value";
// Each output has a value field and a "<name> unit" field. These units are only the unit fields'
// first texts; the Scale functions' units replace them after a calculation.
constexpr const char* kOutputNames[] = {"C1", "C2", "C3", "R1", "R2", "T1", "T2", "T3"};
constexpr const char* kOutputUnits[] = {"uF", "uF", "uF", "ohm", "ohm", "us", "us", "us"};

// Groups of "PLLs Calc". The two groups repeat the same field labels.
constexpr const char* kPll1Group = "PLL 1";
constexpr const char* kPll2Group = "PLL 2";
constexpr const char* kWritePll1 = "Write PLL1";
constexpr const char* kWritePll2 = "Write PLL2";

// ---- The device ----

constexpr std::uint8_t kRegisterCount = 6;
// The 20 bits of a PLL register. Higher bits are dropped before a send and when a HEX cell is
// taken.
constexpr std::uint32_t kRegisterMask = 0xFFFFF;
// R1 to R6 of "Register Control". Its Reset sets them back as well.
constexpr std::uint32_t kDefaultTable[kRegisterCount] = {0xE0000, 0x00000, 0x00002,
                                                         0x00002, 0x00000, 0x00000};
// Defaults of R1 to R6 on the "PLL Control" page.
constexpr std::uint32_t kControlDefaults[kRegisterCount] = {0xE0000, 0x00503, 2, 2, 0, 0};
constexpr int kCellsPerRow = 21;  // B19 … B0, HEX
constexpr int kCellsPerByte = 9;  // HEX, B7 … B0
// Register numbers of the two reference and two main dividers, as SendPllRegister takes them.
constexpr std::uint8_t kReferenceDivider1 = 3;
constexpr std::uint8_t kReferenceDivider2 = 4;
constexpr std::uint8_t kMainDivider1 = 5;
constexpr std::uint8_t kMainDivider2 = 6;
// Clamp bounds: a reference divider stays within 2 to 65536, and a main divider is at most
// 0xFFFFF, the largest 20-bit value.
constexpr double kMaxReference = 65536.0;
constexpr double kMinReference = 2.0;
constexpr double kMaxMain = 0xFFFFF;

// Header 2 uses port 1 and header 1 uses port 2 for the reset, the select lines and the lock
// detect.
constexpr std::uint8_t kPort1 = 1;
constexpr std::uint8_t kPort2 = 2;
// Starting texts of the hidden port shadow fields, written as four hex digits.
constexpr std::uint16_t kPort1Default = 0x0100;
constexpr std::uint16_t kPort2Default = 0x0001;
constexpr std::uint16_t kResetConfigPort1 = 0x1066;
constexpr std::uint16_t kResetConfigPort2 = 0x86F0;
constexpr std::uint16_t kResetLinePort1 = 0x0100;
constexpr std::uint16_t kResetLinePort2 = 0x0001;
// How long, in ms, the reset line stays low before it goes high again.
constexpr int kResetPauseMs = 200;
constexpr std::uint16_t kSelectConfigPort2 = 0x1066;
constexpr std::uint16_t kSelectKeepPort2 = 0x1067;
constexpr std::uint16_t kSelectConfigPort1 = 0x86F0;
constexpr std::uint16_t kSelectKeepPort1 = 0x87F0;
// Pause in ms after the select lines are written.
constexpr int kSelectPauseMs = 50;
// Bits of a port read that carry the lock lines: bits 1 and 2 on port 1, bits 9 and 10 on port 2.
constexpr std::uint16_t kLockMaskPort1 = 0x0006;
constexpr std::uint16_t kLockMaskPort2 = 0x0600;

// ---- Building descriptions ----

std::string Printf(const char* format, int a, int b = 0) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, a, b);
    return buffer;
}

// A list field, with no register span; the items carry each text and its code.
FieldDescription List(const std::string& label, const char* group, std::vector<ListItem> items) {
    FieldDescription field;
    field.label = label;
    field.kind = FieldKind::kList;
    field.group = group;
    field.items = std::move(items);
    return field;
}

// For example, "Crystal Strength" with 1, 17, 3 ties the list to bits 17 to 19 of R1.
FieldDescription RegisterList(const char* label, const char* group, std::uint8_t address, std::uint8_t lowBit,
                              std::uint8_t width, std::vector<ListItem> items) {
    FieldDescription field = List(label, group, std::move(items));
    field.spans = {{address, lowBit, width, 0}};
    return field;
}

// Codes run 0, 1, 2 and on in the order of the texts, so an item's code equals its position.
std::vector<ListItem> Items(const std::vector<std::string>& texts) {
    std::vector<ListItem> items;
    std::uint32_t code = 0;
    for (const std::string& text : texts) {
        items.push_back({text, code++});
    }
    return items;
}

// An edit with its default text; the unit, if any, is the label shown after it.
FieldDescription Edit(const std::string& label, const char* group, const std::string& defaultText,
                      const char* unit = "") {
    FieldDescription field;
    field.label = label;
    field.kind = FieldKind::kEdit;
    field.group = group;
    field.defaultText = defaultText;
    field.edit.unit = unit;
    return field;
}

// A read-only edit whose text only code sets, such as calculator results.
FieldDescription Output(const std::string& label, const char* group, const std::string& defaultText = "") {
    FieldDescription field = Edit(label, group, defaultText);
    field.edit.readOnly = true;
    return field;
}

// A hidden edit holding state between actions, such as the port shadows and the clock divide
// setting.
FieldDescription Hidden(const std::string& label, const char* group, const std::string& defaultText) {
    FieldDescription field = Edit(label, group, defaultText);
    field.hidden = true;
    return field;
}

// A frequency with its unit list after it ("VCO Frequency: unit").
void AddFrequency(PageDescription& page, const char* label, const char* group, const char* defaultText,
                  std::vector<std::string> units, int defaultUnit) {
    page.fields.push_back(Edit(label, group, defaultText));
    // The unit list's label is the frequency label plus " unit"; FieldsOf and Calculate find it by
    // that name. defaultUnit indexes the units: 1 picks "MHz" from {"KHz", "MHz"}.
    FieldDescription unit = List(std::string(label) + kUnitSuffix, group, Items(units));
    unit.defaultIndex = defaultUnit;
    page.fields.push_back(std::move(unit));
}

RegisterDescription PllRegister(std::uint8_t address, const char* group, const char* button,
                                std::uint32_t defaultValue) {
    // Every PLL register here is 20 bits wide, and its write button belongs to the given group.
    RegisterDescription reg;
    reg.address = address;
    reg.twentyBit = true;
    reg.group = group;
    reg.writeButton = button;
    reg.defaultValue = defaultValue;
    return reg;
}

// ---- Shared helpers ----

// The register write of the PLL device: address byte (n × 16) OR bits 19..16, data bits 15..0.
bool SendPllRegister(kit::CKitInterface& kit, std::uint8_t number, std::uint32_t value, std::uint8_t header) {
    // For example, register 3 with 0x12345 sends address byte 0x31 and data 0x2345. A value wider
    // than 20 bits first loses its top bits.
    value &= kRegisterMask;
    return kit.WriteRegister16(static_cast<std::uint8_t>((number << 4) | (value >> 16)),
                               static_cast<std::uint16_t>(value & 0xFFFF), header);
}

// The box uses the Stop icon and the "Error" caption.
void ShowError(CPageModel& page, const char* text) {
    page.Host().ShowMessage(kErrorCaption, text, link::MessageIcon::Stop);
}

// The field of that label inside that group (labels repeat across the two groups of "PLLs Calc").
std::size_t FieldIn(const CPageModel& page, const std::string& label, const std::string& group) {
    const auto& fields = page.Description().fields;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].label == label && fields[i].group == group) {
            return i;
        }
    }
    // No match gives fields.size(), one past the last field.
    return fields.size();
}

const std::string& TextOf(const CPageModel& page, std::size_t index) {
    return page.Value(index).text;
}

// The list's text as ValueText gives it; the calculators take the selected unit's label this way.
std::string SelectedText(const CPageModel& page, std::size_t index) {
    return page.ValueText({index, false});
}

// A grid's HEX cell: hexadecimal digits of either case, optionally after "0x"; empty is 0.
std::optional<std::uint32_t> HexCellValue(std::string text) {
    // "0x" or "0X" is stripped first, so "0x1F" and "1F" give the same value.
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.erase(0, 2);
    }
    // Lower-case a to f are raised to upper case before the check.
    for (char& c : text) {
        if (c >= 'a' && c <= 'f') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    // More than eight digits could not fit in 32 bits, so such text is refused.
    if (!kit::IsHexText(text) || text.size() > 8) {
        return std::nullopt;
    }
    return kit::HexTextValue(text);
}

// A grid's bit cell: a decimal integer of 0 or 1.
std::optional<int> BitCellValue(const std::string& text) {
    // An empty cell is refused, so it leaves its bit unchanged rather than clearing it.
    if (text.empty()) {
        return std::nullopt;
    }
    char* end = nullptr;
    errno = 0;
    // strtol skips leading white space, so " 1" passes. Trailing characters, text without digits,
    // an overflow and any value but 0 or 1 are refused.
    const long value = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || end != text.c_str() + text.size() || (value != 0 && value != 1)) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

// The hidden shadow field holds the port's last written value as four hex digits. A write can
// therefore change some lines and keep the others.
std::uint16_t ShadowOf(const CPageModel& page, const char* label) {
    return static_cast<std::uint16_t>(kit::HexTextValue(TextOf(page, page.FieldIndex(label))));
}

void SetShadow(CPageModel& page, const char* label, std::uint16_t value) {
    page.SetText(page.FieldIndex(label), Printf("%04X", value));
}

// ---- Register Control: the user's edits ----

void ApplyGridCell(CPageModel& page, std::size_t index) {
    // CellField(page, 1, 1) is the R1 B19 cell, and the cells follow it row by row, 21 per row.
    // For example, offset 23 gives register 2, column 3, which is bit 17.
    const std::size_t first = C610Page1::CellField(page, 1, 1);
    const std::size_t offset = index - first;
    const auto number = static_cast<std::uint8_t>(offset / kCellsPerRow + 1);
    const int column = static_cast<int>(offset % kCellsPerRow) + 1;
    // A register with no value yet starts from 0.
    std::uint32_t value = page.Shadow(number).value_or(0);
    const std::string& text = TextOf(page, index);
    if (column == kCellsPerRow) {
        if (const auto hex = HexCellValue(text)) {
            value = *hex & kRegisterMask;
        }
    } else if (const auto bit = BitCellValue(text)) {
        // Column 1 is B19 and column 20 is B0, so the bit is 20 − column.
        const std::uint32_t mask = 1u << (20 - column);
        value = *bit != 0 ? (value | mask) : (value & ~mask);
    }
    // The cell takes its text from the value again (a refused text gives the old value back).
    page.SetText(index, "0");
    page.SetRegister(number, value);
}

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

void Page1Changed(CPageModel& page, std::size_t index) {
    const FieldDescription& field = page.Description().fields[index];
    // Only the grid's cells are edits in the grid group.
    if (field.group == kGridGroup && field.kind == FieldKind::kEdit) {
        ApplyGridCell(page, index);
        return;
    }
    if (field.label == kBoardLabel) {
        // Choosing a board moves the host's target header to that board's header.
        page.Host().SetTargetHeader(C610Page1::BoardHeader(page));
        return;
    }
    if (field.label == kAddressLabel) {
        // One character; a character that is no hexadecimal digit makes it "0".
        std::string text = TextOf(page, index);
        // "3z" becomes "0", and "25" becomes "2".
        for (const char c : text) {
            if (!IsHexDigit(c)) {
                text = "0";
                break;
            }
        }
        if (text.size() > 1) {
            text.resize(1);
        }
        page.SetText(index, text);
        return;
    }
    if (field.label == kDataLabel) {
        // Hexadecimal digits only, at most four.
        std::string text;
        // Characters that are not hex digits are dropped, and digits past the fourth are ignored:
        // "12g345" becomes "1234".
        for (const char c : TextOf(page, index)) {
            if (IsHexDigit(c) && text.size() < 4) {
                text += c;
            }
        }
        page.SetText(index, text);
    }
}

// ---- Program Serial Memory: the user's edits ----

std::uint8_t ByteOfBits(const CPageModel& page, std::size_t hexField) {
    // Cell hexField + 1 is B7 and hexField + 8 is B0. A cell that is not 0 or 1 counts as 0.
    std::uint8_t value = 0;
    for (int bit = 0; bit < 8; ++bit) {
        const auto cell = BitCellValue(TextOf(page, hexField + 1 + static_cast<std::size_t>(7 - bit)));
        if (cell.value_or(0) != 0) {
            value = static_cast<std::uint8_t>(value | (1u << bit));
        }
    }
    return value;
}

std::uint8_t ByteOfHex(const CPageModel& page, std::size_t hexField) {
    // Only the low byte of the parsed HEX cell is kept. A cell that does not parse counts as 0.
    return static_cast<std::uint8_t>(HexCellValue(TextOf(page, hexField)).value_or(0) & 0xFF);
}

void Page3Changed(CPageModel& page, std::size_t index) {
    // The HEX cell of byte 0. Each byte takes nine fields: HEX, then B7 down to B0.
    const std::size_t first = C610Page3::CellField(page, 1, C610Page3::kHexColumn);
    // Fields outside the 108 × 9 cells, such as the hidden frequency fields, change nothing here.
    if (index < first || index >= first + kSerialMemoryBytes * kCellsPerByte) {
        return;
    }
    const std::size_t address = (index - first) / kCellsPerByte;
    const std::size_t cell = (index - first) % kCellsPerByte;
    const std::size_t hexField = first + address * kCellsPerByte;
    // Every other byte comes from its HEX cell. The edited byte is rebuilt from its own row, whose
    // other cells still hold the old value.
    SerialMemoryImage image{};
    for (std::size_t k = 0; k < kSerialMemoryBytes; ++k) {
        if (k != address) {
            image[k] = ByteOfHex(page, first + k * kCellsPerByte);
        }
    }
    if (cell == 0) {
        // If the typed HEX text is refused, the byte keeps the value its bit cells show.
        const std::uint8_t old = ByteOfBits(page, hexField);
        image[address] = static_cast<std::uint8_t>(HexCellValue(TextOf(page, index)).value_or(old) & 0xFF);
    } else {
        std::uint8_t value = ByteOfHex(page, hexField);
        // Cell 1 is B7 and cell 8 is B0. With HEX 0x50, typing "1" in B3 (cell 5) gives 0x58; a
        // refused bit text keeps the HEX value.
        const int bit = 8 - static_cast<int>(cell);
        if (const auto given = BitCellValue(TextOf(page, index))) {
            value = static_cast<std::uint8_t>(*given != 0 ? (value | (1u << bit)) : (value & ~(1u << bit)));
        }
        image[address] = value;
    }
    // SetImage rewrites every cell and puts the address nibbles back. A high nibble typed into
    // byte 0, 3, 6, 9, 12 or 60 therefore does not stay.
    C610Page3::SetImage(page, image);
}

ActionResult ProgramMemory(CPageModel& page, bool clear) {
    // The frequency is checked before anything is sent. A refused frequency shows its message and
    // ends the action as done.
    const std::size_t frequencyField = page.FieldIndex(kFrequencyLabel);
    std::uint16_t setting = 0;
    switch (ClockDivideSetting(TextOf(page, frequencyField), &setting)) {
        case ClockDivideStatus::kEmpty:
            ShowError(page, kNullFrequency);
            return ActionResult::kDone;
        case ClockDivideStatus::kOutOfRange:
            ShowError(page, kFrequencyRange);
            return ActionResult::kDone;
        case ClockDivideStatus::kOk:
            break;
    }
    // The setting is shown as lowercase hex, for example "e068". The image sent is taken from the
    // grid's HEX cells.
    page.SetText(page.FieldIndex(kDivideLabel), Printf("%x", setting));
    CWaitCursor wait(page.Host());
    // clear only chooses the reset captions and texts; the stream is the same.
    switch (ProgramSerialMemory(page.Host().Kit(), page.Header(), C610Page3::Image(page))) {
        case MemoryProgramResult::kDone:
            page.Host().ShowMessage(clear ? kResetMemoryCaption : kMemoryCaption,
                                    clear ? kResetMemoryDone : kMemoryDone, link::MessageIcon::Information);
            return ActionResult::kDone;
        case MemoryProgramResult::kRefused:
            ShowError(page, clear ? kResetMemoryFailed : kMemoryFailed);
            return ActionResult::kDone;
        case MemoryProgramResult::kKitFailed:
            break;
    }
    // Only a kit failure goes on to KitFailed; a device refusal shows its own error.
    return page.KitFailed();
}

// ---- Divider calculators ----

struct CalculatorFields {
    // Field indexes of one calculator group, found by label and group.
    std::size_t vco, vcoUnit, comparison, comparisonUnit, reference, m, r;
};

// Each label is looked up within its group, because "PLLs Calc" repeats the labels across its two
// groups.
CalculatorFields FieldsOf(const CPageModel& page, const char* group, const char* mLabel, const char* rLabel) {
    CalculatorFields fields{};
    fields.vco = FieldIn(page, kVcoLabel, group);
    fields.vcoUnit = FieldIn(page, std::string(kVcoLabel) + kUnitSuffix, group);
    fields.comparison = FieldIn(page, kComparisonLabel, group);
    fields.comparisonUnit = FieldIn(page, std::string(kComparisonLabel) + kUnitSuffix, group);
    fields.reference = FieldIn(page, kReferenceLabel, group);
    fields.m = FieldIn(page, mLabel, group);
    fields.r = FieldIn(page, rLabel, group);
    return fields;
}

// The calculation of one group; false when it ended before M and R were taken.
bool RunDividerCalculation(CPageModel& page, const CalculatorFields& fields, const char* format) {
    DividerInput input;
    input.vco = TextOf(page, fields.vco);
    input.vcoUnit = SelectedText(page, fields.vcoUnit);
    input.comparison = TextOf(page, fields.comparison);
    input.comparisonUnit = SelectedText(page, fields.comparisonUnit);
    input.reference = TextOf(page, fields.reference);
    const DividerResult result = CalculateDividers(input);
    // An input error ends before any output changes. An out-of-range result shows the validation
    // text and still writes M and R.
    switch (result.status) {
        case DividerStatus::kNotANumber:
            page.Host().ShowMessage(kInputErrorCaption, kNotANumber, link::MessageIcon::Information);
            return false;
        case DividerStatus::kDivisionByZero:
            page.Host().ShowMessage(kWarningCaption, kDivisionByZero, link::MessageIcon::Information);
            return false;
        case DividerStatus::kOutOfRange:
            page.ShowValidation(kInvalidMR);
            break;
        case DividerStatus::kOk:
            break;
    }
    // "%d" and "%i" both print the value in decimal.
    page.SetText(fields.m, Printf(format, result.m));
    page.SetText(fields.r, Printf(format, result.r));
    return true;
}

// A reference divider within 2 to 65 536, a main divider at most $FFFFF; the message when clamped.
std::uint32_t ClampReference(CPageModel& page, double value, const char* message) {
    // For example, 70000 gives 65536 and 1.5 gives 2, each with the message. A value within range
    // is truncated.
    if (value > kMaxReference) {
        page.ShowValidation(message);
        return static_cast<std::uint32_t>(kMaxReference);
    }
    if (value < kMinReference) {
        page.ShowValidation(message);
        return static_cast<std::uint32_t>(kMinReference);
    }
    return static_cast<std::uint32_t>(value);
}

std::uint32_t ClampMain(CPageModel& page, double value, const char* message) {
    if (value > kMaxMain) {
        page.ShowValidation(message);
        return static_cast<std::uint32_t>(kMaxMain);
    }
    // A negative value gives 0 without a message. Only values over 0xFFFFF show one.
    return value < 0.0 ? 0u : static_cast<std::uint32_t>(value);
}

// The number in a divider text, truncated (digits only are typed; anything else counts as 0).
double DividerNumber(const std::string& text) {
    // "12.7" gives 12.
    return std::trunc(DecimalValue(text));
}

}  // namespace

std::string GridCellName(const std::string& rowHeader, const std::string& columnHeader) {
    // For example "R1($01) B19" or "5 HEX". Grid cells are looked up by this name.
    return rowHeader + " " + columnHeader;
}

// ---- C610Page1 ----

std::string C610Page1::RowHeader(int row) {
    // Row 0 is the corner header.
    return row == 0 ? kGridCorner : Printf(kRowFormat, row, row);
}

std::string C610Page1::ColumnHeader(int column) {
    if (column == 0) {
        return kGridCorner;
    }
    // The last column is HEX; columns 1 onward count down from B19.
    if (column == kGridColumns - 1) {
        return kHexHeader;
    }
    return Printf(kBitFormat, 20 - column);
}

std::size_t C610Page1::CellField(const CPageModel& page, int row, int column) {
    // Relies on Describe pushing the cells consecutively from R1 B19, row by row. For example, row
    // 2, column 3 gives first + 24.
    const std::size_t first = page.FieldIndex(GridCellName(RowHeader(1), ColumnHeader(1)));
    return first + static_cast<std::size_t>((row - 1) * kCellsPerRow + (column - 1));
}

PageDescription C610Page1::Describe() {
    PageDescription page;
    page.key = kKey;
    page.className = "C610Page1";
    page.title = kPage1Title;
    page.header = HeaderRule::kTargetHeader;
    page.groups = {kGridGroup, kBoardGroup, kSingleGroup, kResetGroup, kEepromGroup, kLockGroup};
    page.resetFamily = {C610Page1::kKey, "pll-control"};

    // Row 0 and column 0 are headers, so cells start at 1.
    for (int row = 1; row < kGridRows; ++row) {
        const auto number = static_cast<std::uint8_t>(row);
        for (int column = 1; column < kGridColumns; ++column) {
            FieldDescription cell;
            cell.label = GridCellName(RowHeader(row), ColumnHeader(column));
            cell.kind = FieldKind::kEdit;
            cell.group = kGridGroup;
            cell.edit.numeric = true;
            // The HEX cell spans all 20 bits of the row's register and shows five hex digits. A
            // bit cell spans the single bit 20 − column.
            if (column == kGridColumns - 1) {
                cell.spans = {{number, 0, 20, 0}};
                cell.edit.hexNumber = true;
                cell.edit.numberFormat = "%05X";
            } else {
                cell.spans = {{number, static_cast<std::uint8_t>(20 - column), 1, 0}};
                cell.edit.numberFormat = "%d";
            }
            page.fields.push_back(std::move(cell));
        }
    }
    // Item 0 is header 1 and item 1 is header 2, as BoardHeader maps them.
    page.fields.push_back(List(kBoardLabel, kBoardGroup, Items({kHeader1Item, kHeader2Item})));
    page.fields.push_back(Edit(kAddressLabel, kSingleGroup, ""));
    page.fields.push_back(Edit(kDataLabel, kSingleGroup, ""));
    // Sixteen select settings. SetMemorySelect writes the chosen item's position, 0 to 15.
    page.fields.push_back(
        List(kSelectLabel, kEepromGroup,
             Items({"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "A", "B", "C", "D", "E", "F"})));
    page.fields.push_back(Output(kLd1Label, kLockGroup));
    page.fields.push_back(Output(kLd2Label, kLockGroup));
    // The shadows start at the port defaults.
    page.fields.push_back(Hidden(kPort1Label, kResetGroup, Printf("%04X", kPort1Default)));
    page.fields.push_back(Hidden(kPort2Label, kResetGroup, Printf("%04X", kPort2Default)));

    // Every register of the grid starts at kDefaultTable.
    for (std::uint8_t number = 1; number <= kRegisterCount; ++number) {
        page.registers.push_back(PllRegister(number, kGridGroup, kWrite, kDefaultTable[number - 1]));
    }
    for (std::uint8_t number = 1; number <= kRegisterCount; ++number) {
        // One write button per register, each writing only its own register.
        page.buttons.push_back(WriteButton(kWrite, kGridGroup, {number}));
    }
    // This button writes all six registers through ProgramPll.
    page.buttons.push_back(ActionButton(kWrite, kGridGroup, &C610Page1::ProgramPll));
    page.buttons.push_back(ActionButton(kWrite, kSingleGroup, &C610Page1::WriteOneRegister));
    page.buttons.push_back(ActionButton(kReset, kResetGroup, &C610Page1::Reset));
    page.buttons.push_back(ActionButton(kSet, kEepromGroup, &C610Page1::SetMemorySelect));
    page.buttons.push_back(ActionButton(kRead, kLockGroup, &C610Page1::ReadLockDetect));

    // Register writes take the header of the page's own buttons; "Reset", "Set" and "Read" the sheet's.
    page.headerOf = [](const CPageModel& model) { return C610Page1::BoardHeader(model); };
    // Every user edit on the page goes through Page1Changed.
    page.onUserChange = &Page1Changed;
    return page;
}

std::uint8_t C610Page1::BoardHeader(const CPageModel& page) {
    const std::size_t index = page.FieldIndex(kBoardLabel);
    // If the board field is not among the values, the host's target header is used. Otherwise
    // index 1 means header 2 and any other index means header 1.
    if (index >= page.Values().size()) {
        return page.Host().TargetHeader();
    }
    return page.Value(index).index == 1 ? 2 : 1;
}

PllTable C610Page1::Table(const CPageModel& page) {
    PllTable table{};
    for (std::uint8_t number = 1; number <= kRegisterCount; ++number) {
        std::uint32_t value = 0;
        // A register the page cannot give stays 0 in the table.
        if (page.GetRegister(number, &value)) {
            table[number - 1] = value;
        }
    }
    return table;
}

void C610Page1::SetTable(CPageModel& page, const PllTable& table) {
    for (std::uint8_t number = 1; number <= kRegisterCount; ++number) {
        page.SetRegister(number, table[number - 1]);
    }
}

ActionResult C610Page1::ProgramPll(CPageModel& page) {
    // R1 to R6 are written in order. Any result other than kDone shows the load error and is
    // returned as it is.
    const ActionResult result = page.WriteRegisters({1, 2, 3, 4, 5, 6});
    if (result == ActionResult::kDone) {
        page.Host().ShowMessage(kProgramPllCaption, kProgramPllDone, link::MessageIcon::Information);
    } else {
        ShowError(page, kProgramPllFailed);
    }
    return result;
}

ActionResult C610Page1::WriteOneRegister(CPageModel& page) {
    const std::string& address = TextOf(page, page.FieldIndex(kAddressLabel));
    const std::string& data = TextOf(page, page.FieldIndex(kDataLabel));
    // Checks run in order: empty address, non-hex address, register outside 1 to 6, empty data,
    // non-hex data. Each shows its message and ends as done without sending.
    if (address.empty()) {
        ShowError(page, kNullAddress);
        return ActionResult::kDone;
    }
    if (!kit::IsHexText(address)) {
        ShowError(page, kAddressNotHex);
        return ActionResult::kDone;
    }
    // Page1Changed keeps the address to one hex digit, so the number here is 0 to 15.
    const std::uint32_t number = kit::HexTextValue(address);
    if (number == 0 || number > kRegisterCount) {
        ShowError(page, kAddressRange);
        return ActionResult::kDone;
    }
    if (data.empty()) {
        ShowError(page, kNullData);
        return ActionResult::kDone;
    }
    if (!kit::IsHexText(data)) {
        ShowError(page, kDataNotHex);
        return ActionResult::kDone;
    }
    CWaitCursor wait(page.Host());
    // Typed data is kept to four hex digits, so the address byte is number × 16; address "3" with
    // data "1F" sends 0x30 and 0x001F. The grid's registers are not changed.
    if (!SendPllRegister(page.Host().Kit(), static_cast<std::uint8_t>(number), kit::HexTextValue(data),
                         page.Header())) {
        return page.KitFailed();
    }
    return ActionResult::kDone;
}

ActionResult C610Page1::Reset(CPageModel& page) {
    // The page's values return to the defaults before any kit call, so they are reset even when
    // the pulse fails.
    for (std::uint8_t number = 1; number <= kRegisterCount; ++number) {
        page.SetRegister(number, kDefaultTable[number - 1]);
    }
    // The "PLL Control" page, when present, goes back to its defaults too.
    if (CPageModel* control = page.ChipPage(C610Page2::kKey)) {
        control->RestoreDefaults();
    }
    CWaitCursor wait(page.Host());
    kit::CKitInterface& kit = page.Host().Kit();
    // The port follows the host's target header, not the board list.
    const bool header2 = page.Host().TargetHeader() == 2;
    const std::uint8_t port = header2 ? kPort1 : kPort2;
    const char* shadowLabel = header2 ? kPort1Label : kPort2Label;
    const std::uint16_t line = header2 ? kResetLinePort1 : kResetLinePort2;
    if (!kit.SetPortConfig(port, header2 ? kResetConfigPort1 : kResetConfigPort2)) {
        return page.KitFailed();
    }
    // Each level rereads the shadow, so only the reset line changes. The shadow field is updated
    // before the port write.
    const auto drive = [&](bool high) {
        std::uint16_t shadow = ShadowOf(page, shadowLabel);
        shadow =
            high ? static_cast<std::uint16_t>(shadow | line) : static_cast<std::uint16_t>(shadow & ~line);
        SetShadow(page, shadowLabel, shadow);
        return kit.WritePort(port, shadow);
    };
    // The line goes high, then low, stays low for kResetPauseMs, then goes high again. Any failed
    // write stops the sequence.
    if (!drive(true) || !drive(false)) {
        return page.KitFailed();
    }
    page.Host().Sleep(kResetPauseMs);
    if (!drive(true)) {
        return page.KitFailed();
    }
    return ActionResult::kDone;
}

ActionResult C610Page1::SetMemorySelect(CPageModel& page) {
    const int index = page.Value(page.FieldIndex(kSelectLabel)).index;
    // With no selection, the index is negative and 0 is sent.
    const auto select = static_cast<std::uint16_t>(index < 0 ? 0 : index);
    CWaitCursor wait(page.Host());
    kit::CKitInterface& kit = page.Host().Kit();
    bool sent = false;
    if (page.Host().TargetHeader() == 2) {
        // Header 2 keeps the bits in kSelectKeepPort1 and places the four select bits at bits 11
        // to 14 (× 2048). For example, select 0xB adds 0x5800.
        const auto shadow = static_cast<std::uint16_t>((ShadowOf(page, kPort1Label) & kSelectKeepPort1) |
                                                       ((select & 15) * 2048));
        SetShadow(page, kPort1Label, shadow);
        sent = kit.SetPortConfig(kPort1, kSelectConfigPort1) && kit.WritePort(kPort1, shadow);
    } else {
        // Header 1 places select bits 0–1 at bits 3–4 (× 8) and bits 2–3 at bits 10–11 (× 256).
        // For example, select 0xB adds 0x18 | 0x800 = 0x818.
        const auto shadow = static_cast<std::uint16_t>((ShadowOf(page, kPort2Label) & kSelectKeepPort2) |
                                                       ((select & 3) * 8) | ((select & 12) * 256));
        SetShadow(page, kPort2Label, shadow);
        sent = kit.SetPortConfig(kPort2, kSelectConfigPort2) && kit.WritePort(kPort2, shadow);
    }
    if (!sent) {
        return page.KitFailed();
    }
    // The pause follows only a successful configuration and write.
    page.Host().Sleep(kSelectPauseMs);
    return ActionResult::kDone;
}

ActionResult C610Page1::ReadLockDetect(CPageModel& page) {
    CWaitCursor wait(page.Host());
    const bool header2 = page.Host().TargetHeader() == 2;
    std::uint16_t value = 0;
    if (!page.Host().Kit().ReadPort(header2 ? kPort1 : kPort2, &value)) {
        return page.KitFailed();
    }
    // Both lock lines shift down to bits 0 and 1: bit 0 is PLL1, bit 1 is PLL2.
    const unsigned lines = header2 ? (value & kLockMaskPort1) / 2u : (value & kLockMaskPort2) / 512u;
    // One line per PLL: both locked shows both.
    page.SetTexts({{page.FieldIndex(kLd1Label), (lines & 1u) != 0 ? kLocked : kNotLocked},
                   {page.FieldIndex(kLd2Label), (lines & 2u) != 0 ? kLocked : kNotLocked}});
    return ActionResult::kDone;
}

// ---- C610Page2 ----

PageDescription C610Page2::Describe() {
    PageDescription page;
    page.key = kKey;
    page.className = "C610Page2";
    page.title = kPage2Title;
    page.header = HeaderRule::kTargetHeader;
    page.groups = {kConfigGroup, kPumpGroup, kDividerGroup, kRatioGroup};

    // Bits 17 to 19 of R1, with item codes 0 to 7.
    page.fields.push_back(RegisterList("Crystal Strength", kConfigGroup, 1, 17, 3,
                                       Items({"Weak (0)", "Medium (1)", "Medium (2)", "Medium (3)",
                                              "Medium (4)", "Medium (5)", "Medium (6)", "Strong  (7)"})));
    // Single-bit checks of R1, from bit 14 down to bit 7, and bit 3 below.
    page.fields.push_back(Check(kRstPll1, kConfigGroup, 1, 14));
    page.fields.push_back(Check(kRstPll2, kConfigGroup, 1, 13));
    page.fields.push_back(Check("Pwr PLL1", kConfigGroup, 1, 12));
    page.fields.push_back(Check("Pwr PLL2", kConfigGroup, 1, 11));
    page.fields.push_back(Check("Prescaler PLL1", kConfigGroup, 1, 10));
    page.fields.push_back(Check("Prescaler PLL2", kConfigGroup, 1, 9));
    page.fields.push_back(Check("MUX O/P", kConfigGroup, 1, 8));
    page.fields.push_back(Check("Dig Divider PLL1", kConfigGroup, 1, 7));
    // The codes 0, 1, 2 and 4 go into bits 4 to 6. A register value of 3, 5, 6 or 7 there matches
    // no item.
    page.fields.push_back(RegisterList("MUX O/P LD1", kConfigGroup, 1, 4, 3,
                                       {{"3-state", 0}, {"LD1", 1}, {"FR1", 2}, {"FV1", 4}}));
    page.fields.push_back(Check("Dig Divider PLL2", kConfigGroup, 1, 3));
    page.fields.push_back(RegisterList("MUX O/P LD2", kConfigGroup, 1, 0, 3,
                                       {{"3-state", 0}, {"LD2", 1}, {"FR2", 2}, {"FV2", 4}}));

    std::vector<std::string> timer;
    // Items "0", "4", up to "60" carry codes 0 to 15, the four bits 16 to 19 of R2.
    for (int step = 0; step < 16; ++step) {
        timer.push_back(std::to_string(step * 4));
    }
    const std::vector<std::string> bandGap = {"High current", "Intermediate1", "Intermediate2",
                                              "Low current"};
    // Codes 5, 6 and 7 all read "4mA".
    const std::vector<std::string> current = {"3-state", "250uA", "500uA", "1mA", "2mA", "4mA", "4mA", "4mA"};
    page.fields.push_back(RegisterList("Fast Lock Timer", kPumpGroup, 2, 16, 4, Items(timer)));
    page.fields.push_back(RegisterList("Band Gap Current 1", kPumpGroup, 2, 14, 2, Items(bandGap)));
    page.fields.push_back(Check("TOL1", kPumpGroup, 2, 13));
    page.fields.push_back(Check("CP1 Pol +ve/-ve", kPumpGroup, 2, 12));
    page.fields.push_back(Check("Normal/Fast Lock 1", kPumpGroup, 2, 11));
    page.fields.push_back(RegisterList("CP 1 Current", kPumpGroup, 2, 8, 3, Items(current)));
    page.fields.push_back(RegisterList("Band Gap Current 2", kPumpGroup, 2, 6, 2, Items(bandGap)));
    page.fields.push_back(Check("TOL2", kPumpGroup, 2, 5));
    page.fields.push_back(Check("CP2 Pol +ve/-ve", kPumpGroup, 2, 4));
    page.fields.push_back(Check("Normal/Fast Lock 2", kPumpGroup, 2, 3));
    page.fields.push_back(RegisterList("CP 2 Current", kPumpGroup, 2, 0, 3, Items(current)));

    // Each divider edit spans all 20 bits of its register, shown as an unsigned decimal and typed
    // as digits only.
    const std::pair<const char*, std::uint8_t> dividers[] = {{kDivider1, kReferenceDivider1},
                                                             {kDivider2, kReferenceDivider2},
                                                             {kMain1, kMainDivider1},
                                                             {kMain2, kMainDivider2}};
    for (const auto& [label, address] : dividers) {
        FieldDescription field = Edit(label, kDividerGroup, "");
        field.spans = {{address, 0, 20, 0}};
        field.edit.numeric = true;
        field.edit.numberFormat = "%u";
        field.edit.digitsOnly = true;
        page.fields.push_back(std::move(field));
    }

    // The defaults are a 120 MHz VCO, a 20 KHz comparison and a 10 MHz reference.
    AddFrequency(page, kVcoLabel, kRatioGroup, "120", {"KHz", "MHz"}, 1);
    AddFrequency(page, kComparisonLabel, kRatioGroup, "20", {"Hz", "KHz"}, 1);
    page.fields.push_back(Edit(kReferenceLabel, kRatioGroup, "10", "MHz"));
    // Outputs that CalculateMAndR fills.
    page.fields.push_back(Output("M=", kRatioGroup));
    page.fields.push_back(Output("R=", kRatioGroup));

    for (std::uint8_t number = 1; number <= kRegisterCount; ++number) {
        // R1 belongs to the configuration group, R2 to the charge pump group, and R3 to R6 to the
        // divider group.
        const char* group = number == 1 ? kConfigGroup : (number == 2 ? kPumpGroup : kDividerGroup);
        page.registers.push_back(PllRegister(number, group, kWriteReg, kControlDefaults[number - 1]));
    }
    // R1 goes out through WriteConfiguration, R3 to R6 through WriteDividers, and R2 as a plain
    // register write.
    page.buttons.push_back(ActionButton(kWriteReg, kConfigGroup, &C610Page2::WriteConfiguration));
    page.buttons.push_back(WriteButton(kWriteReg, kPumpGroup, {2}));
    page.buttons.push_back(ActionButton(kWriteReg, kDividerGroup, &C610Page2::WriteDividers));
    page.buttons.push_back(ActionButton(kCalculateMR, kRatioGroup, &C610Page2::CalculateMAndR));
    // "Write All" does what the three write buttons do, in register order.
    page.writeAll = [](CPageModel& model) {
        // Only kKitFailed stops the sequence; other results for R1 and R2 let the dividers follow.
        if (WriteConfiguration(model) == ActionResult::kKitFailed ||
            model.WriteRegisters({2}) == ActionResult::kKitFailed) {
            return ActionResult::kKitFailed;
        }
        return WriteDividers(model);
    };
    // A field of R1 changed with "Auto Write" on goes out as its "Write Reg" sends it: the reset buttons
    // are released after composing.
    page.autoWrite = [](CPageModel& model, const std::vector<std::uint8_t>& addresses) {
        for (const std::uint8_t address : addresses) {
            // R1 always goes through WriteConfiguration. The loop stops at the first kit failure.
            const ActionResult result =
                address == 1 ? WriteConfiguration(model) : model.WriteRegisters({address});
            if (result == ActionResult::kKitFailed) {
                return result;
            }
        }
        return ActionResult::kDone;
    };
    return page;
}

ActionResult C610Page2::WriteConfiguration(CPageModel& page) {
    // The register goes out with the reset checks as they stand; they are cleared only afterwards.
    const ActionResult result = page.WriteRegisters({1});
    // A reset bit goes out once per press: the buttons are released after composing.
    for (const char* label : {kRstPll1, kRstPll2}) {
        FieldValue value = page.Value(page.FieldIndex(label));
        value.check = 0;
        page.SetValue(page.FieldIndex(label), value);
    }
    return result;
}

ActionResult C610Page2::WriteDividers(CPageModel& page) {
    struct Divider {
        const char* label;
        std::uint8_t address;
        const char* message;
        bool reference;
    };
    // Written as R3, R4, R5, R6, in order. Reference dividers are clamped to 2 to 65536, main
    // dividers to 0 to 0xFFFFF.
    const Divider dividers[] = {{kDivider1, kReferenceDivider1, kReference1Range, true},
                                {kDivider2, kReferenceDivider2, kReference2Range, true},
                                {kMain1, kMainDivider1, kMain1Range, false},
                                {kMain2, kMainDivider2, kMain2Range, false}};
    CWaitCursor wait(page.Host());
    for (const Divider& divider : dividers) {
        const std::size_t index = page.FieldIndex(divider.label);
        const double number = DividerNumber(TextOf(page, index));
        const std::uint32_t value = divider.reference ? ClampReference(page, number, divider.message)
                                                      : ClampMain(page, number, divider.message);
        // The field shows the clamped value that is sent. A kit failure stops the loop and leaves
        // later fields as typed.
        page.SetText(index, std::to_string(value));
        if (!SendPllRegister(page.Host().Kit(), divider.address, value, page.Header())) {
            return page.KitFailed();
        }
    }
    return ActionResult::kDone;
}

ActionResult C610Page2::CalculateMAndR(CPageModel& page) {
    (void)RunDividerCalculation(page, FieldsOf(page, kRatioGroup, "M=", "R="), "%d");
    // The calculation's outcome does not change the result; its messages are already shown.
    return ActionResult::kDone;
}

// ---- C610Page3 ----

std::size_t C610Page3::CellField(const CPageModel& page, int row, int column) {
    // The first field is byte 0's HEX cell ("0 HEX"). Row 1 is address 0, and columns count from
    // kHexColumn, so row 3, column kHexColumn + 2 gives first + 20: byte 2's B6.
    const std::size_t first = page.FieldIndex(GridCellName("0", kHexHeader));
    return first + static_cast<std::size_t>((row - 1) * kCellsPerByte + (column - kHexColumn));
}

PageDescription C610Page3::Describe() {
    PageDescription page;
    page.key = kKey;
    page.className = "C610Page3";
    page.title = kPage3Title;
    page.header = HeaderRule::kTargetHeader;
    page.groups = {kMemoryGroup};
    const std::vector<std::string> headers = SerialMemoryHeaders();
    // Nine cells per byte, named "<address> <header>", for example "5 HEX" or "5 B7". Image,
    // SetImage and Page3Changed rely on this order. HEX cells start as "0x00", bit cells as "0".
    for (std::size_t address = 0; address < kSerialMemoryBytes; ++address) {
        const std::string row = std::to_string(address);
        for (int column = kHexColumn; column < kGridColumns; ++column) {
            FieldDescription cell = Edit(GridCellName(row, headers[static_cast<std::size_t>(column)]),
                                         kMemoryGroup, column == kHexColumn ? SerialMemoryHexText(0) : "0");
            page.fields.push_back(std::move(cell));
        }
    }
    // Hidden fields that ProgramMemory reads and writes.
    page.fields.push_back(Hidden(kFrequencyLabel, kMemoryGroup, "19.2"));
    page.fields.push_back(Hidden(kDivideLabel, kMemoryGroup, "E0C8"));
    page.buttons.push_back(ActionButton(kRead, kMemoryGroup, &C610Page3::Read));
    page.buttons.push_back(ActionButton(kWrite, kMemoryGroup, &C610Page3::Write));
    page.buttons.push_back(ActionButton(kClear, kMemoryGroup, &C610Page3::Clear));
    // The header of the "Register Control" page's buttons.
    page.headerOf = [](const CPageModel& model) {
        // The board list of "Register Control" decides the header. Without that page, the host's
        // target header is used.
        if (const CPageModel* registers = model.ChipPage(C610Page1::kKey)) {
            return C610Page1::BoardHeader(*registers);
        }
        return model.Host().TargetHeader();
    };
    page.onUserChange = &Page3Changed;
    return page;
}

SerialMemoryImage C610Page3::Image(const CPageModel& page) {
    SerialMemoryImage image{};
    const std::size_t first = CellField(page, 1, kHexColumn);
    for (std::size_t k = 0; k < kSerialMemoryBytes; ++k) {
        // Only the HEX cells are read; the bit cells are ignored.
        image[k] = ByteOfHex(page, first + k * kCellsPerByte);
    }
    return image;
}

void C610Page3::SetImage(CPageModel& page, SerialMemoryImage image) {
    // The nibbles are put back first, so every shown image carries the register numbers 1 to 6.
    RestoreAddressNibbles(image);
    const std::size_t first = CellField(page, 1, kHexColumn);
    std::vector<std::pair<std::size_t, std::string>> texts;
    texts.reserve(kSerialMemoryBytes * kCellsPerByte);
    for (std::size_t k = 0; k < kSerialMemoryBytes; ++k) {
        const std::size_t field = first + k * kCellsPerByte;
        texts.emplace_back(field, SerialMemoryHexText(image[k]));
        for (int bit = 7; bit >= 0; --bit) {
            texts.emplace_back(field + static_cast<std::size_t>(8 - bit),
                               std::to_string((image[k] >> bit) & 1));
        }
    }
    // All 972 cells (108 × 9) go out in one SetTexts call.
    page.SetTexts(texts);
}

ActionResult C610Page3::Read(CPageModel& page) {
    CWaitCursor wait(page.Host());
    SerialMemoryImage image{};
    // A failed read leaves the grid as it was.
    if (!ReadSerialMemory(page.Host().Kit(), page.Header(), &image)) {
        return page.KitFailed();
    }
    SetImage(page, image);
    return ActionResult::kDone;
}

ActionResult C610Page3::Write(CPageModel& page) {
    return ProgramMemory(page, false);
}

ActionResult C610Page3::Clear(CPageModel& page) {
    // The grid shows zeros, apart from the address nibbles, before programming. If the frequency
    // is refused, the grid stays cleared but is not programmed.
    SetImage(page, SerialMemoryImage{});
    return ProgramMemory(page, true);
}

// ---- C610Page4 ----

PageDescription C610Page4::Describe() {
    PageDescription page;
    page.key = kKey;
    page.className = "C610Page4";
    page.title = kPage4Title;
    page.header = HeaderRule::kTargetHeader;
    page.groups = {kInputsGroup, kOutputsGroup};
    // Default unit index 0 gives MHz, KHz and KHz.
    AddFrequency(page, kDesired, kInputsGroup, "100", {"MHz", "KHz"}, 0);
    AddFrequency(page, kFilterComparison, kInputsGroup, "40", {"KHz", "Hz"}, 0);
    AddFrequency(page, kBandwidth, kInputsGroup, "100", {"KHz", "Hz"}, 0);
    page.fields.push_back(Edit(kVcoGain, kInputsGroup, "10", "MHz/V"));
    page.fields.push_back(Edit(kPhaseGain, kInputsGroup, "2000", "uA/(2*pi*rad)"));
    page.fields.push_back(Edit(kPhaseMargin, kInputsGroup, "40", "\u00B0C"));
    page.fields.push_back(Edit(kAttenuation, kInputsGroup, "30", "dB"));
    // Each output is followed by its unit field, as Calculate expects.
    for (std::size_t i = 0; i < std::size(kOutputNames); ++i) {
        page.fields.push_back(Output(kOutputNames[i], kOutputsGroup));
        page.fields.push_back(
            Output(std::string(kOutputNames[i]) + kUnitSuffix, kOutputsGroup, kOutputUnits[i]));
    }
    page.fields.push_back(Output(kAchieved, kOutputsGroup));
    page.buttons.push_back(ActionButton(kCalculate, kOutputsGroup, &C610Page4::Calculate));
    return page;
}

ActionResult C610Page4::Calculate(CPageModel& page) {
    const auto text = [&page](const std::string& label) { return TextOf(page, page.FieldIndex(label)); };
    const auto unit = [&page](const std::string& label) {
        return SelectedText(page, page.FieldIndex(label + kUnitSuffix));
    };
    LoopFilterInput input;
    input.desiredFrequency = text(kDesired);
    input.desiredUnit = unit(kDesired);
    input.comparisonFrequency = text(kFilterComparison);
    input.comparisonUnit = unit(kFilterComparison);
    input.loopBandwidth = text(kBandwidth);
    input.bandwidthUnit = unit(kBandwidth);
    input.vcoGain = text(kVcoGain);
    input.comparatorGain = text(kPhaseGain);
    input.phaseMargin = text(kPhaseMargin);
    input.attenuation = text(kAttenuation);
    const LoopFilterDesign design = DesignLoopFilter(input);

    const std::size_t achieved = page.FieldIndex(kAchieved);
    const auto fail = [&page, achieved](const char* message) {
        page.SetText(achieved, "");
        ShowError(page, message);
        return ActionResult::kDone;
    };
    // A zero fd, fn or fcomp ends before the phase warning. The warning is shown but does not
    // stop; a zero Ko or Kd ends after it. Each of these failures clears "Achieved".
    switch (design.status) {
        case LoopFilterStatus::kFdZero:
            return fail(kFdZero);
        case LoopFilterStatus::kFnZero:
            return fail(kFnZero);
        case LoopFilterStatus::kFcompZero:
            return fail(kFcZero);
        default:
            break;
    }
    if (design.phaseWarning) {
        ShowError(page, kPhiWarning);
    }
    if (design.status == LoopFilterStatus::kKoZero) {
        return fail(kKoZero);
    }
    if (design.status == LoopFilterStatus::kKdZero) {
        return fail(kKdZero);
    }
    // The order matches kOutputNames, so values[i] goes to output i and its unit field.
    const ScaledValue values[] = {ScaleCapacitor(design.c1), ScaleCapacitor(design.c2),
                                  ScaleCapacitor(design.c3), ScaleResistor(design.r1),
                                  ScaleResistor(design.r2),  ScaleTime(design.t1),
                                  ScaleTime(design.t2),      ScaleTime(design.t3)};
    std::vector<std::pair<std::size_t, std::string>> texts;
    for (std::size_t i = 0; i < std::size(kOutputNames); ++i) {
        texts.emplace_back(page.FieldIndex(kOutputNames[i]), values[i].text);
        texts.emplace_back(page.FieldIndex(std::string(kOutputNames[i]) + kUnitSuffix), values[i].unit);
    }
    // "Achieved" is left empty when no loop or crossover is found.
    const std::optional<AchievedLoop> loop = AchievedLoopOf(design);
    texts.emplace_back(achieved, loop ? AchievedText(*loop) : std::string());
    page.SetTexts(texts);
    return ActionResult::kDone;
}

// ---- C610Page5 ----

PageDescription C610Page5::Describe() {
    PageDescription page;
    page.key = kKey;
    page.className = "C610Page5";
    page.title = kPage5Title;
    page.header = HeaderRule::kTargetHeader;
    page.groups = {kPll1Group, kPll2Group};
    // PLL1 defaults to 890 MHz and 12.5 KHz, PLL2 to 180 MHz and 100 KHz, both with unit index 1
    // and a 19.2 MHz reference.
    const struct {
        const char* group;
        const char* vco;
        const char* comparison;
        const char* m;
        const char* r;
    } groups[] = {{kPll1Group, "890", "12.5", "M1=", "R1="}, {kPll2Group, "180", "100", "M2=", "R2="}};
    // Both groups use the same labels; FieldIn tells their fields apart by group.
    for (const auto& group : groups) {
        AddFrequency(page, kVcoLabel, group.group, group.vco, {"KHz", "MHz"}, 1);
        AddFrequency(page, kComparisonLabel, group.group, group.comparison, {"Hz", "KHz"}, 1);
        page.fields.push_back(Edit(kReferenceLabel, group.group, "19.2", "MHz"));
        page.fields.push_back(Output(group.m, group.group, "0"));
        page.fields.push_back(Output(group.r, group.group, "0"));
    }
    page.buttons.push_back(
        ActionButton(kCalculateMR, kPll1Group, [](CPageModel& model) { return CalculateMAndR(model, 1); }));
    page.buttons.push_back(
        ActionButton(kCalculateMR, kPll2Group, [](CPageModel& model) { return CalculateMAndR(model, 2); }));
    page.buttons.push_back(
        ActionButton(kWritePll1, kPll1Group, [](CPageModel& model) { return WritePll(model, 1); }));
    page.buttons.push_back(
        ActionButton(kWritePll2, kPll2Group, [](CPageModel& model) { return WritePll(model, 2); }));
    return page;
}

ActionResult C610Page5::CalculateMAndR(CPageModel& page, int pll) {
    const CalculatorFields fields =
        pll == 1 ? FieldsOf(page, kPll1Group, "M1=", "R1=") : FieldsOf(page, kPll2Group, "M2=", "R2=");
    (void)RunDividerCalculation(page, fields, "%i");
    // The calculation's outcome does not change the result; its messages are already shown.
    return ActionResult::kDone;
}

ActionResult C610Page5::WritePll(CPageModel& page, int pll) {
    CWaitCursor wait(page.Host());
    const bool first = pll == 1;
    const CalculatorFields fields =
        first ? FieldsOf(page, kPll1Group, "M1=", "R1=") : FieldsOf(page, kPll2Group, "M2=", "R2=");
    // Inputs that were refused give no dividers to write.
    if (!RunDividerCalculation(page, fields, "%i")) {
        return ActionResult::kDone;
    }
    // R is read back from the text the calculation just wrote, clamped and sent before M. The
    // output field keeps the unclamped text.
    const std::uint32_t r = ClampReference(page, DividerNumber(TextOf(page, fields.r)),
                                           first ? kReference1Range : kReference2Range);
    if (!SendPllRegister(page.Host().Kit(), first ? kReferenceDivider1 : kReferenceDivider2, r,
                         page.Header())) {
        return page.KitFailed();
    }
    // M is clamped and sent second. A failed R send stops before it.
    const std::uint32_t m =
        ClampMain(page, DividerNumber(TextOf(page, fields.m)), first ? kMain1Range : kMain2Range);
    if (!SendPllRegister(page.Host().Kit(), first ? kMainDivider1 : kMainDivider2, m, page.Header())) {
        return page.KitFailed();
    }
    return ActionResult::kDone;
}

}  // namespace ts8840::devices
