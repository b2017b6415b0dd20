// The chip list and the page factory.
#include "devices/device_catalog.h"

#include "devices/pll_pages.h"
#include "devices/qx210_pages.h"

namespace ts8840::devices {

std::vector<ChipEntry> DeviceChips() {
    return {
        {"none", "none", {}},
        {"qx210", "QX210/QX215", {C210Page01::kKey, C210Page02::kKey}},
        {"qx340", "QX340", {}},
        {"qx250", "QX250", {}},
        {"qx260", "QX260", {}},
        {"qx520", "QX520/QX530/QX540", {}},
        {"pll",
         "PLL device",
         {C610Page1::kKey, C610Page2::kKey, C610Page3::kKey, C610Page4::kKey, C610Page5::kKey}},
    };
}

const ChipEntry* FindChip(const std::vector<ChipEntry>& chips, std::string_view key) {
    for (const ChipEntry& chip : chips) {
        if (chip.key == key) {
            return &chip;
        }
    }
    return nullptr;
}

const ChipEntry* ChipOfPage(const std::vector<ChipEntry>& chips, std::string_view pageKey) {
    for (const ChipEntry& chip : chips) {
        for (const std::string& key : chip.pageKeys) {
            if (key == pageKey) {
                return &chip;
            }
        }
    }
    return nullptr;
}

std::vector<std::string> AllPageKeys() {
    std::vector<std::string> keys;
    for (const ChipEntry& chip : DeviceChips()) {
        keys.insert(keys.end(), chip.pageKeys.begin(), chip.pageKeys.end());
    }
    return keys;
}

std::shared_ptr<const PageDescription> DescribePage(std::string_view pageKey) {
    if (pageKey == C210Page01::kKey) {
        return std::make_shared<const PageDescription>(C210Page01::Describe());
    }
    if (pageKey == C210Page02::kKey) {
        return std::make_shared<const PageDescription>(C210Page02::Describe());
    }
    if (pageKey == C610Page1::kKey) {
        return std::make_shared<const PageDescription>(C610Page1::Describe());
    }
    if (pageKey == C610Page2::kKey) {
        return std::make_shared<const PageDescription>(C610Page2::Describe());
    }
    if (pageKey == C610Page3::kKey) {
        return std::make_shared<const PageDescription>(C610Page3::Describe());
    }
    if (pageKey == C610Page4::kKey) {
        return std::make_shared<const PageDescription>(C610Page4::Describe());
    }
    if (pageKey == C610Page5::kKey) {
        return std::make_shared<const PageDescription>(C610Page5::Describe());
    }
    return nullptr;
}

std::vector<std::unique_ptr<CPageModel>> MakeChipPages(const ChipEntry& chip, IDeviceHost& host) {
    std::vector<std::unique_ptr<CPageModel>> pages;
    std::vector<CPageModel*> raw;
    for (const std::string& key : chip.pageKeys) {
        if (auto description = DescribePage(key)) {
            pages.push_back(std::make_unique<CPageModel>(std::move(description), host));
            raw.push_back(pages.back().get());
        }
    }
    WireResetFamilies(raw);
    return pages;
}

void WireResetFamilies(const std::vector<CPageModel*>& pages) {
    for (CPageModel* page : pages) {
        std::vector<CPageModel*> family;
        for (const std::string& key : page->Description().resetFamily) {
            for (CPageModel* other : pages) {
                if (other->Description().key == key) {
                    family.push_back(other);
                }
            }
        }
        page->SetResetFamily(std::move(family));
        page->SetChipPages(pages);
    }
}

}  // namespace ts8840::devices
