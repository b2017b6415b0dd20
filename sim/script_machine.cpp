// The script machine of the emulated kit: download, start and stop, one command after the other on a thread
// of its own, the requests to the host and the host's answers. sim/README.md describes every command.
#include "sim/script_machine.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "sim/firmware.h"
#include "sim/kit_output.h"

namespace ts8840::sim {
namespace {

// The first byte of every message the machine sends to the host; Send, SendEnd, SendRequest, Fail
// and BufferToFile all start their frames with it.
constexpr std::uint8_t kFrame = 0x7E;

// Host to kit.
constexpr std::uint8_t kFirstCommand = 8;
// TakesOpcode accepts exactly the host codes listed here, and PayloadBytes gives each one its
// payload length; any other host code never reaches HostFrame's handling.
constexpr std::uint8_t kNextCommand = 9;
constexpr std::uint8_t kStartScript = 10;
constexpr std::uint8_t kStopScript = 11;
constexpr std::uint8_t kFileBlock = 12;
constexpr std::uint8_t kLastFileBlock = 13;
constexpr std::uint8_t kDataPair = 18;
constexpr std::uint8_t kResume = 19;
constexpr std::uint8_t kOpenCount = 20;
constexpr std::uint8_t kBufferAck = 33;

// Kit to host.
constexpr std::uint8_t kRequestOpenRead = 5;
constexpr std::uint8_t kRequestOpenWrite = 6;
constexpr std::uint8_t kRequestClear = 7;
constexpr std::uint8_t kRequestText = 8;
constexpr std::uint8_t kRequestWriteItem = 9;
constexpr std::uint8_t kRequestMessage = 10;
constexpr std::uint8_t kRequestReadItems = 11;
// An end message carries kEndFinished or kEndAborted, then the index of the command that ended the
// run, high byte first.
constexpr std::uint8_t kRequestEnd = 12;
constexpr std::uint8_t kRequestError = 13;
constexpr std::uint8_t kRequestBufferToFile = 24;
constexpr std::uint8_t kRequestYesNo = 25;
constexpr std::uint8_t kRequestEntry = 26;
constexpr std::uint8_t kRequestDebug = 27;

// Finished is sent by the stop command; aborted is sent when the host's stop request arrives while
// a script runs.
constexpr std::uint8_t kEndFinished = 0;
constexpr std::uint8_t kEndAborted = 1;

// Run-time error codes.
constexpr std::uint8_t kErrorPcOutOfRange = 1;
// Fail sends each code with the index of the current command. m_injectedError can also carry any
// other value taken from the firmware settings.
constexpr std::uint8_t kErrorInvalidOpcode = 2;
constexpr std::uint8_t kErrorDataIndex = 3;
constexpr std::uint8_t kErrorStackOverflow = 4;
constexpr std::uint8_t kErrorStackUnderflow = 5;
constexpr std::uint8_t kErrorReadBufferOverflow = 7;
constexpr std::uint8_t kErrorJumpDestination = 9;
constexpr std::uint8_t kErrorPastEndOfFile = 10;
constexpr std::uint8_t kErrorBufferAllocation = 13;
constexpr std::uint8_t kErrorBufferSpecification = 14;
constexpr std::uint8_t kErrorBufferWritePastEnd = 15;
constexpr std::uint8_t kErrorBufferReadPastEnd = 16;
constexpr std::uint8_t kErrorBufferNotReading = 17;
constexpr std::uint8_t kErrorBufferNotWriting = 18;
constexpr std::uint8_t kErrorUplinkSpace = 19;

// Parameter kinds of a compiled command.
constexpr std::uint8_t kKindDirect = 0;
// A parameter's kind is the low four bits of its kind word, and the upper twelve bits go to ext.
// For the indexed kinds, ext is the data location that holds the index.
constexpr std::uint8_t kKindImmediate = 1;
constexpr std::uint8_t kKindVariable = 2;
constexpr std::uint8_t kKindIndexed = 3;
constexpr std::uint8_t kKindIndexedInc = 4;
constexpr std::uint8_t kKindIndexedDec = 5;
constexpr std::uint8_t kKindString = 6;
constexpr std::uint8_t kKindLabel = 7;
// Marks an omitted optional parameter; Present tests for it, and Value reads it as 0.
constexpr std::uint8_t kKindNone = 9;
// A 24-bit constant: value holds bits 15..0, and bits 23..16 come from bits 15..8 of the kind
// word, which are ext bits 11..4.
constexpr std::uint8_t kKindLong = 11;

// HandlerFor's table has this many entries, so every code in kOperations must lie below it. Codes
// at or above it get no handler and fail as invalid.
constexpr std::size_t kOpcodeLimit = 0x61;  // command codes lie below it
// A compiled command is a code word followed by a kind word and a value word for each parameter.
// With three parameters that makes 1 + 3 × 2 = 7 words, or 14 bytes in a download frame.
constexpr std::size_t kCommandWords = 7;
constexpr std::size_t kCommandBytes = 2 * kCommandWords;
// BufferToFile splits a buffer into requests of at most this many words; for example, 300 words go
// as 126, 126 and 48.
constexpr std::size_t kMaxBufferChunk = 126;  // words of one buffer-to-file request
// RunSlice runs at most this many commands before it gives the kit mutex back, even when nothing
// else stops it.
constexpr std::size_t kSliceCommands = 2048;
// With the wire model, the machine pauses once the bytes not yet taken from the output reach this
// count (1 MiB), whatever the line timing says.
constexpr std::size_t kWiredBacklogLimit = 1u << 20;
// Each executed command adds this to m_busyUntil. A full slice of 2048 commands therefore counts
// as 2.048 ms, and MayRun then holds the machine back until real time is within kMaxRunAhead of
// that.
constexpr auto kCommandTime = std::chrono::microseconds(1);
constexpr auto kMaxRunAhead = std::chrono::milliseconds(1);
// The polling interval used where nothing notifies the machine: waiting for uplink room and
// waiting for the backlog to shrink.
constexpr auto kBacklogPoll = std::chrono::milliseconds(1);
// A timed wait sleeps in steps of at most this, looking at the machine's state between them.
constexpr auto kLongestSleep = std::chrono::milliseconds(5);

// Big-endian: the bytes 0x12, 0x34 give 0x1234. The caller must supply two readable bytes.
std::uint16_t Word(const std::uint8_t* bytes) {
    return static_cast<std::uint16_t>((bytes[0] << 8) | bytes[1]);
}

// Bits 15..8 of the value; anything above bit 15 is dropped, so a 24-bit count loses its top byte
// here.
std::uint8_t Hi(std::uint32_t value) {
    return static_cast<std::uint8_t>(value >> 8);
}

// Bits 7..0; used to squeeze register addresses, device and port numbers, and string or file
// indices into one byte.
std::uint8_t Lo(std::uint32_t value) {
    return static_cast<std::uint8_t>(value);
}

// False only for an omitted parameter; every other kind, even an invalid one, counts as present.
bool Present(std::uint8_t kind) {
    return kind != kKindNone;
}

// True for the kinds that name a data word (direct, variable and the three indexed forms).
// WriteBuffer uses it to choose between copying a run of data words and repeating one constant.
bool IsMemory(std::uint8_t kind) {
    return kind == kKindDirect || (kind >= kKindVariable && kind <= kKindIndexedDec);
}

// The comparisons of conditional jumps and calls, in the order of their codes.
enum class Condition {
    kEqual,
    kNotEqual,
    kGreater,
    kLess,
    kGreaterOrEqual,
    kLessOrEqual,
    kAnd,
    kOr,
    kXor,
    kNotAnd,
    kNotOr,
    kNotXor
};

// All comparisons are unsigned on 32-bit values. The bit conditions test whether the result is
// non-zero: kAnd on 0x0F and 0xF0 gives 0 and is false, while kNotAnd on the same values is true.
bool Holds(Condition condition, std::uint32_t a, std::uint32_t b) {
    switch (condition) {
        case Condition::kEqual:
            return a == b;
        case Condition::kNotEqual:
            return a != b;
        case Condition::kGreater:
            return a > b;
        case Condition::kLess:
            return a < b;
        case Condition::kGreaterOrEqual:
            return a >= b;
        case Condition::kLessOrEqual:
            return a <= b;
        case Condition::kAnd:
            return (a & b) != 0;
        case Condition::kOr:
            return (a | b) != 0;
        case Condition::kXor:
            return (a ^ b) != 0;
        case Condition::kNotAnd:
            return (a & b) == 0;
        case Condition::kNotOr:
            return (a | b) == 0;
        case Condition::kNotXor:
            return (a ^ b) == 0;
    }
    // Reached only for a value outside the enumerators, which then never holds.
    return false;
}

}  // namespace

// The data area starts as kDataWords zero words. No thread exists until the first Start.
ScriptMachine::ScriptMachine(Firmware& firmware, KitOutput& output)
    : m_firmware(firmware), m_output(output), m_data(kDataWords, 0) {}

// Without a thread there is nothing to stop. Otherwise m_exit is set under the same kit mutex the
// thread holds while it runs, then the thread is woken and joined; m_kitMutex is set whenever the
// thread exists.
ScriptMachine::~ScriptMachine() {
    if (!m_thread.joinable()) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(*m_kitMutex);
        m_exit = true;
        m_running = false;
    }
    m_wake.notify_all();
    m_thread.join();
}

// Only these host opcodes are routed to the script machine.
bool ScriptMachine::TakesOpcode(std::uint8_t opcode) {
    switch (opcode) {
        case kFirstCommand:
        case kNextCommand:
        case kStartScript:
        case kStopScript:
        case kFileBlock:
        case kLastFileBlock:
        case kDataPair:
        case kResume:
        case kOpenCount:
        case kBufferAck:
            return true;
        default:
            return false;
    }
}

// The payload length of a host frame, asked while the frame is still arriving. For a file block it
// first asks for the 2-byte count word, then for the whole block.
std::size_t ScriptMachine::PayloadBytes(std::uint8_t opcode, const std::uint8_t* payload,
                                        std::size_t received) {
    switch (opcode) {
        case kFirstCommand:
        case kNextCommand:
            return kCommandBytes;
        case kDataPair:
        case kOpenCount:
            return 4;
        case kResume:
            return 6;
        case kFileBlock:
        case kLastFileBlock: {
            // Until the count word is in, only those two bytes are asked for.
            if (received < 2) {
                return 2;
            }
            // The first word counts the bytes of the words after it; an odd count takes the whole last word.
            const std::size_t bytes = (static_cast<std::size_t>(Word(payload)) + 1) / 2 * 2;
            return std::min(2 + bytes, MaxPayloadBytes());
        }
        default:
            return 0;
    }
}

// A location outside the data area reads as 0 instead of failing.
std::uint16_t ScriptMachine::DataWord(std::uint32_t location) const {
    return location < m_data.size() ? m_data[location] : 0;
}

// Stops any run and forgets the program and data. The thread stays and goes back to waiting.
void ScriptMachine::Reset() {
    Stop();
    m_program.clear();
    std::fill(m_data.begin(), m_data.end(), std::uint16_t{0});
}

// The payload is taken to hold PayloadBytes(opcode) bytes. Each answer from the host acts only
// while the machine waits for exactly that kind of answer; otherwise it is dropped.
void ScriptMachine::HostFrame(std::uint8_t opcode, const std::uint8_t* payload, std::size_t length) {
    switch (opcode) {
        case kFirstCommand:
        case kNextCommand: {
            if (opcode == kFirstCommand) {
                // A new download replaces whatever ran or was loaded before, without a word to the host.
                Stop();
                m_program.clear();
                std::fill(m_data.begin(), m_data.end(), std::uint16_t{0});
            }
            // Commands past kMaxCommands are dropped without an error.
            if (m_program.size() >= kMaxCommands) {
                return;
            }
            Command command;
            command.code = Word(payload);
            for (std::size_t i = 0; i < command.params.size(); ++i) {
                const std::uint16_t kindWord = Word(payload + 2 + 4 * i);
                // Kind word 0x123B, for example, gives kind 11 (long) and ext 0x123.
                command.params[i].kind = static_cast<std::uint8_t>(kindWord & 0xF);
                command.params[i].ext = static_cast<std::uint16_t>(kindWord >> 4);
                command.params[i].value = Word(payload + 4 + 4 * i);
            }
            m_program.push_back(command);
            return;
        }
        case kDataPair: {
            // A data pair whose location lies outside the data area is ignored without an error.
            const std::uint16_t location = Word(payload);
            if (location < m_data.size()) {
                m_data[location] = Word(payload + 2);
            }
            return;
        }
        // A start request during a run is ignored; running again needs a stop first.
        case kStartScript:
            if (!m_running) {
                Start();
            }
            return;
        // The end message names the command that was current when the stop request arrived.
        case kStopScript:
            if (m_running) {
                SendEnd(kEndAborted, m_current);
                Stop();
            }
            return;
        // Of the six payload bytes, only the first word is used: the answer. ShowMessage clears
        // m_answerStore, so its answer only releases the wait.
        case kResume:
            if (m_running && m_wait == Wait::kAnswer) {
                if (m_answerStore) {
                    (void)StoreAt(m_answerLocation, Word(payload));
                }
                Resume();
            }
            return;
        // The two words form a 32-bit item count, high word first. The copy stored for the script
        // is clipped to 0xFFFF.
        case kOpenCount:
            if (m_running && m_wait == Wait::kOpenCount) {
                m_readFile.Open((std::uint32_t{Word(payload)} << 16) | Word(payload + 2));
                if (m_answerStore) {
                    (void)StoreAt(m_answerLocation, static_cast<std::uint16_t>(
                                                        std::min<std::uint32_t>(m_readFile.Total(), 0xFFFF)));
                }
                Resume();
            }
            return;
        case kFileBlock:
        case kLastFileBlock: {
            if (!m_running || m_wait != Wait::kFileData) {
                return;
            }
            // PayloadBytes already rounded the payload to whole words, so this counts the words
            // after the count word.
            const std::size_t words = (length - 2) / 2;
            if (!m_readFile.Receive(payload + 2, words, opcode == kLastFileBlock)) {
                Fail(kErrorReadBufferOverflow);
                return;
            }
            // Partial blocks keep the machine waiting. Once the request is complete, the command
            // that asked (its pc was set back in RequestItems) runs again.
            if (m_readFile.RequestComplete()) {
                Resume();
            }
            return;
        }
        // Releases the wait that BufferToFile started after each chunk.
        case kBufferAck:
            if (m_running && m_wait == Wait::kBufferAck) {
                Resume();
            }
            return;
        default:
            return;
    }
}

// Resets all run state except the program and data. The host's stop or Reset must precede a
// restart, since a start during a run is ignored.
void ScriptMachine::Start() {
    const auto now = SteadyClock::now();
    m_running = true;
    m_pc = 0;
    m_current = 0;
    m_stack.clear();
    m_device = 1;
    m_port = 1;
    m_portLatch = 0;
    m_debugLog = false;
    m_wait = Wait::kNone;
    m_answerStore = false;
    m_started = now;
    m_busyUntil = now;
    m_timeOffsetMs = 0;
    m_readFile.Close();
    m_progress = 0;
    m_buffers.Clear();
    m_delayInterrupted = false;
    m_timer.Reset();
    // An error code from the settings is read once per start and raised before the first command
    // runs.
    m_injectedError = static_cast<std::uint8_t>(m_firmware.m_settings.scriptError);
    // The thread is created on the first start only, and the kit mutex it locks is taken from the
    // output at that moment.
    if (!m_thread.joinable()) {
        m_kitMutex = &m_output.KitMutex();
        m_thread = std::thread(&ScriptMachine::ThreadLoop, this);
    }
    m_wake.notify_all();
}

// Does not wait for the thread; the thread sees m_running false and sleeps on m_wake.
void ScriptMachine::Stop() {
    m_running = false;
    m_wait = Wait::kNone;
    m_wake.notify_all();
}

// Only clears the wait. Where the pc was set back, the same command runs again.
void ScriptMachine::Resume() {
    m_wait = Wait::kNone;
    m_wake.notify_all();
}

// The error message carries the code and the current command's index in two bytes; index 300 goes
// as 0x01, 0x2C. Stopping afterwards ends every loop that checks m_running.
void ScriptMachine::Fail(std::uint8_t code) {
    Send({kFrame, kRequestError, code, Hi(m_current), Lo(m_current)});
    Stop();
}

void ScriptMachine::SendEnd(std::uint8_t kind, std::uint32_t commandIndex) {
    Send({kFrame, kRequestEnd, kind, Hi(commandIndex), Lo(commandIndex)});
}

void ScriptMachine::Send(std::initializer_list<std::uint8_t> bytes) {
    Emit(bytes.begin(), bytes.size());
}

// Every byte sent counts toward m_sliceBytes, which bounds the current slice against
// m_sliceBudget.
void ScriptMachine::Emit(const std::uint8_t* bytes, std::size_t count) {
    m_output.Emit(bytes, count);
    m_sliceBytes += count;
}

// Five bytes: frame, opcode, one byte argument, then the 16-bit value high byte first.
void ScriptMachine::SendRequest(std::uint8_t opcode, std::uint8_t first, std::uint16_t value) {
    Send({kFrame, opcode, first, Hi(value), Lo(value)});
}

// ---- The machine's thread ----

void ScriptMachine::ThreadLoop() {
    // The thread holds the kit mutex while it decides and while it runs commands. It drops the
    // mutex only in the condition waits, the timed sleeps and KitThreadEnd, which is given the
    // lock and returns with it unlocked, since it is locked again just after.
    std::unique_lock<std::mutex> lock(*m_kitMutex);
    while (!m_exit) {
        // Reset on each pass; MayRun sets it only when a deadline is known.
        SteadyClock::time_point wakeAt{};
        if (!m_running) {
            // Woken by Start, Stop, Resume or the destructor. A spurious wake just goes round the
            // loop again.
            m_wake.wait(lock);
            continue;
        }
        if (!MayRun(&wakeAt)) {
            if (wakeAt == SteadyClock::time_point{}) {
                m_wake.wait(lock);
            } else {
                // A timed wait sleeps without the lock: a condition wait with a deadline, competing for the
                // lock with the host's reads, was seen to wake tens of milliseconds late.
                lock.unlock();
                // The sleep lasts at most kLongestSleep, because no notification reaches a thread
                // that sleeps this way; a stop or a host answer during a long delay is noticed
                // within 5 ms.
                std::this_thread::sleep_until(std::min(wakeAt, SteadyClock::now() + kLongestSleep));
                lock.lock();
            }
            continue;
        }
        m_output.KitThreadBegin();
        // Commands run between KitThreadBegin and KitThreadEnd, which bracket the output the slice
        // produces.
        RunSlice();
        m_output.KitThreadEnd(lock);
        lock.lock();
    }
}

// False while the script waits: for the host, for a delay, for room on its line to the host, or because it
// ran ahead of the kit's own speed. wakeAt stays empty when only the host can wake it.
bool ScriptMachine::MayRun(SteadyClock::time_point* wakeAt) {
    const auto now = SteadyClock::now();
    switch (m_wait) {
        case Wait::kNone:
            break;
        case Wait::kDelay:
            if (now < m_delayUntil) {
                // With no timer able to fire, the machine sleeps straight to the end of the delay.
                if (!m_timer.CanFire()) {
                    *wakeAt = m_delayUntil;
                    return false;
                }
                // A timer due before the delay ends: the machine wakes at whichever comes first
                // and looks again.
                if (now < m_timer.Next()) {
                    *wakeAt = std::min(m_delayUntil, m_timer.Next());
                    return false;
                }
                // The timer interrupts the delay; after its rfi the delay goes on for what is left of it.
                m_delayInterrupted = true;
            }
            // The delay is over, or the timer is due; in that case CheckTimer in the next slice
            // calls its vector.
            m_wait = Wait::kNone;
            break;
        case Wait::kUplink: {
            const UplinkState uplink = m_output.Uplink();
            // waituplink resumes once the current backlog plus the bytes asked for fit in the
            // uplink buffer. Nothing notifies this, so it is polled every kBacklogPoll.
            if (uplink.backlogBytes + m_uplinkNeed > kUplinkBufferBytes) {
                *wakeAt = now + kBacklogPoll;
                return false;
            }
            m_wait = Wait::kNone;
            break;
        }
        // Only HostFrame ends these waits, so no deadline is given.
        case Wait::kAnswer:
        case Wait::kOpenCount:
        case Wait::kFileData:
        case Wait::kBufferAck:
            return false;
    }
    // The machine may run at most kMaxRunAhead ahead of real time, counted at kCommandTime per
    // command.
    if (m_busyUntil > now + kMaxRunAhead) {
        *wakeAt = m_busyUntil;
        return false;
    }
    // The kit's uplink buffer: with the wire model it holds what the line has not sent yet, and the machine
    // fills it again once it is half empty; without, it holds what the host has not read yet.
    const UplinkState uplink = m_output.Uplink();
    if (uplink.wireModel) {
        // The time the line needs to send a full buffer. With a 1000-byte buffer at 10 µs a byte,
        // that is 10 ms.
        const std::int64_t bufferNs = static_cast<std::int64_t>(kUplinkBufferBytes) * uplink.byteNs;
        const std::int64_t queuedNs = std::max<std::int64_t>(uplink.lineFreeNs - uplink.nowNs, 0);
        // Once more than half the buffer's time is still queued, the machine sleeps until the line
        // has drained to half. lineFreeNs − bufferNs / 2 is that moment on the output's clock.
        if (queuedNs > bufferNs / 2) {
            *wakeAt = m_output.SteadyTimeAt(uplink.lineFreeNs - bufferNs / 2);
            return false;
        }
        if (uplink.backlogBytes >= kWiredBacklogLimit) {
            *wakeAt = now + kBacklogPoll;
            return false;
        }
        // The bytes that fit in the rest of the buffer's time: 10 ms of buffer with 4 ms queued at
        // 10 µs a byte gives 600 bytes. A byte time of 0 allows the whole buffer.
        m_sliceBudget = uplink.byteNs > 0 ? static_cast<std::size_t>((bufferNs - queuedNs) / uplink.byteNs)
                                          : kUplinkBufferBytes;
        return true;
    }
    // Without the wire model the buffer is full when the host has left a whole buffer's worth
    // unread, and the budget is whatever room is left.
    if (uplink.backlogBytes >= kUplinkBufferBytes) {
        *wakeAt = now + kBacklogPoll;
        return false;
    }
    m_sliceBudget = kUplinkBufferBytes - uplink.backlogBytes;
    return true;
}

// A slice ends at any wait, at a stop, after kSliceCommands commands, or when the bytes sent reach
// the budget. The budget is checked before each command, so the last command may overshoot it.
void ScriptMachine::RunSlice() {
    const auto start = SteadyClock::now();
    std::size_t executed = 0;
    m_sliceBytes = 0;
    // A slice ends once it has filled the room its uplink buffer had.
    while (m_running && m_wait == Wait::kNone && executed < kSliceCommands && m_sliceBytes < m_sliceBudget) {
        // A due timer interrupt may fail with a full stack, which stops the machine.
        CheckTimer();
        if (!m_running) {
            break;
        }
        // The index of the command now running. Error and end messages name it, and RequestItems
        // and BufferToFile set the pc back to it to run the command again.
        m_current = m_pc;
        if (m_pc >= m_program.size()) {
            Fail(kErrorPcOutOfRange);
            break;
        }
        if (m_injectedError != 0) {
            // A run-time error set from outside, so that the host's handling of every code can be tried.
            Fail(std::exchange(m_injectedError, std::uint8_t{0}));
            break;
        }
        // The pc moves past the command before it runs. Jumps then simply overwrite m_pc, and
        // calls push the index of the following command.
        const Command command = m_program[m_pc++];
        Execute(command);
        ++executed;
    }
    // Counting from the later of m_busyUntil and the slice start keeps idle time from being
    // banked. If m_busyUntil lies in the past, 100 commands put it at start + 100 µs.
    m_busyUntil = std::max(m_busyUntil, start) + kCommandTime * static_cast<std::int64_t>(executed);
}

// A timer interrupt that is due calls its vector before the next command.
void ScriptMachine::CheckTimer() {
    std::uint32_t target = 0;
    if (!m_timer.Fire(SteadyClock::now(), &target)) {
        return;
    }
    // An overflow error from the interrupt's call names the command about to run. The timer enters
    // its interrupt only when the call succeeded.
    m_current = m_pc;
    if (Call(target)) {
        m_timer.EnterInterrupt();
    }
}

// ---- Operands ----

bool ScriptMachine::Location(const Param& param, std::uint32_t* location) {
    // Direct and variable parameters name their data location in value itself.
    switch (param.kind) {
        case kKindDirect:
        case kKindVariable:
            *location = param.value;
            break;
        case kKindIndexed:
        case kKindIndexedInc:
        case kKindIndexedDec: {
            if (param.ext >= m_data.size()) {
                Fail(kErrorDataIndex);
                return false;
            }
            // The index lives in the data word ext names. The location is value plus index, and
            // the inc and dec forms step the index afterwards, wrapping at 16 bits. With value 100
            // and index 5, the location is 105 and the index becomes 6; the index has changed by
            // the time the range check below runs.
            std::uint16_t& index = m_data[param.ext];
            *location = std::uint32_t{param.value} + index;
            if (param.kind == kKindIndexedInc) {
                ++index;
            } else if (param.kind == kKindIndexedDec) {
                --index;
            }
            break;
        }
        // Immediate, string, label, long and omitted parameters have no data location, so naming
        // one as a destination fails as an invalid opcode.
        default:
            Fail(kErrorInvalidOpcode);
            return false;
    }
    // Both the plain and the indexed forms end here; an index that carries the location past the
    // data area fails.
    if (*location >= m_data.size()) {
        Fail(kErrorDataIndex);
        return false;
    }
    return true;
}

// Constant kinds give their value directly; the memory kinds read the data word Location resolves,
// and that may step an indexed parameter's index.
bool ScriptMachine::Value(const Param& param, std::uint32_t* value) {
    switch (param.kind) {
        case kKindImmediate:
        case kKindString:
        case kKindLabel:
            *value = param.value;
            return true;
        case kKindLong:
            *value = param.value | (static_cast<std::uint32_t>((param.ext >> 4) & 0xFF) << 16);
            return true;
        case kKindNone:
            *value = 0;
            return true;
        default: {
            std::uint32_t location = 0;
            if (!Location(param, &location)) {
                return false;
            }
            *value = m_data[location];
            return true;
        }
    }
}

// With logging on, every store sends a debug request. It carries only the low 8 bits of the
// location, so locations 5 and 261 look the same in that message.
bool ScriptMachine::StoreAt(std::uint32_t location, std::uint16_t value) {
    if (location >= m_data.size()) {
        Fail(kErrorDataIndex);
        return false;
    }
    m_data[location] = value;
    if (m_debugLog) {
        SendRequest(kRequestDebug, static_cast<std::uint8_t>(location), value);
    }
    return true;
}

// Fails, with the error already sent, if the parameter has no location or the location is out of
// range.
bool ScriptMachine::Store(const Param& param, std::uint16_t value) {
    std::uint32_t location = 0;
    return Location(param, &location) && StoreAt(location, value);
}

// Only a label parameter inside the program is accepted; a label equal to the program size fails
// here rather than at the next fetch.
bool ScriptMachine::JumpTarget(const Param& param, std::uint32_t* target) {
    if (param.kind != kKindLabel || param.value >= m_program.size()) {
        Fail(kErrorJumpDestination);
        return false;
    }
    *target = param.value;
    return true;
}

// The pushed pc already points at the next command to run, so a return continues after the call.
// For an interrupt, it is the command that was about to run. At most kStackDepth entries are
// allowed.
bool ScriptMachine::Call(std::uint32_t target) {
    if (m_stack.size() >= kStackDepth) {
        Fail(kErrorStackOverflow);
        return false;
    }
    m_stack.push_back(m_pc);
    m_pc = target;
    return true;
}

// A parameter that cannot be read has already sent its error. A number that At does not know fails
// as a buffer specification error. Either way the caller gets null and returns.
StaticBuffer* ScriptMachine::BufferOf(const Command& command) {
    std::uint32_t number = 0;
    if (!Value(command.params[0], &number)) {
        return nullptr;
    }
    StaticBuffer* buffer = m_buffers.At(number);
    if (buffer == nullptr) {
        Fail(kErrorBufferSpecification);
    }
    return buffer;
}

// The command's parameter is read before the port is looked up, so its errors come first. A port
// number PortAt does not know yields null without an error, and the command does nothing.
Port* ScriptMachine::SelectedPort(const Command& command, std::uint32_t* value) {
    if (!Value(command.params[0], value)) {
        return nullptr;
    }
    return m_firmware.PortAt(m_port);
}

// ---- Commands ----

// Opcode, handler.
const ScriptMachine::Operation ScriptMachine::kOperations[] = {
    {Opcode::kRead, &ScriptMachine::ReadRegister},
    {Opcode::kWrite, &ScriptMachine::WriteRegister},
    {Opcode::kRegister, &ScriptMachine::AccessRegister},
    {Opcode::kOpenForReading, &ScriptMachine::OpenForReading},
    {Opcode::kOpenForWriting, &ScriptMachine::OpenForWriting},
    {Opcode::kReadItem, &ScriptMachine::ReadItem},
    {Opcode::kReadItems, &ScriptMachine::ReadItems},
    {Opcode::kItemsLeft, &ScriptMachine::ItemsLeft},
    {Opcode::kWaitFile, &ScriptMachine::WaitFile},
    {Opcode::kWriteItem, &ScriptMachine::WriteItem},
    {Opcode::kShowText, &ScriptMachine::ShowText},
    {Opcode::kShowMessage, &ScriptMachine::ShowMessage},
    {Opcode::kDialogYesNo, &ScriptMachine::AskForValue},
    {Opcode::kDialogEntry, &ScriptMachine::AskForValue},
    {Opcode::kClearResults, &ScriptMachine::ClearResults},
    {Opcode::kCopy, &ScriptMachine::Arithmetic},
    {Opcode::kAdd, &ScriptMachine::Arithmetic},
    {Opcode::kSub, &ScriptMachine::Arithmetic},
    {Opcode::kAnd, &ScriptMachine::Arithmetic},
    {Opcode::kOr, &ScriptMachine::Arithmetic},
    {Opcode::kXor, &ScriptMachine::Arithmetic},
    {Opcode::kLsr, &ScriptMachine::Arithmetic},
    {Opcode::kLsl, &ScriptMachine::Arithmetic},
    {Opcode::kAsr, &ScriptMachine::Arithmetic},
    {Opcode::kAsl, &ScriptMachine::Arithmetic},
    {Opcode::kOnes, &ScriptMachine::Arithmetic},
    {Opcode::kJump, &ScriptMachine::Jump},
    {Opcode::kJumpIfEqual, &ScriptMachine::JumpIf},
    {Opcode::kJumpIfNotEqual, &ScriptMachine::JumpIf},
    {Opcode::kJumpIfGreater, &ScriptMachine::JumpIf},
    {Opcode::kJumpIfLess, &ScriptMachine::JumpIf},
    {Opcode::kJumpIfGreaterOrEqual, &ScriptMachine::JumpIf},
    {Opcode::kJumpIfLessOrEqual, &ScriptMachine::JumpIf},
    {Opcode::kJumpIfAnd, &ScriptMachine::JumpIf},
    {Opcode::kJumpIfOr, &ScriptMachine::JumpIf},
    {Opcode::kJumpIfXor, &ScriptMachine::JumpIf},
    {Opcode::kJumpIfNotAnd, &ScriptMachine::JumpIf},
    {Opcode::kJumpIfNotOr, &ScriptMachine::JumpIf},
    {Opcode::kJumpIfNotXor, &ScriptMachine::JumpIf},
    {Opcode::kCall, &ScriptMachine::CallLabel},
    {Opcode::kCallIfEqual, &ScriptMachine::CallIf},
    {Opcode::kCallIfNotEqual, &ScriptMachine::CallIf},
    {Opcode::kCallIfGreater, &ScriptMachine::CallIf},
    {Opcode::kCallIfLess, &ScriptMachine::CallIf},
    {Opcode::kCallIfGreaterOrEqual, &ScriptMachine::CallIf},
    {Opcode::kCallIfLessOrEqual, &ScriptMachine::CallIf},
    {Opcode::kCallIfAnd, &ScriptMachine::CallIf},
    {Opcode::kCallIfOr, &ScriptMachine::CallIf},
    {Opcode::kCallIfXor, &ScriptMachine::CallIf},
    {Opcode::kCallIfNotAnd, &ScriptMachine::CallIf},
    {Opcode::kCallIfNotOr, &ScriptMachine::CallIf},
    {Opcode::kCallIfNotXor, &ScriptMachine::CallIf},
    {Opcode::kReturn, &ScriptMachine::ReturnFromCall},
    {Opcode::kReturnFromInterrupt, &ScriptMachine::ReturnFromInterrupt},
    {Opcode::kStop, &ScriptMachine::StopScript},
    {Opcode::kDecrementAndJump, &ScriptMachine::DecrementAndJump},
    {Opcode::kDevice, &ScriptMachine::SelectDevice},
    {Opcode::kGetDevice, &ScriptMachine::GetDevice},
    {Opcode::kDelay, &ScriptMachine::Delay},
    {Opcode::kMicroDelay, &ScriptMachine::MicroDelay},
    {Opcode::kSelectPort, &ScriptMachine::SelectPort},
    {Opcode::kReadPort, &ScriptMachine::ReadPort},
    {Opcode::kWritePort, &ScriptMachine::WritePort},
    {Opcode::kConfigurePort, &ScriptMachine::ConfigurePort},
    {Opcode::kGetPort, &ScriptMachine::GetPort},
    {Opcode::kSetVector, &ScriptMachine::SetVector},
    {Opcode::kInterruptsOn, &ScriptMachine::InterruptsOn},
    {Opcode::kInterruptsOff, &ScriptMachine::InterruptsOff},
    {Opcode::kLogOn, &ScriptMachine::LogOn},
    {Opcode::kLogOff, &ScriptMachine::LogOff},
    {Opcode::kSetTimer, &ScriptMachine::SetTimer},
    {Opcode::kStartTimer, &ScriptMachine::StartTimer},
    {Opcode::kStopTimer, &ScriptMachine::StopTimer},
    {Opcode::kGetTime, &ScriptMachine::GetTime},
    {Opcode::kSetTime, &ScriptMachine::SetTime},
    {Opcode::kWaitUplink, &ScriptMachine::WaitUplink},
    {Opcode::kConfigureBuffers, &ScriptMachine::ConfigureBuffers},
    {Opcode::kOpenBufferForReading, &ScriptMachine::OpenBufferForReading},
    {Opcode::kOpenBufferForWriting, &ScriptMachine::OpenBufferForWriting},
    {Opcode::kReadBuffer, &ScriptMachine::ReadBuffer},
    {Opcode::kWriteBuffer, &ScriptMachine::WriteBuffer},
    {Opcode::kBufferToFile, &ScriptMachine::BufferToFile},
    {Opcode::kFileToBuffer, &ScriptMachine::FileToBuffer},
};

// The table is built on the first call. Codes below kOpcodeLimit that are missing from kOperations
// have no handler, and neither do codes at or above it.
ScriptMachine::Handler ScriptMachine::HandlerFor(std::uint16_t code) {
    // The table indexed by code, made once.
    static const auto byCode = [] {
        std::array<Handler, kOpcodeLimit> handlers{};
        for (const Operation& operation : kOperations) {
            handlers[static_cast<std::size_t>(operation.code)] = operation.handler;
        }
        return handlers;
    }();
    return code < byCode.size() ? byCode[code] : nullptr;
}

// Unknown codes stop the script with an invalid opcode error naming m_current.
void ScriptMachine::Execute(const Command& command) {
    const Handler handler = HandlerFor(command.code);
    if (handler == nullptr) {
        Fail(kErrorInvalidOpcode);
        return;
    }
    (this->*handler)(command);
}

// ---- Registers ----

// read *ADDRESS DEST WIDTH
void ScriptMachine::ReadRegister(const Command& command) {
    // A direct address is itself the register number and is not read from data. Any other kind is
    // evaluated, so a variable supplies the address stored in it. Only a width of 1 gives an 8-bit
    // access; every other width, even one omitted and read as 0, gives 16 bits.
    const Param& address = command.params[0];
    std::uint32_t value = 0;
    std::uint32_t width = 0;
    if ((address.kind == kKindDirect || Value(address, &value)) && Value(command.params[2], &width)) {
        RegisterAccess(Lo(address.kind == kKindDirect ? address.value : value), true, width == 1,
                       command.params[1]);
    }
}

// write SOURCE *ADDRESS WIDTH
void ScriptMachine::WriteRegister(const Command& command) {
    // As for read, with the source first and the address second; only the low byte of the address
    // is used.
    const Param& address = command.params[1];
    std::uint32_t value = 0;
    std::uint32_t width = 0;
    if ((address.kind == kKindDirect || Value(address, &value)) && Value(command.params[2], &width)) {
        RegisterAccess(Lo(address.kind == kKindDirect ? address.value : value), false, width == 1,
                       command.params[0]);
    }
}

// register ADDRESS #MODE DATA
void ScriptMachine::AccessRegister(const Command& command) {
    // Bit 0 of MODE selects a read and bit 1 an 8-bit access: mode 3 is an 8-bit read, and mode 0
    // a 16-bit write.
    std::uint32_t address = 0;
    std::uint32_t mode = 0;
    if (Value(command.params[0], &address) && Value(command.params[1], &mode)) {
        RegisterAccess(Lo(address), (mode & 1) != 0, (mode & 2) != 0, command.params[2]);
    }
}

// With no target at the selected device, a read gives 0 and a write is dropped. The access is
// still recorded, and a read still stores its value.
void ScriptMachine::RegisterAccess(std::uint8_t address, bool read, bool eightBit, const Param& data) {
    Target* target = m_firmware.TargetAt(m_device);
    const int bytes = eightBit ? 1 : 2;
    if (read) {
        std::uint16_t value = 0;
        if (target != nullptr) {
            // The device model is asked first, so a register it derives is current before it is
            // read.
            m_firmware.ReadFromDevice(*target, address);
            value = target->registers[address];
        }
        if (eightBit) {
            value &= 0xFF;
        }
        m_firmware.RecordAccess(m_device, true, address, value, bytes);
        (void)Store(data, value);
        return;
    }
    std::uint32_t source = 0;
    if (!Value(data, &source)) {
        return;
    }
    const auto value = static_cast<std::uint16_t>(eightBit ? source & 0xFF : source & 0xFFFF);
    if (target != nullptr) {
        // TargetWritten runs after the value is in place, so the chip's read-back registers follow
        // the new value.
        target->registers[address] = value;
        Firmware::TargetWritten(*target, address);
    }
    m_firmware.RecordAccess(m_device, false, address, value, bytes);
}

// device NUMBER
void ScriptMachine::SelectDevice(const Command& command) {
    std::uint32_t device = 0;
    if (Value(command.params[0], &device)) {
        // Only the low byte is kept, and it is not checked until a register access looks it up.
        m_device = Lo(device);
    }
}

// getdevice DEST
void ScriptMachine::GetDevice(const Command& command) {
    (void)Store(command.params[0], m_device);
}

// ---- Files and dialogs on the host ----

// fopenr "file" "format" [COUNT]
void ScriptMachine::OpenForReading(const Command& command) {
    const Param& count = command.params[2];
    // The destination for the count is resolved before anything is sent, so a bad location fails
    // without a request going to the host.
    m_answerStore = Present(count.kind);
    if (m_answerStore && !Location(count, &m_answerLocation)) {
        return;
    }
    // Any earlier read file is dropped. The script then waits for opcode 20, which opens the new
    // one with the host's count.
    m_readFile.Close();
    Send({kFrame, kRequestOpenRead, Lo(command.params[0].value), Lo(command.params[1].value)});
    m_wait = Wait::kOpenCount;
}

// fopenw "file" [RATE] [CHANNELS]
void ScriptMachine::OpenForWriting(const Command& command) {
    std::uint32_t rate = 0;
    // The channel count defaults to 1 when omitted. The rate goes as three bytes, so bits above 23
    // are dropped. Nothing waits for an answer.
    std::uint32_t channels = 1;
    const Param& channelsParam = command.params[2];
    if (!Value(command.params[1], &rate) ||
        (Present(channelsParam.kind) && !Value(channelsParam, &channels))) {
        return;
    }
    Send({kFrame, kRequestOpenWrite, Lo(command.params[0].value), static_cast<std::uint8_t>(rate >> 16),
          Hi(rate), Lo(rate), Lo(channels)});
}

// filer DEST
void ScriptMachine::ReadItem(const Command& command) {
    // One item into the destination, possibly after waiting for the host to send more.
    FileRead(command, false);
}

// filercs *LOCATION COUNT
void ScriptMachine::ReadItems(const Command& command) {
    // COUNT items into consecutive data words starting at LOCATION.
    FileRead(command, true);
}

// filerc DEST
void ScriptMachine::ItemsLeft(const Command& command) {
    (void)Store(command.params[0],
                static_cast<std::uint16_t>(std::min<std::uint32_t>(m_readFile.Left(), 0xFFFF)));
}

// waitfile COUNT
void ScriptMachine::WaitFile(const Command& command) {
    std::uint32_t count = 0;
    if (!Value(command.params[0], &count)) {
        return;
    }
    // Asks only for what the file can still give and the buffer can hold: a count of 100 with 40
    // items left asks for 40. Because a request runs the command again on arrival, it repeats
    // until enough is buffered or the file has ended.
    const std::size_t wanted = std::min<std::size_t>({count, m_readFile.Left(), kFileBufferWords});
    if (m_readFile.Buffered() < wanted && !m_readFile.Ended()) {
        RequestItems();
    }
}

// filew "format" [VALUE]
void ScriptMachine::WriteItem(const Command& command) {
    std::uint32_t value = 0;
    if (Value(command.params[1], &value)) {
        // Sent without waiting; the value goes as 16 bits.
        SendRequest(kRequestWriteItem, Lo(command.params[0].value), static_cast<std::uint16_t>(value));
    }
}

// disp "text" [VALUE]
void ScriptMachine::ShowText(const Command& command) {
    std::uint32_t value = 0;
    if (Value(command.params[1], &value)) {
        SendRequest(kRequestText, Lo(command.params[0].value), static_cast<std::uint16_t>(value));
    }
}

// dialog "text" [VALUE]
void ScriptMachine::ShowMessage(const Command& command) {
    // Waits until the host resumes, and stores nothing.
    std::uint32_t value = 0;
    if (Value(command.params[1], &value)) {
        m_answerStore = false;
        SendRequest(kRequestMessage, Lo(command.params[0].value), static_cast<std::uint16_t>(value));
        m_wait = Wait::kAnswer;
    }
}

// dialogyesno "text" DEST, dialogentry "text" DEST
void ScriptMachine::AskForValue(const Command& command) {
    // The destination's current value goes to the host as the starting answer; the host's answer
    // is stored back there when it resumes.
    if (!Location(command.params[1], &m_answerLocation)) {
        return;
    }
    m_answerStore = true;
    const bool yesNo = command.code == static_cast<std::uint16_t>(Opcode::kDialogYesNo);
    SendRequest(yesNo ? kRequestYesNo : kRequestEntry, Lo(command.params[0].value), m_data[m_answerLocation]);
    m_wait = Wait::kAnswer;
}

// cls
void ScriptMachine::ClearResults(const Command& /*command*/) {
    // Two bytes only, with no argument and no wait.
    Send({kFrame, kRequestClear});
}

// ---- Arithmetic ----

// copy, add, sub, and, or, xor, lsr, lsl, asr, asl, ones: SOURCE DEST
void ScriptMachine::Arithmetic(const Command& command) {
    // Results keep 16 bits. copy and ones write DEST without reading it; the others read DEST,
    // combine, and write back.
    std::uint32_t source = 0;
    if (!Value(command.params[0], &source)) {
        return;
    }
    const auto code = static_cast<Opcode>(command.code);
    if (code == Opcode::kCopy) {
        (void)Store(command.params[1], static_cast<std::uint16_t>(source));
        return;
    }
    if (code == Opcode::kOnes) {
        (void)Store(command.params[1], static_cast<std::uint16_t>(std::popcount(source & 0xFFFF)));
        return;
    }
    std::uint32_t location = 0;
    if (!Location(command.params[1], &location)) {
        return;
    }
    // DEST is resolved once, so an indexed inc or dec destination steps its index once, and the
    // result goes back to the same location.
    const std::uint32_t d = m_data[location];
    std::uint32_t result = 0;
    switch (code) {
        case Opcode::kAdd:
            // Wraps at 16 bits on the store: 0xFFFF + 2 stores 0x0001, and 0 − 1 stores 0xFFFF.
            result = d + source;
            break;
        case Opcode::kSub:
            result = d - source;
            break;
        case Opcode::kAnd:
            result = d & source;
            break;
        case Opcode::kOr:
            result = d | source;
            break;
        case Opcode::kXor:
            result = d ^ source;
            break;
        case Opcode::kLsr:
            // A shift of 16 or more clears the word instead of shifting a 32-bit value past its
            // width.
            result = source >= 16 ? 0 : d >> source;
            break;
        case Opcode::kAsr: {
            const auto signedValue = static_cast<std::int16_t>(d);
            // The shift is capped at 15, so a negative word becomes all ones: 0x8000 shifted by 20
            // gives 0xFFFF.
            result = static_cast<std::uint16_t>(signedValue >> std::min<std::uint32_t>(source, 15));
            break;
        }
        default:  // lsl, asl
            // Bits shifted above bit 15 are dropped on the store: 0x4001 shifted by 2 stores
            // 0x0004.
            result = source >= 16 ? 0 : d << source;
            break;
    }
    (void)StoreAt(location, static_cast<std::uint16_t>(result));
}

// ---- Jumps and calls ----

// jmp LABEL (also jmpc A B LABEL written without a comparison)
void ScriptMachine::Jump(const Command& command) {
    const Param& p1 = command.params[0];
    const Param& p3 = command.params[2];
    std::uint32_t target = 0;
    // The label is taken from the third parameter when the first is not a label but the third is;
    // otherwise the first parameter must be the label.
    if (JumpTarget(p1.kind != kKindLabel && p3.kind == kKindLabel ? p3 : p1, &target)) {
        m_pc = target;
    }
}

// jsr LABEL (also jsrc A B LABEL written without a comparison)
void ScriptMachine::CallLabel(const Command& command) {
    const Param& p1 = command.params[0];
    const Param& p3 = command.params[2];
    std::uint32_t target = 0;
    if (JumpTarget(p1.kind != kKindLabel && p3.kind == kKindLabel ? p3 : p1, &target)) {
        (void)Call(target);
    }
}

// jmpc A OP B LABEL
void ScriptMachine::JumpIf(const Command& command) {
    Conditional(command, false);
}

// jsrc A OP B LABEL
void ScriptMachine::CallIf(const Command& command) {
    Conditional(command, true);
}

// The first two parameters are compared and the third is the label; the comparison itself comes
// from the opcode.
void ScriptMachine::Conditional(const Command& command, bool call) {
    std::uint32_t a = 0;
    std::uint32_t b = 0;
    std::uint32_t target = 0;
    if (!Value(command.params[0], &a) || !Value(command.params[1], &b)) {
        return;
    }
    // The codes of each range run through the comparisons in the order of Condition.
    const auto code = static_cast<Opcode>(command.code);
    const auto after = [&command](Opcode first, Condition base) {
        return static_cast<Condition>(static_cast<int>(base) + command.code - static_cast<int>(first));
    };
    // Codes up to kJumpIfNotXor count from kJumpIfEqual, and codes up to kCallIfOr count from
    // kCallIfEqual. The rest count from kCallIfXor, so the code one above kCallIfXor gives
    // kNotAnd.
    Condition condition = after(Opcode::kCallIfXor, Condition::kXor);
    if (code <= Opcode::kJumpIfNotXor) {
        condition = after(Opcode::kJumpIfEqual, Condition::kEqual);
    } else if (code <= Opcode::kCallIfOr) {
        condition = after(Opcode::kCallIfEqual, Condition::kEqual);
    }
    // The label is checked only when the condition holds, so a bad label on a branch not taken
    // raises no error.
    if (!Holds(condition, a, b) || !JumpTarget(command.params[2], &target)) {
        return;
    }
    if (call) {
        (void)Call(target);
    } else {
        m_pc = target;
    }
}

// return
void ScriptMachine::ReturnFromCall(const Command& /*command*/) {
    // A return with an empty stack stops the script with an underflow error.
    if (m_stack.empty()) {
        Fail(kErrorStackUnderflow);
        return;
    }
    m_pc = m_stack.back();
    m_stack.pop_back();
}

// rfi: back where the interrupt came; a delay it interrupted goes on for what is left of it.
void ScriptMachine::ReturnFromInterrupt(const Command& command) {
    // Checked here as well, so the timer does not leave its interrupt when the return fails.
    if (m_stack.empty()) {
        Fail(kErrorStackUnderflow);
        return;
    }
    ReturnFromCall(command);
    m_timer.LeaveInterrupt();
    // The delay keeps its first deadline. If that deadline passed during the handler, the script
    // simply goes on.
    if (std::exchange(m_delayInterrupted, false) && SteadyClock::now() < m_delayUntil) {
        m_wait = Wait::kDelay;
    }
}

// stop
void ScriptMachine::StopScript(const Command& /*command*/) {
    // The end message names the stop command itself.
    SendEnd(kEndFinished, m_current);
    Stop();
}

// djnz DEST LABEL
void ScriptMachine::DecrementAndJump(const Command& command) {
    std::uint32_t location = 0;
    if (!Location(command.params[0], &location)) {
        return;
    }
    // Wraps at 16 bits: 1 becomes 0 and falls through, while 0 becomes 0xFFFF and loops again.
    const auto left = static_cast<std::uint16_t>(m_data[location] - 1);
    std::uint32_t target = 0;
    // The new count is stored before the label is checked, and the label is checked only when a
    // jump is due.
    if (StoreAt(location, left) && left != 0 && JumpTarget(command.params[1], &target)) {
        m_pc = target;
    }
}

// ---- Time ----

// delay MILLISECONDS
void ScriptMachine::Delay(const Command& command) {
    std::uint32_t milliseconds = 0;
    if (Value(command.params[0], &milliseconds)) {
        // Milliseconds become microseconds. The delay runs on the steady clock from when the
        // command executes, not from m_busyUntil.
        StartDelay(std::chrono::microseconds(milliseconds) * 1000);
    }
}

// microdelay MICROSECONDS
void ScriptMachine::MicroDelay(const Command& command) {
    std::uint32_t microseconds = 0;
    if (Value(command.params[0], &microseconds)) {
        StartDelay(std::chrono::microseconds(microseconds));
    }
}

void ScriptMachine::StartDelay(std::chrono::microseconds duration) {
    // A new delay replaces the deadline. ReturnFromInterrupt also compares against this deadline.
    m_delayUntil = SteadyClock::now() + duration;
    m_wait = Wait::kDelay;
}

// gettime DEST
void ScriptMachine::GetTime(const Command& command) {
    // Milliseconds since Start plus the offset settime set, cut to 16 bits, so the value wraps
    // every 65.536 s.
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - m_started).count();
    (void)Store(command.params[0], static_cast<std::uint16_t>(elapsed + m_timeOffsetMs));
}

// settime VALUE
void ScriptMachine::SetTime(const Command& command) {
    std::uint32_t value = 0;
    if (Value(command.params[0], &value)) {
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - m_started).count();
        // The offset makes gettime return VALUE at this moment: 5000 ms elapsed with VALUE 100
        // gives −4900.
        m_timeOffsetMs = static_cast<std::int64_t>(value & 0xFFFF) - elapsed;
    }
}

// settimer MILLISECONDS
void ScriptMachine::SetTimer(const Command& command) {
    std::uint32_t period = 0;
    if (Value(command.params[0], &period)) {
        // The period is passed on as given; the timer decides what it does with it.
        m_timer.SetPeriod(period);
    }
}

// starttimer
void ScriptMachine::StartTimer(const Command& /*command*/) {
    // Timing starts from now.
    m_timer.Start(SteadyClock::now());
}

// stoptimer
void ScriptMachine::StopTimer(const Command& /*command*/) {
    m_timer.Stop();
}

// setvect NUMBER LABEL
void ScriptMachine::SetVector(const Command& command) {
    std::uint32_t number = 0;
    std::uint32_t target = 0;
    // The label must be valid, or the vector is left as it was and the script stops.
    if (Value(command.params[0], &number) && JumpTarget(command.params[1], &target)) {
        m_timer.SetVector(number, target);
    }
}

// intson
void ScriptMachine::InterruptsOn(const Command& /*command*/) {
    // The timer also needs a period, a start and a vector before CheckTimer can call anything.
    m_timer.SetInterrupts(true);
}

// intsoff
void ScriptMachine::InterruptsOff(const Command& /*command*/) {
    m_timer.SetInterrupts(false);
}

// ---- Ports ----

// port NUMBER
void ScriptMachine::SelectPort(const Command& command) {
    std::uint32_t port = 0;
    if (Value(command.params[0], &port)) {
        // Only the low byte is kept, and it is not checked until a port command looks it up.
        m_port = Lo(port);
    }
}

// portr MASK: outputs as written, inputs at their levels
void ScriptMachine::ReadPort(const Command& command) {
    std::uint32_t mask = 0;
    if (Port* port = SelectedPort(command, &mask); port != nullptr) {
        // A set config bit makes that line an input: the output bits come from the written value,
        // the input bits from the firmware's levels. Config 0x00FF with value 0xAB00 and inputs
        // 0x0012 gives 0xAB12 before the mask.
        const auto levels = static_cast<std::uint16_t>((port->value & ~port->config) |
                                                       (m_firmware.InputLevels(m_port) & port->config));
        // getport later reads this latch, not the port itself.
        m_portLatch = static_cast<std::uint16_t>(levels & mask);
    }
}

// portw VALUE
void ScriptMachine::WritePort(const Command& command) {
    std::uint32_t value = 0;
    if (Port* port = SelectedPort(command, &value); port != nullptr) {
        const std::uint16_t before = port->value;
        // The whole 16-bit value is written. The previous value goes to PortWritten, so changes
        // between before and after, such as an edge on a line, can be acted on.
        port->value = static_cast<std::uint16_t>(value);
        m_firmware.PortWritten(m_port, before);
    }
}

// portc CONFIGURATION
void ScriptMachine::ConfigurePort(const Command& command) {
    std::uint32_t configuration = 0;
    if (Port* port = SelectedPort(command, &configuration); port != nullptr) {
        // Changing the configuration alone does not call PortWritten.
        port->config = static_cast<std::uint16_t>(configuration);
    }
}

// getport DEST
void ScriptMachine::GetPort(const Command& command) {
    (void)Store(command.params[0], m_portLatch);
}

// ---- Debug output and the uplink ----

// logon
void ScriptMachine::LogOn(const Command& /*command*/) {
    // From now on every StoreAt also sends a debug request.
    m_debugLog = true;
}

// logoff
void ScriptMachine::LogOff(const Command& /*command*/) {
    m_debugLog = false;
}

// waituplink BYTES
void ScriptMachine::WaitUplink(const Command& command) {
    std::uint32_t bytes = 0;
    if (!Value(command.params[0], &bytes)) {
        return;
    }
    // A request larger than the whole buffer could never be met, so it fails instead of waiting;
    // otherwise MayRun holds the script until there is room.
    if (bytes > kUplinkBufferBytes) {
        Fail(kErrorUplinkSpace);
        return;
    }
    m_uplinkNeed = bytes;
    m_wait = Wait::kUplink;
}

// ---- The read file ----

bool ScriptMachine::EnsureItem(bool* available) {
    // True means the answer is known: an item is buffered, or the file has nothing more. False
    // means a request went out and the command will run again.
    if (m_readFile.Buffered() != 0) {
        *available = true;
        return true;
    }
    // No item is buffered and none will come, so the caller reports the end of the file.
    if (m_readFile.Exhausted()) {
        *available = false;
        return true;
    }
    RequestItems();
    return false;
}

// Asks the host for as many items as the file buffer has room for, and runs the command again once they
// are in.
void ScriptMachine::RequestItems() {
    const std::uint32_t wanted = m_readFile.Wanted();
    // When the buffer wants no items, nothing is asked and no wait begins.
    if (wanted == 0) {
        return;
    }
    Send({kFrame, kRequestReadItems, static_cast<std::uint8_t>(wanted >> 24),
          static_cast<std::uint8_t>(wanted >> 16), Hi(wanted), Lo(wanted)});
    m_readFile.Requested(wanted);
    m_wait = Wait::kFileData;
    // Setting the pc back runs the same command again once the items arrive. m_progress keeps the
    // count of items it has already handled.
    m_pc = m_current;
}

// m_progress carries the items already stored across reruns, and it is reset to 0 when the command
// finishes or fails. A filercs count of 0 stores nothing.
void ScriptMachine::FileRead(const Command& command, bool many) {
    if (!m_readFile.IsOpen()) {
        Fail(kErrorPastEndOfFile);
        return;
    }
    std::uint32_t count = 1;
    std::uint32_t base = 0;
    // For filercs, the location is the first parameter and the count the second. The count is read
    // first and the base location resolved after it, on every rerun.
    if (many && (!Value(command.params[1], &count) || !Location(command.params[0], &base))) {
        return;
    }
    while (m_progress < count) {
        bool available = false;
        if (!EnsureItem(&available)) {
            return;
        }
        if (!available) {
            m_progress = 0;
            Fail(kErrorPastEndOfFile);
            return;
        }
        const std::uint16_t item = m_readFile.Take();
        // filer resolves its destination afresh for each item; filercs stores at base plus the
        // items done so far.
        const bool stored = many ? StoreAt(base + m_progress, item) : Store(command.params[0], item);
        if (!stored) {
            m_progress = 0;
            return;
        }
        ++m_progress;
    }
    m_progress = 0;
}

// ---- Static buffers ----

// bufcfg SIZE0 [SIZE1]
void ScriptMachine::ConfigureBuffers(const Command& command) {
    std::uint32_t size0 = 0;
    std::uint32_t size1 = 0;
    // An omitted second size reads as 0.
    if (!Value(command.params[0], &size0) || !Value(command.params[1], &size1)) {
        return;
    }
    if (!m_buffers.Configure(size0, size1)) {
        Fail(kErrorBufferAllocation);
    }
}

// bufopenr NUMBER [FILL]
void ScriptMachine::OpenBufferForReading(const Command& command) {
    StaticBuffer* buffer = BufferOf(command);
    if (buffer == nullptr) {
        return;
    }
    // After opening, the buffer's fill is stored for the script when a destination is given.
    buffer->OpenForReading();
    if (Present(command.params[1].kind)) {
        (void)Store(command.params[1], static_cast<std::uint16_t>(buffer->fill));
    }
}

// bufopenw NUMBER [SIZE]
void ScriptMachine::OpenBufferForWriting(const Command& command) {
    StaticBuffer* buffer = BufferOf(command);
    if (buffer == nullptr) {
        return;
    }
    // After opening, the buffer's full size is stored for the script when a destination is given.
    buffer->OpenForWriting();
    if (Present(command.params[1].kind)) {
        (void)Store(command.params[1], static_cast<std::uint16_t>(buffer->words.size()));
    }
}

// bufread NUMBER DEST [COUNT]
void ScriptMachine::ReadBuffer(const Command& command) {
    StaticBuffer* buffer = BufferOf(command);
    if (buffer == nullptr) {
        return;
    }
    const Param& p2 = command.params[1];
    const Param& p3 = command.params[2];
    std::uint32_t count = 1;
    std::uint32_t location = 0;
    // COUNT defaults to 1. The destination is resolved once, and the words go to consecutive
    // locations from it.
    if ((Present(p3.kind) && !Value(p3, &count)) || !Location(p2, &location)) {
        return;
    }
    if (buffer->mode != StaticBuffer::Mode::kReading) {
        Fail(kErrorBufferNotReading);
        return;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        // Words read before an error stays in place; the read stops at the first word past the
        // end.
        if (!buffer->CanRead()) {
            Fail(kErrorBufferReadPastEnd);
            return;
        }
        if (!StoreAt(location + i, buffer->Read())) {
            return;
        }
    }
}

// bufwrite NUMBER SOURCE [COUNT]
void ScriptMachine::WriteBuffer(const Command& command) {
    StaticBuffer* buffer = BufferOf(command);
    if (buffer == nullptr) {
        return;
    }
    const Param& p2 = command.params[1];
    const Param& p3 = command.params[2];
    std::uint32_t count = 1;
    if (Present(p3.kind) && !Value(p3, &count)) {
        return;
    }
    if (buffer->mode != StaticBuffer::Mode::kWriting) {
        Fail(kErrorBufferNotWriting);
        return;
    }
    std::uint32_t location = 0;
    std::uint32_t constant = 0;
    // A memory source copies the run from its location onward; a constant is written COUNT times,
    // so bufwrite 0 #7 3 writes 7 three times.
    const bool fromMemory = IsMemory(p2.kind);
    if (fromMemory ? !Location(p2, &location) : !Value(p2, &constant)) {
        return;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!buffer->CanWrite()) {
            Fail(kErrorBufferWritePastEnd);
            return;
        }
        // Each word of a copied run is checked on its own; words written before an out-of-range
        // word stay in the buffer.
        if (fromMemory && location + i >= m_data.size()) {
            Fail(kErrorDataIndex);
            return;
        }
        buffer->Write(fromMemory ? m_data[location + i] : static_cast<std::uint16_t>(constant));
    }
}

// filetobuf NUMBER: the buffer filled from the read file (fewer words when the file ends), open for reading
void ScriptMachine::FileToBuffer(const Command& command) {
    StaticBuffer* buffer = BufferOf(command);
    if (buffer == nullptr) {
        return;
    }
    if (!m_readFile.IsOpen()) {
        Fail(kErrorPastEndOfFile);
        return;
    }
    // Filling continues from m_progress, so a rerun after waiting for the host picks up where it
    // stopped. The end of the file just ends the filling early.
    while (m_progress < buffer->words.size()) {
        bool available = false;
        if (!EnsureItem(&available)) {
            return;
        }
        if (!available) {
            break;
        }
        buffer->words[m_progress++] = m_readFile.Take();
    }
    // The buffer gets the number of words actually loaded.
    buffer->Loaded(m_progress);
    m_progress = 0;
}

// buftofile NUMBER "format": the words written into the buffer go to the host in requests of at most 126
// words, each answered with opcode 33 before the next.
void ScriptMachine::BufferToFile(const Command& command) {
    StaticBuffer* buffer = BufferOf(command);
    if (buffer == nullptr) {
        return;
    }
    // The chunk is the rest of the fill, capped at 126 words. A fill of 300 goes as 126, 126 and
    // 48; an empty buffer sends nothing and does not wait.
    const std::size_t chunk =
        std::min(kMaxBufferChunk, buffer->fill - std::min(buffer->fill, std::size_t{m_progress}));
    if (chunk == 0) {
        m_progress = 0;
        return;
    }
    std::vector<std::uint8_t> frame{kFrame, kRequestBufferToFile, Lo(command.params[1].value), Hi(chunk),
                                    Lo(chunk)};
    for (std::size_t i = 0; i < chunk; ++i) {
        const std::uint16_t word = buffer->words[m_progress + i];
        frame.push_back(Hi(word));
        frame.push_back(Lo(word));
    }
    // The frame is 5 + 2 × chunk bytes: a format index, the word count, and the words, each high
    // byte first.
    Emit(frame.data(), frame.size());
    m_progress += static_cast<std::uint32_t>(chunk);
    // While words remain, the pc is set back, so after the acknowledgement the command runs again
    // with the next chunk.
    if (m_progress < buffer->fill) {
        m_pc = m_current;
    } else {
        m_progress = 0;
    }
    // The acknowledgement is awaited after the last chunk too, before the script goes on.
    m_wait = Wait::kBufferAck;
}

}  // namespace ts8840::sim
