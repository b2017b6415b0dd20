// The console's device page commands on the emulated kit through the real binding, with the QX210 chip
// model on header 1 (the emulated kit's default): pages, show, set, press, reg, setreg and writeall.
#include "devices/console_device_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "devices/page_model.h"
#include "tests/devices/recording_host.h"
#include "tests/support/emulated_kit.h"

namespace ts8840::devices {
namespace {

using ts8840::testing::EmulatedKitSession;

// The fixture has a running emulated kit with the QX210 emulated chip on header 1. Its console's
// sleep callback only appends each requested wait to m_sleeps.
class DeviceConsole : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(EmulatedKitSession::OpenRunning(m_kit));
        kitsim_set_timeout_scale(0.01);
        // kitsim_set_target_chip returns 1 when it accepts the chip name.
        ASSERT_EQ(kitsim_set_target_chip(1, "qx210"), 1);
    }

    // Runs console lines and gives what they printed.
    std::string Run(const std::vector<std::string>& lines) {
        // All lines print into one stream, so a test compares the whole output of a sequence at
        // once.
        std::ostringstream out;
        for (const std::string& line : lines) {
            std::vector<std::string> words = SplitConsoleWords(line);
            // The first word is the command and the rest are its arguments.
            const std::string command = words.front();
            words.erase(words.begin());
            // m_lastStatus keeps only the status of the last line run.
            m_lastStatus = RunDeviceCommand(m_console, command, words, out);
        }
        return out.str();
    }

    EmulatedKitSession m_session;
    kit::CKitInterface m_kit;
    std::vector<int> m_sleeps;
    // m_console is declared after m_kit and m_sleeps, so both exist when its initialiser uses
    // them.
    CDeviceConsole m_console{m_kit, [this](int ms) { m_sleeps.push_back(ms); }};
    DeviceCommandStatus m_lastStatus = DeviceCommandStatus::kDone;
};

TEST_F(DeviceConsole, PagesListsKeysAndTabTitles) {
    // Each line is the page key, two blanks and the tab title, covering every chip family's pages
    // in catalogue order.
    EXPECT_EQ(Run({"pages"}),
              "qx210-1  QX210\\QX215 (1)\n"
              "qx210-2  QX210\\QX215 (2)\n"
              "qx340-1  QX340 Regs ($01-$06)\n"
              "qx340-2  QX340 Regs ($07-$08, $F2-$F8)\n"
              "qx250  QX250(W) Regs ($02-$08)\n"
              "qx260-hwire  H-Wire Control\n"
              "qx260-1  Reg 1\n"
              "qx260-2  Reg 2\n"
              "qx520  Registers\n"
              "qx530  Registers\n"
              "qx540-hwire  H-Wire Control\n"
              "qx540-1  Registers 1\n"
              "qx540-2  Registers 2\n"
              "pll-regs  Register Control\n"
              "pll-control  PLL Control\n"
              "pll-memory  Program Serial Memory\n"
              "pll-filter  PLL Loop Filter\n"
              "pll-calc  PLLs Calc\n");
}

TEST_F(DeviceConsole, FreshFirstPageShowsItsDefaults) {
    // Each field prints as its label, " = " and its value text. Empty edit fields print nothing
    // after the sign.
    EXPECT_EQ(Run({"show qx210-1"}),
              "Bias Generator = 0\n"
              "IF Control: = IF<75MHz\n"
              "Rx Output Mode Ctrl: = IQ Mode\n"
              "NR Magnitude: = NR Maximum (00b)\n"
              "VCO Buffer = 0\n"
              "VCO NR Amp = 0\n"
              "PLL = 0\n"
              "Charge Pump = 0\n"
              "M= = 192\n"
              "N= = 1800\n"
              "Required Frequency: = 180\n"
              "Comparison Frequency: = 100\n"
              "Reference Frequency: = 19.2\n"
              "General Ctrl Reg ($E1) = 00\n"
              "Rx Control Reg ($E2) = 00\n"
              "Rx Mode Reg ($E3) = 00\n"
              "Tx Control Reg ($E4) = 00\n"
              "Tx Mode Reg ($E5) = 00\n"
              "Tx Gain Reg ($E6) = 00\n"
              "PLL M Div ($D0) = 00\n"
              "PLL M Div ($D1) = 00\n"
              "PLL N Div ($D2) = 00\n"
              "PLL N Div ($D3) = 00\n"
              "N PLL Lock Status: = 0\n"
              "Reg Address 0x = \n"
              "Reg Value 0x = \n");
    // Quoted labels keep their blanks and dots. The slider and its dB edit both show 0, and the
    // list shows its item text.
    EXPECT_EQ(Run({"show qx210-2 \"VGA Atten.\"", "show qx210-2 \"VGA Atten. dB\"",
                   "show qx210-2 \"RF LO Divider:\""}),
              "0\n0\n/2\n");
}

TEST_F(DeviceConsole, DividerWriteLocksTheEmulatedPll) {
    // Each successful set and press prints ok. After the divider write, the PLL check box has put
    // 0x80 into the chip's $21.
    EXPECT_EQ(Run({"set qx210-1 PLL 1", "press qx210-1 \"Write PLL M and N Div Reg\"",
                   "press qx210-1 \"Read N PLL Lock Status\"", "show qx210-1 \"N PLL Lock Status:\""}),
              "ok\nok\nok\n1\n");
    EXPECT_EQ(kitsim_get_register(1, 0x21), 0x80);
    // 19.2 MHz × 20000 / 192 = 2000 MHz lies above the VCO's range: no lock.
    EXPECT_EQ(
        Run({"set qx210-1 \"Required Frequency:\" 2000", "press qx210-1 \"Calculate M and N\"",
             "show qx210-1 N=", "press qx210-1 \"Write PLL M and N Div Reg\"", "press qx210-1 \"Read $D1\"",
             "show qx210-1 \"PLL M Div ($D1)\"", "show qx210-1 \"N PLL Lock Status:\""}),
        "ok\nok\n20000\nok\nok\n80\n0\n");
}

TEST_F(DeviceConsole, ReadBackRegistersReflectTheControlRegisters) {
    // The two page-2 settings reach the chip with the Rx control write, and page 1's read of $E2
    // shows them as 84.
    EXPECT_EQ(Run({"set qx210-2 \"Rx 1st Mixer\" 1", "set qx210-2 \"RF LO Divider:\" /4",
                   "press qx210-2 \"Write Rx Ctrl Reg\"", "press qx210-1 \"Read $E2\"",
                   "show qx210-1 \"Rx Control Reg ($E2)\""}),
              "ok\nok\nok\nok\n84\n");
}

TEST_F(DeviceConsole, MessagesPrintAsThePageShowsThem) {
    // Each refusal prints the page's message. 50 dB is refused and the slider shows 8, the top of
    // its range. The Rx Mode write and reg of $13 both print the invalid-value message. The
    // address "1g" is refused when typed and again when pressed. A zero comparison frequency
    // passes set but makes Calculate fail.
    EXPECT_EQ(Run({"set qx210-2 \"VGA Atten. dB\" 50", "show qx210-2 \"VGA Atten.\"",
                   "press qx210-2 \"Write Rx Mode Reg\"", "reg qx210-2 13",
                   "set qx210-1 \"Reg Address 0x\" 1g", "press qx210-1 \"Write Register\"",
                   "set qx210-1 \"Comparison Frequency:\" 0", "press qx210-1 \"Calculate M and N\""}),
              "Error - Invalid VGA Atten. Value\n8\n"
              "Error - Invalid Rx Mode Register Value\n"
              "Error - Invalid Rx Mode Register Value\n"
              "Error - Invalid H-WIRE Reg Address\n"
              "Error - Invalid H-WIRE Reg Address\n"
              "ok\n"
              "Error - Invalid M and N result\n");
    // Nothing reached the chip's $13.
    EXPECT_EQ(kitsim_get_register(1, 0x13), 0);
}

TEST_F(DeviceConsole, RegAndSetregComposeAndDecompose) {
    // reg prints a shadow as two hex digits, so $20 shows M's default 192 as C0. After setreg puts
    // 0xA5 in $21, M= reads 1472, which is 0x5C0: the 5 from $21's low bits sits above $20's 0xC0.
    // A value that matches no list item shows as an empty line.
    EXPECT_EQ(
        Run({"reg qx210-1 20", "setreg qx210-1 21 a5", "reg qx210-1 21",
             "show qx210-1 M=", "show qx210-1 \"Charge Pump\"", "setreg qx210-2 12 06", "reg qx210-2 12",
             "show qx210-2 \"RF LO Divider:\"", "reg qx210-1 12", "reg qx210-1 1G", "setreg qx210-1 11 100"}),
        "C0\nok\nA5\n1472\n1\nok\n06\n\n"
        "Error - The page holds no register $12\n"
        "Error - Register address must be 1 or 2 hexadecimal digits\n"
        "Error - Register value must be hexadecimal, at most 2 digits\n");
}

TEST_F(DeviceConsole, WriteAllSendsThePageToTheChip) {
    // setreg and set change only the page; writeall sends them. The chip's $13 and $16 then take
    // the page's values, and its $E6 copy follows $16.
    EXPECT_EQ(Run({"setreg qx210-2 16 80", "set qx210-2 \"VGA Atten.\" 3", "writeall qx210-2"}),
              "ok\nok\nok\n");
    EXPECT_EQ(kitsim_get_register(1, 0x13), 0x03);
    EXPECT_EQ(kitsim_get_register(1, 0x16), 0x80);
    EXPECT_EQ(kitsim_get_register(1, 0xE6), 0x80);
}

TEST_F(DeviceConsole, ResetsClearTheChipAndRestoreBothPages) {
    // The hardware reset clears the chip and both QX210 pages and records one 100 ms wait, so reg
    // then reads 00 on either page.
    EXPECT_EQ(Run({"setreg qx210-2 12 FF", "writeall qx210-2", "setreg qx210-1 11 81",
                   "press qx210-1 \"H/W Reset\""}),
              "ok\nok\nok\nok\n");
    EXPECT_EQ(kitsim_get_register(1, 0x12), 0);
    EXPECT_EQ(kitsim_get_register(1, 0xE2), 0);
    EXPECT_EQ(m_sleeps, std::vector<int>{100});
    EXPECT_EQ(Run({"reg qx210-2 12", "reg qx210-1 11"}), "00\n00\n");

    // The general reset button also clears the page-2 shadow of $14 and the chip's $14.
    EXPECT_EQ(Run({"setreg qx210-2 14 10", "writeall qx210-2", "press qx210-1 \"Write Gen Reset Cmd\"",
                   "reg qx210-2 14"}),
              "ok\nok\nok\n00\n");
    EXPECT_EQ(kitsim_get_register(1, 0x14), 0);
}

TEST_F(DeviceConsole, BadWordsGetAMessageAndSendNothing) {
    // The bytes are cleared first, so the final check shows that none of the refused commands sent
    // anything.
    EmulatedKitSession::ClearHostBytes();
    // The expected messages cover, in turn, an unknown page, an unknown field, a check box given
    // neither 0 nor 1, a missing list item, a slider position out of range, two fields that cannot
    // be changed, an unknown button, and two commands with too few words.
    EXPECT_EQ(Run({"show qx999", "show qx210-1 Nothing", "set qx210-1 PLL 2",
                   "set qx210-2 \"Tx IF Filter:\" 50MHz", "set qx210-2 \"VGA Atten.\" 9", "set qx210-1 M= 5",
                   "set qx210-1 \"PLL M Div ($D0)\" 5", "press qx210-1 Fly", "set qx210-1 PLL", "writeall"}),
              "Error - Unknown device page: qx999\n"
              "Error - No field on this page named \"Nothing\"\n"
              "Error - A check box takes 0 or 1\n"
              "Error - The list has no item \"50MHz\"\n"
              "Error - The slider takes a position from 0 to 8\n"
              "Error - The field cannot be changed: \"M=\"\n"
              "Error - The field cannot be changed: \"PLL M Div ($D0)\"\n"
              "Error - No button on this page named \"Fly\"\n"
              "Error - Usage: set KEY \"LABEL\" VALUE\n"
              "Error - Usage: writeall KEY\n");
    EXPECT_TRUE(EmulatedKitSession::HostBytes().empty());
}

TEST_F(DeviceConsole, KitFailureEndsTheCommandWithoutPrinting) {
    // The kit answers one command and then falls silent. writeall prints nothing and leaves
    // kKitFailed as the status.
    kitsim_set_stop_after(static_cast<int64_t>(kitsim_commands_seen()) + 1);
    EXPECT_EQ(Run({"writeall qx210-1"}), "");
    EXPECT_EQ(m_lastStatus, DeviceCommandStatus::kKitFailed);
}

struct SplitCase {
    const char* name;
    const char* line;
    std::vector<std::string> words;
};

class Split : public ::testing::TestWithParam<SplitCase> {};

TEST_P(Split, QuotedWordsKeepTheirBlanks) {
    EXPECT_EQ(SplitConsoleWords(GetParam().line), GetParam().words);
}

// Blanks between words collapse, quotes keep their inner blanks, and an empty pair of quotes gives
// an empty word. An unclosed quote takes the rest of the line, trailing blank included, and tabs
// and carriage returns split words like blanks.
INSTANTIATE_TEST_SUITE_P(
    Console, Split,
    ::testing::Values(SplitCase{"Plain", "reg qx210-1 20", {"reg", "qx210-1", "20"}},
                      SplitCase{"Quoted", "press qx340-2 \"Read $F7#2\"", {"press", "qx340-2", "Read $F7#2"}},
                      SplitCase{"QuotedValue",
                                "set k \"Tx IF Filter:\"  \"Frf = Flo - Fif\"",
                                {"set", "k", "Tx IF Filter:", "Frf = Flo - Fif"}},
                      SplitCase{
                          "EmptyQuoted", "set k \"Reg Value 0x\" \"\"", {"set", "k", "Reg Value 0x", ""}},
                      SplitCase{"UnclosedQuoteRunsToTheEnd", "show k \"M= ", {"show", "k", "M= "}},
                      SplitCase{"TabsAndCarriageReturn", "pages\t\r", {"pages"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PageNames, ALabelThatOccursTwiceIsNamedWithItsNumber) {
    // A page built by hand, with two buttons and two fields sharing one label each, runs on a kit
    // that is never opened.
    auto page = std::make_shared<PageDescription>();
    page->key = "twice";
    for (const char* label : {"Read $F7", "Read $F7"}) {
        ButtonDescription button;
        button.label = label;
        page->buttons.push_back(button);
        FieldDescription field;
        field.label = "Value";
        field.kind = FieldKind::kDisplay;
        page->fields.push_back(field);
    }
    kit::CKitInterface kit;
    testing::RecordingHost host(kit);
    CPageModel model(page, host);
    EXPECT_EQ(model.FindButton("Read $F7"), std::optional<std::size_t>(0));
    // The second occurrence of a label is named with "#2", and a third number finds nothing.
    EXPECT_EQ(model.FindButton("Read $F7#2"), std::optional<std::size_t>(1));
    EXPECT_EQ(model.FindButton("Read $F7#3"), std::nullopt);
    // The FieldRef built from index 1 names the second "Value" field, and looking up that name
    // gives index 1 back.
    EXPECT_EQ(model.FieldName({1, false}), "Value#2");
    EXPECT_EQ(model.FindField("Value#2")->index, 1u);
}

}  // namespace
}  // namespace ts8840::devices
