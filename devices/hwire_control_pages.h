// The "H-Wire Control" pages of the QX260 family (C260Page01) and of the QX520/QX530/QX540 family
// (C540Page1): raw 8-bit write and read, the target header, and the resets that restore the family's pages.
#pragma once

#include "devices/page_description.h"

namespace ts8840::devices {

class C260Page01 {
public:
    static constexpr const char* kKey = "qx260-hwire";
    [[nodiscard]] static PageDescription Describe();
};

class C540Page1 {
public:
    static constexpr const char* kKey = "qx540-hwire";
    [[nodiscard]] static PageDescription Describe();
};

}  // namespace ts8840::devices
