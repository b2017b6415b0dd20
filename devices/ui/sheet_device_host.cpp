// The device pages' host over the sheet's page services.
#include "devices/ui/sheet_device_host.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QString>
#include <QThread>
#include <algorithm>

#include "kit/startup_sequence.h"
#include "shell/sheet_services.h"
#include "shell/ui_services.h"

namespace ts8840::devices::ui {

namespace {
// The caption of the pages' validation messages.
constexpr const char* kApplicationTitle = "TS8840";
// How often the window is given a chance to paint during a pause.
constexpr int kPaintSliceMs = 10;
}  // namespace

// Holds a reference to the sheet, so the sheet must outlive this host.
CSheetDeviceHost::CSheetDeviceHost(shell::ISheetServices& sheet) : m_sheet(sheet) {}

kit::CKitInterface& CSheetDeviceHost::Kit() {
    return m_sheet.Kit();
}

std::uint8_t CSheetDeviceHost::TargetHeader() const {
    return m_sheet.HeaderNumber();
}

void CSheetDeviceHost::SetTargetHeader(std::uint8_t header) {
    m_sheet.SetHeaderNumber(header);
}

QWidget* CSheetDeviceHost::Owner() const {
    // Messages go to the page set by the innermost active OwnerScope; with none active they go to
    // the sheet's window.
    return m_owner != nullptr ? m_owner : m_sheet.Window();
}

void CSheetDeviceHost::ShowMessage(const std::string& caption, const std::string& text,
                                   link::MessageIcon icon) {
    (void)m_sheet.Ui().Message(Owner(), QString::fromStdString(caption), QString::fromStdString(text), icon,
                               shell::MessageButtons::Ok);
}

std::string CSheetDeviceHost::ApplicationTitle() const {
    return kApplicationTitle;
}

void CSheetDeviceHost::ReportCommunicationFailure() {
    // The communication message is shown first, then the application is asked to quit.
    m_sheet.Ui().ShowError(Owner(), QString::fromLatin1(kit::kCommunicationMessage));
    m_sheet.Ui().RequestQuit();
}

void CSheetDeviceHost::BeginWaitCursor() {
    m_sheet.Ui().BeginWaitCursor();
}

void CSheetDeviceHost::EndWaitCursor() {
    m_sheet.Ui().EndWaitCursor();
}

void CSheetDeviceHost::Sleep(int milliseconds) {
    // A negative wait counts as zero, which has already expired, so the loop does not run.
    QDeadlineTimer deadline(std::max(milliseconds, 0));
    while (!deadline.hasExpired()) {
        // Paint and timer events are handled, but user input is held back, so a click cannot start
        // another handler in the middle of this one.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        const auto left = static_cast<int>(deadline.remainingTime());
        // Each slice sleeps at most 10 ms so painting keeps up; for example, a 25 ms wait sleeps
        // 10, 10, then 5 ms, with events handled between slices.
        QThread::msleep(static_cast<unsigned long>(std::clamp(left, 0, kPaintSliceMs)));
    }
}

CSheetDeviceHost::OwnerScope::OwnerScope(CSheetDeviceHost& host, QWidget* owner)
    : m_host(host), m_previous(host.m_owner) {
    // The previous owner is kept so that nested scopes restore owners in reverse order as they are
    // destroyed.
    m_host.m_owner = owner;
}

CSheetDeviceHost::OwnerScope::~OwnerScope() {
    m_host.m_owner = m_previous;
}

}  // namespace ts8840::devices::ui
