// Test support of the function image tools.
#include "tests/image/image_test_support.h"

#include <cstdio>
#include <fstream>

namespace ts8840::image::testing {

namespace {

// Formats the value as "0x" and four upper-case hex digits, zero-padded, so 0x0abc becomes
// "0x0ABC"; the eight-character buffer holds those six characters and the terminator.
std::string Hex4(std::uint16_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(value));
    return text;
}

}  // namespace

std::string ImageText(const std::vector<TestBlock>& blocks, std::uint16_t start, int wordsPerLine) {
    char count[32];
    // The count is one more than the data blocks, because the START line closes the file as a
    // record of its own: two data blocks give "#define N_DB 0x03".
    std::snprintf(count, sizeof count, "#define N_DB 0x%02X\n", static_cast<unsigned>(blocks.size() + 1));
    std::string text = count;
    for (const TestBlock& block : blocks) {
        text += "#define ADDRESS " + Hex4(block.address) + "\n";
        // LENGTH counts words, not bytes, so 100 words write 0x0064.
        text += "#define LENGTH " + Hex4(static_cast<std::uint16_t>(block.words.size())) + "\n";
        text += "#define CHECKSUM_HIGH " + Hex4(block.checksumHigh) + "\n";
        text += "#define CHECKSUM_LOW " + Hex4(block.checksumLow) + "\n";
        for (std::size_t i = 0; i < block.words.size(); ++i) {
            // A line ends after every wordsPerLine-th word and after the block's last word, so 10
            // words at 8 a line give lines of 8 and 2. wordsPerLine must be above zero, because it
            // is used as a divisor.
            const bool lineEnd =
                (i + 1) % static_cast<std::size_t>(wordsPerLine) == 0 || i + 1 == block.words.size();
            text += Hex4(block.words[i]) + (lineEnd ? ",\n" : ", ");
        }
    }
    text += "#define START " + Hex4(start) + "\n";
    return text;
}

std::vector<std::uint16_t> CountingWords(int count) {
    std::vector<std::uint16_t> words;
    // Counting starts at 1, so a count of zero or less gives no words.
    for (int i = 1; i <= count; ++i) {
        words.push_back(static_cast<std::uint16_t>(i));
    }
    return words;
}

std::vector<Bytes> PacedBlocks(const Bytes& hostBytes, std::size_t startFrameLength) {
    std::vector<Bytes> blocks;
    std::size_t at = startFrameLength;
    // Each block is a length byte and that many bytes, and the last block is cut short where the
    // bytes run out. For 7E 15 01 02 AA BB 01 CC, the three-byte start frame is skipped and the
    // blocks are AA BB and CC.
    while (at < hostBytes.size()) {
        const std::size_t length = hostBytes[at++];
        const std::size_t end = std::min(hostBytes.size(), at + length);
        blocks.emplace_back(hostBytes.begin() + static_cast<std::ptrdiff_t>(at),
                            hostBytes.begin() + static_cast<std::ptrdiff_t>(end));
        at = end;
    }
    return blocks;
}

void ImageTest::SetUp() {
    ASSERT_TRUE(ts8840::testing::EmulatedKitSession::OpenRunning(m_kit));
    // Shortens the kit's waits so timeouts end quickly. Clearing the host bytes and the trace lets
    // each test see only its own traffic.
    kitsim_set_timeout_scale(0.01);
    ts8840::testing::EmulatedKitSession::ClearHostBytes();
    kitsim_clear_trace();
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    // Parameterized test names hold '/', which would otherwise make a nested folder.
    for (char& c : name) {
        if (c == '/') {
            c = '_';
        }
    }
    m_folder = std::filesystem::temp_directory_path() / ("ts8840_image_" + name);
    // Removes whatever an earlier run left under the same name.
    std::filesystem::remove_all(m_folder);
    std::filesystem::create_directories(m_folder);
}

void ImageTest::TearDown() {
    std::error_code ignored;
    // The error_code form keeps a failed removal from throwing out of TearDown.
    std::filesystem::remove_all(m_folder, ignored);
}

std::filesystem::path ImageTest::WriteFile(const std::string& name, const std::string& text) const {
    const std::filesystem::path path = m_folder / name;
    // The stream is a temporary, so the file is written and closed before the path is returned;
    // binary mode keeps "\r\n" as given.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

std::vector<std::string> ImageTest::MessageTexts() const {
    std::vector<std::string> texts;
    for (const auto& message : m_report.messages) {
        texts.push_back(message.text);
    }
    return texts;
}

std::vector<std::uint8_t> ImageTest::ReadAddresses() {
    std::vector<std::uint8_t> addresses;
    const std::uint32_t count = kitsim_trace_count();
    // Walks the trace from the highest index down to 0, so the addresses come in reverse index
    // order; the post-decrement test ends at once when the count is 0. Only records fetched with a
    // result of 1 and marked as reads are kept.
    for (std::uint32_t i = count; i-- > 0;) {
        KitsimTraceRecord record{};
        if (kitsim_get_trace_record(i, &record) == 1 && record.read != 0) {
            addresses.push_back(record.address);
        }
    }
    return addresses;
}

}  // namespace ts8840::image::testing
