// The QX340, QX250, QX260, QX520/QX530/QX540 and H-Wire Control pages driven as a user drives them from the
// console: tables of field values against the register bytes they compose, and register values against
// the fields they show. The kit is the emulated one with plain targets: here only the pages are the subject.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "devices/console_device_commands.h"
#include "tests/support/emulated_kit.h"

namespace ts8840::devices {
namespace {

using ts8840::testing::EmulatedKitSession;

// Drives the device pages through the console in process, on an emulated kit session whose two
// targets are set to plain chips. Each case is a list of console lines: each line is split into
// words, the first word is the command and the rest are its arguments. Everything printed is split
// into lines and compared with the expected list. "set" and "press" change fields and press
// buttons, "show" prints fields, "reg" prints the register value the fields compose, and "setreg"
// loads a register value into the fields. Each command must return kDone, including those that
// print an error.
struct ConsoleCase {
    const char* name;
    std::vector<const char*> lines;  // console lines; each prints one or more lines
    // The expected printed lines, in order; one console line can print several, as "show qx530"
    // prints seven.
    std::vector<const char*> output;
};

class ChipPagesConsole : public ::testing::TestWithParam<ConsoleCase> {
protected:
    // ASSERT_TRUE ends the test here if the emulated kit cannot be opened and started.
    void SetUp() override {
        ASSERT_TRUE(EmulatedKitSession::OpenRunning(m_kit));
        // Shortens the emulator's waits.
        kitsim_set_timeout_scale(0.01);
        kitsim_set_target_chip(1, "plain");
        kitsim_set_target_chip(2, "plain");
    }

    std::vector<std::string> Run(const std::vector<const char*>& lines) {
        std::ostringstream out;
        for (const char* line : lines) {
            // Quoted words stay whole, so set qx340-1 "Phase degrees" 22.5 splits into four words,
            // the third being Phase degrees. Every line needs at least one word, since words[0] is
            // taken as the command.
            const std::vector<std::string> words = SplitConsoleWords(line);
            const std::vector<std::string> args(words.begin() + 1, words.end());
            // Status is checked line by line, and the line is streamed so a failure names it; all
            // page texts land in one stream.
            EXPECT_EQ(m_console.Run(words[0], args, out), DeviceCommandStatus::kDone) << line;
        }
        std::vector<std::string> printed;
        // getline drops each newline, so the expected lines carry none.
        std::istringstream in(out.str());
        for (std::string line; std::getline(in, line);) {
            printed.push_back(line);
        }
        return printed;
    }

    // Members are built in declaration order: the session first, then the kit, then the console,
    // which is built from m_kit, so m_kit must stay declared above m_console.
    EmulatedKitSession m_session;
    kit::CKitInterface m_kit;
    // The second constructor argument is a callable taking an int, which does nothing here.
    CDeviceConsole m_console{m_kit, [](int) {}};
};

// Runs one case's lines and compares the whole printed list at once, so a missing or extra line
// shows as a mismatch.
TEST_P(ChipPagesConsole, PrintsWhatThePageShows) {
    const ConsoleCase& c = GetParam();
    // Converts the expected C strings so the vectors compare element by element.
    const std::vector<std::string> expected(c.output.begin(), c.output.end());
    EXPECT_EQ(Run(c.lines), expected);
}

// QX340 phase uses 11.25 degree steps shifted up three bits: 22.5 is step 2, so register 03 reads
// 0x10; slider 31 is 348.75, F8; and 0x18 loads as step 3, 33.75. An off-scale value is refused,
// after which reading and writing the register print errors. Forward 7.5 dB and feedback 10 dB
// make 04 read 1826, with halves 05 = 18 and 06 = 26. When linked, forward slider 4 (10.0 dB)
// moves feedback to 19 and feedback 5 moves forward to 10 (25.0 dB), yet forward 12 leaves
// feedback at 3; typed dB text moves only its own slider.
INSTANTIATE_TEST_SUITE_P(
    QX340, ChipPagesConsole,
    ::testing::Values(
        ConsoleCase{"PhaseInSteps",
                    {R"(set qx340-1 "Phase degrees" 22.5)", "reg qx340-1 03", R"(show qx340-1 Phase)"},
                    {"ok", "10", "2"}},
        ConsoleCase{"PhaseOffTheScaleRefusedOnLeavingAndOnWriting",
                    {R"(set qx340-1 "Phase degrees" 20)", "reg qx340-1 03",
                     R"(press qx340-1 "Write Phase Ctrl Reg")"},
                    {"Error - Invalid Phase value entered", "Error - Invalid Phase Control Register Value",
                     "Error - Invalid Phase Control Register Value"}},
        ConsoleCase{"PhaseSliderShowsTwoDecimals",
                    {R"(set qx340-1 Phase 31)", R"(show qx340-1 "Phase degrees")", "reg qx340-1 03"},
                    {"ok", "348.75", "F8"}},
        ConsoleCase{
            "ForwardAndFeedbackIntoTheSixteenBitRegister",
            {R"(set qx340-1 "Forward Path Atten. dB" 7.5)", R"(set qx340-1 "Feedback Path Atten. dB" 10)",
             "reg qx340-1 04", "reg qx340-1 05", "reg qx340-1 06"},
            {"ok", "ok", "1826", "18", "26"}},
        ConsoleCase{"FeedbackThirtyRefused",
                    {R"(set qx340-1 "Feedback Path Atten. dB" 30)", "reg qx340-1 04", "reg qx340-1 06"},
                    {"Error - Invalid Feedback Path Attenutation value entered",
                     "Error - Invalid Gain Control Register Value",
                     "Error - Invalid Feedback Gain Control Register Value"}},
        ConsoleCase{"FeedbackWithALetterRefused",
                    {R"(set qx340-1 "Feedback Path Atten. dB" 1a)", "reg qx340-1 06"},
                    {"Error - Invalid Feedback Path Attenutation value entered",
                     "Error - Invalid Feedback Gain Control Register Value"}},
        ConsoleCase{"ForwardOffTheScaleRefused",
                    {R"(set qx340-1 "Forward Path Atten. dB" 8)", "reg qx340-1 05", "reg qx340-1 04"},
                    {"Error - Invalid Forward Path Attenutation value entered",
                     "Error - Invalid Forwad Gain Control Register Value",
                     "Error - Invalid Gain Control Register Value"}},
        ConsoleCase{"LinkedForwardMovesTheFeedbackSide",
                    {R"(set qx340-1 "Link Attenuators" 1)", R"(set qx340-1 "Forward Path Atten." 4)",
                     R"(show qx340-1 "Feedback Path Atten.")", R"(show qx340-1 "Feedback Path Atten. dB")",
                     R"(show qx340-1 "Forward Path Atten. dB")"},
                    {"ok", "ok", "19", "19", "10.0"}},
        ConsoleCase{"LinkedForwardAtThirtyDecibelsLeavesTheFeedbackSide",
                    {R"(set qx340-1 "Link Attenuators" 1)", R"(set qx340-1 "Feedback Path Atten." 3)",
                     R"(set qx340-1 "Forward Path Atten." 12)", R"(show qx340-1 "Feedback Path Atten.")"},
                    {"ok", "ok", "ok", "3"}},
        ConsoleCase{"LinkedFeedbackMovesTheForwardSide",
                    {R"(set qx340-1 "Link Attenuators" 1)", R"(set qx340-1 "Feedback Path Atten." 5)",
                     R"(show qx340-1 "Forward Path Atten.")", R"(show qx340-1 "Forward Path Atten. dB")"},
                    {"ok", "ok", "10", "25.0"}},
        ConsoleCase{"UnlinkedSlidersMoveAlone",
                    {R"(set qx340-1 "Forward Path Atten." 4)", R"(show qx340-1 "Feedback Path Atten.")"},
                    {"ok", "29"}},
        ConsoleCase{"TypedTextMovesItsSliderWithoutLinking",
                    {R"(set qx340-1 "Link Attenuators" 1)", R"(set qx340-1 "Forward Path Atten. dB" 10)",
                     R"(show qx340-1 "Forward Path Atten.")", R"(show qx340-1 "Feedback Path Atten.")"},
                    {"ok", "ok", "4", "29"}},
        ConsoleCase{"RegisterValuesShowInTheFields",
                    {"setreg qx340-1 03 18", R"(show qx340-1 "Phase degrees")", "setreg qx340-1 04 1826",
                     R"(show qx340-1 "Forward Path Atten. dB")", R"(show qx340-1 "Feedback Path Atten. dB")",
                     "setreg qx340-1 06 3A", R"(show qx340-1 "Feedback Path Atten. dB")",
                     R"(show qx340-1 "Forward Path Atten. dB")"},
                    {"ok", "33.75", "ok", "7.5", "10", "ok", "00", "7.5"}},
        ConsoleCase{
            "GeneralControlBoxes",
            {R"(set qx340-1 "Forward Path En." 1)", R"(set qx340-1 "Error Amp Gain" 1)", "reg qx340-1 02"},
            {"ok", "ok", "81"}},
        ConsoleCase{"AuxAndFrequencyRegisters",
                    {R"(set qx340-2 "DC On" 1)", R"(set qx340-2 "Instability Det. Gain" 18dB)",
                     R"(set qx340-2 "DCMEAS I/P Select" "MODIP & MODIN")", "reg qx340-2 07",
                     R"(set qx340-2 "DIV Bit" 1)", R"(set qx340-2 "Operating Freq. Band" "> 500MHz")",
                     "reg qx340-2 08", "setreg qx340-2 07 36", R"(show qx340-2 "Instability Det. Gain")"},
                    {"ok", "ok", "ok", "8B", "ok", "ok", "11", "ok", "12dB"}}),
    [](const auto& info) { return std::string(info.param.name); });

// QX250 modulator attenuation uses 2.5 dB steps shifted up three bits: 12.5 dB is step 5, so
// register 05 reads 0x28, and 0x60 loads as step 12, 30.0 dB. 13 dB is refused, and pressing Write
// then reports the register value as invalid. The two enable boxes make register 02 read 88, and
// DIV Bit with the above-500 MHz band makes 08 read 11, the same byte the QX340 page gives for
// those settings.
INSTANTIATE_TEST_SUITE_P(
    QX250, ChipPagesConsole,
    ::testing::Values(
        ConsoleCase{"AttenuationInSteps",
                    {R"(set qx250 "Modulator Attenuation dB" 12.5)", "reg qx250 05"},
                    {"ok", "28"}},
        ConsoleCase{"AttenuationOffTheScaleRefused",
                    {R"(set qx250 "Modulator Attenuation dB" 13)", R"(press qx250 "Write Gain Ctrl Reg")"},
                    {"Error - Invalid modulator attenutation value entered",
                     "Error - Invalid Gain Control Register Value"}},
        ConsoleCase{"RegisterValueMovesTheSlider",
                    {"setreg qx250 05 60", R"(show qx250 "Modulator Attenuation")",
                     R"(show qx250 "Modulator Attenuation dB")"},
                    {"ok", "12", "30.0"}},
        ConsoleCase{"GeneralControl",
                    {R"(set qx250 "I/Q Modulator En." 1)", R"(set qx250 "Input Amp. En." 1)", "reg qx250 02"},
                    {"ok", "ok", "88"}},
        ConsoleCase{
            "FrequencyControl",
            {R"(set qx250 "DIV Bit" 1)", R"(set qx250 "Operating Freq. Band" "> 500MHz")", "reg qx250 08"},
            {"ok", "ok", "11"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Write checks for an empty address, then a non-hex one, then empty data, then non-hex data,
// stopping at the first fault. Read checks its own second address field, reached as "Register
// Address#2". Typed text is capitalised and cut to the field's length: abc becomes AB, and 12345
// becomes 1234; "Register Data#2" refuses changes.
INSTANTIATE_TEST_SUITE_P(
    HWireControl, ChipPagesConsole,
    ::testing::Values(
        ConsoleCase{
            "WriteChecksAddressFirst",
            {R"(press qx260-hwire Write)", R"(set qx260-hwire "Register Address" 1G)",
             R"(press qx260-hwire Write)", R"(set qx260-hwire "Register Address" 1f)",
             R"(press qx260-hwire Write)", R"(set qx260-hwire "Register Data" 8Z)",
             R"(press qx260-hwire Write)"},
            {"Error - A null register address is not valid", "ok",
             "Error - Register address must be hexadecimal", "ok", "Error - Null register data is not valid",
             "ok", "Error - Register data must be hexadecimal"}},
        ConsoleCase{"ReadChecksItsOwnAddress",
                    {R"(set qx540-hwire "Register Address" 1F)", R"(press qx540-hwire Read)",
                     R"(set qx540-hwire "Register Address#2" G)", R"(press qx540-hwire Read)"},
                    {"ok", "Error - A null register address is not valid", "ok",
                     "Error - Register address must be hexadecimal"}},
        ConsoleCase{"FieldsTakeCapitalsUpToTheirLimits",
                    {R"(set qx540-hwire "Register Address" abc)", R"(set qx540-hwire "Register Data" 12345)",
                     R"(show qx540-hwire "Register Address")", R"(show qx540-hwire "Register Data")",
                     R"(set qx540-hwire "Register Data#2" 12)"},
                    {"ok", "ok", "AB", "1234", "Error - The field cannot be changed: \"Register Data#2\""}}),
    [](const auto& info) { return std::string(info.param.name); });

// QX260 enable boxes are active low: LNA shows 1 while register 12 reads 00, and clearing it sets
// 0x20. Offset sliders run 0 to 14 in 25 mV steps about 7, so 0 is -175 mV; the doubler makes the
// steps 50 mV and sets 0x04 in 12. Typed -100 mV lands on 3; 200 mV is out of range unless
// doubled, and then lands on 11. The calculator's R is register 24 times 256 (06 gives 1536, 7F
// gives 32512). M is built from 22's low nibble, then 21, then 20: A1, 18, 00 give 0x11800 =
// 71680, and 83 gives 0x31800 = 202752.
INSTANTIATE_TEST_SUITE_P(
    QX260, ChipPagesConsole,
    ::testing::Values(
        ConsoleCase{"EnableBoxesAreActiveLow",
                    {R"(show qx260-1 "Enable LNA")", "reg qx260-1 12", R"(set qx260-1 "Enable LNA" 0)",
                     "reg qx260-1 12", "setreg qx260-1 12 C0", R"(show qx260-1 "Enable Mixers and divider")",
                     R"(show qx260-1 "Enable LNA")"},
                    {"1", "00", "ok", "20", "ok", "0", "1"}},
        ConsoleCase{"OffsetSliderEnds",
                    {R"(set qx260-1 "I DC Offset" 0)", R"(show qx260-1 "I DC Offset mV")", "reg qx260-1 13",
                     R"(set qx260-1 "Q DC Offset" 14)", R"(show qx260-1 "Q DC Offset mV")", "reg qx260-1 13"},
                    {"ok", "-175", "8F", "ok", "175", "7F"}},
        ConsoleCase{
            "OffsetSliderEndsWithTheStepDoubler",
            {R"(set qx260-1 "IQ DC Offset Correction Step Doubler" 1)", R"(set qx260-1 "I DC Offset" 0)",
             R"(show qx260-1 "I DC Offset mV")", R"(set qx260-1 "I DC Offset" 14)",
             R"(show qx260-1 "I DC Offset mV")", "reg qx260-1 13", "reg qx260-1 12"},
            {"ok", "ok", "-350", "ok", "350", "87", "04"}},
        ConsoleCase{
            "DoublerRewritesTheOffsetTexts",
            {R"(set qx260-1 "Q DC Offset" 10)", R"(set qx260-1 "IQ DC Offset Correction Step Doubler" 1)",
             R"(show qx260-1 "Q DC Offset mV")", R"(set qx260-1 "IQ DC Offset Correction Step Doubler" 0)",
             R"(show qx260-1 "Q DC Offset mV")"},
            {"ok", "ok", "150", "ok", "75"}},
        ConsoleCase{"TypedOffsetsMoveTheSliderWithinTheRange",
                    {R"(set qx260-1 "I DC Offset mV" -100)", R"(show qx260-1 "I DC Offset")",
                     R"(set qx260-1 "I DC Offset mV" 200)", R"(show qx260-1 "I DC Offset")",
                     R"(set qx260-1 "IQ DC Offset Correction Step Doubler" 1)",
                     R"(set qx260-1 "I DC Offset mV" 200)", R"(show qx260-1 "I DC Offset")"},
                    {"ok", "3", "ok", "3", "ok", "ok", "11"}},
        ConsoleCase{"OffsetCodesShowAtTheirPositions",
                    {"setreg qx260-1 13 0F", R"(show qx260-1 "Q DC Offset")", R"(show qx260-1 "I DC Offset")",
                     R"(show qx260-1 "I DC Offset mV")", "reg qx260-1 13"},
                    {"ok", "7", "0", "-175", "8F"}},
        ConsoleCase{
            "IntermodulationAndGain",
            {R"(set qx260-1 Intermodulation 63)", "reg qx260-1 14", R"(set qx260-1 "LNA Gain Step" +2.8dB)",
             R"(set qx260-1 "LNA Zo " 1)", R"(set qx260-1 "IQ Baseband VGA" -42dB)", "reg qx260-1 16"},
            {"ok", "3F", "ok", "ok", "ok", "CF"}},
        ConsoleCase{
            "GeneralControl",
            {R"(set qx260-1 "Operating Frequency" "700MHz - 1GHz")", R"(set qx260-1 TX 1)", "reg qx260-1 11"},
            {"ok", "ok", "61"}},
        ConsoleCase{"CalculatorDefaults",
                    {R"(press qx260-2 Calculate)", R"(show qx260-2 "M =")", R"(show qx260-2 "R =")"},
                    {"ok", "71680", "1536"}},
        ConsoleCase{"CalculatorRangeMessage",
                    {R"(set qx260-2 "Comparison Frequency" 1)", R"(press qx260-2 Calculate)",
                     R"(set qx260-2 "Comparison Frequency" 0)", R"(press qx260-2 Calculate)",
                     R"(set qx260-2 "Comparison Frequency" 25)", R"(press qx260-2 Calculate)",
                     R"(show qx260-2 "M =")", R"(show qx260-2 "R =")"},
                    {"ok", "Error - Invalid M and N result", "ok", "Error - Invalid M and N result", "ok",
                     "ok", "35840", "768"}},
        ConsoleCase{"DividerBytesWithBothBoxes",
                    {R"(set qx260-2 "PLL E/D" 1)", R"(set qx260-2 "Charge Pump E/D" 1)", "reg qx260-2 20",
                     "reg qx260-2 21", "reg qx260-2 22", "reg qx260-2 23", "reg qx260-2 24"},
                    {"ok", "ok", "00", "18", "A1", "00", "06"}},
        ConsoleCase{"DividerRegistersReplaceTheirBits",
                    {"setreg qx260-2 22 83", R"(show qx260-2 "M =")", R"(show qx260-2 "PLL E/D")",
                     "setreg qx260-2 24 7F", R"(show qx260-2 "R =")", "reg qx260-2 24"},
                    {"ok", "202752", "1", "ok", "32512", "7F"}},
        ConsoleCase{
            "VcoRegister",
            {R"(set qx260-2 "TX LO Div Ration" "No Div")", R"(set qx260-2 "VCO NR Amplifier" Minimum)",
             R"(set qx260-2 "VCO NR Amplifier#2" 1)", "reg qx260-2 25"},
            {"ok", "ok", "ok", "6E"}}),
    [](const auto& info) { return std::string(info.param.name); });

// QX520 offsets use 50 mV steps about 7: 0 is -350 mV and 14 is 350, with register 1F reading 8F
// and 87. Typed 120 mV lands on 9, and 400 mV, being out of range, leaves it there. Fields hidden
// from the page keep the bits loaded by setreg: 1D 4B becomes 8B when the channel changes, and 1B
// 06 becomes 16 with the bias generator; such fields refuse changes. Performance 63 is shifted up
// two bits, giving FC. On QX540 page 3, M is 2B:2A, 0x0E10 = 3600, and R is 2D, 0x60 = 96.
INSTANTIATE_TEST_SUITE_P(
    QX5x0, ChipPagesConsole,
    ::testing::Values(
        ConsoleCase{"Qx520OffsetEnds",
                    {R"(set qx520 "I DC Offset" 0)", R"(show qx520 "I DC Offset mV")", "reg qx520 1F",
                     R"(set qx520 "I DC Offset" 14)", R"(show qx520 "I DC Offset mV")", "reg qx520 1F",
                     R"(show qx520 "Q DC Offset mV")"},
                    {"ok", "-350", "8F", "ok", "350", "87", "0"}},
        ConsoleCase{"Qx520TypedOffset",
                    {R"(set qx520 "Q DC Offset mV" 120)", R"(show qx520 "Q DC Offset")",
                     R"(set qx520 "Q DC Offset mV" 400)", R"(show qx520 "Q DC Offset")"},
                    {"ok", "9", "ok", "9"}},
        ConsoleCase{
            "Qx520HiddenFieldsKeepTheirValues",
            {"setreg qx520 1D 4B", R"(show qx520 "RX LO Fre")",
             R"(set qx520 "I/Q Output Channels" "Q Channel")", "reg qx520 1D", "setreg qx520 1B 06",
             R"(set qx520 "Bias Generator" 1)", "reg qx520 1B", R"(set qx520 "RX LO Fre" 3)"},
            {"ok", "11", "ok", "8B", "ok", "ok", "16", "Error - The field cannot be changed: \"RX LO Fre\""}},
        ConsoleCase{"Qx520GainsAndPerformance",
                    {R"(set qx520 "IF Amplifier gain VGB" -30dB)", R"(set qx520 "I/Q Output Drive" 1)",
                     "reg qx520 1C", R"(set qx520 Performance 63)", "reg qx520 2F",
                     R"(show qx520 "Performance text")"},
                    {"ok", "ok", "94", "ok", "FC", "63"}},
        ConsoleCase{"Qx530ShowListsThePagesFieldsNotItsHiddenOnes",
                    {"show qx530"},
                    {"LO Division = /4", "Bias Generator = 0", "TX Enable = 0", "LO Frequency = 0",
                     "LO Frequency MHz = 0", "Gen Control = 00", "Control  = 00"}},
        ConsoleCase{"Qx530GeneralControl",
                    {R"(set qx530 "LO Division" /2)", R"(set qx530 "Bias Generator" 1)", "reg qx530 1B"},
                    {"ok", "ok", "50"}},
        ConsoleCase{"Qx530HiddenTuningKeptBesideTheSlider",
                    {"setreg qx530 1E D5", R"(show qx530 "Output Tuning")", R"(show qx530 "TX LO")",
                     R"(set qx530 "LO Frequency" 9)", "reg qx530 1E", R"(show qx530 "LO Frequency MHz")"},
                    {"ok", "5", "1", "ok", "D9", "9"}},
        ConsoleCase{"Qx540DifferentialAmplifiersInvertedByTheBox",
                    {R"(set qx540-1 "Differential Amplifiers#2" "Amp 1 Enabled")", "reg qx540-1 1D",
                     R"(set qx540-1 "Differential Amplifiers" 1)", "reg qx540-1 1D", "reg qx540-1 1B",
                     "setreg qx540-1 1D 30", R"(show qx540-1 "Differential Amplifiers#2")"},
                    {"ok", "20", "ok", "10", "20", "ok", "Both Off"}},
        ConsoleCase{
            "Qx540HiddenAndDisabledFields",
            {"setreg qx540-1 1E F3", R"(show qx540-1 "Output Tuning")", R"(show qx540-1 "TX LO")",
             R"(set qx540-1 "TX LO Frequency" 15)", "reg qx540-1 1E", R"(set qx540-1 "Output Tuning" 2)",
             "setreg qx540-1 1D 0C", R"(show qx540-1 "RX LO Fre")",
             R"(set qx540-1 "I/Q Output Channels" "I Channel")", "reg qx540-1 1D"},
            {"ok", "7", "1", "ok", "FF", "Error - The field cannot be changed: \"Output Tuning\"", "ok", "12",
             "ok", "4C"}},
        ConsoleCase{
            "Qx540Page3Defaults",
            {R"(show qx540-2 "M =")", R"(show qx540-2 "R =")", R"(show qx540-2 "Reference Frequency")",
             "reg qx540-2 2A", "reg qx540-2 2B", "reg qx540-2 2D", R"(press qx540-2 Calculate)",
             R"(show qx540-2 "M =")", R"(set qx540-2 "Required Frequency" 900)"},
            {"3600", "96", "19.2", "10", "0E", "60", "ok", "3600",
             "Error - The field cannot be changed: \"Required Frequency\""}},
        ConsoleCase{"Qx540Page3OffsetsAndVco",
                    {R"(set qx540-2 "Q DC Offset" 0)", "reg qx540-2 1F", R"(set qx540-2 "VCO Amplitude" 9)",
                     R"(set qx540-2 "LO Input" 1)", "reg qx540-2 2F"},
                    {"ok", "F8", "ok", "ok", "49"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ts8840::devices
