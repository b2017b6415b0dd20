// ImageFileParser: the line rules of a function image (or thick stub) file and the paced blocks they yield,
// in the chunking of each variant. It reads one line at a time and knows nothing of the kit.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ts8840::image {

// The three uses of a function image file.
enum class ImageVariant {
    kPcLoad,       // into the device from the PC (StartImageLoad, blocks of up to 96 bytes)
    kThickStub,    // the serial memory loader (StartImageLoad, blocks of up to 8 bytes, one line at a time)
    kMemoryImage,  // into the board's serial memory (StartMemoryProgram, blocks of up to 96 bytes)
};

// A data block's checksum as its header gives it: the third and fourth header values.
struct ChecksumPair {
    std::uint16_t high = 0;
    std::uint16_t low = 0;
    friend bool operator==(const ChecksumPair&, const ChecksumPair&) = default;
};

// What the parser yields, in order.
class IImageBlockSink {
public:
    virtual ~IImageBlockSink() = default;
    // One paced block of 1 to 96 bytes; false abandons the transfer (nothing more is yielded).
    [[nodiscard]] virtual bool Block(const std::uint8_t* data, std::size_t length) = 0;
    // The checksum pair of a data block whose header has just been yielded.
    virtual void Checksum(ChecksumPair pair) = 0;
};

class ImageFileParser {
public:
    static constexpr std::size_t kLoadBlockBytes = 96;
    static constexpr std::size_t kStubBlockBytes = 8;

    ImageFileParser(ImageVariant variant, IImageBlockSink& sink);

    // One line of the file, its line end removed. False once the sink has abandoned the transfer.
    [[nodiscard]] bool Line(std::string_view line);

    // Block headers yielded so far (data blocks, the final record not counted).
    [[nodiscard]] std::size_t DataBlocks() const { return m_dataBlocks; }
    [[nodiscard]] bool FinalRecordSent() const { return m_finalSent; }

private:
    [[nodiscard]] bool DataLine(std::string_view line);
    [[nodiscard]] bool HeaderLine(std::string_view line);
    [[nodiscard]] bool SendBuffer();
    [[nodiscard]] bool SendBytes(std::uint16_t first, std::uint16_t second);

    ImageVariant m_variant;
    IImageBlockSink& m_sink;
    bool m_abandoned = false;

    bool m_headerExpected = false;
    bool m_dataExpected = false;
    bool m_countLineSeen = false;
    bool m_finalSent = false;
    int m_valuesRead = 0;
    std::array<std::uint16_t, 4> m_values{};  // address, length in words, checksum high, checksum low
    // Signed: with N = 0 the count goes below zero and no final record is ever due.
    long long m_blocksLeft = 0;
    std::uint64_t m_wordsInBlock = 0;
    std::size_t m_dataBlocks = 0;

    std::array<std::uint8_t, kLoadBlockBytes> m_buffer{};
    std::size_t m_bufferBytes = 0;
};

// The value of the first "0x" on the line: up to digits characters after it (fewer when the line ends
// sooner), read as hexadecimal the way HexTextValue reads; 0 when the line has no "0x".
[[nodiscard]] std::uint16_t FirstHexValue(std::string_view line, std::size_t digits);

}  // namespace ts8840::image
