// Tests of the run-time formatting of script strings: every type letter, flags, widths and precisions, and
// hostile strings that must never reach printf as a format.
#include "script/script_format.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace ts8840::script {
namespace {

// One row of the formatting table. text is the script string, value is the 16-bit word it shows,
// format is passed through as the third argument, and expected is the exact result. name becomes
// the test's name, so it must be unique within its instantiation and hold only letters and digits.
struct TextCase {
    const char* name;
    std::string text;
    std::uint16_t value;
    bool format;
    std::string expected;
};

// gtest finds this through argument lookup, so a failing row is printed by its name rather than as
// a dump of its fields.
void PrintTo(const TextCase& row, std::ostream* os) {
    *os << row.name;
}

class FormatScriptStringTest : public ::testing::TestWithParam<TextCase> {};

// Each row makes one call with its text, value and flag, and compares the whole returned string.
TEST_P(FormatScriptStringTest, Formats) {
    const TextCase& row = GetParam();
    EXPECT_EQ(FormatScriptString(row.text, row.value, row.format), row.expected);
}

// These rows format. For q the expectations fit the signed value divided by 32767: 16384 gives
// 0.50002, shown as " 0.50", and 0x8000 gives -32768/32767 = -1.000031. For b the width counts
// digits and is raised to the highest set bit, so 5 at width 2 is "101". With no width, zero,
// above 16 or huge it is 16, and 0x1234 at width 4 gives thirteen digits. d and f read the word as
// signed, so 0xFFFF is -1. c takes the low byte and leaves out a zero byte. Only the first
// conversion is formatted: later ones, %n included, are copied as text, while "%%" still gives one
// '%'. With the flag clear the text comes back as given.
INSTANTIATE_TEST_SUITE_P(
    Letters, FormatScriptStringTest,
    ::testing::Values(
        TextCase{"Q15Half", "%5.2q", 16384, true, " 0.50"},
        TextCase{"Q15Minimum", "%q", 0x8000, true, "-1.000031"},
        TextCase{"Q15Maximum", "%.3q", 32767, true, "1.000"}, TextCase{"BinaryWidth", "%4b", 5, true, "0101"},
        TextCase{"BinaryWidthRaisedToHighestBit", "%2b", 5, true, "101"},
        TextCase{"BinaryDefaultWidth", "%b", 5, true, "0000000000000101"},
        TextCase{"BinaryWidthZero", "%0b", 3, true, "0000000000000011"},
        TextCase{"BinaryWidthAbove16", "%17b", 1, true, "0000000000000001"},
        TextCase{"BinaryHugeWidth", "%123456789012b", 1, true, "0000000000000001"},
        TextCase{"BinaryWithText", "bits=%4b.", 0x1234, true, "bits=1001000110100."},
        TextCase{"BinaryZero", "%3b", 0, true, "000"}, TextCase{"SignedDecimal", "%d", 0xFFFF, true, "-1"},
        TextCase{"DecimalWidth", "[%5d]", 42, true, "[   42]"},
        TextCase{"DecimalLeft", "[%-5d]", 42, true, "[42   ]"}, TextCase{"DecimalPlus", "%+d", 7, true, "+7"},
        TextCase{"DecimalZeroPadded", "%05d", 0xFFFE, true, "-0002"},
        TextCase{"DecimalTwoDigitWidth", "%12d", 1, true, "           1"},
        TextCase{"FloatOfSignedValue", "%f", 0xFFFF, true, "-1.000000"},
        TextCase{"FloatPrecision", "%.1f", 3, true, "3.0"},
        TextCase{"FloatZeroPadded", "%08.2f", 0xFFFF, true, "-0001.00"},
        TextCase{"FloatLeft", "[%-7.1f]", 2, true, "[2.0    ]"},
        TextCase{"FloatPlus", "%+.0f", 5, true, "+5"}, TextCase{"FloatSpace", "% .0f", 5, true, " 5"},
        TextCase{"FloatAlternate", "%#.0f", 5, true, "5."}, TextCase{"HexUpper", "%X", 0xBEEF, true, "BEEF"},
        TextCase{"HexLowerPadded", "%04x", 0x1F, true, "001f"},
        TextCase{"HexAlternate", "%#x", 255, true, "0xff"}, TextCase{"Unsigned", "%u", 0xFFFF, true, "65535"},
        TextCase{"Char", "%c", 65, true, "A"}, TextCase{"CharWidth", "[%3c]", 66, true, "[  B]"},
        TextCase{"CharLowByte", "%c", 0x141, true, "A"}, TextCase{"CharZeroLeftOut", "a%cb", 0, true, "ab"},
        TextCase{"TextAroundConversion", "Value = %d units", 12, true, "Value = 12 units"},
        TextCase{"NoConversion", "hello", 7, true, "hello"},
        TextCase{"FormatFlagClear", "%d %s", 5, false, "%d %s"},
        TextCase{"PercentEscape", "100%% done", 0, true, "100% done"},
        TextCase{"PercentAfterConversion", "%d%%", 5, true, "5%"},
        TextCase{"SecondConversionIsText", "%d %s", 5, true, "5 %s"},
        TextCase{"WriteConversionIsText", "%x then %n", 255, true, "ff then %n"},
        TextCase{"ManyConversionsAreText", "%u%s%s%s%n%p", 1, true, "1%s%s%s%n%p"}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

// These rows are refused whole, with the string quoted in the message. They have a letter outside
// the accepted set (s, n, p, o, e), a star width or precision, a length modifier, a positional
// argument, no letter, or junk before the letter. Three-digit widths and precisions are refused,
// while the two-digit "%12d" above passes; b differs, its huge width being cut to 16. In "50% off"
// the space is taken as a flag, as in "% .0f", so 'o' becomes the letter.
INSTANTIATE_TEST_SUITE_P(
    Invalid, FormatScriptStringTest,
    ::testing::Values(
        TextCase{"String", "%s", 1, true, "Error: Invalid type specifier in string '%s'"},
        TextCase{"Write", "count%n", 1, true, "Error: Invalid type specifier in string 'count%n'"},
        TextCase{"Pointer", "%p", 1, true, "Error: Invalid type specifier in string '%p'"},
        TextCase{"StarWidth", "%*d", 1, true, "Error: Invalid type specifier in string '%*d'"},
        TextCase{"StarPrecision", "%.*f", 1, true, "Error: Invalid type specifier in string '%.*f'"},
        TextCase{"LengthModifier", "%ld", 1, true, "Error: Invalid type specifier in string '%ld'"},
        TextCase{"NoLetter", "50%", 1, true, "Error: Invalid type specifier in string '50%'"},
        TextCase{"DigitsOnly", "%5", 1, true, "Error: Invalid type specifier in string '%5'"},
        TextCase{"JunkBeforeLetter", "%5,d", 1, true, "Error: Invalid type specifier in string '%5,d'"},
        TextCase{"PositionalArgument", "%1$d", 1, true, "Error: Invalid type specifier in string '%1$d'"},
        TextCase{"WidthOfThreeDigits", "%100d", 1, true, "Error: Invalid type specifier in string '%100d'"},
        TextCase{"PrecisionOfThreeDigits", "%.100f", 1, true,
                 "Error: Invalid type specifier in string '%.100f'"},
        TextCase{"Octal", "%o", 1, true, "Error: Invalid type specifier in string '%o'"},
        TextCase{"Exponent", "%e", 1, true, "Error: Invalid type specifier in string '%e'"},
        TextCase{"LetterAfterSpaceFlag", "50% off", 1, true,
                 "Error: Invalid type specifier in string '50% off'"}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

// One row for the default text of the value-entry dialog: text is the script string, value is the
// word, and expected is the text offered.
struct ValueCase {
    const char* name;
    std::string text;
    std::uint16_t value;
    std::string expected;
};

void PrintTo(const ValueCase& row, std::ostream* os) {
    *os << row.name;
}

class FormatScriptStringValueTest : public ::testing::TestWithParam<ValueCase> {};

// A single call with the string and value; the whole returned text is compared.
TEST_P(FormatScriptStringValueTest, GivesTheDefaultEntry) {
    const ValueCase& row = GetParam();
    EXPECT_EQ(FormatScriptStringValue(row.text, row.value), row.expected);
}

// Defaults by letter. With no conversion, or only "%%", the value is given in decimal, and so it
// is for u and c: 65 gives "65", not "A". x and X give "$" and hex digits in the letter's case, f
// and q give capitals, and any width is ignored. b gives "0b" and digits under the same width
// rules as formatting. d is refused here, though formatting accepts it.
INSTANTIATE_TEST_SUITE_P(
    Letters, FormatScriptStringValueTest,
    ::testing::Values(ValueCase{"NoConversion", "enter a value", 7, "7"},
                      ValueCase{"Unsigned", "%u", 0xFFFF, "65535"}, ValueCase{"Char", "%c", 65, "65"},
                      ValueCase{"HexLower", "%x", 0x1F, "$1f"},
                      ValueCase{"HexUpperIgnoresWidth", "%04X", 0xAB, "$AB"},
                      ValueCase{"Float", "%f", 0x1F, "$1F"}, ValueCase{"Q15", "%5.2q", 0x4000, "$4000"},
                      ValueCase{"Binary", "%4b", 5, "0b0101"},
                      ValueCase{"BinaryDefaultWidth", "%b", 1, "0b0000000000000001"},
                      ValueCase{"EscapedPercentOnly", "50%% of", 3, "3"},
                      ValueCase{"Decimal", "%d", 5, "Error: Invalid type specifier in string '%d'"},
                      ValueCase{"String", "%s", 5, "Error: Invalid type specifier in string '%s'"},
                      ValueCase{"NoLetter", "100%", 5, "Error: Invalid type specifier in string '100%'"},
                      ValueCase{"StarWidth", "%*x", 5, "Error: Invalid type specifier in string '%*x'"}),
    [](const ::testing::TestParamInfo<ValueCase>& info) { return std::string(info.param.name); });

// One row: the string, and the letter expected from it, or '\0' when none is found.
struct LetterCase {
    const char* name;
    std::string text;
    char letter;
};

void PrintTo(const LetterCase& row, std::ostream* os) {
    *os << row.name;
}

class ScriptTypeLetterTest : public ::testing::TestWithParam<LetterCase> {};

TEST_P(ScriptTypeLetterTest, FindsTheLetter) {
    EXPECT_EQ(ScriptTypeLetter(GetParam().text), GetParam().letter);
}

// The letter is the first letter after the first unescaped '%'. Other characters on the way are
// skipped, so "%*x" gives 'x', and the letter is not judged, so "%ld" gives 'l'. "%%" pairs are
// passed over. A '%' ending the string, or no '%' at all, gives '\0'.
INSTANTIATE_TEST_SUITE_P(
    Letters, ScriptTypeLetterTest,
    ::testing::Values(LetterCase{"Q15", "%5.2q", 'q'}, LetterCase{"NoPercent", "abc", '\0'},
                      LetterCase{"NoLetter", "50%", '\0'}, LetterCase{"AfterText", "x %d", 'd'},
                      LetterCase{"EscapedPercent", "%%d", '\0'},
                      LetterCase{"AfterEscapedPercent", "100%% at %x", 'x'},
                      LetterCase{"FirstLetterAfterJunk", "%*x", 'x'},
                      LetterCase{"LengthModifier", "%ld", 'l'}),
    [](const ::testing::TestParamInfo<LetterCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ts8840::script
