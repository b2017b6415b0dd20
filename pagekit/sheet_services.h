// ISheetServices: what the main sheet offers its pages and dialogs. Every page holds one (it does
// not own it) and reaches the kit, the user and the sheet's shared options through it.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

class QSettings;
class QWidget;

namespace ts8840::kit {
class CKitInterface;
}

namespace ts8840::pagekit {

class UiServices;

// The name of the register at address on header, when a device page knows it.
using RegisterNameLookup = std::function<std::optional<QString>(std::uint8_t header, std::uint8_t address)>;

class ISheetServices {
public:
    virtual ~ISheetServices() = default;

    virtual kit::CKitInterface& Kit() = 0;
    virtual UiServices& Ui() = 0;
    // Per-user settings; each page keeps its values in its own group ("ImageTab", "ScriptTab", ...).
    virtual QSettings& Settings() = 0;
    // The sheet's window, owner of messages that have no page to belong to.
    virtual QWidget* Window() = 0;

    // Puts the kit name into the title; called after the firmware download and after a name change.
    virtual void UpdateTitle() = 0;

    // "When FI source is H-WIRE, only download the FI." (set by Options, read by Function Image Load).
    [[nodiscard]] virtual bool DownloadOnly() const = 0;
    virtual void SetDownloadOnly(bool downloadOnly) = 0;
    // While set, "Options" is shown and Function Image Load reports the product id and image version.
    [[nodiscard]] virtual bool DetailsFlag() const = 0;
    // The target header the device register pages share: 1 or 2.
    [[nodiscard]] virtual std::uint8_t HeaderNumber() const = 0;
    virtual void SetHeaderNumber(std::uint8_t header) = 0;

    // A script run disables the tabs, "Options" and the about entry; its end enables them again.
    virtual void SetScriptRunActive(bool active) = 0;
    // The device register pages show "Write All" and "Auto Write" while they are active.
    virtual void ShowWriteAllControls(bool show) = 0;
    // Opens the kit's trace (the "Trace" dialog) over owner; returns when the user has closed it.
    virtual void ShowTrace(QWidget* owner) = 0;
    // Called each time Options closes with OK (Function Image Load refreshes its controls then).
    virtual void AddOptionsAcceptedHandler(std::function<void()> handler) = 0;

    // A page's worker thread holds the kit: the tabs, "Options" and the about entry are disabled until
    // it ends, as during a script run, since the kit serves one thread at a time.
    virtual void SetKitWorkerActive(bool active) = 0;
    // The result of the user's last action in a few words, in the window's status bar.
    virtual void ShowStatus(const QString& text) = 0;
    // Lets the activity log name the registers a device page knows; the first lookup that answers wins.
    virtual void AddRegisterNameLookup(RegisterNameLookup lookup) = 0;
};

}  // namespace ts8840::pagekit
