// Compose and decompose of register values over a page description, and the number texts of fields.
#include "devices/page_description.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "kit/hex_text.h"

namespace ts8840::devices {

namespace {

// True when any of the field's spans lies in register `address`. A field without spans belongs to
// no register, so compose and decompose skip it.
bool FieldHasRegister(const FieldDescription& field, std::uint8_t address) {
    return std::any_of(field.spans.begin(), field.spans.end(),
                       [address](const BitSpan& span) { return span.address == address; });
}

// Truncation toward zero into 32 bits; values beyond the range give 0 (they are refused by range checks).
std::int64_t Truncated(double value) {
    // NaN, infinities (a text divided by a zero scale) and magnitudes near the int64 limit are
    // caught here, before the cast. The cast's result would otherwise be undefined.
    if (!std::isfinite(value) || value >= 9.0e18 || value <= -9.0e18) {
        return 0;
    }
    // trunc drops the fraction toward zero: 2.9 gives 2 and -2.9 gives -2.
    return static_cast<std::int64_t>(std::trunc(value));
}

}  // namespace

// A linear search in list order. Null for an address the page does not describe, which GetRegister
// and SetRegister take as a refusal.
const RegisterDescription* PageDescription::FindRegister(std::uint8_t address) const {
    for (const RegisterDescription& reg : registers) {
        if (reg.address == address) {
            return &reg;
        }
    }
    return nullptr;
}

// A register counts as read back when any display shows it, either as its own address or as one of
// its upper bytes.
bool PageDescription::IsReadback(std::uint8_t address) const {
    return std::any_of(fields.begin(), fields.end(), [address](const FieldDescription& field) {
        return field.kind == FieldKind::kDisplay && DisplayHolds(field.readback, address);
    });
}

// twentyBit is tested before sixteenBit, so it decides when both are set.
std::uint32_t RegisterMask(const RegisterDescription& reg) {
    if (reg.twentyBit) {
        return 0xFFFFFu;
    }
    return reg.sixteenBit ? 0xFFFFu : 0xFFu;
}

std::string RegisterText(const RegisterDescription& reg, std::uint32_t value) {
    // The value is masked first, so digits above the register's width never show: 0x1234 in an
    // 8-bit register prints "34".
    const char* format = reg.twentyBit ? "%05X" : (reg.sixteenBit ? "%04X" : "%02X");
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, format, static_cast<unsigned>(value & RegisterMask(reg)));
    return buffer;
}

// The width is the highest code bit any span reaches, not a sum. Spans {valueShift 0, width 8} and
// {valueShift 8, width 5} give 13, and a span that copies bits 0..3 elsewhere adds nothing.
int FieldWidth(const FieldDescription& field) {
    int width = 0;
    for (const BitSpan& span : field.spans) {
        width = std::max(width, span.valueShift + span.width);
    }
    return width;
}

// strtod needs a null-terminated string, hence the copy. It skips leading blanks and stops at the
// first character it cannot use, so "12abc" gives 12 and "abc" gives 0.
double DecimalValue(std::string_view text) {
    const std::string copy(text);
    return std::strtod(copy.c_str(), nullptr);
}

bool IsNumberText(std::string_view text) {
    const std::string copy(text);
    // Leading blanks are refused here because strtod would skip them silently.
    if (copy.empty() || std::isspace(static_cast<unsigned char>(copy.front())) != 0) {
        return false;
    }
    // A character filter first: at least one digit, and only digits, point, signs and exponent
    // letters. "1e" passes it, but strtod stops before the 'e', so the end test below refuses it.
    if (copy.find_first_of("0123456789") == std::string::npos ||
        copy.find_first_not_of("0123456789.+-eE") != std::string::npos) {
        return false;
    }
    char* end = nullptr;
    // The whole text must be consumed and the value finite: "1e999" overflows to infinity and is
    // refused.
    const double value = std::strtod(copy.c_str(), &end);
    return end == copy.c_str() + copy.size() && std::isfinite(value);
}

std::string FormatNumber(const std::string& format, double value) {
    char buffer[64];
    // The conversion letter is the format's last character. An empty format takes the 'd' path.
    const char conversion = format.empty() ? 'd' : format.back();
    if (conversion == 'd') {
        // %d gets an int rounded half away from zero: 2.5 gives "3" and -2.5 gives "-3".
        std::snprintf(buffer, sizeof buffer, format.c_str(), static_cast<int>(std::lround(value)));
    } else if (conversion == 'u' || conversion == 'x' || conversion == 'X') {
        // Unsigned conversions round to long long first, then narrow to unsigned.
        std::snprintf(buffer, sizeof buffer, format.c_str(), static_cast<unsigned>(std::llround(value)));
    } else {
        // Any other conversion (f, g, e) gets the double as it is.
        std::snprintf(buffer, sizeof buffer, format.c_str(), value);
    }
    return buffer;
}

// The position is clamped and taken as an offset from minimum into positionCodes. For example,
// minimum -3 and position 1 give offset 4, so the code is positionCodes[4].
std::uint32_t SliderCode(const SliderSetup& slider, int position) {
    const int clamped = std::clamp(position, slider.minimum, slider.maximum);
    const auto offset = static_cast<std::size_t>(clamped - slider.minimum);
    if (offset < slider.positionCodes.size()) {
        return slider.positionCodes[offset];
    }
    // Reached without a table, and also for positions past the end of a shorter table: the clamped
    // position is its own code.
    return static_cast<std::uint32_t>(clamped);
}

// Three sources, in this order: the positionOfCode hook (clamped), then the first position whose
// table code matches, then the code itself, clamped.
int SliderPositionOfCode(const SliderSetup& slider, std::uint32_t code) {
    if (slider.positionOfCode) {
        return std::clamp(slider.positionOfCode(code), slider.minimum, slider.maximum);
    }
    if (!slider.positionCodes.empty()) {
        for (std::size_t i = 0; i < slider.positionCodes.size(); ++i) {
            if (slider.positionCodes[i] == code) {
                return slider.minimum + static_cast<int>(i);
            }
        }
        // A code that no position has puts the slider at its minimum.
        return slider.minimum;
    }
    // Without a table, code 5 on a 0..3 slider gives position 3.
    return std::clamp(static_cast<int>(code), slider.minimum, slider.maximum);
}

std::string SliderText(const SliderSetup& slider, int position, bool decomposed) {
    // The decompose format lets a value set from a register show differently (for example with
    // more decimals) than one set while scrolling.
    const std::string& format =
        decomposed && !slider.decomposeFormat.empty() ? slider.decomposeFormat : slider.textFormat;
    // With scale 0.5 and valueOffset -10, position 14 shows (14 - 10) × 0.5 = 2.
    return FormatNumber(format, (position + slider.valueOffset) * slider.scale);
}

// The inverse of SliderText. With scale 0.5 and valueOffset -10, "2" gives trunc(2 / 0.5 + 10) =
// 14.
std::optional<int> SliderPositionOfText(const SliderSetup& slider, std::string_view text) {
    if (slider.positionOfText) {
        return slider.positionOfText(text);
    }
    // An empty text puts the slider at 0, or at the nearer end of the range when 0 lies outside
    // it.
    if (text.empty()) {
        return std::clamp(0, slider.minimum, slider.maximum);
    }
    const std::int64_t position = Truncated(DecimalValue(text) / slider.scale - slider.valueOffset);
    // The slider control clamps what it is given.
    return static_cast<int>(std::clamp<std::int64_t>(position, slider.minimum, slider.maximum));
}

// Gives the code before any invertedWhen complement, which ComposeRegister adds. Only a slider
// whose text fails its check makes it fail.
bool FieldCode(const FieldDescription& field, const FieldValue& value, std::uint32_t* code) {
    std::uint32_t result = 0;
    switch (field.kind) {
        case FieldKind::kCheckBox:
            result = value.check != 0 ? 1 : 0;
            break;
        case FieldKind::kList:
            // An index out of range (-1 for none) composes the kept code, so a code that matched
            // no item is written back unchanged.
            if (value.index >= 0 && static_cast<std::size_t>(value.index) < field.items.size()) {
                result = field.items[static_cast<std::size_t>(value.index)].code;
            } else {
                result = value.keptCode;
            }
            break;
        case FieldKind::kSlider:
            // The code comes from the edit's text rather than the slider's position, so values
            // between positions survive.
            if (field.slider.codeFromText) {
                if (field.slider.check && !field.slider.check(value.text)) {
                    return false;
                }
                // Without codeOfText, the text "7.5" with scale 0.5 gives trunc(15) = 15.
                result = field.slider.codeOfText ? field.slider.codeOfText(value.text)
                                                 : static_cast<std::uint32_t>(Truncated(
                                                       DecimalValue(value.text) / field.slider.scale));
            } else {
                result = SliderCode(field.slider, value.position);
            }
            break;
        case FieldKind::kEdit:
            // Hex edits parse their digits through kit::HexTextValue. A non-numeric edit composes
            // 0.
            if (field.edit.numeric && field.edit.hexNumber) {
                result = kit::HexTextValue(value.text);
            } else {
                result =
                    field.edit.numeric ? static_cast<std::uint32_t>(Truncated(DecimalValue(value.text))) : 0;
            }
            break;
        case FieldKind::kDisplay:
            result = 0;
            break;
    }
    // The complement is limited to the field's width: a checked 1-bit inverted box gives ~1 & 1 =
    // 0.
    if (field.inverted) {
        result = ~result & LowBits(FieldWidth(field));
    }
    *code = result;
    return true;
}

// Starts from the current value, so parts the code does not set stay as they are (a non-numeric
// edit's text, a display's text).
FieldValue FieldValueOfCode(const FieldDescription& field, const FieldValue& current, std::uint32_t code) {
    FieldValue value = current;
    if (field.inverted) {
        // The fixed inversion is undone first, so the cases below work on the plain code.
        code = ~code & LowBits(FieldWidth(field));
    }
    switch (field.kind) {
        case FieldKind::kCheckBox:
            value.check = code != 0 ? 1 : 0;
            break;
        case FieldKind::kList: {
            const auto found = std::find_if(field.items.begin(), field.items.end(),
                                            [code](const ListItem& item) { return item.code == code; });
            if (found != field.items.end()) {
                value.index = static_cast<int>(found - field.items.begin());
                value.keptCode = code;
            } else if (field.unmatched == UnmatchedCode::kSelectNoneKeepCode) {
                value.index = -1;
                value.keptCode = code;
            } else {
                value.index = 0;
                value.keptCode = field.items.empty() ? 0 : field.items.front().code;
            }
            break;
        }
        case FieldKind::kSlider:
            // The edit is refreshed with the decompose format so that it matches the new position.
            value.position = SliderPositionOfCode(field.slider, code);
            value.text = SliderText(field.slider, value.position, true);
            break;
        case FieldKind::kEdit:
            if (field.edit.numeric) {
                // Only numeric edits change; the code is printed with numberFormat.
                value.text = FormatNumber(field.edit.numberFormat, static_cast<double>(code));
            }
            break;
        case FieldKind::kDisplay:
            break;
    }
    return value;
}

// Precondition: `values` holds one entry per page field, in field order. Each field with bits in
// `address` puts its code in place span by span, and bits that no field covers stay 0.
bool ComposeRegister(const PageDescription& page, const std::vector<FieldValue>& values, std::uint8_t address,
                     std::uint32_t* registerValue) {
    std::uint32_t result = 0;
    for (std::size_t i = 0; i < page.fields.size(); ++i) {
        const FieldDescription& field = page.fields[i];
        if (!FieldHasRegister(field, address)) {
            continue;
        }
        std::uint32_t code = 0;
        if (!FieldCode(field, values[i], &code)) {
            return false;
        }
        // The invertedWhen complement comes on top of the fixed inversion FieldCode has already
        // applied.
        if (InvertedNow(page, field, values)) {
            code = ~code & LowBits(FieldWidth(field));
        }
        for (const BitSpan& span : field.spans) {
            if (span.address == address) {
                // For example, a span with lowBit 3, width 2 and valueShift 8, and code 0x0300:
                // (0x0300 >> 8) & 3 = 3, moved to bits 4..3, gives 0x18.
                result |= ((code >> span.valueShift) & LowBits(span.width)) << span.lowBit;
            }
        }
    }
    *registerValue = result;
    return true;
}

// For each field, the code is rebuilt from its present value, its spans in this register are
// overwritten from registerValue, and the result goes back through FieldValueOfCode.
void DecomposeRegister(const PageDescription& page, std::vector<FieldValue>& values, std::uint8_t address,
                       std::uint32_t registerValue) {
    for (std::size_t i = 0; i < page.fields.size(); ++i) {
        const FieldDescription& field = page.fields[i];
        if (!FieldHasRegister(field, address)) {
            continue;
        }
        // Start from the field's present code so that bits held in other registers stay; a text that fails
        // its check counts as code 0 there.
        std::uint32_t code = 0;
        if (!FieldCode(field, values[i], &code)) {
            code = 0;
        }
        // The box is looked up in `values` as updated so far. A box earlier in the field list that
        // lives in this register therefore already has its new state.
        const bool invertedNow = InvertedNow(page, field, values);
        const std::uint32_t widthMask = LowBits(FieldWidth(field));
        // The code is complemented so that it has the same sense as the register bits spliced in
        // below. The complement is undone when the code is passed on.
        if (invertedNow) {
            code = ~code & widthMask;
        }
        for (const BitSpan& span : field.spans) {
            if (span.address == address) {
                const std::uint32_t mask = LowBits(span.width) << span.valueShift;
                code = (code & ~mask) |
                       (((registerValue >> span.lowBit) & LowBits(span.width)) << span.valueShift);
            }
        }
        // FieldValueOfCode gets the code without the invertedWhen complement and removes the fixed
        // inversion itself.
        values[i] = FieldValueOfCode(field, values[i], invertedNow ? ~code & widthMask : code);
    }
}

// The first check box with that label decides. No such box, or `values` shorter than the field
// list, gives false.
bool InvertedNow(const PageDescription& page, const FieldDescription& field,
                 const std::vector<FieldValue>& values) {
    if (field.invertedWhen.empty()) {
        return false;
    }
    for (std::size_t i = 0; i < page.fields.size() && i < values.size(); ++i) {
        const FieldDescription& box = page.fields[i];
        if (box.kind == FieldKind::kCheckBox && box.label == field.invertedWhen) {
            return values[i].check != 0;
        }
    }
    return false;
}

bool DisplayHolds(const ReadbackSetup& readback, std::uint8_t address) {
    return readback.address == address ||
           std::find(readback.upperAddresses.begin(), readback.upperAddresses.end(), address) !=
               readback.upperAddresses.end();
}

// Only a display of several registers merges bytes. Its shown text is parsed as hex and the byte
// for `address` is replaced. With address $D0 and upper {$D1, $D2}, $D2 gives shift 16, so
// "123456" with byte 0xAB becomes 0xAB3456.
std::uint32_t DisplayValueWithByte(const ReadbackSetup& readback, const std::string& shown,
                                   std::uint8_t address, std::uint32_t byte) {
    if (readback.upperAddresses.empty()) {
        // A display of one register shows the new value as it is.
        return byte;
    }
    std::uint32_t value = static_cast<std::uint32_t>(std::strtoul(shown.c_str(), nullptr, 16));
    int shift = 0;
    if (address != readback.address) {
        const auto found = std::find(readback.upperAddresses.begin(), readback.upperAddresses.end(), address);
        shift = 8 * static_cast<int>(found - readback.upperAddresses.begin() + 1);
    }
    value = (value & ~(0xFFu << shift)) | ((byte & 0xFFu) << shift);
    return value;
}

// Precision turns decimals into integers before the multiple test. With maximum 31.5, step 0.5 and
// precision 10, "3.5" gives 35, a multiple of 5, and passes; "3.2" gives 32 and fails.
std::function<bool(std::string_view)> ScaledTextCheck(double maximum, double step, double precision) {
    return [maximum, step, precision](std::string_view text) {
        const double value = text.empty() ? 0.0 : DecimalValue(text);
        // The negated comparison also refuses NaN.
        if (!(value >= 0.0 && value <= maximum)) {
            return false;
        }
        const std::int64_t scaled = Truncated(value * precision);
        const std::int64_t unit = Truncated(step * precision);
        // A zero unit (a step below 1 / precision) refuses every text.
        return unit != 0 && scaled % unit == 0;
    };
}

}  // namespace ts8840::devices
