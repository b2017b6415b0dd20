// DeviceChoices: the chips the sheet's "Device" menu offers and the factory of a chip's pages. The
// composition root hands them to the sheet, which knows no device page.
#pragma once

#include <QString>
#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace ts8840::pagekit {

class ISheetServices;

// One tab of a chip's pages: its title and the page (the sheet's tab widget takes it over).
struct DeviceTab {
    QString title;
    QWidget* page = nullptr;
};

struct DeviceChoice {
    std::string key;  // kept in the settings
    QString name;     // shown in the menu
};

struct DeviceChoices {
    // In the menu's order; the first is the choice of no chip, whose pages are none.
    std::vector<DeviceChoice> chips;
    // The chip's pages in tab order.
    std::function<std::vector<DeviceTab>(ISheetServices& sheet, const std::string& chipKey)> makePages;
};

}  // namespace ts8840::pagekit
