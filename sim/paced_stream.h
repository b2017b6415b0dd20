// Receivers of the paced data that follows StartImageLoad, StartMemoryProgram and StartEepromProgram. The
// firmware hands each paced block to one of these and answers with the next pacing byte, a refusal or the
// completion byte according to the verdict.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ts8840::sim {

enum class StreamVerdict { More, Complete, Failed };

// A function image as the target (or the board's serial memory) received it.
struct StreamedImage {
    bool complete = false;
    std::uint32_t blocks = 0;
    std::vector<std::uint16_t> words;
    std::uint16_t startAddress = 0;
};

class PacedStream {
  public:
    virtual ~PacedStream() = default;
    [[nodiscard]] virtual StreamVerdict Accept(const std::uint8_t* bytes, std::size_t count) = 0;
};

// Function image stream: blocks of address (2 bytes), length in words (2 bytes) and the words, high byte
// first; a block of length 0 is the final record and carries the start address. The image is handed to
// the destination only when complete.
class ImageStream final : public PacedStream {
  public:
    explicit ImageStream(StreamedImage& destination) : m_destination(destination) {}
    [[nodiscard]] StreamVerdict Accept(const std::uint8_t* bytes, std::size_t count) override;

  private:
    StreamedImage& m_destination;
    StreamedImage m_image;
    std::array<std::uint8_t, 4> m_header{};
    std::size_t m_headerBytes = 0;
    std::uint32_t m_dataBytesLeft = 0;
    int m_highByte = -1;
};

// Serial memory (EEPROM) stream: the length in words (2 bytes), then the bytes, written from address 0.
class EepromStream final : public PacedStream {
  public:
    explicit EepromStream(std::array<std::uint8_t, 256>& destination);
    [[nodiscard]] StreamVerdict Accept(const std::uint8_t* bytes, std::size_t count) override;

  private:
    std::array<std::uint8_t, 256>& m_destination;
    std::array<std::uint8_t, 256> m_content;
    std::size_t m_countBytes = 0;
    std::uint32_t m_length = 0;  // bytes announced
    std::uint32_t m_written = 0;
};

}  // namespace ts8840::sim
