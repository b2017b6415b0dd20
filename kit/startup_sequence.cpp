// The kit's start-up, shared by the GUI and the command line.
#include "kit/startup_sequence.h"

namespace ts8840::kit {

void ReportCommunicationFailure(link::IReport& report) {
    report.ShowMessage(kErrorCaption, kCommunicationMessage, link::MessageIcon::Stop);
    report.RequestQuit();
}

CStartupSequence::CStartupSequence(CKitInterface& kit, link::IReport& report) : m_kit(kit), m_report(report) {
    m_kit.SetReport(&report);
}

CStartupSequence::~CStartupSequence() {
    StopPolling();
}

void CStartupSequence::Fail(const char* message) {
    m_report.ShowMessage(kErrorCaption, message, link::MessageIcon::Stop);
    m_report.RequestQuit();
}

bool CStartupSequence::OpenLink() {
    if (!m_kit.Link().LoadLibraryEntries() || !m_kit.Link().OpenKit()) {
        Fail(kConnectionMessage);
        return false;
    }
    return true;
}

void CStartupSequence::StartPolling(IBootLoaderEvents& events) {
    StopPolling();
    m_poller = std::make_unique<BootLoaderThread>(m_kit, events);
    if (m_pollSleeper) {
        m_poller->SetSleeper(m_pollSleeper);
    }
    m_poller->Start();
}

void CStartupSequence::StopPolling() {
    if (m_poller) {
        m_poller->Stop();
    }
}

bool CStartupSequence::IsPolling() const {
    return m_poller && m_poller->IsRunning();
}

void CStartupSequence::ReportThreadError() {
    Fail(kConnectionMessage);
}

void CStartupSequence::ReportCommunicationFailure() {
    kit::ReportCommunicationFailure(m_report);
}

bool CStartupSequence::CompleteAfterLoader(IFirmwareProgress* progress,
                                           const std::function<void()>& titleChanged) {
    // The poll has ended by now; join its thread before the link is used here.
    StopPolling();
    const int result = m_kit.DownloadFirmware(progress);
    if (titleChanged) {
        titleChanged();
    }
    if (result == kFirmwareFileMissing) {
        Fail(kFirmwareMissingMessage);
        return false;
    }
    if (result != kFirmwareLoaded) {
        Fail(kConnectionMessage);
        return false;
    }
    if (!m_kit.Link().SetRunSpeed()) {
        Fail(kConnectionMessage);
        return false;
    }
    // The running firmware must answer before the user may touch anything: a kit that answers nothing
    // now would end the program at the user's first command.
    KitInfo info;
    if (!m_kit.GetKitInfo(&info)) {
        Fail(kCommunicationMessage);
        return false;
    }
    return true;
}

}  // namespace ts8840::kit
