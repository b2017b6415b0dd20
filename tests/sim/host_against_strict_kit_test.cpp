// The host against the stricter emulated kit: the whole start-up with the real pauses against the timed
// kit, the reset button that wakes a silent boot loader, and the bench faults as a user meets them in the
// console (an EEPROM that cannot be read, a kit unplugged while in use, the run-time errors of a script).
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "kit/startup_sequence.h"
#include "sim/kitsim_control.h"
#include "tests/support/emulated_kit.h"
#include "tests/support/run_program.h"

namespace ts8840::kit {
namespace {

using ts8840::testing::EmulatedKitSession;
using ts8840::testing::RecordingReport;
using ts8840::testing::RunProgram;

// The boot-loader poll's events, as the sheet receives them.
class EventLog : public IBootLoaderEvents {
public:
    void LoaderReady() override { Add("ready"); }
    void ThreadError() override { Add("error"); }
    void DisplayDialog() override { Add("dialog"); }

    // Waits up to 10 s until an event arrives that the poll ends with (or the given one).
    std::vector<std::string> WaitFor(const std::string& event) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait_for(lock, std::chrono::seconds(10), [&] {
            return !m_events.empty() &&
                   (m_events.back() == event || m_events.back() == "ready" || m_events.back() == "error");
        });
        return m_events;
    }

private:
    void Add(const std::string& event) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_events.push_back(event);
        m_changed.notify_all();
    }
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_events;
};

class HostStartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_kit.SetReport(&m_report);
        m_kit.Link().SetLibraryPath(ts8840::testing::EmulatorPath());
        m_kit.SetFirmwareFolder(ts8840::testing::FirmwareFolder());
    }
    // Polls until the boot loader answers (pressing the reset button when asked to, if told so), then
    // completes the start-up.
    bool Start(bool pressResetWhenAsked) {
        if (!m_startup.OpenLink()) {
            return false;
        }
        EventLog log;
        m_startup.StartPolling(log);
        std::vector<std::string> events = log.WaitFor("dialog");
        if (pressResetWhenAsked && events.back() == "dialog") {
            kitsim_press_reset();
            events = log.WaitFor("ready");
        }
        m_events = events;
        m_startup.StopPolling();
        if (events.back() != "ready") {
            return false;
        }
        return m_startup.CompleteAfterLoader(nullptr, [] {});
    }
    EmulatedKitSession m_session;
    RecordingReport m_report;
    CKitInterface m_kit;
    CStartupSequence m_startup{m_kit, m_report};
    std::vector<std::string> m_events;
};

// The one start-up that takes the host's real pauses: against a kit that needs its time for every
// section and for starting, the program's own waits are enough, and nothing it sends is lost.
TEST_F(HostStartupTest, RealPausesSatisfyTheTimedKit) {
    kitsim_set_timing(100, 20, 3000);
    ASSERT_TRUE(Start(false));
    EXPECT_TRUE(m_report.messages.empty());
    EXPECT_EQ(kitsim_firmware_running(), 1);
    std::uint8_t byte = 0;
    EXPECT_TRUE(m_kit.ReadRegister8(0, 1, &byte));
    EXPECT_EQ(kitsim_host_errors(), 0);
}

// Without its pauses the host loses the firmware on the way: the kit never leaves its boot loader, and
// no command gets an answer.
TEST_F(HostStartupTest, SkippedPausesLoseTheFirmware) {
    kitsim_set_timing(100, 20, 3000);
    m_kit.SetSleeper([](int) {});
    m_startup.SetPollSleeper([](int) {});
    (void)Start(false);
    EXPECT_EQ(kitsim_firmware_running(), 0);
    std::uint8_t byte = 0;
    EXPECT_FALSE(m_kit.ReadRegister8(0, 1, &byte));
}

// A boot loader that never answers shows the reset prompt; the user presses the button and the start-up
// goes on, also when the button puts stray bytes on the line (with the first poll and with the press).
struct ResetButtonCase {
    const char* name;
    friend void PrintTo(const ResetButtonCase& c, std::ostream* os) { *os << c.name; }
    int strayBytes;
};

class ResetButtonTest : public HostStartupTest, public ::testing::WithParamInterface<ResetButtonCase> {};

TEST_P(ResetButtonTest, AnswersTheResetPrompt) {
    kitsim_set_boot_silent_polls(-1);
    kitsim_set_stray_bytes(GetParam().strayBytes);
    EmulatedKitSession::Prepare(m_kit);
    m_startup.SetPollSleeper([](int) { std::this_thread::sleep_for(std::chrono::milliseconds(2)); });
    ASSERT_TRUE(Start(true));
    EXPECT_EQ(m_events, (std::vector<std::string>{"dialog", "ready"}));
    EXPECT_TRUE(m_report.messages.empty());
    EXPECT_EQ(kitsim_firmware_running(), 1);
    EXPECT_EQ(kitsim_host_errors(), 0);
}

INSTANTIATE_TEST_SUITE_P(Lines, ResetButtonTest,
                         ::testing::Values(ResetButtonCase{"QuietLine", 0},
                                           ResetButtonCase{"ThreeStrayBytes", 3},
                                           ResetButtonCase{"LongerThanTheAnswer", 20}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HostStartupTest, UnreadableEepromEndsTheStartUp) {
    kitsim_set_eeprom_faults(1, 0);
    EmulatedKitSession::Prepare(m_kit);
    (void)Start(false);
    ASSERT_FALSE(m_report.messages.empty());
    EXPECT_EQ(m_report.messages[0].caption, "Error");
    EXPECT_EQ(m_report.messages[0].text, "Error - Reading FTDIs EEPROM");
    EXPECT_TRUE(m_report.quitRequested);
}

TEST_F(HostStartupTest, UnwritableUserAreaReportsTheWriteFailure) {
    EmulatedKitSession::Prepare(m_kit);
    ASSERT_TRUE(Start(false));
    kitsim_set_eeprom_faults(0, 1);
    EXPECT_FALSE(m_kit.Link().WriteUserArea("BENCH2"));
    ASSERT_EQ(m_report.messages.size(), 1u);
    EXPECT_EQ(m_report.messages[0].text, "Error - Writting FTDIs EEPROM");
    EXPECT_TRUE(m_report.quitRequested);
}

// ---- The console, as a user meets the faults ----

TEST(ConsoleAgainstFaults, UnreadableEepromEndsTheProgram) {
    const auto run = RunProgram({"--emulator", "console"}, "info\n", {"KITSIM_EEPROM_READ_FAILS=1"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("Error - Reading FTDIs EEPROM"), std::string::npos) << run.err;
}

// Stray bytes ahead of the boot loader's first answer cost the poll one round; the program still starts.
TEST(ConsoleAgainstFaults, StrayBytesWhileTheBootLoaderIsPolledStillStartTheProgram) {
    const auto run = RunProgram({"--emulator", "console"}, "info\n", {"KITSIM_STRAY_BYTES=3"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out,
              "Name: KT5120; Variant: NV; KF3370 Version 2.3; Command Buffer Size: 4096 commands; Data "
              "Buffer Size: "
              "16384 words; File Buffer Size: 4096 words\n");
}

TEST(ConsoleAgainstFaults, UnpluggedKitEndsTheProgramWithTheCommunicationMessage) {
    // The start-up takes about 60 entry-point calls, each command three: the kit goes during the commands.
    const auto run =
        RunProgram({"--emulator", "console"}, "write 1 1\nwrite 1 1\nwrite 1 1\nwrite 1 1\nwrite 1 1\n",
                   {"KITSIM_UNPLUG_AFTER=66"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(std::string("ok\nok\nok\nok\nok\n").rfind(run.out, 0), 0u) << run.out;
    EXPECT_NE(run.err.find(
                  "Error - Unable to communicate with KT5120 kit\nCheck connections and restart the program"),
              std::string::npos)
        << run.err;
}

// The timer keeps interrupting while the script waits in a delay: 100 ms at a period of 10 ms.
TEST(ConsoleScript, TimerInterruptsFireDuringADelay) {
    const std::string script = ::testing::TempDir() + "kitsim_tick.ksc";
    std::ofstream(script) << "count word 0\n settimer 10\n setvect 0 tick\n intson\n starttimer\n delay 100\n"
                             " stoptimer\n disp \"ticks %u\" count\n stop\ntick:\n add 1 count\n rfi\n";
    const auto run = RunProgram({"--emulator", "console"}, "run " + script + "\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    unsigned ticks = 0;
    ASSERT_EQ(std::sscanf(run.out.c_str(), "Script running...\nticks %u\nScript finished", &ticks), 1)
        << run.out;
    EXPECT_GE(ticks, 5u) << run.out;
    EXPECT_LE(ticks, 11u) << run.out;
}

// The run-time errors the kit's script machine sends only when told to, as the console lists them.
struct ScriptErrorCase {
    const char* name;
    int code;
    std::string shown;
};

class ConsoleScriptErrorTest : public ::testing::TestWithParam<ScriptErrorCase> {};

TEST_P(ConsoleScriptErrorTest, ListsTheErrorOfTheKit) {
    const std::string script = ::testing::TempDir() + "kitsim_error.ksc";
    std::ofstream(script) << "x word 0\n copy 1 x\n disp \"done\"\n";
    const auto run = RunProgram({"--emulator", "console"}, "run " + script + "\n",
                                {"KITSIM_SCRIPT_ERROR=" + std::to_string(GetParam().code)});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "Script running...\n" + GetParam().shown + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Codes, ConsoleScriptErrorTest,
    ::testing::Values(
        ScriptErrorCase{"TextOutOverflow", 6, "Error Micro text out buffer overflow at line 2"},
        ScriptErrorCase{"ReadUnderflow", 8, "Error Micro file read buffer underflow at line 2"},
        // copy names no file, so its line stands for the name
        ScriptErrorCase{"OpenForWriting", 11, "Error Failed to open file at line 2 for writing"},
        ScriptErrorCase{"OpenForReading", 12, "Error Failed to open file at line 2 for reading"},
        ScriptErrorCase{"Framing20", 20, "Serial framing error"},
        ScriptErrorCase{"Framing21", 21, "Serial framing error"},
        ScriptErrorCase{"Framing22", 22, "Serial framing error"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ts8840::kit
