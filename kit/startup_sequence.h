// The start-up of the kit shared by the GUI and the command line: load the library, open the kit,
// poll the boot loader, download the firmware, switch to the run speed and ask for the kit's info.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "kit/boot_loader_thread.h"
#include "kit/kit_interface.h"
#include "link/report.h"

namespace ts8840::kit {

inline constexpr const char* kConnectionMessage =
    "Error - Unable to open connection to KT5120 kit\nPlease check connections and retry";
inline constexpr const char* kFirmwareMissingMessage = "Error - Unable to open Firmware file";
inline constexpr const char* kCommunicationMessage =
    "Error - Unable to communicate with KT5120 kit\nCheck connections and restart the program";
inline constexpr const char* kResetPrompt = "Please press and release Reset button SW1";
inline constexpr const char* kErrorCaption = "Error";

class CStartupSequence {
public:
    CStartupSequence(CKitInterface& kit, link::IReport& report);
    ~CStartupSequence();

    // Loads the library and opens the kit at the boot-loader settings. On failure the connection
    // message is shown, the quit is requested and the result is false.
    [[nodiscard]] bool OpenLink();
    // Starts polling the boot loader; the events arrive on the polling thread.
    void StartPolling(IBootLoaderEvents& events);
    // The poll's pauses, set before it starts (tests shorten them).
    void SetPollSleeper(std::function<void(int ms)> sleeper) { m_pollSleeper = std::move(sleeper); }
    // Stops a running poll and waits for its thread (safe to call when none runs).
    void StopPolling();
    [[nodiscard]] bool IsPolling() const;
    BootLoaderThread* Poller() { return m_poller.get(); }

    // The poll reported a link error: the connection message, then the quit request.
    void ReportThreadError();

    // After the boot loader has answered: downloads the firmware, calls titleChanged (the kit name is
    // known then), switches to the run speed and asks for the kit information; a kit that does not
    // answer it is a communication failure. On failure the matching message is shown, the quit is
    // requested and the result is false.
    [[nodiscard]] bool CompleteAfterLoader(IFirmwareProgress* progress,
                                           const std::function<void()>& titleChanged);

    // Reports a failed kit command: the communication message, then the quit request.
    void ReportCommunicationFailure();

private:
    void Fail(const char* message);

    CKitInterface& m_kit;
    link::IReport& m_report;
    std::unique_ptr<BootLoaderThread> m_poller;
    std::function<void(int)> m_pollSleeper;
};

// Shows the communication message and requests the quit; every caller of a failed command does this.
void ReportCommunicationFailure(link::IReport& report);

}  // namespace ts8840::kit
