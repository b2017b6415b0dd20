// Settings of the emulated kit: defaults, and the KITSIM_* environment variables that override them.
#pragma once

#include <cstdint>
#include <string>

namespace ts8840::sim {

struct KitSettings {
    std::string kitName = "KT5120";
    std::uint32_t userAreaSize = 64;
    std::string manufacturerId = "NV";
    int bootVersion = 1;               // 1: "Rorizeza E1", 2: "Rorizeza E2"
    int bootSilentPolls = 0;           // -1: never answers
    std::int64_t stopAfter = -1;       // -1: off
    std::int64_t refuseBlock = 0;      // 0: off
    std::int64_t wrongReply = 0;       // 0: off
    std::int64_t wrongCompletion = 0;  // the Nth completion byte is 0x15; 0: off
    std::int64_t wrongChecksum = 0;    // data block N of every image reports a wrong checksum; 0: off
    std::int64_t loadStatusReads = 0;  // reads of $7E before the load status bit shows; -1: never
    double timeoutScale = 1.0;
    bool virtualClock = true;
    bool wireModel = false;
    std::int64_t latencyUs = -1;  // -1: follow the bridge's latency timer
    std::string wireLog;          // empty: no log
    bool passive = false;
    bool firmwareRunning = false;  // start in the running firmware
    // Time the kit takes: the boot loader stores a section at this many bytes per millisecond (0: at
    // once), the stub and the firmware need this long to start (the firmware switches to its run speed
    // meanwhile); bytes that arrive meanwhile are lost. Bit 14 of $7E comes this long after a load.
    std::int64_t processBytesPerMs = 100;
    std::int64_t startMs = 20;
    std::int64_t loadStatusDelayUs = 3000;
    // Faults of the bridge: from the Nth entry-point call on the device is gone (0: off); the EEPROM
    // cannot be read; the user area cannot be written; stray bytes reach the host with the first poll.
    std::int64_t unplugAfter = 0;
    bool eepromReadFails = false;
    bool userAreaWriteFails = false;
    std::int64_t strayBytes = 0;
    // The script machine ends the next script it runs with this run-time error (0: off).
    std::int64_t scriptError = 0;
};

// Defaults overridden by the environment. An unreadable value keeps the default and is reported on
// standard error once per reading.
[[nodiscard]] KitSettings SettingsFromEnvironment();

// Parsers shared by the environment and tests; false when the text is not a valid value.
[[nodiscard]] bool ParseInteger(const char* text, std::int64_t* value);
[[nodiscard]] bool ParseScale(const char* text, double* value);
[[nodiscard]] bool ParseSwitch(const char* text, bool* value);
[[nodiscard]] bool ParseBootVersion(const char* text, int* value);

}  // namespace ts8840::sim
