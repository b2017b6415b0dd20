// The two "H-Wire Control" pages: one description with the header rule of each. The raw accesses check
// their texts in the order the H-WIRE Control tool page does, with its messages (tools/hwire_access).
#include "devices/hwire_control_pages.h"

#include <string>

#include "devices/chip_page_parts.h"
#include "devices/page_model.h"
#include "devices/qx260_pages.h"
#include "devices/qx5x0_pages.h"
#include "tools/hwire_access.h"

namespace ts8840::devices {

namespace {

using namespace parts;

// These labels serve as both field names and group names; FindField looks fields up by them.
constexpr const char* kTitle = "H-Wire Control";
constexpr const char* kWriteGroup = "Write a Register";
constexpr const char* kReadGroup = "Read a Register";
constexpr const char* kTargetGroup = "Select Target Board";
constexpr const char* kResetGroup = "Reset Device";
constexpr const char* kHeader1 = "H-WIRE Header 1";
constexpr const char* kHeader2 = "H-WIRE Header 2";
constexpr const char* kAddress = "Register Address";
constexpr const char* kData = "Register Data";
// The second field of each label: the read group's.
constexpr const char* kReadAddress = "Register Address#2";
constexpr const char* kReadData = "Register Data#2";
// The raw accesses' messages come with this caption, not the application's title.
constexpr const char* kErrorCaption = "Error";

// Which header the page's "Write" and "Gen. Reset" take.
enum class WriteHeader {
    kSheet,   // the sheet's target-header number
    kChoice,  // the page's own radio buttons
};

// The field's index, or the count of values when the page has no field by that name.
std::size_t IndexOf(CPageModel& page, const char* name) {
    const std::optional<FieldRef> ref = page.FindField(name);
    return ref ? ref->index : page.Values().size();
}

std::uint8_t HeaderOf(CPageModel& page, WriteHeader rule) {
    // Under kChoice the header comes from the page's own radio buttons in the target group.
    return rule == WriteHeader::kSheet ? page.Header() : ChosenHeader(page, kTargetGroup);
}

void ShowError(CPageModel& page, const std::string& message) {
    // Raw access messages use the Stop icon and the "Error" caption.
    page.Host().ShowMessage(kErrorCaption, message, link::MessageIcon::Stop);
}

ActionResult Write(CPageModel& page, WriteHeader rule) {
    const std::string address = page.Value(IndexOf(page, kAddress)).text;
    const std::string data = page.Value(IndexOf(page, kData)).text;
    // The address is checked before the data, so only the first problem is shown. Nothing is sent
    // while either check fails.
    std::string message = tools::CheckAddressText(address);
    if (message.empty()) {
        message = tools::CheckDataText(data);
    }
    if (!message.empty()) {
        ShowError(page, message);
        return ActionResult::kDone;
    }
    // The wait cursor lasts until the function returns, covering the kit call.
    CWaitCursor wait(page.Host());
    const tools::AccessResult result =
        tools::WriteRegisterText(page.Host().Kit(), address, data, true, HeaderOf(page, rule));
    // Any status other than kDone goes to the page's kit-failure handling.
    return result.status == tools::AccessStatus::kDone ? ActionResult::kDone : page.KitFailed();
}

ActionResult Read(CPageModel& page) {
    const std::string address = page.Value(IndexOf(page, kReadAddress)).text;
    const std::string message = tools::CheckAddressText(address);
    if (!message.empty()) {
        ShowError(page, message);
        return ActionResult::kDone;
    }
    CWaitCursor wait(page.Host());
    // Reads always use the radio buttons' header, whatever the page's write rule.
    const tools::AccessResult result =
        tools::ReadRegisterText(page.Host().Kit(), address, true, ChosenHeader(page, kTargetGroup));
    if (result.status != tools::AccessStatus::kDone) {
        return page.KitFailed();
    }
    // The value read is placed in the read group's data field.
    page.SetText(IndexOf(page, kReadData), result.readText);
    return ActionResult::kDone;
}

PageDescription DescribeControlPage(const char* key, const char* className, WriteHeader rule,
                                    std::vector<std::string> family) {
    PageDescription page;
    page.key = key;
    page.className = className;
    page.title = kTitle;
    page.header = HeaderRule::kTargetHeader;
    page.groups = {kWriteGroup, kReadGroup, kTargetGroup, kResetGroup};
    page.resetFamily = std::move(family);

    // Address fields take 2 hex digits and data fields take 4. Write reaches the first field of a
    // label by name; Read reaches the read group's fields by their #2 names.
    page.fields.push_back(HexText(kAddress, kWriteGroup, 2, false));
    page.fields.push_back(HexText(kData, kWriteGroup, 4, false));
    page.fields.push_back(HexText(kAddress, kReadGroup, 2, false));
    page.fields.push_back(HexText(kData, kReadGroup, 4, true));
    page.fields.push_back(HeaderChoice(kTargetGroup, kHeader1, kHeader2));

    // rule is captured by value, so each page keeps the rule it was described with.
    page.buttons.push_back(
        ActionButton("Write", kWriteGroup, [rule](CPageModel& model) { return Write(model, rule); }));
    page.buttons.push_back(ActionButton("Read", kReadGroup, &Read));
    page.buttons.push_back(ActionButton("Gen. Reset", kResetGroup, [rule](CPageModel& model) {
        return GeneralResetRegister(model, HeaderOf(model, rule));
    }));
    // The hardware reset always uses the sheet's header, whatever the rule.
    page.buttons.push_back(ActionButton("HW Reset", kResetGroup, [](CPageModel& model) {
        return HardwareResetHeader(model, model.Header());
    }));
    // Each user change is passed to SetSheetHeaderOnChoice, which compares the index with the
    // target group.
    page.onUserChange = [](CPageModel& model, std::size_t index) {
        SetSheetHeaderOnChoice(model, index, kTargetGroup);
    };
    return page;
}

}  // namespace

PageDescription C260Page01::Describe() {
    // Writes use the sheet's header. Its family is the other two QX260 pages.
    return DescribeControlPage(kKey, "C260Page01", WriteHeader::kSheet, {C260Page02::kKey, C260Page03::kKey});
}

// Its writes take its own radio buttons' header. Its "Gen. Reset" does what the QX260 page's does.
PageDescription C540Page1::Describe() {
    return DescribeControlPage(kKey, "C540Page1", WriteHeader::kChoice,
                               {C520Page2::kKey, C530Page2::kKey, C540Page2::kKey, C540Page3::kKey});
}

}  // namespace ts8840::devices
