// Parsing the paced data streams of the image load, memory program and EEPROM program commands.
#include "sim/paced_stream.h"

#include <algorithm>

namespace ts8840::sim {
namespace {

// The kit's buffer for one paced block of image words, and for one block of a serial-memory table.
constexpr std::size_t kMaxImageBlockBytes = 96;
// Largest paced block of a serial-memory table.
constexpr std::size_t kMaxEepromBlockBytes = 32;

}  // namespace

// m_dataBytesLeft decides the phase. At zero, each call must bring exactly one header byte. After
// four header bytes, the address and word count are decoded high byte first; for example, 01 00 00
// 03 gives address 0x0100 and 6 data bytes. Blocks of 4 and then 2 bytes bring the count back to
// zero, so the next call is a header byte again.
StreamVerdict ImageStream::Accept(const std::uint8_t* bytes, std::size_t count) {
    if (m_dataBytesLeft == 0) {
        if (count != 1) {
            return Fail("header byte " + std::to_string(m_headerBytes + 1) +
                        " of a block came in a block of " + std::to_string(count) + " bytes, not 1");
        }
        m_header[m_headerBytes++] = bytes[0];
        if (m_headerBytes < m_header.size()) {
            return StreamVerdict::More;
        }
        // Resets the index so that the next block's header fills from the start.
        m_headerBytes = 0;
        const std::uint16_t address = static_cast<std::uint16_t>((m_header[0] << 8) | m_header[1]);
        const std::uint32_t words = (std::uint32_t{m_header[2]} << 8) | m_header[3];
        // A zero-length record ends the stream without counting as a block, and its address
        // becomes the start address.
        if (words == 0) {
            m_image.startAddress = address;
            m_image.complete = true;
            return StreamVerdict::Complete;
        }
        ++m_image.blocks;
        m_image.blockLengths.push_back(words);
        m_dataBytesLeft = words * 2;
        return StreamVerdict::More;
    }
    // Odd counts are refused, which keeps words whole and keeps bytes[i + 1] inside the block.
    if (count == 0 || count % 2 != 0 || count > kMaxImageBlockBytes) {
        return Fail("a data block of " + std::to_string(count) + " bytes (whole words, at most " +
                    std::to_string(kMaxImageBlockBytes) + ")");
    }
    if (count > m_dataBytesLeft) {
        return Fail("a data block of " + std::to_string(count) + " bytes where " +
                    std::to_string(m_dataBytesLeft) + " are left of the block's words");
    }
    for (std::size_t i = 0; i < count; i += 2) {
        m_image.words.push_back(static_cast<std::uint16_t>((bytes[i] << 8) | bytes[i + 1]));
    }
    m_dataBytesLeft -= static_cast<std::uint32_t>(count);
    return StreamVerdict::More;
}

// The destination stays untouched until now. The commit action runs after the copy, so it sees the
// new image.
void ImageStream::Commit() {
    m_destination = m_image;
    if (m_onCommit) {
        m_onCommit();
    }
}

// m_content starts as a copy of the destination, so bytes past the announced length keep their old
// values when the stream commits.
EepromStream::EepromStream(std::array<std::uint8_t, 256>& destination)
    : m_destination(destination), m_content(destination) {}

// The length arrives as two single-byte blocks, high byte first, in words, and is doubled to
// bytes. For example, 00 80 gives 256 bytes, which fits; 00 81 gives 258 and fails. A length of 0
// completes at once.
StreamVerdict EepromStream::Accept(const std::uint8_t* bytes, std::size_t count) {
    if (m_countBytes < 2) {
        if (count != 1) {
            return Fail("length byte " + std::to_string(m_countBytes + 1) + " came in a block of " +
                        std::to_string(count) + " bytes, not 1");
        }
        m_length = (m_length << 8) | bytes[0];
        if (++m_countBytes < 2) {
            return StreamVerdict::More;
        }
        m_length *= 2;
        if (m_length > m_content.size()) {
            return Fail("a table of " + std::to_string(m_length) + " bytes for a memory of " +
                        std::to_string(m_content.size()));
        }
        return m_length == 0 ? StreamVerdict::Complete : StreamVerdict::More;
    }
    if (count == 0 || count > kMaxEepromBlockBytes) {
        return Fail("a table block of " + std::to_string(count) + " bytes (at most " +
                    std::to_string(kMaxEepromBlockBytes) + ")");
    }
    // This check keeps m_written at or below m_length, so the subtraction never wraps.
    if (count > m_length - m_written) {
        return Fail("a table block of " + std::to_string(count) + " bytes where " +
                    std::to_string(m_length - m_written) + " are left");
    }
    std::copy_n(bytes, count, m_content.begin() + m_written);
    m_written += static_cast<std::uint32_t>(count);
    return m_written == m_length ? StreamVerdict::Complete : StreamVerdict::More;
}

}  // namespace ts8840::sim
