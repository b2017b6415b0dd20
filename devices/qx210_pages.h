// The two pages of the QX210/QX215 receiver-transmitter: C210Page01 (general control, PLL dividers with the
// M/N calculator, read-backs, raw write, resets) and C210Page02 (Rx/Tx control and mode, Tx gain).
#pragma once

#include <cstdint>

#include "devices/page_description.h"

namespace ts8840::devices {

class C210Page01 {
public:
    static constexpr const char* kKey = "qx210-1";
    [[nodiscard]] static PageDescription Describe();

    // "Calculate M and N": M and N from the three frequencies, or "Error - Invalid M and N result".
    [[nodiscard]] static ActionResult CalculateMAndN(CPageModel& page);
    // "Write Register": the raw address and value, each checked first.
    [[nodiscard]] static ActionResult WriteRawRegister(CPageModel& page);
    // "Write Gen Reset Cmd": $10 = $00 on header 1, then the defaults of both QX210/QX215 pages.
    [[nodiscard]] static ActionResult GeneralReset(CPageModel& page);
    // "H/W Reset": the reset line on port 2 with its 100 ms pause, then the defaults of both pages.
    [[nodiscard]] static ActionResult HardwareReset(CPageModel& page);
};

class C210Page02 {
public:
    static constexpr const char* kKey = "qx210-2";
    [[nodiscard]] static PageDescription Describe();
};

}  // namespace ts8840::devices
