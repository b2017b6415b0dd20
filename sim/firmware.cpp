// The kit firmware's '~' commands, byte for byte, and the paced transfers that follow some of them.
#include "sim/firmware.h"

#include <utility>

namespace ts8840::sim {
namespace {

// The frame start, ASCII '~'. Every command begins with it, and so does every reply built with
// Reply.
constexpr std::uint8_t kFrame = 0x7E;
// Codes that follow kFrame in a framed reply. kCodeComplete, kCodeRefuse and kCodeReady are also
// sent alone, one byte with no frame, to pace and end transfers; so is kCodeNo as a load result.
constexpr std::uint8_t kCodeKitInfo = 0x0F;
constexpr std::uint8_t kCodeComplete = 0x10;
constexpr std::uint8_t kCodeRefuse = 0x11;
constexpr std::uint8_t kCodeReady = 0x12;
constexpr std::uint8_t kCodeByte = 0x13;
constexpr std::uint8_t kCodeWord = 0x14;
constexpr std::uint8_t kCodeNo = 0x15;
constexpr std::uint8_t kCodeYes = 0x16;
constexpr std::uint8_t kCodeTrace = 0x17;
// A reply made wrong on purpose: the frame start of a reply without a code becomes this byte.
constexpr std::uint8_t kWrongFrame = 0x7D;

// Sizes reported by GetKitInfo: the command buffer in two bytes, the data and file buffers in
// four, each most significant byte first.
constexpr std::uint16_t kCommandBufferSize = 4096;
constexpr std::uint32_t kDataBufferSize = 16384;
constexpr std::uint32_t kFileBufferSize = 4096;

// Big-endian: {0x12, 0x34} gives 0x1234.
std::uint16_t Word16(const std::uint8_t* bytes) {
    return static_cast<std::uint16_t>((bytes[0] << 8) | bytes[1]);
}

// Big-endian over four bytes: {0x00, 0x00, 0x40, 0x00} gives 0x4000. Each byte is widened to 32
// bits first, so shifting a byte of 0x80 or more by 24 stays unsigned and never reaches an int's
// sign bit.
std::uint32_t Word32(const std::uint8_t* bytes) {
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
           (std::uint32_t{bytes[2]} << 8) | bytes[3];
}

void Append32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value >> 24));
    out.push_back(static_cast<std::uint8_t>(value >> 16));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}

}  // namespace

// Opcode, argument bytes after the opcode, handler. The word command frames of the script machine (opcodes
// 8 to 13, 18 to 20 and 33) take their length from the machine: a fixed word count, or for opcodes 12 and 13
// the byte count in their first word.
const Firmware::Command Firmware::kCommands[] = {
    {0x01, 1, &Firmware::GeneralReset},       {0x02, 3, &Firmware::WriteRegister8},
    {0x03, 4, &Firmware::WriteRegister16},    {0x04, 2, &Firmware::ReadRegister8},
    {0x05, 2, &Firmware::ReadRegister16},     {0x0F, 0, &Firmware::GetKitInfo},
    {0x15, 1, &Firmware::StartImageLoad},     {0x16, 1, &Firmware::LoadImageFromMemory},
    {0x17, 1, &Firmware::StartMemoryProgram}, {0x18, 1, &Firmware::SetBusClock},
    {0x19, 0, &Firmware::GetTraceStatus},     {0x1A, 6, &Firmware::ReadTrace},
    {0x1B, 3, &Firmware::SetPortConfig},      {0x1C, 3, &Firmware::WritePort},
    {0x1E, 1, &Firmware::StartEepromProgram}, {0x1F, 2, &Firmware::ReadEeprom8},
    {0x20, 1, &Firmware::ReadPort},           {0x08, 14, &Firmware::ScriptFrame, true},
    {0x09, 14, &Firmware::ScriptFrame, true}, {0x0A, 0, &Firmware::ScriptFrame, true},
    {0x0B, 0, &Firmware::ScriptFrame, true},  {0x0C, 2, &Firmware::ScriptFrame, true},
    {0x0D, 2, &Firmware::ScriptFrame, true},  {0x12, 4, &Firmware::ScriptFrame, true},
    {0x13, 6, &Firmware::ScriptFrame, true},  {0x14, 4, &Firmware::ScriptFrame, true},
    {0x21, 0, &Firmware::ScriptFrame, true},
};

Firmware::Firmware(KitOutput& output, const KitSettings& settings, TraceBuffer& trace)
    : m_output(output), m_settings(settings), m_trace(trace) {
    // Reset runs before any byte arrives, so the targets carry their header numbers and the
    // register, EEPROM and port contents are set from the start.
    Reset();
}

// Leaves the parser at WaitFrame, unmuted, with the command, pacing, completion and host-error
// counters at zero and any paced stream dropped. The version bytes stay zero until Start.
void Firmware::Reset() {
    m_state = State::WaitFrame;
    m_command = nullptr;
    m_argCount = 0;
    m_commandsSeen = 0;
    m_mute = false;
    m_replyFailed = false;
    m_stream.reset();
    m_block.clear();
    m_blockLength = 0;
    m_pacingSent = 0;
    m_completionsSent = 0;
    m_hostErrors = 0;
    for (Target& target : m_targets) {
        // The header number comes from the target's position: the first element of m_targets is
        // header 1, the second header 2, matching TargetAt.
        target.chip.Configure(static_cast<int>(&target - m_targets.data()) + 1);
        target.registers.fill(0);
        target.eeprom.fill(0xFF);
        target.loadedImage = StreamedImage{};
        target.memoryImage = StreamedImage{};
        target.device.Reset();
    }
    m_ports.fill(Port{});
    // -1 lies outside the 0 to 255 that SetBusClock can store from its one argument byte.
    m_busClock = -1;
    m_majorVersion = 0;
    m_minorVersion = 0;
    m_script.Reset();
}

// Only the versions and the parser state change here. Mute, the counters and the target contents
// survive; Reset alone clears them.
void Firmware::Start(std::uint8_t majorVersion, std::uint8_t minorVersion) {
    m_majorVersion = majorVersion;
    m_minorVersion = minorVersion;
    m_state = State::WaitFrame;
}

// Headers count from 1. Any number outside 1 to kHeaders yields nullptr, which each caller here
// treats as a frame taken and left unanswered.
Target* Firmware::TargetAt(int header) {
    return header >= 1 && header <= kHeaders ? &m_targets[static_cast<std::size_t>(header - 1)] : nullptr;
}

Port* Firmware::PortAt(int port) {
    return port >= 1 && port <= kPorts ? &m_ports[static_cast<std::size_t>(port - 1)] : nullptr;
}

// Linear search; the first entry with a matching opcode wins.
const Firmware::Command* Firmware::FindCommand(std::uint8_t opcode) {
    for (const Command& command : kCommands) {
        if (command.opcode == opcode) {
            return &command;
        }
    }
    return nullptr;
}

void Firmware::Feed(std::uint8_t byte) {
    // Set by Dispatch once stopAfter is passed. From then on every byte is dropped until Reset,
    // since Start does not clear it.
    if (m_mute) {
        return;
    }
    switch (m_state) {
        case State::WaitFrame:
            // Bytes the firmware does not understand are dropped until the next frame start.
            if (byte == kFrame) {
                m_state = State::Opcode;
            }
            return;
        case State::Opcode:
            // Repeated frame starts are absorbed: 0x7E 0x7E 0x05 is read as opcode 0x05.
            if (byte == kFrame) {
                return;
            }
            m_command = FindCommand(byte);
            m_argCount = 0;
            // An unknown opcode sends the parser back to WaitFrame, so the bytes after it are
            // dropped. A 0x7E among them still starts a new frame.
            if (m_command == nullptr) {
                m_state = State::WaitFrame;
            } else if (m_command->argumentBytes == 0) {
                // Chosen by the table's count even for script frames. Zero dispatches at once; any
                // other value enters Arguments, where ExpectedArguments takes over.
                Dispatch();
            } else {
                m_state = State::Arguments;
            }
            return;
        case State::Arguments:
            m_args[m_argCount++] = byte;
            // Checked after every byte because a script frame's length can depend on bytes already
            // received, such as the byte count in the first word of opcodes 0x0C and 0x0D.
            if (m_argCount >= ExpectedArguments()) {
                Dispatch();
            }
            return;
        case State::PacedLength:
            // A single length byte, so a block holds 0 to 255 bytes; a zero length is accepted at
            // once without entering PacedData.
            m_blockLength = byte;
            m_block.clear();
            if (m_blockLength == 0) {
                AcceptBlock();
            } else {
                m_state = State::PacedData;
            }
            return;
        case State::PacedData:
            m_block.push_back(byte);
            if (m_block.size() == m_blockLength) {
                AcceptBlock();
            }
            return;
    }
}

std::size_t Firmware::ExpectedArguments() const {
    return m_command->scriptFrame ? ScriptMachine::PayloadBytes(m_command->opcode, m_args.data(), m_argCount)
                                  : m_command->argumentBytes;
}

void Firmware::Dispatch() {
    // Set before the handler runs, so a handler that starts a paced transfer can move the parser
    // on to PacedLength through SendPacing.
    m_state = State::WaitFrame;
    ++m_commandsSeen;
    // A negative stopAfter never mutes. With stopAfter 3 the first three commands run; the fourth
    // is counted, not run, and mutes the firmware. With 0, the very first command mutes it.
    if (m_settings.stopAfter >= 0 && m_commandsSeen > m_settings.stopAfter) {
        m_mute = true;
        return;
    }
    // Cleared per command, so only the command whose own reply was spoiled skips its paced
    // transfer in StartPaced.
    m_replyFailed = false;
    (this->*(m_command->handler))(m_args.data());
}

void Firmware::Reply(std::vector<std::uint8_t> bytes, bool hasCode) {
    // wrongReply names a command by its 1-based count, since Dispatch increments m_commandsSeen
    // before the handler. With wrongReply 2, the second command's reply is spoiled.
    if (m_settings.wrongReply > 0 && m_commandsSeen == m_settings.wrongReply) {
        m_replyFailed = true;
        if (hasCode) {
            // A byte reply is sent with the word code, and any other code, such as kit info or
            // trace, with the byte code; the rest of the reply is unchanged.
            bytes[1] = bytes[1] == kCodeByte ? kCodeWord : kCodeByte;
        } else {
            // A reply without a code, as ReadPort sends, loses its frame start instead.
            bytes[0] = kWrongFrame;
        }
    }
    m_output.Emit(bytes.data(), bytes.size());
}

void Firmware::SendPacing() {
    // Counted across the session and cleared only by Reset, so refuseBlock N refuses the Nth
    // pacing byte overall. With refuseBlock 3 and no earlier transfers, the third pacing byte
    // becomes kCodeRefuse, the stream is dropped and the parser waits for a new frame.
    ++m_pacingSent;
    const bool refuse = m_settings.refuseBlock > 0 && m_pacingSent == m_settings.refuseBlock;
    const std::uint8_t pacing = refuse ? kCodeRefuse : kCodeReady;
    m_output.Emit(&pacing, 1);
    if (refuse) {
        m_stream.reset();
        m_state = State::WaitFrame;
    } else {
        m_state = State::PacedLength;
    }
}

std::uint8_t Firmware::CompletionCode() {
    // Counted like the pacing bytes; only the completion numbered wrongCompletion becomes kCodeNo.
    // Callers commit or run an image only on kCodeComplete.
    ++m_completionsSent;
    return m_settings.wrongCompletion > 0 && m_completionsSent == m_settings.wrongCompletion ? kCodeNo
                                                                                             : kCodeComplete;
}

void Firmware::RunImage(Target& target) {
    target.device.Run(target.loadedImage,
                      {m_settings.wrongChecksum, m_settings.loadStatusReads, m_settings.loadStatusDelayUs},
                      target.registers, m_output.ByteTimeUs());
}

void Firmware::StartPaced(std::unique_ptr<PacedStream> stream) {
    // When this command's reply was spoiled, no stream is kept and no pacing byte is sent; the
    // parser stays in WaitFrame, where Dispatch left it.
    if (m_replyFailed) {
        return;
    }
    m_stream = std::move(stream);
    SendPacing();
}

void Firmware::ReadFromDevice(Target& target, std::uint8_t address) {
    // A false result is counted as a host error and noted, but the read still goes on and replies
    // with whatever the register holds.
    if (!target.device.BeforeRead(address, target.registers, m_output.ByteTimeUs())) {
        ++m_hostErrors;
        m_output.Note("host error: $4D read with no reply word queued");
    }
}

void Firmware::AcceptBlock() {
    const StreamVerdict verdict = m_stream->Accept(m_block.data(), m_block.size());
    m_block.clear();
    // The host error is noted with the stream's reason, read here before the stream is released
    // below.
    if (verdict == StreamVerdict::Failed) {
        ++m_hostErrors;
        m_output.Note("refused: " + m_stream->Reason());
    }
    // More asks for the next block with another pacing byte, which SendPacing may still turn into
    // a refusal.
    if (verdict == StreamVerdict::More) {
        SendPacing();
        return;
    }
    // Complete yields a completion code, which wrongCompletion can turn into kCodeNo; any other
    // verdict yields kCodeRefuse. Only kCodeComplete commits the stream.
    const std::uint8_t code = verdict == StreamVerdict::Complete ? CompletionCode() : kCodeRefuse;
    if (code == kCodeComplete) {
        m_stream->Commit();
    }
    m_output.Emit(&code, 1);
    m_stream.reset();
    m_state = State::WaitFrame;
}

// One trace entry per single access. The timestamp is the byte's kit time in microseconds cut to
// 32 bits, so it wraps after 2^32 microseconds, about 71.6 minutes.
void Firmware::RecordAccess(int header, bool read, std::uint8_t address, std::uint16_t data,
                            int bytesPerAccess) {
    TraceEntry entry;
    entry.header = static_cast<std::uint8_t>(header);
    entry.read = read ? 1 : 0;
    entry.address = address;
    entry.data = data;
    entry.bytesPerAccess = static_cast<std::uint8_t>(bytesPerAccess);
    entry.accessCount = 1;
    entry.accessNumber = 1;
    entry.timestampUs = static_cast<std::uint32_t>(m_output.ByteTimeUs());
    m_trace.Add(entry);
}

// A header number other than 1 or 2 addresses no target: such a frame is taken and not answered.

void Firmware::GeneralReset(const std::uint8_t* args) {
    // Frame: header. The registers, the device model and any PLL are reset; the EEPROM and both
    // streamed images are left alone.
    Target* target = TargetAt(args[0]);
    if (target == nullptr) {
        return;
    }
    target->registers.fill(0);
    target->device.Reset();
    if (PllDevice* pll = target->chip.Pll()) {
        pll->Reset();
    }
    Acknowledge();
}

void Firmware::WriteRegister8(const std::uint8_t* args) {
    // Frame: register address, value byte, header. The byte is stored zero-extended in the 16-bit
    // register before TargetWritten, the trace entry and the acknowledgement.
    Target* target = TargetAt(args[2]);
    if (target == nullptr) {
        return;
    }
    target->registers[args[0]] = args[1];
    TargetWritten(*target, args[0]);
    RecordAccess(args[2], false, args[0], args[1], 1);
    Acknowledge();
}

void Firmware::WriteRegister16(const std::uint8_t* args) {
    // Frame: register address, two value bytes high first, header. For example 0x03 0x10 0x12 0x34
    // 0x01 sets register 0x10 of header 1 to 0x1234.
    Target* target = TargetAt(args[3]);
    if (target == nullptr) {
        return;
    }
    const std::uint16_t value = Word16(args + 1);
    target->registers[args[0]] = value;
    TargetWritten(*target, args[0]);
    RecordAccess(args[3], false, args[0], value, 2);
    Acknowledge();
}

void Firmware::ReadRegister8(const std::uint8_t* args) {
    Target* target = TargetAt(args[1]);
    if (target == nullptr) {
        return;
    }
    // Runs before the value is taken, with the register file passed in, so the read returns
    // whatever the device model leaves there.
    ReadFromDevice(*target, args[0]);
    // An 8-bit read returns the low byte of the 16-bit register: 0x1234 reads as 0x34.
    const std::uint8_t value = static_cast<std::uint8_t>(target->registers[args[0]]);
    RecordAccess(args[1], true, args[0], value, 1);
    Reply({kFrame, kCodeByte, value}, true);
}

void Firmware::ReadRegister16(const std::uint8_t* args) {
    Target* target = TargetAt(args[1]);
    if (target == nullptr) {
        return;
    }
    ReadFromDevice(*target, args[0]);
    const std::uint16_t value = target->registers[args[0]];
    RecordAccess(args[1], true, args[0], value, 2);
    Reply({kFrame, kCodeWord, static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)}, true);
}

void Firmware::GetKitInfo(const std::uint8_t*) {
    // Sixteen bytes in all: 0x7E 0x0F, a zero, and the major and minor versions. Then come 0x10
    // 0x00 for 4096, 00 00 40 00 for 16384, 00 00 10 00 for 4096, and a closing zero.
    std::vector<std::uint8_t> reply{kFrame,
                                    kCodeKitInfo,
                                    0,
                                    m_majorVersion,
                                    m_minorVersion,
                                    static_cast<std::uint8_t>(kCommandBufferSize >> 8),
                                    static_cast<std::uint8_t>(kCommandBufferSize & 0xFF)};
    Append32(reply, kDataBufferSize);
    Append32(reply, kFileBufferSize);
    reply.push_back(0);
    Reply(std::move(reply), true);
}

void Firmware::StartImageLoad(const std::uint8_t* args) {
    Target* target = TargetAt(args[0]);
    if (target == nullptr) {
        return;
    }
    // BeginLoad below runs even when m_replyFailed is set; only the paced transfer is skipped
    // then.
    Acknowledge();
    target->device.BeginLoad(target->registers);
    StartPaced(std::make_unique<ImageStream>(target->loadedImage, [this, target] { RunImage(*target); }));
}

void Firmware::LoadImageFromMemory(const std::uint8_t* args) {
    Target* target = TargetAt(args[0]);
    if (target == nullptr) {
        return;
    }
    Acknowledge();
    // Unlike StartImageLoad, a failed reply stops here, before the device begins loading.
    if (m_replyFailed) {
        return;
    }
    // The device loads the image the board's serial memory holds; with none there the load fails.
    target->device.BeginLoad(target->registers);
    // Sent as one byte: kCodeNo when the serial memory holds no complete image, otherwise the
    // completion code. Only kCodeComplete copies that image into loadedImage and runs it.
    const std::uint8_t code = target->memoryImage.complete ? CompletionCode() : kCodeNo;
    if (code == kCodeComplete) {
        target->loadedImage = target->memoryImage;
        RunImage(*target);
    }
    m_output.Emit(&code, 1);
}

void Firmware::StartMemoryProgram(const std::uint8_t* args) {
    Target* target = TargetAt(args[0]);
    if (target == nullptr) {
        return;
    }
    Acknowledge();
    // After a failed reply the refusal is not sent, and StartPaced below returns at once, so the
    // host gets nothing more.
    if (!target->device.ThickStubRunning() && !m_replyFailed) {
        // Only a running thick stub can write the serial memory: the first block is refused.
        m_output.Emit(&kCodeRefuse, 1);
        return;
    }
    StartPaced(std::make_unique<ImageStream>(target->memoryImage));
}

void Firmware::SetBusClock(const std::uint8_t* args) {
    m_busClock = args[0];
    Acknowledge();
}

void Firmware::GetTraceStatus(const std::uint8_t*) {
    Reply({kFrame, m_trace.Count() > 0 ? kCodeYes : kCodeNo}, true);
}

void Firmware::ReadTrace(const std::uint8_t* args) {
    // Frame: a 4-byte first index and a 2-byte count, both big-endian. The index is held in 64
    // bits so first plus sent cannot wrap.
    const std::uint64_t first = Word32(args);
    const std::uint32_t count = Word16(args + 4);
    std::vector<std::uint8_t> reply;
    const std::uint64_t available = first < m_trace.Count() ? m_trace.Count() - first : 0;
    // Room for every record that exists, plus one record's worth for the two-byte terminator when
    // fewer than count are there.
    reply.reserve(
        static_cast<std::size_t>((available < count ? available + 1 : count) * (2 + kTraceWireBytes)));
    std::uint32_t sent = 0;
    TraceEntry entry;
    while (sent < count && m_trace.Get(first + sent, &entry)) {
        const auto record = EncodeTraceEntry(entry);
        reply.push_back(kFrame);
        reply.push_back(kCodeTrace);
        reply.insert(reply.end(), record.begin(), record.end());
        ++sent;
    }
    // The terminator follows only a short or zero-count request. With 5 entries, first 3 and count
    // 4 send records 3 and 4, then 0x7E kCodeNo; count 2 sends the same two records with no
    // terminator.
    if (sent < count || count == 0) {
        reply.push_back(kFrame);
        reply.push_back(kCodeNo);
    }
    Reply(std::move(reply), true);
}

void Firmware::SetPortConfig(const std::uint8_t* args) {
    Port* port = PortAt(args[0]);
    if (port == nullptr) {
        return;
    }
    // Config bits set to 1 read from the input levels in ReadPort; bits at 0 read back the written
    // value.
    port->config = Word16(args + 1);
    Acknowledge();
}

void Firmware::WritePort(const std::uint8_t* args) {
    Port* port = PortAt(args[0]);
    if (port == nullptr) {
        return;
    }
    // The old value is kept so the chip and PLL models see both the before and after values of the
    // write.
    const std::uint16_t before = port->value;
    port->value = Word16(args + 1);
    PortWritten(args[0], before);
    Acknowledge();
}

void Firmware::PortWritten(int port, std::uint16_t before) {
    const Port* written = PortAt(port);
    if (written == nullptr) {
        return;
    }
    // Every target's chip model hears of every port write, whichever header the port serves. A PLL
    // also gets its EEPROM and the setting SelectSetting derives from its select port's current
    // value.
    for (int header = 1; header <= kHeaders; ++header) {
        Target& target = m_targets[static_cast<std::size_t>(header - 1)];
        target.chip.PortWritten(header, port, before, written->value, written->config, target.registers);
        if (PllDevice* pll = target.chip.Pll()) {
            const Port* selectPort = PortAt(PllDevice::SelectPort(header));
            pll->PortWritten(header, port, before, written->value, written->config, target.eeprom,
                             PllDevice::SelectSetting(header, selectPort->value));
        }
    }
}

std::uint16_t Firmware::InputLevels(int port) {
    const Port* read = PortAt(port);
    if (read == nullptr) {
        return 0xFFFF;
    }
    std::uint16_t levels = read->inputs;
    // Starts from the levels set from outside. For each header whose PLL lock port is this one,
    // the bits under LockMask take the PLL's LockLevels: inputs 0xFFFF, a mask of 0x0004 and lock
    // levels 0 give 0xFFFB.
    for (int header = 1; header <= kHeaders; ++header) {
        const PllDevice* pll = m_targets[static_cast<std::size_t>(header - 1)].chip.Pll();
        if (pll != nullptr && PllDevice::LockPort(header) == port) {
            const std::uint16_t mask = PllDevice::LockMask(header);
            levels = static_cast<std::uint16_t>((levels & ~mask) | pll->LockLevels(header));
        }
    }
    return levels;
}

void Firmware::StartEepromProgram(const std::uint8_t* args) {
    Target* target = TargetAt(args[0]);
    if (target == nullptr) {
        return;
    }
    Acknowledge();
    StartPaced(std::make_unique<EepromStream>(target->eeprom));
}

void Firmware::ReadEeprom8(const std::uint8_t* args) {
    // Frame: EEPROM address, header. Unlike the register reads, it leaves no trace entry and does
    // not consult the device model.
    Target* target = TargetAt(args[1]);
    if (target == nullptr) {
        return;
    }
    Reply({kFrame, kCodeByte, target->eeprom[args[0]]}, true);
}

void Firmware::ReadPort(const std::uint8_t* args) {
    Port* port = PortAt(args[0]);
    if (port == nullptr) {
        return;
    }
    // Output bits give the written value, input bits the levels: value 0x00F0, config 0x000F and
    // levels 0x0005 read as 0x00F5.
    const std::uint16_t value =
        static_cast<std::uint16_t>((port->value & ~port->config) | (InputLevels(args[0]) & port->config));
    // Three bytes, the frame and then the value high byte first, with no code.
    Reply({kFrame, static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)}, false);
}

void Firmware::ScriptFrame(const std::uint8_t* args) {
    // The whole frame goes to the script machine with its byte count; this handler sends no reply
    // of its own.
    m_script.HostFrame(m_command->opcode, args, m_argCount);
}

}  // namespace ts8840::sim
