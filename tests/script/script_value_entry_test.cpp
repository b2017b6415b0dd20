// Tests of the value-entry dialog's reading of what was typed: the three notations, the range, and which
// texts ask again and which abort the script.
#include "script/script_value_entry.h"

#include <gtest/gtest.h>

#include <ostream>

namespace ts8840::script {
namespace {

// One row of the table. name is only used to label the case in the test output. value is checked
// only when the verdict is kAccepted, so rejected rows carry 0.
struct EntryCase {
    const char* name;
    const char* text;
    EntryVerdict verdict;
    std::uint16_t value;
};

// Googletest calls this to print a parameter, so failure messages and case labels show the row's
// name instead of raw struct bytes.
void PrintTo(const EntryCase& row, std::ostream* os) {
    *os << row.name;
}

class EntryValueTest : public ::testing::TestWithParam<EntryCase> {};

// Parses the text alone, with no dialog. The verdict decides between accepting the value, asking
// again or aborting.
TEST_P(EntryValueTest, IsReadAsTheDialogReadsIt) {
    const EntryResult result = ParseEntryValue(GetParam().text);
    EXPECT_EQ(result.verdict, GetParam().verdict);
    // A rejected text has no meaningful value, so the value is compared only for accepted rows.
    if (GetParam().verdict == EntryVerdict::kAccepted) {
        EXPECT_EQ(result.value, GetParam().value);
    }
}

// The rows fix these rules. "$" (even repeated) and a lower-case "0x" mean hexadecimal, while "0X"
// is no prefix and reads as a bad integer. Hexadecimal and decimal both stop at 0xFFFF. Blanks
// around a decimal are allowed, but not between two numbers. A negative decimal becomes its two's
// complement: -5 gives 65536-5 = 65531 = 0xFFFB, and -32677 gives 32859 = 0x805B. That is the
// lowest accepted, since -32678 and -32768 are out of range. Empty text, "0b0101", "5-" and "-"
// are all not integers.
INSTANTIATE_TEST_SUITE_P(
    Texts, EntryValueTest,
    ::testing::Values(EntryCase{"DollarHex", "$1F", EntryVerdict::kAccepted, 31},
                      EntryCase{"DollarHexLowerCase", "$1f", EntryVerdict::kAccepted, 31},
                      EntryCase{"SeveralDollars", "$$1F", EntryVerdict::kAccepted, 31},
                      EntryCase{"ZeroXHex", "0x1f", EntryVerdict::kAccepted, 31},
                      EntryCase{"ZeroXHexWithMoreZeros", "0x001F", EntryVerdict::kAccepted, 31},
                      EntryCase{"ZeroXZero", "0x0", EntryVerdict::kAccepted, 0},
                      EntryCase{"LargestHex", "$FFFF", EntryVerdict::kAccepted, 0xFFFF},
                      EntryCase{"HexTooLarge", "$10000", EntryVerdict::kOutOfRange, 0},
                      EntryCase{"VeryLongHexIsOutOfRange", "$123456789ABCDEF0123", EntryVerdict::kOutOfRange,
                                0},
                      EntryCase{"DollarNotHex", "$XYZ", EntryVerdict::kNotHexadecimal, 0},
                      EntryCase{"ZeroXNotHex", "0x1G", EntryVerdict::kNotHexadecimal, 0},
                      EntryCase{"DefaultOfABinaryString", "0b0101", EntryVerdict::kNotInteger, 0},
                      EntryCase{"Decimal", "1234", EntryVerdict::kAccepted, 1234},
                      EntryCase{"DecimalWithBlanks", "  77 ", EntryVerdict::kAccepted, 77},
                      EntryCase{"LargestDecimal", "65535", EntryVerdict::kAccepted, 0xFFFF},
                      EntryCase{"DecimalTooLarge", "70000", EntryVerdict::kOutOfRange, 0},
                      EntryCase{"NegativeIsTwosComplement", "-5", EntryVerdict::kAccepted, 0xFFFB},
                      EntryCase{"LowestAccepted", "-32677", EntryVerdict::kAccepted, 0x805B},
                      EntryCase{"BelowTheLowest", "-32678", EntryVerdict::kOutOfRange, 0},
                      EntryCase{"MinusFullRange", "-32768", EntryVerdict::kOutOfRange, 0},
                      EntryCase{"HugeDecimal", "99999999999999999999", EntryVerdict::kOutOfRange, 0},
                      EntryCase{"LetterInDecimal", "12a", EntryVerdict::kNotInteger, 0},
                      EntryCase{"UpperCaseZeroXIsNoPrefix", "0X1F", EntryVerdict::kNotInteger, 0},
                      EntryCase{"Empty", "", EntryVerdict::kNotInteger, 0},
                      EntryCase{"TwoNumbers", "1 2", EntryVerdict::kNotInteger, 0},
                      EntryCase{"MinusAfterTheNumber", "5-", EntryVerdict::kNotInteger, 0},
                      EntryCase{"MinusAlone", "-", EntryVerdict::kNotInteger, 0}));

}  // namespace
}  // namespace ts8840::script
