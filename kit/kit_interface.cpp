// CKitInterface: the '~' command frames and their replies, byte for byte.
#include "kit/kit_interface.h"

#include <chrono>
#include <thread>
#include <vector>

namespace ts8840::kit {

namespace {

// Each opcode is the second byte of its frame, right after kFrameStart; each method below pairs
// one opcode with its own frame layout and reply check.
constexpr std::uint8_t kOpGeneralReset = 0x01;
constexpr std::uint8_t kOpWrite8 = 0x02;
constexpr std::uint8_t kOpWrite16 = 0x03;
constexpr std::uint8_t kOpRead8 = 0x04;
constexpr std::uint8_t kOpRead16 = 0x05;
constexpr std::uint8_t kOpKitInfo = 0x0F;
constexpr std::uint8_t kOpStartImageLoad = 0x15;
constexpr std::uint8_t kOpLoadFromMemory = 0x16;
constexpr std::uint8_t kOpStartMemoryProgram = 0x17;
constexpr std::uint8_t kOpBusClock = 0x18;
constexpr std::uint8_t kOpTraceStatus = 0x19;
constexpr std::uint8_t kOpReadTrace = 0x1A;
constexpr std::uint8_t kOpPortConfig = 0x1B;
constexpr std::uint8_t kOpWritePort = 0x1C;
constexpr std::uint8_t kOpStartEepromProgram = 0x1E;
constexpr std::uint8_t kOpReadEeprom = 0x1F;
constexpr std::uint8_t kOpReadPort = 0x20;

// Split the low 16 bits high byte first: Hi(0x1234) is 0x12 and Lo(0x1234) is 0x34. Bits above 16
// are dropped.
constexpr std::uint8_t Hi(std::uint32_t v) {
    return static_cast<std::uint8_t>((v >> 8) & 0xFF);
}
constexpr std::uint8_t Lo(std::uint32_t v) {
    return static_cast<std::uint8_t>(v & 0xFF);
}

// Builds the record the observer gets for commands that are not register or port accesses. Fields
// not set keep KitOperation's defaults.
KitOperation Command(const char* name, std::uint8_t header = 0, std::uint32_t data = 0) {
    KitOperation op;
    op.name = name;
    op.header = header;
    op.data = data;
    return op;
}

// Builds the record for register and port accesses, adding the access kind, the width and the
// address.
KitOperation Register(const char* name, KitAccess access, int width, std::uint8_t header,
                      std::uint8_t address, std::uint32_t data) {
    KitOperation op;
    op.name = name;
    op.access = access;
    op.width = width;
    op.header = header;
    op.address = address;
    op.data = data;
    return op;
}

}  // namespace

// The link and this object start with the same report; SetReport changes both so that they stay in
// step.
CKitInterface::CKitInterface(link::IReport* report) : m_link(report), m_report(report) {}

CKitInterface::~CKitInterface() = default;

void CKitInterface::SetReport(link::IReport* report) {
    m_report = report;
    m_link.SetReport(report);
}

// Returns ok unchanged. The observer pointer is loaded once, so one call reaches one observer even
// if it is swapped meanwhile. The record is a copy marked with the result.
bool CKitInterface::Note(KitOperation operation, bool ok) {
    if (IKitObserver* observer = m_observer.load(); observer != nullptr) {
        operation.ok = ok;
        observer->KitOperationDone(operation);
    }
    return ok;
}

// Discards input one byte at a time until a read no longer returns a full byte, so a stale reply
// cannot be taken for the next one.
void CKitInterface::Drain() {
    std::uint8_t byte = 0;
    std::size_t received = 0;
    while (m_link.ReceiveBytes(&byte, 1, &received, false) == link::kReceiveAll) {
    }
}

// Each frame drains first, so the Expect calls that follow see the reply to this frame and not
// leftover bytes.
bool CKitInterface::SendFrame(const std::uint8_t* frame, std::size_t length) {
    Drain();
    return m_link.SendBytes(frame, length, false) == link::kSendSent;
}

// True only for kReceiveAll; a failed read counts as no byte.
bool CKitInterface::ReceiveByte(std::uint8_t* byte) {
    std::size_t received = 0;
    return m_link.ReceiveBytes(byte, 1, &received, true) == link::kReceiveAll;
}

// Fails both when no byte arrives and when a different byte arrives; the byte is consumed in
// either case.
bool CKitInterface::Expect(std::uint8_t expected) {
    std::uint8_t byte = 0;
    return ReceiveByte(&byte) && byte == expected;
}

// Used by commands whose whole reply is the kFrameStart byte.
bool CKitInterface::SimpleCommand(const std::uint8_t* frame, std::size_t length) {
    return SendFrame(frame, length) && Expect(kFrameStart);
}

bool CKitInterface::GeneralReset(std::uint8_t header) {
    const std::uint8_t frame[] = {kFrameStart, kOpGeneralReset, header};
    return Note(Command("GeneralReset", header), SimpleCommand(frame, sizeof frame));
}

// Frame layout: '~', opcode, address, data, then the header byte last.
bool CKitInterface::WriteRegister8(std::uint8_t address, std::uint8_t data, std::uint8_t header) {
    const std::uint8_t frame[] = {kFrameStart, kOpWrite8, address, data, header};
    return Note(Register("WriteRegister8", KitAccess::kWrite, 8, header, address, data),
                SimpleCommand(frame, sizeof frame));
}

bool CKitInterface::WriteRegister16(std::uint8_t address, std::uint16_t data, std::uint8_t header) {
    // 16-bit data goes out high byte first, so 0xABCD is sent as AB CD.
    const std::uint8_t frame[] = {kFrameStart, kOpWrite16, address, Hi(data), Lo(data), header};
    return Note(Register("WriteRegister16", KitAccess::kWrite, 16, header, address, data),
                SimpleCommand(frame, sizeof frame));
}

bool CKitInterface::ReadRegister8(std::uint8_t address, std::uint8_t header, std::uint8_t* data) {
    const std::uint8_t frame[] = {kFrameStart, kOpRead8, address, header};
    // The reply is '~', kReplyByte, then the value. The && chain stops at the first mismatch, and
    // the observer then sees data 0.
    const bool ok =
        SendFrame(frame, sizeof frame) && Expect(kFrameStart) && Expect(kReplyByte) && ReceiveByte(data);
    return Note(Register("ReadRegister8", KitAccess::kRead, 8, header, address, ok ? *data : 0), ok);
}

bool CKitInterface::ReadRegister16(std::uint8_t address, std::uint8_t header, std::uint16_t* data) {
    const std::uint8_t frame[] = {kFrameStart, kOpRead16, address, header};
    // The value is built in place, high byte then low: 0x12 then 0x34 gives 0x1234.
    const bool ok = [&] {
        if (!SendFrame(frame, sizeof frame) || !Expect(kFrameStart) || !Expect(kReplyWord)) {
            return false;
        }
        std::uint8_t byte = 0;
        if (!ReceiveByte(&byte)) {
            return false;
        }
        *data = static_cast<std::uint16_t>(byte << 8);
        if (!ReceiveByte(&byte)) {
            return false;
        }
        *data = static_cast<std::uint16_t>(*data | byte);
        return true;
    }();
    return Note(Register("ReadRegister16", KitAccess::kRead, 16, header, address, ok ? *data : 0), ok);
}

// Wraps ReadKitInfo so that the observer gets exactly one record, whichever step failed.
bool CKitInterface::GetKitInfo(KitInfo* info) {
    return Note(Command("GetKitInfo"), ReadKitInfo(info));
}

bool CKitInterface::ReadKitInfo(KitInfo* info) {
    const std::uint8_t frame[] = {kFrameStart, kOpKitInfo};
    if (!SendFrame(frame, sizeof frame) || !Expect(kFrameStart) || !Expect(kReplyKitInfo)) {
        return false;
    }
    // Fields are stored as their bytes arrive, so a short reply leaves the rest as it was.
    std::uint8_t b = 0;
    // After '~' and kReplyKitInfo come 14 bytes: reserved, major, minor, a 2-byte command buffer
    // size, a 4-byte data buffer size, a 4-byte file buffer size, then the flags. The sizes are
    // big-endian.
    if (!ReceiveByte(&info->reserved) || !ReceiveByte(&info->majorVersion) ||
        !ReceiveByte(&info->minorVersion)) {
        return false;
    }
    // Each size is zeroed before its bytes are shifted in, so 01 00 gives 256.
    info->commandBufferSize = 0;
    for (int i = 0; i < 2; ++i) {
        if (!ReceiveByte(&b)) {
            return false;
        }
        info->commandBufferSize = static_cast<std::uint16_t>((info->commandBufferSize << 8) | b);
    }
    info->dataBufferSize = 0;
    for (int i = 0; i < 4; ++i) {
        if (!ReceiveByte(&b)) {
            return false;
        }
        info->dataBufferSize = (info->dataBufferSize << 8) | b;
    }
    info->fileBufferSize = 0;
    for (int i = 0; i < 4; ++i) {
        if (!ReceiveByte(&b)) {
            return false;
        }
        info->fileBufferSize = (info->fileBufferSize << 8) | b;
    }
    return ReceiveByte(&info->flags);
}

bool CKitInterface::StartImageLoad(std::uint8_t header) {
    const std::uint8_t frame[] = {kFrameStart, kOpStartImageLoad, header};
    return Note(Command("StartImageLoad", header), SimpleCommand(frame, sizeof frame));
}

bool CKitInterface::LoadImageFromMemory(std::uint8_t header) {
    const std::uint8_t frame[] = {kFrameStart, kOpLoadFromMemory, header};
    return Note(Command("LoadImageFromMemory", header), SimpleCommand(frame, sizeof frame));
}

bool CKitInterface::StartMemoryProgram(std::uint8_t header) {
    const std::uint8_t frame[] = {kFrameStart, kOpStartMemoryProgram, header};
    return Note(Command("StartMemoryProgram", header), SimpleCommand(frame, sizeof frame));
}

bool CKitInterface::SetBusClock(std::uint8_t clockCode) {
    const std::uint8_t frame[] = {kFrameStart, kOpBusClock, clockCode};
    return Note(Command("SetBusClock", 0, clockCode), SimpleCommand(frame, sizeof frame));
}

bool CKitInterface::GetTraceStatus(bool* present) {
    const std::uint8_t frame[] = {kFrameStart, kOpTraceStatus};
    std::uint8_t code = 0;
    const bool ok = [&] {
        if (!SendFrame(frame, sizeof frame) || !Expect(kFrameStart) || !ReceiveByte(&code)) {
            return false;
        }
        // Any third byte other than kReplyYes or kReplyNo fails and leaves *present as it was. The
        // observer gets 1 only when present was read as true.
        if (code == kReplyYes) {
            *present = true;
            return true;
        }
        if (code == kReplyNo) {
            *present = false;
            return true;
        }
        return false;
    }();
    return Note(Command("GetTraceStatus", 0, ok && *present ? 1 : 0), ok);
}

bool CKitInterface::ReadTrace(std::uint32_t firstIndex, std::uint16_t count, TraceRecord* records,
                              std::uint32_t* received) {
    // ReadTracePage sets *received to 0 before anything else, so the observer reads a defined
    // count even when the send fails.
    const bool ok = ReadTracePage(firstIndex, count, records, received);
    return Note(Command("ReadTrace", 0, *received), ok);
}

bool CKitInterface::ReadTracePage(std::uint32_t firstIndex, std::uint16_t count, TraceRecord* records,
                                  std::uint32_t* received) {
    *received = 0;
    // Frame: '~', opcode, the first index as four bytes high first, then the count as two bytes.
    const std::uint8_t frame[] = {kFrameStart,
                                  kOpReadTrace,
                                  static_cast<std::uint8_t>(firstIndex >> 24),
                                  static_cast<std::uint8_t>(firstIndex >> 16),
                                  Hi(firstIndex),
                                  Lo(firstIndex),
                                  Hi(count),
                                  Lo(count)};
    if (!SendFrame(frame, sizeof frame)) {
        return false;
    }
    // records must hold count entries. Each record arrives as '~', kReplyTrace and 12 bytes. A
    // kReplyNo code ends the page early with success, so fewer than count records may arrive.
    while (*received < count) {
        std::uint8_t code = 0;
        if (!Expect(kFrameStart) || !ReceiveByte(&code)) {
            return false;
        }
        if (code == kReplyNo) {
            return true;
        }
        if (code != kReplyTrace) {
            return false;
        }
        std::uint8_t bytes[12] = {};
        for (std::uint8_t& b : bytes) {
            if (!ReceiveByte(&b)) {
                return false;
            }
        }
        // The 12 bytes map to three single bytes, a big-endian word from bytes 3-4, three more
        // single bytes, and a big-endian 32-bit value from bytes 8-11.
        TraceRecord& r = records[*received];
        r.byte0 = bytes[0];
        r.byte1 = bytes[1];
        r.byte2 = bytes[2];
        r.word = static_cast<std::uint16_t>((bytes[3] << 8) | bytes[4]);
        r.byte6 = bytes[5];
        r.byte7 = bytes[6];
        r.byte8 = bytes[7];
        r.longValue = (static_cast<std::uint32_t>(bytes[8]) << 24) |
                      (static_cast<std::uint32_t>(bytes[9]) << 16) |
                      (static_cast<std::uint32_t>(bytes[10]) << 8) | bytes[11];
        ++*received;
    }
    return true;
}

// Port frames carry no header byte, so the record shows header 0 with the port in the address
// field.
bool CKitInterface::SetPortConfig(std::uint8_t port, std::uint16_t config) {
    const std::uint8_t frame[] = {kFrameStart, kOpPortConfig, port, Hi(config), Lo(config)};
    return Note(Register("SetPortConfig", KitAccess::kWrite, 16, 0, port, config),
                SimpleCommand(frame, sizeof frame));
}

bool CKitInterface::WritePort(std::uint8_t port, std::uint16_t value) {
    const std::uint8_t frame[] = {kFrameStart, kOpWritePort, port, Hi(value), Lo(value)};
    return Note(Register("WritePort", KitAccess::kWrite, 16, 0, port, value),
                SimpleCommand(frame, sizeof frame));
}

bool CKitInterface::StartEepromProgram(std::uint8_t header) {
    const std::uint8_t frame[] = {kFrameStart, kOpStartEepromProgram, header};
    return Note(Command("StartEepromProgram", header), SimpleCommand(frame, sizeof frame));
}

bool CKitInterface::ReadEeprom8(std::uint8_t address, std::uint8_t header, std::uint8_t* data) {
    const std::uint8_t frame[] = {kFrameStart, kOpReadEeprom, address, header};
    const bool ok =
        SendFrame(frame, sizeof frame) && Expect(kFrameStart) && Expect(kReplyByte) && ReceiveByte(data);
    return Note(Register("ReadEeprom8", KitAccess::kRead, 8, header, address, ok ? *data : 0), ok);
}

bool CKitInterface::ReadPort(std::uint8_t port, std::uint16_t* value) {
    const std::uint8_t frame[] = {kFrameStart, kOpReadPort, port};
    // No reply code here: the two bytes after '~' are the value whatever they are.
    std::uint8_t high = 0;
    std::uint8_t low = 0;
    const bool ok = [&] {
        if (!SendFrame(frame, sizeof frame) || !Expect(kFrameStart) || !ReceiveByte(&high)) {
            return false;
        }
        *value = static_cast<std::uint16_t>(high << 8);
        if (!ReceiveByte(&low)) {
            return false;
        }
        *value = static_cast<std::uint16_t>(*value | low);
        return true;
    }();
    return Note(Register("ReadPort", KitAccess::kRead, 16, 0, port, ok ? *value : 0), ok);
}

bool CKitInterface::SendWordFrame(std::uint8_t opcode, const std::uint32_t* words, std::size_t count) {
    // Counts above kMaxFrameWords are refused before the fixed stack frame is filled. Each word
    // sends only its low 16 bits, high byte first. There is no drain and no reply check.
    if (count > static_cast<std::size_t>(kMaxFrameWords)) {
        return Note(Command("SendWordFrame", 0, opcode), false);
    }
    std::uint8_t frame[2 + 2 * kMaxFrameWords];
    frame[0] = kFrameStart;
    frame[1] = opcode;
    for (std::size_t i = 0; i < count; ++i) {
        frame[2 + 2 * i] = Hi(words[i]);
        frame[3 + 2 * i] = Lo(words[i]);
    }
    return Note(Command("SendWordFrame", 0, opcode),
                m_link.SendBytes(frame, 2 + 2 * count, false) == link::kSendSent);
}

// Returns the link's raw send code rather than a bool, and sends with the last argument true,
// unlike every other send here.
int CKitInterface::SendPacedBlock(const std::uint8_t* data, std::size_t length) {
    const int result = m_link.SendBytes(data, length, true);
    (void)Note(Command("SendPacedBlock", 0, static_cast<std::uint32_t>(length)), result == link::kSendSent);
    return result;
}

// Reads with no drain beforehand, so a byte already waiting counts as the completion byte.
bool CKitInterface::ReceiveCompletionByte(std::uint8_t* byte) {
    const bool ok = ReceiveByte(byte);
    return Note(Command("ReceiveCompletionByte", 0, ok ? *byte : 0), ok);
}

// When m_sleep is set it replaces the real pause; all the firmware download's pauses go through
// here.
void CKitInterface::Sleep(int ms) {
    if (m_sleep) {
        m_sleep(ms);
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
}

}  // namespace ts8840::kit
