// The device pages of a chip as the sheet's tabs: the chips a user may choose and the factory of a chip's
// page widgets.
#pragma once

#include <QString>
#include <string>
#include <vector>

class QWidget;

namespace ts8840::shell {
class ISheetServices;
}

namespace ts8840::devices::ui {

struct DevicePageTab {
    QString title;
    QWidget* page = nullptr;  // the tab widget takes it over
};

// The chip's pages in tab order, sharing one set of models and one host; none for an unknown chip or one
// without pages.
[[nodiscard]] std::vector<DevicePageTab> MakeDevicePages(shell::ISheetServices& sheet,
                                                         const std::string& chipKey);

}  // namespace ts8840::devices::ui
