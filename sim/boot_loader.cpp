// Byte-by-byte parser of the boot loader's '#' commands.
#include "sim/boot_loader.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace ts8840::sim {
namespace {

// Every command starts with this byte. A second '#' in the Command state keeps the parser waiting
// for the command letter instead of dropping back to Idle.
constexpr std::uint8_t kCommandStart = '#';
constexpr std::uint8_t kVersionQuery = 'v';
constexpr std::uint8_t kWriteMemory = 'w';
constexpr std::uint8_t kStart = 's';
constexpr char kAnswerE1[] = "Rorizeza E1";
constexpr char kAnswerE2[] = "Rorizeza E2";
// Both answers are eleven characters long, so Emit sends the text without its terminating zero.
constexpr std::size_t kAnswerLength = 11;
constexpr std::uint8_t kStrayByte = 0xF8;

// The stub is written and started at kStubAddress. The firmware is started at kFirmwareAddress.
// The variant word is the four bytes at kVariantAddress, which VariantWord reads most significant
// byte first.
constexpr std::uint32_t kStubAddress = 0xC0002000;
constexpr std::uint32_t kFirmwareAddress = 0xC0002020;
constexpr std::uint32_t kVariantAddress = 0x00000500;

// The start-up stub the host must load at kStubAddress before the firmware can start.
constexpr std::uint8_t kStub[60] = {0xED, 0x60, 0x79, 0x14, 0x65, 0x43, 0xC7, 0xFF, 0x03, 0x00, 0x79, 0x14,
                                    0x65, 0xB1, 0xFF, 0x97, 0xBE, 0xFE, 0x03, 0x00, 0x67, 0x21, 0x30, 0x00,
                                    0x6F, 0xFC, 0x9A, 0x21, 0x10, 0x00, 0x03, 0x00, 0x67, 0x21, 0x20, 0x00,
                                    0x00, 0x40, 0x9A, 0x21, 0x10, 0x00, 0x65, 0x01, 0xDF, 0xFF, 0xFF, 0xF8,
                                    0x05, 0x00, 0x00, 0x53, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

// Reads four bytes most significant first, so bytes C0 00 20 00 give 0xC0002000. The caller must
// supply at least at + 4 bytes.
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
    m_stubWritten = false;
    m_stubRan = false;
    m_sectionsWritten = false;
    m_variantWritten = false;
    m_resetPressed = false;
    m_polls = 0;
    m_busyUntilUs = 0;
    m_image = ImageCheck{};
}

// The poll count survives the reset, so the stray bytes of the first poll are not sent again.
// m_resetPressed makes Answer reply even when bootSilentPolls would keep it silent.
void BootLoader::PressReset() {
    const std::int64_t polls = m_polls;
    Reset();
    m_polls = polls;
    m_resetPressed = true;
}

// Rounds up to whole microseconds: 100 bytes at 64 bytes per ms give (100000 + 63) / 64 = 1563 us.
// The busy time replaces any earlier one rather than adding to it. A rate of zero or less never
// makes the loader busy.
void BootLoader::Busy(std::uint64_t atUs, std::size_t bytes) {
    if (m_settings.processBytesPerMs > 0) {
        m_busyUntilUs =
            atUs + (bytes * 1000 + m_settings.processBytesPerMs - 1) / m_settings.processBytesPerMs;
    }
}

std::uint32_t BootLoader::VariantWord() const {
    const std::vector<std::uint8_t> bytes = m_memory.Read(kVariantAddress, 4);
    return Word(bytes, 0);
}

bool BootLoader::Feed(std::uint8_t byte, std::uint64_t atUs) {
    // A lost byte leaves the state machine where it was, so the next byte that gets through is
    // parsed as if the lost one had never been sent.
    if (atUs < m_busyUntilUs) {
        m_output.Note("lost: the boot loader is busy for " + std::to_string(m_busyUntilUs - atUs) + " us");
        return false;
    }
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
        // The header is six bytes: a four-byte address, then a two-byte count of four-byte words.
        // Count bytes 00 0F give 15 words, that is 60 bytes, the stub's size. A count of zero
        // finishes the write at once with no data.
        case State::WriteHeader:
            m_field.push_back(byte);
            if (m_field.size() == 6) {
                m_writeAddress = Word(m_field, 0);
                m_writeRemaining = ((std::uint32_t{m_field[4]} << 8) | m_field[5]) * 4u;
                m_writeData.clear();
                m_state = State::WriteData;
                if (m_writeRemaining == 0) {
                    FinishWrite(atUs);
                }
            }
            return false;
        case State::WriteData:
            m_writeData.push_back(byte);
            if (--m_writeRemaining == 0) {
                FinishWrite(atUs);
            }
            return false;
        // Feed can return true only here, when Start accepts a firmware start.
        case State::StartAddress:
            m_field.push_back(byte);
            if (m_field.size() == 4) {
                m_state = State::Idle;
                return Start(Word(m_field, 0), atUs);
            }
            return false;
    }
    return false;
}

void BootLoader::Answer() {
    // Every poll is counted, including the ones that get no answer.
    ++m_polls;
    if (m_polls == 1 && m_settings.strayBytes > 0) {
        // Line noise, as pressing the reset button can leave, reaches the host with the first poll.
        const std::vector<std::uint8_t> stray(static_cast<std::size_t>(m_settings.strayBytes), kStrayByte);
        m_output.Emit(stray.data(), stray.size());
    }
    const int silent = m_settings.bootSilentPolls;
    // A negative bootSilentPolls keeps the loader silent until reset is pressed. Otherwise it is
    // silent for that many polls: with 2, polls 1 and 2 get nothing and poll 3 gets the answer.
    // Any bootVersion other than 2 gives the E1 text.
    if (!m_resetPressed && (silent < 0 || m_polls <= silent)) {
        return;
    }
    const char* text = m_settings.bootVersion == 2 ? kAnswerE2 : kAnswerE1;
    m_output.Emit(reinterpret_cast<const std::uint8_t*>(text), kAnswerLength);
}

void BootLoader::FinishWrite(std::uint64_t atUs) {
    const std::uint32_t end = m_writeAddress + static_cast<std::uint32_t>(m_writeData.size());
    // The write counts as the variant word when it overlaps any of the four bytes at
    // kVariantAddress. For example, four bytes at 0x4FE end at 0x502, which is above 0x500.
    const bool variant = m_writeAddress <= kVariantAddress + 3 && end > kVariantAddress;
    if (m_writeAddress == kStubAddress && !m_stubRan) {
        // The boot loader itself only takes the stub, and only the whole of it.
        m_stubWritten = m_writeData.size() == sizeof kStub;
        if (!m_stubWritten) {
            m_output.Note("ignored: a stub of " + std::to_string(m_writeData.size()) + " bytes, not " +
                          std::to_string(sizeof kStub));
        }
    } else if (!m_stubRan) {
        // Refused writes are neither stored nor made to cost busy time.
        m_output.Note("ignored: a write before the stub ran");
        m_writeData.clear();
        m_state = State::Idle;
        return;
    } else if (variant) {
        if (!m_sectionsWritten) {
            m_output.Note("ignored: the variant word before any section");
            m_writeData.clear();
            m_state = State::Idle;
            return;
        }
        m_variantWritten = true;
    } else {
        // Once the stub has run, any other write counts as a section, including a new write at the
        // stub's address.
        m_sectionsWritten = true;
    }
    m_memory.Write(m_writeAddress, m_writeData.data(), m_writeData.size());
    if (!variant && m_writeAddress != kStubAddress) {
        // A section goes to the kit's program memory, which takes its time; the stub and the variant
        // word go to working memory at once.
        Busy(atUs, m_writeData.size());
    }
    m_writeData.clear();
    m_state = State::Idle;
}

bool BootLoader::Start(std::uint32_t address, std::uint64_t atUs) {
    // Each start at the stub's address judges the stub again: it checks that the last stub write
    // was whole and compares the stored bytes with kStub. A failed second start therefore clears
    // m_stubRan. The start delay is startMs in microseconds, for example 5 ms gives 5000 us.
    if (address == kStubAddress) {
        const std::vector<std::uint8_t> stored = m_memory.Read(kStubAddress, sizeof kStub);
        m_stubRan = m_stubWritten && std::equal(stored.begin(), stored.end(), kStub);
        if (!m_stubRan) {
            m_output.Note("ignored: start of a stub that is not complete");
        } else if (m_settings.processBytesPerMs > 0) {
            m_busyUntilUs = atUs + static_cast<std::uint64_t>(m_settings.startMs) * 1000;
        }
        return false;
    }
    if (address == kFirmwareAddress && m_stubRan) {
        if (!m_variantWritten) {
            m_output.Note("ignored: firmware start without its variant word");
            return false;
        }
        // The check's result is kept for StartedImage even when the image fails. A start at any
        // other address is ignored without a note.
        m_image = CheckFirmwareImage(m_memory);
        if (!m_image.valid) {
            m_output.Note("ignored: firmware start of an image that fails its check");
        }
        return m_image.valid;
    }
    return false;
}

}  // namespace ts8840::sim
