// A script that sends text-output requests as fast as the emulated kit can, with the wire model on at the run
// speed: requests per second served by the console's run and by the Script Handler page, against the wire's
// own limit for those frames (5 bytes each). The page's figure comes with the longest wait a timer event saw
// while the results list was being filled (how responsive the page stayed).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QListView>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <streambuf>
#include <string>

#include "kit/kit_interface.h"
#include "script/script_console.h"
#include "script/ui/script.h"
#include "script/ui/script_page.h"
#include "shell/sheet_harness.h"
#include "sim/kitsim_control.h"
#include "tests/support/emulated_kit.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kScriptTab = 0;
constexpr std::size_t kRequestBytes = 5;  // 7E 08 string value-high value-low
constexpr const char* kRunning = "Script running...";
constexpr const char* kFinished = "Script finished";

// A script of `count` text outputs in a loop (three commands per request on the kit).
std::filesystem::path WriteScript(int count) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "ts8840_bench_disp.ksc";
    std::ofstream(path) << "n word 0\n while n < " << count
                        << "\n  disp \"request %u\" n\n  add 1 n\n endwhile\n stop\n";
    return path;
}

// The wire's own limit for the requests, per second, from the emulated kit's model of the line.
double WireLimitPerSecond() {
    const double byteUs = kitsim_exchange_minimum_us(0, 62) / 62.0;
    return 1e6 / (byteUs * kRequestBytes);
}

// The emulated kit from its defaults, its firmware running at the run speed.
bool OpenRunningKit(ts8840::kit::CKitInterface& kit) {
    kitsim_reset();
    return ts8840::testing::EmulatedKitSession::OpenRunning(kit);
}

// Notes when the console printed "Script running..." and "Script finished" and drops everything else.
class TimingBuffer : public std::streambuf {
public:
    Clock::time_point started{};
    Clock::time_point finished{};
    std::string lastLine;

protected:
    int overflow(int c) override {
        if (c == '\n') {
            if (m_line == kRunning) {
                started = Clock::now();
            } else if (m_line == kFinished) {
                finished = Clock::now();
            }
            lastLine = m_line;
            m_line.clear();
        } else if (c != traits_type::eof()) {
            m_line.push_back(static_cast<char>(c));
        }
        return c;
    }

private:
    std::string m_line;
};

// Requests served per second over all iterations, and their ratio to the wire's limit.
// Runs the application's event loop, as the program does, until the condition holds; false after the
// time-out.
bool RunEventLoopUntil(const std::function<bool()>& condition, int timeoutMs) {
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (condition()) {
            loop.quit();
        }
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    check.start(1);
    loop.exec();
    return condition();
}

void Report(benchmark::State& state, double requests, double seconds) {
    const double served = requests / seconds;
    const double limit = WireLimitPerSecond();
    state.counters["requests_per_s"] = served;
    state.counters["wire_limit_per_s"] = limit;
    state.counters["ratio"] = served / limit;
}

void BM_ConsoleServesTextOutput(benchmark::State& state) {
    const int requests = static_cast<int>(state.range(0));
    const std::filesystem::path script = WriteScript(requests);
    double totalSeconds = 0;
    double totalRequests = 0;
    for (auto _ : state) {
        ts8840::kit::CKitInterface kit;
        if (!OpenRunningKit(kit)) {
            state.SkipWithError("emulated kit did not open");
            return;
        }
        kitsim_set_wire_model(1, state.range(1));
        TimingBuffer buffer;
        std::ostream out(&buffer);
        std::istringstream in;
        ts8840::script::ScriptConsole console(kit);
        (void)console.Run(script.string(), in, out);
        if (buffer.lastLine != kFinished) {
            state.SkipWithError(("the run ended with: " + buffer.lastLine).c_str());
            return;
        }
        const double seconds = std::chrono::duration<double>(buffer.finished - buffer.started).count();
        state.SetIterationTime(seconds);
        totalSeconds += seconds;
        totalRequests += requests;
        kitsim_set_wire_model(0, 0);
    }
    Report(state, totalRequests, totalSeconds);
}
BENCHMARK(BM_ConsoleServesTextOutput)
    ->Args({20000, -1})
    ->Args({20000, 1000})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

void BM_PageServesTextOutput(benchmark::State& state) {
    const int requests = static_cast<int>(state.range(0));
    const std::filesystem::path script = WriteScript(requests);
    double totalSeconds = 0;
    double totalRequests = 0;
    qint64 longestGapOfAllMs = 0;
    for (auto _ : state) {
        kitsim_reset();
        ts8840::shell::SheetHarnessOptions options;
        options.libraryPath = ts8840::testing::EmulatorPath();
        options.firmwareFolder = ts8840::testing::FirmwareFolder();
        ts8840::shell::SheetHarness harness(options, {ts8840::script::ScriptPage()});
        if (!harness.StartAndWait()) {
            state.SkipWithError("the sheet did not start");
            return;
        }
        harness.Sheet().Tabs()->setCurrentIndex(kScriptTab);
        auto* page = qobject_cast<ts8840::script::CScript*>(harness.Sheet().Page(kScriptTab));
        harness.Ui().QueueFileName(QString::fromStdString(script.string()));
        page->SelectButton()->click();
        kitsim_set_wire_model(1, state.range(1));

        // A timer ticking every 5 ms: the longest gap between its ticks is how long the page was
        // unresponsive.
        QElapsedTimer sinceTick;
        qint64 longestGapMs = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout,
                         [&] { longestGapMs = std::max(longestGapMs, sinceTick.restart()); });
        page->RunButton()->click();
        const auto started = Clock::now();
        sinceTick.start();
        ticker.start(5);
        const bool ended = RunEventLoopUntil(
            [&] { return page->Session().RunnerFinished() && !page->Session().IsRunning(); }, 120000);
        const auto finished = Clock::now();
        ticker.stop();
        const QAbstractItemModel* list = page->ResultsList()->model();
        const QString last =
            list->rowCount() > 0 ? list->data(list->index(list->rowCount() - 1, 0)).toString() : QString();
        if (!ended || last != QString::fromLatin1(kFinished)) {
            state.SkipWithError(("the run ended with: " + last.toStdString()).c_str());
            return;
        }
        const double seconds = std::chrono::duration<double>(finished - started).count();
        state.SetIterationTime(seconds);
        totalSeconds += seconds;
        totalRequests += requests;
        longestGapOfAllMs = std::max(longestGapOfAllMs, longestGapMs);
        kitsim_set_wire_model(0, 0);
    }
    Report(state, totalRequests, totalSeconds);
    state.counters["longest_event_gap_ms"] = static_cast<double>(longestGapOfAllMs);
}
BENCHMARK(BM_PageServesTextOutput)
    ->Args({20000, -1})
    ->Args({20000, 1000})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
