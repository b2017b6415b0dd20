// The library's one emulated kit. A loaded bridge library stands for one physical device, so the kit is
// a single object of the library; its settings are read on first use, not at load time.
#include "sim/emulated_kit.h"

namespace ts8840::sim {
namespace {
EmulatedKit g_kit;
}  // namespace

EmulatedKit& TheKit() {
    return g_kit;
}

}  // namespace ts8840::sim
