// ScriptRequestParser: the requests a running script sends to the host, a byte at a time: '~', an opcode,
// and a payload whose length the opcode fixes (for a buffer-to-file request, also its word count).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace ts8840::script {

// Request opcodes of the kit.
enum ScriptRequestOpcode : std::uint8_t {
    kRequestOpenRead = 5,
    kRequestOpenWrite = 6,
    kRequestClear = 7,
    kRequestText = 8,
    kRequestWriteItem = 9,
    kRequestMessageBox = 10,
    kRequestReadItems = 11,
    kRequestEnd = 12,
    kRequestError = 13,
    kRequestBufferToFile = 24,
    kRequestYesNo = 25,
    kRequestEntry = 26,
    kRequestDebug = 27,
    // Not requests: the kit's answer to the trace-status query the runner sends when the kit has been silent
    // ('~' and 0x15 for no trace, 0x16 for trace present).
    kTraceAnswerNo = 0x15,
    kTraceAnswerYes = 0x16,
};

// One complete request: the opcode and its payload bytes b0, b1, ...
struct ScriptFrame {
    // A buffer-to-file request carries at most this many words: its payload length is held in 8 bits.
    static constexpr std::size_t kMaxBufferWords = 126;
    static constexpr std::size_t kMaxPayload = 3 + 2 * kMaxBufferWords;

    std::uint8_t opcode = 0;
    std::size_t length = 0;
    std::array<std::uint8_t, kMaxPayload> payload{};

    [[nodiscard]] std::uint8_t Byte(std::size_t index) const { return payload[index]; }
    // b1 × 256 + b2.
    [[nodiscard]] std::uint16_t Value() const {
        return static_cast<std::uint16_t>((payload[1] << 8) | payload[2]);
    }
    // Word i of a buffer-to-file request, high byte first.
    [[nodiscard]] std::uint16_t BufferWord(std::size_t index) const {
        return static_cast<std::uint16_t>((payload[3 + 2 * index] << 8) | payload[4 + 2 * index]);
    }
    [[nodiscard]] std::size_t BufferWordCount() const { return (length - 3) / 2; }
};

enum class ParseResult {
    kNone,      // the byte was taken; no request is complete
    kFrame,     // Frame() holds a complete request
    kOversized  // a buffer-to-file request announced more words than a request can carry
};

class ScriptRequestParser {
public:
    static constexpr std::uint8_t kFrameStart = 0x7E;

    // Payload length of a request opcode (the fixed part for a buffer-to-file request); -1 for an opcode that
    // is not a request.
    [[nodiscard]] static int PayloadLength(std::uint8_t opcode);

    [[nodiscard]] ParseResult Feed(std::uint8_t byte);
    [[nodiscard]] const ScriptFrame& Frame() const { return m_frame; }
    // Back to waiting for '~'.
    void Reset();

private:
    enum class State { kWaitFrame, kOpcode, kPayload };

    State m_state = State::kWaitFrame;
    std::size_t m_expected = 0;
    ScriptFrame m_frame;
};

}  // namespace ts8840::script
