// The script runner's thread: byte fetch, request parser, dispatch, and the posting rule.
#include "script/script_runner.h"

#include <algorithm>

#include "kit/kit_interface.h"
#include "link/ftdi_link.h"

namespace ts8840::script {
namespace {

ScriptMessage Message(ScriptMessageKind kind, std::uint32_t first = 0, std::uint32_t second = 0,
                      std::string text = {}) {
    ScriptMessage message;
    message.kind = kind;
    message.first = first;
    message.second = second;
    message.text = std::move(text);
    return message;
}

}  // namespace

ScriptRunner::ScriptRunner(kit::CKitInterface& kit, IScriptRunnerEvents& events)
    : m_kit(kit), m_events(events) {}

// Detach comes first so that any later Post returns at once. RequestStop then also sets the
// handshake for a Post already waiting, so the thread can reach its end and be joined.
ScriptRunner::~ScriptRunner() {
    m_detached = true;
    RequestStop();
    WaitFinished();
}

// Waits for any earlier thread before resetting the state it uses. The new thread starts only
// after everything is reset, and the fresh file service reports back through this runner.
void ScriptRunner::Start(const ScriptCompiler& compiler, std::string directory, std::uint64_t run) {
    WaitFinished();
    m_run = run;
    m_stop = false;
    m_detached = false;
    m_endSilenceMs = 0;
    m_finished.Reset();
    m_linkReleased.Reset();
    // The handshake starts set; each Post resets it for itself.
    m_handshake.Set();
    m_parser.Reset();
    m_bufferPosition = 0;
    m_bufferLength = 0;
    m_probesUnanswered = 0;
    m_files = std::make_unique<ScriptFileService>(compiler, std::move(directory), *this);
    m_thread = std::thread(&ScriptRunner::Run, this);
}

// Sets the flag the loop checks and wakes both waits the thread may be in: the handshake in Post
// and the receive event.
void ScriptRunner::RequestStop() {
    m_stop = true;
    m_handshake.Set();
    m_receiveEvent.Signal();
}

void ScriptRunner::WaitFinished() {
    m_finished.Wait();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

// A nonzero silence starts the end countdown in Run. Signalling the receive event lets the loop
// see it without waiting out kReceiveWaitMs.
void ScriptRunner::ExpectEnd(int silenceMs) {
    m_endSilenceMs = silenceMs;
    m_receiveEvent.Signal();
}

void ScriptRunner::Detach() {
    m_detached = true;
    m_handshake.Set();
}

// m_sendMutex serializes frames sent through this function, so two callers cannot interleave their
// frames.
bool ScriptRunner::SendFrame(std::uint8_t opcode, const std::uint32_t* words, std::size_t count) {
    std::lock_guard<std::mutex> lock(m_sendMutex);
    return m_kit.SendWordFrame(opcode, words, count);
}

// Resetting before posting means only a set made after this message was posted releases the wait.
// The run number lets the page ignore messages of an earlier run.
void ScriptRunner::Post(ScriptMessage message) {
    if (m_detached) {
        return;
    }
    message.run = m_run;
    m_handshake.Reset();
    m_events.Post(message);
    m_handshake.Wait();
}

void ScriptRunner::Run() {
    link::CFtdiLink& link = m_kit.Link();
    if (link.NotifyOnReceive(m_receiveEvent) != link::d2xx::kOk) {
        Post(Message(ScriptMessageKind::kThreadError));
    } else {
        bool running = true;
        using Clock = std::chrono::steady_clock;
        Clock::time_point lastByte = Clock::now();
        bool stopSeen = false;
        while (running && !m_stop) {
            std::uint8_t byte = 0;
            switch (FetchByte(&byte)) {
                case Fetch::kNone: {
                    // After the stop, the kit's End is due: a kit that sends nothing more is lost.
                    const int silenceMs = m_endSilenceMs.load();
                    // The first idle pass after ExpectEnd restarts the clock, so the silence is
                    // counted from the stop rather than from the last byte.
                    if (silenceMs > 0 && !stopSeen) {
                        stopSeen = true;
                        lastByte = Clock::now();
                    }
                    if (silenceMs > 0 && Clock::now() - lastByte >= std::chrono::milliseconds(silenceMs)) {
                        Post(Message(ScriptMessageKind::kThreadError));
                        running = false;
                        continue;
                    }
                    // A kit silent for a while is asked whether it is still there. Its script may wait for a
                    // frame of the host, or never have started, which no request would ever tell.
                    if (silenceMs == 0 &&
                        Clock::now() - lastByte >= std::chrono::milliseconds(kProbeAfterMs)) {
                        // A successful probe resets lastByte, so the next probe comes only after
                        // another kProbeAfterMs of silence.
                        if (!Probe()) {
                            Post(Message(ScriptMessageKind::kThreadError));
                            running = false;
                            continue;
                        }
                        lastByte = Clock::now();
                        continue;
                    }
                    // Waits with a timeout, so the stop flag, the countdown and the probe timing
                    // are rechecked even when no byte arrives.
                    m_receiveEvent.Wait(kReceiveWaitMs);
                    continue;
                }
                case Fetch::kThreadError:
                    Post(Message(ScriptMessageKind::kThreadError));
                    running = false;
                    continue;
                case Fetch::kQueueFull:
                    Post(Message(ScriptMessageKind::kMaxRxQueue));
                    running = false;
                    continue;
                case Fetch::kByte:
                    lastByte = Clock::now();
                    break;
            }
            switch (m_parser.Feed(byte)) {
                case ParseResult::kNone:
                    break;
                case ParseResult::kFrame:
                    running = Dispatch(m_parser.Frame());
                    break;
                case ParseResult::kOversized:
                    // A buffer-to-file request of more than 126 words cannot be a request of this kit: the
                    // link is out of step, which ends the run as a lost link does.
                    Post(Message(ScriptMessageKind::kThreadError));
                    running = false;
                    break;
            }
        }
    }
    // The link is let go and files are closed before finished is set, so a caller of WaitFinished
    // sees both done. CloseAll's result is not reported on this path.
    ReleaseLink();
    (void)m_files->CloseAll();
    m_finished.Set();
}

// Safe to call more than once: End and Error release the link in Dispatch, and Run releases it
// again on the way out.
void ScriptRunner::ReleaseLink() {
    if (m_linkReleased.IsSet()) {
        return;
    }
    // The event lives with the runner, which may go before the link does: the library lets go of it first.
    (void)m_kit.Link().StopReceiveNotification();
    m_linkReleased.Set();
}

// Counts each query so that SettleProbes can wait for its answer before the run ends. The byte
// received is stored as the only buffered byte, so FetchByte hands it to the parser next.
// FetchByte returns kNone only with the buffer empty, so nothing buffered is overwritten.
bool ScriptRunner::Probe() {
    if (!SendFrame(kTraceStatusQuery, nullptr, 0)) {
        return false;
    }
    ++m_probesUnanswered;
    // Nothing is pending now: whatever byte comes first, the answer or a request, shows a kit that works.
    std::size_t received = 0;
    if (m_kit.Link().ReceiveBytes(m_buffer.data(), 1, &received, true) != link::kReceiveAll ||
        received != 1) {
        return false;
    }
    m_bufferPosition = 0;
    m_bufferLength = 1;
    return true;
}

// Reads on, buffered bytes first, through the same parser until every query has its answer frame.
// Other frames met on the way are dropped, and a failed read returns false.
bool ScriptRunner::SettleProbes() {
    while (m_probesUnanswered > 0) {
        std::uint8_t byte = 0;
        if (m_bufferPosition < m_bufferLength) {
            byte = m_buffer[m_bufferPosition++];
        } else {
            std::size_t received = 0;
            if (m_kit.Link().ReceiveBytes(&byte, 1, &received, true) != link::kReceiveAll || received != 1) {
                return false;
            }
        }
        if (m_parser.Feed(byte) == ParseResult::kFrame &&
            (m_parser.Frame().opcode == kTraceAnswerNo || m_parser.Frame().opcode == kTraceAnswerYes)) {
            --m_probesUnanswered;
        }
    }
    return true;
}

// Returns buffered bytes first. Otherwise it reads at most kReadChunk of the pending bytes,
// returns the first and keeps the rest from position 1. More than kMaxRxQueue pending bytes gives
// kQueueFull, which ends the run.
ScriptRunner::Fetch ScriptRunner::FetchByte(std::uint8_t* byte) {
    if (m_bufferPosition < m_bufferLength) {
        *byte = m_buffer[m_bufferPosition++];
        return Fetch::kByte;
    }
    link::CFtdiLink& link = m_kit.Link();
    std::uint32_t pending = 0;
    if (!link.PendingCount(&pending)) {
        return Fetch::kThreadError;
    }
    if (pending > kMaxRxQueue) {
        return Fetch::kQueueFull;
    }
    if (pending == 0) {
        return Fetch::kNone;
    }
    std::size_t received = 0;
    const int result =
        link.ReceiveBytes(m_buffer.data(), std::min<std::size_t>(pending, kReadChunk), &received, false);
    if (result == link::kReceiveError) {
        return Fetch::kThreadError;
    }
    // A partial or empty read counts as no byte on this pass; only kReceiveError ends the run.
    if (result != link::kReceiveAll || received == 0) {
        return Fetch::kNone;
    }
    m_bufferPosition = 1;
    m_bufferLength = received;
    *byte = m_buffer[0];
    return Fetch::kByte;
}

// Turns a file-service result into the message the page shows, and kDone is the only result that
// keeps the run going. A refused format reports the format's string number with
// kOpenFailedOnFormat. A failed store reports the write file's string number, not nameString.
bool ScriptRunner::Served(ScriptFileService::Result result, std::uint8_t nameString,
                          std::uint8_t formatString) {
    switch (result) {
        case ScriptFileService::Result::kDone:
            return true;
        case ScriptFileService::Result::kOpenFailed:
            Post(Message(ScriptMessageKind::kFOpenError, nameString));
            return false;
        case ScriptFileService::Result::kFormatRefused:
            Post(Message(ScriptMessageKind::kFOpenError, formatString, kOpenFailedOnFormat));
            return false;
        case ScriptFileService::Result::kStoreFailed:
            Post(Message(ScriptMessageKind::kFStoreError, m_files->WriteFileString()));
            return false;
        case ScriptFileService::Result::kSendFailed:
            Post(Message(ScriptMessageKind::kThreadError));
            return false;
    }
    return false;
}

bool ScriptRunner::Dispatch(const ScriptFrame& frame) {
    const std::uint8_t b0 = frame.Byte(0);
    switch (frame.opcode) {
        case kRequestOpenRead: {
            std::string listed;
            std::uint32_t items = 0;
            if (!Served(m_files->OpenRead(b0, frame.Byte(1), &listed, &items), b0, frame.Byte(1))) {
                return false;
            }
            Post(Message(ScriptMessageKind::kPrint, 0, 0, listed));
            // The item count goes back as two 16-bit words, high word first: 70000 items give {1,
            // 4464}.
            const std::uint32_t count[2] = {items >> 16, items & 0xFFFF};
            if (!SendFrame(ScriptFileService::kReplyItemCount, count, 2)) {
                Post(Message(ScriptMessageKind::kThreadError));
                return false;
            }
            return true;
        }
        case kRequestOpenWrite: {
            // b1..b3 form a 24-bit big-endian number: bytes 0x01, 0x86, 0xA0 give 100000.
            const std::uint32_t rate =
                (std::uint32_t{frame.Byte(1)} << 16) | (std::uint32_t{frame.Byte(2)} << 8) | frame.Byte(3);
            return Served(m_files->OpenWrite(b0, rate, frame.Byte(4)), b0);
        }
        case kRequestClear:
            Post(Message(ScriptMessageKind::kClear));
            return true;
        case kRequestText:
            Post(Message(ScriptMessageKind::kAddText, b0, frame.Value()));
            return true;
        case kRequestWriteItem:
            return Served(m_files->WriteItem(b0, frame.Value()), b0);
        case kRequestMessageBox:
            Post(Message(ScriptMessageKind::kMessageBox, b0, frame.Value()));
            return true;
        case kRequestReadItems: {
            // b0..b3 form the 32-bit count, high byte first.
            const std::uint32_t count = (std::uint32_t{b0} << 24) | (std::uint32_t{frame.Byte(1)} << 16) |
                                        (std::uint32_t{frame.Byte(2)} << 8) | frame.Byte(3);
            return Served(m_files->ReadItems(count), b0);
        }
        case kRequestEnd:
        case kRequestError: {
            // The run is over: from here on this thread leaves the link to the page. The files are finished
            // before the end is told, and a write that fails there is told instead of a finished run (a
            // run-time error is told as it is). A kit that never answers a query sent to it is lost.
            const bool answered = SettleProbes();
            ReleaseLink();
            const bool stored = m_files->CloseAll();
            if (!answered) {
                Post(Message(ScriptMessageKind::kThreadError));
                return false;
            }
            if (frame.opcode == kRequestEnd && !stored) {
                Post(Message(ScriptMessageKind::kFStoreError, m_files->WriteFileString()));
                return false;
            }
            Post(Message(frame.opcode == kRequestEnd ? ScriptMessageKind::kEnd : ScriptMessageKind::kError,
                         b0, frame.Value()));
            // Both End and Error return false, which ends Run's loop.
            return false;
        }
        case kRequestBufferToFile: {
            // The acknowledgement goes out before any word is written. The first word that fails
            // to store stops the loop, and later words are not written.
            if (!SendFrame(kBufferAck, nullptr, 0)) {
                Post(Message(ScriptMessageKind::kThreadError));
                return false;
            }
            for (std::size_t i = 0; i < frame.BufferWordCount(); ++i) {
                if (!Served(m_files->WriteItem(b0, frame.BufferWord(i)), b0)) {
                    return false;
                }
            }
            return true;
        }
        case kRequestYesNo:
            Post(Message(ScriptMessageKind::kYesNo, b0, frame.Value()));
            return true;
        case kRequestEntry:
            Post(Message(ScriptMessageKind::kEntry, b0, frame.Value()));
            return true;
        case kRequestDebug:
            Post(Message(ScriptMessageKind::kDebugText, b0, frame.Value()));
            return true;
        case kTraceAnswerNo:
        case kTraceAnswerYes:
            // Answers that arrive during the run settle outstanding queries here, so SettleProbes
            // later waits only for those still open.
            if (m_probesUnanswered > 0) {
                --m_probesUnanswered;
            }
            return true;
        // Any other opcode is ignored, and the run continues.
        default:
            return true;
    }
}

}  // namespace ts8840::script
