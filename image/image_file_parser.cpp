// The function image file's line rules: the block-count line, four-value block headers, "0x" data words and
// the final record, and how each variant cuts the words into paced blocks.
#include "image/image_file_parser.h"

#include "kit/hex_text.h"

namespace ts8840::image {

namespace {

constexpr std::string_view kDefine = "#define";
constexpr std::string_view kBlockCountDefine = "#define N_DB";
constexpr std::string_view kHexPrefix = "0x";
constexpr std::size_t kCountDigits = 2;
constexpr std::size_t kValueDigits = 4;
constexpr std::size_t kWordDigits = 4;

constexpr std::uint8_t High(std::uint16_t value) {
    return static_cast<std::uint8_t>(value >> 8);
}
constexpr std::uint8_t Low(std::uint16_t value) {
    return static_cast<std::uint8_t>(value & 0xFF);
}

bool Contains(std::string_view line, std::string_view text) {
    return line.find(text) != std::string_view::npos;
}

// Up to digits characters after the "0x" at pos; a line that ends sooner gives fewer.
std::uint16_t HexAfter(std::string_view line, std::size_t pos, std::size_t digits) {
    return static_cast<std::uint16_t>(kit::HexTextValue(line.substr(pos + kHexPrefix.size(), digits)));
}

}  // namespace

std::uint16_t FirstHexValue(std::string_view line, std::size_t digits) {
    const std::size_t pos = line.find(kHexPrefix);
    return pos == std::string_view::npos ? std::uint16_t{0} : HexAfter(line, pos, digits);
}

ImageFileParser::ImageFileParser(ImageVariant variant, IImageBlockSink& sink)
    : m_variant(variant), m_sink(sink) {}

bool ImageFileParser::Line(std::string_view line) {
    if (m_abandoned) {
        return false;
    }
    // A line is tested as data, then as a header value, then as the block-count line: the line that
    // completes a data block may also hold the next header's first value.
    if (m_dataExpected && !DataLine(line)) {
        m_abandoned = true;
        return false;
    }
    if (m_headerExpected && !HeaderLine(line)) {
        m_abandoned = true;
        return false;
    }
    if (!m_countLineSeen && Contains(line, kBlockCountDefine)) {
        m_blocksLeft = FirstHexValue(line, kCountDigits);
        m_headerExpected = true;
        m_countLineSeen = true;
    }
    return true;
}

bool ImageFileParser::DataLine(std::string_view line) {
    const bool thickStub = m_variant == ImageVariant::kThickStub;
    if (thickStub) {
        m_bufferBytes = 0;
    }
    const std::uint16_t length = m_values[1];
    // Every "0x" introduces a word; the search goes on right after the prefix, whatever follows it.
    std::size_t pos = line.find(kHexPrefix);
    while (pos != std::string_view::npos) {
        const std::uint16_t word = HexAfter(line, pos, kWordDigits);
        m_buffer[m_bufferBytes++] = High(word);
        m_buffer[m_bufferBytes++] = Low(word);
        ++m_wordsInBlock;
        const std::size_t next = line.find(kHexPrefix, pos + kHexPrefix.size());
        const bool close = thickStub ? (m_bufferBytes == kStubBlockBytes || next == std::string_view::npos)
                                     : (m_bufferBytes == kLoadBlockBytes || m_wordsInBlock == length);
        if (close && !SendBuffer()) {
            return false;
        }
        pos = next;
    }
    if (m_wordsInBlock == length) {
        m_headerExpected = true;
        m_dataExpected = false;
        m_wordsInBlock = 0;
        --m_blocksLeft;
    }
    return true;
}

bool ImageFileParser::HeaderLine(std::string_view line) {
    if (Contains(line, kDefine)) {
        m_values[static_cast<std::size_t>(m_valuesRead)] = FirstHexValue(line, kValueDigits);
        ++m_valuesRead;
    }
    if (m_valuesRead == 1 && m_blocksLeft == 1) {
        // The last header is the final record: the start address, then a length of 0.
        m_headerExpected = false;
        m_dataExpected = false;
        m_finalSent = true;
        return SendBytes(m_values[0], 0);
    }
    if (m_valuesRead == 4) {
        m_valuesRead = 0;
        m_dataExpected = true;
        m_headerExpected = false;
        ++m_dataBlocks;
        if (!SendBytes(m_values[0], m_values[1])) {
            return false;
        }
        m_sink.Checksum({m_values[2], m_values[3]});
    }
    return true;
}

bool ImageFileParser::SendBuffer() {
    const std::size_t length = m_bufferBytes;
    m_bufferBytes = 0;
    return length == 0 || m_sink.Block(m_buffer.data(), length);
}

bool ImageFileParser::SendBytes(std::uint16_t first, std::uint16_t second) {
    for (const std::uint8_t byte : {High(first), Low(first), High(second), Low(second)}) {
        if (!m_sink.Block(&byte, 1)) {
            return false;
        }
    }
    return true;
}

}  // namespace ts8840::image
