// The kit firmware's script machine: the compiled commands and data words the host downloads in word command
// frames, and a thread of its own that runs them and sends the script's requests to the host.
#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <mutex>
#include <thread>
#include <vector>

namespace ts8840::sim {

class Firmware;
class KitOutput;

class ScriptMachine {
public:
    static constexpr std::size_t kMaxCommands = 4096;
    static constexpr std::size_t kDataWords = 16384;
    static constexpr std::size_t kFileBufferWords = 4096;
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
    // What the running script waits for.
    enum class Wait { kNone, kAnswer, kOpenCount, kFileData, kBufferAck, kDelay, kUplink };
    enum class BufferMode { kClosed, kReading, kWriting };
    struct StaticBuffer {
        std::vector<std::uint16_t> words;  // sized by bufcfg
        std::size_t fill = 0;
        std::size_t readPosition = 0;
        BufferMode mode = BufferMode::kClosed;
    };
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
    [[nodiscard]] bool TimerCanFire() const;

    // One command; the program counter already points past it. A command that waits for the host and must
    // run again afterwards points it back at itself.
    void Execute(const Command& command);
    [[nodiscard]] bool Location(const Param& param, std::uint32_t* location);
    [[nodiscard]] bool Value(const Param& param, std::uint32_t* value);
    [[nodiscard]] bool StoreAt(std::uint32_t location, std::uint16_t value);
    [[nodiscard]] bool Store(const Param& param, std::uint16_t value);
    [[nodiscard]] bool JumpTarget(const Param& param, std::uint32_t* target);
    [[nodiscard]] bool Call(std::uint32_t target);
    void Arithmetic(const Command& command);
    void Conditional(const Command& command, int condition, bool call);
    void RegisterAccess(std::uint8_t address, bool read, bool eightBit, const Param& data);
    // Makes an item of the read file available; false when the script now waits or failed.
    [[nodiscard]] bool EnsureItem(bool* available);
    void RequestItems();
    void FileRead(const Command& command, bool many);
    void BufferCommand(const Command& command);
    void SendBufferChunk(const Command& command);
    [[nodiscard]] StaticBuffer* BufferAt(std::uint32_t number);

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

    // The read file, as the host delivers it.
    bool m_readOpen = false;
    std::uint32_t m_readTotal = 0;     // items the host announced
    std::uint32_t m_readConsumed = 0;  // items the script took
    std::deque<std::uint16_t> m_readBuffer;
    bool m_readEnded = false;       // the host sent its last block (opcode 13)
    std::uint32_t m_requested = 0;  // items of the outstanding request not yet received
    std::uint32_t m_progress = 0;   // items or words a multi-step command has done
    std::array<StaticBuffer, 2> m_buffers;

    // Timer interrupt.
    bool m_interruptsOn = false;
    bool m_inInterrupt = false;
    bool m_timerRunning = false;
    std::uint32_t m_timerPeriodMs = 0;
    SteadyClock::time_point m_timerNext;
    std::array<std::int64_t, 8> m_vectors{};  // -1: none
    std::uint8_t m_injectedError = 0;         // a run-time error to end the script with at once (0: none)
};

}  // namespace ts8840::sim
