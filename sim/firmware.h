// The kit firmware: the '~' command parser and what the commands act on (two targets with 256 16-bit
// registers and a 256-byte serial memory each, two I/O ports, the bus clock, the H-WIRE trace) and the
// paced transfers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "sim/chip_model.h"
#include "sim/image_device.h"
#include "sim/kit_output.h"
#include "sim/kit_settings.h"
#include "sim/paced_stream.h"
#include "sim/script_machine.h"
#include "sim/trace_buffer.h"

namespace ts8840::sim {

struct Target {
    std::array<std::uint16_t, 256> registers{};
    std::array<std::uint8_t, 256> eeprom{};
    StreamedImage loadedImage;  // the function image the device received last
    StreamedImage memoryImage;  // the image kept in the board's serial memory
    ImageDevice device;         // what the device does with the images it runs
    ChipModel chip;             // which registers it reads back, its lock bit and resets
};

struct Port {
    std::uint16_t config = 0xFFFF;  // 1 = input
    std::uint16_t value = 0;
    std::uint16_t inputs = 0xFFFF;  // levels of the input lines
};

class Firmware {
public:
    static constexpr int kHeaders = 2;
    static constexpr int kPorts = 2;

    Firmware(KitOutput& output, const KitSettings& settings, TraceBuffer& trace);

    // Power-on state of everything the firmware keeps, the trace excepted.
    void Reset();
    // The firmware starts running with the version its image carries.
    void Start(std::uint8_t majorVersion, std::uint8_t minorVersion);
    void Feed(std::uint8_t byte);

    [[nodiscard]] std::int64_t CommandsSeen() const { return m_commandsSeen; }
    [[nodiscard]] int BusClock() const { return m_busClock; }
    // What a careful host never does: paced blocks the stream could not take, reads of $4D past the
    // queued reply words.
    [[nodiscard]] std::int64_t HostErrors() const { return m_hostErrors; }
    // header 1..2; nullptr otherwise.
    [[nodiscard]] Target* TargetAt(int header);
    // port 1..2; nullptr otherwise.
    [[nodiscard]] Port* PortAt(int port);
    [[nodiscard]] const ScriptMachine& Script() const { return m_script; }
    // A target register was written (by a command or a script): the chip sees it.
    static void TargetWritten(Target& target, std::uint8_t address) {
        target.chip.AfterWrite(address, target.registers);
        if (PllDevice* pll = target.chip.Pll()) {
            pll->Write(address, target.registers[address]);
        }
    }
    // A port's output value was written: the chips see their reset lines.
    void PortWritten(int port, std::uint16_t before);
    // The levels of a port's input lines: those set from outside, with the lines a chip drives (the PLL
    // device's lock-detect lines) at the chip's levels.
    [[nodiscard]] std::uint16_t InputLevels(int port);

private:
    friend class ScriptMachine;  // its register accesses are traced like the commands'

    enum class State { WaitFrame, Opcode, Arguments, PacedLength, PacedData };
    using Handler = void (Firmware::*)(const std::uint8_t* args);
    struct Command {
        std::uint8_t opcode;
        std::uint8_t argumentBytes;
        Handler handler;
        bool scriptFrame = false;  // a word command frame of the script machine: its length rule applies
    };

    [[nodiscard]] static const Command* FindCommand(std::uint8_t opcode);
    [[nodiscard]] std::size_t ExpectedArguments() const;
    void Dispatch();
    void AcceptBlock();

    // Replies of the command being handled; the wrong-reply fault applies here.
    void Reply(std::vector<std::uint8_t> bytes, bool hasCode);
    void Acknowledge() { Reply({0x7E}, false); }
    void SendPacing();
    // 0x10, or 0x15 when this completion is the one made wrong on purpose.
    [[nodiscard]] std::uint8_t CompletionCode();
    void RunImage(Target& target);
    void ReadFromDevice(Target& target, std::uint8_t address);
    void StartPaced(std::unique_ptr<PacedStream> stream);
    void RecordAccess(int header, bool read, std::uint8_t address, std::uint16_t data, int bytesPerAccess);

    void GeneralReset(const std::uint8_t* args);
    void WriteRegister8(const std::uint8_t* args);
    void WriteRegister16(const std::uint8_t* args);
    void ReadRegister8(const std::uint8_t* args);
    void ReadRegister16(const std::uint8_t* args);
    void GetKitInfo(const std::uint8_t* args);
    void StartImageLoad(const std::uint8_t* args);
    void LoadImageFromMemory(const std::uint8_t* args);
    void StartMemoryProgram(const std::uint8_t* args);
    void SetBusClock(const std::uint8_t* args);
    void GetTraceStatus(const std::uint8_t* args);
    void ReadTrace(const std::uint8_t* args);
    void SetPortConfig(const std::uint8_t* args);
    void WritePort(const std::uint8_t* args);
    void StartEepromProgram(const std::uint8_t* args);
    void ReadEeprom8(const std::uint8_t* args);
    void ReadPort(const std::uint8_t* args);
    void ScriptFrame(const std::uint8_t* args);

    static const Command kCommands[];

    KitOutput& m_output;
    const KitSettings& m_settings;
    TraceBuffer& m_trace;

    State m_state = State::WaitFrame;
    const Command* m_command = nullptr;
    std::array<std::uint8_t, ScriptMachine::MaxPayloadBytes()> m_args{};
    std::size_t m_argCount = 0;
    std::int64_t m_commandsSeen = 0;
    bool m_mute = false;
    bool m_replyFailed = false;  // the reply of the command being handled was made wrong

    std::unique_ptr<PacedStream> m_stream;
    std::vector<std::uint8_t> m_block;
    std::size_t m_blockLength = 0;
    std::int64_t m_pacingSent = 0;
    std::int64_t m_completionsSent = 0;
    std::int64_t m_hostErrors = 0;

    std::array<Target, kHeaders> m_targets;
    std::array<Port, kPorts> m_ports;
    int m_busClock = -1;
    std::uint8_t m_majorVersion = 0;
    std::uint8_t m_minorVersion = 0;
    ScriptMachine m_script{*this, m_output};
};

}  // namespace ts8840::sim
