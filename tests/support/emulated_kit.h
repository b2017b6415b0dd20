// Test support for everything that talks to a kit: the emulated kit reached through the real
// library binding, and a report that records what the program would have shown.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kit/kit_interface.h"
#include "link/report.h"
#include "sim/kitsim_control.h"

namespace ts8840::testing {

// Records messages and the quit request instead of showing them.
class RecordingReport : public link::IReport {
public:
    struct Message {
        std::string caption;
        std::string text;
        link::MessageIcon icon;
    };
    void ShowMessage(const std::string& caption, const std::string& text, link::MessageIcon icon) override {
        messages.push_back({caption, text, icon});
    }
    void RequestQuit() override { quitRequested = true; }

    std::vector<Message> messages;
    bool quitRequested = false;
};

// Path of the emulated kit library as built beside the program.
[[nodiscard]] std::string EmulatorPath();
// Path of the emulated kit built without one of the 33 entry points.
[[nodiscard]] std::string EmulatorWithoutCyclePortPath();
// Folder holding the sample firmware file.
[[nodiscard]] std::string FirmwareFolder();

// Resets the emulated kit on construction and on destruction, so every test starts from defaults.
class EmulatedKitSession {
public:
    EmulatedKitSession();
    ~EmulatedKitSession();
    EmulatedKitSession(const EmulatedKitSession&) = delete;
    EmulatedKitSession& operator=(const EmulatedKitSession&) = delete;

    // Points the kit at the emulated library and the sample firmware; the loader's pauses advance the kit's
    // clock instead of taking real time.
    static void Prepare(kit::CKitInterface& kit);
    // Loads the library, opens the kit and puts it straight into its running firmware at the run
    // speed, without the boot-loader download (for tests of what comes after start-up).
    [[nodiscard]] static bool OpenRunning(kit::CKitInterface& kit);
    // Everything the host has written since the last clear.
    [[nodiscard]] static std::vector<std::uint8_t> HostBytes();
    static void ClearHostBytes();
};

}  // namespace ts8840::testing
