// Test support: the emulated kit through the real binding.
#include "tests/support/emulated_kit.h"

namespace ts8840::testing {

std::string EmulatorPath() {
    return TS8840_KITSIM_PATH;
}
std::string EmulatorWithoutCyclePortPath() {
    return TS8840_KITSIM_NO_CYCLEPORT_PATH;
}
std::string FirmwareFolder() {
    return TS8840_FIRMWARE_FOLDER;
}

EmulatedKitSession::EmulatedKitSession() {
    kitsim_reset();
}
EmulatedKitSession::~EmulatedKitSession() {
    kitsim_reset();
}

void EmulatedKitSession::Prepare(kit::CKitInterface& kit) {
    kit.Link().SetLibraryPath(EmulatorPath());
    kit.SetFirmwareFolder(FirmwareFolder());
    // The host's pauses pass on the kit's clock instead of the test's: a pause the host left out would
    // still lose bytes, as on a real kit.
    kit.SetSleeper([](int ms) { kitsim_advance_clock_us(static_cast<std::uint64_t>(ms) * 1000); });
}

bool EmulatedKitSession::OpenRunning(kit::CKitInterface& kit) {
    Prepare(kit);
    if (!kit.Link().LoadLibraryEntries() || !kit.Link().OpenKit()) {
        return false;
    }
    kitsim_start_firmware();
    return kit.Link().SetRunSpeed();
}

std::vector<std::uint8_t> EmulatedKitSession::HostBytes() {
    const std::size_t total = kitsim_host_bytes(nullptr, 0);
    std::vector<std::uint8_t> bytes(total);
    const std::size_t copied = kitsim_host_bytes(bytes.data(), bytes.size());
    bytes.resize(copied < total ? copied : total);
    return bytes;
}

void EmulatedKitSession::ClearHostBytes() {
    kitsim_clear_host_bytes();
}

}  // namespace ts8840::testing
