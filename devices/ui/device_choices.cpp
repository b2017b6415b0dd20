// The chips of the "Device" menu and the factory of a chip's pages: each page by its class, the generic
// page for the others.
#include "devices/ui/device_choices.h"

#include <memory>

#include "devices/device_catalog.h"
#include "devices/qx210_pages.h"
#include "devices/ui/device_page.h"
#include "devices/ui/pll_pages.h"
#include "devices/ui/qx210_pages.h"

namespace ts8840::devices::ui {

namespace {

QWidget* MakePage(pagekit::ISheetServices& sheet, const std::shared_ptr<CDevicePageSet>& pages,
                  CPageModel& model) {
    if (QWidget* page = MakePllPage(sheet, pages, model)) {
        return page;
    }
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

pagekit::DeviceChoices DeviceChoices() {
    pagekit::DeviceChoices choices;
    const std::vector<ChipEntry> chips = DeviceChips();
    for (std::size_t i = 0; i < chips.size(); ++i) {
        // The first entry is the choice of no chip; a chip whose pages are not built yet is not offered.
        if (i == 0 || !chips[i].pageKeys.empty()) {
            choices.chips.push_back({chips[i].key, QString::fromStdString(chips[i].name)});
        }
    }
    choices.makePages = &MakeDevicePages;
    return choices;
}

std::vector<pagekit::DeviceTab> MakeDevicePages(pagekit::ISheetServices& sheet, const std::string& chipKey) {
    const std::vector<ChipEntry> chips = DeviceChips();
    const ChipEntry* chip = FindChip(chips, chipKey);
    if (chip == nullptr || chip->pageKeys.empty()) {
        return {};
    }
    auto pages = std::make_shared<CDevicePageSet>(sheet, *chip);
    std::vector<pagekit::DeviceTab> tabs;
    for (const auto& model : pages->Models()) {
        tabs.push_back({QString::fromStdString(model->Description().title), MakePage(sheet, pages, *model)});
    }
    return tabs;
}

}  // namespace ts8840::devices::ui
