// The QX210/QX215 page classes.
#include "devices/ui/qx210_pages.h"

namespace ts8840::devices::ui {

// Hands the page set and model straight to the generic device page, which draws everything.
C210Page01::C210Page01(std::shared_ptr<CDevicePageSet> pages, CPageModel& model, QWidget* parent)
    : CDevicePage(std::move(pages), model, parent) {}

// Like C210Page01, all behaviour comes from the generic device page.
C210Page02::C210Page02(std::shared_ptr<CDevicePageSet> pages, CPageModel& model, QWidget* parent)
    : CDevicePage(std::move(pages), model, parent) {}

}  // namespace ts8840::devices::ui
