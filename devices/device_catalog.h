// The chips a user can choose, in the chooser's order, with the keys of their pages, and the factory that
// makes a chip's page models wired to each other for the resets.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "devices/device_host.h"
#include "devices/page_description.h"
#include "devices/page_model.h"

namespace ts8840::devices {

struct ChipEntry {
    std::string key;   // kept in the settings: "none", "qx210", "qx340", "qx250", "qx260", "qx520", "pll"
    std::string name;  // shown in the chooser
    std::vector<std::string> pageKeys;  // its pages in tab order; empty while none is built
};

// Every chip in the chooser's order, "none" first. A chip with no page keys is not offered yet.
[[nodiscard]] std::vector<ChipEntry> DeviceChips();
// The chip of that key; nullptr when there is none.
[[nodiscard]] const ChipEntry* FindChip(const std::vector<ChipEntry>& chips, std::string_view key);
// The chip whose pages include the page key; nullptr when none does.
[[nodiscard]] const ChipEntry* ChipOfPage(const std::vector<ChipEntry>& chips, std::string_view pageKey);
// Every page key of every chip, in the chooser's order.
[[nodiscard]] std::vector<std::string> AllPageKeys();
// The description of a page; nullptr for an unknown key.
[[nodiscard]] std::shared_ptr<const PageDescription> DescribePage(std::string_view pageKey);

// Makes the page models of a chip in tab order, each wired to the pages its resets restore.
[[nodiscard]] std::vector<std::unique_ptr<CPageModel>> MakeChipPages(const ChipEntry& chip,
                                                                     IDeviceHost& host);
// Wires the reset families of pages made together (pages outside the set are left out of a family).
void WireResetFamilies(const std::vector<CPageModel*>& pages);

}  // namespace ts8840::devices
