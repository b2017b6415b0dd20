// The Script Handler's behaviour: run, abort and the handlers of the runner's messages.
#include "script/script_session.h"

#include <cstdio>

#include "kit/kit_interface.h"
#include "link/ftdi_link.h"
#include "script/script_value_entry.h"

namespace ts8840::script {
namespace {

constexpr const char* kUnableToOpenFile = "Error - Unable to open file";
constexpr const char* kScriptTooLarge = "Error Script too large";
constexpr const char* kScriptRunning = "Script running...";
constexpr const char* kScriptFinished = "Script finished";
constexpr const char* kScriptAbortedFormat = "Script aborted at line %u";
constexpr const char* kUnableToOpenDataFile = "Error: Unable to open file: ";
constexpr const char* kUnableToStoreData = "Error: Unable to store data: ";
// Our own, in the same style: the file is fine, the scan format is not one integer conversion.
constexpr const char* kInvalidScanFormat = "Error: Invalid scan format: ";
constexpr const char* kRxQueueFull = "Error: Rx Queue is full";
constexpr const char* kDebugFormat = "DBG - %u = %u";
constexpr std::string_view kErrorPrefix = "Error";

// Frames of the page.
constexpr std::uint8_t kFirstCommand = 8;
constexpr std::uint8_t kNextCommand = 9;
constexpr std::uint8_t kStartScript = 10;
constexpr std::uint8_t kStopScript = 11;
constexpr std::uint8_t kDataPair = 18;
constexpr std::uint8_t kResume = 19;
constexpr std::uint16_t kStopCode = 0x35;
constexpr std::size_t kMaxCommands = 4096;
// A request carries its string number in one byte.
constexpr std::size_t kMaxStrings = 256;
constexpr const char* kTooManyStrings = "Error too many strings (at most 256)";
// The kit takes the frames at its line speed (1,250,000 baud, ten bits a byte): 8 µs a byte.
constexpr std::size_t kLineBytesPerMs = 125;

std::string Formatted(const char* format, unsigned first, unsigned second = 0) {
    char text[128];
    std::snprintf(text, sizeof text, format, first, second);
    return text;
}

}  // namespace

ScriptSession::ScriptSession(kit::CKitInterface& kit, IScriptSessionView& view, IScriptRunnerEvents& events)
    : m_kit(kit), m_view(view), m_runner(kit, events) {
    m_results.SetObserver(&m_view);
}

ScriptSession::~ScriptSession() {
    Shutdown();
}

void ScriptSession::SetControls(const ScriptControls& controls) {
    m_controls = controls;
    m_view.ControlsChanged(m_controls);
}

void ScriptSession::ScriptChosen(const std::filesystem::path& path, bool clearResults) {
    m_scriptPath = path;
    if (clearResults) {
        m_results.Clear();
    }
    SetControls({true, true, RunButtonText::kRun, false, false});
}

void ScriptSession::ClearResults() {
    m_results.Clear();
    ScriptControls controls = m_controls;
    controls.resultsEnabled = false;
    SetControls(controls);
}

RunOutcome ScriptSession::Run() {
    if (m_running || m_failed) {
        return RunOutcome::kBusy;
    }
    // A runner of the run before has ended before anything else happens; its messages still queued are
    // those of an earlier run from here on.
    m_view.Pause(kRunPauseMs);
    m_runner.RequestStop();
    m_runner.WaitFinished();
    ++m_runId;
    if (m_compiler.IsHeld()) {
        m_compiler.ReleaseScript();
    }
    m_results.Clear();

    if (!m_compiler.PrepareScript(m_scriptPath)) {
        m_view.ShowError(kUnableToOpenFile);
        return RunOutcome::kOpenFailed;
    }
    m_compiler.CompileScript();
    if (m_compiler.ReadFailed()) {
        m_compiler.ReleaseScript();
        m_view.ShowError(kUnableToOpenFile);
        return RunOutcome::kOpenFailed;
    }
    (void)m_compiler.NextScriptError(true);
    if (m_compiler.NextScriptError(false).has_value()) {
        (void)m_compiler.NextScriptError(true);
        while (const auto error = m_compiler.NextScriptError(false)) {
            m_results.AddLine(*error);
        }
        ScriptControls controls = m_controls;
        controls.resultsEnabled = true;
        controls.traceEnabled = false;
        SetControls(controls);
        return RunOutcome::kCompileErrors;
    }
    // The final stop goes after the script's commands: a script that can run past its last command needs
    // that place too. A string number must fit the requests' byte.
    const bool tooLarge = m_compiler.TooLarge() ||
                          (m_compiler.CompiledCommandCount() == kMaxCommands && m_compiler.RunsOffItsEnd());
    if (tooLarge || m_compiler.StringCount() > kMaxStrings) {
        m_results.AddLine(tooLarge ? kScriptTooLarge : kTooManyStrings);
        ScriptControls controls = m_controls;
        controls.resultsEnabled = true;
        controls.traceEnabled = false;
        SetControls(controls);
        return RunOutcome::kTooLarge;
    }
    if (!m_view.RunDownload([this] { return Download(); })) {
        CommunicationFailure();
        return RunOutcome::kKitFailed;
    }

    m_results.AddLine(kScriptRunning);
    SetControls({false, true, RunButtonText::kAbort, false, false});
    m_running = true;
    m_aborting = false;
    m_view.SetSheetLocked(true);
    m_results.CloseContinuation();
    const std::filesystem::path folder = m_scriptPath.parent_path();
    m_runner.Start(m_compiler, folder.empty() ? std::string{} : (folder / "").string(), m_runId);
    return RunOutcome::kStarted;
}

// The compiled commands, the data pairs and a final stop command, then the receive queue is emptied and the
// script started.
bool ScriptSession::Download() {
    bool first = true;
    std::size_t bytesSent = 0;
    const auto sendCommand = [&](const std::uint32_t* words) {
        const bool sent =
            m_runner.SendFrame(first ? kFirstCommand : kNextCommand, words, kDownloadedCommandWords);
        bytesSent += 2 + 2 * kDownloadedCommandWords;
        if (sent && first) {
            m_view.Pause(kDownloadPauseMs);
        }
        first = false;
        return sent;
    };
    CompiledCommand command{};
    (void)m_compiler.NextCompiledCommand(true, command);
    while (m_compiler.NextCompiledCommand(false, command)) {
        std::uint32_t words[kDownloadedCommandWords];
        for (std::size_t i = 0; i < kDownloadedCommandWords; ++i) {
            words[i] = command[i];
        }
        if (!sendCommand(words)) {
            return false;
        }
    }
    DataInitPair pair{};
    (void)m_compiler.NextDataInit(true, pair);
    while (m_compiler.NextDataInit(false, pair)) {
        const std::uint32_t words[2] = {pair[0], pair[1]};
        if (!m_runner.SendFrame(kDataPair, words, 2)) {
            return false;
        }
        bytesSent += 2 + 2 * 2;
    }
    // A script of no command at all still gets its stop command as the first one.
    const std::uint32_t stop[kDownloadedCommandWords] = {kStopCode, 0, 0, 0, 0, 0, 0};
    if (!sendCommand(stop)) {
        return false;
    }
    // The download frames get no reply: a kit that stopped answering on the way is found here, within the
    // link's time-out, before the script is started. The bridge takes the frames at once, the kit at its line
    // speed: the query is sent when the kit can have taken them, so that a long download (64 KiB take half a
    // second) does not eat into the time-out of the answer.
    m_view.Pause(static_cast<int>((bytesSent + kLineBytesPerMs - 1) / kLineBytesPerMs));
    bool tracePresent = false;
    if (!m_kit.GetTraceStatus(&tracePresent)) {
        return false;
    }
    link::CFtdiLink& link = m_kit.Link();
    std::uint8_t byte = 0;
    std::size_t received = 0;
    while (link.ReceiveBytes(&byte, 1, &received, false) == link::kReceiveAll) {
    }
    return m_runner.SendFrame(kStartScript, nullptr, 0);
}

void ScriptSession::ReturnToIdle(bool traceEnabled) {
    m_running = false;
    m_aborting = false;
    SetControls({true, true, RunButtonText::kRun, true, traceEnabled});
    m_view.SetSheetLocked(false);
}

void ScriptSession::CommunicationFailure() {
    m_failed = true;
    m_running = false;
    m_runner.RequestStop();
    m_runner.WaitFinished();
    m_view.CommunicationFailure();
}

void ScriptSession::Abort() {
    if (!m_running || m_aborting) {
        return;
    }
    if (!m_runner.SendFrame(kStopScript, nullptr, 0)) {
        CommunicationFailure();
        return;
    }
    // Nothing is waited for here: the runner goes on serving what the kit sent before its End, every message
    // it posts is handled as it comes (no dialog is shown any more), and the End lists the abort line. A kit
    // that sends nothing at all for kAbortWaitMs is lost.
    m_aborting = true;
    m_runner.ExpectEnd(kAbortWaitMs);
}

void ScriptSession::Shutdown() {
    if (m_running && !m_failed) {
        // Stop the kit's script too, and let the runner take its End before the link is left alone.
        m_runner.Detach();
        if (m_runner.SendFrame(kStopScript, nullptr, 0)) {
            (void)m_runner.WaitLinkReleased(kAbortWaitMs);
        }
    }
    m_running = false;
    m_runner.RequestStop();
    m_runner.WaitFinished();
    if (m_compiler.IsHeld()) {
        m_compiler.ReleaseScript();
    }
}

void ScriptSession::Resume(std::uint16_t answer) {
    const std::uint32_t words[3] = {answer, 0, 0};
    if (!m_runner.SendFrame(kResume, words, 3)) {
        CommunicationFailure();
    }
}

void ScriptSession::Handle(const ScriptMessage& message) {
    m_runner.Handshake();
    if (message.run != m_runId || m_failed) {
        return;
    }
    switch (message.kind) {
        case ScriptMessageKind::kAddText:
            m_results.AddText(
                m_compiler.FormatScriptText(message.first, static_cast<std::uint16_t>(message.second), true));
            return;
        case ScriptMessageKind::kDebugText:
            m_results.AddLine(Formatted(kDebugFormat, message.first, message.second));
            return;
        case ScriptMessageKind::kPrint:
            m_results.AddLine(message.text);
            return;
        case ScriptMessageKind::kClear:
            m_results.Clear();
            return;
        case ScriptMessageKind::kMessageBox:
            OnMessageBox(message);
            return;
        case ScriptMessageKind::kYesNo:
            OnYesNo(message);
            return;
        case ScriptMessageKind::kEntry:
            OnEntry(message);
            return;
        case ScriptMessageKind::kEnd:
            OnEnd(message);
            return;
        case ScriptMessageKind::kError:
            m_runner.WaitFinished();
            ReturnToIdle(false);
            m_results.AddLine(m_compiler.FormatRuntimeError(message.first, message.second));
            return;
        case ScriptMessageKind::kFOpenError:
            if (message.second == kOpenFailedOnFormat) {
                OnRunFailed(kInvalidScanFormat + m_compiler.FormatScriptText(message.first, 0, false), true);
                return;
            }
            OnRunFailed(kUnableToOpenDataFile + m_compiler.FormatScriptText(message.first, 0, true), true);
            return;
        case ScriptMessageKind::kFStoreError:
            OnRunFailed(kUnableToStoreData + m_compiler.FormatScriptText(message.first, 0, true), true);
            return;
        case ScriptMessageKind::kMaxRxQueue:
            OnRunFailed(kRxQueueFull, true);
            return;
        case ScriptMessageKind::kThreadError:
            m_runner.WaitFinished();
            CommunicationFailure();
            return;
    }
}

void ScriptSession::OnEnd(const ScriptMessage& message) {
    m_runner.WaitFinished();
    bool present = false;
    if (!m_kit.GetTraceStatus(&present)) {
        CommunicationFailure();
        return;
    }
    ReturnToIdle(present);
    m_results.AddLine(message.first == 0
                          ? std::string(kScriptFinished)
                          : Formatted(kScriptAbortedFormat, m_compiler.LineOfCommand(message.second)));
    m_compiler.ReleaseScript();
}

void ScriptSession::OnRunFailed(const std::string& line, bool stopKit) {
    m_runner.WaitFinished();
    // The kit's script may still run (a data file it asked for could not be served): it is stopped, so that
    // it sends nothing more. Its End waits in the queue until the next command's drain.
    if (stopKit && !m_runner.SendFrame(kStopScript, nullptr, 0)) {
        CommunicationFailure();
        return;
    }
    ReturnToIdle(false);
    m_results.AddLine(line);
}

void ScriptSession::OnMessageBox(const ScriptMessage& message) {
    const std::string prompt =
        m_compiler.FormatScriptText(message.first, static_cast<std::uint16_t>(message.second), true);
    if (!ActiveRun(message.run)) {
        return;
    }
    const bool ok = m_view.ScriptMessageBox(prompt);
    if (!ActiveRun(message.run)) {
        return;
    }
    if (ok) {
        Resume(0);
    } else {
        Abort();
    }
}

void ScriptSession::OnYesNo(const ScriptMessage& message) {
    const std::string prompt =
        m_compiler.FormatScriptText(message.first, static_cast<std::uint16_t>(message.second), true);
    if (!ActiveRun(message.run)) {
        return;
    }
    const YesNoAnswer answer = m_view.ScriptYesNo(prompt);
    if (!ActiveRun(message.run)) {
        return;
    }
    switch (answer) {
        case YesNoAnswer::kYes:
            Resume(1);
            return;
        case YesNoAnswer::kNo:
            Resume(0);
            return;
        case YesNoAnswer::kAbort:
            Abort();
            return;
    }
}

void ScriptSession::OnEntry(const ScriptMessage& message) {
    const auto value = static_cast<std::uint16_t>(message.second);
    const std::string prompt = m_compiler.FormatScriptText(message.first, value, true);
    std::string text = m_compiler.FormatScriptValue(message.first, value);
    if (!ActiveRun(message.run)) {
        return;
    }
    if (std::string_view(text).substr(0, kErrorPrefix.size()) == kErrorPrefix) {
        // No dialog for a string that cannot show a value: its message is listed and the script goes on.
        m_results.AddText(text);
        Resume(0);
        return;
    }
    for (;;) {
        const std::optional<std::string> typed = m_view.ScriptEntry(prompt, text);
        if (!ActiveRun(message.run)) {
            return;
        }
        if (!typed.has_value()) {
            Abort();
            return;
        }
        const EntryResult result = ParseEntryValue(*typed);
        switch (result.verdict) {
            case EntryVerdict::kAccepted:
                Resume(result.value);
                return;
            case EntryVerdict::kNotHexadecimal:
                m_view.ShowError(kEntryNotANumberMessage);
                Abort();
                return;
            case EntryVerdict::kNotInteger:
                m_view.ShowError(kEntryNotANumberMessage);
                break;
            case EntryVerdict::kOutOfRange:
                m_view.ShowError(kEntryOutOfRangeMessage);
                break;
        }
        // Asked again with what was typed, so that it can be corrected.
        text = *typed;
    }
}

}  // namespace ts8840::script
