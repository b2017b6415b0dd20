// libFuzzer target of the runner's request parser: any byte stream from the kit. Every request it completes
// has the payload length its opcode fixes, and a buffer-to-file request never more than 126 words.
#include <cstddef>
#include <cstdint>

#include "script/script_request_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using ts8840::script::ParseResult;
    using ts8840::script::ScriptRequestParser;
    ScriptRequestParser parser;
    for (std::size_t i = 0; i < size; ++i) {
        if (parser.Feed(data[i]) != ParseResult::kFrame) {
            continue;
        }
        const auto& frame = parser.Frame();
        const int fixed = ScriptRequestParser::PayloadLength(frame.opcode);
        if (fixed < 0) {
            __builtin_trap();
        }
        if (frame.opcode == ts8840::script::kRequestBufferToFile) {
            if (frame.BufferWordCount() > ts8840::script::ScriptFrame::kMaxBufferWords ||
                frame.length != 3 + 2 * frame.BufferWordCount()) {
                __builtin_trap();
            }
        } else if (frame.length != static_cast<std::size_t>(fixed)) {
            __builtin_trap();
        }
    }
    return 0;
}
