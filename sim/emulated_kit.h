// The emulated KT5120 kit behind its USB bridge: the bridge's queues, time-outs, line settings, event and
// EEPROM, the boot loader and the firmware, the wire model and the wire log, all under one lock.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sim/boot_loader.h"
#include "sim/bridge_types.h"
#include "sim/firmware.h"
#include "sim/kit_output.h"
#include "sim/kit_settings.h"
#include "sim/trace_buffer.h"
#include "sim/wire_log.h"
#include "sim/wire_model.h"

namespace ts8840::sim {

// Privately derived from KitOutput, so its overrides stay out of the public interface. Outside
// code sees only the bridge entry points and the control calls. Code holding a KitOutput
// reference, as the firmware does, still reaches Emit and the other overrides through the base.
class EmulatedKit final : private KitOutput {
  public:
    EmulatedKit();
    // Overrides KitOutput's virtual destructor, so destroying the kit through a KitOutput pointer
    // or reference still runs this one.
    ~EmulatedKit() override;
    // Copying is deleted; the kit owns a std::mutex, two condition variables and a std::thread,
    // none of which can be copied anyway.
    EmulatedKit(const EmulatedKit&) = delete;
    EmulatedKit& operator=(const EmulatedKit&) = delete;

    // Bridge entry points, with the library's status codes.
    [[nodiscard]] FtStatus Open(int index, FtHandle* handle);
    [[nodiscard]] FtStatus OpenEx(const void* argument, FtDword flags, FtHandle* handle);
    [[nodiscard]] FtStatus Close(FtHandle handle);
    [[nodiscard]] FtStatus ListDevices(void* first, void* second, FtDword flags);
    [[nodiscard]] FtStatus Write(FtHandle handle, const void* buffer, FtDword count, FtDword* written);
    [[nodiscard]] FtStatus Read(FtHandle handle, void* buffer, FtDword count, FtDword* received);
    [[nodiscard]] FtStatus Purge(FtHandle handle, FtUlong mask);
    [[nodiscard]] FtStatus SetTimeouts(FtHandle handle, FtUlong readMs, FtUlong writeMs);
    [[nodiscard]] FtStatus GetQueueStatus(FtHandle handle, FtDword* count);
    [[nodiscard]] FtStatus GetStatus(FtHandle handle, FtDword* rx, FtDword* tx, FtDword* events);
    [[nodiscard]] FtStatus SetEventNotification(FtHandle handle, FtDword mask, void* event);
    [[nodiscard]] FtStatus SetBaudRate(FtHandle handle, FtUlong baud);
    [[nodiscard]] FtStatus SetDataCharacteristics(FtHandle handle, FtUchar bits, FtUchar stop,
                                                  FtUchar parity);
    [[nodiscard]] FtStatus SetFlowControl(FtHandle handle, FtUshort mode);
    [[nodiscard]] FtStatus SetLatencyTimer(FtHandle handle, FtUchar ms);
    [[nodiscard]] FtStatus GetLatencyTimer(FtHandle handle, FtUchar* ms);
    [[nodiscard]] FtStatus GetModemStatus(FtHandle handle, FtUlong* status);
    [[nodiscard]] FtStatus GetDeviceInfo(FtHandle handle, FtUlong* type, FtDword* id, char* serial,
                                         char* description);
    [[nodiscard]] FtStatus GetDriverVersion(FtHandle handle, FtDword* version);
    [[nodiscard]] FtStatus EeRead(FtHandle handle, ProgramDataPrefix* data);
    [[nodiscard]] FtStatus EeProgram(FtHandle handle, const ProgramDataPrefix* data);
    [[nodiscard]] FtStatus EeUaSize(FtHandle handle, FtDword* size);
    [[nodiscard]] FtStatus EeUaRead(FtHandle handle, FtUchar* buffer, FtDword length, FtDword* received);
    [[nodiscard]] FtStatus EeUaWrite(FtHandle handle, const FtUchar* data, FtDword length);
    // Calls that only need the open handle: modem lines, resets, USB parameters.
    [[nodiscard]] FtStatus HandleOnly(FtHandle handle);
    // Static, so it can be called without a handle and without an EmulatedKit object.
    [[nodiscard]] static FtStatus LibraryVersion(FtDword* version);

    // Control.
    void Reset();
    void SetKitName(const std::string& name);
    void SetUserAreaSize(std::uint32_t size);
    // Returned by value: the caller gets a vector of its own that later changes to the kit do not
    // touch.
    [[nodiscard]] std::vector<std::uint8_t> UserArea();
    void SetManufacturerId(const std::string& id);
    void SetBootVersion(int version);
    void SetBootSilentPolls(int polls);
    void StartFirmware();
    void SetStopAfter(std::int64_t commands);
    void SetRefuseBlock(std::int64_t block);
    void SetWrongReply(std::int64_t command);
    void SetTimeoutScale(double scale);
    void SetVirtualClock(bool on);
    [[nodiscard]] std::uint64_t ClockUs();
    void SetWireModel(bool on, std::int64_t latencyUs);
    [[nodiscard]] double ExchangeMinimumUs(std::uint32_t requestBytes, std::uint32_t replyBytes);
    [[nodiscard]] bool SetWireLog(const std::string& path);
    void SetPassive(bool on);
    void Inject(const std::uint8_t* bytes, std::size_t count);
    // Returned by value, like UserArea.
    [[nodiscard]] std::vector<std::uint8_t> HostBytes();
    void ClearHostBytes();
    void SetRegister(int header, int address, std::uint16_t value);
    [[nodiscard]] std::uint16_t GetRegister(int header, int address);
    void SetEepromByte(int header, int address, std::uint8_t value);
    [[nodiscard]] std::uint8_t GetEepromByte(int header, int address);
    void AddTraceEntry(const TraceEntry& entry);
    void ClearTrace();
    [[nodiscard]] std::uint32_t TraceCount();
    [[nodiscard]] bool GetTraceEntry(std::uint32_t index, TraceEntry* entry);
    [[nodiscard]] std::uint16_t PortValue(int port);
    [[nodiscard]] std::uint16_t PortConfig(int port);
    void SetPortInputs(int port, std::uint16_t levels);
    [[nodiscard]] bool SetTargetChip(int header, const std::string& chip);
    [[nodiscard]] bool DeviceOpen();
    [[nodiscard]] bool FirmwareRunning();
    [[nodiscard]] bool VariantWord(std::uint32_t* word);
    [[nodiscard]] int BusClock();
    [[nodiscard]] std::int64_t BootPolls();
    [[nodiscard]] std::int64_t CommandsSeen();
    [[nodiscard]] bool ImageInfo(int header, bool memory, std::uint32_t* words, std::uint16_t* startAddress);
    void SetWrongCompletion(std::int64_t completion);
    void SetWrongChecksum(std::int64_t block);
    void SetLoadStatusReads(std::int64_t reads);
    void QueueReplyWords(int header, const std::vector<std::uint16_t>& words);
    [[nodiscard]] bool ThickStubRunning(int header);
    [[nodiscard]] bool ScriptRunning();
    [[nodiscard]] std::uint16_t ScriptDataWord(std::uint32_t location);

  private:
    using Clock = std::chrono::steady_clock;
    using Lock = std::unique_lock<std::mutex>;

    // Bytes bound for the host, paired with a kit time in nanoseconds, the unit that KitNowNs
    // returns and QueueForHost takes.
    struct Delivery {
        std::int64_t atNs;
        std::vector<std::uint8_t> bytes;
    };
    // KitOutput: the boot loader and the firmware send through these.
    void Emit(const std::uint8_t* bytes, std::size_t count) override;
    // The firmware stamps trace entries with this value, cut to 32 bits. It also hands the value
    // to the device model when a register read runs or a loaded image starts, so it sets the
    // timing that both see.
    [[nodiscard]] std::uint64_t ByteTimeUs() const override;
    // Returns m_mutex itself, so code reaching the kit through KitOutput serializes on the same
    // lock as the bridge entry points.
    [[nodiscard]] std::mutex& KitMutex() override { return m_mutex; }
    void KitThreadBegin() override;
    // Hands the caller's lock object to Finish rather than locking m_mutex anew; a std::mutex
    // locked twice by one thread is undefined behaviour.
    void KitThreadEnd(Lock& lock) override { Finish(lock); }
    [[nodiscard]] UplinkState Uplink() const override;
    // Maps a kit time in nanoseconds to a steady_clock point through SteadyAt, the form that timed
    // condition-variable waits take.
    [[nodiscard]] Clock::time_point SteadyTimeAt(std::int64_t kitNs) const override { return SteadyAt(kitNs); }

    // Returns a std::unique_lock by value; it releases whatever it owns when the returned object
    // is destroyed.
    [[nodiscard]] Lock Locked();
    void ApplySettings(const KitSettings& settings);
    void ResetBridgeLine();
    void WriteKitName();
    void RunFirmware();
    void Finish(Lock& lock);
    [[nodiscard]] bool IsOpenHandle(FtHandle handle) const;
    [[nodiscard]] FtHandle CurrentHandle() const;
    [[nodiscard]] std::int64_t KitNowNs() const;
    [[nodiscard]] Clock::time_point SteadyAt(std::int64_t kitNs) const;
    [[nodiscard]] bool LineMatchesKit() const;
    [[nodiscard]] int LineBitsPerByte() const;
    [[nodiscard]] std::int64_t LatencyNs() const;
    [[nodiscard]] bool VirtualClockApplies() const;
    void FeedKit(std::uint8_t byte);
    void QueueForHost(const std::uint8_t* bytes, std::size_t count, std::int64_t atNs);
    void MoveDueDeliveries();
    void StartKitThread();
    void StopKitThread(Lock& lock);
    void KitThreadLoop();

    // mutable so that const members can lock it as well; KitMutex hands out this same object.
    mutable std::mutex m_mutex;
    std::condition_variable m_dataCv;
    std::condition_variable m_kitCv;
    std::thread m_kitThread;  // signals the receive event and delivers modelled bytes on time
    bool m_stopKitThread = false;

    bool m_configured = false;
    KitSettings m_settings;
    bool m_wakeReaders = false;   // readers to wake once the lock is released
    bool m_eventPending = false;  // bytes were queued since the kit thread last signalled the event

    // Bridge.
    bool m_open = false;
    std::uint64_t m_openGeneration = 0;
    // A steady_clock point, so changes to the system clock do not move it.
    Clock::time_point m_openTime;
    std::int64_t m_virtualNs = 0;
    // Host-bound bytes in a deque, which takes bytes off the front and new ones on the back
    // without moving the rest.
    std::deque<std::uint8_t> m_rx;
    std::deque<Delivery> m_deliveries;
    FtDword m_events = 0;
    // Kept as an untyped pointer, the form SetEventNotification receives and SignalReceiveEvent
    // takes.
    void* m_event = nullptr;
    FtUlong m_readTimeoutMs = 0;
    FtUlong m_writeTimeoutMs = 0;
    FtUlong m_baud = 0;
    FtUchar m_dataBits = 0;
    FtUchar m_stopBits = 0;
    FtUchar m_parity = 0;
    FtUshort m_flowControl = 0;
    FtUchar m_latencyMs = 0;
    std::string m_manufacturer;
    std::string m_manufacturerId;
    std::string m_description;
    std::string m_serialNumber;
    std::vector<std::uint8_t> m_userArea;
    std::vector<std::uint8_t> m_hostBytes;
    WireModel m_wireModel;
    WireLog m_wireLog;
    std::int64_t m_byteNs = 0;  // kit time of the host byte being handled

    // Kit.
    TraceBuffer m_trace;
    BootLoader m_bootLoader;
    // Declared after m_settings and m_trace, so both are constructed before this member. Its
    // constructor takes a KitSettings and a TraceBuffer by reference and calls Firmware::Reset at
    // once.
    Firmware m_firmware;
    bool m_firmwareRunning = false;
};

// The one emulated kit of this library.
[[nodiscard]] EmulatedKit& TheKit();

// Signals the caller's receive event in the platform's form.
void SignalReceiveEvent(void* event);

}  // namespace ts8840::sim
