// StreamFunctionImage against the emulated kit: the line rules, the blocks of each variant on the wire, the
// checksum pairs kept, refusals and completion bytes, the progress steps and the file limits.
#include "image/stream_function_image.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/image/image_test_support.h"

namespace ts8840::image {
namespace {

using testing::Bytes;
using testing::CountingWords;
using testing::ImageTest;
using testing::ImageText;
using testing::PacedBlocks;
using testing::TestBlock;

// Each byte as a block of its own, as block headers and final records go out.
std::vector<Bytes> Singles(const Bytes& bytes) {
    // Each header or final-record byte goes out as a paced block of its own: a length byte of 1,
    // then the byte.
    std::vector<Bytes> blocks;
    for (const std::uint8_t byte : bytes) {
        blocks.push_back({byte});
    }
    return blocks;
}

// Words first to last of CountingWords, high byte first.
Bytes WordBytes(int first, int last) {
    Bytes bytes;
    for (int word = first; word <= last; ++word) {
        // Only the low byte survives each cast, so WordBytes(1, 2) is 00 01 00 02 and word 5000
        // gives 13 88.
        bytes.push_back(static_cast<std::uint8_t>(word >> 8));
        bytes.push_back(static_cast<std::uint8_t>(word));
    }
    return bytes;
}

std::vector<Bytes> Join(std::initializer_list<std::vector<Bytes>> parts) {
    // Concatenates the block lists in the order given.
    std::vector<Bytes> all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// 100 words ten to a line, with checksums 0x1111 and 0x2222 and start address 0x0100.
const std::string kHundredWords = ImageText({{0x0100, CountingWords(100), 0x1111, 0x2222}}, 0x0100, 10);
// The header is 01 00 (address) and 00 64 (100 words). Then 200 word bytes are cut into 96, 96 and
// 8, which is words 1–48, 49–96 and 97–100. Last comes the final record: start address 01 00, then
// 00 00.
const std::vector<Bytes> kHundredWordBlocks = Join({Singles({0x01, 0x00, 0x00, 0x64}),
                                                    {WordBytes(1, 48), WordBytes(49, 96), WordBytes(97, 100)},
                                                    Singles({0x01, 0x00, 0x00, 0x00})});

struct StreamCase {
    const char* name;
    ImageVariant variant;
    std::string file;
    std::vector<Bytes> blocks;  // every paced block the host sent, in order
    ImageResult result;
    std::vector<std::string> messages;
    std::vector<ChecksumPair> checksums;
    // Defaults of 0 and false let the plain cases leave out the fault settings.
    std::int64_t refuseBlock = 0;
    std::int64_t wrongCompletion = 0;
    bool downloadOnly = false;
    friend void PrintTo(const StreamCase& c, std::ostream* out) { *out << c.name; }
};

class StreamTest : public ImageTest, public ::testing::WithParamInterface<StreamCase> {};

TEST_P(StreamTest, SendsTheBlocksOfItsVariant) {
    const StreamCase& c = GetParam();
    // The callback is empty because the test checks only the bar's position.
    ImageProgress progress({});
    StreamFunctionImage streamer(m_kit, m_report, progress);
    // The second byte is 0x15 for a PC load or thick stub and 0x17 for the serial memory image.
    // The third byte follows the kit number passed to Run, here 2, just as Load with kit 1 sends
    // 7E 15 01.
    std::uint8_t startFrame[] = {0x7E, 0x15, 0x02};
    if (c.variant == ImageVariant::kMemoryImage) {
        // Only a running thick stub lets the kit program the serial memory.
        const auto stub = WriteFile("stub.h", ImageText({{0xF000, {0x0001}, 0, 0}}, 0xF000));
        ASSERT_EQ(streamer.Run(ImageVariant::kThickStub, 2, stub), ImageResult::kDone);
        // Clearing the host bytes after the stub's run leaves only the memory image's own traffic
        // to compare.
        ts8840::testing::EmulatedKitSession::ClearHostBytes();
        startFrame[1] = 0x17;
    }
    // A refused block N leaves in the host bytes only the paced blocks before it. Block 6 leaves
    // the four header blocks and words 1–48; block 3 leaves the two address bytes of the thick
    // stub.
    kitsim_set_refuse_block(c.refuseBlock);
    kitsim_set_wrong_completion(c.wrongCompletion);

    EXPECT_EQ(streamer.Run(c.variant, 2, WriteFile("image.h", c.file), c.downloadOnly), c.result);
    const Bytes sent = ts8840::testing::EmulatedKitSession::HostBytes();
    // Guards the three-byte slice of the start frame.
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(Bytes(sent.begin(), sent.begin() + 3), Bytes(startFrame, startFrame + 3));
    // PacedBlocks skips the start frame, so c.blocks lists everything after it.
    EXPECT_EQ(PacedBlocks(sent), c.blocks);
    EXPECT_EQ(MessageTexts(), c.messages);
    for (const auto& message : m_report.messages) {
        // Every message the streamer shows is an error with the stop icon; the thick stub and
        // memory image failures show none.
        EXPECT_EQ(message.caption, "Error");
        EXPECT_EQ(message.icon, link::MessageIcon::Stop);
    }
    EXPECT_EQ(streamer.Checksums(), c.checksums);
    // In every case the bar is back at 0 after the run.
    EXPECT_EQ(progress.Position(), 0);
    EXPECT_FALSE(m_report.quitRequested);
}

// The memory image is cut like the PC load but keeps no checksum pairs. The thick stub cuts each
// line on its own into blocks of at most 8 bytes, so ten words five to a line go as 4, 1, 4 and 1
// words. Define lines before the block count are skipped. With a count of 1, only the START record
// goes out and the lines after it are ignored. The case with CSH and CSL shows that the checksums
// are taken from the header lines whatever their names.
INSTANTIATE_TEST_SUITE_P(
    Files, StreamTest,
    ::testing::Values(
        StreamCase{"HundredWordBlockGoesAs96And96And8Bytes",
                   ImageVariant::kPcLoad,
                   kHundredWords,
                   kHundredWordBlocks,
                   ImageResult::kDone,
                   {},
                   {{0x1111, 0x2222}}},
        StreamCase{"MemoryImageIsCutAsThePcLoad",
                   ImageVariant::kMemoryImage,
                   kHundredWords,
                   kHundredWordBlocks,
                   ImageResult::kDone,
                   {},
                   {}},
        StreamCase{"ThickStubLineOfSixWordsGoesAs8And4Bytes",
                   ImageVariant::kThickStub,
                   ImageText({{0xF000, CountingWords(6), 0, 0}}, 0xF000, 6),
                   Join({Singles({0xF0, 0x00, 0x00, 0x06}),
                         {WordBytes(1, 4), WordBytes(5, 6)},
                         Singles({0xF0, 0x00, 0x00, 0x00})}),
                   ImageResult::kDone,
                   {},
                   {}},
        StreamCase{"ThickStubCutsEveryLineOnItsOwn",
                   ImageVariant::kThickStub,
                   ImageText({{0xF000, CountingWords(10), 0, 0}}, 0xF010, 5),
                   Join({Singles({0xF0, 0x00, 0x00, 0x0A}),
                         {WordBytes(1, 4), WordBytes(5, 5), WordBytes(6, 9), WordBytes(10, 10)},
                         Singles({0xF0, 0x10, 0x00, 0x00})}),
                   ImageResult::kDone,
                   {},
                   {}},
        StreamCase{
            "DefineLinesBeforeTheBlockCountAreNoHeaderValues",
            ImageVariant::kPcLoad,
            "#define VERSION 0x1234\n#define OTHER 0x5678\n" +
                ImageText({{0x0200, CountingWords(2), 0xAAAA, 0xBBBB}}, 0x0200),
            Join({Singles({0x02, 0x00, 0x00, 0x02}), {WordBytes(1, 2)}, Singles({0x02, 0x00, 0x00, 0x00})}),
            ImageResult::kDone,
            {},
            {{0xAAAA, 0xBBBB}}},
        StreamCase{"BlockCountOneSendsOnlyTheFinalRecord",
                   ImageVariant::kPcLoad,
                   "#define N_DB 0x01\n#define START 0x0ABC\n#define LENGTH 0x0002\n0x1111, 0x2222\n",
                   Singles({0x0A, 0xBC, 0x00, 0x00}),
                   ImageResult::kDone,
                   {},
                   {}},
        StreamCase{"LowerCaseDigitsReadAsCapitals",
                   ImageVariant::kPcLoad,
                   "#define N_DB 0x02\n#define ADDRESS 0x0abc\n#define LENGTH 0x0002\n#define CSH 0xbeef\n"
                   "#define CSL 0xcafe\n0xab12, 0xcd34\n#define START 0x0abc\n",
                   Join({Singles({0x0A, 0xBC, 0x00, 0x02}),
                         {{0xAB, 0x12, 0xCD, 0x34}},
                         Singles({0x0A, 0xBC, 0x00, 0x00})}),
                   ImageResult::kDone,
                   {},
                   {{0xBEEF, 0xCAFE}}},
        StreamCase{"PcLoadKeepsEveryPairInFileOrder",
                   ImageVariant::kPcLoad,
                   ImageText({{0x0100, CountingWords(1), 0x0001, 0x0002},
                              {0x0200, CountingWords(1), 0x0003, 0x0004}},
                             0x0100),
                   Join({Singles({0x01, 0x00, 0x00, 0x01}),
                         {WordBytes(1, 1)},
                         Singles({0x02, 0x00, 0x00, 0x01}),
                         {WordBytes(1, 1)},
                         Singles({0x01, 0x00, 0x00, 0x00})}),
                   ImageResult::kDone,
                   {},
                   {{0x0001, 0x0002}, {0x0003, 0x0004}}},
        StreamCase{
            "DownloadOnlyKeepsNoPairs",
            ImageVariant::kPcLoad,
            ImageText({{0x0100, CountingWords(1), 0x0001, 0x0002}}, 0x0100),
            Join({Singles({0x01, 0x00, 0x00, 0x01}), {WordBytes(1, 1)}, Singles({0x01, 0x00, 0x00, 0x00})}),
            ImageResult::kDone,
            {},
            {},
            0,
            0,
            true},
        StreamCase{"LineOfFiveThousandWordsIsCutIn96ByteBlocks",
                   ImageVariant::kPcLoad,
                   ImageText({{0x0000, CountingWords(5000), 0, 0}}, 0x0000, 5000),
                   [] {
                       // 5000 words (0x1388) on a single line still go out in 96-byte blocks: 104
                       // blocks of 48 words, then one of 8 words.
                       std::vector<Bytes> blocks = Singles({0x00, 0x00, 0x13, 0x88});
                       for (int first = 1; first <= 5000; first += 48) {
                           blocks.push_back(WordBytes(first, std::min(first + 47, 5000)));
                       }
                       // The final record carries start address 0x0000, followed by 00 00.
                       const auto final = Singles({0x00, 0x00, 0x00, 0x00});
                       blocks.insert(blocks.end(), final.begin(), final.end());
                       return blocks;
                   }(),
                   ImageResult::kDone,
                   {},
                   {{0, 0}}},
        StreamCase{"RefusalInTheMiddleOfABlockStopsEverything",
                   ImageVariant::kPcLoad,
                   kHundredWords,
                   Join({Singles({0x01, 0x00, 0x00, 0x64}), {WordBytes(1, 48)}}),
                   ImageResult::kFailed,
                   {"Error - Unable to load Function Image"},
                   {{0x1111, 0x2222}},
                   6},
        StreamCase{"ThickStubFailsSilentlyOnARefusal",
                   ImageVariant::kThickStub,
                   kHundredWords,
                   Singles({0x01, 0x00}),
                   ImageResult::kFailed,
                   {},
                   {},
                   3},
        StreamCase{"WrongCompletionByteFailsThePcLoad",
                   ImageVariant::kPcLoad,
                   kHundredWords,
                   kHundredWordBlocks,
                   ImageResult::kFailed,
                   {"Error - Unable to load Function Image"},
                   {{0x1111, 0x2222}},
                   0,
                   1},
        StreamCase{"MemoryImageFailsSilentlyOnAWrongCompletionByte",
                   ImageVariant::kMemoryImage,
                   kHundredWords,
                   kHundredWordBlocks,
                   ImageResult::kFailed,
                   {},
                   {},
                   0,
                   2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ImageTest, AFileThatCannotBeOpenedSendsNothing) {
    ImageProgress progress({});
    StreamFunctionImage streamer(m_kit, m_report, progress);
    // A missing file gives a single error with the stop icon, and no byte goes to the kit.
    EXPECT_EQ(streamer.Run(ImageVariant::kPcLoad, 1, m_folder / "missing.h"), ImageResult::kFailed);
    ASSERT_EQ(m_report.messages.size(), 1u);
    EXPECT_EQ(m_report.messages[0].caption, "Error");
    EXPECT_EQ(m_report.messages[0].text, "Error - Cannot open the specified file");
    EXPECT_EQ(m_report.messages[0].icon, link::MessageIcon::Stop);
    EXPECT_TRUE(ts8840::testing::EmulatedKitSession::HostBytes().empty());
}

TEST_F(ImageTest, AKitThatStopsAnsweringIsACommunicationFailure) {
    // With no answers at all, the result is kKitFailed and no message is shown.
    kitsim_set_stop_after(0);
    ImageProgress progress({});
    StreamFunctionImage streamer(m_kit, m_report, progress);
    EXPECT_EQ(streamer.Run(ImageVariant::kPcLoad, 1, WriteFile("image.h", kHundredWords)),
              ImageResult::kKitFailed);
    EXPECT_TRUE(m_report.messages.empty());
}

// A file the kit could not take whole: refused before the start command, with the page's message for the
// PC load and silently for the two stages of the serial memory (their callers tell).
struct BadFileCase {
    const char* name;
    ImageVariant variant;
    std::string file;
    friend void PrintTo(const BadFileCase& c, std::ostream* out) { *out << c.name; }
};

class BadFileTest : public ImageTest, public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(BadFileTest, IsRefusedBeforeAnythingIsSentAndTheKitStaysInStep) {
    const BadFileCase& c = GetParam();
    ImageProgress progress({});
    StreamFunctionImage streamer(m_kit, m_report, progress);
    EXPECT_EQ(streamer.Run(c.variant, 1, WriteFile("bad.h", c.file)), ImageResult::kFailed);
    // No byte goes out for a rejected file, so the check comes before the start frame.
    EXPECT_TRUE(ts8840::testing::EmulatedKitSession::HostBytes().empty());
    EXPECT_EQ(MessageTexts(), c.variant == ImageVariant::kPcLoad
                                  ? std::vector<std::string>{"Error - Unable to load Function Image"}
                                  : std::vector<std::string>{});
    EXPECT_EQ(progress.Position(), 0);

    // The next commands find the kit as it was.
    m_report.messages.clear();
    // Sets register 0x1F of kit 1 to 0x00A5 and reads back its low byte as 0xA5, showing the kit
    // still answers after the rejection; the good file then loads normally.
    kitsim_set_register(1, 0x1F, 0x00A5);
    std::uint8_t value = 0;
    ASSERT_TRUE(m_kit.ReadRegister8(0x1F, 1, &value));
    EXPECT_EQ(value, 0xA5);
    EXPECT_EQ(streamer.Run(ImageVariant::kPcLoad, 1, WriteFile("good.h", kHundredWords)), ImageResult::kDone);
    EXPECT_TRUE(m_report.messages.empty());
}

// The register-set file of examples/, as a user might pick it by mistake.
const std::string kRegisterSetFile = "Register:001\r\nPLL\r\n1F\r\n04\r\nA5\r\n1\r\n";
// Ends just before word 49 (0x0031), so the block keeps only 48 of its 100 words.
const std::string kCutImage = kHundredWords.substr(0, kHundredWords.find("0x0031"));
// Cuts at the last "#define", which is the START line.
const std::string kNoFinalRecord = kHundredWords.substr(0, kHundredWords.rfind("#define"));
// A LENGTH of 2, but three words on the line.
const std::string kTooManyWords =
    "#define N_DB 0x02\n#define A 0x0100\n#define L 0x0002\n#define H 0x0000\n#define L 0x0000\n"
    "0x0001, 0x0002, 0x0003\n#define START 0x0100\n";

// BlockCountZero holds an otherwise whole block. The binary case is 19 non-text bytes followed by
// 70000 'x' characters with no line break.
INSTANTIATE_TEST_SUITE_P(
    Files, BadFileTest,
    ::testing::Values(BadFileCase{"RegisterSetFile", ImageVariant::kPcLoad, kRegisterSetFile},
                      BadFileCase{"EmptyFile", ImageVariant::kPcLoad, ""},
                      BadFileCase{"CutInsideABlock", ImageVariant::kPcLoad, kCutImage},
                      BadFileCase{"WithoutItsFinalRecord", ImageVariant::kPcLoad, kNoFinalRecord},
                      BadFileCase{"MoreWordsThanTheBlockLength", ImageVariant::kPcLoad, kTooManyWords},
                      BadFileCase{"BlockCountZero", ImageVariant::kPcLoad,
                                  "#define N_DB 0x00\n#define A 0x0100\n#define L 0x0002\n#define H 0x0000\n"
                                  "#define L 0x0000\n0x0001, 0x0002\n#define START 0x0100\n"},
                      BadFileCase{
                          "BinaryContent", ImageVariant::kPcLoad,
                          std::string("\0\x01\xFF#defin\r\n0x\n\xFE\xFF 0x", 19) + std::string(70000, 'x')},
                      BadFileCase{"CutThickStub", ImageVariant::kThickStub, kCutImage},
                      BadFileCase{"ThickStubRegisterSetFile", ImageVariant::kThickStub, kRegisterSetFile},
                      BadFileCase{"CutMemoryImage", ImageVariant::kMemoryImage, kCutImage}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ImageTest, AFolderIsNoImageFile) {
    // A folder carrying the file's name cannot be opened as a file.
    std::filesystem::create_directories(m_folder / "image.h");
    ImageProgress progress({});
    StreamFunctionImage streamer(m_kit, m_report, progress);
    EXPECT_EQ(streamer.Run(ImageVariant::kPcLoad, 1, m_folder / "image.h"), ImageResult::kFailed);
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Error - Cannot open the specified file"});
    EXPECT_TRUE(ts8840::testing::EmulatedKitSession::HostBytes().empty());
}

struct BlockLimitCase {
    const char* name;
    ImageVariant variant;
    bool downloadOnly;
    int dataBlocks;
    ImageResult result;
    std::vector<std::string> messages;
    std::size_t bytesSent;
    friend void PrintTo(const BlockLimitCase& c, std::ostream* out) { *out << c.name; }
};

class BlockLimitTest : public ImageTest, public ::testing::WithParamInterface<BlockLimitCase> {};

// Only the verified load from the PC keeps a checksum list of 50 pairs, so only it refuses a 51st block.
TEST_P(BlockLimitTest, OnlyTheVerifiedLoadRefusesMoreThanFiftyDataBlocks) {
    const BlockLimitCase& c = GetParam();
    std::vector<TestBlock> blocks;
    for (int i = 0; i < c.dataBlocks; ++i) {
        // Block i sits at address i with the single word i and checksums 0 and i, so the fiftieth
        // block (i = 49) gives the pair {0x0000, 0x0031}.
        blocks.push_back({static_cast<std::uint16_t>(i),
                          {static_cast<std::uint16_t>(i)},
                          0x0000,
                          static_cast<std::uint16_t>(i)});
    }
    ImageProgress progress({});
    StreamFunctionImage streamer(m_kit, m_report, progress);
    if (c.variant == ImageVariant::kMemoryImage) {
        // The memory image needs a running thick stub. Clearing the host bytes afterwards means
        // only the memory image's bytes are counted.
        const auto stub = WriteFile("stub.h", ImageText({{0xF000, {0x0001}, 0, 0}}, 0xF000));
        ASSERT_EQ(streamer.Run(ImageVariant::kThickStub, 1, stub), ImageResult::kDone);
        ts8840::testing::EmulatedKitSession::ClearHostBytes();
    }
    EXPECT_EQ(streamer.Run(c.variant, 1, WriteFile("image.h", ImageText(blocks, 0x0100)), c.downloadOnly),
              c.result);
    EXPECT_EQ(MessageTexts(), c.messages);
    // A refused file sends no byte at all, not even the start frame.
    EXPECT_EQ(ts8840::testing::EmulatedKitSession::HostBytes().size(), c.bytesSent);
    if (c.variant == ImageVariant::kPcLoad && !c.downloadOnly && c.result == ImageResult::kDone) {
        ASSERT_EQ(streamer.Checksums().size(), 50u);
        // The fiftieth pair is the last one kept.
        EXPECT_EQ(streamer.Checksums().back(), (ChecksumPair{0x0000, 0x0031}));
    }
}

// Start frame, then per block 4 header bytes and one word, then the final record; two bytes a block.
constexpr std::size_t BytesFor(std::size_t blocks) {
    // Each data block sends four header bytes as 2-byte paced blocks (8) and one word as a length
    // byte and two bytes (3); the final record is 4 × 2. So BytesFor(50) = 3 + 550 + 8 = 561.
    return 3 + blocks * (4 * 2 + 3) + 4 * 2;
}

INSTANTIATE_TEST_SUITE_P(Limits, BlockLimitTest,
                         ::testing::Values(BlockLimitCase{"VerifiedLoadOfFiftyGoes",
                                                          ImageVariant::kPcLoad,
                                                          false,
                                                          50,
                                                          ImageResult::kDone,
                                                          {},
                                                          BytesFor(50)},
                                           BlockLimitCase{
                                               "VerifiedLoadOfFiftyOneIsRefused",
                                               ImageVariant::kPcLoad,
                                               false,
                                               51,
                                               ImageResult::kFailed,
                                               {"Error - The specified file has more than 50 data blocks"},
                                               0},
                                           BlockLimitCase{"DownloadOnlyOfFiftyOneGoes",
                                                          ImageVariant::kPcLoad,
                                                          true,
                                                          51,
                                                          ImageResult::kDone,
                                                          {},
                                                          BytesFor(51)},
                                           BlockLimitCase{"ThickStubOfFiftyOneGoes",
                                                          ImageVariant::kThickStub,
                                                          false,
                                                          51,
                                                          ImageResult::kDone,
                                                          {},
                                                          BytesFor(51)},
                                           BlockLimitCase{"MemoryImageOfFiftyOneGoes",
                                                          ImageVariant::kMemoryImage,
                                                          false,
                                                          51,
                                                          ImageResult::kDone,
                                                          {},
                                                          BytesFor(51)}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ProgressCase {
    const char* name;
    int lines;
    int steps;  // calls that moved the bar after its reset to 0
    friend void PrintTo(const ProgressCase& c, std::ostream* out) { *out << c.name; }
};

class ProgressTest : public ImageTest, public ::testing::WithParamInterface<ProgressCase> {};

TEST_P(ProgressTest, StepsOncePerHundredthOfTheLines) {
    // The two header lines count toward the total, so the file holds exactly GetParam().lines
    // lines, and N_DB 0x01 makes START the only record.
    std::string text = "#define N_DB 0x01\n#define START 0x0100\n";
    for (int i = 2; i < GetParam().lines; ++i) {
        text += "// filler line\n";
    }
    std::vector<int> positions;
    ImageProgress progress([&positions](int position) { positions.push_back(position); });
    StreamFunctionImage streamer(m_kit, m_report, progress);
    ASSERT_EQ(streamer.Run(ImageVariant::kPcLoad, 1, WriteFile("image.h", text)), ImageResult::kDone);
    ASSERT_FALSE(positions.empty());
    // The first call resets the bar to 0 and is counted apart from the steps.
    EXPECT_EQ(positions.front(), 0);
    EXPECT_EQ(static_cast<int>(positions.size()) - 1, GetParam().steps);
    // The bar stays where its last step left it; it does not return to 0 after the run.
    EXPECT_EQ(progress.Position(), GetParam().steps);
}

// Below 100 lines no step is taken, while 100, 200 and 350 lines all end with exactly 100 steps.
INSTANTIATE_TEST_SUITE_P(Bars, ProgressTest,
                         ::testing::Values(ProgressCase{"FewerThanHundredLinesLeaveTheBarAlone", 99, 0},
                                           ProgressCase{"TwoHundredLinesFillIt", 200, 100},
                                           ProgressCase{"HundredLinesStepOnEveryLine", 100, 100},
                                           ProgressCase{"ItStopsAtHundred", 350, 100}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ts8840::image
