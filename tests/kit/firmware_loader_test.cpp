// The firmware download through the boot loader, the boot-loader poll and the start-up sequence.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "kit/boot_loader_thread.h"
#include "kit/kit_interface.h"
#include "kit/startup_sequence.h"
#include "tests/support/emulated_kit.h"

namespace ts8840::kit {
namespace {

using Bytes = std::vector<std::uint8_t>;
using ts8840::testing::EmulatedKitSession;
using ts8840::testing::RecordingReport;

// Records every progress call as text, e.g. "step 10", "it", "pos 100".
class RecordingProgress : public IFirmwareProgress {
public:
    void Create() override { calls.push_back("create"); }
    void SetRange(int low, int high) override {
        calls.push_back("range " + std::to_string(low) + " " + std::to_string(high));
    }
    void SetStep(int step) override {
        m_step = step;
        calls.push_back("step " + std::to_string(step));
    }
    void StepIt() override {
        // The running position grows by whatever SetStep last stored, so each "it" entry shows the
        // position reached. For example, "step 22" followed by StepIt from 10 records "it 32".
        m_pos += m_step;
        calls.push_back("it " + std::to_string(m_pos));
    }
    void SetPos(int pos) override {
        // SetPos replaces the running position, so a later StepIt counts on from the value given
        // here rather than from the accumulated one.
        m_pos = pos;
        calls.push_back("pos " + std::to_string(pos));
    }
    void Destroy() override { calls.push_back("destroy"); }
    std::vector<std::string> calls;

private:
    int m_step = 0;
    int m_pos = 0;
};

// One section that WriteFirmware turns into a section header and, unless noData is set, a block of
// bytes in the data area.
struct Section {
    std::string name;
    std::uint32_t loadAddress = 0;
    Bytes data;
    bool noData = false;             // file offset 0
    std::uint32_t declaredSize = 0;  // 0: the data's own size
};

// Writes the low 16 bits high byte first. For example, 0x1234 becomes 0x12, 0x34, and the casts
// drop anything above bit 15.
void Put16(Bytes& b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v >> 8));
    b.push_back(static_cast<std::uint8_t>(v));
}
// Big-endian 32-bit value built from two 16-bit halves, so 0x11223344 is written as 11 22 33 44.
void Put32(Bytes& b, std::uint32_t v) {
    Put16(b, v >> 16);
    Put16(b, v & 0xFFFF);
}

// Writes a firmware file in the loader's format: header, optional header, section headers, data.
std::string WriteFirmware(const std::string& name, const std::vector<Section>& sections,
                          std::size_t sectionCountOverride = 0) {
    // The file header is 20 bytes: the 16-bit tag, the section count, three zero 32-bit words and
    // two 16-bit fields.
    Bytes file;
    Put16(file, 0x00C2);
    // The override changes only the count written in the header; one section header is still
    // written for each entry in sections.
    Put16(file, static_cast<std::uint32_t>(sectionCountOverride ? sectionCountOverride : sections.size()));
    Put32(file, 0);
    Put32(file, 0);
    Put32(file, 0);
    Put16(file, 28);  // the loader assumes 32 whatever this says
    Put16(file, 0);
    // A 32-byte optional header of zeros follows the 20-byte header.
    file.resize(file.size() + 32, 0);
    // Data starts after 20 header bytes, 32 optional-header bytes and 48 bytes per section header.
    // For three sections that is 20 + 32 + 144 = 196.
    std::uint32_t offset = static_cast<std::uint32_t>(20 + 32 + 48 * sections.size());
    for (const Section& s : sections) {
        Bytes header(16, 0);
        // The name goes into the first 16 bytes of the header, which stay zero after it.
        std::copy(s.name.begin(), s.name.end(), header.begin());
        // The load address is written into two consecutive fields. Size, file offset and zero
        // fields then bring the header to 48 bytes.
        Put32(header, s.loadAddress);
        Put32(header, s.loadAddress);
        // A declaredSize of zero falls back to the real data length, so a non-zero value can claim
        // more bytes than the file holds.
        Put32(header, s.declaredSize ? s.declaredSize : static_cast<std::uint32_t>(s.data.size()));
        Put32(header, s.noData ? 0 : offset);
        Put32(header, 0);
        Put32(header, 0);
        Put16(header, 0);
        Put16(header, 0);
        Put32(header, 0);
        file.insert(file.end(), header.begin(), header.end());
        // Only sections with data advance the offset, so data blocks lie back to back in section
        // order. In the three-section test, .text sits at 196, .bss gets offset 0, and .data sits
        // at 204.
        if (!s.noData) {
            offset += static_cast<std::uint32_t>(s.data.size());
        }
    }
    // The data is appended in the same order as the headers, matching the offsets computed above.
    for (const Section& s : sections) {
        if (!s.noData) {
            file.insert(file.end(), s.data.begin(), s.data.end());
        }
    }
    // Each name gets its own folder under the temp directory, so tests do not overwrite each
    // other's firmware.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("ts8840_fw_" + name);
    std::filesystem::create_directories(folder);
    std::ofstream(folder / CKitInterface::kFirmwareFileName, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    // Returns the folder rather than the file path, because SetFirmwareFolder takes a folder and
    // adds the firmware file name itself.
    return folder.string();
}

// Counts the "#w" commands the host sent.
int WriteCommands(const Bytes& wire) {
    int count = 0;
    // Checking i + 1 keeps the pair inside the buffer. An empty or one-byte wire gives 0.
    for (std::size_t i = 0; i + 1 < wire.size(); ++i) {
        if (wire[i] == '#' && wire[i + 1] == 'w') {
            ++count;
        }
    }
    return count;
}

class FirmwareLoaderTest : public ::testing::Test {
protected:
    // The kit is prepared, given the recording report, and opened before every test. A failed
    // ASSERT here stops the test before its body runs.
    void SetUp() override {
        EmulatedKitSession::Prepare(m_kit);
        m_kit.SetReport(&m_report);
        ASSERT_TRUE(m_kit.Link().LoadLibraryEntries());
        ASSERT_TRUE(m_kit.Link().OpenKit());
    }
    // Declared before m_kit, so the session is constructed before the kit interface and destroyed
    // after it.
    EmulatedKitSession m_session;
    RecordingReport m_report;
    CKitInterface m_kit;
    RecordingProgress m_progress;
};

TEST_F(FirmwareLoaderTest, TheSampleFirmwareStartsTheKit) {
    // No folder is set, so the default firmware is downloaded.
    ASSERT_EQ(m_kit.DownloadFirmware(&m_progress), kFirmwareLoaded);
    EXPECT_TRUE(kitsim_firmware_running());
    // A register write answered after the run speed is set shows that the downloaded firmware is
    // running and replying.
    ASSERT_TRUE(m_kit.Link().SetRunSpeed());
    EXPECT_TRUE(m_kit.WriteRegister8(1, 2, 1));
    EXPECT_EQ(m_progress.calls.front(), "create");
    EXPECT_EQ(m_progress.calls.back(), "destroy");
}

TEST_F(FirmwareLoaderTest, ThreeSectionsStepTheBarBy22AfterTheStub) {
    // The .bss entry has no data and declares 64 bytes, so it gets file offset 0 and adds nothing
    // to the data area.
    const std::string folder = WriteFirmware("three", {{".text", 0xC0002020, Bytes(8, 1)},
                                                       {".bss", 0xC0003000, {}, true, 64},
                                                       {".data", 0xC0004000, Bytes(4, 2)}});
    m_kit.SetFirmwareFolder(folder);
    EXPECT_EQ(m_kit.DownloadFirmware(&m_progress), kFirmwareLoaded);
    // The stub moves the bar to 10. Each of the three sections, including the one that sends
    // nothing, then adds 22 to reach 76, and SetPos jumps to 100 at the end.
    const std::vector<std::string> expected = {"create", "range 0 100", "step 10", "pos 0",
                                               "it 10",  "step 22",     "it 32",   "it 54",
                                               "it 76",  "pos 100",     "destroy"};
    EXPECT_EQ(m_progress.calls, expected);
    // stub, two sections with data, variant word: the section with file offset 0 sends nothing
    EXPECT_EQ(WriteCommands(EmulatedKitSession::HostBytes()), 4);
}

TEST_F(FirmwareLoaderTest, SendsTheStubAndTheStartAddresses) {
    const std::string folder = WriteFirmware("one", {{".text", 0x11223344, Bytes{0xA0, 0xA1, 0xA2, 0xA3}}});
    m_kit.SetFirmwareFolder(folder);
    ASSERT_EQ(m_kit.DownloadFirmware(nullptr), kFirmwareLoaded);
    const Bytes wire = EmulatedKitSession::HostBytes();
    // Only the opening of the stub frame is compared: the command pair, its address and the first
    // bytes after it.
    const Bytes stubStart = {'#', 'w', 0xC0, 0x00, 0x20, 0x00, 0x00, 0x0F, 0xED, 0x60};
    ASSERT_GE(wire.size(), stubStart.size());
    EXPECT_TRUE(std::equal(stubStart.begin(), stubStart.end(), wire.begin()));
    // A section frame is '#', 'w', the big-endian load address, a 16-bit count that is 1 for these
    // four bytes, and then the data unchanged.
    const Bytes section = {'#', 'w', 0x11, 0x22, 0x33, 0x44, 0x00, 0x01, 0xA0, 0xA1, 0xA2, 0xA3};
    EXPECT_NE(std::search(wire.begin(), wire.end(), section.begin(), section.end()), wire.end());
    const Bytes tail = {'#', 's', 0xC0, 0x00, 0x20, 0x20};
    // Reverse iterators compare the last six bytes sent. The download must end with '#', 's' and
    // 0xC0002020, which is not this file's section address.
    EXPECT_TRUE(std::equal(tail.rbegin(), tail.rend(), wire.rbegin()));
}

struct VariantCase {
    const char* name;
    // gtest uses this PrintTo to show the case by name in failure output.
    friend void PrintTo(const VariantCase& c, std::ostream* os) { *os << c.name; }
    const char* manufacturerId;
    std::uint32_t word;
};

class KitVariantTest : public FirmwareLoaderTest, public ::testing::WithParamInterface<VariantCase> {};

TEST_P(KitVariantTest, WritesTheVariantCodeFourTimes) {
    // The manufacturer id set in the emulator picks the variant word that the download must write.
    kitsim_set_manufacturer_id(GetParam().manufacturerId);
    ASSERT_EQ(m_kit.DownloadFirmware(nullptr), kFirmwareLoaded);
    std::uint32_t word = 0;
    ASSERT_TRUE(kitsim_variant_word(&word));
    EXPECT_EQ(word, GetParam().word);
    EXPECT_EQ(m_kit.KitVariant(), GetParam().manufacturerId);
}

// Only the exact upper-case "A5" gives 0x02020202. Lower-case "a5" and any other id both give
// 0x01010101.
INSTANTIATE_TEST_SUITE_P(Variants, KitVariantTest,
                         ::testing::Values(VariantCase{"UpperA5", "A5", 0x02020202},
                                           VariantCase{"LowerA5", "a5", 0x01010101},
                                           VariantCase{"Other", "NV", 0x01010101}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FirmwareLoaderTest, ADamagedImageLeavesTheKitInItsBootLoader) {
    // Timeouts are scaled down because every exchange with the non-running image must time out.
    kitsim_set_timeout_scale(0.01);
    // 64 bytes of filler at the same address as the real image replace the firmware, so the kit
    // has nothing valid to run.
    m_kit.SetFirmwareFolder(WriteFirmware("damaged", {{".text", 0xC0002020, Bytes(64, 0x55)}}));
    // the boot loader acknowledges nothing, so the download itself cannot tell
    ASSERT_EQ(m_kit.DownloadFirmware(nullptr), kFirmwareLoaded);
    EXPECT_FALSE(kitsim_firmware_running());
    ASSERT_TRUE(m_kit.Link().SetRunSpeed());
    // The register write fails because no firmware answers after the run speed is set.
    EXPECT_FALSE(m_kit.WriteRegister8(1, 2, 1));
}

TEST_F(FirmwareLoaderTest, TooManySectionsFailBeforeAnySectionIsSent) {
    // 101 sections, one over the hundred that the next test shows is accepted.
    std::vector<Section> sections(101, Section{".s", 0xC0005000, Bytes(4, 0)});
    m_kit.SetFirmwareFolder(WriteFirmware("many", sections));
    EXPECT_EQ(m_kit.DownloadFirmware(nullptr), kFirmwareFailed);
    EXPECT_EQ(WriteCommands(EmulatedKitSession::HostBytes()), 1);  // the stub only
}

TEST_F(FirmwareLoaderTest, AHundredSectionsAreAccepted) {
    // One hundred sections without data, so this test checks only the count limit and nothing is
    // sent.
    std::vector<Section> sections(100, Section{".s", 0xC0005000, {}, true, 0});
    m_kit.SetFirmwareFolder(WriteFirmware("hundred", sections));
    // LoadFirmwareSections is called directly on FirmwarePath(), skipping the stub that
    // DownloadFirmware sends.
    EXPECT_EQ(m_kit.LoadFirmwareSections(m_kit.FirmwarePath(), nullptr), kFirmwareLoaded);
}

struct BrokenCase {
    const char* name;
    friend void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }
    std::uint32_t declaredSize;
};

class BrokenSectionTest : public FirmwareLoaderTest, public ::testing::WithParamInterface<BrokenCase> {};

// Both declared sizes exceed the 8 bytes actually stored: 12 runs a little past the end, and
// 0xFFFFFFF0 is far too large to read.
TEST_P(BrokenSectionTest, ASectionRunningPastTheFileIsReportedNotAllocated) {
    m_kit.SetFirmwareFolder(
        WriteFirmware(GetParam().name, {{".text", 0xC0002020, Bytes(8, 1), false, GetParam().declaredSize}}));
    EXPECT_EQ(m_kit.LoadFirmwareSections(m_kit.FirmwarePath(), &m_progress), kFirmwareFailed);
    // Exactly one message is expected, naming the section. It has no icon, and the report is asked
    // to quit.
    ASSERT_EQ(m_report.messages.size(), 1u);
    EXPECT_EQ(m_report.messages[0].caption, "Error");
    EXPECT_EQ(m_report.messages[0].text, "Could not read section .text data\n");
    EXPECT_EQ(m_report.messages[0].icon, link::MessageIcon::None);
    EXPECT_TRUE(m_report.quitRequested);
}

INSTANTIATE_TEST_SUITE_P(Sizes, BrokenSectionTest,
                         ::testing::Values(BrokenCase{"Truncated", 12}, BrokenCase{"Oversized", 0xFFFFFFF0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FirmwareLoaderTest, ATruncatedHeaderFailsAndAMissingFileIsSaidApart) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "ts8840_fw_short";
    std::filesystem::create_directories(folder);
    // Five bytes, shorter than the 20-byte file header, so reading the header fails.
    std::ofstream(folder / CKitInterface::kFirmwareFileName, std::ios::binary) << "short";
    m_kit.SetFirmwareFolder(folder.string());
    EXPECT_EQ(m_kit.LoadFirmwareSections(m_kit.FirmwarePath(), nullptr), kFirmwareFailed);
    // A folder that does not exist yields kFirmwareFileMissing, a different code from the
    // kFirmwareFailed a short file gives.
    m_kit.SetFirmwareFolder((folder / "nowhere").string());
    EXPECT_EQ(m_kit.DownloadFirmware(nullptr), kFirmwareFileMissing);
}

struct AnswerCase {
    const char* name;
    friend void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }
    const char* text;
    bool accepted;
};

class LoaderAnswerTest : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(LoaderAnswerTest, AcceptsOnlyTheTwoExactAnswers) {
    const std::string text = GetParam().text;
    // The check receives a pointer and an explicit length, so the answer is judged on exactly
    // these bytes without a terminator.
    EXPECT_EQ(BootLoaderThread::IsLoaderAnswer(text.data(), text.size()), GetParam().accepted);
}

INSTANTIATE_TEST_SUITE_P(Answers, LoaderAnswerTest,
                         ::testing::Values(AnswerCase{"E1", "Rorizeza E1", true},
                                           AnswerCase{"E2", "Rorizeza E2", true},
                                           AnswerCase{"LowerCase", "rorizeza E1", false},
                                           AnswerCase{"E3", "Rorizeza E3", false},
                                           AnswerCase{"Short", "Rorizeza E", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Collects the poll's events as they arrive on its thread.
class EventLog : public IBootLoaderEvents {
public:
    void LoaderReady() override { Add("ready"); }
    void ThreadError() override { Add("error"); }
    void DisplayDialog() override { Add("dialog"); }
    // Waits up to 20 seconds for a "ready" or "error" at the end of the log. "dialog" alone does
    // not end the wait. After a timeout the events gathered so far are returned, so a hung poll
    // fails the comparison instead of blocking the test.
    std::vector<std::string> WaitForEnd() {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, std::chrono::seconds(20), [this] {
            return !m_events.empty() && (m_events.back() == "ready" || m_events.back() == "error");
        });
        return m_events;
    }

private:
    // Called on the poll thread. Appending and notifying under the mutex keeps WaitForEnd's
    // predicate from seeing a half-updated vector.
    void Add(const char* event) {
        std::lock_guard lock(m_mutex);
        m_events.emplace_back(event);
        m_changed.notify_all();
    }
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_events;
};

struct PollCase {
    const char* name;
    friend void PrintTo(const PollCase& c, std::ostream* os) { *os << c.name; }
    int bootVersion;
    // How many polls the emulated boot loader leaves unanswered before it replies.
    int silentPolls;
    std::vector<std::string> events;
    std::vector<std::uint8_t> stray = {};  // waiting for the host before the first poll
};

class BootLoaderPollTest : public FirmwareLoaderTest, public ::testing::WithParamInterface<PollCase> {};

TEST_P(BootLoaderPollTest, ReportsWhatThePollFinds) {
    kitsim_set_boot_version(GetParam().bootVersion);
    kitsim_set_boot_silent_polls(GetParam().silentPolls);
    if (!GetParam().stray.empty()) {
        kitsim_inject(GetParam().stray.data(), GetParam().stray.size());
    }
    EventLog log;
    BootLoaderThread poller(m_kit, log);
    // A 2 ms sleeper replaces the real wait between polls so the silent cases finish quickly.
    poller.SetSleeper([](int) { std::this_thread::sleep_for(std::chrono::milliseconds(2)); });
    poller.Start();
    EXPECT_EQ(log.WaitForEnd(), GetParam().events);
    poller.Stop();
    // Stop must leave the thread ended whatever events arrived.
    EXPECT_FALSE(poller.IsRunning());
}

// A silent boot loader produces "dialog" before "ready". Stray bytes, whether ahead of the answer
// or during the silent polls, must not change the outcome.
INSTANTIATE_TEST_SUITE_P(
    Loaders, BootLoaderPollTest,
    ::testing::Values(PollCase{"AnswersAtOnce", 1, 0, {"ready"}}, PollCase{"AnswersE2", 2, 0, {"ready"}},
                      PollCase{"SilentForThreePolls", 1, 3, {"dialog", "ready"}},
                      // Three bytes ahead of the answer would shift every later answer by three.
                      PollCase{"ThreeStrayBytesAheadOfTheAnswer", 1, 0, {"ready"}, {0x00, 0xFF, 0x52}},
                      PollCase{"StrayBytesWhileSilent", 2, 2, {"dialog", "ready"}, {0x52, 0x6F}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FirmwareLoaderTest, StoppingASilentPollEndsItWithoutAnEvent) {
    // -1 keeps the boot loader silent for the whole test.
    kitsim_set_boot_silent_polls(-1);
    EventLog log;
    BootLoaderThread poller(m_kit, log);
    poller.SetSleeper([](int) { std::this_thread::sleep_for(std::chrono::milliseconds(2)); });
    poller.Start();
    // Waits until the emulator has counted three polls, so Stop is called on a poll that is
    // actively running.
    while (kitsim_boot_polls() < 3) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    poller.Stop();
    EXPECT_FALSE(poller.IsRunning());
}

class StartupSequenceTest : public ::testing::Test {
protected:
    // Only the emulator is prepared here. Opening the link is left to the startup sequence.
    void SetUp() override { EmulatedKitSession::Prepare(m_kit); }
    // Runs the startup steps in order: open the link, poll for the boot loader, then either report
    // a thread error or complete the start-up. Each failure path returns false.
    bool RunToTheEnd() {
        if (!m_startup.OpenLink()) {
            return false;
        }
        EventLog log;
        // A sleeper that returns at once, so polling runs without pauses.
        m_startup.SetPollSleeper([](int) {});
        m_startup.StartPolling(log);
        const std::vector<std::string> events = log.WaitForEnd();
        if (events.back() == "error") {
            m_startup.ReportThreadError();
            return false;
        }
        // The callback counts title updates, which the success test expects to happen once.
        return m_startup.CompleteAfterLoader(nullptr, [this] { ++m_titleUpdates; });
    }
    EmulatedKitSession m_session;
    RecordingReport m_report;
    CKitInterface m_kit;
    // Declared after m_kit and m_report, so both exist when the sequence is constructed with them.
    CStartupSequence m_startup{m_kit, m_report};
    int m_titleUpdates = 0;
};

TEST_F(StartupSequenceTest, ReachesTheRunningFirmwareWithTheKitName) {
    // The name set in the emulator is expected back from KitName() once start-up completes.
    kitsim_set_kit_name("BENCH1");
    ASSERT_TRUE(RunToTheEnd());
    EXPECT_TRUE(m_report.messages.empty());
    EXPECT_EQ(m_kit.KitName(), "BENCH1");
    EXPECT_EQ(m_titleUpdates, 1);
    std::uint8_t byte = 0;
    EXPECT_TRUE(m_kit.ReadRegister8(0, 1, &byte));
}

struct StartupFailureCase {
    const char* name;
    friend void PrintTo(const StartupFailureCase& c, std::ostream* os) { *os << c.name; }
    // Applied before RunToTheEnd to break exactly one start-up step.
    std::function<void(CKitInterface&)> breakIt;
    std::string message;
};

class StartupFailureTest : public StartupSequenceTest,
                           public ::testing::WithParamInterface<StartupFailureCase> {};

TEST_P(StartupFailureTest, ShowsItsMessageAndEndsTheProgram) {
    GetParam().breakIt(m_kit);
    EXPECT_FALSE(RunToTheEnd());
    ASSERT_EQ(m_report.messages.size(), 1u);
    EXPECT_EQ(m_report.messages[0].caption, "Error");
    EXPECT_EQ(m_report.messages[0].text, GetParam().message);
    // Start-up failures use the Stop icon, unlike the section read error, which shows no icon.
    EXPECT_EQ(m_report.messages[0].icon, link::MessageIcon::Stop);
    EXPECT_TRUE(m_report.quitRequested);
}

// The same message is expected whether the library is missing or lacks an entry point.
const char* const kConnection =
    "Error - Unable to open connection to KT5120 kit\nPlease check connections and retry";

INSTANTIATE_TEST_SUITE_P(
    Failures, StartupFailureTest,
    ::testing::Values(
        StartupFailureCase{"LibraryMissing",
                           [](CKitInterface& k) { k.Link().SetLibraryPath("/nonexistent/libftd2xx.so"); },
                           kConnection},
        StartupFailureCase{"EntryPointMissing",
                           [](CKitInterface& k) {
                               k.Link().SetLibraryPath(ts8840::testing::EmulatorWithoutCyclePortPath());
                           },
                           kConnection},
        StartupFailureCase{"FirmwareFileMissing",
                           [](CKitInterface& k) { k.SetFirmwareFolder("/nonexistent"); },
                           "Error - Unable to open Firmware file"},
        StartupFailureCase{"FirmwareFileIsAFolder",
                           [](CKitInterface& k) {
                               // The static is initialised once, so the directory is created a
                               // single time. It creates a directory at the firmware file's path,
                               // so that path exists but cannot be opened as a file.
                               static const std::filesystem::path folder = [] {
                                   auto path =
                                       std::filesystem::temp_directory_path() / "ts8840_firmware_folder";
                                   std::filesystem::create_directories(path / "KF337042.hye");
                                   return path;
                               }();
                               k.SetFirmwareFolder(folder.string());
                           },
                           "Error - Unable to open Firmware file"},
        // The firmware runs but answers nothing: the user learns it before touching anything.
        StartupFailureCase{"FirmwareAnswersNothing",
                           [](CKitInterface&) {
                               // Timeouts are scaled to a hundredth so the unanswered exchange
                               // gives up quickly. A value of 0 means not even the first command
                               // is answered, unlike the 1 used in the kit interface tests.
                               kitsim_set_timeout_scale(0.01);
                               kitsim_set_stop_after(0);
                           },
                           "Error - Unable to communicate with KT5120 kit\nCheck connections and restart the "
                           "program"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ts8840::kit
