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

constexpr std::uint8_t kFrame = 0x7E;

// Host to kit.
constexpr std::uint8_t kFirstCommand = 8;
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
constexpr std::uint8_t kRequestEnd = 12;
constexpr std::uint8_t kRequestError = 13;
constexpr std::uint8_t kRequestBufferToFile = 24;
constexpr std::uint8_t kRequestYesNo = 25;
constexpr std::uint8_t kRequestEntry = 26;
constexpr std::uint8_t kRequestDebug = 27;

constexpr std::uint8_t kEndFinished = 0;
constexpr std::uint8_t kEndAborted = 1;

// Run-time error codes.
constexpr std::uint8_t kErrorPcOutOfRange = 1;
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
constexpr std::uint8_t kKindImmediate = 1;
constexpr std::uint8_t kKindVariable = 2;
constexpr std::uint8_t kKindIndexed = 3;
constexpr std::uint8_t kKindIndexedInc = 4;
constexpr std::uint8_t kKindIndexedDec = 5;
constexpr std::uint8_t kKindString = 6;
constexpr std::uint8_t kKindLabel = 7;
constexpr std::uint8_t kKindNone = 9;
constexpr std::uint8_t kKindLong = 11;

constexpr std::size_t kCommandWords = 7;
constexpr std::size_t kCommandBytes = 2 * kCommandWords;
constexpr std::size_t kMaxBufferChunk = 126;  // words of one buffer-to-file request
constexpr std::size_t kSliceCommands = 2048;
constexpr std::size_t kWiredBacklogLimit = 1u << 20;
constexpr auto kCommandTime = std::chrono::microseconds(1);
constexpr auto kMaxRunAhead = std::chrono::milliseconds(1);
constexpr auto kBacklogPoll = std::chrono::milliseconds(1);
// A timed wait sleeps in steps of at most this, looking at the machine's state between them.
constexpr auto kLongestSleep = std::chrono::milliseconds(5);

std::uint16_t Word(const std::uint8_t* bytes) {
    return static_cast<std::uint16_t>((bytes[0] << 8) | bytes[1]);
}

std::uint8_t Hi(std::uint32_t value) {
    return static_cast<std::uint8_t>(value >> 8);
}

std::uint8_t Lo(std::uint32_t value) {
    return static_cast<std::uint8_t>(value);
}

bool Present(std::uint8_t kind) {
    return kind != kKindNone;
}

bool IsMemory(std::uint8_t kind) {
    return kind == kKindDirect || (kind >= kKindVariable && kind <= kKindIndexedDec);
}

// Condition codes 0 to 11 of conditional jumps and calls.
bool Holds(int condition, std::uint32_t a, std::uint32_t b) {
    switch (condition) {
        case 0:
            return a == b;
        case 1:
            return a != b;
        case 2:
            return a > b;
        case 3:
            return a < b;
        case 4:
            return a >= b;
        case 5:
            return a <= b;
        case 6:
            return (a & b) != 0;
        case 7:
            return (a | b) != 0;
        case 8:
            return (a ^ b) != 0;
        case 9:
            return (a & b) == 0;
        case 10:
            return (a | b) == 0;
        default:
            return (a ^ b) == 0;
    }
}

}  // namespace

ScriptMachine::ScriptMachine(Firmware& firmware, KitOutput& output)
    : m_firmware(firmware), m_output(output), m_data(kDataWords, 0) {
    m_vectors.fill(-1);
}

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

std::uint16_t ScriptMachine::DataWord(std::uint32_t location) const {
    return location < m_data.size() ? m_data[location] : 0;
}

void ScriptMachine::Reset() {
    Stop();
    m_program.clear();
    std::fill(m_data.begin(), m_data.end(), std::uint16_t{0});
}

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
            if (m_program.size() >= kMaxCommands) {
                return;
            }
            Command command;
            command.code = Word(payload);
            for (std::size_t i = 0; i < command.params.size(); ++i) {
                const std::uint16_t kindWord = Word(payload + 2 + 4 * i);
                command.params[i].kind = static_cast<std::uint8_t>(kindWord & 0xF);
                command.params[i].ext = static_cast<std::uint16_t>(kindWord >> 4);
                command.params[i].value = Word(payload + 4 + 4 * i);
            }
            m_program.push_back(command);
            return;
        }
        case kDataPair: {
            const std::uint16_t location = Word(payload);
            if (location < m_data.size()) {
                m_data[location] = Word(payload + 2);
            }
            return;
        }
        case kStartScript:
            if (!m_running) {
                Start();
            }
            return;
        case kStopScript:
            if (m_running) {
                SendEnd(kEndAborted, m_current);
                Stop();
            }
            return;
        case kResume:
            if (m_running && m_wait == Wait::kAnswer) {
                if (m_answerStore) {
                    (void)StoreAt(m_answerLocation, Word(payload));
                }
                Resume();
            }
            return;
        case kOpenCount:
            if (m_running && m_wait == Wait::kOpenCount) {
                m_readOpen = true;
                m_readTotal = (std::uint32_t{Word(payload)} << 16) | Word(payload + 2);
                if (m_answerStore) {
                    (void)StoreAt(m_answerLocation,
                                  static_cast<std::uint16_t>(std::min<std::uint32_t>(m_readTotal, 0xFFFF)));
                }
                Resume();
            }
            return;
        case kFileBlock:
        case kLastFileBlock: {
            if (!m_running || m_wait != Wait::kFileData) {
                return;
            }
            const std::size_t words = (length - 2) / 2;
            if (words > m_requested) {
                Fail(kErrorReadBufferOverflow);
                return;
            }
            for (std::size_t i = 0; i < words; ++i) {
                m_readBuffer.push_back(Word(payload + 2 + 2 * i));
            }
            m_requested -= static_cast<std::uint32_t>(words);
            if (opcode == kLastFileBlock) {
                m_readEnded = true;
                m_requested = 0;
            }
            if (m_requested == 0) {
                Resume();
            }
            return;
        }
        case kBufferAck:
            if (m_running && m_wait == Wait::kBufferAck) {
                Resume();
            }
            return;
        default:
            return;
    }
}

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
    m_readOpen = false;
    m_readTotal = 0;
    m_readConsumed = 0;
    m_readBuffer.clear();
    m_readEnded = false;
    m_requested = 0;
    m_progress = 0;
    m_buffers = {};
    m_interruptsOn = false;
    m_inInterrupt = false;
    m_delayInterrupted = false;
    m_timerRunning = false;
    m_timerPeriodMs = 0;
    m_vectors.fill(-1);
    m_injectedError = static_cast<std::uint8_t>(m_firmware.m_settings.scriptError);
    if (!m_thread.joinable()) {
        m_kitMutex = &m_output.KitMutex();
        m_thread = std::thread(&ScriptMachine::ThreadLoop, this);
    }
    m_wake.notify_all();
}

void ScriptMachine::Stop() {
    m_running = false;
    m_wait = Wait::kNone;
    m_wake.notify_all();
}

void ScriptMachine::Resume() {
    m_wait = Wait::kNone;
    m_wake.notify_all();
}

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

void ScriptMachine::Emit(const std::uint8_t* bytes, std::size_t count) {
    m_output.Emit(bytes, count);
    m_sliceBytes += count;
}

void ScriptMachine::SendRequest(std::uint8_t opcode, std::uint8_t first, std::uint16_t value) {
    Send({kFrame, opcode, first, Hi(value), Lo(value)});
}

// ---- The machine's thread ----

void ScriptMachine::ThreadLoop() {
    std::unique_lock<std::mutex> lock(*m_kitMutex);
    while (!m_exit) {
        SteadyClock::time_point wakeAt{};
        if (!m_running) {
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
                std::this_thread::sleep_until(std::min(wakeAt, SteadyClock::now() + kLongestSleep));
                lock.lock();
            }
            continue;
        }
        m_output.KitThreadBegin();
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
                if (!TimerCanFire()) {
                    *wakeAt = m_delayUntil;
                    return false;
                }
                if (now < m_timerNext) {
                    *wakeAt = std::min(m_delayUntil, m_timerNext);
                    return false;
                }
                // The timer interrupts the delay; after its rfi the delay goes on for what is left of it.
                m_delayInterrupted = true;
            }
            m_wait = Wait::kNone;
            break;
        case Wait::kUplink: {
            const UplinkState uplink = m_output.Uplink();
            if (uplink.backlogBytes + m_uplinkNeed > kUplinkBufferBytes) {
                *wakeAt = now + kBacklogPoll;
                return false;
            }
            m_wait = Wait::kNone;
            break;
        }
        case Wait::kAnswer:
        case Wait::kOpenCount:
        case Wait::kFileData:
        case Wait::kBufferAck:
            return false;
    }
    if (m_busyUntil > now + kMaxRunAhead) {
        *wakeAt = m_busyUntil;
        return false;
    }
    // The kit's uplink buffer: with the wire model it holds what the line has not sent yet, and the machine
    // fills it again once it is half empty; without, it holds what the host has not read yet.
    const UplinkState uplink = m_output.Uplink();
    if (uplink.wireModel) {
        const std::int64_t bufferNs = static_cast<std::int64_t>(kUplinkBufferBytes) * uplink.byteNs;
        const std::int64_t queuedNs = std::max<std::int64_t>(uplink.lineFreeNs - uplink.nowNs, 0);
        if (queuedNs > bufferNs / 2) {
            *wakeAt = m_output.SteadyTimeAt(uplink.lineFreeNs - bufferNs / 2);
            return false;
        }
        if (uplink.backlogBytes >= kWiredBacklogLimit) {
            *wakeAt = now + kBacklogPoll;
            return false;
        }
        m_sliceBudget = uplink.byteNs > 0 ? static_cast<std::size_t>((bufferNs - queuedNs) / uplink.byteNs)
                                          : kUplinkBufferBytes;
        return true;
    }
    if (uplink.backlogBytes >= kUplinkBufferBytes) {
        *wakeAt = now + kBacklogPoll;
        return false;
    }
    m_sliceBudget = kUplinkBufferBytes - uplink.backlogBytes;
    return true;
}

void ScriptMachine::RunSlice() {
    const auto start = SteadyClock::now();
    std::size_t executed = 0;
    m_sliceBytes = 0;
    // A slice ends once it has filled the room its uplink buffer had.
    while (m_running && m_wait == Wait::kNone && executed < kSliceCommands && m_sliceBytes < m_sliceBudget) {
        CheckTimer();
        if (!m_running) {
            break;
        }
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
        const Command command = m_program[m_pc++];
        Execute(command);
        ++executed;
    }
    m_busyUntil = std::max(m_busyUntil, start) + kCommandTime * static_cast<std::int64_t>(executed);
}

bool ScriptMachine::TimerCanFire() const {
    return m_timerRunning && m_interruptsOn && !m_inInterrupt && m_vectors[0] >= 0;
}

void ScriptMachine::CheckTimer() {
    if (!TimerCanFire()) {
        return;
    }
    const auto now = SteadyClock::now();
    if (now < m_timerNext) {
        return;
    }
    m_timerNext = now + std::chrono::milliseconds(std::max<std::uint32_t>(m_timerPeriodMs, 1));
    m_current = m_pc;
    if (Call(static_cast<std::uint32_t>(m_vectors[0]))) {
        m_inInterrupt = true;
    }
}

// ---- Operands ----

bool ScriptMachine::Location(const Param& param, std::uint32_t* location) {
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
            std::uint16_t& index = m_data[param.ext];
            *location = std::uint32_t{param.value} + index;
            if (param.kind == kKindIndexedInc) {
                ++index;
            } else if (param.kind == kKindIndexedDec) {
                --index;
            }
            break;
        }
        default:
            Fail(kErrorInvalidOpcode);
            return false;
    }
    if (*location >= m_data.size()) {
        Fail(kErrorDataIndex);
        return false;
    }
    return true;
}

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

bool ScriptMachine::Store(const Param& param, std::uint16_t value) {
    std::uint32_t location = 0;
    return Location(param, &location) && StoreAt(location, value);
}

bool ScriptMachine::JumpTarget(const Param& param, std::uint32_t* target) {
    if (param.kind != kKindLabel || param.value >= m_program.size()) {
        Fail(kErrorJumpDestination);
        return false;
    }
    *target = param.value;
    return true;
}

bool ScriptMachine::Call(std::uint32_t target) {
    if (m_stack.size() >= kStackDepth) {
        Fail(kErrorStackOverflow);
        return false;
    }
    m_stack.push_back(m_pc);
    m_pc = target;
    return true;
}

ScriptMachine::StaticBuffer* ScriptMachine::BufferAt(std::uint32_t number) {
    if (number >= m_buffers.size() || m_buffers[number].words.empty()) {
        Fail(kErrorBufferSpecification);
        return nullptr;
    }
    return &m_buffers[number];
}

// ---- Commands ----

void ScriptMachine::Execute(const Command& command) {
    const Param& p1 = command.params[0];
    const Param& p2 = command.params[1];
    const Param& p3 = command.params[2];
    std::uint32_t a = 0;
    std::uint32_t b = 0;
    switch (command.code) {
        case 0x01:  // read *ADDRESS DEST WIDTH
            if ((p1.kind == kKindDirect || Value(p1, &a)) && Value(p3, &b)) {
                RegisterAccess(Lo(p1.kind == kKindDirect ? p1.value : a), true, b == 1, p2);
            }
            return;
        case 0x02:  // write SOURCE *ADDRESS WIDTH
            if ((p2.kind == kKindDirect || Value(p2, &a)) && Value(p3, &b)) {
                RegisterAccess(Lo(p2.kind == kKindDirect ? p2.value : a), false, b == 1, p1);
            }
            return;
        case 0x39:  // register ADDRESS #MODE DATA
            if (Value(p1, &a) && Value(p2, &b)) {
                RegisterAccess(Lo(a), (b & 1) != 0, (b & 2) != 0, p3);
            }
            return;
        case 0x03: {  // fopenr "file" "format" [COUNT]
            m_answerStore = Present(p3.kind);
            if (m_answerStore && !Location(p3, &m_answerLocation)) {
                return;
            }
            m_readOpen = false;
            m_readTotal = 0;
            m_readConsumed = 0;
            m_readBuffer.clear();
            m_readEnded = false;
            m_requested = 0;
            Send({kFrame, kRequestOpenRead, Lo(p1.value), Lo(p2.value)});
            m_wait = Wait::kOpenCount;
            return;
        }
        case 0x04: {  // fopenw "file" [RATE] [CHANNELS]
            std::uint32_t channels = 1;
            if (!Value(p2, &a) || (Present(p3.kind) && !Value(p3, &channels))) {
                return;
            }
            Send({kFrame, kRequestOpenWrite, Lo(p1.value), static_cast<std::uint8_t>(a >> 16), Hi(a), Lo(a),
                  Lo(channels)});
            return;
        }
        case 0x05:  // filer DEST
            FileRead(command, false);
            return;
        case 0x4F:  // filercs *LOCATION COUNT
            FileRead(command, true);
            return;
        case 0x4E: {  // filerc DEST
            const std::uint32_t left =
                m_readOpen && m_readTotal > m_readConsumed ? m_readTotal - m_readConsumed : 0;
            (void)Store(p1, static_cast<std::uint16_t>(std::min<std::uint32_t>(left, 0xFFFF)));
            return;
        }
        case 0x45: {  // waitfile COUNT
            if (!Value(p1, &a)) {
                return;
            }
            const std::uint32_t left =
                m_readOpen && m_readTotal > m_readConsumed ? m_readTotal - m_readConsumed : 0;
            const std::size_t wanted = std::min<std::size_t>({a, left, kFileBufferWords});
            if (m_readBuffer.size() < wanted && !m_readEnded) {
                RequestItems();
            }
            return;
        }
        case 0x06:  // filew "format" [VALUE]
            if (Value(p2, &a)) {
                SendRequest(kRequestWriteItem, Lo(p1.value), static_cast<std::uint16_t>(a));
            }
            return;
        case 0x07:  // disp "text" [VALUE]
            if (Value(p2, &a)) {
                SendRequest(kRequestText, Lo(p1.value), static_cast<std::uint16_t>(a));
            }
            return;
        case 0x08:  // dialog "text" [VALUE]
            if (Value(p2, &a)) {
                m_answerStore = false;
                SendRequest(kRequestMessage, Lo(p1.value), static_cast<std::uint16_t>(a));
                m_wait = Wait::kAnswer;
            }
            return;
        case 0x57:    // dialogyesno "text" DEST
        case 0x58: {  // dialogentry "text" DEST
            if (!Location(p2, &m_answerLocation)) {
                return;
            }
            m_answerStore = true;
            SendRequest(command.code == 0x57 ? kRequestYesNo : kRequestEntry, Lo(p1.value),
                        m_data[m_answerLocation]);
            m_wait = Wait::kAnswer;
            return;
        }
        case 0x09:  // cls
            Send({kFrame, kRequestClear});
            return;
        case 0x0A:
        case 0x0B:
        case 0x0C:
        case 0x0D:
        case 0x0E:
        case 0x0F:
        case 0x10:
        case 0x11:
        case 0x12:
        case 0x13:
        case 0x44:
            Arithmetic(command);
            return;
        case 0x14:  // jmp LABEL (also jmpc A B LABEL written without a comparison)
            if (JumpTarget(p1.kind != kKindLabel && p3.kind == kKindLabel ? p3 : p1, &a)) {
                m_pc = a;
            }
            return;
        case 0x21:  // jsr LABEL (also jsrc A B LABEL written without a comparison)
            if (JumpTarget(p1.kind != kKindLabel && p3.kind == kKindLabel ? p3 : p1, &a)) {
                (void)Call(a);
            }
            return;
        case 0x34:  // return
        case 0x4A:  // rfi
            if (m_stack.empty()) {
                Fail(kErrorStackUnderflow);
                return;
            }
            m_pc = m_stack.back();
            m_stack.pop_back();
            if (command.code == 0x4A) {
                m_inInterrupt = false;
                if (std::exchange(m_delayInterrupted, false) && SteadyClock::now() < m_delayUntil) {
                    m_wait = Wait::kDelay;
                }
            }
            return;
        case 0x35:  // stop
            SendEnd(kEndFinished, m_current);
            Stop();
            return;
        case 0x36: {  // djnz DEST LABEL
            std::uint32_t location = 0;
            if (!Location(p1, &location)) {
                return;
            }
            const auto left = static_cast<std::uint16_t>(m_data[location] - 1);
            if (StoreAt(location, left) && left != 0 && JumpTarget(p2, &a)) {
                m_pc = a;
            }
            return;
        }
        case 0x37:  // device NUMBER
            if (Value(p1, &a)) {
                m_device = Lo(a);
            }
            return;
        case 0x38:  // delay MILLISECONDS
        case 0x46:  // microdelay MICROSECONDS
            if (Value(p1, &a)) {
                m_delayUntil =
                    SteadyClock::now() + (command.code == 0x38 ? std::chrono::microseconds(a) * 1000
                                                               : std::chrono::microseconds(a));
                m_wait = Wait::kDelay;
            }
            return;
        case 0x42:  // port NUMBER
            if (Value(p1, &a)) {
                m_port = Lo(a);
            }
            return;
        case 0x40:  // portr MASK
        case 0x41:  // portw VALUE
        case 0x43:  // portc CONFIGURATION
            if (Value(p1, &a)) {
                if (Port* port = m_firmware.PortAt(m_port); port != nullptr) {
                    if (command.code == 0x40) {
                        const auto levels = static_cast<std::uint16_t>(
                            (port->value & ~port->config) | (m_firmware.InputLevels(m_port) & port->config));
                        m_portLatch = static_cast<std::uint16_t>(levels & a);
                    } else if (command.code == 0x41) {
                        const std::uint16_t before = port->value;
                        port->value = static_cast<std::uint16_t>(a);
                        m_firmware.PortWritten(m_port, before);
                    } else {
                        port->config = static_cast<std::uint16_t>(a);
                    }
                }
            }
            return;
        case 0x5A:  // getport DEST
            (void)Store(p1, m_portLatch);
            return;
        case 0x59:  // getdevice DEST
            (void)Store(p1, m_device);
            return;
        case 0x47:  // setvect NUMBER LABEL
            if (Value(p1, &a) && JumpTarget(p2, &b) && a < m_vectors.size()) {
                m_vectors[a] = b;
            }
            return;
        case 0x48:  // intson
        case 0x49:  // intsoff
            m_interruptsOn = command.code == 0x48;
            return;
        case 0x4C:  // logon
        case 0x4D:  // logoff
            m_debugLog = command.code == 0x4C;
            return;
        case 0x5E:  // settimer MILLISECONDS
            if (Value(p1, &a)) {
                m_timerPeriodMs = a;
            }
            return;
        case 0x5F:  // starttimer
            m_timerRunning = true;
            m_timerNext =
                SteadyClock::now() + std::chrono::milliseconds(std::max<std::uint32_t>(m_timerPeriodMs, 1));
            return;
        case 0x60:  // stoptimer
            m_timerRunning = false;
            return;
        case 0x5B: {  // gettime DEST
            const auto elapsed =
                std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - m_started).count();
            (void)Store(p1, static_cast<std::uint16_t>(elapsed + m_timeOffsetMs));
            return;
        }
        case 0x5C:  // settime VALUE
            if (Value(p1, &a)) {
                const auto elapsed =
                    std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - m_started)
                        .count();
                m_timeOffsetMs = static_cast<std::int64_t>(a & 0xFFFF) - elapsed;
            }
            return;
        case 0x5D:  // waituplink BYTES
            if (Value(p1, &a)) {
                if (a > kUplinkBufferBytes) {
                    Fail(kErrorUplinkSpace);
                    return;
                }
                m_uplinkNeed = a;
                m_wait = Wait::kUplink;
            }
            return;
        case 0x50:
        case 0x51:
        case 0x52:
        case 0x53:
        case 0x54:
        case 0x56:
            BufferCommand(command);
            return;
        case 0x55:
            SendBufferChunk(command);
            return;
        default:
            break;
    }
    if ((command.code >= 0x15 && command.code <= 0x20)) {
        Conditional(command, command.code - 0x15, false);
    } else if (command.code >= 0x22 && command.code <= 0x29) {
        Conditional(command, command.code - 0x22, true);
    } else if (command.code >= 0x30 && command.code <= 0x33) {
        Conditional(command, command.code - 0x30 + 8, true);
    } else {
        Fail(kErrorInvalidOpcode);
    }
}

void ScriptMachine::Arithmetic(const Command& command) {
    std::uint32_t source = 0;
    if (!Value(command.params[0], &source)) {
        return;
    }
    if (command.code == 0x0A) {  // copy SOURCE DEST
        (void)Store(command.params[1], static_cast<std::uint16_t>(source));
        return;
    }
    if (command.code == 0x44) {  // ones SOURCE DEST
        (void)Store(command.params[1], static_cast<std::uint16_t>(std::popcount(source & 0xFFFF)));
        return;
    }
    std::uint32_t location = 0;
    if (!Location(command.params[1], &location)) {
        return;
    }
    const std::uint32_t d = m_data[location];
    std::uint32_t result = 0;
    switch (command.code) {
        case 0x0B:
            result = d + source;
            break;
        case 0x0C:
            result = d - source;
            break;
        case 0x0D:
            result = d & source;
            break;
        case 0x0E:
            result = d | source;
            break;
        case 0x0F:
            result = d ^ source;
            break;
        case 0x10:
            result = source >= 16 ? 0 : d >> source;
            break;
        case 0x12: {
            const auto signedValue = static_cast<std::int16_t>(d);
            result = static_cast<std::uint16_t>(signedValue >> std::min<std::uint32_t>(source, 15));
            break;
        }
        default:  // lsl, asl
            result = source >= 16 ? 0 : d << source;
            break;
    }
    (void)StoreAt(location, static_cast<std::uint16_t>(result));
}

void ScriptMachine::Conditional(const Command& command, int condition, bool call) {
    std::uint32_t a = 0;
    std::uint32_t b = 0;
    std::uint32_t target = 0;
    if (!Value(command.params[0], &a) || !Value(command.params[1], &b)) {
        return;
    }
    if (!Holds(condition, a, b) || !JumpTarget(command.params[2], &target)) {
        return;
    }
    if (call) {
        (void)Call(target);
    } else {
        m_pc = target;
    }
}

void ScriptMachine::RegisterAccess(std::uint8_t address, bool read, bool eightBit, const Param& data) {
    Target* target = m_firmware.TargetAt(m_device);
    const int bytes = eightBit ? 1 : 2;
    if (read) {
        std::uint16_t value = 0;
        if (target != nullptr) {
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
        target->registers[address] = value;
        Firmware::TargetWritten(*target, address);
    }
    m_firmware.RecordAccess(m_device, false, address, value, bytes);
}

// ---- The read file ----

bool ScriptMachine::EnsureItem(bool* available) {
    if (!m_readBuffer.empty()) {
        *available = true;
        return true;
    }
    if (m_readEnded || m_readConsumed >= m_readTotal) {
        *available = false;
        return true;
    }
    RequestItems();
    return false;
}

// Asks the host for as many items as the file buffer has room for, and runs the command again once they
// are in.
void ScriptMachine::RequestItems() {
    const std::uint32_t left = m_readTotal - std::min(m_readTotal, m_readConsumed);
    const std::uint32_t buffered = static_cast<std::uint32_t>(m_readBuffer.size());
    const std::uint32_t wanted = std::min<std::uint32_t>(
        static_cast<std::uint32_t>(kFileBufferWords) - buffered, left - std::min(left, buffered));
    if (wanted == 0) {
        return;
    }
    Send({kFrame, kRequestReadItems, static_cast<std::uint8_t>(wanted >> 24),
          static_cast<std::uint8_t>(wanted >> 16), Hi(wanted), Lo(wanted)});
    m_requested = wanted;
    m_wait = Wait::kFileData;
    m_pc = m_current;
}

void ScriptMachine::FileRead(const Command& command, bool many) {
    if (!m_readOpen) {
        Fail(kErrorPastEndOfFile);
        return;
    }
    std::uint32_t count = 1;
    std::uint32_t base = 0;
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
        const std::uint16_t item = m_readBuffer.front();
        m_readBuffer.pop_front();
        ++m_readConsumed;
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

void ScriptMachine::BufferCommand(const Command& command) {
    const Param& p1 = command.params[0];
    const Param& p2 = command.params[1];
    const Param& p3 = command.params[2];
    std::uint32_t a = 0;
    std::uint32_t b = 0;
    if (command.code == 0x50) {  // bufcfg SIZE0 [SIZE1]
        if (!Value(p1, &a) || !Value(p2, &b)) {
            return;
        }
        if (std::uint64_t{a} + b > kFileBufferWords) {
            Fail(kErrorBufferAllocation);
            return;
        }
        m_buffers = {};
        m_buffers[0].words.assign(a, 0);
        m_buffers[1].words.assign(b, 0);
        return;
    }
    if (!Value(p1, &a)) {
        return;
    }
    StaticBuffer* buffer = BufferAt(a);
    if (buffer == nullptr) {
        return;
    }
    switch (command.code) {
        case 0x51:  // bufopenr NUMBER [FILL]
            buffer->mode = BufferMode::kReading;
            buffer->readPosition = 0;
            if (Present(p2.kind)) {
                (void)Store(p2, static_cast<std::uint16_t>(buffer->fill));
            }
            return;
        case 0x52:  // bufopenw NUMBER [SIZE]
            buffer->mode = BufferMode::kWriting;
            buffer->fill = 0;
            if (Present(p2.kind)) {
                (void)Store(p2, static_cast<std::uint16_t>(buffer->words.size()));
            }
            return;
        case 0x53: {  // bufread NUMBER DEST [COUNT]
            std::uint32_t count = 1;
            std::uint32_t location = 0;
            if ((Present(p3.kind) && !Value(p3, &count)) || !Location(p2, &location)) {
                return;
            }
            if (buffer->mode != BufferMode::kReading) {
                Fail(kErrorBufferNotReading);
                return;
            }
            for (std::uint32_t i = 0; i < count; ++i) {
                if (buffer->readPosition >= buffer->fill) {
                    Fail(kErrorBufferReadPastEnd);
                    return;
                }
                if (!StoreAt(location + i, buffer->words[buffer->readPosition++])) {
                    return;
                }
            }
            return;
        }
        case 0x54: {  // bufwrite NUMBER SOURCE [COUNT]
            std::uint32_t count = 1;
            if (Present(p3.kind) && !Value(p3, &count)) {
                return;
            }
            if (buffer->mode != BufferMode::kWriting) {
                Fail(kErrorBufferNotWriting);
                return;
            }
            std::uint32_t location = 0;
            std::uint32_t constant = 0;
            const bool fromMemory = IsMemory(p2.kind);
            if (fromMemory ? !Location(p2, &location) : !Value(p2, &constant)) {
                return;
            }
            for (std::uint32_t i = 0; i < count; ++i) {
                if (buffer->fill >= buffer->words.size()) {
                    Fail(kErrorBufferWritePastEnd);
                    return;
                }
                if (fromMemory && location + i >= m_data.size()) {
                    Fail(kErrorDataIndex);
                    return;
                }
                buffer->words[buffer->fill++] =
                    fromMemory ? m_data[location + i] : static_cast<std::uint16_t>(constant);
            }
            return;
        }
        case 0x56: {  // filetobuf NUMBER
            if (!m_readOpen) {
                Fail(kErrorPastEndOfFile);
                return;
            }
            while (m_progress < buffer->words.size()) {
                bool available = false;
                if (!EnsureItem(&available)) {
                    return;
                }
                if (!available) {
                    break;
                }
                buffer->words[m_progress++] = m_readBuffer.front();
                m_readBuffer.pop_front();
                ++m_readConsumed;
            }
            buffer->fill = m_progress;
            buffer->readPosition = 0;
            buffer->mode = BufferMode::kReading;
            m_progress = 0;
            return;
        }
        default:
            return;
    }
}

// buftofile NUMBER "format": the words written into the buffer go to the host in requests of at most 126
// words, each answered with opcode 33 before the next.
void ScriptMachine::SendBufferChunk(const Command& command) {
    std::uint32_t number = 0;
    if (!Value(command.params[0], &number)) {
        return;
    }
    StaticBuffer* buffer = BufferAt(number);
    if (buffer == nullptr) {
        return;
    }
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
    Emit(frame.data(), frame.size());
    m_progress += static_cast<std::uint32_t>(chunk);
    if (m_progress < buffer->fill) {
        m_pc = m_current;
    } else {
        m_progress = 0;
    }
    m_wait = Wait::kBufferAck;
}

}  // namespace ts8840::sim
