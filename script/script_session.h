// ScriptSession: what the Script Handler does, without widgets: the chosen script, compile, download and
// start, abort, the handlers of the runner's messages with their dialogs, the results list and the state of
// the page's buttons. The page and the console's "run" both drive one; the view shows what it decides.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "script/script_compiler.h"
#include "script/script_messages.h"
#include "script/script_results.h"
#include "script/script_runner.h"

namespace ts8840::kit {
class CKitInterface;
}

namespace ts8840::script {

enum class RunButtonText { kRunScript, kRun, kAbort };

// The enabled state of the page's controls, and the run button's text.
struct ScriptControls {
    bool selectEnabled = true;  // "Select Script..." and ">"
    bool runEnabled = false;
    RunButtonText runText = RunButtonText::kRunScript;
    bool resultsEnabled = false;  // "Clear Results" and "Save Results..."
    bool traceEnabled = false;    // "See Trace..."

    bool operator==(const ScriptControls&) const = default;
};

enum class YesNoAnswer { kYes, kNo, kAbort };

// What the session needs shown or asked. Every call comes on the thread that drives the session.
class IScriptSessionView : public IScriptResultsObserver {
public:
    virtual void ControlsChanged(const ScriptControls& controls) = 0;
    // A run disables the sheet's tabs, its "Options" button and the About entry; its end enables them.
    virtual void SetSheetLocked(bool locked) = 0;
    // "Error" caption, stop icon.
    virtual void ShowError(const std::string& text) = 0;
    // The communication message; the program ends.
    virtual void CommunicationFailure() = 0;
    // The dialogs of a running script, captioned "Script Message-Script Paused". True: OK; false: Cancel.
    [[nodiscard]] virtual bool ScriptMessageBox(const std::string& prompt) = 0;
    [[nodiscard]] virtual YesNoAnswer ScriptYesNo(const std::string& prompt) = 0;
    // The text accepted with OK, or nothing for Abort. text: what the edit box starts with.
    [[nodiscard]] virtual std::optional<std::string> ScriptEntry(const std::string& prompt,
                                                                 const std::string& text) = 0;
    // The pauses of a run (before it, after the first command, while an abort settles).
    virtual void Pause(int milliseconds) = 0;
    // Runs the script's download (its frames, pauses and the check after it; nothing else of the view is
    // called meanwhile) and returns its result. A window runs it on a worker while it repaints: the
    // largest script takes half a second at the line speed.
    [[nodiscard]] virtual bool RunDownload(const std::function<bool()>& download) { return download(); }
};

enum class RunOutcome { kStarted, kBusy, kOpenFailed, kCompileErrors, kTooLarge, kKitFailed };

class ScriptSession {
public:
    static constexpr int kRunPauseMs = 150;
    static constexpr int kDownloadPauseMs = 50;
    // After an abort, a kit that sends nothing for this long is lost.
    static constexpr int kAbortWaitMs = 1000;

    // events: where the runner posts its messages; the owner hands each back to Handle on its own thread.
    ScriptSession(kit::CKitInterface& kit, IScriptSessionView& view, IScriptRunnerEvents& events);
    ~ScriptSession();
    ScriptSession(const ScriptSession&) = delete;
    ScriptSession& operator=(const ScriptSession&) = delete;

    // A script was chosen ("Select Script..." empties the results, a recent entry does not).
    void ScriptChosen(const std::filesystem::path& path, bool clearResults);
    // "Clear Results".
    void ClearResults();
    // "Run": compile, download and start.
    RunOutcome Run();
    // "Abort" (and Cancel or Abort in a script's dialog): the kit's stop, then back at once; the run ends
    // when the kit's End is handled.
    void Abort();
    // A message of the runner, on the thread that drives the session.
    void Handle(const ScriptMessage& message);
    // The page goes away: a running script is stopped and the runner ends.
    void Shutdown();

    [[nodiscard]] bool IsRunning() const { return m_running; }
    // The runner has ended and every message it posted has been handled or is stale.
    [[nodiscard]] bool RunnerFinished() const { return m_runner.Finished(); }
    // A kit command failed; the program is to end.
    [[nodiscard]] bool Failed() const { return m_failed; }
    [[nodiscard]] const ScriptResults& Results() const { return m_results; }
    [[nodiscard]] const ScriptControls& Controls() const { return m_controls; }
    [[nodiscard]] const std::filesystem::path& ScriptPath() const { return m_scriptPath; }
    [[nodiscard]] ScriptCompiler& Compiler() { return m_compiler; }

private:
    void SetControls(const ScriptControls& controls);
    void ReturnToIdle(bool traceEnabled);
    void CommunicationFailure();
    [[nodiscard]] bool Download();
    // A run whose dialogs are shown: it runs and is not being aborted.
    [[nodiscard]] bool ActiveRun(std::uint64_t run) const {
        return m_running && !m_aborting && run == m_runId;
    }
    void Resume(std::uint16_t answer);
    void OnMessageBox(const ScriptMessage& message);
    void OnYesNo(const ScriptMessage& message);
    void OnEntry(const ScriptMessage& message);
    void OnEnd(const ScriptMessage& message);
    // The run ended without the kit's End: the runner has ended, the kit's script is stopped, a line listed.
    void OnRunFailed(const std::string& line, bool stopKit);

    kit::CKitInterface& m_kit;
    IScriptSessionView& m_view;
    ScriptCompiler m_compiler;
    ScriptResults m_results;
    ScriptRunner m_runner;  // after the compiler: it reads the compiler's tables until it has ended
    ScriptControls m_controls;
    std::filesystem::path m_scriptPath;
    std::uint64_t m_runId = 0;
    bool m_running = false;
    bool m_aborting = false;  // the kit's stop is sent, its End not yet handled
    bool m_failed = false;
};

}  // namespace ts8840::script
