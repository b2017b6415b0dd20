// The two pages of the QX340 chip: C340Page01 (general control, phase, the gain registers with the linked
// attenuators, resets, target header) and C340Page02 (aux and frequency control, read-backs $F2 to $F8).
#pragma once

#include "devices/page_description.h"

namespace ts8840::devices {

class C340Page01 {
public:
    static constexpr const char* kKey = "qx340-1";
    [[nodiscard]] static PageDescription Describe();
};

class C340Page02 {
public:
    static constexpr const char* kKey = "qx340-2";
    [[nodiscard]] static PageDescription Describe();
};

}  // namespace ts8840::devices
