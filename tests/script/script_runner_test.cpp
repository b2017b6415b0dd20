// Tests of the script runner on the emulated kit through the real binding: the kit's requests are injected as
// the kit would send them, and the runner's messages and answer frames are checked, with data files on disk:
// counts, blocks of 1000 words, a read with no file, buffer-to-file, a wave file never closed by the script,
// open failures, a request too long to be one, a full receive queue, frames split over several arrivals.
#include "script/script_runner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "kit/kit_interface.h"
#include "script/script_compiler.h"
#include "script_test_support.h"
#include "sim/kitsim_control.h"
#include "tests/support/emulated_kit.h"

namespace ts8840::script {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::TempFolder;
using ts8840::testing::EmulatedKitSession;

// Strings of the compiled script, by number: the file names and formats the injected requests refer to.
constexpr const char* kStrings =
    " disp \"values.txt\"\n"   // 0
    " disp \"%d\"\n"           // 1
    " disp \"words.bin\"\n"    // 2
    " disp \"out.wav\"\n"      // 3
    " disp \"missing.txt\"\n"  // 4
    " disp \"%s\"\n"           // 5
    " disp \"out.txt\"\n"      // 6
    " disp \"%u,\\c\"\n"       // 7
    " disp \"out.bin\"\n"      // 8
    " disp \"Level %u\"\n"     // 9
    " stop\n";

// Records the runner's messages and takes each at once, as a page handler would.
class RecordingEvents : public IScriptRunnerEvents {
public:
    // Stores the message before waking waiters and only then hands the handshake back, so a test
    // woken by WaitFor already sees the message; m_runner must be set before the runner starts, as
    // SetUp does.
    void Post(const ScriptMessage& message) override {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_messages.push_back(message);
        }
        // Notified after the lock is released, so a woken waiter can take the mutex at once.
        m_posted.notify_all();
        m_runner->Handshake();
    }
    void SetRunner(ScriptRunner* runner) { m_runner = runner; }
    // Waits until a message of that kind has come; false after 5 s.
    bool WaitFor(ScriptMessageKind kind) {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Scans every message recorded so far, not only new ones, so a kind posted before the call
        // also satisfies the wait.
        return m_posted.wait_for(lock, std::chrono::seconds(5), [&] {
            for (const ScriptMessage& message : m_messages) {
                if (message.kind == kind) {
                    return true;
                }
            }
            return false;
        });
    }
    // Returns a copy taken under the lock, so callers can index it while the runner keeps posting.
    std::vector<ScriptMessage> Messages() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_messages;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_posted;
    std::vector<ScriptMessage> m_messages;
    ScriptRunner* m_runner = nullptr;
};

class ScriptRunnerTest : public ::testing::Test {
protected:
    // SetRunner comes before Start, and ClearHostBytes empties the host side first so that
    // HostBytes later holds only what this runner sends; the 7 passed to Start is the run number
    // every message carries.
    void SetUp() override {
        ASSERT_TRUE(EmulatedKitSession::OpenRunning(m_kit));
        ASSERT_TRUE(m_compiler.PrepareScriptText(kStrings));
        m_compiler.SetDebugListingFolder(m_folder.Path());
        m_compiler.CompileScript();
        m_events.SetRunner(&m_runner);
        EmulatedKitSession::ClearHostBytes();
        // Appending an empty component gives the folder path a trailing separator.
        m_runner.Start(m_compiler, (m_folder.Path() / "").string(), 7);
    }
    void TearDown() override {
        // Runs after every test, including those where the run has already ended by itself.
        m_runner.RequestStop();
        m_runner.WaitFinished();
    }

    static void Inject(const Bytes& bytes) { kitsim_inject(bytes.data(), bytes.size()); }
    // The host's bytes once at least `count` are there (or after 5 s).
    static Bytes HostBytesAtLeast(std::size_t count) {
        // Polls every 2 ms and, on timeout, returns whatever arrived, so a short answer fails the
        // comparison instead of hanging the test.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        Bytes bytes = EmulatedKitSession::HostBytes();
        while (bytes.size() < count && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            bytes = EmulatedKitSession::HostBytes();
        }
        return bytes;
    }
    // Ends the run with the kit's End request and waits until the runner has finished.
    void End() {
        Inject({0x7E, 12, 0, 0, 3});
        ASSERT_TRUE(m_events.WaitFor(ScriptMessageKind::kEnd));
        // Waiting for the runner to finish, not just for kEnd, lets tests read the written files
        // afterwards.
        m_runner.WaitFinished();
    }
    std::vector<ScriptMessageKind> Kinds() {
        std::vector<ScriptMessageKind> kinds;
        for (const ScriptMessage& message : m_events.Messages()) {
            kinds.push_back(message.kind);
        }
        return kinds;
    }

    EmulatedKitSession m_session;
    kit::CKitInterface m_kit;
    TempFolder m_folder;
    ScriptCompiler m_compiler;
    RecordingEvents m_events;
    // Declared last, so it is built after m_kit and m_events, which it takes by reference, and
    // destroyed before them.
    ScriptRunner m_runner{m_kit, m_events};
};

// A word command frame as the runner sends it.
Bytes Frame(std::uint8_t opcode, const std::vector<std::uint16_t>& words) {
    // Each word goes out high byte first, so 2200 becomes 0x08, 0x98.
    Bytes bytes{0x7E, opcode};
    for (std::uint16_t word : words) {
        bytes.push_back(static_cast<std::uint8_t>(word >> 8));
        bytes.push_back(static_cast<std::uint8_t>(word));
    }
    return bytes;
}

// The first word is twice the count, as in the five-byte test, where 3 words carry 6; Block(2000,
// 200) gives 400 and then 2000 to 2199.
std::vector<std::uint16_t> Block(std::uint16_t first, std::size_t count) {
    std::vector<std::uint16_t> words{static_cast<std::uint16_t>(2 * count)};
    for (std::size_t i = 0; i < count; ++i) {
        words.push_back(static_cast<std::uint16_t>(first + i));
    }
    return words;
}

// Joins the expected frames in the order they must reach the host.
Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

TEST_F(ScriptRunnerTest, TextOutputsAndDialogsArePostedWithTheirValues) {
    // Six frames in one arrival; the first carries 9 and the word 0x1234, which come back as first
    // and second of message 0.
    Inject({0x7E, 8,    9,  0x12, 0x34, 0x7E, 10,   9,  0, 1, 0x7E, 25,   9, 0,
            2,    0x7E, 26, 9,    0,    3,    0x7E, 27, 5, 0, 4,    0x7E, 7});
    ASSERT_TRUE(m_events.WaitFor(ScriptMessageKind::kClear));
    const auto messages = m_events.Messages();
    ASSERT_EQ(messages.size(), 6U);
    EXPECT_EQ(Kinds(),
              (std::vector<ScriptMessageKind>{ScriptMessageKind::kAddText, ScriptMessageKind::kMessageBox,
                                              ScriptMessageKind::kYesNo, ScriptMessageKind::kEntry,
                                              ScriptMessageKind::kDebugText, ScriptMessageKind::kClear}));
    EXPECT_EQ(messages[0].first, 9U);
    EXPECT_EQ(messages[0].second, 0x1234U);
    EXPECT_EQ(messages[4].first, 5U);
    EXPECT_EQ(messages[4].second, 4U);
    for (const ScriptMessage& message : messages) {
        EXPECT_EQ(message.run, 7U);
    }
}

// One byte, then two, then two, 20 ms apart: the runner must keep the partial frame between
// arrivals and read the word 0, 5 as 5.
TEST_F(ScriptRunnerTest, AFrameSplitOverSeveralArrivalsIsOneRequest) {
    Inject({0x7E});
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    Inject({8, 9});
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    Inject({0, 5});
    ASSERT_TRUE(m_events.WaitFor(ScriptMessageKind::kAddText));
    EXPECT_EQ(m_events.Messages()[0].second, 5U);
}

TEST_F(ScriptRunnerTest, OpenForReadingListsTheFileAndAnswersTheCount) {
    // Only the lines holding 12 and 7 count; the blank line, the comment-only line and "abc" are
    // not data.
    m_folder.Write("values.txt", "12 ; comment\n\n;only comment\n  7\nabc\n");
    Inject({0x7E, 5, 0, 1});
    ASSERT_TRUE(m_events.WaitFor(ScriptMessageKind::kPrint));
    EXPECT_EQ(m_events.Messages()[0].text, "Opened text file, 2 data");
    // The answer carries the count 2 in its second word, the first being 0 here.
    EXPECT_EQ(HostBytesAtLeast(6), (Bytes{0x7E, 20, 0, 0, 0, 2}));
}

TEST_F(ScriptRunnerTest, ABinaryFileOfFiveBytesOpensAsThreeWords) {
    // Five bytes round up to three words, the odd last byte landing in the high half of 0x0500.
    m_folder.Write("words.bin", std::string("\x01\x02\x03\x04\x05", 5));
    Inject({0x7E, 5, 2, 1, 0x7E, 11, 0, 0, 0, 10});
    EXPECT_EQ(HostBytesAtLeast(6 + 10), Concat({Frame(20, {0, 3}), Frame(13, {6, 0x0102, 0x0304, 0x0500})}));
    EXPECT_EQ(m_events.Messages()[0].text, "Opened binary file, 3 words");
}

TEST_F(ScriptRunnerTest, ReadsGoOutInBlocksOf1000WordsTheLastWith13WhenTheFileEnds) {
    std::string content;
    for (int i = 0; i < 2200; ++i) {
        content.push_back(static_cast<char>(i >> 8));
        content.push_back(static_cast<char>(i));
    }
    m_folder.Write("words.bin", content);
    // The count asked for is 0x09C4, 2500, more than the 2200 words on disk, so after two full
    // blocks the 200 left go out with 13.
    Inject({0x7E, 5, 2, 1, 0x7E, 11, 0, 0, 0x09, 0xC4});
    const Bytes expected = Concat({Frame(20, {0, 2200}), Frame(12, Block(0, 1000)),
                                   Frame(12, Block(1000, 1000)), Frame(13, Block(2000, 200))});
    EXPECT_EQ(HostBytesAtLeast(expected.size()), expected);
}

TEST_F(ScriptRunnerTest, AReadThatMeetsItsCountEndsWith12) {
    std::string content;
    for (int i = 0; i < 2200; ++i) {
        content.push_back(static_cast<char>(i >> 8));
        content.push_back(static_cast<char>(i));
    }
    m_folder.Write("words.bin", content);
    // 0x07D0 is exactly 2000, so both blocks end with 12; the next read, for 0 words, gets a bare
    // 12 frame holding only a zero length.
    Inject({0x7E, 5, 2, 1, 0x7E, 11, 0, 0, 0x07, 0xD0, 0x7E, 11, 0, 0, 0, 0});
    const Bytes expected = Concat(
        {Frame(20, {0, 2200}), Frame(12, Block(0, 1000)), Frame(12, Block(1000, 1000)), Frame(12, {0})});
    EXPECT_EQ(HostBytesAtLeast(expected.size()), expected);
}

TEST_F(ScriptRunnerTest, AReadWithNoFileOpenGetsNoReply) {
    // The later text frame is a marker: once its message has come, an empty host buffer shows the
    // read got no answer.
    Inject({0x7E, 11, 0, 0, 0, 5, 0x7E, 8, 9, 0, 1});
    ASSERT_TRUE(m_events.WaitFor(ScriptMessageKind::kAddText));
    EXPECT_TRUE(EmulatedKitSession::HostBytes().empty());
}

TEST_F(ScriptRunnerTest, AFileThatCannotBeOpenedEndsTheRunWithItsName) {
    // Index 4 is "missing.txt", which is never written; the text request after it yields no
    // message because the run has already ended.
    Inject({0x7E, 5, 4, 1, 0x7E, 8, 9, 0, 1});
    ASSERT_TRUE(m_events.WaitFor(ScriptMessageKind::kFOpenError));
    m_runner.WaitFinished();
    EXPECT_EQ(Kinds(), (std::vector<ScriptMessageKind>{ScriptMessageKind::kFOpenError}));
    EXPECT_EQ(m_events.Messages()[0].first, 4U);
    EXPECT_TRUE(EmulatedKitSession::HostBytes().empty());
}

TEST_F(ScriptRunnerTest, AScanFormatOtherThanOneIntegerConversionIsAnOpenFailureNamingTheFormat) {
    m_folder.Write("values.txt", "1\n");
    // Index 5 is "%s", not a single integer conversion, so the open fails and names that string.
    Inject({0x7E, 5, 0, 5});
    ASSERT_TRUE(m_events.WaitFor(ScriptMessageKind::kFOpenError));
    EXPECT_EQ(m_events.Messages()[0].first, 5U);
    EXPECT_EQ(m_events.Messages()[0].second, kOpenFailedOnFormat);
}

TEST_F(ScriptRunnerTest, AWaveFileNeverClosedByTheScriptGetsItsHeaderAtTheEnd) {
    // Opens "out.wav" at 0x1F40, 8000, with 1 channel, then writes two samples; the script never
    // closes it, so the header is written when the run ends.
    Inject({0x7E, 6, 3, 0x00, 0x1F, 0x40, 1, 0x7E, 9, 1, 0x00, 0x01, 0x7E, 9, 1, 0x80, 0x00});
    // Lets the runner handle the writes before End arrives.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    End();
    const std::string expected =
        std::string("RIFF\x2A\x00\x00\x00WAVEfmt \x12\x00\x00\x00\x01\x00\x01\x00", 24) +
        std::string("\x40\x1F\x00\x00\x80\x3E\x00\x00\x02\x00\x10\x00\x00\x00", 14) +
        std::string("data\x04\x00\x00\x00\x01\x00\x00\x80", 12);
    EXPECT_EQ(m_folder.Read("out.wav"), expected);
}

TEST_F(ScriptRunnerTest, AWaveFileNeedsChannelsAndARate) {
    // Same rate as above but 3 channels, which the open refuses, naming string 3.
    Inject({0x7E, 6, 3, 0x00, 0x1F, 0x40, 3});
    ASSERT_TRUE(m_events.WaitFor(ScriptMessageKind::kFOpenError));
    EXPECT_EQ(m_events.Messages()[0].first, 3U);
}

TEST_F(ScriptRunnerTest, AFileBeingWrittenIsFinishedBeforeItIsReadBack) {
    // Two channels and two writes, 7 and 8; opening the same file for reading must finish it
    // first, so the listing reports stereo and 2 samples.
    Inject({0x7E, 6,    3,    0x00, 0x1F, 0x40, 2, 0x7E, 9,  1, 0x00, 0x07, 0x7E, 9,
            1,    0x00, 0x08, 0x7E, 5,    3,    1, 0x7E, 11, 0, 0,    0,    5});
    ASSERT_TRUE(m_events.WaitFor(ScriptMessageKind::kPrint));
    EXPECT_EQ(m_events.Messages()[0].text, "Opened wav file, sample rate 8000 ,stereo,  2 samples");
    // The block of two words carries 4, twice its word count, then 7 and 8.
    const Bytes expected = Concat({Frame(20, {0, 2}), Frame(13, {4, 7, 8})});
    EXPECT_EQ(HostBytesAtLeast(expected.size()), expected);
}

TEST_F(ScriptRunnerTest, TextItemsAreFormattedAndBackslashCKeepsTheLine) {
    // Two items with "%u,\c" and one with "Level %u": the backslash-c keeps 1, and 2, on the same
    // line, and only the last item ends it with \r\n.
    Inject({0x7E, 6, 6, 0, 0, 0, 0, 0x7E, 9, 7, 0, 1, 0x7E, 9, 7, 0, 2, 0x7E, 9, 9, 0, 3});
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    End();
    EXPECT_EQ(m_folder.Read("out.txt"), "1,2,Level 3\r\n");
}

TEST_F(ScriptRunnerTest, BufferToFileIsAcknowledgedFirstThenWritten) {
    // The buffer request holds 2 words, 0x1234 and 0x7ECD; the 0x7E inside the payload is data,
    // not the start of a new frame.
    Inject({0x7E, 6, 8, 0, 0, 0, 0, 0x7E, 24, 1, 0, 2, 0x12, 0x34, 0x7E, 0xCD});
    // The acknowledge frame must reach the host before End, while the data is still buffered.
    EXPECT_EQ(HostBytesAtLeast(2), (Bytes{0x7E, 33}));
    End();
    EXPECT_EQ(m_folder.Read("out.bin"), std::string("\x12\x34\x7E\xCD", 4));
}

TEST_F(ScriptRunnerTest, ItemsWithNoFileOpenForWritingAreDropped) {
    // A text item and a one-word buffer with nothing open: the buffer is still acknowledged, and
    // the only message is the End.
    Inject({0x7E, 9, 1, 0, 1, 0x7E, 24, 1, 0, 1, 0, 2});
    EXPECT_EQ(HostBytesAtLeast(2), (Bytes{0x7E, 33}));
    End();
    EXPECT_EQ(Kinds(), (std::vector<ScriptMessageKind>{ScriptMessageKind::kEnd}));
}

TEST_F(ScriptRunnerTest, ABufferRequestOfMoreThan126WordsEndsTheRunAsALostLink) {
    // A count of 127 words is one over the limit; the runner ends with kThreadError and sends no
    // acknowledgement.
    Inject({0x7E, 24, 1, 0, 127});
    ASSERT_TRUE(m_events.WaitFor(ScriptMessageKind::kThreadError));
    m_runner.WaitFinished();
    EXPECT_TRUE(EmulatedKitSession::HostBytes().empty());
}

TEST_F(ScriptRunnerTest, AFullReceiveQueueEndsTheRun) {
    // 50000 zero bytes are more than the receive queue takes, so the runner ends with kMaxRxQueue.
    const Bytes filler(50000, 0x00);
    Inject(filler);
    ASSERT_TRUE(m_events.WaitFor(ScriptMessageKind::kMaxRxQueue));
    m_runner.WaitFinished();
}

TEST_F(ScriptRunnerTest, AfterTheEndTheRunnerLeavesTheLinkAlone) {
    Inject({0x7E, 13, 9, 0, 2});
    ASSERT_TRUE(m_events.WaitFor(ScriptMessageKind::kError));
    // Once released, the runner must stop reading the link, so the next frame is neither handled
    // nor consumed.
    EXPECT_TRUE(m_runner.WaitLinkReleased(1000));
    Inject({0x7E, 8, 9, 0, 1});
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    m_runner.WaitFinished();
    EXPECT_EQ(Kinds(), (std::vector<ScriptMessageKind>{ScriptMessageKind::kError}));
    std::uint32_t pending = 0;
    ASSERT_TRUE(m_kit.Link().PendingCount(&pending));
    // The five bytes of the frame injected after release are still pending in the link.
    EXPECT_EQ(pending, 5U);
}

TEST_F(ScriptRunnerTest, AStopEndsTheRunnerWhileItWaits) {
    // Stops before any request arrives: the runner must leave its wait and post nothing.
    m_runner.RequestStop();
    m_runner.WaitFinished();
    EXPECT_TRUE(m_runner.Finished());
    EXPECT_TRUE(m_events.Messages().empty());
}

}  // namespace
}  // namespace ts8840::script
