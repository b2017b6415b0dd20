// The page of the QX250/QX250W modulator: C250Page (general control, the modulator attenuation, frequency
// control, resets, target header).
#pragma once

#include "devices/page_description.h"

namespace ts8840::devices {

class C250Page {
public:
    static constexpr const char* kKey = "qx250";
    [[nodiscard]] static PageDescription Describe();
};

}  // namespace ts8840::devices
