// What a device page reaches outside itself: the kit, the sheet's shared target-header number, message
// boxes, the wait cursor and the pauses of the resets. The window adapts it to its page services; the
// console implements it by printing.
#pragma once

#include <cstdint>
#include <string>

#include "kit/kit_interface.h"
#include "link/report.h"

namespace ts8840::devices {

class IDeviceHost {
public:
    virtual ~IDeviceHost() = default;

    [[nodiscard]] virtual kit::CKitInterface& Kit() = 0;

    // The sheet's target-header number (1 or 2, 1 at start), shared by every device page.
    [[nodiscard]] virtual std::uint8_t TargetHeader() const = 0;
    virtual void SetTargetHeader(std::uint8_t header) = 0;

    // A message box with one OK button. Validation messages come with the application's title as caption.
    virtual void ShowMessage(const std::string& caption, const std::string& text, link::MessageIcon icon) = 0;
    // The caption of validation messages.
    [[nodiscard]] virtual std::string ApplicationTitle() const = 0;

    // A kit command failed: "Error - Unable to communicate with KT5120 kit..." with the caption "Error",
    // then the request to end the program. The page sends nothing more in that handler.
    virtual void ReportCommunicationFailure() = 0;

    // The wait cursor around a handler that talks to the kit (calls nest).
    virtual void BeginWaitCursor() = 0;
    virtual void EndWaitCursor() = 0;

    // A pause of the resets; tests pass one that returns at once.
    virtual void Sleep(int milliseconds) = 0;
};

// Shows the wait cursor while it lives.
class CWaitCursor {
public:
    explicit CWaitCursor(IDeviceHost& host) : m_host(host) { m_host.BeginWaitCursor(); }
    ~CWaitCursor() { m_host.EndWaitCursor(); }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;

private:
    IDeviceHost& m_host;
};

}  // namespace ts8840::devices
