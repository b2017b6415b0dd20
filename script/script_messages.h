// The messages the script runner hands to its page, one at a time: their kinds, their two values, and the
// interface through which the runner posts them.
#pragma once

#include <cstdint>
#include <string>

namespace ts8840::script {

enum class ScriptMessageKind {
    kThreadError,  // the runner lost the link
    kError,        // first: kit error code (1-22), second: command index
    kFOpenError,   // first: string number of the file name; second kOpenFailedOnFormat: first is the
                   // string number of a refused scan format
    kFStoreError,  // first: string number of the file name
    kAddText,      // first: string number, second: value
    kDebugText,    // first and second: the two values
    kPrint,        // text: the line to list
    kEnd,          // first: 0 finished, 1 aborted; second: command index
    kMessageBox,   // first: string number, second: value
    kYesNo,        // first: string number, second: value
    kEntry,        // first: string number, second: value
    kClear,
    kMaxRxQueue,  // the receive queue overflowed
};

// The second value of an FOpen_Error whose file is fine but whose scan format was refused.
inline constexpr std::uint32_t kOpenFailedOnFormat = 1;

struct ScriptMessage {
    ScriptMessageKind kind = ScriptMessageKind::kThreadError;
    std::uint32_t first = 0;
    std::uint32_t second = 0;
    std::string text;
    std::uint64_t run = 0;  // the run that posted it; a message of an earlier run is not acted on
};

// Called on the runner's thread. The page turns each message into a call on its own thread; the runner
// then waits until the page's handler has set the handshake event.
class IScriptRunnerEvents {
public:
    virtual ~IScriptRunnerEvents() = default;
    virtual void Post(const ScriptMessage& message) = 0;
};

}  // namespace ts8840::script
