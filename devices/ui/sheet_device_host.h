// CSheetDeviceHost: the device pages' host in the window: the sheet's kit and target-header number, the
// user services' message boxes and wait cursor, and a pause that keeps the window painting.
#pragma once

#include <cstdint>
#include <string>

#include "devices/device_host.h"

class QWidget;

namespace ts8840::shell {
class ISheetServices;
}

namespace ts8840::devices::ui {

class CSheetDeviceHost : public IDeviceHost {
public:
    explicit CSheetDeviceHost(shell::ISheetServices& sheet);

    [[nodiscard]] kit::CKitInterface& Kit() override;
    [[nodiscard]] std::uint8_t TargetHeader() const override;
    void SetTargetHeader(std::uint8_t header) override;
    void ShowMessage(const std::string& caption, const std::string& text, link::MessageIcon icon) override;
    [[nodiscard]] std::string ApplicationTitle() const override;
    void ReportCommunicationFailure() override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    // Waits while the window goes on painting; the user's input waits until the handler has returned.
    void Sleep(int milliseconds) override;

    // The page whose handler runs owns the messages shown meanwhile.
    class OwnerScope {
    public:
        OwnerScope(CSheetDeviceHost& host, QWidget* owner);
        ~OwnerScope();
        OwnerScope(const OwnerScope&) = delete;
        OwnerScope& operator=(const OwnerScope&) = delete;

    private:
        CSheetDeviceHost& m_host;
        QWidget* m_previous;
    };

private:
    [[nodiscard]] QWidget* Owner() const;

    shell::ISheetServices& m_sheet;
    QWidget* m_owner = nullptr;
};

}  // namespace ts8840::devices::ui
