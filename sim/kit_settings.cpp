// Reading the KITSIM_* environment variables into the emulated kit's settings.
#include "sim/kit_settings.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace ts8840::sim {
namespace {

// Printed to standard error with the variable's name and its raw text when a value is refused.
constexpr const char* kIgnoredFormat = "kitsim: ignoring %s=%s (not a valid value)\n";
// Largest user area that KITSIM_UA_SIZE may set, in bytes.
constexpr std::uint32_t kMaxUserAreaSize = 4096;

void Ignored(const char* name, const char* text) {
    std::fprintf(stderr, kIgnoredFormat, name, text);
}

// An unset variable keeps the default silently. A set variable that fails to parse is reported and
// also keeps the default. apply runs only after parse succeeds, because parse writes into scratch
// variables that apply then copies into the settings.
template <typename Parse, typename Apply>
void ReadVariable(const char* name, Parse parse, Apply apply) {
    const char* text = std::getenv(name);
    if (text == nullptr) {
        return;
    }
    if (!parse(text)) {
        Ignored(name, text);
        return;
    }
    apply();
}

}  // namespace

// Takes base 10 only, and the whole text must be used, so "0x10" and "12 " are refused. strtoll
// still skips leading white space and accepts a sign, which lets "-1" through.
bool ParseInteger(const char* text, std::int64_t* value) {
    if (text == nullptr || *text == '\0') {
        return false;
    }
    // strtoll sets errno only on failure, so a stale ERANGE left by an earlier call would
    // otherwise refuse a good number.
    errno = 0;
    char* end = nullptr;
    const long long parsed = std::strtoll(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0') {
        return false;
    }
    *value = parsed;
    return true;
}

// Accepts any form strtod reads, such as "1e-3" or "0". isfinite rejects "inf" and "nan", and
// negative scales are refused.
bool ParseScale(const char* text, double* value) {
    if (text == nullptr || *text == '\0') {
        return false;
    }
    char* end = nullptr;
    const double parsed = std::strtod(text, &end);
    if (end == text || *end != '\0' || !std::isfinite(parsed) || parsed < 0.0) {
        return false;
    }
    *value = parsed;
    return true;
}

// Only the exact lower-case words and the digits shown count, so "ON" or "True" are refused. A
// null text compares as empty and is refused.
bool ParseSwitch(const char* text, bool* value) {
    const std::string_view view = text == nullptr ? std::string_view{} : std::string_view{text};
    if (view == "1" || view == "on" || view == "yes" || view == "true") {
        *value = true;
        return true;
    }
    if (view == "0" || view == "off" || view == "no" || view == "false") {
        *value = false;
        return true;
    }
    return false;
}

// Accepts the number or its E-prefixed form, for example "E2" gives 2.
bool ParseBootVersion(const char* text, int* value) {
    const std::string_view view = text == nullptr ? std::string_view{} : std::string_view{text};
    if (view == "1" || view == "E1") {
        *value = 1;
        return true;
    }
    if (view == "2" || view == "E2") {
        *value = 2;
        return true;
    }
    return false;
}

// number, scale, on and version are scratch values shared by every variable. Each parse writes one
// of them and its apply reads it straight away, so one variable never sees another's value.
KitSettings SettingsFromEnvironment() {
    KitSettings settings;
    std::int64_t number = 0;
    double scale = 0.0;
    bool on = false;
    int version = 0;

    // Name, manufacturer and wire-log strings are copied as given, with no check; an empty
    // KITSIM_WIRE_LOG leaves the log off.
    if (const char* name = std::getenv("KITSIM_KIT_NAME")) {
        settings.kitName = name;
    }
    // For example, "4096" is accepted, while "4097" or "-1" is reported and the size stays at 64.
    ReadVariable(
        "KITSIM_UA_SIZE",
        [&](const char* t) { return ParseInteger(t, &number) && number >= 0 && number <= kMaxUserAreaSize; },
        [&] { settings.userAreaSize = static_cast<std::uint32_t>(number); });
    if (const char* id = std::getenv("KITSIM_MANUFACTURER_ID")) {
        settings.manufacturerId = id;
    }
    ReadVariable(
        "KITSIM_BOOT_VERSION", [&](const char* t) { return ParseBootVersion(t, &version); },
        [&] { settings.bootVersion = version; });
    // The upper bound keeps the cast to int exact; -1 is the value for a boot loader that never
    // answers.
    ReadVariable(
        "KITSIM_BOOT_SILENT_POLLS",
        [&](const char* t) { return ParseInteger(t, &number) && number >= -1 && number <= 0x7FFFFFFF; },
        [&] { settings.bootSilentPolls = static_cast<int>(number); });
    ReadVariable(
        "KITSIM_STOP_AFTER", [&](const char* t) { return ParseInteger(t, &number) && number >= -1; },
        [&] { settings.stopAfter = number; });
    ReadVariable(
        "KITSIM_REFUSE_BLOCK", [&](const char* t) { return ParseInteger(t, &number) && number >= 0; },
        [&] { settings.refuseBlock = number; });
    ReadVariable(
        "KITSIM_WRONG_REPLY", [&](const char* t) { return ParseInteger(t, &number) && number >= 0; },
        [&] { settings.wrongReply = number; });
    ReadVariable(
        "KITSIM_WRONG_COMPLETION", [&](const char* t) { return ParseInteger(t, &number) && number >= 0; },
        [&] { settings.wrongCompletion = number; });
    ReadVariable(
        "KITSIM_WRONG_CHECKSUM", [&](const char* t) { return ParseInteger(t, &number) && number >= 0; },
        [&] { settings.wrongChecksum = number; });
    ReadVariable(
        "KITSIM_LOAD_STATUS_READS", [&](const char* t) { return ParseInteger(t, &number) && number >= -1; },
        [&] { settings.loadStatusReads = number; });
    ReadVariable(
        "KITSIM_TIMEOUT_SCALE", [&](const char* t) { return ParseScale(t, &scale); },
        [&] { settings.timeoutScale = scale; });
    ReadVariable(
        "KITSIM_VIRTUAL_CLOCK", [&](const char* t) { return ParseSwitch(t, &on); },
        [&] { settings.virtualClock = on; });
    ReadVariable(
        "KITSIM_WIRE_MODEL", [&](const char* t) { return ParseSwitch(t, &on); },
        [&] { settings.wireModel = on; });
    // The bound is 10,000,000 µs, that is 10 s; -1 means the latency follows the bridge's latency
    // timer.
    ReadVariable(
        "KITSIM_LATENCY_US",
        [&](const char* t) { return ParseInteger(t, &number) && number >= -1 && number <= 10'000'000; },
        [&] { settings.latencyUs = number; });
    if (const char* path = std::getenv("KITSIM_WIRE_LOG")) {
        settings.wireLog = path;
    }
    ReadVariable(
        "KITSIM_PASSIVE", [&](const char* t) { return ParseSwitch(t, &on); }, [&] { settings.passive = on; });
    ReadVariable(
        "KITSIM_FIRMWARE_RUNNING", [&](const char* t) { return ParseSwitch(t, &on); },
        [&] { settings.firmwareRunning = on; });
    ReadVariable(
        "KITSIM_PROCESS_RATE", [&](const char* t) { return ParseInteger(t, &number) && number >= 0; },
        [&] { settings.processBytesPerMs = number; });
    ReadVariable(
        "KITSIM_START_MS", [&](const char* t) { return ParseInteger(t, &number) && number >= 0; },
        [&] { settings.startMs = number; });
    ReadVariable(
        "KITSIM_LOAD_STATUS_DELAY_US",
        [&](const char* t) { return ParseInteger(t, &number) && number >= 0 && number <= 10'000'000; },
        [&] { settings.loadStatusDelayUs = number; });
    ReadVariable(
        "KITSIM_UNPLUG_AFTER", [&](const char* t) { return ParseInteger(t, &number) && number >= 0; },
        [&] { settings.unplugAfter = number; });
    ReadVariable(
        "KITSIM_EEPROM_READ_FAILS", [&](const char* t) { return ParseSwitch(t, &on); },
        [&] { settings.eepromReadFails = on; });
    ReadVariable(
        "KITSIM_UA_WRITE_FAILS", [&](const char* t) { return ParseSwitch(t, &on); },
        [&] { settings.userAreaWriteFails = on; });
    ReadVariable(
        "KITSIM_STRAY_BYTES",
        [&](const char* t) { return ParseInteger(t, &number) && number >= 0 && number <= 4096; },
        [&] { settings.strayBytes = number; });
    ReadVariable(
        "KITSIM_SCRIPT_ERROR",
        [&](const char* t) { return ParseInteger(t, &number) && number >= 0 && number <= 255; },
        [&] { settings.scriptError = number; });
    return settings;
}

}  // namespace ts8840::sim
