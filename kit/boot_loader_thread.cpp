// BootLoaderThread: "#v" every 200 ms until the boot loader answers or the poll is aborted.
#include "kit/boot_loader_thread.h"

#include <chrono>
#include <cstring>

#include "kit/kit_interface.h"

namespace ts8840::kit {

namespace {
constexpr std::uint8_t kVersionQuery[] = {'#', 'v'};
constexpr std::size_t kAnswerLength = 11;
constexpr int kFirstWaitMs = 300;
constexpr int kPollWaitMs = 200;
}  // namespace

BootLoaderThread::BootLoaderThread(CKitInterface& kit, IBootLoaderEvents& events)
    : m_kit(kit), m_events(events) {}

BootLoaderThread::~BootLoaderThread() {
    Stop();
}

bool BootLoaderThread::IsLoaderAnswer(const char* text, std::size_t length) {
    return length == kAnswerLength && (std::memcmp(text, "Rorizeza E1", kAnswerLength) == 0 ||
                                       std::memcmp(text, "Rorizeza E2", kAnswerLength) == 0);
}

void BootLoaderThread::Start() {
    Stop();
    m_abort = false;
    m_running = true;
    m_thread = std::thread([this] { Run(); });
}

void BootLoaderThread::Stop() {
    if (m_thread.joinable()) {
        m_abort = true;
        m_thread.join();
    }
}

void BootLoaderThread::Pause(int ms) {
    if (m_sleep) {
        m_sleep(ms);
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
}

BootLoaderThread::Probe BootLoaderThread::ProbeOnce(int waitMs) {
    // Stray bytes (a glitch while the reset button is pressed) would shift every later answer.
    m_kit.Drain();
    link::CFtdiLink& link = m_kit.Link();
    if (link.SendBytes(kVersionQuery, sizeof kVersionQuery, false) != link::kSendSent) {
        return Probe::kError;
    }
    Pause(waitMs);
    char answer[kAnswerLength] = {};
    std::size_t received = 0;
    const int result =
        link.ReceiveBytes(reinterpret_cast<std::uint8_t*>(answer), kAnswerLength, &received, false);
    if (result == link::kReceiveError) {
        return Probe::kError;
    }
    return result == link::kReceiveAll && IsLoaderAnswer(answer, received) ? Probe::kReady : Probe::kSilent;
}

void BootLoaderThread::Run() {
    // The first probe decides whether the user must be asked for the reset button.
    Probe probe = ProbeOnce(kFirstWaitMs);
    if (probe == Probe::kSilent) {
        m_events.DisplayDialog();
        while (!m_abort && probe == Probe::kSilent) {
            probe = ProbeOnce(kPollWaitMs);
        }
    }
    if (probe == Probe::kReady) {
        m_events.LoaderReady();
    } else if (probe == Probe::kError) {
        m_events.ThreadError();
    }
    m_running = false;
}

}  // namespace ts8840::kit
