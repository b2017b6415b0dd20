// The factory of a chip's page widgets: each page by its class, the generic page for the others.
#include "devices/ui/device_pages.h"

#include <memory>

#include "devices/device_catalog.h"
#include "devices/qx210_pages.h"
#include "devices/ui/device_page.h"
#include "devices/ui/pll_pages.h"
#include "devices/ui/qx210_pages.h"

namespace ts8840::devices::ui {

namespace {

// Tries the PLL factory first; a null result means the model's page is none of its classes, and
// the key checks below decide.
QWidget* MakePage(shell::ISheetServices& sheet, const std::shared_ptr<CDevicePageSet>& pages,
                  CPageModel& model) {
    if (QWidget* page = MakePllPage(sheet, pages, model)) {
        return page;
    }
    // The page's key picks a dedicated widget class; any other key falls through to the generic
    // CDevicePage, which builds itself from the description.
    const std::string& key = model.Description().key;
    if (key == devices::C210Page01::kKey) {
        return new ui::C210Page01(pages, model);
    }
    if (key == devices::C210Page02::kKey) {
        return new ui::C210Page02(pages, model);
    }
    return new CDevicePage(pages, model);
}

}  // namespace

std::vector<DevicePageTab> MakeDevicePages(shell::ISheetServices& sheet, const std::string& chipKey) {
    // The catalog is copied into a local vector, so `chip` points into it only while this call
    // runs.
    const std::vector<ChipEntry> chips = DeviceChips();
    const ChipEntry* chip = FindChip(chips, chipKey);
    if (chip == nullptr || chip->pageKeys.empty()) {
        return {};
    }
    // Tabs follow the order of the set's models, and each page gets its own copy of the shared
    // pointer.
    auto pages = std::make_shared<CDevicePageSet>(sheet, *chip);
    std::vector<DevicePageTab> tabs;
    for (const auto& model : pages->Models()) {
        tabs.push_back({QString::fromStdString(model->Description().title), MakePage(sheet, pages, *model)});
    }
    return tabs;
}

}  // namespace ts8840::devices::ui
