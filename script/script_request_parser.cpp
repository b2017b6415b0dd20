// The runner's request parser: waiting for '~', reading the opcode, reading the payload.
#include "script/script_request_parser.h"

namespace ts8840::script {

// Gives the fixed payload bytes after the opcode. For a buffer-to-file request this is only its
// 3-byte head; Feed extends it by the word count in b1..b2. Trace answers carry no payload and
// complete as soon as their opcode is read.
int ScriptRequestParser::PayloadLength(std::uint8_t opcode) {
    switch (opcode) {
        case kRequestClear:
        case kTraceAnswerNo:
        case kTraceAnswerYes:
            return 0;
        case kRequestOpenRead:
            return 2;
        case kRequestText:
        case kRequestWriteItem:
        case kRequestMessageBox:
        case kRequestEnd:
        case kRequestError:
        case kRequestBufferToFile:
        case kRequestYesNo:
        case kRequestEntry:
        case kRequestDebug:
            return 3;
        case kRequestReadItems:
            return 4;
        case kRequestOpenWrite:
            return 5;
        default:
            return -1;
    }
}

void ScriptRequestParser::Reset() {
    m_state = State::kWaitFrame;
    m_expected = 0;
    m_frame.length = 0;
}

// Takes one byte per call and returns kFrame on the byte that completes a request. Frame() then
// holds that request until the next valid opcode is read.
ParseResult ScriptRequestParser::Feed(std::uint8_t byte) {
    switch (m_state) {
        case State::kWaitFrame:
            if (byte == kFrameStart) {
                m_state = State::kOpcode;
            }
            return ParseResult::kNone;
        case State::kOpcode: {
            if (byte == kFrameStart) {
                return ParseResult::kNone;  // a doubled '~': still waiting for the opcode
            }
            const int length = PayloadLength(byte);
            // An unknown opcode byte is dropped, and the parser goes back to waiting for '~'.
            if (length < 0) {
                m_state = State::kWaitFrame;
                return ParseResult::kNone;
            }
            m_frame.opcode = byte;
            m_frame.length = 0;
            m_expected = static_cast<std::size_t>(length);
            if (m_expected == 0) {
                m_state = State::kWaitFrame;
                return ParseResult::kFrame;
            }
            m_state = State::kPayload;
            return ParseResult::kNone;
        }
        case State::kPayload:
            m_frame.payload[m_frame.length++] = byte;
            // Once b1 and b2 are in, they give the word count. For example, 2 words make the
            // expected length 3 + 4 = 7, and 0 words completes the request on this byte.
            if (m_frame.opcode == kRequestBufferToFile && m_frame.length == 3) {
                const std::size_t words = (std::size_t{m_frame.payload[1]} << 8) | m_frame.payload[2];
                // The cap keeps the expected length within kMaxPayload (255), the size of payload,
                // so the write above cannot run past the array.
                if (words > ScriptFrame::kMaxBufferWords) {
                    Reset();
                    return ParseResult::kOversized;
                }
                m_expected = 3 + 2 * words;
            }
            if (m_frame.length < m_expected) {
                return ParseResult::kNone;
            }
            m_state = State::kWaitFrame;
            return ParseResult::kFrame;
    }
    return ParseResult::kNone;
}

}  // namespace ts8840::script
