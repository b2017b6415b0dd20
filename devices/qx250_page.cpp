// The QX250 page as a description; page code only for the header choice.
#include "devices/qx250_page.h"

#include "devices/chip_page_parts.h"
#include "devices/page_model.h"

namespace ts8840::devices {

namespace {

using namespace parts;

constexpr const char* kTitle = "QX250(W) Regs ($02-$08)";
constexpr const char* kGeneralGroup = "General Ctrl Reg ($02)";
constexpr const char* kGainGroup = "Gain Ctrl Reg ($05)";
constexpr const char* kFrequencyGroup = "Frequency Ctrl Reg ($08)";
// Both the group of the header choice and the key SetSheetHeaderOnChoice is given to recognise
// that choice.
constexpr const char* kTargetGroup = "Select Target Board";
constexpr const char* kResetGroup = "Reset Functions";
constexpr const char* kHeader1 = "HWIRE Header 1";
constexpr const char* kHeader2 = "HWIRE Header 2";

constexpr const char* kInvalidAttenuationText = "Error - Invalid modulator attenutation value entered";
constexpr const char* kInvalidGain = "Error - Invalid Gain Control Register Value";

// 2.5 dB steps, codes 0..12 in bits 6..3 of $05.
constexpr double kAttenuationStep = 2.5;
// The top code 12 is 12 × 2.5 = 30.0 dB.
constexpr int kAttenuationMaxCode = 12;

// Bits 3..6 of $05 hold the code, shown as code × 2.5 with one decimal. For example, code 5 shows
// "12.5". Four characters fit the widest text, "30.0". Since codeFromText is set, a typed value
// sets the code.
FieldDescription AttenuationSlider() {
    FieldDescription field;
    field.label = "Modulator Attenuation";
    field.kind = FieldKind::kSlider;
    field.group = kGainGroup;
    field.spans = {{0x05, 3, 4, 0}};
    field.slider.maximum = kAttenuationMaxCode;
    field.slider.scale = kAttenuationStep;
    field.slider.textFormat = "%.1f";
    field.slider.decomposeFormat = "%02.1f";
    field.slider.unit = "dB";
    field.slider.textLimit = 4;
    field.slider.codeFromText = true;
    field.slider.check = ScaledTextCheck(kAttenuationMaxCode * kAttenuationStep, kAttenuationStep, 100.0);
    field.slider.checkMessage = kInvalidAttenuationText;
    return field;
}

}  // namespace

PageDescription C250Page::Describe() {
    PageDescription page;
    page.key = kKey;
    page.className = "C250Page";
    page.title = kTitle;
    // No fixed header: writes use the header picked under "Select Target Board".
    page.header = HeaderRule::kTargetHeader;
    page.groups = {kGeneralGroup, kGainGroup, kFrequencyGroup, kTargetGroup, kResetGroup};
    // The reset family is this page alone, so a reset restores only its defaults.
    page.resetFamily = {C250Page::kKey};

    page.fields.push_back(Check("I/Q Modulator En.", kGeneralGroup, 0x02, 7));
    page.fields.push_back(Check("Bias Circuit En.", kGeneralGroup, 0x02, 5));
    page.fields.push_back(Check("Filter Amp. En.", kGeneralGroup, 0x02, 4));
    page.fields.push_back(Check("Input Amp. En.", kGeneralGroup, 0x02, 3));
    page.fields.push_back(Check("Wideband Filter Amp. En.", kGeneralGroup, 0x02, 2));
    page.fields.push_back(Check("Filter Amp. Gain Reduction.", kGeneralGroup, 0x02, 0));
    page.fields.push_back(AttenuationSlider());
    page.fields.push_back(Check("DIV Bit", kFrequencyGroup, 0x08, 4));
    page.fields.push_back(
        List("Operating Freq. Band", kFrequencyGroup, 0x08, 0, 2, Items({"< 500MHz", "> 500MHz"})));
    page.fields.push_back(HeaderChoice(kTargetGroup, kHeader1, kHeader2));

    // Only $05, the register holding the typed attenuation, has an error message.
    page.registers = {Register(0x02, kGeneralGroup, "Write Gen Ctl Reg"),
                      Register(0x05, kGainGroup, "Write Gain Ctrl Reg", 0, kInvalidGain),
                      Register(0x08, kFrequencyGroup, "Write Freq Ctrl Reg")};
    // Needs page.registers already set, since the write buttons come from them.
    AddWriteButtons(page);
    page.buttons.push_back(ActionButton("Write Gen Reset Cmd", kResetGroup, &GeneralResetCommand));
    page.buttons.push_back(ActionButton("H/W Reset", kResetGroup, &HardwareResetBothTargets));
    // Every user change is passed to SetSheetHeaderOnChoice with the target group, which is how a
    // click on the header choice reaches the page's header.
    page.onUserChange = [](CPageModel& model, std::size_t index) {
        SetSheetHeaderOnChoice(model, index, kTargetGroup);
    };
    return page;
}

}  // namespace ts8840::devices
