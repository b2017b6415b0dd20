// The device pages as the sheet's "Device" menu offers them: the chips that have pages, and the factory of
// a chip's page widgets in tab order.
#pragma once

#include <string>
#include <vector>

#include "pagekit/device_choice.h"

namespace ts8840::devices::ui {

// "none" first, then every chip whose pages exist, in the catalogue's order.
[[nodiscard]] pagekit::DeviceChoices DeviceChoices();

// The chip's pages in tab order with their tab titles, sharing one set of models and one host; none for
// an unknown chip or one without pages.
[[nodiscard]] std::vector<pagekit::DeviceTab> MakeDevicePages(pagekit::ISheetServices& sheet,
                                                              const std::string& chipKey);

}  // namespace ts8840::devices::ui
