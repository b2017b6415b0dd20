// CFtdiLink: binds the bridge library's 33 entry points and moves bytes to and from the kit.
#include "link/ftdi_link.h"

#include <cstring>
#include <vector>

#include "link/receive_event.h"
#include "link/shared_library.h"

namespace ts8840::link {

namespace {

// Each name is looked up in the library and stored in the slot with the same index in
// LoadLibraryEntries, so this order must match both that slot table and the member order of m_fn,
// which BoundEntryCount walks as one array of pointers.
constexpr const char* kEntryNames[CFtdiLink::kEntryCount] = {
    "FT_Write",
    "FT_Read",
    "FT_Open",
    "FT_OpenEx",
    "FT_Close",
    "FT_ListDevices",
    "FT_ResetDevice",
    "FT_Purge",
    "FT_SetTimeouts",
    "FT_GetQueueStatus",
    "FT_SetDtr",
    "FT_ClrDtr",
    "FT_SetRts",
    "FT_ClrRts",
    "FT_GetModemStatus",
    "FT_SetDataCharacteristics",
    "FT_SetFlowControl",
    "FT_ResetPort",
    "FT_GetDeviceInfo",
    "FT_SetEventNotification",
    "FT_GetStatus",
    "FT_SetBaudRate",
    "FT_GetDriverVersion",
    "FT_GetLibraryVersion",
    "FT_CyclePort",
    "FT_SetLatencyTimer",
    "FT_GetLatencyTimer",
    "FT_SetUSBParameters",
    "FT_EE_UARead",
    "FT_EE_UASize",
    "FT_EE_UAWrite",
    "FT_EE_Program",
    "FT_EE_Read",
};

// Texts for the stop box that Report shows when reading or writing the chip's user area fails.
constexpr const char* kReadEepromError = "Error - Reading FTDIs EEPROM";
constexpr const char* kWriteEepromError = "Error - Writting FTDIs EEPROM";
constexpr const char* kErrorCaption = "Error";

// OpenKit starts at kBootBaud with even parity; SetRunSpeed later switches to kRunBaud with no
// parity.
constexpr std::uint32_t kBootBaud = 115200;
constexpr std::uint32_t kRunBaud = 1250000;
// Used as both the read and the write timeout, so a blocking read that sees no byte returns after
// at most 5 s with fewer bytes than asked.
constexpr std::uint32_t kTimeoutMs = 5000;
// The kit's answer to a paced send: refuse ends the send with kSendRefused, ready lets the length
// byte and data go.
constexpr std::uint8_t kPaceRefuse = 0x11;
constexpr std::uint8_t kPaceReady = 0x12;
// The kit name takes the first 8 bytes of the user area: zero-padded when written, cut at the
// first zero when read.
constexpr std::size_t kNameLength = 8;

// Where each bound pointer goes, in table order.
template <typename Fn>
void** Slot(Fn& fn) {
    // Lets one loop in LoadLibraryEntries store untyped symbols into the typed function-pointer
    // members.
    return reinterpret_cast<void**>(&fn);
}

}  // namespace

// report may be null; every use of m_report checks it first.
CFtdiLink::CFtdiLink(IReport* report) : m_report(report) {}

CFtdiLink::~CFtdiLink() {
    // The device stays open for the whole program; a link object that goes away before the process
    // does (tests, the command line) gives its handle back so the kit can be opened again.
    if (m_handle != nullptr && m_fn.close != nullptr) {
        // Only a handle that OpenKit obtained is given back, and only when close was bound.
        m_fn.close(m_handle);
    }
}

std::string CFtdiLink::DefaultLibraryName() {
#if defined(_WIN32)
    return "Ftd2xx.dll";
#elif defined(__APPLE__)
    return "libftd2xx.dylib";
#else
    return "libftd2xx.so";
#endif
}

const char* CFtdiLink::EntryName(int index) {
    // An index outside 0..kEntryCount-1 yields an empty name rather than reading past the table.
    return (index >= 0 && index < kEntryCount) ? kEntryNames[index] : "";
}

bool CFtdiLink::LoadLibraryEntries() {
    void** slots[kEntryCount] = {
        Slot(m_fn.write),
        Slot(m_fn.read),
        Slot(m_fn.open),
        Slot(m_fn.openEx),
        Slot(m_fn.close),
        Slot(m_fn.listDevices),
        Slot(m_fn.resetDevice),
        Slot(m_fn.purge),
        Slot(m_fn.setTimeouts),
        Slot(m_fn.getQueueStatus),
        Slot(m_fn.setDtr),
        Slot(m_fn.clrDtr),
        Slot(m_fn.setRts),
        Slot(m_fn.clrRts),
        Slot(m_fn.getModemStatus),
        Slot(m_fn.setDataCharacteristics),
        Slot(m_fn.setFlowControl),
        Slot(m_fn.resetPort),
        Slot(m_fn.getDeviceInfo),
        Slot(m_fn.setEventNotification),
        Slot(m_fn.getStatus),
        Slot(m_fn.setBaudRate),
        Slot(m_fn.getDriverVersion),
        Slot(m_fn.getLibraryVersion),
        Slot(m_fn.cyclePort),
        Slot(m_fn.setLatencyTimer),
        Slot(m_fn.getLatencyTimer),
        Slot(m_fn.setUsbParameters),
        Slot(m_fn.eeUaRead),
        Slot(m_fn.eeUaSize),
        Slot(m_fn.eeUaWrite),
        Slot(m_fn.eeProgram),
        Slot(m_fn.eeRead),
    };
    // Each call makes a new library object, replacing any one loaded by an earlier call.
    m_library = std::make_unique<SharedLibrary>();
    if (!m_library->Open(m_libraryPath.empty() ? DefaultLibraryName() : m_libraryPath)) {
        return false;
    }
    // Stops at the first missing symbol. Earlier slots stay bound and later ones stay null, so if
    // the entry at index 9 is missing, BoundEntryCount then returns 9.
    for (int i = 0; i < kEntryCount; ++i) {
        void* symbol = m_library->Symbol(kEntryNames[i]);
        if (symbol == nullptr) {
            return false;
        }
        *slots[i] = symbol;
    }
    return true;
}

int CFtdiLink::BoundEntryCount() const {
    // Reads m_fn as kEntryCount pointers in a row and counts the leading non-null ones.
    const void* const* first = reinterpret_cast<const void* const*>(&m_fn);
    int count = 0;
    while (count < kEntryCount && first[count] != nullptr) {
        ++count;
    }
    return count;
}

// Sets the link up for the boot loader step by step and returns false at the first step that fails
// or whose entry is unbound.
bool CFtdiLink::OpenKit() {
    if (m_fn.openEx == nullptr) {
        return false;
    }
    // A writable array, because OpenEx takes a non-const pointer to the description it matches.
    char description[] = "KT5120 Evaluation Kit";
    if (m_fn.openEx(description, d2xx::kOpenByDescription, &m_handle) != d2xx::kOk) {
        return false;
    }
    // A 1 ms latency timer hands single reply bytes to the host without waiting to fill a USB
    // packet.
    if (m_fn.setLatencyTimer == nullptr || m_fn.setLatencyTimer(m_handle, 1) != d2xx::kOk) {
        return false;
    }
    if (m_fn.setBaudRate == nullptr || m_fn.setBaudRate(m_handle, kBootBaud) != d2xx::kOk) {
        return false;
    }
    if (m_fn.setDataCharacteristics == nullptr ||
        m_fn.setDataCharacteristics(m_handle, d2xx::kBits8, d2xx::kStopBits1, d2xx::kParityEven) !=
            d2xx::kOk) {
        return false;
    }
    if (m_fn.setTimeouts == nullptr || m_fn.setTimeouts(m_handle, kTimeoutMs, kTimeoutMs) != d2xx::kOk) {
        return false;
    }
    if (m_fn.setFlowControl == nullptr ||
        m_fn.setFlowControl(m_handle, d2xx::kFlowRtsCts, 0, 0) != d2xx::kOk) {
        return false;
    }
    // RTS is raised once RTS/CTS flow control is on.
    if (m_fn.setRts == nullptr || m_fn.setRts(m_handle) != d2xx::kOk) {
        return false;
    }
    // Drops anything left in either queue, so the first command starts with empty buffers.
    if (m_fn.purge == nullptr || m_fn.purge(m_handle, d2xx::kPurgeRxTx) != d2xx::kOk) {
        return false;
    }
    return true;
}

bool CFtdiLink::SetRunSpeed() {
    // Called once the firmware runs; only the rate and parity change, while timeouts and flow
    // control stay as OpenKit set them.
    if (m_fn.setBaudRate == nullptr || m_fn.setBaudRate(m_handle, kRunBaud) != d2xx::kOk) {
        return false;
    }
    return m_fn.setDataCharacteristics != nullptr &&
           m_fn.setDataCharacteristics(m_handle, d2xx::kBits8, d2xx::kStopBits1, d2xx::kParityNone) ==
               d2xx::kOk;
}

// In paced mode the kit sends one pacing byte first. Only ready lets the send go on: a single
// length byte, then the data. That byte keeps only length & 0xFF, so 300 would go out as 44, which
// is why callers stay within 1..255.
int CFtdiLink::SendBytes(const std::uint8_t* buffer, std::size_t length, bool paced) {
    if (m_fn.write == nullptr) {
        return kSendFailed;
    }
    if (paced) {
        if (m_fn.read == nullptr) {
            return kSendFailed;
        }
        std::uint8_t pace = 0;
        d2xx::Dword got = 0;
        // Blocks up to the read timeout for the pacing byte; no byte is a failure.
        if (m_fn.read(m_handle, &pace, 1, &got) != d2xx::kOk || got != 1) {
            return kSendFailed;
        }
        if (pace == kPaceRefuse) {
            return kSendRefused;
        }
        if (pace != kPaceReady) {
            return kSendFailed;
        }
        std::uint8_t lengthByte = static_cast<std::uint8_t>(length & 0xFF);
        d2xx::Dword written = 0;
        if (m_fn.write(m_handle, &lengthByte, 1, &written) != d2xx::kOk || written != 1) {
            return kSendFailed;
        }
    }
    d2xx::Dword written = 0;
    // The library takes a non-const buffer but does not write to it.
    void* data = const_cast<std::uint8_t*>(buffer);
    // A write that moves fewer bytes than asked counts as failed.
    if (m_fn.write(m_handle, data, static_cast<d2xx::Dword>(length), &written) != d2xx::kOk ||
        written != length) {
        return kSendFailed;
    }
    return kSendSent;
}

// Without wait the receive queue is checked first, and when fewer than count bytes are there
// nothing is read (kReceiveNotPending), so the call never blocks. With wait the read blocks up to
// the timeout, and *received says how many bytes came.
int CFtdiLink::ReceiveBytes(std::uint8_t* buffer, std::size_t count, std::size_t* received, bool wait) {
    *received = 0;
    if (m_fn.read == nullptr) {
        return kReceiveError;
    }
    if (!wait) {
        if (m_fn.getStatus == nullptr) {
            return kReceiveError;
        }
        d2xx::Dword rx = 0;
        d2xx::Dword tx = 0;
        d2xx::Dword events = 0;
        if (m_fn.getStatus(m_handle, &rx, &tx, &events) != d2xx::kOk) {
            return kReceiveError;
        }
        if (rx < count) {
            return kReceiveNotPending;
        }
    }
    d2xx::Dword got = 0;
    const d2xx::Status status = m_fn.read(m_handle, buffer, static_cast<d2xx::Dword>(count), &got);
    *received = got;
    if (status != d2xx::kOk) {
        return kReceiveError;
    }
    if (got < count) {
        // Without wait the bytes were already queued, so a short read there is an error, not a
        // wait that ran out.
        return wait ? kReceiveShort : kReceiveError;
    }
    return kReceiveAll;
}

bool CFtdiLink::PendingCount(std::uint32_t* count) {
    *count = 0;
    d2xx::Dword rx = 0;
    if (m_fn.getQueueStatus == nullptr || m_fn.getQueueStatus(m_handle, &rx) != d2xx::kOk) {
        return false;
    }
    *count = rx;
    return true;
}

d2xx::Status CFtdiLink::NotifyOnReceive(ReceiveEvent& event) {
    if (m_fn.setEventNotification == nullptr) {
        // An unbound entry is answered with kInvalidHandle, as the library itself would for a bad
        // handle.
        return d2xx::kInvalidHandle;
    }
    return m_fn.setEventNotification(m_handle, d2xx::kEventRxChar, event.NativeHandle());
}

d2xx::Status CFtdiLink::StopReceiveNotification() {
    if (m_fn.setEventNotification == nullptr) {
        return d2xx::kInvalidHandle;
    }
    // An event mask of 0 with no handle ends the notification set up by NotifyOnReceive.
    return m_fn.setEventNotification(m_handle, 0, nullptr);
}

d2xx::Status CFtdiLink::ReadProgramData(ProgramStrings* strings) {
    *strings = ProgramStrings{};
    if (m_fn.eeRead == nullptr) {
        return d2xx::kInvalidHandle;
    }
    // The library fills caller-owned text buffers, so each must outlive the eeRead call; on a
    // failed read every string in *strings stays empty.
    std::vector<char> manufacturer(100, '\0');
    std::vector<char> manufacturerId(100, '\0');
    std::vector<char> description(300, '\0');
    std::vector<char> serialNumber(100, '\0');
    d2xx::ProgramData data{};
    // Signatures and version must be set this way before the call for the library to accept the
    // record.
    data.signature1 = 0x00000000;
    data.signature2 = 0xFFFFFFFF;
    data.version = 5;
    data.manufacturer = manufacturer.data();
    data.manufacturerId = manufacturerId.data();
    data.description = description.data();
    data.serialNumber = serialNumber.data();
    const d2xx::Status status = m_fn.eeRead(m_handle, &data);
    if (status == d2xx::kOk) {
        // Each text ends at its first zero byte or at the end of its buffer, whichever comes first.
        auto text = [](const std::vector<char>& buffer) {
            // strnlen never reads past the buffer, even when the library left no terminating zero.
            return std::string(buffer.data(), strnlen(buffer.data(), buffer.size()));
        };
        strings->manufacturer = text(manufacturer);
        strings->manufacturerId = text(manufacturerId);
        strings->description = text(description);
        strings->serialNumber = text(serialNumber);
    }
    return status;
}

std::string CFtdiLink::ReadUserArea() {
    d2xx::Dword size = 0;
    if (m_fn.eeUaSize != nullptr) {
        // The status is not checked, and size stays 0 when the entry is unbound or fails.
        m_fn.eeUaSize(m_handle, &size);
    }
    // At least 8 bytes are allocated so the strnlen below stays inside the buffer even when the
    // area is smaller; only size bytes are requested.
    std::vector<std::uint8_t> area(size > kNameLength ? size : kNameLength, 0);
    d2xx::Dword got = 0;
    const d2xx::Status status =
        m_fn.eeUaRead == nullptr ? d2xx::kInvalidHandle : m_fn.eeUaRead(m_handle, area.data(), size, &got);
    // A failed read shows the message, asks the program to quit and returns an empty name.
    if (status != d2xx::kOk) {
        Report(kReadEepromError);
        if (m_report != nullptr) {
            m_report->RequestQuit();
        }
        return {};
    }
    const char* first = reinterpret_cast<const char*>(area.data());
    return std::string(first, strnlen(first, kNameLength));
}

bool CFtdiLink::WriteUserArea(const std::string& name) {
    d2xx::Dword size = 0;
    // An area whose size cannot be read cannot be written either; that is said as a failed write is.
    if (m_fn.eeUaSize == nullptr || m_fn.eeUaSize(m_handle, &size) != d2xx::kOk) {
        Report(kWriteEepromError);
        if (m_report != nullptr) {
            m_report->RequestQuit();
        }
        return false;
    }
    // An area under 8 bytes cannot hold the name; this case returns false without a message.
    if (size < kNameLength) {
        return false;
    }
    std::uint8_t bytes[kNameLength] = {};
    // Longer names are cut to 8 bytes and shorter ones are padded with zeros, so "ABC" is written
    // as A, B, C and five zero bytes.
    std::memcpy(bytes, name.data(), name.size() < kNameLength ? name.size() : kNameLength);
    if (m_fn.eeUaWrite == nullptr || m_fn.eeUaWrite(m_handle, bytes, kNameLength) != d2xx::kOk) {
        Report(kWriteEepromError);
        if (m_report != nullptr) {
            m_report->RequestQuit();
        }
        return false;
    }
    return true;
}

void CFtdiLink::Report(const std::string& text) {
    // Without a report object the message is dropped.
    if (m_report != nullptr) {
        m_report->ShowMessage(kErrorCaption, text, MessageIcon::Stop);
    }
}

}  // namespace ts8840::link
