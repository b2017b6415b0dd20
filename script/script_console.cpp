// The console's run command: a queue stands for the page's message queue, standard input for its dialogs.
#include "script/script_console.h"

#include <signal.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <istream>
#include <mutex>
#include <optional>
#include <ostream>
#include <string_view>
#include <thread>

#include "script/script_session.h"

namespace ts8840::script {
namespace {

constexpr const char* kPromptCaption = "Script Message-Script Paused: ";
constexpr const char* kMessageBoxChoices = " [Enter: OK, a: Cancel]";
constexpr const char* kYesNoChoices = " [y: Yes, n: No, a: Abort]";
constexpr const char* kEntryChoicesFormat = " [Enter: ";
constexpr const char* kEntryChoicesEnd = ", a: Abort]";
constexpr const char* kAnswerYes = "y";
constexpr const char* kAnswerNo = "n";
constexpr const char* kAnswerAbort = "a";
constexpr auto kQueueWait = std::chrono::milliseconds(50);
constexpr auto kSpinTime = std::chrono::microseconds(50);
constexpr char kQuote = '"';

// Ctrl-C (SIGINT) or SIGTERM during a run: the run is aborted as "Abort" does, its files are finished, and
// the signal then ends the program as it would have.
volatile sig_atomic_t g_stopSignal = 0;

extern "C" void OnStopSignal(int signal) {
    g_stopSignal = signal;
}

// Catches the two signals for the time of one run; the handlers before are put back after it. The signal
// interrupts a read of the input (no restart), so a dialog waiting for its answer reads as the end of input.
class StopSignals {
public:
    StopSignals() {
        g_stopSignal = 0;
        struct sigaction action {};
        action.sa_handler = OnStopSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0;
        sigaction(SIGINT, &action, &m_previousInt);
        sigaction(SIGTERM, &action, &m_previousTerm);
    }
    ~StopSignals() {
        sigaction(SIGINT, &m_previousInt, nullptr);
        sigaction(SIGTERM, &m_previousTerm, nullptr);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    [[nodiscard]] static int Caught() { return g_stopSignal; }

private:
    struct sigaction m_previousInt {};
    struct sigaction m_previousTerm {};
};

// The runner's messages, handed to the console's thread in order.
class MessageQueue : public IScriptRunnerEvents {
public:
    void Post(const ScriptMessage& message) override {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_messages.push_back(message);
            m_count.fetch_add(1, std::memory_order_release);
        }
        m_posted.notify_one();
    }
    std::optional<ScriptMessage> Take() {
        // The runner posts its next message a few microseconds after the handshake: looking again for a
        // moment before sleeping saves a wake-up per message while a script writes fast.
        const auto spinEnd = std::chrono::steady_clock::now() + kSpinTime;
        while (m_count.load(std::memory_order_acquire) == 0 && std::chrono::steady_clock::now() < spinEnd) {
            std::this_thread::yield();
        }
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_posted.wait_for(lock, kQueueWait, [this] { return !m_messages.empty(); })) {
            return std::nullopt;
        }
        m_count.fetch_sub(1, std::memory_order_release);
        ScriptMessage message = std::move(m_messages.front());
        m_messages.pop_front();
        return message;
    }
    bool Empty() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_messages.empty();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_posted;
    std::deque<ScriptMessage> m_messages;
    std::atomic<std::size_t> m_count{0};
};

// Prints each results line once it is complete, so that continued text outputs come out as the one line the
// page shows.
class ConsoleView : public IScriptSessionView {
public:
    // The streams of the run about to start.
    void Attach(std::istream& in, std::ostream& out) {
        m_in = &in;
        m_out = &out;
        m_pending.reset();
        m_failed = false;
    }

    void ResultsCleared() override { Flush(); }
    void FirstResultRemoved() override {}
    void LastResultReplaced(const std::string& text, bool open) override { Keep(text, open); }
    void ResultAppended(const std::string& text, bool open) override {
        Flush();
        Keep(text, open);
    }
    void ControlsChanged(const ScriptControls&) override {}
    void SetSheetLocked(bool) override {}
    void ShowError(const std::string& text) override { *m_out << text << '\n'; }
    void CommunicationFailure() override { m_failed = true; }
    bool ScriptMessageBox(const std::string& prompt) override {
        const auto answer = Ask(prompt + kMessageBoxChoices);
        return answer.has_value() && *answer != kAnswerAbort;
    }
    YesNoAnswer ScriptYesNo(const std::string& prompt) override {
        for (;;) {
            const auto answer = Ask(prompt + kYesNoChoices);
            if (!answer.has_value() || *answer == kAnswerAbort) {
                return YesNoAnswer::kAbort;
            }
            if (answer->empty() || *answer == kAnswerYes) {
                return YesNoAnswer::kYes;
            }
            if (*answer == kAnswerNo) {
                return YesNoAnswer::kNo;
            }
        }
    }
    std::optional<std::string> ScriptEntry(const std::string& prompt, const std::string& text) override {
        const auto answer = Ask(prompt + kEntryChoicesFormat + text + kEntryChoicesEnd);
        if (!answer.has_value() || *answer == kAnswerAbort) {
            return std::nullopt;
        }
        return answer->empty() ? text : *answer;
    }
    void Pause(int milliseconds) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }

    // The open last line, if any, goes out too.
    void Flush() {
        if (m_pending.has_value()) {
            *m_out << *m_pending << '\n';
            m_pending.reset();
        }
    }
    [[nodiscard]] bool Failed() const { return m_failed; }

private:
    void Keep(const std::string& text, bool open) {
        if (open) {
            m_pending = text;
        } else {
            m_pending.reset();
            *m_out << text << '\n';
        }
    }
    std::optional<std::string> Ask(const std::string& question) {
        *m_out << kPromptCaption << question << std::endl;
        std::string line;
        if (!std::getline(*m_in, line)) {
            return std::nullopt;
        }
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        return line;
    }

    std::istream* m_in = nullptr;
    std::ostream* m_out = nullptr;
    std::optional<std::string> m_pending;
    bool m_failed = false;
};

}  // namespace

struct ScriptConsole::Parts {
    explicit Parts(kit::CKitInterface& kit) : session(kit, view, queue) {}
    MessageQueue queue;
    ConsoleView view;
    ScriptSession session;
};

ScriptConsole::ScriptConsole(kit::CKitInterface& kit) : m_parts(std::make_unique<Parts>(kit)) {}

ScriptConsole::~ScriptConsole() = default;

ConsoleRunResult ScriptConsole::Run(const std::string& path, std::istream& in, std::ostream& out) {
    ConsoleView& view = m_parts->view;
    ScriptSession& session = m_parts->session;
    MessageQueue& queue = m_parts->queue;
    view.Attach(in, out);
    // A path with blanks may come in double quotes, as the console's other file names do.
    std::string_view name = path;
    if (name.size() >= 2 && name.front() == kQuote && name.back() == kQuote) {
        name = name.substr(1, name.size() - 2);
    }
    session.ScriptChosen(std::filesystem::path(std::string(name)), true);
    int caught = 0;
    {
        StopSignals signals;
        if (session.Run() == RunOutcome::kStarted) {
            while (!session.Failed()) {
                if (!session.IsRunning() && session.RunnerFinished() && queue.Empty()) {
                    break;
                }
                if (StopSignals::Caught() != 0) {
                    session.Abort();
                }
                if (const auto message = queue.Take()) {
                    session.Handle(*message);
                }
            }
        }
        caught = StopSignals::Caught();
    }
    view.Flush();
    out.flush();
    const bool failed = session.Failed() || view.Failed();
    if (caught != 0 && !failed) {
        // Every file of the run is finished: the signal now does what it would have done.
        (void)raise(caught);
    }
    return failed ? ConsoleRunResult::kKitFailed : ConsoleRunResult::kDone;
}

}  // namespace ts8840::script
