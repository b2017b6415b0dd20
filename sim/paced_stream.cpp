// Parsing the paced data streams of the image load, memory program and EEPROM program commands.
#include "sim/paced_stream.h"

namespace ts8840::sim {

StreamVerdict ImageStream::Accept(const std::uint8_t* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t byte = bytes[i];
        if (m_dataBytesLeft > 0) {
            if (m_highByte < 0) {
                m_highByte = byte;
            } else {
                m_image.words.push_back(static_cast<std::uint16_t>((m_highByte << 8) | byte));
                m_highByte = -1;
            }
            --m_dataBytesLeft;
            continue;
        }
        m_header[m_headerBytes++] = byte;
        if (m_headerBytes < m_header.size()) {
            continue;
        }
        m_headerBytes = 0;
        const std::uint16_t address = static_cast<std::uint16_t>((m_header[0] << 8) | m_header[1]);
        const std::uint32_t words = (std::uint32_t{m_header[2]} << 8) | m_header[3];
        if (words == 0) {
            // The final record: what may follow it in the same block is not part of the image.
            m_image.startAddress = address;
            m_image.complete = true;
            return StreamVerdict::Complete;
        }
        ++m_image.blocks;
        m_image.blockLengths.push_back(words);
        m_dataBytesLeft = words * 2;
    }
    return StreamVerdict::More;
}

void ImageStream::Commit() {
    m_destination = m_image;
    if (m_onCommit) {
        m_onCommit();
    }
}

EepromStream::EepromStream(std::array<std::uint8_t, 256>& destination)
    : m_destination(destination), m_content(destination) {}

StreamVerdict EepromStream::Accept(const std::uint8_t* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        if (m_countBytes < 2) {
            m_length = (m_length << 8) | bytes[i];
            if (++m_countBytes < 2) {
                continue;
            }
            m_length *= 2;
            if (m_length > m_content.size()) {
                return StreamVerdict::Failed;
            }
        } else {
            m_content[m_written++] = bytes[i];
        }
        if (m_written == m_length) {
            return StreamVerdict::Complete;
        }
    }
    return StreamVerdict::More;
}

}  // namespace ts8840::sim
