// CKitInterface: the kit, one operation per command of its '~' protocol, and the boot-loader
// download of its firmware.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "kit/kit_observer.h"
#include "kit/kit_types.h"
#include "link/ftdi_link.h"

namespace ts8840::kit {

// The "KT5120 initialization..." progress shown while the firmware goes down. The GUI shows a
// dialog, the command line may show nothing.
class IFirmwareProgress {
public:
    virtual ~IFirmwareProgress() = default;
    virtual void Create() = 0;
    virtual void SetRange(int low, int high) = 0;
    virtual void SetStep(int step) = 0;
    virtual void StepIt() = 0;
    virtual void SetPos(int pos) = 0;
    virtual void Destroy() = 0;
};

// Results of DownloadFirmware and LoadFirmwareSections.
enum FirmwareResult : int { kFirmwareFailed = 0, kFirmwareLoaded = 1, kFirmwareFileMissing = 3 };

class CKitInterface {
public:
    static constexpr const char* kFirmwareFileName = "KF337042.hye";
    static constexpr int kMaxFrameWords = 1001;
    static constexpr int kMaxSections = 100;

    explicit CKitInterface(link::IReport* report = nullptr);
    virtual ~CKitInterface();

    link::CFtdiLink& Link() { return m_link; }
    void SetReport(link::IReport* report);

    const std::string& KitVariant() const { return m_kitVariant; }
    const std::string& KitName() const { return m_kitName; }
    void SetKitName(std::string name) { m_kitName = std::move(name); }
    // Told of every '~' command and transfer (null: nobody). Set it before any thread uses the kit.
    void SetObserver(IKitObserver* observer) { m_observer = observer; }

    // Commands. Each drains stale bytes, sends its frame in one write and reads the reply byte by byte.
    [[nodiscard]] bool GeneralReset(std::uint8_t header);
    [[nodiscard]] bool WriteRegister8(std::uint8_t address, std::uint8_t data, std::uint8_t header);
    [[nodiscard]] bool WriteRegister16(std::uint8_t address, std::uint16_t data, std::uint8_t header);
    [[nodiscard]] bool ReadRegister8(std::uint8_t address, std::uint8_t header, std::uint8_t* data);
    [[nodiscard]] bool ReadRegister16(std::uint8_t address, std::uint8_t header, std::uint16_t* data);
    [[nodiscard]] bool GetKitInfo(KitInfo* info);
    [[nodiscard]] bool StartImageLoad(std::uint8_t header);
    [[nodiscard]] bool LoadImageFromMemory(std::uint8_t header);
    [[nodiscard]] bool StartMemoryProgram(std::uint8_t header);
    [[nodiscard]] bool SetBusClock(std::uint8_t clockCode);
    [[nodiscard]] bool GetTraceStatus(bool* present);
    // Reads up to count records (1..65535) starting at firstIndex; *received counts those stored.
    [[nodiscard]] bool ReadTrace(std::uint32_t firstIndex, std::uint16_t count, TraceRecord* records,
                                 std::uint32_t* received);
    [[nodiscard]] bool SetPortConfig(std::uint8_t port, std::uint16_t config);
    [[nodiscard]] bool WritePort(std::uint8_t port, std::uint16_t value);
    [[nodiscard]] bool StartEepromProgram(std::uint8_t header);
    [[nodiscard]] bool ReadEeprom8(std::uint8_t address, std::uint8_t header, std::uint8_t* data);
    [[nodiscard]] bool ReadPort(std::uint8_t port, std::uint16_t* value);

    // A word command frame: '~', opcode, the low 16 bits of each word high byte first; no drain,
    // no reply. At most 1001 words.
    [[nodiscard]] bool SendWordFrame(std::uint8_t opcode, const std::uint32_t* words, std::size_t count);
    // One paced block of 1..255 bytes (the kit's pacing byte first); a link send result.
    [[nodiscard]] int SendPacedBlock(const std::uint8_t* data, std::size_t length);
    // The byte that ends a paced transfer or a load from memory; true when it arrived.
    [[nodiscard]] bool ReceiveCompletionByte(std::uint8_t* byte);

    // Firmware download through the boot loader.
    [[nodiscard]] int DownloadFirmware(IFirmwareProgress* progress);
    [[nodiscard]] int LoadFirmwareSections(const std::string& path, IFirmwareProgress* progress);
    [[nodiscard]] bool WriteSection(const std::uint8_t* data, std::size_t size, std::uint32_t loadAddress);

    // Folder holding the firmware file; by default that of the running executable.
    void SetFirmwareFolder(std::string folder) { m_firmwareFolder = std::move(folder); }
    std::string FirmwarePath() const;
    // The loader's pauses (30, 100 and 300 ms); tests may shorten them.
    void SetSleeper(std::function<void(int ms)> sleeper) { m_sleep = std::move(sleeper); }

    // Reads and drops every byte already waiting, so that the next answer starts in step.
    void Drain();

private:
    [[nodiscard]] bool SendFrame(const std::uint8_t* frame, std::size_t length);
    [[nodiscard]] bool ReceiveByte(std::uint8_t* byte);
    [[nodiscard]] bool Expect(std::uint8_t expected);
    [[nodiscard]] bool SimpleCommand(const std::uint8_t* frame, std::size_t length);
    [[nodiscard]] bool ReadKitInfo(KitInfo* info);
    [[nodiscard]] bool ReadTracePage(std::uint32_t firstIndex, std::uint16_t count, TraceRecord* records,
                                     std::uint32_t* received);
    [[nodiscard]] bool SendBoot(const std::uint8_t* bytes, std::size_t length);
    void Sleep(int ms);
    // Tells the observer of the operation with its result, and gives the result back.
    bool Note(KitOperation operation, bool ok);

    link::CFtdiLink m_link;
    std::string m_kitVariant;
    std::string m_kitName;
    link::IReport* m_report = nullptr;
    std::atomic<IKitObserver*> m_observer{nullptr};
    std::string m_firmwareFolder;
    std::function<void(int)> m_sleep;
};

// Folder of the running executable, with no trailing separator.
[[nodiscard]] std::string ExecutableFolder();

}  // namespace ts8840::kit
