// FunctionImageLoad against the emulated kit: the load from the PC with the download-only option, the
// verification through $4D and the status wait on $7E, and the load from the board's serial memory.
#include "image/function_image_load.h"

#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/image/image_test_support.h"

namespace ts8840::image {
namespace {

using testing::CountingWords;
using testing::ImageTest;
using testing::ImageText;
using testing::TestBlock;
using Icon = link::MessageIcon;

// One message as the user would see it. The defaulted == lets whole vectors be compared, and
// operator<< prints mismatches with the icon as a number.
struct Shown {
    std::string caption;
    std::string text;
    Icon icon;
    friend bool operator==(const Shown&, const Shown&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Shown& s) {
        return out << s.caption << " | " << s.text << " | " << static_cast<int>(s.icon);
    }
};

// "4D*3 7E" is three reads of $4D, then one of $7E.
std::vector<std::uint8_t> Reads(const std::string& pattern) {
    std::vector<std::uint8_t> addresses;
    std::istringstream words(pattern);
    for (std::string word; words >> word;) {
        const std::size_t star = word.find('*');
        const int times = star == std::string::npos ? 1 : std::stoi(word.substr(star + 1));
        const auto address = static_cast<std::uint8_t>(std::stoi(word.substr(0, star), nullptr, 16));
        addresses.insert(addresses.end(), static_cast<std::size_t>(times), address);
    }
    return addresses;
}

// Checksum pairs the emulated target computes: (0x0508, 0x0406) for 0x0102 0x0304 and (0x0000, 0x0001) for
// 0xFFFF 0x0002.
const std::vector<TestBlock> kTwoBlocks = {{0x0100, {0x0102, 0x0304}, 0x0508, 0x0406},
                                           {0x0200, {0xFFFF, 0x0002}, 0x0000, 0x0001}};
const Shown kComplete{"Function Image Load",
                      "Function Image Load complete\nProductID: 0x0340 \nFI Version: 0x0102",
                      Icon::Information};
const Shown kUnableToLoad{"Error", "Error - Unable to load Function Image", Icon::Stop};
const Shown kChecksums{"Warning", "Checksums do not match", Icon::None};

class LoadTest : public ImageTest {
protected:
    void SetUp() override {
        ImageTest::SetUp();
        // The reads of $7E are counted: the device sets bit 14 as soon as it runs the image.
        kitsim_set_load_status_delay_us(0);
        // Every look at the clock of the status wait takes 100 ms, so its 2000 ms pass in 20 reads of $7E.
        m_load.SetClock([this] {
            m_clock += std::chrono::milliseconds(100);
            return m_clock;
        });
    }
    // Copies the report's messages into Shown records so they can be compared with the expected
    // lists.
    [[nodiscard]] std::vector<Shown> Messages() const {
        std::vector<Shown> shown;
        for (const auto& message : m_report.messages) {
            shown.push_back({message.caption, message.text, message.icon});
        }
        return shown;
    }
    // Programs the board's serial memory on header 1 through a thick stub.
    void ProgramMemory(const std::string& imageText) {
        // Progress with an empty callback, since these tests do not watch the programming's
        // progress.
        ImageProgress progress({});
        StreamFunctionImage streamer(m_kit, m_report, progress);
        // First a one-block stub is run, then the memory image is streamed through it. The trace
        // is cleared afterwards, so ReadAddresses sees only the reads of the load under test.
        ASSERT_EQ(streamer.Run(ImageVariant::kThickStub, 1,
                               WriteFile("stub.h", ImageText({{0xF000, {1}, 0, 0}}, 0xF000))),
                  ImageResult::kDone);
        ASSERT_EQ(streamer.Run(ImageVariant::kMemoryImage, 1, WriteFile("memory.h", imageText)),
                  ImageResult::kDone);
        kitsim_clear_trace();
    }

    // Every position the load gives its progress callback, in order.
    std::vector<int> m_positions;
    // m_kit and m_report belong to the ImageTest base, so they are built before this member uses
    // them.
    FunctionImageLoad m_load{m_kit, m_report, [this](int position) { m_positions.push_back(position); }};
    FunctionImageLoad::Clock::time_point m_clock{};
};

struct PcLoadCase {
    const char* name;
    std::vector<TestBlock> blocks;
    bool downloadOnly;
    // wrongChecksum and statusReads are passed to the emulator before the load. A statusReads of
    // −1 means the status bit never comes.
    std::int64_t wrongChecksum;
    std::int64_t statusReads;
    ImageResult result;
    std::vector<Shown> messages;
    std::string reads;
    friend void PrintTo(const PcLoadCase& c, std::ostream* out) { *out << c.name; }
};

class PcLoadTest : public LoadTest, public ::testing::WithParamInterface<PcLoadCase> {};

TEST_P(PcLoadTest, VerifiesWhatTheDeviceReports) {
    const PcLoadCase& c = GetParam();
    kitsim_set_wrong_checksum(c.wrongChecksum);
    kitsim_set_load_status_reads(c.statusReads);
    EXPECT_EQ(m_load.LoadFromPc(2, WriteFile("image.h", ImageText(c.blocks, 0x0100)), c.downloadOnly),
              c.result);
    EXPECT_EQ(Messages(), c.messages);
    // The register reads must match in number and in order, not just as a set.
    EXPECT_EQ(ReadAddresses(), Reads(c.reads));
    ASSERT_FALSE(m_positions.empty());
    // Whatever the result, the progress bar ends at 0 and the load never asks to quit.
    EXPECT_EQ(m_positions.back(), 0);
    EXPECT_FALSE(m_report.quitRequested);
}

// The expected reads follow the block count. Three reads of $4D with no block and seven with two,
// so each block adds two. Then $7E is read until bit 14 is set, and two more reads of $4D follow.
// With three status reads, $7E is read four times. When the bit never comes, the twenty reads of
// $7E use up the 2000 ms, and the load fails without the final reads.
INSTANTIATE_TEST_SUITE_P(
    Loads, PcLoadTest,
    ::testing::Values(PcLoadCase{"DownloadOnlyReadsNoRegister",
                                 kTwoBlocks,
                                 true,
                                 0,
                                 0,
                                 ImageResult::kDone,
                                 {{"Function Image Load", "Function Image Load complete", Icon::Information}},
                                 ""},
                      PcLoadCase{"TwoBlocksReadThreeAndFourWordsThenTwo",
                                 kTwoBlocks,
                                 false,
                                 0,
                                 0,
                                 ImageResult::kDone,
                                 {kComplete},
                                 "4D*7 7E 4D*2"},
                      PcLoadCase{"MismatchInTheFirstPairWarnsOnce",
                                 kTwoBlocks,
                                 false,
                                 1,
                                 0,
                                 ImageResult::kDone,
                                 {kChecksums, kComplete},
                                 "4D*7 7E 4D*2"},
                      PcLoadCase{"WrongPairInTheFileWarnsToo",
                                 {kTwoBlocks[0], {0x0200, {0xFFFF, 0x0002}, 0x0000, 0x0002}},
                                 false,
                                 0,
                                 0,
                                 ImageResult::kDone,
                                 {kChecksums, kComplete},
                                 "4D*7 7E 4D*2"},
                      PcLoadCase{"StatusBitAfterThreeReads",
                                 kTwoBlocks,
                                 false,
                                 0,
                                 3,
                                 ImageResult::kDone,
                                 {kComplete},
                                 "4D*7 7E*4 4D*2"},
                      PcLoadCase{"StatusBitThatNeverComesFailsAfter2000Ms",
                                 kTwoBlocks,
                                 false,
                                 0,
                                 -1,
                                 ImageResult::kFailed,
                                 {kUnableToLoad},
                                 "4D*7 7E*20"},
                      PcLoadCase{"ImageWithoutDataBlocks",
                                 {},
                                 false,
                                 0,
                                 0,
                                 ImageResult::kDone,
                                 {{"Function Image Load",
                                   "Function Image Load complete\nProductID: 0x0340 \nFI Version: 0x0000",
                                   Icon::Information}},
                                 "4D*3 7E 4D*2"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoadTest, AnEmptyPathSendsNothing) {
    // An empty path fails with an error before anything is sent to the kit.
    EXPECT_EQ(m_load.LoadFromPc(1, {}, false), ImageResult::kFailed);
    EXPECT_EQ(Messages(), (std::vector<Shown>{{"Error", "Error - Select Function Image", Icon::Stop}}));
    EXPECT_TRUE(ts8840::testing::EmulatedKitSession::HostBytes().empty());
}

TEST_F(LoadTest, AKitThatStopsAnsweringDuringTheVerificationIsACommunicationFailure) {
    kitsim_set_stop_after(1);  // StartImageLoad is answered, the first read of $4D is not
    // A kit that stops answering gives kKitFailed, and the load shows no message of its own.
    EXPECT_EQ(m_load.LoadFromPc(1, WriteFile("image.h", ImageText(kTwoBlocks, 0x0100)), false),
              ImageResult::kKitFailed);
    EXPECT_TRUE(m_report.messages.empty());
}

struct MemoryLoadCase {
    const char* name;
    // wrongCompletion is passed to the emulator before the load; 0 leaves the completion as the
    // emulator gives it.
    std::string memory;  // the image programmed first; empty: none
    std::int64_t wrongCompletion;
    ImageResult result;
    std::vector<Shown> messages;
    std::string reads;
    friend void PrintTo(const MemoryLoadCase& c, std::ostream* out) { *out << c.name; }
};

class MemoryLoadTest : public LoadTest, public ::testing::WithParamInterface<MemoryLoadCase> {};

TEST_P(MemoryLoadTest, ReadsTheLastTwoQueuedWords) {
    const MemoryLoadCase& c = GetParam();
    if (!c.memory.empty()) {
        ProgramMemory(c.memory);
    }
    kitsim_set_wrong_completion(c.wrongCompletion);
    // Messages from programming the memory are cleared so that only the load's messages are
    // compared.
    m_report.messages.clear();
    EXPECT_EQ(m_load.LoadFromSerialMemory(1), c.result);
    EXPECT_EQ(Messages(), c.messages);
    EXPECT_EQ(ReadAddresses(), Reads(c.reads));
    ASSERT_FALSE(m_positions.empty());
    EXPECT_EQ(m_positions.back(), 0);
}

// The expected reads show one read of $4D per queued word, with a read of $4F before every word
// but the last. Five words give four reads of $4F and five of $4D, and nine words give eight and
// nine. The failing cases read no register at all.
INSTANTIATE_TEST_SUITE_P(
    Loads, MemoryLoadTest,
    ::testing::Values(
        // No data block: the device queues 0x0001, 0x0000, the start 0x0AB0, the product id and version 0.
        MemoryLoadCase{
            "FiveQueuedWordsDiscardThree",
            "#define N_DB 0x01\n#define START 0x0AB0\n",
            0,
            ImageResult::kDone,
            {{"Function Image Load", "Function Image Load complete\nProductID: 0x0340 \nFI Version: 0x0000",
              Icon::Information}},
            "4F 4D 4F 4D 4F 4D 4F 4D*2"},
        MemoryLoadCase{"TwoBlocksQueueNineWords",
                       ImageText(kTwoBlocks, 0x0100),
                       0,
                       ImageResult::kDone,
                       {kComplete},
                       "4F 4D 4F 4D 4F 4D 4F 4D 4F 4D 4F 4D 4F 4D 4F 4D*2"},
        MemoryLoadCase{"EmptyMemoryFails", "", 0, ImageResult::kFailed, {kUnableToLoad}, ""},
        MemoryLoadCase{"WrongCompletionByteFails",
                       ImageText(kTwoBlocks, 0x0100),
                       3,
                       ImageResult::kFailed,
                       {kUnableToLoad},
                       ""}),
    [](const auto& info) { return std::string(info.param.name); });

// After programming, the load reports 102 positions: the first is 0, the 101st is 100, and the
// last is 0 again.
TEST_F(LoadTest, TheBarStandsFullWhileTheDeviceIsAskedAndThenReturnsToZero) {
    ProgramMemory(ImageText(kTwoBlocks, 0x0100));
    ASSERT_EQ(m_load.LoadFromSerialMemory(1), ImageResult::kDone);
    ASSERT_EQ(m_positions.size(), 102u);
    EXPECT_EQ(m_positions.front(), 0);
    EXPECT_EQ(m_positions[100], 100);
    EXPECT_EQ(m_positions.back(), 0);
}

}  // namespace
}  // namespace ts8840::image
