// The chip list and the page factory.
#include "devices/device_catalog.h"

#include "devices/hwire_control_pages.h"
#include "devices/pll_pages.h"
#include "devices/qx210_pages.h"
#include "devices/qx250_page.h"
#include "devices/qx260_pages.h"
#include "devices/qx340_pages.h"
#include "devices/qx5x0_pages.h"

namespace ts8840::devices {

// Builds a fresh list on each call. FindChip and ChipOfPage return pointers into the list they are
// given, so that list must outlive them.
std::vector<ChipEntry> DeviceChips() {
    return {
        {"none", "none", {}},
        {"qx210", "QX210/QX215", {C210Page01::kKey, C210Page02::kKey}},
        {"qx340", "QX340", {C340Page01::kKey, C340Page02::kKey}},
        {"qx250", "QX250", {C250Page::kKey}},
        {"qx260", "QX260", {C260Page01::kKey, C260Page02::kKey, C260Page03::kKey}},
        {"qx520",
         "QX520/QX530/QX540",
         {C520Page2::kKey, C530Page2::kKey, C540Page1::kKey, C540Page2::kKey, C540Page3::kKey}},
        {"pll",
         "PLL device",
         {C610Page1::kKey, C610Page2::kKey, C610Page3::kKey, C610Page4::kKey, C610Page5::kKey}},
    };
}

// A linear search that returns the first chip with that key.
const ChipEntry* FindChip(const std::vector<ChipEntry>& chips, std::string_view key) {
    for (const ChipEntry& chip : chips) {
        if (chip.key == key) {
            return &chip;
        }
    }
    return nullptr;
}

// Maps a page key to its chip. Page uses this to build every page of the chip together.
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

// Keys are concatenated in chip order. "none" adds nothing, so the list starts with the two QX210
// pages.
std::vector<std::string> AllPageKeys() {
    std::vector<std::string> keys;
    for (const ChipEntry& chip : DeviceChips()) {
        keys.insert(keys.end(), chip.pageKeys.begin(), chip.pageKeys.end());
    }
    return keys;
}

// Each call builds a new description. It is held by shared pointer so the page models can keep it.
std::shared_ptr<const PageDescription> DescribePage(std::string_view pageKey) {
    if (pageKey == C210Page01::kKey) {
        return std::make_shared<const PageDescription>(C210Page01::Describe());
    }
    if (pageKey == C210Page02::kKey) {
        return std::make_shared<const PageDescription>(C210Page02::Describe());
    }
    // The pages of the QX340, QX250, QX260, QX520/QX530/QX540 chips and the PLL device.
    using Describer = PageDescription (*)();
    // A linear table of the remaining keys. A key missing from both places gives nullptr.
    const struct {
        const char* key;
        Describer describe;
    } kChipPages[] = {
        {C340Page01::kKey, &C340Page01::Describe}, {C340Page02::kKey, &C340Page02::Describe},
        {C250Page::kKey, &C250Page::Describe},     {C260Page01::kKey, &C260Page01::Describe},
        {C260Page02::kKey, &C260Page02::Describe}, {C260Page03::kKey, &C260Page03::Describe},
        {C520Page2::kKey, &C520Page2::Describe},   {C530Page2::kKey, &C530Page2::Describe},
        {C540Page1::kKey, &C540Page1::Describe},   {C540Page2::kKey, &C540Page2::Describe},
        {C540Page3::kKey, &C540Page3::Describe},   {C610Page1::kKey, &C610Page1::Describe},
        {C610Page2::kKey, &C610Page2::Describe},   {C610Page3::kKey, &C610Page3::Describe},
        {C610Page4::kKey, &C610Page4::Describe},   {C610Page5::kKey, &C610Page5::Describe},
    };
    for (const auto& entry : kChipPages) {
        if (pageKey == entry.key) {
            return std::make_shared<const PageDescription>(entry.describe());
        }
    }
    return nullptr;
}

// Keys without a description are skipped, so there may be fewer models than keys. raw holds
// pointers to the objects, not to the unique_ptrs. Moving the unique_ptrs later does not move the
// pages, so the wiring stays valid.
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
        // The family follows the order of resetFamily. Keys of pages not in this set add nothing.
        for (const std::string& key : page->Description().resetFamily) {
            for (CPageModel* other : pages) {
                if (other->Description().key == key) {
                    family.push_back(other);
                }
            }
        }
        page->SetResetFamily(std::move(family));
        // Every page is also given the whole set, itself included.
        page->SetChipPages(pages);
    }
}

}  // namespace ts8840::devices
