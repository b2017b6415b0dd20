// Byte-by-byte parser of the boot loader's '#' commands.
#include "sim/boot_loader.h"

#include <algorithm>
#include <cstring>

namespace ts8840::sim {
namespace {

constexpr std::uint8_t kCommandStart = '#';
constexpr std::uint8_t kVersionQuery = 'v';
constexpr std::uint8_t kWriteMemory = 'w';
constexpr std::uint8_t kStart = 's';
constexpr char kAnswerE1[] = "Rorizeza E1";
constexpr char kAnswerE2[] = "Rorizeza E2";
constexpr std::size_t kAnswerLength = 11;

constexpr std::uint32_t kStubAddress = 0xC0002000;
constexpr std::uint32_t kFirmwareAddress = 0xC0002020;
constexpr std::uint32_t kVariantAddress = 0x00000500;

// The start-up stub the host must load at kStubAddress before the firmware can start.
constexpr std::uint8_t kStub[60] = {0xED, 0x60, 0x79, 0x14, 0x65, 0x43, 0xC7, 0xFF, 0x03, 0x00, 0x79, 0x14,
                                    0x65, 0xB1, 0xFF, 0x97, 0xBE, 0xFE, 0x03, 0x00, 0x67, 0x21, 0x30, 0x00,
                                    0x6F, 0xFC, 0x9A, 0x21, 0x10, 0x00, 0x03, 0x00, 0x67, 0x21, 0x20, 0x00,
                                    0x00, 0x40, 0x9A, 0x21, 0x10, 0x00, 0x65, 0x01, 0xDF, 0xFF, 0xFF, 0xF8,
                                    0x05, 0x00, 0x00, 0x53, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

std::uint32_t Word(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
           (std::uint32_t{bytes[at + 2]} << 8) | bytes[at + 3];
}

}  // namespace

BootLoader::BootLoader(KitOutput& output, const KitSettings& settings)
    : m_output(output), m_settings(settings) {}

void BootLoader::Reset() {
    m_memory.Clear();
    m_state = State::Idle;
    m_field.clear();
    m_writeData.clear();
    m_writeAddress = 0;
    m_writeRemaining = 0;
    m_stubRan = false;
    m_variantWritten = false;
    m_polls = 0;
    m_image = ImageCheck{};
}

std::uint32_t BootLoader::VariantWord() const {
    const std::vector<std::uint8_t> bytes = m_memory.Read(kVariantAddress, 4);
    return Word(bytes, 0);
}

bool BootLoader::Feed(std::uint8_t byte) {
    switch (m_state) {
        case State::Idle:
            // Anything that does not start a command (for example the tail of a section that is not a
            // whole number of words) is ignored.
            if (byte == kCommandStart) {
                m_state = State::Command;
            }
            return false;
        case State::Command:
            m_field.clear();
            if (byte == kVersionQuery) {
                m_state = State::Idle;
                Answer();
            } else if (byte == kWriteMemory) {
                m_state = State::WriteHeader;
            } else if (byte == kStart) {
                m_state = State::StartAddress;
            } else if (byte != kCommandStart) {
                m_state = State::Idle;
            }
            return false;
        case State::WriteHeader:
            m_field.push_back(byte);
            if (m_field.size() == 6) {
                m_writeAddress = Word(m_field, 0);
                m_writeRemaining = ((std::uint32_t{m_field[4]} << 8) | m_field[5]) * 4u;
                m_writeData.clear();
                m_state = State::WriteData;
                if (m_writeRemaining == 0) {
                    FinishWrite();
                }
            }
            return false;
        case State::WriteData:
            m_writeData.push_back(byte);
            if (--m_writeRemaining == 0) {
                FinishWrite();
            }
            return false;
        case State::StartAddress:
            m_field.push_back(byte);
            if (m_field.size() == 4) {
                m_state = State::Idle;
                return Start(Word(m_field, 0));
            }
            return false;
    }
    return false;
}

void BootLoader::Answer() {
    ++m_polls;
    const int silent = m_settings.bootSilentPolls;
    if (silent < 0 || m_polls <= silent) {
        return;
    }
    const char* text = m_settings.bootVersion == 2 ? kAnswerE2 : kAnswerE1;
    m_output.Emit(reinterpret_cast<const std::uint8_t*>(text), kAnswerLength);
}

void BootLoader::FinishWrite() {
    m_memory.Write(m_writeAddress, m_writeData.data(), m_writeData.size());
    const std::uint32_t end = m_writeAddress + static_cast<std::uint32_t>(m_writeData.size());
    if (m_writeAddress <= kVariantAddress + 3 && end > kVariantAddress) {
        m_variantWritten = true;
    }
    m_writeData.clear();
    m_state = State::Idle;
}

bool BootLoader::Start(std::uint32_t address) {
    if (address == kStubAddress) {
        const std::vector<std::uint8_t> stub = m_memory.Read(kStubAddress, sizeof kStub);
        m_stubRan = std::equal(stub.begin(), stub.end(), kStub);
        return false;
    }
    if (address == kFirmwareAddress && m_stubRan) {
        m_image = CheckFirmwareImage(m_memory);
        return m_image.valid;
    }
    return false;
}

}  // namespace ts8840::sim
