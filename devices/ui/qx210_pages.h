// The QX210/QX215 pages in the window: C210Page01 and C210Page02, the generic device page over their
// models (the fields, buttons and extras are the models' descriptions).
#pragma once

#include <memory>

#include "devices/ui/device_page.h"

namespace ts8840::devices::ui {

// "QX210\QX215 (1)": general control, PLL dividers with the M/N calculator, read-backs, raw write, resets.
class C210Page01 : public CDevicePage {
    Q_OBJECT
public:
    C210Page01(std::shared_ptr<CDevicePageSet> pages, CPageModel& model, QWidget* parent = nullptr);
};

// "QX210\QX215 (2)": Rx and Tx control and mode, the VGA attenuation slider, Tx gain.
class C210Page02 : public CDevicePage {
    Q_OBJECT
public:
    C210Page02(std::shared_ptr<CDevicePageSet> pages, CPageModel& model, QWidget* parent = nullptr);
};

}  // namespace ts8840::devices::ui
