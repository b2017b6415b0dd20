// ScriptRunner: the thread that serves one run of a script on the kit. It receives the kit's requests through
// the link's receive notification, parses them, serves data files itself, hands everything else to its page
// one message at a time, and sends its own answer frames.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "link/receive_event.h"
#include "script/manual_reset_event.h"
#include "script/script_file_service.h"
#include "script/script_messages.h"
#include "script/script_request_parser.h"

namespace ts8840::kit {
class CKitInterface;
}

namespace ts8840::script {

class ScriptCompiler;

class ScriptRunner final : public IScriptFrameSender {
public:
    // More bytes than this waiting in the receive queue end the run.
    static constexpr std::uint32_t kMaxRxQueue = 49151;
    static constexpr std::size_t kReadChunk = 256;
    static constexpr int kReceiveWaitMs = 10;
    static constexpr std::uint8_t kBufferAck = 33;
    // A kit that has sent nothing for this long is asked for its trace status: a kit that answers nothing
    // within the link's read time-out is lost. A kit that answers, but is silent (a long delay, a script
    // waiting for a dialog's answer), is asked again after the same time.
    static constexpr int kProbeAfterMs = 500;
    static constexpr std::uint8_t kTraceStatusQuery = 0x19;

    ScriptRunner(kit::CKitInterface& kit, IScriptRunnerEvents& events);
    // Stops a running thread and waits for it.
    ~ScriptRunner() override;
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;

    // Starts the thread of one run; a previous thread must have finished. Data files are the directory
    // (ending in a separator, or empty) followed by their names. The compiler's tables are only read.
    void Start(const ScriptCompiler& compiler, std::string directory, std::uint64_t run);

    // The page has taken the message posted last.
    void Handshake() { m_handshake.Set(); }
    // The stop flag, and the handshake so that a thread waiting for it sees the flag.
    void RequestStop();
    // Waits until the thread has ended (the finished event).
    void WaitFinished();
    [[nodiscard]] bool Finished() const { return m_finished.IsSet(); }
    // Waits at most timeoutMs until the thread reads the link no more: it has taken the kit's End or Error
    // request, or it has ended. True when it does not.
    [[nodiscard]] bool WaitLinkReleased(int timeoutMs) { return m_linkReleased.WaitFor(timeoutMs); }
    // From now on messages are dropped instead of posted (the page is going away), so the thread keeps
    // reading until the kit's End.
    void Detach();
    // The page has sent the kit's stop (opcode 11): the thread goes on serving what the kit sent before its
    // End, but when the kit sends nothing at all for silenceMs the kit is lost (a ThreadError).
    void ExpectEnd(int silenceMs);

    // A word command frame to the kit. The page's frames and the runner's go through here, so that no frame
    // of one thread is interleaved with a frame of the other.
    [[nodiscard]] bool SendFrame(std::uint8_t opcode, const std::uint32_t* words, std::size_t count) override;

private:
    enum class Fetch { kByte, kNone, kThreadError, kQueueFull };

    void Run();
    [[nodiscard]] Fetch FetchByte(std::uint8_t* byte);
    // Sends the trace-status query and waits, for the link's read time-out at most, for any byte of the kit.
    // False when none comes (or the query cannot be sent): the kit is lost.
    [[nodiscard]] bool Probe();
    // Before the link is left to the page: the answers to the queries sent are taken, so that none comes
    // later into a command of the page. False when one never comes.
    [[nodiscard]] bool SettleProbes();
    // False when the run is over.
    [[nodiscard]] bool Dispatch(const ScriptFrame& frame);
    // Posts and waits for the handshake.
    void Post(ScriptMessage message);
    [[nodiscard]] bool Served(ScriptFileService::Result result, std::uint8_t nameString,
                              std::uint8_t formatString = 0);
    // Ends the receive notification and tells the page that this thread reads the link no more.
    void ReleaseLink();

    kit::CKitInterface& m_kit;
    IScriptRunnerEvents& m_events;
    link::ReceiveEvent m_receiveEvent;  // registered with the link for the time of each run
    std::mutex m_sendMutex;
    ManualResetEvent m_handshake{true};
    ManualResetEvent m_finished{true};
    ManualResetEvent m_linkReleased{true};
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_detached{false};
    std::atomic<int> m_endSilenceMs{0};  // 0: no stop sent
    std::thread m_thread;

    std::uint64_t m_run = 0;
    std::unique_ptr<ScriptFileService> m_files;
    ScriptRequestParser m_parser;
    std::array<std::uint8_t, kReadChunk> m_buffer{};
    std::size_t m_bufferPosition = 0;
    std::size_t m_bufferLength = 0;
    int m_probesUnanswered = 0;
};

}  // namespace ts8840::script
