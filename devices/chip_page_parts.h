// Building blocks of the QX340, QX250, QX260 and QX520/QX530/QX540 page descriptions (fields, registers,
// buttons) and the extras those pages share: the resets, the M/R divider calculator and the read-back runs.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "devices/page_description.h"

namespace ts8840::devices::parts {

// ---- Fields ----
[[nodiscard]] FieldDescription Check(const char* label, const char* group, std::uint8_t address,
                                     std::uint8_t bit);
// A check box whose bit is 0 while it is checked.
[[nodiscard]] FieldDescription InvertedCheck(const char* label, const char* group, std::uint8_t address,
                                             std::uint8_t bit);
[[nodiscard]] FieldDescription List(const char* label, const char* group, std::uint8_t address,
                                    std::uint8_t lowBit, std::uint8_t width, std::vector<ListItem> items,
                                    UnmatchedCode unmatched = UnmatchedCode::kShowFirstItem);
// Items whose codes are their indexes.
[[nodiscard]] std::vector<ListItem> Items(std::initializer_list<const char*> texts);
// A slider over `width` bits from `lowBit` whose edit shows the position ("%d").
[[nodiscard]] FieldDescription PositionSlider(const char* label, const char* group, std::uint8_t address,
                                              std::uint8_t lowBit, std::uint8_t width, int maximum,
                                              std::size_t textLimit, const char* unit);
// A DC offset slider 0..14 over four bits: positions 8..14 are the codes 1..7, positions 0..7 the codes
// 15..8 (bit 3 the sign, bits 2..0 the size); its edit shows (position - 7) × millivoltsPerStep.
[[nodiscard]] FieldDescription OffsetSlider(const char* label, const char* group, std::uint8_t address,
                                            std::uint8_t lowBit, double millivoltsPerStep);
// A numeric text field that no user sees: it keeps the code last set into the page.
[[nodiscard]] FieldDescription HiddenNumber(const char* label, const char* group, std::uint8_t address,
                                            std::uint8_t lowBit, std::uint8_t width, std::size_t maxLength);
// A read-only decimal divider text over its spans.
[[nodiscard]] FieldDescription Divider(const char* label, const char* group, std::vector<BitSpan> spans);
// A text field that no register holds (a frequency), with its text after the defaults.
[[nodiscard]] FieldDescription Frequency(const char* label, const char* group, const char* unit,
                                         const char* defaultText);
// A raw access text field: capitals, centred, at most maxLength characters.
[[nodiscard]] FieldDescription HexText(const char* label, const char* group, std::size_t maxLength,
                                       bool readOnly);
// A read-back display of one register, "%02X" unless told.
[[nodiscard]] FieldDescription Display(const char* label, const char* group, std::uint8_t address,
                                       const char* readButton, const char* format = "%02X");
// The "Select Target Board" radio buttons: item 0 is header 1, item 1 header 2.
[[nodiscard]] FieldDescription HeaderChoice(const char* group, const char* header1, const char* header2);

// ---- Registers and buttons ----
[[nodiscard]] RegisterDescription Register(std::uint8_t address, const char* group, const char* button,
                                           std::uint32_t defaultValue = 0, const char* invalidMessage = "",
                                           bool sixteenBit = false);
[[nodiscard]] ButtonDescription WriteButton(const std::string& label, const std::string& group,
                                            std::vector<std::uint8_t> writes);
[[nodiscard]] ButtonDescription ActionButton(const char* label, const char* group,
                                             std::function<ActionResult(CPageModel&)> action);
// One write button per register button text, in register order (registers sharing a button share it).
void AddWriteButtons(PageDescription& page);
// The read button of every display that has one, in display order.
void AddReadButtons(PageDescription& page);

// ---- Header choice ----
// The header the page's radio buttons choose (1 or 2).
[[nodiscard]] std::uint8_t ChosenHeader(CPageModel& page, std::string_view choiceLabel);
// A change rule: a click on the header radio buttons sets the sheet's target-header number.
void SetSheetHeaderOnChoice(CPageModel& page, std::size_t fieldIndex, std::string_view choiceLabel);

// ---- Resets ----
// Restores the defaults of the page's reset family (the page alone when it has none).
void RestoreFamily(CPageModel& page);
// `GeneralReset` on the target header, then the family's defaults.
[[nodiscard]] ActionResult GeneralResetCommand(CPageModel& page);
// The reset lines of both targets (port 1 bit 8, port 2 bit 0) pulsed with a 200 ms pause, then the
// family's defaults; the first failing step ends it.
[[nodiscard]] ActionResult HardwareResetBothTargets(CPageModel& page);
// The reset line of one header pulsed with a 200 ms pause, then the family's defaults.
[[nodiscard]] ActionResult HardwareResetHeader(CPageModel& page, std::uint8_t header);
// $10 = $00 on the header, then the family's defaults.
[[nodiscard]] ActionResult GeneralResetRegister(CPageModel& page, std::uint8_t header);

// ---- Dividers and read-backs ----
struct DividerLabels {
    const char* required;
    const char* comparison;
    const char* reference;
    const char* m;
    const char* r;
};
// M = trunc(required × 1000 / comparison), R = trunc(reference × 1000 / comparison) into the M and R texts
// ("%d"), or "Error - Invalid M and N result" when a frequency is no number or a result is out of range.
[[nodiscard]] ActionResult CalculateMAndR(CPageModel& page, const DividerLabels& labels, double maxM,
                                          double maxR);
// Reads the registers in the order given with ReadRegister8 and shows each in its displays.
[[nodiscard]] ActionResult ReadRegistersInOrder(CPageModel& page, const std::vector<std::uint8_t>& addresses);

}  // namespace ts8840::devices::parts
