// Receivers of the paced data that follows StartImageLoad, StartMemoryProgram and StartEepromProgram. The
// firmware hands each paced block to one of these and answers with the next pacing byte, a refusal or the
// completion byte according to the verdict; a stream's result takes effect only when the firmware commits it
// (a completion byte made wrong on purpose leaves everything as it was).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace ts8840::sim {

enum class StreamVerdict { More, Complete, Failed };

// A function image as the target (or the board's serial memory) received it.
struct StreamedImage {
    bool complete = false;
    std::uint32_t blocks = 0;
    std::vector<std::uint32_t> blockLengths;  // words of each data block, in order
    std::vector<std::uint16_t> words;
    std::uint16_t startAddress = 0;
};

// Each paced block is judged as a whole against what the stream expects at that point; a block of the
// wrong shape fails the stream, and Reason() says why (the firmware writes it to the wire log).
class PacedStream {
public:
    virtual ~PacedStream() = default;
    [[nodiscard]] virtual StreamVerdict Accept(const std::uint8_t* bytes, std::size_t count) = 0;
    // Hands a complete stream's result to its destination.
    virtual void Commit() = 0;
    [[nodiscard]] const std::string& Reason() const { return m_reason; }

protected:
    [[nodiscard]] StreamVerdict Fail(std::string reason) {
        m_reason = std::move(reason);
        return StreamVerdict::Failed;
    }

private:
    std::string m_reason;
};

// Function image stream: blocks of address (2 bytes), length in words (2 bytes) and the words, high byte
// first; a block of length 0 is the final record and carries the start address. Every header byte comes
// as a paced block of its own; the words come in blocks of whole words, at most 96 bytes, none running
// past its data block's word count; the final record ends the stream. The image is handed to the
// destination when committed, and then the commit action runs (the device starts the image).
class ImageStream final : public PacedStream {
public:
    explicit ImageStream(StreamedImage& destination, std::function<void()> onCommit = {})
        : m_destination(destination), m_onCommit(std::move(onCommit)) {}
    [[nodiscard]] StreamVerdict Accept(const std::uint8_t* bytes, std::size_t count) override;
    void Commit() override;

private:
    StreamedImage& m_destination;
    std::function<void()> m_onCommit;
    StreamedImage m_image;
    std::array<std::uint8_t, 4> m_header{};
    std::size_t m_headerBytes = 0;
    std::uint32_t m_dataBytesLeft = 0;
};

// Serial memory (EEPROM) stream: the length in words (2 bytes, each a paced block of its own), then the
// bytes in blocks of at most 32, written from address 0; the last byte announced ends the stream.
class EepromStream final : public PacedStream {
public:
    explicit EepromStream(std::array<std::uint8_t, 256>& destination);
    [[nodiscard]] StreamVerdict Accept(const std::uint8_t* bytes, std::size_t count) override;
    void Commit() override { m_destination = m_content; }

private:
    std::array<std::uint8_t, 256>& m_destination;
    std::array<std::uint8_t, 256> m_content;
    std::size_t m_countBytes = 0;
    std::uint32_t m_length = 0;  // bytes announced
    std::uint32_t m_written = 0;
};

}  // namespace ts8840::sim
