// The hexadecimal text helpers: what they accept, the values they give, and the padding.
#include "kit/hex_text.h"

#include <gtest/gtest.h>

#include <ostream>

namespace ts8840::kit {
namespace {

struct HexCase {
    const char* name;
    friend void PrintTo(const HexCase& c, std::ostream* os) { *os << c.name; }
    const char* text;
    bool isHex;
    std::uint32_t value;
};

class HexTextTest : public ::testing::TestWithParam<HexCase> {};

TEST_P(HexTextTest, ChecksAndConverts) {
    const HexCase& c = GetParam();
    EXPECT_EQ(IsHexText(c.text), c.isHex);
    EXPECT_EQ(HexTextValue(c.text), c.value);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, HexTextTest,
    ::testing::Values(
        HexCase{"Empty", "", true, 0x0}, HexCase{"Digits", "1234", true, 0x1234},
        HexCase{"Capitals", "ABCDEF", true, 0xABCDEF},
        // lower case is refused by the check but still has its ordinary value
        HexCase{"LowerCase", "1f", false, 0x1F}, HexCase{"LowerCaseMixed", "aB", false, 0xAB},
        // other characters are not refused by the conversion: 'G' folds to 16 & 15 = 0, ' ' to -16 & 15 = 0
        HexCase{"LetterG", "G", false, 0x0}, HexCase{"Space", "1 2", false, 0x102}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HexTextPadding, PadsToTheRegisterWidth) {
    EXPECT_EQ(PadHexText("", true), "0000");
    EXPECT_EQ(PadHexText("5", true), "0005");
    EXPECT_EQ(PadHexText("AB", true), "00AB");
    EXPECT_EQ(PadHexText("ABC", true), "0ABC");
    EXPECT_EQ(PadHexText("12345", true), "12345");
    EXPECT_EQ(PadHexText("", false), "00");
    EXPECT_EQ(PadHexText("5", false), "05");
    EXPECT_EQ(PadHexText("FF", false), "FF");
    EXPECT_EQ(PadHexText("123", false), "123");
}

TEST(HexTextPadding, ShowsRegisterValuesInCapitals) {
    EXPECT_EQ(RegisterValueText(0xAB, true), "00AB");
    EXPECT_EQ(RegisterValueText(5, false), "05");
    EXPECT_EQ(RegisterValueText(0, true), "0000");
    EXPECT_EQ(RegisterValueText(0xBEEF, true), "BEEF");
}

TEST(DecimalText, AcceptsDigitsAndPoints) {
    EXPECT_TRUE(IsDecimalText(""));
    EXPECT_TRUE(IsDecimalText("12.5"));
    EXPECT_FALSE(IsDecimalText("-1"));
    EXPECT_FALSE(IsDecimalText("1e3"));
}

}  // namespace
}  // namespace ts8840::kit
