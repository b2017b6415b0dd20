// The kit firmware's script machine: the compiled commands and data words the host downloads in word command
// frames, and a thread of its own that runs them and sends the script's requests to the host.
#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <thread>
#include <vector>

#include "sim/script_state.h"

namespace ts8840::sim {

class Firmware;
class KitOutput;
struct Port;

class ScriptMachine {
public:
    static constexpr std::size_t kMaxCommands = 4096;
    static constexpr std::size_t kDataWords = 16384;
    static constexpr std::size_t kFileBufferWords = ScriptReadFile::kBufferItems;
    static constexpr std::size_t kUplinkBufferBytes = 4096;
    static constexpr std::size_t kStackDepth = 32;

    ScriptMachine(Firmware& firmware, KitOutput& output);
    ~ScriptMachine();
    ScriptMachine(const ScriptMachine&) = delete;
    ScriptMachine& operator=(const ScriptMachine&) = delete;

    // Word command frames the machine takes: opcode, then the payload's byte count. For opcodes 12 and 13
    // the count is the first word's value plus two, read once the first two bytes are in.
    [[nodiscard]] static bool TakesOpcode(std::uint8_t opcode);
    [[nodiscard]] static std::size_t PayloadBytes(std::uint8_t opcode, const std::uint8_t* payload,
                                                  std::size_t received);
    [[nodiscard]] static constexpr std::size_t MaxPayloadBytes() { return 2 + 2 * 1000; }

    // The rest is called with the kit's lock held.
    void HostFrame(std::uint8_t opcode, const std::uint8_t* payload, std::size_t length);
    // Power-on: no program, data zero, nothing running.
    void Reset();
    [[nodiscard]] bool Running() const { return m_running; }
    [[nodiscard]] std::size_t CommandCount() const { return m_program.size(); }
    [[nodiscard]] std::uint16_t DataWord(std::uint32_t location) const;

private:
    struct Param {
        std::uint8_t kind = 9;
        std::uint16_t ext = 0;
        std::uint16_t value = 0;
    };
    struct Command {
        std::uint16_t code = 0;
        std::array<Param, 3> params{};
    };
    // The command codes of the kit script language, with the command each stands for.
    enum class Opcode : std::uint16_t {
        kRead = 0x01,            // read
        kWrite = 0x02,           // write
        kOpenForReading = 0x03,  // fopenr
        kOpenForWriting = 0x04,  // fopenw
        kReadItem = 0x05,        // filer
        kWriteItem = 0x06,       // filew
        kShowText = 0x07,        // disp
        kShowMessage = 0x08,     // dialog
        kClearResults = 0x09,    // cls
        kCopy = 0x0A,
        kAdd = 0x0B,
        kSub = 0x0C,
        kAnd = 0x0D,
        kOr = 0x0E,
        kXor = 0x0F,
        kLsr = 0x10,
        kLsl = 0x11,
        kAsr = 0x12,
        kAsl = 0x13,
        kJump = 0x14,  // jmp, also jmpc without a comparison
        // jmpc A OP B LABEL, by OP
        kJumpIfEqual = 0x15,
        kJumpIfNotEqual = 0x16,
        kJumpIfGreater = 0x17,
        kJumpIfLess = 0x18,
        kJumpIfGreaterOrEqual = 0x19,
        kJumpIfLessOrEqual = 0x1A,
        kJumpIfAnd = 0x1B,
        kJumpIfOr = 0x1C,
        kJumpIfXor = 0x1D,
        kJumpIfNotAnd = 0x1E,
        kJumpIfNotOr = 0x1F,
        kJumpIfNotXor = 0x20,
        kCall = 0x21,  // jsr, also jsrc without a comparison
        // jsrc A OP B LABEL, by OP
        kCallIfEqual = 0x22,
        kCallIfNotEqual = 0x23,
        kCallIfGreater = 0x24,
        kCallIfLess = 0x25,
        kCallIfGreaterOrEqual = 0x26,
        kCallIfLessOrEqual = 0x27,
        kCallIfAnd = 0x28,
        kCallIfOr = 0x29,
        kCallIfXor = 0x30,
        kCallIfNotAnd = 0x31,
        kCallIfNotOr = 0x32,
        kCallIfNotXor = 0x33,
        kReturn = 0x34,
        kStop = 0x35,
        kDecrementAndJump = 0x36,  // djnz (the compiler refuses it; the kit knows it)
        kDevice = 0x37,
        kDelay = 0x38,
        kRegister = 0x39,
        kReadPort = 0x40,       // portr
        kWritePort = 0x41,      // portw
        kSelectPort = 0x42,     // port
        kConfigurePort = 0x43,  // portc
        kOnes = 0x44,
        kWaitFile = 0x45,
        kMicroDelay = 0x46,
        kSetVector = 0x47,
        kInterruptsOn = 0x48,
        kInterruptsOff = 0x49,
        kReturnFromInterrupt = 0x4A,  // rfi
        kLogOn = 0x4C,
        kLogOff = 0x4D,
        kItemsLeft = 0x4E,             // filerc
        kReadItems = 0x4F,             // filercs
        kConfigureBuffers = 0x50,      // bufcfg
        kOpenBufferForReading = 0x51,  // bufopenr
        kOpenBufferForWriting = 0x52,  // bufopenw
        kReadBuffer = 0x53,            // bufread
        kWriteBuffer = 0x54,           // bufwrite
        kBufferToFile = 0x55,          // buftofile
        kFileToBuffer = 0x56,          // filetobuf
        kDialogYesNo = 0x57,
        kDialogEntry = 0x58,
        kGetDevice = 0x59,
        kGetPort = 0x5A,
        kGetTime = 0x5B,
        kSetTime = 0x5C,
        kWaitUplink = 0x5D,
        kSetTimer = 0x5E,
        kStartTimer = 0x5F,
        kStopTimer = 0x60,
    };
    // A command's handler; the program counter already points past the command. A command that waits for
    // the host and must run again afterwards points it back at itself.
    using Handler = void (ScriptMachine::*)(const Command& command);
    struct Operation {
        Opcode code;
        Handler handler;
    };
    // What the running script waits for.
    enum class Wait { kNone, kAnswer, kOpenCount, kFileData, kBufferAck, kDelay, kUplink };
    using SteadyClock = std::chrono::steady_clock;

    void ThreadLoop();
    [[nodiscard]] bool MayRun(SteadyClock::time_point* wakeAt);
    void RunSlice();
    void Start();
    void Stop();
    void Fail(std::uint8_t code);
    void SendEnd(std::uint8_t kind, std::uint32_t commandIndex);
    void Send(std::initializer_list<std::uint8_t> bytes);
    void Emit(const std::uint8_t* bytes, std::size_t count);
    void SendRequest(std::uint8_t opcode, std::uint8_t first, std::uint16_t value);
    void Resume();
    void CheckTimer();

    // One command, through the table of operations; an unknown code is an invalid opcode.
    void Execute(const Command& command);
    [[nodiscard]] static Handler HandlerFor(std::uint16_t code);
    [[nodiscard]] bool Location(const Param& param, std::uint32_t* location);
    [[nodiscard]] bool Value(const Param& param, std::uint32_t* value);
    [[nodiscard]] bool StoreAt(std::uint32_t location, std::uint16_t value);
    [[nodiscard]] bool Store(const Param& param, std::uint16_t value);
    [[nodiscard]] bool JumpTarget(const Param& param, std::uint32_t* target);
    [[nodiscard]] bool Call(std::uint32_t target);
    void Conditional(const Command& command, bool call);
    void RegisterAccess(std::uint8_t address, bool read, bool eightBit, const Param& data);
    void StartDelay(std::chrono::microseconds duration);
    // The selected port, with the command's first parameter; nullptr when the parameter failed or the port
    // is not 1 or 2.
    [[nodiscard]] Port* SelectedPort(const Command& command, std::uint32_t* value);
    // Makes an item of the read file available; false when the script now waits or failed.
    [[nodiscard]] bool EnsureItem(bool* available);
    void RequestItems();
    void FileRead(const Command& command, bool many);
    // The static buffer the command's first parameter names; nullptr (after the error) when there is none.
    [[nodiscard]] StaticBuffer* BufferOf(const Command& command);

    // The commands, by the table of operations.
    void ReadRegister(const Command& command);
    void WriteRegister(const Command& command);
    void AccessRegister(const Command& command);
    void OpenForReading(const Command& command);
    void OpenForWriting(const Command& command);
    void ReadItem(const Command& command);
    void ReadItems(const Command& command);
    void ItemsLeft(const Command& command);
    void WaitFile(const Command& command);
    void WriteItem(const Command& command);
    void ShowText(const Command& command);
    void ShowMessage(const Command& command);
    void AskForValue(const Command& command);
    void ClearResults(const Command& command);
    void Arithmetic(const Command& command);
    void Jump(const Command& command);
    void CallLabel(const Command& command);
    void JumpIf(const Command& command);
    void CallIf(const Command& command);
    void ReturnFromCall(const Command& command);
    void ReturnFromInterrupt(const Command& command);
    void StopScript(const Command& command);
    void DecrementAndJump(const Command& command);
    void SelectDevice(const Command& command);
    void GetDevice(const Command& command);
    void Delay(const Command& command);
    void MicroDelay(const Command& command);
    void SelectPort(const Command& command);
    void ReadPort(const Command& command);
    void WritePort(const Command& command);
    void ConfigurePort(const Command& command);
    void GetPort(const Command& command);
    void SetVector(const Command& command);
    void InterruptsOn(const Command& command);
    void InterruptsOff(const Command& command);
    void LogOn(const Command& command);
    void LogOff(const Command& command);
    void SetTimer(const Command& command);
    void StartTimer(const Command& command);
    void StopTimer(const Command& command);
    void GetTime(const Command& command);
    void SetTime(const Command& command);
    void WaitUplink(const Command& command);
    void ConfigureBuffers(const Command& command);
    void OpenBufferForReading(const Command& command);
    void OpenBufferForWriting(const Command& command);
    void ReadBuffer(const Command& command);
    void WriteBuffer(const Command& command);
    void BufferToFile(const Command& command);
    void FileToBuffer(const Command& command);

    static const Operation kOperations[];

    Firmware& m_firmware;
    KitOutput& m_output;
    std::mutex* m_kitMutex = nullptr;  // taken from the kit when the thread starts
    std::condition_variable m_wake;
    std::thread m_thread;
    bool m_exit = false;

    std::vector<Command> m_program;
    std::vector<std::uint16_t> m_data;

    bool m_running = false;
    std::uint32_t m_pc = 0;
    std::uint32_t m_current = 0;  // index of the command being executed or waited on
    std::vector<std::uint32_t> m_stack;
    std::uint8_t m_device = 1;
    std::uint8_t m_port = 1;
    std::uint16_t m_portLatch = 0;
    bool m_debugLog = false;

    Wait m_wait = Wait::kNone;
    bool m_answerStore = false;
    std::uint32_t m_answerLocation = 0;
    SteadyClock::time_point m_delayUntil;
    bool m_delayInterrupted = false;  // a timer interrupt runs in the middle of a delay
    SteadyClock::time_point m_busyUntil;
    SteadyClock::time_point m_started;
    std::int64_t m_timeOffsetMs = 0;
    std::uint32_t m_uplinkNeed = 0;
    std::size_t m_sliceBytes = 0;
    std::size_t m_sliceBudget = 0;  // bytes the uplink buffer had room for when the slice began

    ScriptReadFile m_readFile;
    std::uint32_t m_progress = 0;  // items or words a multi-step command has done
    ScriptBuffers m_buffers;
    ScriptTimer m_timer;
    std::uint8_t m_injectedError = 0;  // a run-time error to end the script with at once (0: none)
};

}  // namespace ts8840::sim
