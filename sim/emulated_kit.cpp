// The emulated kit: bridge behaviour of the 33 entry points, the kit behind it, and the control calls.
#include "sim/emulated_kit.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>

#include "sim/precise_wakeup.h"

namespace ts8840::sim {
namespace {

// How long before a modelled byte is due a waiting read stops sleeping and spins.
constexpr std::chrono::microseconds kSpinWindow{300};

// Identity strings of a fresh kit. EeProgram may replace the description and serial, and OpenEx
// and the listings then match the new text until settings are reapplied.
constexpr const char* kDescription = "KT5120 Evaluation Kit";
constexpr const char* kManufacturer = "Norvik";
constexpr const char* kSerialNumber = "NV5120A1";
// CopyText writes up to 63 characters plus a terminator, so a caller's buffer needs 64 bytes.
constexpr std::size_t kMaxStringLength = 63;  // longest text copied into a caller's buffer
// The kit name occupies the first 8 bytes of the user area.
constexpr std::size_t kKitNameBytes = 8;
// 16u << 20 = 16,777,216 bytes of host writes are recorded for HostBytes.
constexpr std::size_t kHostRecordLimit = 16u << 20;
constexpr const char* kWireLogFailed = "kitsim: cannot open wire log %s\n";

// Reported by GetDeviceInfo, packed as vendor << 16 | product, and by EeRead.
constexpr std::uint16_t kVendorId = 0x0403;
constexpr std::uint16_t kProductId = 0x6001;
constexpr FtUlong kDeviceType232R = 5;
constexpr FtDword kLibraryVersion = 0x00010418;  // 1.4.24
constexpr FtUlong kModemLines = 0x30;            // CTS and DSR

// Line settings the kit understands: its boot loader, then its running firmware.
constexpr FtUlong kBootBaud = 115200;
// LineMatchesKit accepts bytes at 115200 baud with even parity while the boot loader runs, and at
// this rate with no parity once the firmware runs.
constexpr FtUlong kRunBaud = 1250000;
constexpr FtUchar kKitDataBits = 8;
// Stop-bits code the kit expects; SetDataCharacteristics also accepts kStopBits2.
constexpr FtUchar kKitStopBits = 0;

// Bridge state of a freshly opened handle.
constexpr FtUlong kDefaultBaud = 9600;
// Read uses this as its deadline, scaled by timeoutScale.
constexpr FtUlong kDefaultTimeoutMs = 300;
// Used by LatencyNs unless settings.latencyUs is 0 or more.
constexpr FtUchar kDefaultLatencyMs = 16;

// CurrentHandle is this base plus 16 times the open generation: generation 3 gives base + 48. A
// handle from before a reopen or a reset therefore fails IsOpenHandle.
constexpr std::uintptr_t kHandleBase = 0x4B540000;

// Firmware version of a kit started without a download (the sample image carries the same).
constexpr std::uint8_t kDefaultMajorVersion = 2;
constexpr std::uint8_t kDefaultMinorVersion = 3;

// The destination must hold min(size, 63) + 1 bytes.
void CopyText(char* destination, const std::string& text) {
    const std::size_t length = std::min(text.size(), kMaxStringLength);
    std::memcpy(destination, text.data(), length);
    destination[length] = '\0';
}

// A null pointer becomes empty. Stored texts are capped at 63 characters so they always fit
// CopyText's limit.
std::string CappedText(const char* text) {
    std::string copy = text == nullptr ? std::string{} : std::string{text};
    if (copy.size() > kMaxStringLength) {
        copy.resize(kMaxStringLength);
    }
    return copy;
}

}  // namespace

EmulatedKit::EmulatedKit() : m_bootLoader(*this, m_settings), m_firmware(*this, m_settings, m_trace) {}

EmulatedKit::~EmulatedKit() {
    // The lock is held on entry to StopKitThread, which releases it only while joining.
    Lock lock(m_mutex);
    StopKitThread(lock);
}

// Applies the environment settings the first time any locked call runs, then hands the held lock
// to the caller. Reset reapplies them unconditionally.
EmulatedKit::Lock EmulatedKit::Locked() {
    Lock lock(m_mutex);
    if (!m_configured) {
        ApplySettings(SettingsFromEnvironment());
    }
    return lock;
}

void EmulatedKit::ApplySettings(const KitSettings& settings) {
    m_settings = settings;
    m_configured = true;
    // Dropping the handle and bumping the generation make a Read blocked on an old handle return
    // an I/O error. The wake itself is sent by the caller's next Finish.
    m_open = false;
    ++m_openGeneration;
    m_wakeReaders = true;
    m_event = nullptr;
    m_eventPending = false;
    ResetBridgeLine();
    m_manufacturer = kManufacturer;
    m_manufacturerId = CappedText(settings.manufacturerId.c_str());
    m_description = kDescription;
    m_serialNumber = kSerialNumber;
    // The user area is zeroed to the configured size, and the kit name is then written over its
    // first bytes.
    m_userArea.assign(settings.userAreaSize, 0);
    WriteKitName();
    m_hostBytes.clear();
    m_trace.Clear();
    m_bootLoader.Reset();
    m_firmware.Reset();
    m_firmwareRunning = false;
    // A kit configured as running skips the boot loader and starts the firmware at the default
    // version.
    if (settings.firmwareRunning) {
        RunFirmware();
    }
    // A wire log that cannot be opened is reported but does not stop the kit.
    if (!m_wireLog.Open(settings.wireLog)) {
        std::fprintf(stderr, kWireLogFailed, settings.wireLog.c_str());
    }
}

// Restores a fresh handle's line settings and drops queued and in-flight bytes. It also restarts
// the kit clock at zero, so KitNowNs counts from this open.
void EmulatedKit::ResetBridgeLine() {
    m_rx.clear();
    m_deliveries.clear();
    m_events = 0;
    m_readTimeoutMs = kDefaultTimeoutMs;
    m_writeTimeoutMs = kDefaultTimeoutMs;
    m_baud = kDefaultBaud;
    m_dataBits = kKitDataBits;
    m_stopBits = kKitStopBits;
    m_parity = kParityNone;
    m_flowControl = 0;
    m_latencyMs = kDefaultLatencyMs;
    m_wireModel.Reset();
    m_openTime = Clock::now();
    m_virtualNs = 0;
    m_byteNs = 0;
}

// Clears up to 8 bytes and copies the name over them, truncated to fit. For example, "ABC" in a
// 256-byte area gives 'A','B','C' followed by five zeros. An area smaller than 8 bytes limits both
// steps.
void EmulatedKit::WriteKitName() {
    const std::size_t area = std::min(m_userArea.size(), kKitNameBytes);
    std::fill_n(m_userArea.begin(), area, std::uint8_t{0});
    const std::size_t length = std::min(m_settings.kitName.size(), area);
    std::copy_n(m_settings.kitName.begin(), length, m_userArea.begin());
}

// Unlocks before notifying, so woken readers do not block at once on the mutex. The lock is
// released on return, and callers must not touch state afterwards.
void EmulatedKit::Finish(Lock& lock) {
    const bool wakeReaders = std::exchange(m_wakeReaders, false);
    lock.unlock();
    if (wakeReaders) {
        m_dataCv.notify_all();
    }
}

bool EmulatedKit::IsOpenHandle(FtHandle handle) const {
    return m_open && handle == CurrentHandle();
}

FtHandle EmulatedKit::CurrentHandle() const {
    return reinterpret_cast<FtHandle>(kHandleBase + static_cast<std::uintptr_t>(m_openGeneration) * 16);
}

// Steady time since the open, plus the nanoseconds that timed-out reads added under the virtual
// clock.
std::int64_t EmulatedKit::KitNowNs() const {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - m_openTime).count() +
           m_virtualNs;
}

// Inverse of KitNowNs, used to turn a delivery's kit time into a wait deadline. After virtual time
// advances, pending deliveries become due sooner in real time.
EmulatedKit::Clock::time_point EmulatedKit::SteadyAt(std::int64_t kitNs) const {
    return m_openTime + std::chrono::nanoseconds(kitNs - m_virtualNs);
}

bool EmulatedKit::LineMatchesKit() const {
    const FtUlong baud = m_firmwareRunning ? kRunBaud : kBootBaud;
    const FtUchar parity = m_firmwareRunning ? kParityNone : kParityEven;
    return m_baud == baud && m_dataBits == kKitDataBits && m_stopBits == kKitStopBits && m_parity == parity;
}

int EmulatedKit::LineBitsPerByte() const {
    return BitsPerByte(m_dataBits, m_stopBits, m_parity);
}

std::int64_t EmulatedKit::LatencyNs() const {
    // A negative latencyUs (-1 from SetWireModel) selects the handle's latency timer. For example,
    // 16 ms gives 16,000 us, or 16,000,000 ns.
    const std::int64_t us =
        m_settings.latencyUs >= 0 ? m_settings.latencyUs : std::int64_t{m_latencyMs} * 1000;
    return us * 1000;
}

bool EmulatedKit::VirtualClockApplies() const {
    // The virtual clock applies only when no byte can still turn up. That rules out bytes on their
    // way, a running script, and passive mode, where bytes come through Inject.
    return m_settings.virtualClock && !m_settings.passive && m_deliveries.empty() && !m_firmware.Script().Running();
}

void EmulatedKit::Emit(const std::uint8_t* bytes, std::size_t count) {
    if (count == 0) {
        return;
    }
    // Without the wire model, the kit's output is queued at once with the current time.
    if (!m_settings.wireModel) {
        QueueForHost(bytes, count, KitNowNs());
        return;
    }
    // KitSend splits the reply into pieces with delivery times, counted from m_byteNs: the kit
    // time at which the byte that caused this reply finished arriving.
    const auto pieces = m_wireModel.KitSend(m_byteNs, count, LineBitsPerByte(), m_baud, LatencyNs());
    for (const WireModel::Piece& piece : pieces) {
        m_deliveries.push_back(
            {piece.deliverNs,
             std::vector<std::uint8_t>(bytes + piece.offset, bytes + piece.offset + piece.count)});
    }
    // A reader moves due bytes itself; with a receive event the kit thread delivers them on time.
    if (m_kitThread.joinable()) {
        m_kitCv.notify_one();
    }
}

std::uint64_t EmulatedKit::ByteTimeUs() const {
    return static_cast<std::uint64_t>(m_byteNs / 1000);
}

// Stamps the current kit time as the byte time, so output emitted next is timed from now.
// Deliveries already due are moved first.
void EmulatedKit::KitThreadBegin() {
    m_byteNs = KitNowNs();
    MoveDueDeliveries();
}

UplinkState EmulatedKit::Uplink() const {
    UplinkState state;
    state.nowNs = KitNowNs();
    state.lineFreeNs = m_wireModel.KitLineFreeNs();
    // The backlog counts bytes already queued and bytes still in flight.
    state.backlogBytes = m_rx.size();
    for (const Delivery& delivery : m_deliveries) {
        state.backlogBytes += delivery.bytes.size();
    }
    state.byteNs = LineTimeNs(1, LineBitsPerByte(), m_baud);
    state.wireModel = m_settings.wireModel;
    return state;
}

void EmulatedKit::QueueForHost(const std::uint8_t* bytes, std::size_t count, std::int64_t atNs) {
    m_rx.insert(m_rx.end(), bytes, bytes + count);
    m_events |= kEventRxChar;
    // The log records the arrival time in microseconds.
    m_wireLog.Write(static_cast<std::uint64_t>(atNs / 1000), false, bytes, count);
    m_wakeReaders = true;
    // The event is signalled by the kit thread, never by the caller's thread: a caller may hold the
    // event's mutex while it asks for the queue, as the usual wait pattern does.
    if (m_event != nullptr) {
        m_eventPending = true;
        m_kitCv.notify_one();
    }
}

void EmulatedKit::MoveDueDeliveries() {
    if (m_deliveries.empty()) {
        return;
    }
    // With the wire model switched off meanwhile, everything still on its way arrives now.
    const std::int64_t now = m_settings.wireModel ? KitNowNs() : std::numeric_limits<std::int64_t>::max();
    // Deliveries are taken from the front only while due, so a due delivery behind a later one
    // waits for it.
    while (!m_deliveries.empty() && m_deliveries.front().atNs <= now) {
        const Delivery& delivery = m_deliveries.front();
        // When the wire model was switched off, bytes are flushed early; min keeps their log time
        // from lying in the future.
        QueueForHost(delivery.bytes.data(), delivery.bytes.size(), std::min(delivery.atNs, KitNowNs()));
        m_deliveries.pop_front();
    }
}

void EmulatedKit::StartKitThread() {
    // Only one kit thread runs. The stop flag is cleared before it starts, so a previous stop does
    // not end the new loop at once.
    if (!m_kitThread.joinable()) {
        m_stopKitThread = false;
        m_kitThread = std::thread(&EmulatedKit::KitThreadLoop, this);
    }
}

void EmulatedKit::StopKitThread(Lock& lock) {
    if (!m_kitThread.joinable()) {
        return;
    }
    m_stopKitThread = true;
    m_kitCv.notify_all();
    // Unlocks for the join, because the loop needs the mutex to see the stop flag and exit. Other
    // callers may change state while the lock is released.
    std::thread thread = std::move(m_kitThread);
    lock.unlock();
    thread.join();
    lock.lock();
    m_stopKitThread = false;
}

// Runs while a receive event is registered: moves modelled bytes into the receive queue when they are
// due, so that the event fires even when nobody reads, and signals the event.
void EmulatedKit::KitThreadLoop() {
    const PreciseWakeup precise;
    Lock lock(m_mutex);
    while (!m_stopKitThread) {
        MoveDueDeliveries();
        if (m_eventPending && m_event != nullptr) {
            m_eventPending = false;
            // The event is copied before unlocking, because SetEventNotification may replace
            // m_event meanwhile. It stops this thread first, so no signal for an old event
            // follows.
            void* event = m_event;
            Finish(lock);
            SignalReceiveEvent(event);
            lock.lock();
            continue;
        }
        // With no event registered, a pending flag is dropped rather than left for a later event.
        m_eventPending = false;
        if (m_deliveries.empty()) {
            m_kitCv.wait(lock);
        } else {
            // Sleeps until the front delivery is due. Emit and QueueForHost notify the thread so
            // it rescans earlier.
            m_kitCv.wait_until(lock, SteadyAt(m_deliveries.front().atNs));
        }
    }
}

void EmulatedKit::FeedKit(std::uint8_t byte) {
    // A byte sent at other line settings than the kit's is garbage to it.
    if (!LineMatchesKit()) {
        return;
    }
    if (m_firmwareRunning) {
        m_firmware.Feed(byte);
        return;
    }
    // Feed returns true once the boot loader has started an image. The firmware then runs at that
    // image's version and receives every later byte.
    if (m_bootLoader.Feed(byte)) {
        m_firmwareRunning = true;
        m_firmware.Start(m_bootLoader.StartedImage().majorVersion, m_bootLoader.StartedImage().minorVersion);
    }
}

// ---- Bridge entry points ----

FtStatus EmulatedKit::Open(int index, FtHandle* handle) {
    // Only index 0 exists. Open matches by the fixed description, so it fails with
    // device-not-found after EeProgram has changed the description.
    if (index != 0) {
        return kFtDeviceNotFound;
    }
    return OpenEx(kDescription, kOpenByDescription, handle);
}

FtStatus EmulatedKit::OpenEx(const void* argument, FtDword flags, FtHandle* handle) {
    Lock lock = Locked();
    if (argument == nullptr || handle == nullptr) {
        return kFtInvalidParameter;
    }
    const char* text = static_cast<const char*>(argument);
    const bool found = (flags == kOpenByDescription && m_description == text) ||
                       (flags == kOpenBySerialNumber && m_serialNumber == text);
    if (!found) {
        return kFtDeviceNotFound;
    }
    // A second open while a handle is open is refused. A successful open gets a new generation, so
    // a new handle value, and a fresh line.
    if (m_open) {
        return kFtDeviceNotOpened;
    }
    m_open = true;
    ++m_openGeneration;
    m_event = nullptr;
    ResetBridgeLine();
    *handle = CurrentHandle();
    return kFtOk;
}

FtStatus EmulatedKit::Close(FtHandle handle) {
    Lock lock = Locked();
    if (!IsOpenHandle(handle)) {
        return kFtInvalidHandle;
    }
    // The kit thread is stopped before the event is cleared, so no signal follows Close. Woken
    // readers see m_open false and return an I/O error.
    StopKitThread(lock);
    m_open = false;
    m_event = nullptr;
    m_eventPending = false;
    m_rx.clear();
    m_deliveries.clear();
    m_wakeReaders = true;
    Finish(lock);
    return kFtOk;
}

FtStatus EmulatedKit::ListDevices(void* first, void* second, FtDword flags) {
    Lock lock = Locked();
    const std::string& text = (flags & kOpenBySerialNumber) != 0 ? m_serialNumber : m_description;
    // Flags are tested in this order: number-only wins, then by-index, then all. The serial bit
    // only selects which text is copied.
    if ((flags & kListNumberOnly) != 0) {
        if (first == nullptr) {
            return kFtInvalidParameter;
        }
        *static_cast<FtDword*>(first) = 1;
        return kFtOk;
    }
    if ((flags & kListByIndex) != 0) {
        if (second == nullptr) {
            return kFtInvalidParameter;
        }
        // In by-index mode, first carries the index itself rather than a pointer; only index 0
        // exists.
        if (reinterpret_cast<std::uintptr_t>(first) != 0) {
            return kFtDeviceNotFound;
        }
        CopyText(static_cast<char*>(second), text);
        return kFtOk;
    }
    if ((flags & kListAll) != 0) {
        // In all mode, first is an array of buffers; only buffers[0] is written, and second
        // receives the count of 1.
        char** buffers = static_cast<char**>(first);
        if (buffers == nullptr || buffers[0] == nullptr) {
            return kFtInvalidParameter;
        }
        CopyText(buffers[0], text);
        if (second != nullptr) {
            *static_cast<FtDword*>(second) = 1;
        }
        return kFtOk;
    }
    return kFtInvalidArgs;
}

FtStatus EmulatedKit::Write(FtHandle handle, const void* buffer, FtDword count, FtDword* written) {
    Lock lock = Locked();
    if (!IsOpenHandle(handle)) {
        return kFtInvalidHandle;
    }
    if ((buffer == nullptr && count > 0) || written == nullptr) {
        return kFtInvalidParameter;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    const std::int64_t now = KitNowNs();
    *written = count;
    if (count == 0) {
        return kFtOk;
    }
    if (m_hostBytes.size() < kHostRecordLimit) {
        m_hostBytes.insert(m_hostBytes.end(), bytes, bytes + std::min<std::size_t>(count, kHostRecordLimit));
    }
    m_wireLog.Write(static_cast<std::uint64_t>(now / 1000), true, bytes, count);
    if (!m_settings.passive) {
        const int bits = LineBitsPerByte();
        const std::int64_t start =
            m_settings.wireModel ? m_wireModel.BeginHostWrite(now, count, bits, m_baud) : now;
        for (FtDword i = 0; i < count; ++i) {
            m_byteNs = m_settings.wireModel ? start + LineTimeNs(i + 1, bits, m_baud) : now;
            FeedKit(bytes[i]);
        }
    }
    Finish(lock);
    return kFtOk;
}

FtStatus EmulatedKit::Read(FtHandle handle, void* buffer, FtDword count, FtDword* received) {
    Lock lock = Locked();
    if (!IsOpenHandle(handle)) {
        return kFtInvalidHandle;
    }
    if ((buffer == nullptr && count > 0) || received == nullptr) {
        return kFtInvalidParameter;
    }
    *received = 0;
    const std::uint64_t generation = m_openGeneration;
    // The real deadline is scaled, but virtual time is not. With 300 ms and scale 0.5, the read
    // waits 150 ms, while a virtual timeout adds the full 300 ms. A scale of 0 makes a single
    // pass.
    const std::int64_t timeoutNs = std::int64_t{m_readTimeoutMs} * 1'000'000;
    const auto deadline = Clock::now() + std::chrono::nanoseconds(
                                             static_cast<std::int64_t>(timeoutNs * m_settings.timeoutScale));
    for (;;) {
        MoveDueDeliveries();
        // A read of 0 bytes is satisfied immediately.
        if (m_rx.size() >= count) {
            break;
        }
        // No byte can come: the read times out on the kit's clock without waiting.
        if (VirtualClockApplies()) {
            m_virtualNs += timeoutNs;
            break;
        }
        if (Clock::now() >= deadline) {
            break;
        }
        if (m_deliveries.empty()) {
            // With nothing in flight, only Finish can bring bytes or a state change, so the read
            // sleeps until notified or the deadline.
            m_dataCv.wait_until(lock, deadline);
        } else {
            // A timed wait wakes up late on a loaded or virtual machine (a tenth of a millisecond is
            // common), while the modelled line is exact: sleep until just before the next byte is due
            // and spin the rest, so the host sees the byte when the model says it arrives.
            const auto wakeAt = std::min(deadline, SteadyAt(m_deliveries.front().atNs));
            if (wakeAt - Clock::now() > kSpinWindow) {
                const PreciseWakeup precise;
                m_dataCv.wait_until(lock, wakeAt - kSpinWindow);
            } else {
                // Spins with the mutex released, so the kit thread and writers can make progress.
                lock.unlock();
                while (Clock::now() < wakeAt) {
                    std::this_thread::yield();
                }
                lock.lock();
            }
        }
        // A close, reset or reopen during the wait ends the read with an I/O error.
        if (!m_open || m_openGeneration != generation) {
            return kFtIoError;
        }
    }
    // On a timeout, fewer bytes than asked are returned with kFtOk. Bytes not taken stay for the
    // next read.
    const std::size_t take = std::min<std::size_t>(count, m_rx.size());
    std::copy_n(m_rx.begin(), take, static_cast<std::uint8_t*>(buffer));
    m_rx.erase(m_rx.begin(), m_rx.begin() + static_cast<std::ptrdiff_t>(take));
    *received = static_cast<FtDword>(take);
    Finish(lock);
    return kFtOk;
}

FtStatus EmulatedKit::Purge(FtHandle handle, FtUlong mask) {
    Lock lock = Locked();
    if (!IsOpenHandle(handle)) {
        return kFtInvalidHandle;
    }
    // Only the receive purge has an effect, and it drops bytes still in flight as well as queued
    // ones.
    if ((mask & kPurgeRx) != 0) {
        m_rx.clear();
        m_deliveries.clear();
    }
    return kFtOk;
}

FtStatus EmulatedKit::SetTimeouts(FtHandle handle, FtUlong readMs, FtUlong writeMs) {
    Lock lock = Locked();
    if (!IsOpenHandle(handle)) {
        return kFtInvalidHandle;
    }
    // The read timeout sets Read's deadline on the next call.
    m_readTimeoutMs = readMs;
    m_writeTimeoutMs = writeMs;
    return kFtOk;
}

FtStatus EmulatedKit::GetQueueStatus(FtHandle handle, FtDword* count) {
    Lock lock = Locked();
    if (!IsOpenHandle(handle)) {
        return kFtInvalidHandle;
    }
    if (count == nullptr) {
        return kFtInvalidParameter;
    }
    // Due deliveries are moved first, so the count includes bytes that have arrived by model time.
    MoveDueDeliveries();
    *count = static_cast<FtDword>(m_rx.size());
    Finish(lock);
    return kFtOk;
}

FtStatus EmulatedKit::GetStatus(FtHandle handle, FtDword* rx, FtDword* tx, FtDword* events) {
    Lock lock = Locked();
    if (!IsOpenHandle(handle)) {
        return kFtInvalidHandle;
    }
    if (rx == nullptr || tx == nullptr || events == nullptr) {
        return kFtInvalidParameter;
    }
    MoveDueDeliveries();
    *rx = static_cast<FtDword>(m_rx.size());
    *tx = 0;
    *events = std::exchange(m_events, 0);
    Finish(lock);
    return kFtOk;
}

FtStatus EmulatedKit::SetEventNotification(FtHandle handle, FtDword mask, void* event) {
    Lock lock = Locked();
    if (!IsOpenHandle(handle)) {
        return kFtInvalidHandle;
    }
    // A mask without the receive-character bit unregisters the event. Passing the same event again
    // changes nothing.
    void* const next = (mask & kEventRxChar) != 0 ? event : nullptr;
    if (next != m_event) {
        // No signal of the old record may be on its way once this returns.
        StopKitThread(lock);
        m_event = next;
        m_eventPending = false;
        if (m_event != nullptr) {
            StartKitThread();
        }
    }
    return kFtOk;
}

FtStatus EmulatedKit::SetBaudRate(FtHandle handle, FtUlong baud) {
    Lock lock = Locked();
    if (!IsOpenHandle(handle)) {
        return kFtInvalidHandle;
    }
    // Any nonzero rate is accepted; LineMatchesKit decides whether the kit understands bytes sent
    // at it.
    if (baud == 0) {
        return kFtInvalidBaudRate;
    }
    m_baud = baud;
    return kFtOk;
}

FtStatus EmulatedKit::SetDataCharacteristics(FtHandle handle, FtUchar bits, FtUchar stop, FtUchar parity) {
    Lock lock = Locked();
    if (!IsOpenHandle(handle)) {
        return kFtInvalidHandle;
    }
    // Accepts 7 or 8 data bits, the two stop-bit codes, and parity codes 0..4.
    if ((bits != 7 && bits != 8) || (stop != kKitStopBits && stop != kStopBits2) || parity > 4) {
        return kFtInvalidParameter;
    }
    m_dataBits = bits;
    m_stopBits = stop;
    m_parity = parity;
    return kFtOk;
}

FtStatus EmulatedKit::SetFlowControl(FtHandle handle, FtUshort mode) {
    Lock lock = Locked();
    if (!IsOpenHandle(handle)) {
        return kFtInvalidHandle;
    }
    m_flowControl = mode;
    return kFtOk;
}

FtStatus EmulatedKit::SetLatencyTimer(FtHandle handle, FtUchar ms) {
    Lock lock = Locked();
    if (!IsOpenHandle(handle)) {
        return kFtInvalidHandle;
    }
    // 0 is rejected. The value feeds LatencyNs unless a latency override is set.
    if (ms == 0) {
        return kFtInvalidParameter;
    }
    m_latencyMs = ms;
    return kFtOk;
}

FtStatus EmulatedKit::GetLatencyTimer(FtHandle handle, FtUchar* ms) {
    Lock lock = Locked();
    if (!IsOpenHandle(handle)) {
        return kFtInvalidHandle;
    }
    if (ms == nullptr) {
        return kFtInvalidParameter;
    }
    *ms = m_latencyMs;
    return kFtOk;
}

FtStatus EmulatedKit::GetModemStatus(FtHandle handle, FtUlong* status) {
    Lock lock = Locked();
    if (!IsOpenHandle(handle)) {
        return kFtInvalidHandle;
    }
    if (status == nullptr) {
        return kFtInvalidParameter;
    }
    *status = kModemLines;
    return kFtOk;
}

FtStatus EmulatedKit::GetDeviceInfo(FtHandle handle, FtUlong* type, FtDword* id, char* serial,
                                    char* description) {
    Lock lock = Locked();
    if (!IsOpenHandle(handle)) {
        return kFtInvalidHandle;
    }
    if (type != nullptr) {
        *type = kDeviceType232R;
    }
    if (id != nullptr) {
        *id = (FtDword{kVendorId} << 16) | kProductId;
    }
    if (serial != nullptr) {
        CopyText(serial, m_serialNumber);
    }
    if (description != nullptr) {
        CopyText(description, m_description);
    }
    return kFtOk;
}

FtStatus EmulatedKit::GetDriverVersion(FtHandle handle, FtDword* version) {
    Lock lock = Locked();
    if (!IsOpenHandle(handle)) {
        return kFtInvalidHandle;
    }
    return LibraryVersion(version);
}

// Needs no handle and takes no lock.
FtStatus EmulatedKit::LibraryVersion(FtDword* version) {
    if (version == nullptr) {
        return kFtInvalidParameter;
    }
    *version = kLibraryVersion;
    return kFtOk;
}

FtStatus EmulatedKit::EeRead(FtHandle handle, ProgramDataPrefix* data) {
    Lock lock = Locked();
    if (!IsOpenHandle(handle)) {
        return kFtInvalidHandle;
    }
    if (data == nullptr) {
        return kFtInvalidParameter;
    }
    // The IDs are always filled in; each text is copied only where the caller supplied a 64-byte
    // buffer.
    data->vendorId = kVendorId;
    data->productId = kProductId;
    if (data->manufacturer != nullptr) {
        CopyText(data->manufacturer, m_manufacturer);
    }
    if (data->manufacturerId != nullptr) {
        CopyText(data->manufacturerId, m_manufacturerId);
    }
    if (data->description != nullptr) {
        CopyText(data->description, m_description);
    }
    if (data->serialNumber != nullptr) {
        CopyText(data->serialNumber, m_serialNumber);
    }
    return kFtOk;
}

FtStatus EmulatedKit::EeProgram(FtHandle handle, const ProgramDataPrefix* data) {
    Lock lock = Locked();
    if (!IsOpenHandle(handle)) {
        return kFtInvalidHandle;
    }
    if (data == nullptr) {
        return kFtInvalidParameter;
    }
    // A null field keeps its old text. Changes last until settings are reapplied, which restores
    // the fixed strings.
    if (data->manufacturer != nullptr) {
        m_manufacturer = CappedText(data->manufacturer);
    }
    if (data->manufacturerId != nullptr) {
        m_manufacturerId = CappedText(data->manufacturerId);
    }
    if (data->description != nullptr) {
        m_description = CappedText(data->description);
    }
    if (data->serialNumber != nullptr) {
        m_serialNumber = CappedText(data->serialNumber);
    }
    return kFtOk;
}

FtStatus EmulatedKit::EeUaSize(FtHandle handle, FtDword* size) {
    Lock lock = Locked();
    if (!IsOpenHandle(handle)) {
        return kFtInvalidHandle;
    }
    if (size == nullptr) {
        return kFtInvalidParameter;
    }
    *size = static_cast<FtDword>(m_userArea.size());
    return kFtOk;
}

FtStatus EmulatedKit::EeUaRead(FtHandle handle, FtUchar* buffer, FtDword length, FtDword* received) {
    Lock lock = Locked();
    if (!IsOpenHandle(handle)) {
        return kFtInvalidHandle;
    }
    if ((buffer == nullptr && length > 0) || received == nullptr) {
        return kFtInvalidParameter;
    }
    const std::size_t count = std::min<std::size_t>(length, m_userArea.size());
    std::copy_n(m_userArea.begin(), count, buffer);
    *received = static_cast<FtDword>(count);
    return kFtOk;
}

FtStatus EmulatedKit::EeUaWrite(FtHandle handle, const FtUchar* data, FtDword length) {
    Lock lock = Locked();
    if (!IsOpenHandle(handle)) {
        return kFtInvalidHandle;
    }
    // Writes from the start of the area. A shorter write overwrites only that prefix; a longer one
    // is refused.
    if ((data == nullptr && length > 0) || length > m_userArea.size()) {
        return kFtInvalidParameter;
    }
    std::copy_n(data, length, m_userArea.begin());
    return kFtOk;
}

FtStatus EmulatedKit::HandleOnly(FtHandle handle) {
    Lock lock = Locked();
    return IsOpenHandle(handle) ? kFtOk : kFtInvalidHandle;
}

// ---- Control ----

void EmulatedKit::Reset() {
    Lock lock(m_mutex);
    // The thread is stopped first, since ApplySettings drops the event. Finish then wakes blocked
    // readers, which see the handle gone and return an I/O error.
    StopKitThread(lock);
    ApplySettings(SettingsFromEnvironment());
    Finish(lock);
}

void EmulatedKit::SetKitName(const std::string& name) {
    Lock lock = Locked();
    m_settings.kitName = name;
    // Rewrites only the first 8 bytes of the user area.
    WriteKitName();
}

void EmulatedKit::SetUserAreaSize(std::uint32_t size) {
    Lock lock = Locked();
    m_settings.userAreaSize = size;
    // Resizing keeps existing bytes and zero-fills any growth. The kit name is not rewritten, so
    // shrinking below 8 bytes cuts it.
    m_userArea.resize(size, 0);
}

std::vector<std::uint8_t> EmulatedKit::UserArea() {
    Lock lock = Locked();
    return m_userArea;
}

void EmulatedKit::SetManufacturerId(const std::string& id) {
    Lock lock = Locked();
    m_settings.manufacturerId = id;
    // The settings keep the full text; the reported copy is capped at 63 characters.
    m_manufacturerId = CappedText(id.c_str());
}

void EmulatedKit::SetBootVersion(int version) {
    Lock lock = Locked();
    m_settings.bootVersion = version == 2 ? 2 : 1;
}

void EmulatedKit::SetBootSilentPolls(int polls) {
    Lock lock = Locked();
    // Values below -1 are clamped to -1.
    m_settings.bootSilentPolls = polls < -1 ? -1 : polls;
}

void EmulatedKit::StartFirmware() {
    Lock lock = Locked();
    // Bypasses the boot loader; the firmware starts at the default version.
    RunFirmware();
}

void EmulatedKit::RunFirmware() {
    m_firmwareRunning = true;
    m_firmware.Start(kDefaultMajorVersion, kDefaultMinorVersion);
}

void EmulatedKit::SetStopAfter(std::int64_t commands) {
    Lock lock = Locked();
    m_settings.stopAfter = commands < -1 ? -1 : commands;
}

void EmulatedKit::SetRefuseBlock(std::int64_t block) {
    Lock lock = Locked();
    // Negative values become 0, as in the wrong-reply, completion and checksum setters.
    m_settings.refuseBlock = block < 0 ? 0 : block;
}

void EmulatedKit::SetWrongReply(std::int64_t command) {
    Lock lock = Locked();
    m_settings.wrongReply = command < 0 ? 0 : command;
}

void EmulatedKit::SetTimeoutScale(double scale) {
    Lock lock = Locked();
    // A negative scale becomes 0, which makes Read's real deadline immediate.
    m_settings.timeoutScale = scale >= 0.0 ? scale : 0.0;
}

void EmulatedKit::SetVirtualClock(bool on) {
    Lock lock = Locked();
    m_settings.virtualClock = on;
}

std::uint64_t EmulatedKit::ClockUs() {
    Lock lock = Locked();
    return static_cast<std::uint64_t>(KitNowNs() / 1000);
}

void EmulatedKit::SetWireModel(bool on, std::int64_t latencyUs) {
    Lock lock = Locked();
    m_settings.wireModel = on;
    m_settings.latencyUs = latencyUs < 0 ? -1 : latencyUs;
    // Switching the model off flushes every delivery at once, since MoveDueDeliveries then treats
    // all of them as due. Finish wakes readers.
    MoveDueDeliveries();
    Finish(lock);
}

double EmulatedKit::ExchangeMinimumUs(std::uint32_t requestBytes, std::uint32_t replyBytes) {
    Lock lock = Locked();
    return static_cast<double>(
               ExchangeMinimumNs(requestBytes, replyBytes, LineBitsPerByte(), m_baud, LatencyNs())) /
           1000.0;
}

bool EmulatedKit::SetWireLog(const std::string& path) {
    Lock lock = Locked();
    // Stored in the settings as well as opened now.
    m_settings.wireLog = path;
    return m_wireLog.Open(path);
}

void EmulatedKit::SetPassive(bool on) {
    Lock lock = Locked();
    m_settings.passive = on;
}

void EmulatedKit::Inject(const std::uint8_t* bytes, std::size_t count) {
    Lock lock = Locked();
    if (bytes == nullptr || count == 0) {
        return;
    }
    QueueForHost(bytes, count, KitNowNs());
    Finish(lock);
}

std::vector<std::uint8_t> EmulatedKit::HostBytes() {
    Lock lock = Locked();
    return m_hostBytes;
}

void EmulatedKit::ClearHostBytes() {
    Lock lock = Locked();
    m_hostBytes.clear();
}

void EmulatedKit::SetRegister(int header, int address, std::uint16_t value) {
    Lock lock = Locked();
    // Writes the register directly, without ChipModel::AfterWrite, so no read-back updates or
    // resets happen.
    if (Target* target = m_firmware.TargetAt(header); target != nullptr && address >= 0 && address < 256) {
        target->registers[static_cast<std::size_t>(address)] = value;
    }
}

std::uint16_t EmulatedKit::GetRegister(int header, int address) {
    Lock lock = Locked();
    const Target* target = m_firmware.TargetAt(header);
    return target != nullptr && address >= 0 && address < 256
               ? target->registers[static_cast<std::size_t>(address)]
               : 0;
}

void EmulatedKit::SetEepromByte(int header, int address, std::uint8_t value) {
    Lock lock = Locked();
    if (Target* target = m_firmware.TargetAt(header); target != nullptr && address >= 0 && address < 256) {
        target->eeprom[static_cast<std::size_t>(address)] = value;
    }
}

std::uint8_t EmulatedKit::GetEepromByte(int header, int address) {
    Lock lock = Locked();
    const Target* target = m_firmware.TargetAt(header);
    return target != nullptr && address >= 0 && address < 256
               ? target->eeprom[static_cast<std::size_t>(address)]
               : 0;
}

void EmulatedKit::AddTraceEntry(const TraceEntry& entry) {
    Lock lock = Locked();
    m_trace.Add(entry);
}

void EmulatedKit::ClearTrace() {
    Lock lock = Locked();
    m_trace.Clear();
}

std::uint32_t EmulatedKit::TraceCount() {
    Lock lock = Locked();
    return m_trace.Count();
}

bool EmulatedKit::GetTraceEntry(std::uint32_t index, TraceEntry* entry) {
    Lock lock = Locked();
    return m_trace.Get(index, entry);
}

std::uint16_t EmulatedKit::PortValue(int port) {
    Lock lock = Locked();
    const Port* found = m_firmware.PortAt(port);
    return found != nullptr ? found->value : 0;
}

std::uint16_t EmulatedKit::PortConfig(int port) {
    Lock lock = Locked();
    const Port* found = m_firmware.PortAt(port);
    return found != nullptr ? found->config : 0;
}

void EmulatedKit::SetPortInputs(int port, std::uint16_t levels) {
    Lock lock = Locked();
    if (Port* found = m_firmware.PortAt(port); found != nullptr) {
        found->inputs = levels;
    }
}

bool EmulatedKit::SetTargetChip(int header, const std::string& chip) {
    Lock lock = Locked();
    Target* target = m_firmware.TargetAt(header);
    const std::optional<ChipKind> kind = ChipKindOf(chip);
    if (target == nullptr || !kind) {
        return false;
    }
    // SetKind also resets the chip's PLL device. The registers are left as they are.
    target->chip.SetKind(*kind);
    return true;
}

bool EmulatedKit::DeviceOpen() {
    Lock lock = Locked();
    return m_open;
}

bool EmulatedKit::FirmwareRunning() {
    Lock lock = Locked();
    return m_firmwareRunning;
}

bool EmulatedKit::VariantWord(std::uint32_t* word) {
    Lock lock = Locked();
    if (!m_bootLoader.VariantWritten()) {
        return false;
    }
    *word = m_bootLoader.VariantWord();
    return true;
}

int EmulatedKit::BusClock() {
    Lock lock = Locked();
    return m_firmware.BusClock();
}

std::int64_t EmulatedKit::BootPolls() {
    Lock lock = Locked();
    return m_bootLoader.Polls();
}

std::int64_t EmulatedKit::CommandsSeen() {
    Lock lock = Locked();
    return m_firmware.CommandsSeen();
}

// words and startAddress are written without a null check; kitsim_image_info passes locals.
bool EmulatedKit::ImageInfo(int header, bool memory, std::uint32_t* words, std::uint16_t* startAddress) {
    Lock lock = Locked();
    const Target* target = m_firmware.TargetAt(header);
    if (target == nullptr) {
        return false;
    }
    const StreamedImage& image = memory ? target->memoryImage : target->loadedImage;
    if (!image.complete) {
        return false;
    }
    *words = static_cast<std::uint32_t>(image.words.size());
    *startAddress = image.startAddress;
    return true;
}

void EmulatedKit::SetWrongCompletion(std::int64_t completion) {
    Lock lock = Locked();
    m_settings.wrongCompletion = completion < 0 ? 0 : completion;
}

void EmulatedKit::SetWrongChecksum(std::int64_t block) {
    Lock lock = Locked();
    m_settings.wrongChecksum = block < 0 ? 0 : block;
}

void EmulatedKit::SetLoadStatusReads(std::int64_t reads) {
    Lock lock = Locked();
    m_settings.loadStatusReads = reads < -1 ? -1 : reads;
}

void EmulatedKit::QueueReplyWords(int header, const std::vector<std::uint16_t>& words) {
    Lock lock = Locked();
    // An unknown header is ignored.
    if (Target* target = m_firmware.TargetAt(header); target != nullptr) {
        target->device.QueueReplyWords(words, target->registers);
    }
}

bool EmulatedKit::ThickStubRunning(int header) {
    Lock lock = Locked();
    const Target* target = m_firmware.TargetAt(header);
    return target != nullptr && target->device.ThickStubRunning();
}

bool EmulatedKit::ScriptRunning() {
    Lock lock = Locked();
    return m_firmware.Script().Running();
}

std::uint16_t EmulatedKit::ScriptDataWord(std::uint32_t location) {
    Lock lock = Locked();
    return m_firmware.Script().DataWord(location);
}

}  // namespace ts8840::sim
