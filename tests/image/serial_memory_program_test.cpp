// SerialMemoryProgram against the emulated kit: the order of its messages, status lines and "Load" states
// through the thick stub stage and the image stage, and what ends in the board's serial memory.
#include "image/serial_memory_program.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/image/image_test_support.h"

namespace ts8840::image {
namespace {

using testing::CountingWords;
using testing::ImageTest;
using testing::ImageText;

// Everything the page would show, in order: messages as "caption: text", status lines as "status: text",
// "Load" as "load: on/off", and the bar only when it returns to 0.
class ProgramTest : public ImageTest {
protected:
    // The status and Load hooks append to m_events in call order, while the progress callback
    // keeps only the last position it received.
    SerialMemoryProgram MakeProgram() {
        ProgramHooks hooks;
        hooks.status = [this](const std::string& status) { m_events.push_back("status: " + status); };
        hooks.loadEnabled = [this](bool enabled) { m_events.push_back(enabled ? "load: on" : "load: off"); };
        return SerialMemoryProgram(
            m_kit, m_report, [this](int position) { m_lastPosition = position; }, hooks);
    }
    [[nodiscard]] std::vector<std::string> MessagesWithCaptions() const {
        std::vector<std::string> shown;
        for (const auto& message : m_report.messages) {
            shown.push_back(message.caption + ": " + message.text);
        }
        return shown;
    }

    std::vector<std::string> m_events;
    // A value of -1 shows that no progress position has arrived yet.
    int m_lastPosition = -1;
};

// One block of six words at 0xF000, all on one line, with zero checksums and start address 0xF000.
const std::string kStub = ImageText({{0xF000, CountingWords(6), 0, 0}}, 0xF000, 6);
// One block of 100 words at 0x0100, eight to a line, with zero checksums.
const std::string kImage = ImageText({{0x0100, CountingWords(100), 0, 0}}, 0x0100);

struct ProgramCase {
    const char* name;
    const char* thickStub;  // file name, "" for an empty path, or a name that is not there
    const char* image;
    // The block number the emulated kit refuses, or 0 for none; 2 already falls inside the thick
    // stub stage.
    std::int64_t refuseBlock;
    // Which completion the kit answers wrongly, or 0 for none; with 2 the stub stage still
    // completes and the image stage fails.
    std::int64_t wrongCompletion;
    ImageResult result;
    std::vector<std::string> messages;
    std::vector<std::string> events;
    // Whether the serial memory of kit 2 holds an image after the load.
    bool memoryProgrammed;
    friend void PrintTo(const ProgramCase& c, std::ostream* out) { *out << c.name; }
};

class ProgramLoadTest : public ProgramTest, public ::testing::WithParamInterface<ProgramCase> {};

TEST_P(ProgramLoadTest, RunsTheStagesInOrder) {
    const ProgramCase& c = GetParam();
    WriteFile("stub.h", kStub);
    WriteFile("image.h", kImage);
    auto path = [this](const char* name) {
        // An empty name gives an empty path rather than the folder itself, so Load sees the case
        // where nothing is selected.
        return std::string(name).empty() ? std::filesystem::path{} : m_folder / name;
    };
    kitsim_set_refuse_block(c.refuseBlock);
    kitsim_set_wrong_completion(c.wrongCompletion);
    SerialMemoryProgram program = MakeProgram();
    EXPECT_EQ(program.Load(2, path(c.thickStub), path(c.image)), c.result);
    EXPECT_EQ(MessagesWithCaptions(), c.messages);
    EXPECT_EQ(m_events, c.events);
    std::uint32_t words = 0;
    std::uint16_t start = 0;
    // When programmed, kit 2 must hold all 100 words of kImage; in every other case it must hold
    // no image.
    EXPECT_EQ(kitsim_image_info(2, 1, &words, &start), c.memoryProgrammed ? 1 : 0);
    if (c.memoryProgrammed) {
        EXPECT_EQ(words, 100u);
    }
    EXPECT_FALSE(m_report.quitRequested);
}

// Load is turned off first and on again only at the end. Between the two stages the status falls
// back to the plain caption before the image status appears.
const std::vector<std::string> kBothStages = {"load: off",
                                              "status: Program Serial Memory. Loading Thick Stub...",
                                              "status: Program Serial Memory",
                                              "status: Program Serial Memory. Loading Function Image...",
                                              "load: on",
                                              "status: Program Serial Memory"};
// When the stub stage fails, the image stage's status never appears, yet Load comes back on and
// the status is reset.
const std::vector<std::string> kStubStageOnly = {"load: off",
                                                 "status: Program Serial Memory. Loading Thick Stub...",
                                                 "load: on", "status: Program Serial Memory"};

// Both empty paths yield only the stub's selection error and no events, so selection is checked
// before Load is turned off. An empty image path is caught the same way, but a missing image file
// shows up only after the stub has loaded. A refused stub gives no "Cannot open" message, only the
// stage error.
INSTANTIATE_TEST_SUITE_P(
    Runs, ProgramLoadTest,
    ::testing::Values(ProgramCase{"BothStagesProgramTheMemory",
                                  "stub.h",
                                  "image.h",
                                  0,
                                  0,
                                  ImageResult::kDone,
                                  {"Program Serial Memory: Thick Stub loaded",
                                   "Program Serial Memory: Program Serial Memory complete"},
                                  kBothStages,
                                  true},
                      ProgramCase{"BothPathsEmptyAskForTheStubOnly",
                                  "",
                                  "",
                                  0,
                                  0,
                                  ImageResult::kFailed,
                                  {"Error: Error - Select Thick Stub"},
                                  {},
                                  false},
                      ProgramCase{"EmptyImagePathAsksForTheImage",
                                  "stub.h",
                                  "",
                                  0,
                                  0,
                                  ImageResult::kFailed,
                                  {"Error: Error - Select Function Image"},
                                  {},
                                  false},
                      ProgramCase{"MissingImageAfterAGoodStub",
                                  "stub.h",
                                  "gone.h",
                                  0,
                                  0,
                                  ImageResult::kFailed,
                                  {"Program Serial Memory: Thick Stub loaded",
                                   "Error: Error - Cannot open the specified file",
                                   "Error: Error - Cannot load Function Image"},
                                  kBothStages,
                                  false},
                      ProgramCase{"MissingStubSkipsTheImageStage",
                                  "gone.h",
                                  "image.h",
                                  0,
                                  0,
                                  ImageResult::kFailed,
                                  {"Error: Error - Cannot open the specified file",
                                   "Error: Error - Cannot load Thick Stub"},
                                  kStubStageOnly,
                                  false},
                      ProgramCase{"RefusedStubSkipsTheImageStage",
                                  "stub.h",
                                  "image.h",
                                  2,
                                  0,
                                  ImageResult::kFailed,
                                  {"Error: Error - Cannot load Thick Stub"},
                                  kStubStageOnly,
                                  false},
                      ProgramCase{"WrongCompletionOfTheImage",
                                  "stub.h",
                                  "image.h",
                                  0,
                                  2,
                                  ImageResult::kFailed,
                                  {"Program Serial Memory: Thick Stub loaded",
                                   "Error: Error - Cannot load Function Image"},
                                  kBothStages,
                                  false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProgramTest, TheStubGoesInBlocksOfEightAndTheImageInBlocksOfNinetySix) {
    WriteFile("stub.h", kStub);
    WriteFile("image.h", kImage);
    SerialMemoryProgram program = MakeProgram();
    ASSERT_EQ(program.Load(1, m_folder / "stub.h", m_folder / "image.h"), ImageResult::kDone);
    // The bar ends at 0 after a completed load.
    EXPECT_EQ(m_lastPosition, 0);
    // The stub: 7E 15 01, four header bytes, 8 + 4 bytes of words, the final record; then 7E 17 01.
    const testing::Bytes sent = ts8840::testing::EmulatedKitSession::HostBytes();
    // Stub traffic: a 3-byte start frame, four header bytes as 2-byte paced blocks (8), 12 word
    // bytes in blocks of 8 and 4 plus their length bytes (9 + 5), and the final record as 4 × 2.
    // That gives 3 + 8 + 9 + 5 + 8 = 33 bytes.
    const std::size_t stubBytes = 3 + 4 * 2 + (1 + 8) + (1 + 4) + 4 * 2;
    // Keeps the slices below within the bytes actually sent.
    ASSERT_GT(sent.size(), stubBytes + 3);
    const auto stubBlocks = testing::PacedBlocks(testing::Bytes(sent.begin(), sent.begin() + stubBytes));
    // Four header blocks, two word blocks and four final-record blocks.
    ASSERT_EQ(stubBlocks.size(), 10u);
    EXPECT_EQ(stubBlocks[4].size(), 8u);
    EXPECT_EQ(stubBlocks[5].size(), 4u);
    EXPECT_EQ(testing::Bytes(sent.begin() + stubBytes, sent.begin() + stubBytes + 3),
              (testing::Bytes{0x7E, 0x17, 0x01}));
    // This slice starts at the image's own start frame, which PacedBlocks skips by default.
    const auto imageBlocks = testing::PacedBlocks(testing::Bytes(sent.begin() + stubBytes, sent.end()));
    // 100 words are 200 bytes, cut into 96, 96 and 8, between four header blocks and four
    // final-record blocks: 11 blocks in all.
    ASSERT_EQ(imageBlocks.size(), 11u);
    EXPECT_EQ(imageBlocks[4].size(), 96u);
    EXPECT_EQ(imageBlocks[5].size(), 96u);
    EXPECT_EQ(imageBlocks[6].size(), 8u);
}

TEST_F(ProgramTest, AKitThatStopsAnsweringShowsNoStageMessage) {
    WriteFile("stub.h", kStub);
    WriteFile("image.h", kImage);
    kitsim_set_stop_after(1);  // StartImageLoad is answered, StartMemoryProgram is not
    SerialMemoryProgram program = MakeProgram();
    // Once the kit falls silent, the result is kKitFailed and neither stage shows an error
    // message, yet the events still run through both stages and Load is back on at the end.
    EXPECT_EQ(program.Load(1, m_folder / "stub.h", m_folder / "image.h"), ImageResult::kKitFailed);
    EXPECT_EQ(MessagesWithCaptions(), (std::vector<std::string>{"Program Serial Memory: Thick Stub loaded"}));
    EXPECT_EQ(m_events, kBothStages);
}

}  // namespace
}  // namespace ts8840::image
