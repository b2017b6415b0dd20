// The register pages of the QX520, QX530 and QX540 chips: C520Page2, C530Page2, C540Page2 ("Registers 1")
// and C540Page3 ("Registers 2": DC offsets, the M/R dividers with their calculator, the VCO register and the
// read-back panel).
#pragma once

#include "devices/page_description.h"

namespace ts8840::devices {

class C520Page2 {
public:
    static constexpr const char* kKey = "qx520";
    [[nodiscard]] static PageDescription Describe();
};

class C530Page2 {
public:
    static constexpr const char* kKey = "qx530";
    [[nodiscard]] static PageDescription Describe();
};

class C540Page2 {
public:
    static constexpr const char* kKey = "qx540-1";
    [[nodiscard]] static PageDescription Describe();
};

class C540Page3 {
public:
    static constexpr const char* kKey = "qx540-2";
    [[nodiscard]] static PageDescription Describe();
};

}  // namespace ts8840::devices
