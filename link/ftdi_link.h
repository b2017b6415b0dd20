// CFtdiLink: the run-time binding of the USB bridge library and the raw byte link to the kit.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "link/d2xx_types.h"
#include "link/report.h"

namespace ts8840::link {

class SharedLibrary;
class ReceiveEvent;

// Results of SendBytes.
enum SendResult : int { kSendFailed = 0, kSendSent = 1, kSendRefused = 2 };
// Results of ReceiveBytes.
enum ReceiveResult : int { kReceiveAll = 0, kReceiveShort = 1, kReceiveNotPending = 2, kReceiveError = 3 };

// The four descriptor strings of the bridge's EEPROM.
struct ProgramStrings {
    std::string manufacturer;
    std::string manufacturerId;
    std::string description;
    std::string serialNumber;
};

class CFtdiLink {
public:
    static constexpr int kEntryCount = 33;
    static constexpr const char* kDeviceDescription = "KT5120 Evaluation Kit";

    explicit CFtdiLink(IReport* report = nullptr);
    virtual ~CFtdiLink();
    CFtdiLink(const CFtdiLink&) = delete;
    CFtdiLink& operator=(const CFtdiLink&) = delete;

    void SetReport(IReport* report) { m_report = report; }

    // The library file to load; empty means the platform's default name.
    void SetLibraryPath(std::string path) { m_libraryPath = std::move(path); }
    static std::string DefaultLibraryName();

    // Loads the library and binds the 33 entry points in table order; false at the first one missing.
    [[nodiscard]] bool LoadLibraryEntries();
    // Number of entry points bound so far (those before a missing one stay bound).
    [[nodiscard]] int BoundEntryCount() const;
    [[nodiscard]] static const char* EntryName(int index);

    [[nodiscard]] bool OpenKit();
    [[nodiscard]] bool SetRunSpeed();
    [[nodiscard]] int SendBytes(const std::uint8_t* buffer, std::size_t length, bool paced);
    [[nodiscard]] int ReceiveBytes(std::uint8_t* buffer, std::size_t count, std::size_t* received, bool wait);
    [[nodiscard]] bool PendingCount(std::uint32_t* count);
    // Registers the event that the library signals whenever a byte arrives.
    [[nodiscard]] d2xx::Status NotifyOnReceive(ReceiveEvent& event);
    // Ends that notification; once this has returned no signal is under way and the event may go.
    d2xx::Status StopReceiveNotification();
    [[nodiscard]] d2xx::Status ReadProgramData(ProgramStrings* strings);
    // Reads the kit name from the EEPROM user area; reports and asks to quit when the read fails.
    [[nodiscard]] std::string ReadUserArea();
    // Stores the kit name as 8 bytes, zero-padded. True when written; false when the area is smaller
    // than 8 bytes (nothing written, nothing said) or when its size could not be read or the write
    // failed (both reported as a failed write, quit requested).
    bool WriteUserArea(const std::string& name);

private:
    struct Entries {
        d2xx::FnWrite write = nullptr;
        d2xx::FnRead read = nullptr;
        d2xx::FnOpen open = nullptr;
        d2xx::FnOpenEx openEx = nullptr;
        d2xx::FnClose close = nullptr;
        d2xx::FnListDevices listDevices = nullptr;
        d2xx::FnResetDevice resetDevice = nullptr;
        d2xx::FnPurge purge = nullptr;
        d2xx::FnSetTimeouts setTimeouts = nullptr;
        d2xx::FnGetQueueStatus getQueueStatus = nullptr;
        d2xx::FnSetDtr setDtr = nullptr;
        d2xx::FnClrDtr clrDtr = nullptr;
        d2xx::FnSetRts setRts = nullptr;
        d2xx::FnClrRts clrRts = nullptr;
        d2xx::FnGetModemStatus getModemStatus = nullptr;
        d2xx::FnSetDataCharacteristics setDataCharacteristics = nullptr;
        d2xx::FnSetFlowControl setFlowControl = nullptr;
        d2xx::FnResetPort resetPort = nullptr;
        d2xx::FnGetDeviceInfo getDeviceInfo = nullptr;
        d2xx::FnSetEventNotification setEventNotification = nullptr;
        d2xx::FnGetStatus getStatus = nullptr;
        d2xx::FnSetBaudRate setBaudRate = nullptr;
        d2xx::FnGetDriverVersion getDriverVersion = nullptr;
        d2xx::FnGetLibraryVersion getLibraryVersion = nullptr;
        d2xx::FnCyclePort cyclePort = nullptr;
        d2xx::FnSetLatencyTimer setLatencyTimer = nullptr;
        d2xx::FnGetLatencyTimer getLatencyTimer = nullptr;
        d2xx::FnSetUSBParameters setUsbParameters = nullptr;
        d2xx::FnEeUaRead eeUaRead = nullptr;
        d2xx::FnEeUaSize eeUaSize = nullptr;
        d2xx::FnEeUaWrite eeUaWrite = nullptr;
        d2xx::FnEeProgram eeProgram = nullptr;
        d2xx::FnEeRead eeRead = nullptr;
    };

    void Report(const std::string& text);

    Entries m_fn;
    std::unique_ptr<SharedLibrary> m_library;
    d2xx::Handle m_handle = nullptr;
    IReport* m_report = nullptr;
    std::string m_libraryPath;
};

}  // namespace ts8840::link
