// The register pages of the QX260 receiver: C260Page02 ("Reg 1": general and receive control, the DC
// offsets, intermodulation and receive gain) and C260Page03 ("Reg 2": the M/R dividers with their
// calculator, the VCO register and the read-back panel with the synthesiser lock).
#pragma once

#include "devices/page_description.h"

namespace ts8840::devices {

class C260Page02 {
public:
    static constexpr const char* kKey = "qx260-1";
    [[nodiscard]] static PageDescription Describe();
};

class C260Page03 {
public:
    static constexpr const char* kKey = "qx260-2";
    [[nodiscard]] static PageDescription Describe();
};

}  // namespace ts8840::devices
